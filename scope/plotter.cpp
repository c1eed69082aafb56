#include "plotter.h"

#include "plotthread.h"
#include "settings.h"
#include "traceview.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <qcustomplot.h>

namespace {

constexpr char YAxisGroup[] = "NeedSetYaxis";
constexpr char YAxisKey[] = "NeedSetYaxis";

QString rangeKey(int channel, const char *end)
{
    return QStringLiteral("Channel%1%2").arg(channel + 1).arg(QLatin1String(end));
}

// Empties a buffer without giving back its memory, and without first copying it when a
// curve handed to the render thread still shares it.
void emptyBuffer(QVector<QPointF> &buffer)
{
    if (buffer.isDetached()) {
        buffer.resize(0);
        return;
    }
    const int capacity = buffer.capacity();
    buffer = QVector<QPointF>();
    buffer.reserve(capacity);
}

} // namespace

Plotter::Plotter(QWidget *parent)
    : QWidget(parent)
{
    stepTable = makeStepTable();
    setCursor(Qt::ArrowCursor);
    channelDecimals = {0, 0, 0, 0};

    plotThread = new PlotThread;
    connect(plotThread, &PlotThread::updateImage, this, &Plotter::receiveIamge);
    runTimer = new QTimer;
    runTimer->setInterval(times.viewTickMs);
    connect(runTimer, &QTimer::timeout, this, &Plotter::runTimerOutSlot);

    setBackgroundRole(QPalette::Dark);
    setAutoFillBackground(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);

    initButtons();
    resetZoomHistory(ZoomRecord());
    loadYAxisSettings();
}

Plotter::~Plotter()
{
    runTimer->stop();
    plotThread->requestStop();
    plotThread->wait();
    delete plotThread;
    delete runTimer;
}

QSize Plotter::sizeHint() const
{
    return QSize(600, 400);
}

QSize Plotter::minimumSizeHint() const
{
    return QSize(300, 200);
}

void Plotter::setTimes(const PlotterTimes &newTimes)
{
    times = newTimes;
    runTimer->setInterval(times.viewTickMs);
}

void Plotter::initButtons()
{
    for (int c = 0; c < 4; ++c) {
        channelMax[c] = NoMaximumYet;
        channelMin[c] = NoMinimumYet;
        viewMinX[c] = 0.0;
        nextX[c] = 0.0;
    }

    // The two icons are not among the built-in pictures, so the buttons show none.
    revocationButton = new QToolButton(this);
    revocationButton->setIcon(QIcon(QStringLiteral(":/pic/pic/撤销.png")));
    revocationButton->setToolTip(tr("Revocation"));
    revocationButton->adjustSize();
    revocationButton->hide();
    connect(revocationButton, &QToolButton::clicked, this, &Plotter::backButtonSlot);

    recoverButton = new QToolButton(this);
    recoverButton->setIcon(QIcon(QStringLiteral(":/pic/pic/重做.png")));
    recoverButton->setToolTip(tr("Recover"));
    recoverButton->adjustSize();
    recoverButton->hide();
    connect(recoverButton, &QToolButton::clicked, this, &Plotter::advanceButtonSlot);

    curveColors.resize(4);
    tuneChannels.resize(4);
    channelVisible.resize(4);
    lineValues.append({0.0, 0.0, 0.0, 0.0});

    fftWindow.resize(1200, 600);
    fftWindow.setWindowTitle(tr("Fast Fourier Transform"));
    auto *toolBar = new QToolBar;
    toolBar->setFixedHeight(26);
    for (int c = 0; c < 4; ++c) {
        auto *plot = new QCustomPlot;
        plot->resize(300, 150);
        plot->plotLayout()->insertRow(0);
        plot->plotLayout()->addElement(0, 0, new QCPTextElement(plot, QStringLiteral("CH%1").arg(c + 1)));
        fftPlots[c] = plot;
    }
    auto *upperRow = new QHBoxLayout;
    upperRow->addWidget(fftPlots[0]);
    upperRow->addWidget(fftPlots[1]);
    auto *lowerRow = new QHBoxLayout;
    lowerRow->addWidget(fftPlots[2]);
    lowerRow->addWidget(fftPlots[3]);
    auto *layout = new QVBoxLayout;
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addLayout(upperRow);
    layout->addLayout(lowerRow);
    fftWindow.setLayout(layout);
}

