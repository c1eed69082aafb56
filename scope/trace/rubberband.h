#ifndef RUBBERBAND_H
#define RUBBERBAND_H

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QVector>

class QPainter;

// The trace widget's rubber band, apart from the widget: a zoom area drawn with the left
// button from a press inside the plot.
struct RubberBand
{
    bool shown = false;
    QRect rect;

    // Starts a band at a press inside the plot area (edges included); false elsewhere.
    bool start(const QPoint &at, const QRect &plotArea);
    // The four one-pixel edges of the normalised band in repaint order: top, left, bottom, right.
    QVector<QRect> edges() const;
    // Moves the band's free corner to the pointer; gives the edges to repaint, the old ones
    // and then the new ones.
    QVector<QRect> stretchTo(const QPoint &to);
    // Ends the band; true when it spans 4 pixels or more each way, so that it zooms.
    bool finish();
    // While shown, the normalised band as an unfilled rectangle in the colour, its outline on
    // the band's own edge pixels.
    void paint(QPainter &painter, const QColor &color) const;
};

#endif // RUBBERBAND_H
