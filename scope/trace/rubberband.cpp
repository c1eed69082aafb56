/*
 * Keeps a drag as the pressed corner plus a free one, normalised only on use, so the rectangle may
 * be inverted while the pointer is left of or above the press.
 */
#include "rubberband.h"

#include <QPainter>

namespace {

// A click or a band narrower or lower than this is not a zoom.
constexpr int MinimumZoomPixels = 4;

} // namespace

bool RubberBand::start(const QPoint &at, const QRect &plotArea)
{
    if (!plotArea.contains(at))
        return false;
    shown = true;
    rect = QRect(at, at);
    return true;
}

QVector<QRect> RubberBand::edges() const
{
    const QRect r = rect.normalized();
    return {QRect(r.left(), r.top(), r.width(), 1), QRect(r.left(), r.top(), 1, r.height()),
            QRect(r.left(), r.bottom(), r.width(), 1), QRect(r.right(), r.top(), 1, r.height())};
}

void RubberBand::paint(QPainter &painter, const QColor &color) const
{
    if (!shown)
        return;
    painter.setPen(color);
    // A one-pixel pen draws an outline one pixel wider and higher than the rectangle given, hence
    // the shrinking.
    painter.drawRect(rect.normalized().adjusted(0, 0, -1, -1));
}

QVector<QRect> RubberBand::stretchTo(const QPoint &to)
{
    QVector<QRect> repaint = edges();
    rect.setBottomRight(to);
    return repaint + edges();
}

bool RubberBand::finish()
{
    shown = false;
    const QRect r = rect.normalized();
    // QRect's right() is left() + width() - 1: columns 10 to 13 span 4 pixels, and 13 - 10 = 3
    // just passes.
    return r.right() - r.left() >= MinimumZoomPixels - 1 && r.bottom() - r.top() >= MinimumZoomPixels - 1;
}
