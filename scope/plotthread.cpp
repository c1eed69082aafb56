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

void PlotThread::handOff(const RenderParameters &parameters)
{
    QMutexLocker lock(&mutex);
    plotArea = parameters.plotArea;
    view = parameters.view;
    imageWidth = parameters.imageWidth;
    imageHeight = parameters.imageHeight;
    curveColors = parameters.curveColors;
    channelVisible = parameters.channelVisible;
    curves = parameters.curves;
    curveRising = parameters.curveRising;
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
    return parametersHeld();
}

RenderParameters PlotThread::parametersHeld() const
{
    RenderParameters p;
    p.plotArea = plotArea;
    p.view = view;
    p.imageWidth = imageWidth;
    p.imageHeight = imageHeight;
    p.curveColors = curveColors;
    p.channelVisible = channelVisible;
    p.curves = curves;
    p.curveRising = curveRising;
    return p;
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
        RenderParameters parameters;
        {
            QMutexLocker lock(&mutex);
            passRunning = false;
            while (!stopped && !handOffPending)
                wake.wait(&mutex);
            if (stopped)
                return;
            handOffPending = false;
            passRunning = true;
            parameters = parametersHeld();
            // The pass takes the curves over: once it is done nothing here shares the
            // trace widget's buffers, and its next append copies nothing.
            curves.clear();
        }
        if (!parameters.plotArea.isValid())
            continue;
        QImage image(parameters.imageWidth, parameters.imageHeight, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, true);
            renderCurves(&painter, parameters);
        }
        ++renderPasses;
        if (!sentOne || image != lastImage) {
            emit updateImage(image);
            lastImage = image;
            sentOne = true;
        }
    }
}
