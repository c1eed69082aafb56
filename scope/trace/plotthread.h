#ifndef PLOTTHREAD_H
#define PLOTTHREAD_H

#include "curvedrawer.h"

#include <QColor>
#include <QImage>
#include <QMap>
#include <QMutex>
#include <QPointF>
#include <QRect>
#include <QThread>
#include <QVector>
#include <QWaitCondition>
#include <atomic>

class QPainter;

// Draws the trace widget's curves into a transparent image off the GUI thread and hands
// each new image back through updateImage.
class PlotThread : public QThread
{
    Q_OBJECT

public:
    PlotThread();
    ~PlotThread() override;

    // Called by the trace widget's redraw in the GUI thread.
    void handOff(const RenderParameters &newParameters);
    // Ends the render loop at its next wake; the caller then waits for the thread.
    void requestStop();
    bool stopRequested() const { return stopped; }

    // A consistent copy of the parameters last handed over; the curves only until a pass
    // has taken them.
    RenderParameters renderParameters() const;
    // Render passes made so far; each follows at least one hand-off.
    int renderPassCount() const { return renderPasses; }
    // No hand-off waits to be drawn and no pass runs.
    bool isIdle() const;

    // One pass's drawing, on the image's painter.
    static void renderCurves(QPainter *painter, const RenderParameters &parameters);

signals:
    void updateImage(QImage image);

protected:
    void run() override;

private:
    // The render parameters, written only by handOff and read only under the mutex.
    RenderParameters parameters;
    std::atomic<bool> stopped{false};
    std::atomic<int> renderPasses{0};

    mutable QMutex mutex;
    QWaitCondition wake;
    bool handOffPending = false;
    bool passRunning = false;
};

#endif // PLOTTHREAD_H