void Plotter::setCurveColors(const QColor &color1, const QColor &color2, const QColor &color3,
                             const QColor &color4)
{
    curveColors = {color1, color2, color3, color4};
    redrawPlot();
}

void Plotter::setCurveColor(int channel, const QColor &color)
{
    if (channel >= 0 && channel < 4)
        curveColors[channel] = color;
    redrawPlot();
}

void Plotter::setDisplayFlags(bool tune1, bool tune2, bool tune3, bool tune4, bool timeAxis,
                              bool valueAxis, bool grid, bool)
{
    tuneChannels = {tune1, tune2, tune3, tune4};
    zoomTimeAxis = timeAxis;
    zoomValueAxis = valueAxis;
    showGrid = grid;
    redrawPlot();
}

void Plotter::setDisplayFlag(int index, bool on)
{
    if (index >= 0 && index < 4)
        tuneChannels[index] = on;
    else if (index == 4)
        zoomTimeAxis = on;
    else if (index == 5)
        zoomValueAxis = on;
    else if (index == 6)
        showGrid = on;
    redrawPlot();
}

void Plotter::setChannelsVisible(bool visible1, bool visible2, bool visible3, bool visible4, bool redraw)
{
    channelVisible = {visible1, visible2, visible3, visible4};
    if (redraw)
        redrawPlot();
}

void Plotter::setChannelVisible(int channel, bool visible)
{
    if (channel >= 0 && channel < 4)
        channelVisible[channel] = visible;
    redrawPlot();
}

void Plotter::setPlotBackground(const QColor &color)
{
    backgroundColor = color;
    foregroundColor = QColor(255 - color.red(), 255 - color.green(), 255 - color.blue());
    redrawPlot();
}

void Plotter::setAutoScale(bool on)
{
    autoScale = on;
}

void Plotter::setChannelDecimals(int channel, uint decimals)
{
    if (channel >= 0 && channel < 4)
        channelDecimals[channel] = decimals;
}

void Plotter::setCoordinateMode(bool individual)
{
    individualCoordinates = individual;
}

void Plotter::setXMeasurement(bool)
{
}

void Plotter::setYMeasurement(bool)
{
}

void Plotter::paintXMeasurement()
{
}

void Plotter::paintYMeasurement()
{
}

void Plotter::saveWaveImage()
{
}

void Plotter::showFft()
{
}

QPixmap Plotter::transparentLayer() const
{
    QPixmap layer(size());
    layer.fill(Qt::transparent);
    return layer;
}

void Plotter::setRunning(bool run)
{
    if (!run) {
        if (runTimer->isActive())
            runTimer->stop();
        return;
    }
    probeLayer = transparentLayer();
    redrawPlot();
    if (!runTimer->isActive())
        runTimer->start(times.viewTickMs);
    // Once closed, the render thread is not started again.
    if (!plotThread->isRunning() && !plotThread->stopRequested())
        plotThread->start();
}

void Plotter::receiveScopIsStopSlot(bool stopped)
{
    scopeStopped = stopped;
    if (!stopped) {
        xReadoutLayer = transparentLayer();
        yReadoutLayer = transparentLayer();
        x1CursorLayer = transparentLayer();
        x2CursorLayer = transparentLayer();
        y1CursorLayer = transparentLayer();
        y2CursorLayer = transparentLayer();
    }
    redrawPlot();
}

void Plotter::receivePlotterDataScopeSlot(QVector<double> ch1, QVector<double> ch2, QVector<double> ch3,
                                          QVector<double> ch4)
{
    if (skipNextBatch) {
        skipNextBatch = false;
        return;
    }
    const QVector<double> *batch[4] = {&ch1, &ch2, &ch3, &ch4};
    for (int c = 0; c < 4; ++c)
        trimBuffer(samples[c]);
    for (int c = 0; c < 4; ++c)
        appendSamples({samples[c], nextX[c], channelMax[c], channelMin[c], samplesRising[c]}, *batch[c]);
    // Every channel goes on from the same time, the latest among the visible ones.
    const double aligned = channelExtreme(nextX, 1);
    for (double &x : nextX)
        x = aligned;
}

double Plotter::channelExtreme(const double values[4], int mode) const
{
    return ::channelExtreme(values, channelVisible, mode);
}

