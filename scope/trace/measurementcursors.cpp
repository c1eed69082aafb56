/*
 * Turns presses, drags and releases into cursor positions, and positions into times, values,
 * statistics and text boxes; nothing is painted here. A cursor is kept twice, as a pixel position
 * and as a ratio of the plot, and a move writes both so that a resize can rebuild the pixel from
 * the ratio. grab sets a hold flag, drag moves the held cursor and keeps the flag, and dropX or
 * dropY moves it a last time and clears it. The readouts map the kept positions through the
 * trace's view on each call.
 */
#include "measurementcursors.h"

#include "measurement.h"

#include <cmath>

namespace {

// Both corners belong to a QRect built from two points, so box(1, 0, 100, 14) is 100 pixels wide
// and 15 high, not 99 by 14.
QRect box(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

void MeasurementCursors::placeXCursors(int width)
{
    x1CursorPos = PlotMargin;
    x1CursorRatio = 0;
    x2CursorPos = width - PlotMargin;
    x2CursorRatio = 1;
}

void MeasurementCursors::placeYCursors(int height)
{
    // Pixels count downwards, so y1 starts as the lower of the two lines. With 400 pixels between
    // the margins it stands 400 / 10 * 6.5 = 260 below the top edge, which is ratio 0.65, and y2
    // stands 140 below that edge.
    y1CursorPos = (height - 2 * PlotMargin) / 10.0 * 6.5 + PlotMargin;
    y1CursorRatio = 0.65;
    y2CursorPos = (height - 2 * PlotMargin) / 10.0 * 3.5 + PlotMargin;
    y2CursorRatio = 0.35;
}

void MeasurementCursors::refit(QSize size)
{
    // An axis that is off is left alone, since switching it on places its cursors afresh.
    // Otherwise the ratio decides: 0.35 in a plot resized to 200 pixels gives 70 past PlotMargin.
    if (xMeasurementOn) {
        x1CursorPos = x1CursorRatio * (size.width() - 2 * PlotMargin) + PlotMargin;
        x2CursorPos = x2CursorRatio * (size.width() - 2 * PlotMargin) + PlotMargin;
    }
    if (yMeasurementOn) {
        y1CursorPos = y1CursorRatio * (size.height() - 2 * PlotMargin) + PlotMargin;
        y2CursorPos = y2CursorRatio * (size.height() - 2 * PlotMargin) + PlotMargin;
    }
}

void MeasurementCursors::grab(QPoint p, QSize size)
{
    // The strips above and left of the plot meet at the corner; the upper one is asked
    // first, and with the X measurement off it grabs nothing there either.
    const bool xStrip = p.x() > PlotMargin - 5 && p.x() < size.width() - PlotMargin + 5
        && p.y() > PlotMargin - 20 && p.y() <= PlotMargin - 1;
    const bool yStrip = p.y() > PlotMargin - 5 && p.y() < size.height() - PlotMargin + 5
        && p.x() > PlotMargin - 20 && p.x() <= PlotMargin - 1;
    if (xStrip) {
        if (!xMeasurementOn)
            return;
        // x1 wins when both cursors are within reach, so a press takes at most one. A press in the
        // strip but more than 5 pixels from either clears both flags; one outside the strips
        // leaves the flags as they were.
        grabX1 = std::abs(p.x() - x1CursorPos) <= 5;
        grabX2 = !grabX1 && std::abs(p.x() - x2CursorPos) <= 5;
    } else if (yStrip) {
        if (!yMeasurementOn)
            return;
        grabY1 = std::abs(p.y() - y1CursorPos) <= 5;
        grabY2 = !grabY1 && std::abs(p.y() - y2CursorPos) <= 5;
    }
}

std::pair<double *, double *> MeasurementCursors::placeOf(Cursor cursor)
{
    // The pointers lead into this object, so moveTo can write through them. None has no case of
    // its own and would end up at y2 through the default, so it has to be sorted out before the
    // call.
    switch (cursor) {
    case X1:
        return {&x1CursorPos, &x1CursorRatio};
    case X2:
        return {&x2CursorPos, &x2CursorRatio};
    case Y1:
        return {&y1CursorPos, &y1CursorRatio};
    default:
        return {&y2CursorPos, &y2CursorRatio};
    }
}

double MeasurementCursors::position(Cursor cursor) const
{
    return *const_cast<MeasurementCursors *>(this)->placeOf(cursor).first;
}

void MeasurementCursors::moveTo(Cursor cursor, double position, int extent)
{
    const auto place = placeOf(cursor);
    *place.first = position;
    *place.second = cursorRatio(position, extent);
}

MeasurementCursors::Cursor MeasurementCursors::drag(QPoint pointer, const MeasuredTrace &trace, QSize size,
                                                    QVector<double> &lineValues)
{
    const int w = size.width();
    const int h = size.height();
    if (!plotAreaValid(w, h) || !(grabX1 || grabX2 || grabY1 || grabY2))
        return None;
    if (grabX1 || grabX2) {
        const Cursor cursor = grabX1 ? X1 : X2;
        moveTo(cursor, dragXCursor(pointer.x(), w), w);
        for (int c = 0; c < 4; ++c) {
            const double t = timeAtPixel(trace.view, c, position(cursor), w);
            // Either cursor's time goes where x1's is kept; x2 reads hidden channels too.
            x1CursorTime[c] = t;
            if (cursor == X1 && !trace.visible.value(c))
                continue;
            const int i = sampleAtTime(trace.samples[c].series(), t, trace.samplesRising[c]);
            // A negative index means that no sample fits, and the channel's old entry stays.
            // lineValues must already hold four entries, as the loop writes by index.
            if (i >= 0)
                lineValues[c] = trace.samples[c].at(i).y();
        }
        return cursor;
    }
    const Cursor cursor = grabY1 ? Y1 : Y2;
    moveTo(cursor, dragYCursor(pointer.y(), h), h);
    for (int c = 0; c < 4; ++c) {
        const double v = valueAtPixel(trace.view, c, position(cursor), h);
        y1CursorValue[c] = v;
        // The rounded number, not the raw one, is tested against the channel's range and then
        // looked up among the samples. Hidden channels and values out of range keep their old
        // entry.
        const double rounded = roundedTo(v, int(trace.decimals.value(c)));
        if (!trace.visible.value(c) || rounded < trace.channelMin[c] || rounded > trace.channelMax[c])
            continue;
        const int i = sampleWithValue(trace.samples[c].series(), rounded);
        if (i >= 0)
            lineValues[c] = trace.samples[c].at(i).y();
    }
    return cursor;
}

MeasurementCursors::Cursor MeasurementCursors::dropX(QPoint pointer, int width)
{
    if (!grabX1 && !grabX2)
        return None;
    // The cursor is chosen before the flags are cleared, because the choice reads them. A second
    // release then returns None and moves nothing.
    const Cursor cursor = grabX1 ? X1 : X2;
    grabX1 = grabX2 = false;
    moveTo(cursor, dragXCursor(pointer.x(), width), width);
    return cursor;
}

MeasurementCursors::Cursor MeasurementCursors::dropY(QPoint pointer, int height)
{
    if (!grabY1 && !grabY2)
        return None;
    const Cursor cursor = grabY1 ? Y1 : Y2;
    grabY1 = grabY2 = false;
    moveTo(cursor, cursor == Y1 ? dragYCursor(pointer.y(), height) : dropY2Cursor(pointer.y(), height), height);
    return cursor;
}

CursorMark MeasurementCursors::mark(Cursor cursor, QSize size) const
{
    // Indexed by the Cursor value, so the names must stay in the enum's order: None, X1, X2, Y1,
    // Y2.
    static const char *const names[] = {"", "x1", "x2", "y1", "y2"};
    const double p = position(cursor);
    CursorMark mark;
    mark.label = QLatin1String(names[cursor]);
    if (cursor == X1 || cursor == X2) {
        const int x = int(p);
        // The label box is 20 pixels wide and centred on the line: at position 100 it spans 90 to
        // 109.
        const int x0 = int(p - 10);
        mark.line = QLine(x, PlotMargin, x, size.height() - PlotMargin - 1);
        mark.labelBox = box(x0, PlotMargin - 15, x0 + 19, PlotMargin - 6);
        mark.labelFlags = Qt::AlignHCenter | Qt::AlignTop;
    } else {
        const int y = int(p);
        const int y0 = int(p - 5);
        mark.line = QLine(PlotMargin, y, size.width() - PlotMargin - 1, y);
        mark.labelBox = box(PlotMargin - 15, y0, PlotMargin + 4, y0 + 14);
        mark.labelFlags = Qt::AlignLeft | Qt::AlignTop;
    }
    return mark;
}

QVector<ReadoutText> MeasurementCursors::xReadout(const MeasuredTrace &trace, QSize size, bool scopeStopped)
{
    QVector<ReadoutText> texts;
    const int w = size.width();
    // Without a plot area there is no pixel mapping, and nothing to measure.
    if (!plotAreaValid(w, size.height()))
        return texts;
    const ZoomRecord &view = trace.view;
    // The strip above the plot is split in thirds: Min and Max use the first, Ave and the
    // difference the second, yReadout the last.
    const int d = w / 3;
    const int top = PlotMargin;
    if (scopeStopped) {
        const QColor red(Qt::red);
        texts.append({box(1, top - 45, 100, top - 31), red, QStringLiteral("Min:")});
        texts.append({box(1, top - 25, 100, top - 11), red, QStringLiteral("Max:")});
        texts.append({box(d + 1, top - 45, d + 100, top - 31), red, QStringLiteral("Ave:")});
        texts.append({box(d + 1, top - 25, d + 100, top - 11), red, QStringLiteral("\u2206X:")});
    }
    for (int c = 0; c < 4; ++c) {
        const double t1 = timeAtPixel(view, c, x1CursorPos, w);
        const double t2 = timeAtPixel(view, c, x2CursorPos, w);
        x1CursorTime[c] = t1;
        x2CursorTime[c] = t2;
        if (!scopeStopped || !trace.visible.value(c))
            continue;
        // Spreads the channels' texts over their third. At a width of 600, d is 200 and o is 0,
        // 37, 75 and 113, so the third channel's minimum starts at x 51 + 75 = 126.
        const int o = (c * (d - 49)) / 4;
        const QString name = QStringLiteral("CH%1:").arg(c + 1);
        const int decimals = int(trace.decimals.value(c));
        const QColor color = trace.colors.value(c);
        const double deltaMs = cursorTimeDifferenceMs(view, c, x1CursorPos, x2CursorPos, w);
        texts.append({box(d + 51 + o, top - 25, d + 150 + o, top - 11), color, name + QString::number(deltaMs, 'f', 1)});
        // The samples are gone through only when stale; other paints show the kept numbers, while
        // the time difference is worked out each time. If no statistics come back, the channel
        // keeps its earlier ones.
        if (measureStale) {
            SectionStatistics statistics;
            if (sectionStatistics(trace.samples[c].series(), t1, t2, trace.samplesRising[c], statistics)) {
                sectionMin[c] = statistics.min;
                sectionMax[c] = statistics.max;
                sectionAverage[c] = statistics.average;
            }
        }
        texts.append({box(51 + o, top - 45, 150 + o, top - 31), color, name + QString::number(sectionMin[c], 'f', decimals)});
        texts.append({box(51 + o, top - 25, 150 + o, top - 11), color, name + QString::number(sectionMax[c], 'f', decimals)});
        texts.append({box(d + 51 + o, top - 45, d + 150 + o, top - 31), color,
                      name + QString::number(sectionAverage[c], 'f', decimals)});
    }
    // Cleared after the loop, since each channel in the pass has to see it set. The early return
    // without a plot leaves it set, so the statistics stay due until there is one.
    measureStale = false;
    return texts;
}

QVector<ReadoutText> MeasurementCursors::yReadout(const MeasuredTrace &trace, QSize size)
{
    QVector<ReadoutText> texts;
    const int w = size.width();
    const int h = size.height();
    if (!plotAreaValid(w, h))
        return texts;
    const int d = w / 3;
    const int e = (2 * w) / 3;
    const int top = PlotMargin;
    texts.append({box(e + 1, top - 45, e + 100, top - 31), QColor(Qt::red), QStringLiteral("\u2206Y:")});
    for (int c = 0; c < 4; ++c) {
        y1CursorValue[c] = valueAtPixel(trace.view, c, y1CursorPos, h);
        y2CursorValue[c] = valueAtPixel(trace.view, c, y2CursorPos, h);
        if (!trace.visible.value(c))
            continue;
        const int o = (c * (d - 49)) / 4;
        const double delta = cursorValueDifference(trace.view, c, y1CursorPos, y2CursorPos, h);
        texts.append({box(e + 51 + o, top - 45, e + 150 + o, top - 31), trace.colors.value(c),
                      QStringLiteral("CH%1:").arg(c + 1) + QString::number(delta, 'f', 2)});
    }
    return texts;
}

void MeasurementCursors::valuesBetweenXCursors(const MeasuredTrace &trace, QSize size, QVector<double> (&values)[4])
{
    // The int argument picks the per-channel overload. A hidden channel's entry becomes an empty
    // vector, so nothing from an earlier call is left in it.
    for (int c = 0; c < 4; ++c)
        values[c] = valuesBetweenXCursors(c, trace, size);
}

QVector<double> MeasurementCursors::valuesBetweenXCursors(int channel, const MeasuredTrace &trace, QSize size)
{
    const int w = size.width();
    if (!plotAreaValid(w, size.height()))
        return {};
    const double t1 = timeAtPixel(trace.view, channel, x1CursorPos, w);
    const double t2 = timeAtPixel(trace.view, channel, x2CursorPos, w);
    x1CursorTime[channel] = t1;
    x2CursorTime[channel] = t2;
    if (!trace.visible.value(channel))
        return {};
    return valuesBetween(trace.samples[channel].series(), t1, t2, trace.samplesRising[channel]);
}

bool ProbeReadout::place(QPoint pointer, const MeasuredTrace &trace, QSize size, QLine &line, QVector<Box> &boxes)
{
    const int w = size.width();
    const int h = size.height();
    const double px = pointer.x();
    const double py = pointer.y();
    if (!plotAreaValid(w, h) || !probeInside(px, py, w, h))
        return false;
    probeX = px;
    probeY = py;
    const QPointF origin = probeBoxOrigin(px, py, w, h);
    probeBoxX = origin.x();
    probeBoxY = origin.y();
    line = QLine(int(px), PlotMargin, int(px), h - PlotMargin - 1);
    boxes.clear();
    for (int c = 0; c < 4; ++c) {
        const double t = timeAtPixel(trace.view, c, px, w);
        probeTime[c] = t;
        const int i = sampleAtTime(trace.samples[c].series(), t, trace.samplesRising[c]);
        if (i >= 0)
            probeValue[c] = trace.samples[c].at(i).y();
        if (!trace.visible.value(c))
            continue;
        // Rows are set by the channel number, so a hidden channel leaves its row empty: the third
        // channel's box is 40 pixels down even when it is the only one shown. Each box is 250 by
        // 15 pixels, which leaves 5 between rows.
        const QPoint corner(int(probeBoxX + 5), int(probeBoxY + 20 * c));
        // The text shows a tenth of the kept time: a probeTime of 25 is printed as X:2.5.
        boxes.append({QRect(corner, corner + QPoint(249, 14)), trace.colors.value(c),
                      QStringLiteral("CH%1: X:%2 Y:%3")
                          .arg(c + 1)
                          .arg(QString::number(t / 10, 'f', 1))
                          .arg(QString::number(probeValue[c], 'f', int(trace.decimals.value(c))))});
    }
    return true;
}
