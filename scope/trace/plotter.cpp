/*
 * Shows scope samples as curves with axes, a zoom history, measurement cursors and a probe.
 * Incoming batches are only stored; a timer tick takes the newest data, pushes a view onto the
 * history and has redrawPlot called. That method paints background and axes at once and hands the
 * curves to plotThread, whose image arrives later in receiveIamge; paintEvent stacks the finished
 * pictures. Grabbing a cursor, wheel scrolling and starting a rubber band need a stopped scope.
 * refreshXReadout marks the statistics between the X cursors stale, so that they are computed
 * again.
 */
#include "plotter.h"

#include "axesmarks.h"
#include "fft.h"
#include "fftplots.h"
#include "measurement.h"
#include "measurementcursors.h"
#include "measurementlayers.h"
#include "plotthread.h"
#include "scopesettings.h"
#include "settings.h"
#include "tracefiles.h"
#include "traceimage.h"
#include "traceview.h"
#include "userdialogs.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QTimer>
#include <QToolButton>

namespace {

// The zoom prompts' title is shown as written in every language.
const char PromptTitle[] = "提示";

} // namespace

Plotter::Plotter(QWidget *parent)
    : QWidget(parent)
{
    setCursor(Qt::ArrowCursor);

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

    // The buttons have to exist before resetZoomHistory, whose redrawPlot enables or disables
    // them. loadYAxisSettings comes last because it pushes the kept ranges onto the history that
    // the reset has just begun.
    initButtons();
    resetZoomHistory(ZoomRecord());
    loadYAxisSettings();
}

Plotter::~Plotter()
{
    // The thread has to be finished before it is deleted. Neither it nor the timer was given a
    // parent, so both are deleted here by hand.
    stopRendering();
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
    historyButtons.create(this, tr("Revocation"), tr("Recover"));
    connect(revocationButton, &QToolButton::clicked, this, &Plotter::backButtonSlot);
    connect(recoverButton, &QToolButton::clicked, this, &Plotter::advanceButtonSlot);

    // Cursor dragging writes into these four entries by channel index, so the vector must not be
    // shorter.
    lineValues.append({0.0, 0.0, 0.0, 0.0});

    layOutFftWindow(fftWindow, tr("Fast Fourier Transform"), fftPlots);
}

void Plotter::setCurveColors(const QColor &color1, const QColor &color2, const QColor &color3,
                             const QColor &color4)
{
    curveColors = {color1, color2, color3, color4};
    redrawPlot();
}

void Plotter::setCurveColor(int channel, const QColor &color)
{
    display.setCurveColor(channel, color);
    redrawPlot();
}

void Plotter::setDisplayFlags(bool tune1, bool tune2, bool tune3, bool tune4, bool timeAxis,
                              bool valueAxis, bool grid, bool)
{
    display.setDisplayFlags({tune1, tune2, tune3, tune4}, timeAxis, valueAxis, grid);
    redrawPlot();
}

void Plotter::setDisplayFlag(int index, bool on)
{
    display.setDisplayFlag(index, on);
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
    display.setChannelVisible(channel, visible);
    redrawPlot();
}

void Plotter::setPlotBackground(const QColor &color)
{
    display.setBackground(color);
    redrawPlot();
}

void Plotter::setAutoScale(bool on)
{
    // Takes effect at the next tick, where runTimerOutSlot chooses between fitting the view and
    // following the data.
    autoScale = on;
}

void Plotter::setChannelDecimals(int channel, uint decimals)
{
    display.setChannelDecimals(channel, decimals);
}

void Plotter::setCoordinateMode(bool individual)
{
    individualCoordinates = individual;
    history.push(coordinateModeRecord(history.current(), individual, skipNextBatch, stepTable,
                                      trace.extents(channelVisible)));
    redrawPlot();
}

MeasuredTrace Plotter::measuredTrace() const
{
    // The result refers to this widget's own arrays and to the history's current view rather than
    // copying them. It is built for each call and should not be stored across a change of the
    // view.
    return {history.current(), samples, samplesRising, channelMin, channelMax, channelVisible, curveColors,
            channelDecimals};
}

