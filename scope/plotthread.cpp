#include "plotthread.h"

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

RenderParameters PlotThread::renderParameters() const
{
    QMutexLocker lock(&mutex);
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

void PlotThread::run()
{
    QMutexLocker lock(&mutex);
    while (!stopped) {
        if (handOffPending)
            handOffPending = false;
        else
            wake.wait(&mutex);
    }
}