namespace {

TraceExtents extentsOf(const Plotter &p)
{
    return {p.channelMax, p.channelMin, p.viewMinX, p.viewMaxX, p.nextX, p.channelVisible};
}

} // namespace

void Plotter::pushRecord(const ZoomRecord &record)
{
    pushZoomRecord(zoomHistory, zoomIndex, record);
}

void Plotter::followLatestData()
{
    pushRecord(followLatestRecord(zoomHistory.at(zoomIndex), individualCoordinates, stepTable,
                                  extentsOf(*this)));
}

void Plotter::autoAdjustView()
{
    pushRecord(autoAdjustRecord(individualCoordinates, channelDecimals, extentsOf(*this)));
    redrawPlot();
    if (xMeasurementOn && scopeStopped) {
        measureStale = true;
        paintXMeasurement();
    }
    update();
}

void Plotter::runTimerOutSlot()
{
    for (int c = 0; c < 4; ++c) {
        viewMaxX[c] = nextX[c];
        viewMinX[c] = viewMaxX[c] > FollowSpan ? viewMaxX[c] - FollowSpan : 0.0;
    }
    // The new view and the channels' curves reach the render thread in one redraw.
    for (int c = 0; c < 4; ++c) {
        if (samples[c].isEmpty())
            continue;
        curveMap[c] = samples[c];
        lineValues[c] = samples[c].constLast().y();
    }
    if (autoScale) {
        autoAdjustView();
    } else {
        followLatestData();
        redrawPlot();
    }
}

void Plotter::clearCurves()
{
    for (int c = 0; c < 4; ++c) {
        channelMax[c] = NoMaximumYet;
        channelMin[c] = NoMinimumYet;
        viewMinX[c] = 0.0;
    }
    zoomHistory.resize(1);
    zoomIndex = 0;
    // With no batch since the last clear, the buffers and times are already where a
    // clear leaves them, or hold a recording that the coming batch should follow.
    if (!skipNextBatch) {
        bool emptied = false;
        for (int c = 0; c < 4; ++c) {
            nextX[c] = 0.0;
            samplesRising[c] = true;
            if (samples[c].isEmpty())
                continue;
            emptyBuffer(samples[c]);
            curveMap[c] = samples[c];
            emptied = true;
        }
        if (emptied)
            redrawPlot();
    }
    skipNextBatch = true;
    lineValues = {0.0, 0.0, 0.0, 0.0};
    emit sendMoveLineYSignal(lineValues);
}

void Plotter::loadYAxisSettings()
{
    SettingsFile settings;
    settings.beginGroup(QLatin1String(YAxisGroup));
    if (settings.value(QLatin1String(YAxisKey), false).toBool()) {
        ZoomRecord record;
        for (int c = 0; c < 4; ++c) {
            record.minY[c] = settings.value(rangeKey(c, "Min"), 0.0).toDouble();
            record.maxY[c] = settings.value(rangeKey(c, "Max"), 0.0).toDouble();
        }
        pushRecord(record);
    }
    settings.endGroup();
    redrawPlot();
}

void Plotter::saveYAxisSettings()
{
    const ZoomRecord &view = zoomHistory.at(zoomIndex);
    SettingsFile settings;
    settings.beginGroup(QLatin1String(YAxisGroup));
    for (int c = 0; c < 4; ++c) {
        settings.setValue(rangeKey(c, "Max"), view.maxY[c]);
        settings.setValue(rangeKey(c, "Min"), view.minY[c]);
    }
    settings.endGroup();
}

void Plotter::setCurveData(int channel, const QVector<QPointF> &points)
{
    curveMap[channel] = points;
    redrawPlot();
}

void Plotter::resetZoomHistory(const ZoomRecord &record)
{
    zoomHistory = {record};
    zoomIndex = 0;
    redrawPlot();
}

ZoomRecord Plotter::zoomViewTime(const ZoomRecord &record, int channel, int direction) const
{
    if (channel < 0 || channel > 3)
        return record;
    return ::zoomViewTime(record, channel, direction, viewMinX[channel], viewMaxX[channel]);
}

ZoomRecord Plotter::shiftViewLater(const ZoomRecord &record, int channel) const
{
    if (channel < 0 || channel > 3)
        return record;
    return ::shiftViewLater(record, channel, viewMaxX[channel]);
}