void Plotter::setXMeasurement(bool on)
{
    switchMeasurement(MeasurementCursors::X1, on);
}

void Plotter::setYMeasurement(bool on)
{
    switchMeasurement(MeasurementCursors::Y1, on);
}

void Plotter::switchMeasurement(MeasurementCursors::Cursor first, bool on)
{
    const bool xAxis = first == MeasurementCursors::X1;
    (xAxis ? xMeasurementOn : yMeasurementOn) = on;
    if (!on) {
        layers.clearAxis(first, size());
        redrawPlot();
        return;
    }
    // Switching on puts the cursors at their starting places, wherever they stood before.
    layers.showAxisCursors(cursors, first, size());
    if (xAxis)
        paintXMeasurement();
    else
        paintYMeasurement();
    update();
}

void Plotter::paintXMeasurement()
{
    layers.paintXReadout(cursors, measuredTrace(), size(), scopeStopped);
}

void Plotter::paintYMeasurement()
{
    layers.paintYReadout(cursors, measuredTrace(), size());
}

void Plotter::refreshXReadout()
{
    if (xMeasurementOn) {
        // The statistics are kept between paints, so they are marked stale when the times under
        // the cursors may have changed: after a zoom the same pixel stands for another time.
        measureStale = true;
        paintXMeasurement();
    }
    update();
}

void Plotter::saveWaveImage()
{
    const QString folder = traceImageStartFolder(rememberedRecordPath(SavePixmapPathKey));
    QString filter;
    const QString caption = QStringLiteral("SaveWaveImage");
    const QString chosen = UserDialogs::saveFileName(this, caption, folder + QStringLiteral("/plotter"),
                                                     traceImageFilters().join(QLatin1String(";;")), &filter,
                                                     traceImageDefaultSuffix());
    if (chosen.isEmpty())
        return;
    // The name may differ from the one chosen in the dialog, so mayReplace gets both, and it is
    // asked before anything is written.
    const QString name = traceImageName(chosen, filter);
    if (!UserDialogs::mayReplace(this, caption, chosen, name))
        return;
    QString reason;
    const bool written = writeTraceImage(this, name, &reason);
    rememberRecordPath(SavePixmapPathKey, folderOfName(name));
    UserDialogs::Message box = UserDialogs::okBox(QMessageBox::Information, this, tr("Save  Wave Image"),
                                                  written ? tr("Succeed Save Wave Image ") : tr("Failed to save wave image!"));
    if (!written)
        box.informativeText = reason;
    UserDialogs::show(box);
}

void Plotter::showFft()
{
    if (!scopeStopped || !xMeasurementOn) {
        UserDialogs::show(UserDialogs::okBox(QMessageBox::NoIcon, this, QString(),
                  tr("Failed to calculate the FFT \nPlease Turn on the X-Axis measurement")));
        return;
    }
    QVector<double> selected[4];
    cursors.valuesBetweenXCursors(measuredTrace(), size(), selected);
    plotSpectra(fftPlots, fourier, selected, channelVisible, curveColors);
    // Hidden and shown again, so the window comes up in front.
    fftWindow.hide();
    fftWindow.show();
}

void Plotter::setRunning(bool run)
{
    if (!run) {
        runTimer->stop();
        // A batch may have come in since the last tick. With the timer stopped no further tick
        // would show it, so it is shown here.
        showNewestData();
        return;
    }
    probeLayer = MeasurementLayers::transparent(size());
    redrawPlot();
    // An active timer is left alone, so repeated calls do not keep putting off the next tick.
    if (!runTimer->isActive())
        runTimer->start(times.viewTickMs);
    // Once closed, the render thread is not started again.
    if (!plotThread->isRunning() && !plotThread->stopRequested())
        plotThread->start();
}

void Plotter::receiveScopIsStopSlot(bool stopped)
{
    scopeStopped = stopped;
    if (!stopped)
        layers.clearMeasurements(size());
    redrawPlot();
}

