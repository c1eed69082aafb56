#include "plotthread.h"

#include <QPainter>

PlotThread::PlotThread()
    : QThread(nullptr)
{
}

PlotThread::~PlotThread()
{
    requestStop();
    wait();
}

void PlotThread::handOff(const RenderParameters &newParameters)
{
    // The curves the render thread takes are its own map, not one it shares with the
    // trace widget: a map's check for sharing before a write reads its count without
    // ordering, so the widget could drop a channel's points while a pass still reads them
    // through the shared map. Each series copied holds its points itself.
    RenderParameters own = newParameters;
    own.curves.detach();
    QMutexLocker lock(&mutex);
    parameters = std::move(own);
    handOffPending = true;
    wake.wakeOne();
}

void PlotThread::requestStop()
{
    QMutexLocker lock(&mutex);
    stopped = true;
    wake.wakeOne();
}

bool PlotThread::isIdle() const
{
    QMutexLocker lock(&mutex);
    return !handOffPending && !passRunning;
}

RenderParameters PlotThread::renderParameters() const
{
    QMutexLocker lock(&mutex);
    return parameters;
}

void PlotThread::renderCurves(QPainter *painter, const RenderParameters &parameters)
{
    drawCurves(painter, parameters);
}

// Renders once per hand-off: idle until one is pending or a stop is asked for. Hand-offs
// that arrive during a pass make one more pass, with the latest parameters.
void PlotThread::run()
{
    QImage lastImage;
    bool sentOne = false;
    forever {
        RenderParameters pass;
        {
            QMutexLocker lock(&mutex);
            passRunning = false;
            while (!stopped && !handOffPending)
                wake.wait(&mutex);
            if (stopped)
                return;
            handOffPending = false;
            passRunning = true;
            pass = parameters;
            // The pass takes the curves over: once it is done nothing here holds on to the
            // trace widget's chunks, and the memory of those it has dropped goes.
            parameters.curves.clear();
        }
        if (!pass.plotArea.isValid())
            continue;
        QImage image(pass.imageWidth, pass.imageHeight, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, true);
            renderCurves(&painter, pass);
        }
        ++renderPasses;
        if (!sentOne || image != lastImage) {
            emit updateImage(image);
            lastImage = image;
            sentOne = true;
        }
    }
}
