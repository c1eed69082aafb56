#include "axesmarks.h"

#include "measurement.h"
#include "traceview.h"

#include <QPainter>

#include <algorithm>

namespace {

// Axis labels closer than this read as one number.
constexpr int AxisLabelGap = 2;
// How far a tick reaches out of the plot.
constexpr int TickLength = 5;

// Where a label's ink lands when drawn in a box: the line's width, the glyphs' height.
QRect labelInk(QPainter *painter, const QRect &box, int flags, const QString &text)
{
    const QFontMetrics metrics = painter->fontMetrics();
    const QRect line = painter->boundingRect(box, flags, text);
    const QRect glyphs = metrics.tightBoundingRect(text);
    return QRect(line.left(), line.top() + metrics.ascent() + glyphs.top(), line.width(), glyphs.height());
}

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
    const int right = w - PlotMargin - 1;
    const int bottom = h - PlotMargin - 1;
    if (!plotAreaValid(w, h))
        return marks;
    const ZoomRecord &view = state.view;

    if (view.xTicks[0] > 0) {
        for (int i = 0; i <= view.xTicks[0]; ++i) {
            const int x = PlotMargin + i * (right - PlotMargin) / view.xTicks[0];
            if (state.showGrid)
                marks.append(line(AxisMark::GridLine, x, PlotMargin, x, bottom));
            marks.append(line(AxisMark::Tick, x, bottom, x, bottom + TickLength));
            for (int n = 0; n < 4; ++n) {
                if (!state.visible.value(n) || view.xTicks[n] <= 0)
                    continue;
                const double time = timeTickLabel(view, n, i, state.scopeStopped, state.viewMinX[n]);
                const int labelTop = bottom + 10 + 10 * n;
                marks.append(label(n, QRect(QPoint(x - 35, labelTop), QPoint(x + 34, labelTop + 14)),
                                   Qt::AlignHCenter | Qt::AlignTop, QString::number(time, 'f', 1)));
                marks.append(label(n, QRect(QPoint(right, labelTop), QPoint(w + 18, labelTop + 14)),
                                   Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("(ms)")));
            }
        }
    }

    if (view.yTicks[0] > 0) {
        for (int j = 0; j <= view.yTicks[0]; ++j) {
            const int y = bottom - j * (bottom - PlotMargin) / view.yTicks[0];
            if (state.showGrid)
                marks.append(line(AxisMark::GridLine, PlotMargin, y, right, y));
            marks.append(line(AxisMark::Tick, PlotMargin - TickLength, y, PlotMargin, y));
            for (int n = 0; n < 4; ++n) {
                if (!state.visible.value(n) || view.yTicks[n] <= 0)
                    continue;
                const QString text = QString::number(valueTickLabel(view, n, j), 'f', int(state.decimals.value(n)));
                // CH1 and CH3 on the left, CH2 and CH4 on the right, the second of each pair lower.
                const bool onLeft = n % 2 == 0;
                const int dy = n < 2 ? 0 : 10;
                // The left column ends short of the ticks; the right one starts a tick's length past the plot.
                const QRect box = onLeft
                    ? QRect(QPoint(0, y - 15 + dy), QPoint(PlotMargin - TickLength - 1, y + 4 + dy))
                    : QRect(QPoint(right + TickLength, y - 15 + dy), QPoint(w - 2, y + 4 + dy));
                marks.append(label(n, box, (onLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, text));
            }
        }
    }
    return marks;
}

void drawAxisLabel(QPainter *painter, QSize size, QVector<QRect> &labelRects, const QRect &box, int flags,
                   const QString &text)
{
    const int width = size.width();
    const int height = size.height();
    QRect ink = labelInk(painter, box, flags, text);
    const int dx = ink.left() < 0 ? -ink.left() : std::min(0, width - 1 - ink.right());
    const int dy = ink.top() < 0 ? -ink.top() : std::min(0, height - 1 - ink.bottom());
    ink.translate(dx, dy);
    if (ink.left() < 0 || ink.top() < 0 || ink.right() >= width || ink.bottom() >= height)
        return;
    const QRect spaced = ink.adjusted(-AxisLabelGap, 0, AxisLabelGap, 0);
    for (const QRect &taken : labelRects) {
        if (taken.intersects(spaced))
            return;
    }
    labelRects.append(ink);
    painter->drawText(box.translated(dx, dy), flags | Qt::TextDontClip, text);
}

void paintAxesMarks(QPainter *painter, const QVector<AxisMark> &marks, QSize size, const QColor &foreground,
                    const QVector<QColor> &labelColors, QVector<QRect> &labelRects)
{
    labelRects.clear();
    // Grid lines and ticks alike are dashed; only the frame is solid.
    QPen pen(foreground, 1, Qt::DashLine);
    for (const AxisMark &mark : marks) {
        if (mark.kind == AxisMark::Label) {
            painter->setPen(labelColors.value(mark.channel));
            drawAxisLabel(painter, size, labelRects, mark.box, mark.flags, mark.text);
        } else {
            painter->setPen(pen);
            painter->drawLine(mark.line);
        }
    }

    pen.setStyle(Qt::SolidLine);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // An outline reaches one pixel past its rectangle's bottom-right corner, so the frame
    // lies on the plot's last column and row.
    painter->drawRect(QRect(QPoint(PlotMargin, PlotMargin),
                            QPoint(size.width() - PlotMargin - 2, size.height() - PlotMargin - 2)));
}