void Plotter::receivePlotterDataScopeSlot(QVector<double> ch1, QVector<double> ch2, QVector<double> ch3,
                                          QVector<double> ch4)
{
    const QVector<double> *const batch[4] = {&ch1, &ch2, &ch3, &ch4};
    // Storing does not draw. Several batches between two ticks therefore cost one redraw, and the
    // flag tells showNewestData that something is still waiting.
    if (trace.takeBatch(batch, channelVisible))
        samplesUnshown = true;
}

double Plotter::channelExtreme(const double values[4], int mode) const
{
    // The leading :: reaches the free function; without it this member would hide that name and
    // the call would not compile.
    return ::channelExtreme(values, channelVisible, mode);
}

void Plotter::followLatestData()
{
    history.push(followLatestRecord(history.current(), individualCoordinates, stepTable, trace.extents(channelVisible)));
}

void Plotter::autoAdjustView()
{
    history.push(autoAdjustRecord(individualCoordinates, channelDecimals, trace.extents(channelVisible)));
    redrawPlot();
    if (scopeStopped)
        refreshXReadout();
    else
        update();
}

void Plotter::showNewestData()
{
    if (samplesUnshown)
        runTimerOutSlot();
}

void Plotter::runTimerOutSlot()
{
    samplesUnshown = false;
    trace.followNewestData();
    // The new view and the channels' curves reach the render thread in one redraw.
    trace.newestCurves(curveMap, lineValues);
    // autoAdjustView redraws by itself and followLatestData does not, hence the separate
    // redrawPlot in the other branch.
    if (autoScale) {
        autoAdjustView();
    } else {
        followLatestData();
        redrawPlot();
    }
}

void Plotter::clearCurves()
{
    samplesUnshown = false;
    history.keepFirst();
    // Just the channels that clear reports are emptied, and with none there is no redraw. The
    // zeros are sent in either case, so receivers of the line values are reset too.
    const QVector<int> emptied = trace.clear();
    for (int c : emptied)
        curveMap[c] = PointSeries();
    if (!emptied.isEmpty())
        redrawPlot();
    lineValues = {0.0, 0.0, 0.0, 0.0};
    emit sendMoveLineYSignal(lineValues);
}

void Plotter::loadYAxisSettings()
{
    ZoomRecord record;
    if (loadKeptRanges(record))
        history.push(record);
    redrawPlot();
}

void Plotter::saveYAxisSettings()
{
    saveKeptRanges(history.current());
}

void Plotter::setCurveData(int channel, const PointSeries &points)
{
    curveMap[channel] = points;
    redrawPlot();
}

void Plotter::resetZoomHistory(const ZoomRecord &record)
{
    history.reset(record);
    redrawPlot();
}

ZoomRecord Plotter::zoomViewTime(const ZoomRecord &record, int channel, int direction) const
{
    return trace.zoomedTime(record, channel, direction);
}

ZoomRecord Plotter::shiftViewLater(const ZoomRecord &record, int channel) const
{
    return trace.shiftedTime(record, channel, true);
}

ZoomRecord Plotter::shiftViewEarlier(const ZoomRecord &record, int channel) const
{
    return trace.shiftedTime(record, channel, false);
}

void Plotter::backButtonSlot()
{
    if (!history.back())
        return;
    redrawPlot();
}

void Plotter::advanceButtonSlot()
{
    if (!history.forward())
        return;
    redrawPlot();
}

void Plotter::showAllDataSlot()
{
    history.push(showAllRecord(individualCoordinates, stepTable, trace.extents(channelVisible)));
    redrawPlot();
    refreshXReadout();
}

void Plotter::zoomView(bool in)
{
    const ZoomSelection selection = display.zoomSelection();
    const ZoomRecord &view = history.current();
    // Worked out before the prompts and pushed after them: the prompts inform and do not hold the
    // zoom back. view refers into the history, so it is not used after the push.
    const ZoomRecord zoomed = in ? zoomInRecord(view, selection) : zoomOutRecord(view, selection, viewMinX, viewMaxX);
    for (const QString &prompt : zoomPrompts(selection, in))
        UserDialogs::show(UserDialogs::okBox(QMessageBox::Information, this, QString::fromUtf8(PromptTitle), prompt));
    history.push(zoomed);
    redrawPlot();
    refreshXReadout();
}

void Plotter::showZoomIn()
{
    zoomView(true);
}

