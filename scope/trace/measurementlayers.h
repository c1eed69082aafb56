#ifndef MEASUREMENTLAYERS_H
#define MEASUREMENTLAYERS_H

#include "measurementcursors.h"

#include <QPixmap>

// The trace widget's transparent overlays for the measurement readouts, the cursor lines and
// the pointer readout: pixmaps of the widget's size, painted from what MeasurementCursors
// and ProbeReadout lay out, and drawn over the curves in the order of inPaintOrder().
class MeasurementLayers
{
public:
    QPixmap xReadoutLayer;
    QPixmap yReadoutLayer;
    QPixmap x1CursorLayer;
    QPixmap x2CursorLayer;
    QPixmap y1CursorLayer;
    QPixmap y2CursorLayer;
    QPixmap probeLayer;

    static QPixmap transparent(QSize size);
    QPixmap &cursorLayer(MeasurementCursors::Cursor cursor);
    // Both cursor lines and the readout of an axis (the first cursor X1 or Y1) cleared.
    void clearAxis(MeasurementCursors::Cursor first, QSize size);
    // Everything but the pointer readout cleared.
    void clearMeasurements(QSize size);

    void drawCursor(MeasurementCursors::Cursor cursor, const CursorMark &mark, QSize size);
    // The cursor drawn where it stands.
    void drawCursor(const MeasurementCursors &cursors, MeasurementCursors::Cursor cursor, QSize size);
    // Lets go of the held cursors at the pointer and draws them there: the X cursor dropped,
    // else the Y cursor, else None.
    MeasurementCursors::Cursor dropCursor(MeasurementCursors &cursors, QPoint pointer, QSize size);
    // Both cursor lines of an axis (the first cursor X1 or Y1) drawn where the cursors stand.
    void drawAxisCursors(const MeasurementCursors &cursors, MeasurementCursors::Cursor first, QSize size);
    // Switched on, an axis's cursors stand at their first places and are drawn there.
    void showAxisCursors(MeasurementCursors &cursors, MeasurementCursors::Cursor first, QSize size);
    // After a resize the shown cursors keep their place within the plot and are drawn again;
    // their readouts stay clear until the next paint.
    void refit(MeasurementCursors &cursors, QSize size);
    // The readouts of the measurements that are on.
    void paintReadouts(MeasurementCursors &cursors, const MeasuredTrace &trace, QSize size, bool scopeStopped);
    void paintXReadout(MeasurementCursors &cursors, const MeasuredTrace &trace, QSize size, bool scopeStopped);
    void paintYReadout(MeasurementCursors &cursors, const MeasuredTrace &trace, QSize size);
    void paintReadout(QPixmap &layer, const QVector<ReadoutText> &texts, QSize size);
    void paintProbe(const QLine &line, const QVector<ProbeReadout::Box> &boxes, QSize size);
    // The pointer readout placed at a click and painted; false, and nothing painted, for a
    // click outside the plot.
    bool showProbe(ProbeReadout &probe, QPoint pointer, const MeasuredTrace &trace, QSize size);

    QVector<const QPixmap *> inPaintOrder() const;
};

#endif // MEASUREMENTLAYERS_H