ZoomRecord Plotter::shiftViewEarlier(const ZoomRecord &record, int channel) const
{
    if (channel < 0 || channel > 3)
        return record;
    return ::shiftViewEarlier(record, channel, viewMinX[channel]);
}

void Plotter::backButtonSlot()
{
    if (zoomIndex < 1)
        return;
    --zoomIndex;
    redrawPlot();
}

void Plotter::advanceButtonSlot()
{
    if (zoomIndex >= zoomHistory.size() - 1)
        return;
    ++zoomIndex;
    redrawPlot();
}

void Plotter::showAllDataSlot()
{
}

void Plotter::showZoomIn()
{
}

void Plotter::showZoomOut()
{
}

void Plotter::moveUp()
{
}

void Plotter::moveDown()
{
}

void Plotter::moveLeft()
{
}

void Plotter::moveRight()
{
}

void Plotter::redrawPlot()
{
    recoverButton->setEnabled(zoomIndex < zoomHistory.size() - 1);
    revocationButton->setEnabled(zoomIndex > 0);

    backgroundPixmap = QPixmap(size());
    backgroundPixmap.fill(backgroundColor);
    {
        QPainter painter(&backgroundPixmap);
        painter.setFont(font());
        paintAxesGrid(&painter);
    }

    const int w = width();
    const int h = height();
    plotArea = QRect(QPoint(50, 50), QPoint(w - 51, h - 51));
    if (w - 51 < 50 || h - 51 < 50)
        return;

    RenderParameters parameters;
    parameters.view = zoomHistory.at(zoomIndex);
    if (scopeStopped) {
        if (xMeasurementOn)
            paintXMeasurement();
        if (yMeasurementOn)
            paintYMeasurement();
    }
    parameters.plotArea = plotArea;
    parameters.imageWidth = w;
    parameters.imageHeight = h;
    parameters.curves = curveMap;
    parameters.curveColors = curveColors;
    parameters.channelVisible = channelVisible;
    parameters.curveRising = {samplesRising[0], samplesRising[1], samplesRising[2], samplesRising[3]};
    plotThread->handOff(parameters);
}