void Plotter::showZoomOut()
{
    zoomView(false);
}

void Plotter::moveUp()
{
    scrollTunedChannels(-1);
}

void Plotter::moveDown()
{
    scrollTunedChannels(1);
}

void Plotter::scrollTunedChannels(int steps)
{
    // Changes the current view in place and so adds no history entry, unlike shiftTunedChannels,
    // which pushes a new view. scroll counts channels from 1 here, while the wheel and key
    // handlers pass 0.
    for (int c : display.shiftedChannels())
        history.current().scroll(0, steps, c + 1);
    redrawPlot();
}

void Plotter::moveLeft()
{
    // Moving the curves left brings later times into view, hence true.
    shiftTunedChannels(true);
}

void Plotter::moveRight()
{
    shiftTunedChannels(false);
}

void Plotter::shiftTunedChannels(bool later)
{
    ZoomRecord r = history.current();
    // Each pass starts from the record the last one returned, so the shifts of several channels
    // add up in one view and make one history entry.
    for (int c : display.shiftedChannels())
        r = trace.shiftedTime(r, c, later);
    history.push(r);
    redrawPlot();
    refreshXReadout();
}

// The curves are not painted here. Until receiveIamge delivers the new image, paintEvent goes on
// showing the former one over the new background.
void Plotter::redrawPlot()
{
    historyButtons.enable(history);

    backgroundPixmap = QPixmap(size());
    backgroundPixmap.fill(backgroundColor);
    {
        QPainter painter(&backgroundPixmap);
        painter.setFont(font());
        paintAxesGrid(&painter);
    }

    const int w = width();
    const int h = height();
    // The second corner belongs to the area, hence the - 1: in a widget 600 wide the area is 600 -
    // 2 * PlotMargin pixels across. It is set before the early return, so mousePressEvent tests
    // against the present size.
    plotArea = QRect(QPoint(PlotMargin, PlotMargin), QPoint(w - PlotMargin - 1, h - PlotMargin - 1));
    if (!plotAreaValid(w, h))
        return;

    // The texts follow the view and size of this redraw; the statistics are those of the last
    // computation unless marked stale.
    if (scopeStopped)
        layers.paintReadouts(cursors, measuredTrace(), size(), scopeStopped);
    plotThread->handOff({plotArea, history.current(), w, h, curveColors, channelVisible, curveMap,
                         {samplesRising[0], samplesRising[1], samplesRising[2], samplesRising[3]}});
}

void Plotter::paintAxesGrid(QPainter *painter)
{
    if (!plotAreaValid(width(), height()))
        return;
    const AxesState state{history.current(), showGrid, scopeStopped, channelVisible, channelDecimals, viewMinX};
    paintAxesMarks(painter, axesMarks(state, size()), size(), foregroundColor, curveColors, axisLabelRects);
    // This also schedules the repaint for redrawPlot, which asks for none of its own.
    update();
}

void Plotter::refreshRubberBand()
{
    for (const QRect &edge : band.edges())
        update(edge);
}

void Plotter::receiveIamge(QImage image)
{
    curveImage = image;
    update();
}

void Plotter::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    // Back to front: background with axes, curve image, overlays, rubber band, focus frame. Drawn
    // later, the background would cover the rest and the curves would cover the cursors.
    painter.drawPixmap(0, 0, backgroundPixmap);
    painter.drawImage(0, 0, curveImage);
    for (const QPixmap *layer : layers.inPaintOrder())
        painter.drawPixmap(0, 0, *layer);
    band.paint(painter, foregroundColor);
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.backgroundColor = palette().dark().color();
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
    }
}

void Plotter::mousePressEvent(QMouseEvent *event)
{
    if (!scopeStopped || event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->pos();
    if (band.start(p, plotArea)) {
        refreshRubberBand();
        setCursor(Qt::CrossCursor);
    }
    // The grab strips end one pixel outside plotArea, so a press inside the plot takes no cursor.
    cursors.grab(p, size());
}

void Plotter::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // A left release ends the band or else drops the cursor, with no test of scopeStopped, so
        // a cursor held when the scope starts again is still let go.
        if (rubberBandShown)
            releaseRubberBand();
        else
            dropCursor(event->pos());
    } else if (event->button() == Qt::RightButton && scopeStopped) {
        if (layers.showProbe(probe, event->pos(), measuredTrace(), size()))
            update();
    }
}

