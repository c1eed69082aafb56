/*
 * Turns the tick counts of a zoom view into a flat list of marks with pixel positions. One pass
 * walks the time axis from left to right, a second the value axis from the bottom up. At each tick
 * they append the grid line if wanted, the tick, then the labels of the visible channels, which go
 * in the margins around the plot area.
 */
#include "axesmarks.h"

#include "measurement.h"
#include "traceview.h"

namespace {

AxisMark line(AxisMark::Kind kind, int x1, int y1, int x2, int y2)
{
    AxisMark mark;
    mark.kind = kind;
    mark.line = QLine(x1, y1, x2, y2);
    return mark;
}

AxisMark label(int channel, const QRect &box, int flags, const QString &text)
{
    AxisMark mark;
    mark.kind = AxisMark::Label;
    mark.channel = channel;
    mark.box = box;
    mark.flags = flags;
    mark.text = text;
    return mark;
}

} // namespace

QVector<AxisMark> axesMarks(const AxesState &state, QSize size)
{
    QVector<AxisMark> marks;
    const int w = size.width();
    const int h = size.height();
    const int right = w - 51;
    const int bottom = h - 51;
    if (!plotAreaValid(w, h))
        return marks;
    const ZoomRecord &view = state.view;

    if (view.xTicks[0] > 0) {
        for (int i = 0; i <= view.xTicks[0]; ++i) {
            // Multiplying before dividing lands the last tick exactly on `right`: w = 604 with 10
            // ticks gives 50, 100 ... 553, where a step rounded to 50 would end at 550.
            const int x = 50 + i * (w - 101) / view.xTicks[0];
            if (state.showGrid)
                marks.append(line(AxisMark::GridLine, x, 50, x, bottom));
            marks.append(line(AxisMark::Tick, x, bottom, x, h - 46));
            for (int n = 0; n < 4; ++n) {
                // A channel past the end of `visible` reads as hidden.
                if (!state.visible.value(n) || view.xTicks[n] <= 0)
                    continue;
                const double time = timeTickLabel(view, n, i, state.scopeStopped, state.viewMinX[n]);
                marks.append(label(n, QRect(QPoint(x - 35, h - 41 + 10 * n), QPoint(x + 34, h - 27 + 10 * n)),
                                   Qt::AlignHCenter | Qt::AlignTop, QString::number(time, 'f', 1)));
                // This box overlaps that of the last tick's number. Appended from the first tick
                // on, the unit comes before that number and keeps its place.
                marks.append(label(n, QRect(QPoint(w - 51, h - 41 + 10 * n), QPoint(w + 18, h - 27 + 10 * n)),
                                   Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("(ms)")));
            }
        }
    }

    if (view.yTicks[0] > 0) {
        for (int j = 0; j <= view.yTicks[0]; ++j) {
            // Widget y grows downwards, so ticks count up from `bottom`: h = 401 with 5 ticks
            // gives 350, 290 ... 50.
            const int y = bottom - j * (h - 101) / view.yTicks[0];
            if (state.showGrid)
                marks.append(line(AxisMark::GridLine, 50, y, right, y));
            marks.append(line(AxisMark::Tick, 45, y, 50, y));
            for (int n = 0; n < 4; ++n) {
                if (!state.visible.value(n) || view.yTicks[n] <= 0)
                    continue;
                const QString text = QString::number(valueTickLabel(view, n, j), 'f', int(state.decimals.value(n)));
                // CH1 and CH3 on the left, CH2 and CH4 on the right, the second of each pair lower.
                const bool onLeft = n % 2 == 0;
                const int dy = n < 2 ? 0 : 10;
                const QRect box = onLeft ? QRect(QPoint(0, y - 15 + dy), QPoint(44, y + 4 + dy))
                                         : QRect(QPoint(w - 46, y - 15 + dy), QPoint(w - 2, y + 4 + dy));
                marks.append(label(n, box, (onLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, text));
            }
        }
    }
    return marks;
}