void Plotter::paintAxesGrid(QPainter *painter)
{
    const int w = width();
    const int h = height();
    const int right = w - 51;
    const int bottom = h - 51;
    if (right < 50 || bottom < 50)
        return;

    const ZoomRecord &view = zoomHistory.at(zoomIndex);
    const QPen gridPen(foregroundColor, 1, Qt::DashLine);
    QPen tickPen(foregroundColor, 1, Qt::DashLine);
    const auto shown = [this](int n) { return n < channelVisible.size() && channelVisible.at(n); };
    const auto colorOf = [this](int n) { return n < curveColors.size() ? curveColors.at(n) : QColor(); };

    // Grid and ticks follow CH1's tick counts; an axis without ticks gets neither ticks nor
    // labels, and a channel without ticks of its own no labels.
    if (view.xTicks[0] > 0) {
        for (int i = 0; i <= view.xTicks[0]; ++i) {
            const int x = 50 + i * (w - 101) / view.xTicks[0];
            if (showGrid) {
                painter->setPen(gridPen);
                painter->drawLine(x, 50, x, bottom);
            }
            painter->setPen(tickPen);
            painter->drawLine(x, bottom, x, h - 46);
            for (int n = 0; n < 4; ++n) {
                if (!shown(n) || view.xTicks[n] <= 0)
                    continue;
                painter->setPen(colorOf(n));
                const double label = timeTickLabel(view, n, i, scopeStopped, viewMinX[n]);
                painter->drawText(QRect(QPoint(x - 35, h - 41 + 10 * n), QPoint(x + 34, h - 27 + 10 * n)),
                                  Qt::AlignHCenter | Qt::AlignTop, QString::number(label, 'f', 1));
                painter->drawText(QRect(QPoint(w - 51, h - 41 + 10 * n), QPoint(w + 18, h - 27 + 10 * n)),
                                  Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("(ms)"));
            }
        }
    }

    if (view.yTicks[0] > 0) {
        for (int j = 0; j <= view.yTicks[0]; ++j) {
            const int y = bottom - j * (h - 101) / view.yTicks[0];
            if (showGrid) {
                painter->setPen(gridPen);
                painter->drawLine(50, y, right, y);
            }
            painter->setPen(tickPen);
            painter->drawLine(45, y, 50, y);
            for (int n = 0; n < 4; ++n) {
                if (!shown(n) || view.yTicks[n] <= 0)
                    continue;
                painter->setPen(colorOf(n));
                const QString label = QString::number(valueTickLabel(view, n, j), 'f', int(channelDecimals.value(n)));
                // CH1 and CH3 on the left, CH2 and CH4 on the right, the second of each pair lower.
                const bool onLeft = n % 2 == 0;
                const int dy = n < 2 ? 0 : 10;
                const QRect box = onLeft ? QRect(QPoint(0, y - 15 + dy), QPoint(44, y + 4 + dy))
                                         : QRect(QPoint(w - 46, y - 15 + dy), QPoint(w - 2, y + 4 + dy));
                painter->drawText(box, (onLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, label);
            }
        }
    }

    tickPen.setStyle(Qt::SolidLine);
    painter->setPen(tickPen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRect(QPoint(50, 50), QPoint(w - 52, h - 52)));
    update();
}

void Plotter::refreshRubberBand()
{
    const QRect r = rubberBandRect.normalized();
    update(QRect(r.left(), r.top(), r.width(), 1));
    update(QRect(r.left(), r.top(), 1, r.height()));
    update(QRect(r.left(), r.bottom(), r.width(), 1));
    update(QRect(r.right(), r.top(), 1, r.height()));
}

void Plotter::receiveIamge(QImage image)
{
    curveImage = image;
    update();
}

void Plotter::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    painter.drawPixmap(0, 0, backgroundPixmap);
    painter.drawImage(0, 0, curveImage);
    for (const QPixmap *layer : {&xReadoutLayer, &yReadoutLayer, &x1CursorLayer, &x2CursorLayer,
                                 &y1CursorLayer, &y2CursorLayer, &probeLayer})
        painter.drawPixmap(0, 0, *layer);
    if (rubberBandShown) {
        painter.setPen(foregroundColor);
        painter.drawRect(rubberBandRect.normalized().adjusted(0, 0, -1, -1));
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.backgroundColor = palette().dark().color();
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
    }
}

bool Plotter::event(QEvent *event)
{
    return QWidget::event(event);
}

void Plotter::mousePressEvent(QMouseEvent *event)
{
    if (!scopeStopped || event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->pos();
    if (plotArea.contains(p)) {
        rubberBandShown = true;
        rubberBandRect = QRect(p, p);
        refreshRubberBand();
        setCursor(Qt::CrossCursor);
    }
    // The strips above and left of the plot meet at the corner; the upper one is asked
    // first, and with the X measurement off it grabs nothing there either.
    const bool xStrip = p.x() > 45 && p.x() < width() - 45 && p.y() > 30 && p.y() <= 49;
    const bool yStrip = p.y() > 45 && p.y() < height() - 45 && p.x() > 30 && p.x() <= 49;
    if (xStrip) {
        if (!xMeasurementOn)
            return;
        grabX1 = std::abs(p.x() - x1CursorPos) <= 5;
        grabX2 = !grabX1 && std::abs(p.x() - x2CursorPos) <= 5;
    } else if (yStrip) {
        if (!yMeasurementOn)
            return;
        grabY1 = std::abs(p.y() - y1CursorPos) <= 5;
        grabY2 = !grabY1 && std::abs(p.y() - y2CursorPos) <= 5;
    }
}

void Plotter::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
}

void Plotter::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
}

void Plotter::wheelEvent(QWheelEvent *event)
{
    QWidget::wheelEvent(event);
}

void Plotter::keyPressEvent(QKeyEvent *event)
{
    QWidget::keyPressEvent(event);
}

void Plotter::resizeEvent(QResizeEvent *)
{
    const int w = width();
    revocationButton->move(w - recoverButton->width() - revocationButton->width() - 10, 5);
    recoverButton->move(w - revocationButton->width() - 5, 5);
    redrawPlot();
}

void Plotter::closeEvent(QCloseEvent *event)
{
    if (runTimer->isActive())
        runTimer->stop();
    plotThread->requestStop();
    plotThread->wait();
    clearCurves();
    event->accept();
}
