/*
 * Draws a horizontal bar with an end line at each side and sets a marker image on it where the
 * position falls between the limits. Painting reads the public fields afresh, so a change shows at
 * the next repaint.
 */
#include "indicationlable.h"

#include <QPainter>
#include <QPixmap>

namespace {

constexpr char MarkerImage[] = ":/pic/pic/sanjiao.png";
constexpr int MarkerWidth = 34;
constexpr int PenWidth = 6;
// The bar leaves room under it: its drawing height is the widget's divided by this.
constexpr double HeightDivisor = 1.15;
constexpr int EdgeLine = 3;
constexpr int SideRoom = 40;

} // namespace

int indicationMarkerX(int width, double position, double range, int forwardLimit, int rollbackLimit)
{
    const int mid = (forwardLimit + rollbackLimit) / 2;
    double x = width * 0.5 - MarkerWidth / 2;
    // With width 340 and limits 100 and -100, position 50 gives 300 * (0.5 - 0.25) = 75 and -50
    // gives 225. Near the ends the marker is held at 5 or at width - 39.
    if (range > 0 && position > mid) {
        x = (width - SideRoom) * (0.5 - (position - mid) / range);
        if (x < 3)
            x = 5;
    } else if (range > 0 && position < mid) {
        x = (width - SideRoom) * (0.5 + (mid - position) / range);
        if (x > width - 41)
            x = width - 39;
    }
    return static_cast<int>(x);
}

void IndicationLable::paintEvent(QPaintEvent *)
{
    const int w = width();
    const double hf = height() / HeightDivisor;
    const int y = static_cast<int>(hf * 0.5);
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, PenWidth));
    painter.drawLine(0, y, w, y);
    painter.drawLine(EdgeLine, 0, EdgeLine, static_cast<int>(hf));
    painter.drawLine(w - EdgeLine, 0, w - EdgeLine, static_cast<int>(hf));
    const QPixmap marker{QString::fromLatin1(MarkerImage)};
    // Subtracting the marker's height rests its lower edge on the bar.
    painter.drawPixmap(indicationMarkerX(w, position, range, forwardLimit, rollbackLimit),
                       static_cast<int>(hf * 0.5 - marker.height()), marker);
}
