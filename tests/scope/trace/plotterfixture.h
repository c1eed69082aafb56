#ifndef PLOTTERFIXTURE_H
#define PLOTTERFIXTURE_H

// Set-up and probes shared by the trace widget's test programs.

#include "plotter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <qcustomplot.h>

inline QVector<double> constant(int count, double value)
{
    return QVector<double>(count, value);
}

inline void feed(Plotter &p, const QVector<double> &ch1, const QVector<double> &ch2 = {},
          const QVector<double> &ch3 = {}, const QVector<double> &ch4 = {})
{
    p.receivePlotterDataScopeSlot(ch1, ch2, ch3, ch4);
}

// A widget as the scope window leaves it after construction, with the given channels shown.
inline void showChannels(Plotter &p, const QVector<bool> &visible)
{
    p.resize(400, 300);
    p.setChannelsVisible(visible[0], visible[1], visible[2], visible[3], true);
}

inline const ZoomRecord &view(const Plotter &p)
{
    return p.history.current();
}

inline int pixelsOfColor(const QImage &image, const QRect &area, const QColor &color)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixelColor(x, y) == color;
    return count;
}

// Pixels of a pure colour's hue, however faint: antialiased curves and text have the
// colour's zero components at zero and its others above it.
inline int pixelsTinted(const QImage &image, const QRect &area, const QColor &pure)
{
    const auto matches = [](int component, int want) { return (component == 0) == (want == 0); };
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            count += qAlpha(c) > 0 && matches(qRed(c), pure.red()) && matches(qGreen(c), pure.green())
                && matches(qBlue(c), pure.blue());
        }
    return count;
}

// A widget whose curves reach the screen: render thread started, scope stopped.
inline void startRendering(Plotter &p)
{
    p.setRunning(true);
    p.setRunning(false);
}

inline void sendMouse(Plotter &p, QEvent::Type type, Qt::MouseButton button, const QPoint &at)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, at, p.mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(&p, &event);
}

inline void drag(Plotter &p, const QPoint &from, const QVector<QPoint> &through)
{
    sendMouse(p, QEvent::MouseButtonPress, Qt::LeftButton, from);
    for (const QPoint &at : through)
        sendMouse(p, QEvent::MouseMove, Qt::LeftButton, at);
    sendMouse(p, QEvent::MouseButtonRelease, Qt::LeftButton, through.isEmpty() ? from : through.last());
}

inline void sendKey(Plotter &p, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&p, &event);
}

// CH1 holds `count` samples of a ramp 0, 1, 2, ... at 0, 1.25, 2.5, ... time units.
inline void feedRamp(Plotter &p, int count)
{
    QVector<double> values;
    for (int i = 0; i < count; ++i)
        values.append(i);
    feed(p, {});
    feed(p, values);
}

// CH1 and CH2 hold `count` samples of the given levels; the X cursors span them all in a
// view of ten time units per pixel.
inline void measureLevels(Plotter &p, int count, double level1, double level2)
{
    p.resize(1000, 600);
    p.setCurveColors(Qt::red, Qt::green, Qt::blue, Qt::yellow);
    p.setChannelsVisible(true, true, false, false, true);
    feed(p, {});
    feed(p, constant(count, level1), constant(count, level2));
    ZoomRecord tenUnitsPerPixel;
    for (int c = 0; c < 4; ++c)
        tenUnitsPerPixel.maxX[c] = 9000;
    p.resetZoomHistory(tenUnitsPerPixel);
    p.setXMeasurement(true);
    p.x2CursorPos = 50 + ((count - 1) * 1.25 + 0.5) / 10;
}

inline QVector<QPointF> plotted(const QCustomPlot *plot)
{
    QVector<QPointF> points;
    if (plot->graphCount() == 0)
        return points;
    for (const QCPGraphData &d : *plot->graph(0)->data())
        points.append(QPointF(d.key, d.value));
    return points;
}

// CH1 alone holds an 800-sample ramp in a 1000 x 600 widget, one time unit per pixel.
inline void showRampOneUnitPerPixel(Plotter &p)
{
    p.resize(1000, 600);
    p.setChannelsVisible(true, false, false, false, true);
    feedRamp(p, 800);
    ZoomRecord oneUnitPerPixel;
    oneUnitPerPixel.minX[0] = 0;
    oneUnitPerPixel.maxX[0] = 900;
    p.resetZoomHistory(oneUnitPerPixel);
}

#endif // PLOTTERFIXTURE_H