void Plotter::releaseRubberBand()
{
    const bool zooms = band.finish();
    refreshRubberBand();
    unsetCursor();
    probeLayer = MeasurementLayers::transparent(size());
    redrawPlot();
    if (!zooms)
        return;
    bool hasData[4];
    for (int c = 0; c < 4; ++c)
        hasData[c] = !samples[c].isEmpty();
    // A band dragged up or to the left would have a negative height or width; normalized() makes a
    // proper rectangle of it first. An empty result means no zoom, and the history is left as it
    // is.
    const std::optional<ZoomRecord> zoomed = rubberBandRecord(history.current(), band.rect.normalized(), width(),
                                                              height(), viewMinX, viewMaxX, hasData);
    if (!zoomed)
        return;
    history.push(*zoomed);
    redrawPlot();
    refreshXReadout();
}

void Plotter::mouseMoveEvent(QMouseEvent *event)
{
    if (rubberBandShown) {
        for (const QRect &edge : band.stretchTo(event->pos()))
            update(edge);
        return;
    }
    if (!scopeStopped)
        return;
    // Mouse tracking is on, so moves without a held cursor come here as well, and dragCursor
    // returns early for them. During a drag the X difference changes with each move, while
    // minimum, maximum and average wait for the release, when dropCursor has them marked stale.
    dragCursor(event->pos());
    layers.paintReadouts(cursors, measuredTrace(), size(), scopeStopped);
}

void Plotter::dragCursor(const QPoint &pointer)
{
    const MeasurementCursors::Cursor moved = cursors.drag(pointer, measuredTrace(), size(), lineValues);
    if (moved == MeasurementCursors::None)
        return;
    layers.drawCursor(cursors, moved, size());
    emit sendMoveLineYSignal(lineValues);
    update();
}

void Plotter::dropCursor(const QPoint &pointer)
{
    const MeasurementCursors::Cursor dropped = layers.dropCursor(cursors, pointer, size());
    // The statistics cover the span between the X cursors, so a moved Y cursor needs no more than
    // a repaint.
    if (dropped == MeasurementCursors::X1 || dropped == MeasurementCursors::X2)
        refreshXReadout();
    else if (dropped != MeasurementCursors::None)
        update();
    probeLayer = MeasurementLayers::transparent(size());
    redrawPlot();
}

void Plotter::wheelEvent(QWheelEvent *event)
{
    if (!scopeStopped)
        return;
    const QPoint steps = wheelSteps(event->angleDelta());
    history.current().scroll(steps.x(), steps.y(), 0);
    redrawPlot();
    event->accept();
}

void Plotter::keyPressEvent(QKeyEvent *event)
{
    const ViewKey key = viewKey(event->key());
    if (key.action == ViewKey::Forward) {
        advanceButtonSlot();
    } else if (key.action == ViewKey::Back) {
        backButtonSlot();
    } else if (key.action == ViewKey::Scroll) {
        history.current().scroll(key.dx, key.dy, 0);
        redrawPlot();
    } else {
        // Keys without a view action go to the base class, which leaves them to the parent widget.
        QWidget::keyPressEvent(event);
    }
}

void Plotter::resizeEvent(QResizeEvent *)
{
    historyButtons.place(width());
    // The cursors keep their place within the plot, so they are placed again for the new
    // size; the one redraw below paints their readouts.
    layers.refit(cursors, size());
    redrawPlot();
    update();
}

void Plotter::stopRendering()
{
    // The order matters: the timer goes first so that no tick hands over new work, and the stop is
    // requested before waiting, or wait could block on a thread that was never told to end. A
    // second call, from the destructor after a close, finds the thread finished and returns at
    // once.
    runTimer->stop();
    plotThread->requestStop();
    plotThread->wait();
}

void Plotter::closeEvent(QCloseEvent *event)
{
    stopRendering();
    clearCurves();
    event->accept();
}
