/*
 * Keeps one pixmap per cursor line, one per axis readout and one for the probe, so that a moved
 * cursor or a changed text repaints its own layer and leaves the others. Positions and texts come
 * from MeasurementCursors and ProbeReadout; a layer is replaced by a blank one of the given size
 * before it is painted again. Positions have to be updated before a cursor is drawn, because
 * drawing reads them back through mark.
 */
#include "measurementlayers.h"

#include <QPainter>

QPixmap MeasurementLayers::transparent(QSize size)
{
    // A new QPixmap's contents are undefined until it is filled, so without the fill stray pixels
    // could cover the curves.
    QPixmap layer(size);
    layer.fill(Qt::transparent);
    return layer;
}

QPixmap &MeasurementLayers::cursorLayer(MeasurementCursors::Cursor cursor)
{
    switch (cursor) {
    case MeasurementCursors::X1:
        return x1CursorLayer;
    case MeasurementCursors::X2:
        return x2CursorLayer;
    case MeasurementCursors::Y1:
        return y1CursorLayer;
    default:
        return y2CursorLayer;
    }
}

void MeasurementLayers::clearAxis(MeasurementCursors::Cursor first, QSize size)
{
    cursorLayer(first) = transparent(size);
    // first + 1 relies on X2 following X1 and Y2 following Y1 in the enum; passing X2 or Y2 would
    // reach the wrong layer.
    cursorLayer(MeasurementCursors::Cursor(first + 1)) = transparent(size);
    (first == MeasurementCursors::X1 ? xReadoutLayer : yReadoutLayer) = transparent(size);
}

void MeasurementLayers::clearMeasurements(QSize size)
{
    for (QPixmap *layer : {&xReadoutLayer, &yReadoutLayer, &x1CursorLayer, &x2CursorLayer, &y1CursorLayer,
                           &y2CursorLayer})
        *layer = transparent(size);
}

void MeasurementLayers::drawCursor(MeasurementCursors::Cursor cursor, const CursorMark &mark, QSize size)
{
    QPixmap &layer = cursorLayer(cursor);
    // Replacing the layer wipes the line's former place. It has to happen before the painter
    // opens, as a pixmap must not be swapped while it is being painted on.
    layer = transparent(size);
    QPainter painter(&layer);
    painter.setPen(QPen(Qt::red, 1));
    painter.drawLine(mark.line);
    painter.drawText(mark.labelBox, mark.labelFlags, mark.label);
}

void MeasurementLayers::drawCursor(const MeasurementCursors &cursors, MeasurementCursors::Cursor cursor, QSize size)
{
    drawCursor(cursor, cursors.mark(cursor, size), size);
}

MeasurementCursors::Cursor MeasurementLayers::dropCursor(MeasurementCursors &cursors, QPoint pointer, QSize size)
{
    const MeasurementCursors::Cursor x = cursors.dropX(pointer, size.width());
    // dropX has already stored the new position, so the line is drawn where the cursor was let go.
    if (x != MeasurementCursors::None)
        drawCursor(cursors, x, size);
    const MeasurementCursors::Cursor y = cursors.dropY(pointer, size.height());
    if (y != MeasurementCursors::None)
        drawCursor(cursors, y, size);
    return x != MeasurementCursors::None ? x : y;
}

void MeasurementLayers::drawAxisCursors(const MeasurementCursors &cursors, MeasurementCursors::Cursor first,
                                        QSize size)
{
    drawCursor(cursors, first, size);
    drawCursor(cursors, MeasurementCursors::Cursor(first + 1), size);
}

void MeasurementLayers::showAxisCursors(MeasurementCursors &cursors, MeasurementCursors::Cursor first, QSize size)
{
    if (first == MeasurementCursors::X1)
        cursors.placeXCursors(size.width());
    else
        cursors.placeYCursors(size.height());
    drawAxisCursors(cursors, first, size);
}

void MeasurementLayers::refit(MeasurementCursors &cursors, QSize size)
{
    cursors.refit(size);
    if (cursors.xMeasurementOn) {
        xReadoutLayer = transparent(size);
        drawAxisCursors(cursors, MeasurementCursors::X1, size);
    }
    if (cursors.yMeasurementOn) {
        yReadoutLayer = transparent(size);
        drawAxisCursors(cursors, MeasurementCursors::Y1, size);
    }
}

void MeasurementLayers::paintReadouts(MeasurementCursors &cursors, const MeasuredTrace &trace, QSize size,
                                      bool scopeStopped)
{
    if (cursors.xMeasurementOn)
        paintXReadout(cursors, trace, size, scopeStopped);
    if (cursors.yMeasurementOn)
        paintYReadout(cursors, trace, size);
}

void MeasurementLayers::paintXReadout(MeasurementCursors &cursors, const MeasuredTrace &trace, QSize size,
                                      bool scopeStopped)
{
    paintReadout(xReadoutLayer, cursors.xReadout(trace, size, scopeStopped), size);
}

void MeasurementLayers::paintYReadout(MeasurementCursors &cursors, const MeasuredTrace &trace, QSize size)
{
    paintReadout(yReadoutLayer, cursors.yReadout(trace, size), size);
}

void MeasurementLayers::paintReadout(QPixmap &layer, const QVector<ReadoutText> &texts, QSize size)
{
    // Blanked even when there is no text, which is how the X readout disappears while the scope
    // runs.
    layer = transparent(size);
    // Without a plot there is nothing to read out, and perhaps no layer to paint on.
    if (texts.isEmpty())
        return;
    QPainter painter(&layer);
    for (const ReadoutText &text : texts) {
        painter.setPen(text.color);
        painter.drawText(text.box, Qt::AlignLeft | Qt::AlignTop, text.text);
    }
}

void MeasurementLayers::paintProbe(const QLine &line, const QVector<ProbeReadout::Box> &boxes, QSize size)
{
    probeLayer = transparent(size);
    QPainter painter(&probeLayer);
    painter.setPen(QPen(Qt::red, 1));
    painter.drawLine(line);
    for (const ProbeReadout::Box &box : boxes) {
        // Fill, frame and text go in this order, or the fill would hide the others. The painter
        // has no brush, so drawRect adds just the outline.
        painter.fillRect(box.box, QColor(80, 80, 80));
        painter.setPen(Qt::darkCyan);
        painter.drawRect(box.box);
        painter.setPen(box.color);
        painter.drawText(box.box, Qt::AlignLeft | Qt::AlignTop, box.text);
    }
}

bool MeasurementLayers::showProbe(ProbeReadout &probe, QPoint pointer, const MeasuredTrace &trace, QSize size)
{
    QLine line;
    QVector<ProbeReadout::Box> boxes;
    // A click outside returns before paintProbe, so a probe painted earlier stays on show.
    if (!probe.place(pointer, trace, size, line, boxes))
        return false;
    paintProbe(line, boxes, size);
    return true;
}

QVector<const QPixmap *> MeasurementLayers::inPaintOrder() const
{
    // The list holds pointers to the members, so it shows their present contents but must not
    // outlive this object. Later entries cover earlier ones, which puts the probe on top.
    return {&xReadoutLayer, &yReadoutLayer, &x1CursorLayer, &x2CursorLayer, &y1CursorLayer, &y2CursorLayer, &probeLayer};
}
