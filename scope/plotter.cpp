/*
 * Shows four scope channels with axes, a zoom history, measurement cursors, a pointer readout and
 * an FFT window. Incoming batches go into the trace; a timer tick copies them to the curve map and
 * pushes a new view record. redrawPlot paints axes and grid here and hands view, curves and
 * colours to the render thread, whose image comes back by signal. paintEvent stacks background,
 * curve image and overlay pixmaps. The current zoom record is the shared state: ticks, zooms and
 * scrolls change it, and axis labels, cursors and readouts convert pixels through it.
 */
#include "plotter.h"

#include "fft.h"
#include "measurement.h"
#include "plotthread.h"
#include "settings.h"
#include "traceview.h"
#include "userdialogs.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QFileInfo>
#include <QImageWriter>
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
constexpr char SavePathGroup[] = "SavePath";
constexpr char SavePixmapKey[] = "savePixmapPath";

// The zoom prompts are shown as written in every language.
const char PromptTitle[] = "提示";
const char ZoomInNoAxis[] = "请选择放大轴线";
const char ZoomInNoChannel[] = "请选择放大通道";
const char ZoomOutNoAxis[] = "请选择缩小轴线";
const char ZoomOutNoChannel[] = "请选择缩小通道";

// The plot's top and left edge, where the cursor strips and readouts are placed from.
constexpr int PlotTop = 50;
constexpr int PlotLeft = 50;
// Axis labels closer than this read as one number.
constexpr int AxisLabelGap = 2;
// The wheel's angle delta of one notch.
constexpr int WheelStep = 120;

// A box with the one button OK, none of it the default.
void showOkBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    UserDialogs::Message message;
    message.icon = icon;
    message.parent = parent;
    message.title = title;
    message.text = text;
    UserDialogs::show(message);
}

// The stored name of one range end: channel 0 with "Min" gives "Channel1Min". Loading and saving
// both build their keys here, so a change of the pattern orphans ranges already stored.
QString rangeKey(int channel, const char *end)
{
    return QStringLiteral("Channel%1%2").arg(channel + 1).arg(QLatin1String(end));
}

// Where a label's ink lands when drawn in a box: the line's width, the glyphs' height.
QRect labelInk(QPainter *painter, const QRect &box, int flags, const QString &text)
{
    const QFontMetrics metrics = painter->fontMetrics();
    const QRect line = painter->boundingRect(box, flags, text);
    const QRect glyphs = metrics.tightBoundingRect(text);
    // tightBoundingRect measures from the baseline, so its top is usually negative; adding the
    // ascent moves it to the line's top. With an ascent of 12 and a glyph top of -9 the ink starts
    // 3 pixels below the line.
    return QRect(line.left(), line.top() + metrics.ascent() + glyphs.top(), line.width(), glyphs.height());
}

} // namespace

// Draws an axis label unless it would run into a label already drawn or off the widget,
// where it would read as another number.
void Plotter::drawAxisLabel(QPainter *painter, const QRect &box, int flags, const QString &text)
{
    const QRect ink = labelInk(painter, box, flags, text);
    if (ink.left() < 0 || ink.right() >= width())
        return;
    // Widening the new label alone is enough to keep the gap on both sides. Labels are served
    // first come, first drawn, so the order of calls in paintAxesGrid decides which one survives a
    // collision.
    const QRect spaced = ink.adjusted(-AxisLabelGap, 0, AxisLabelGap, 0);
    for (const QRect &taken : axisLabelRects) {
        if (taken.intersects(spaced))
            return;
    }
    axisLabelRects.append(ink);
    painter->drawText(box, flags, text);
}

Plotter::Plotter(QWidget *parent)
    : QWidget(parent)
{
    stepTable = makeStepTable();
    setCursor(Qt::ArrowCursor);
    channelDecimals = {0, 0, 0, 0};

    plotThread = new PlotThread;
    // The widget and the thread object belong to the thread that creates them here, so an image
    // emitted from the running render thread is queued and received on the widget's own thread.
    connect(plotThread, &PlotThread::updateImage, this, &Plotter::receiveIamge);
    runTimer = new QTimer;
    runTimer->setInterval(times.viewTickMs);
    connect(runTimer, &QTimer::timeout, this, &Plotter::runTimerOutSlot);

    setBackgroundRole(QPalette::Dark);
    setAutoFillBackground(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);

    // Has to come after plotThread is made and before the two calls below: both end in redrawPlot,
    // which enables the two buttons and may hand parameters to the thread.
    initButtons();
    resetZoomHistory(ZoomRecord());
    loadYAxisSettings();
}

// Neither the thread nor the timer has a parent, so both are deleted here. The wait must come
// before the delete, because destroying a QThread that is still running aborts the program.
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

// A timer that is already running takes the new interval at once and starts counting anew.
void Plotter::setTimes(const PlotterTimes &newTimes)
{
    times = newTimes;
    runTimer->setInterval(times.viewTickMs);
}

void Plotter::initButtons()
{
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

    // The per-channel setters write by index and do not grow these lists, so four entries must
    // exist before the first of them is called. The tune and visibility flags start out false.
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
        // Inserting a row at the top moves the plot's own axis rectangle down to row 1, which
        // frees row 0 for the title.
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
    // Setting the layout makes the tool bar and the plots children of fftWindow, which then
    // deletes them; fftPlots merely refers to them.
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

// The index follows the parameter order of setDisplayFlags: 0-3 pick channels for zooming and
// shifting, 4 and 5 the zoomed axes, 6 the grid. Another index changes no flag but still redraws.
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

// With `redraw` false the flags already count for measurements and incoming batches, while the
// picture keeps the old curves until something else calls redrawPlot.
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
    // The foreground is the background's inverse, channel by channel: a background of (30, 30, 30)
    // gives grid, ticks and frame of (225, 225, 225).
    foregroundColor = QColor(255 - color.red(), 255 - color.green(), 255 - color.blue());
    redrawPlot();
}

// Takes effect at the next timer tick, where runTimerOutSlot chooses between fitting the view to
// the data and following the newest data.
void Plotter::setAutoScale(bool on)
{
    autoScale = on;
}

// Does not redraw; axis labels and readouts pick up the new decimals when they are next painted.
void Plotter::setChannelDecimals(int channel, uint decimals)
{
    if (channel >= 0 && channel < 4)
        channelDecimals[channel] = decimals;
}

void Plotter::setCoordinateMode(bool individual)
{
    individualCoordinates = individual;
    // The changed view goes through the same history as a zoom. The push must come before
    // redrawPlot, which reads the current record.
    pushRecord(coordinateModeRecord(history.current(), individual, skipNextBatch, stepTable,
                                    extentsOfPlotter()));
    redrawPlot();
}

// Replaces the whole layer, which also erases the line at its previous place. The line spans the
// plot's height, and the label sits in a box 20 pixels wide above it: position 100 gives columns
// 90 to 109.
void Plotter::drawXCursor(QPixmap &layer, double position, const QString &label)
{
    layer = transparentLayer();
    QPainter painter(&layer);
    painter.setPen(QPen(Qt::red, 1));
    const int x = int(position);
    painter.drawLine(x, PlotTop, x, height() - 51);
    const int x0 = int(position - 10);
    painter.drawText(QRect(QPoint(x0, PlotTop - 15), QPoint(x0 + 19, PlotTop - 6)), Qt::AlignHCenter | Qt::AlignTop,
                     label);
}

// The counterpart for a horizontal line. The label's box starts 15 pixels left of the plot, and
// position 100 gives it rows 95 to 109.
void Plotter::drawYCursor(QPixmap &layer, double position, const QString &label)
{
    layer = transparentLayer();
    QPainter painter(&layer);
    painter.setPen(QPen(Qt::red, 1));
    const int y = int(position);
    painter.drawLine(PlotLeft, y, width() - 51, y);
    const int y0 = int(position - 5);
    painter.drawText(QRect(QPoint(PlotLeft - 15, y0), QPoint(PlotLeft + 4, y0 + 14)), Qt::AlignLeft | Qt::AlignTop,
                     label);
}

// Switching on puts the cursors back at the plot's two ends, whatever their last place was.
// Switching off clears both lines and the readout but leaves positions and ratios alone.
void Plotter::setXMeasurement(bool on)
{
    xMeasurementOn = on;
    if (!on) {
        x1CursorLayer = transparentLayer();
        x2CursorLayer = transparentLayer();
        xReadoutLayer = transparentLayer();
        redrawPlot();
        return;
    }
    // Position and ratio must agree, since resizeEvent rebuilds the position as ratio * (width -
    // 100) + 50: ratio 0 gives 50, ratio 1 gives width - 50.
    x1CursorPos = 50;
    x1CursorRatio = 0;
    x2CursorPos = width() - 50;
    x2CursorRatio = 1;
    drawXCursor(x1CursorLayer, x1CursorPos, QStringLiteral("x1"));
    drawXCursor(x2CursorLayer, x2CursorPos, QStringLiteral("x2"));
    paintXMeasurement();
    update();
}

void Plotter::setYMeasurement(bool on)
{
    yMeasurementOn = on;
    if (!on) {
        y1CursorLayer = transparentLayer();
        y2CursorLayer = transparentLayer();
        yReadoutLayer = transparentLayer();
        redrawPlot();
        return;
    }
    // With a height of 500, y1 lands at 400 / 10 * 6.5 + 50 = 310 and y2 at 190, matching the
    // ratios 0.65 and 0.35. Rows count downwards, so y2 starts as the upper line.
    y1CursorPos = (height() - 100) / 10.0 * 6.5 + 50;
    y1CursorRatio = 0.65;
    y2CursorPos = (height() - 100) / 10.0 * 3.5 + 50;
    y2CursorRatio = 0.35;
    drawYCursor(y1CursorLayer, y1CursorPos, QStringLiteral("y1"));
    drawYCursor(y2CursorLayer, y2CursorPos, QStringLiteral("y2"));
    paintYMeasurement();
    update();
}

// Rebuilds the X readout from the cursors' pixel positions and the current view. The cursor times
// are stored for hidden channels and a running scope too; text appears for visible channels of a
// stopped scope. The strip above the plot is split in thirds: Min and Max, then Ave and the time
// difference, then the value difference that paintYMeasurement draws on its own layer.
void Plotter::paintXMeasurement()
{
    xReadoutLayer = transparentLayer();
    const int w = width();
    // Without a plot area there is no pixel mapping, and nothing to measure.
    if (!plotAreaValid(w, height()))
        return;
    const ZoomRecord &view = history.current();
    const int d = w / 3;
    const int top = PlotTop;
    QPainter painter(&xReadoutLayer);
    const auto box = [](int left, int top, int right, int bottom) { return QRect(QPoint(left, top), QPoint(right, bottom)); };
    if (scopeStopped) {
        painter.setPen(Qt::red);
        painter.drawText(box(1, top - 45, 100, top - 31), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Min:"));
        painter.drawText(box(1, top - 25, 100, top - 11), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Max:"));
        painter.drawText(box(d + 1, top - 45, d + 100, top - 31), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Ave:"));
        painter.drawText(box(d + 1, top - 25, d + 100, top - 11), Qt::AlignLeft | Qt::AlignTop,
                         QStringLiteral("\u2206X:"));
    }
    for (int c = 0; c < 4; ++c) {
        const double t1 = timeAtPixel(view, c, x1CursorPos, w);
        const double t2 = timeAtPixel(view, c, x2CursorPos, w);
        x1CursorTime[c] = t1;
        x2CursorTime[c] = t2;
        if (!scopeStopped || !channelVisible.value(c))
            continue;
        // Shares out a third of the width among the four channels. At w = 600, d is 200 and the
        // offsets are 0, 37, 75 and 113, so CH3's minimum starts at x = 126.
        const int o = (c * (d - 49)) / 4;
        const QString name = QStringLiteral("CH%1:").arg(c + 1);
        const int decimals = int(channelDecimals.value(c));
        painter.setPen(curveColors.value(c));
        const double deltaMs = cursorTimeDifferenceMs(view, c, x1CursorPos, x2CursorPos, w);
        painter.drawText(box(d + 51 + o, top - 25, d + 150 + o, top - 11), Qt::AlignLeft | Qt::AlignTop,
                         name + QString::number(deltaMs, 'f', 1));
        // The samples between the cursors are scanned only on request. Mouse moves repaint without
        // setting the flag, so the time difference follows a dragged cursor while minimum, maximum
        // and average wait for the release. When no statistics can be had, the previous numbers
        // stay.
        if (measureStale) {
            SectionStatistics statistics;
            if (sectionStatistics(samples[c].series(), t1, t2, samplesRising[c], statistics)) {
                sectionMin[c] = statistics.min;
                sectionMax[c] = statistics.max;
                sectionAverage[c] = statistics.average;
            }
        }
        painter.drawText(box(51 + o, top - 45, 150 + o, top - 31), Qt::AlignLeft | Qt::AlignTop,
                         name + QString::number(sectionMin[c], 'f', decimals));
        painter.drawText(box(51 + o, top - 25, 150 + o, top - 11), Qt::AlignLeft | Qt::AlignTop,
                         name + QString::number(sectionMax[c], 'f', decimals));
        painter.drawText(box(d + 51 + o, top - 45, d + 150 + o, top - 31), Qt::AlignLeft | Qt::AlignTop,
                         name + QString::number(sectionAverage[c], 'f', decimals));
    }
    // Cleared after the loop, because the visible channels must be measured in the same pass. The
    // return for a missing plot area comes earlier and so leaves the request pending.
    measureStale = false;
}

// Stores both cursors' values for the four channels and writes the difference for the visible
// ones, with two decimals whatever the channel's own setting. It does not look at scopeStopped;
// redrawPlot and mouseMoveEvent check that before calling.
void Plotter::paintYMeasurement()
{
    yReadoutLayer = transparentLayer();
    const int w = width();
    const int h = height();
    if (!plotAreaValid(w, h))
        return;
    const ZoomRecord &view = history.current();
    const int d = w / 3;
    const int e = (2 * w) / 3;
    const int top = PlotTop;
    QPainter painter(&yReadoutLayer);
    painter.setPen(Qt::red);
    painter.drawText(QRect(QPoint(e + 1, top - 45), QPoint(e + 100, top - 31)), Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral("\u2206Y:"));
    for (int c = 0; c < 4; ++c) {
        y1CursorValue[c] = valueAtPixel(view, c, y1CursorPos, h);
        y2CursorValue[c] = valueAtPixel(view, c, y2CursorPos, h);
        if (!channelVisible.value(c))
            continue;
        const int o = (c * (d - 49)) / 4;
        painter.setPen(curveColors.value(c));
        const double delta = cursorValueDifference(view, c, y1CursorPos, y2CursorPos, h);
        painter.drawText(QRect(QPoint(e + 51 + o, top - 45), QPoint(e + 150 + o, top - 31)),
                         Qt::AlignLeft | Qt::AlignTop, QStringLiteral("CH%1:").arg(c + 1) + QString::number(delta, 'f', 2));
    }
}

// For use after the view has changed: the cursors keep their pixels, so they now mark other times
// and the section between them has to be measured again. Call it after the new record is pushed.
void Plotter::refreshXReadout()
{
    if (xMeasurementOn) {
        measureStale = true;
        paintXMeasurement();
    }
    update();
}

void Plotter::saveWaveImage()
{
    SettingsFile settings;
    settings.beginGroup(QLatin1String(SavePathGroup));
    const QString folder = settings.value(QLatin1String(SavePixmapKey)).toString();
    const QString name = UserDialogs::saveFileName(this, QStringLiteral("SaveWaveImage"), folder + QStringLiteral("/plotter"),
                                                   QStringLiteral("PNG(*.png);; JPG(*.jpg);; GIF(*.gif);;BMP(*,bmp);; "
                                                                  "SVG(*.svg);; PDF(*.pdf)"));
    if (name.isEmpty()) {
        settings.endGroup();
        return;
    }
    // Only a format an image writer has is tried, so nothing is left behind otherwise.
    const QByteArray suffix = QFileInfo(name).suffix().toLower().toLatin1();
    // The suffix is compared in lower case, so "wave.PNG" counts as png. A name without a suffix,
    // or with one no writer handles, goes straight to the failure message. The grab includes the
    // overlays, as it renders the whole widget.
    const bool written = !suffix.isEmpty() && QImageWriter::supportedImageFormats().contains(suffix)
        && grab(QRect(0, 0, width(), height())).save(name);
    // Remembers the chosen folder for the next dialog even if the image could not be written:
    // "C:/a/b.png" leaves "C:/a", a name without a slash an empty folder.
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    settings.setValue(QLatin1String(SavePixmapKey), slash >= 0 ? name.left(slash) : QString());
    settings.endGroup();
    settings.sync();
    showOkBox(this, QMessageBox::Information, tr("Save  Wave Image"),
              written ? tr("Succeed Save Wave Image ") : tr("Failed to save wave image!"));
}

// Shows the spectrum of the samples between the two X cursors, hence the demand for a stopped
// scope with the X measurement on. Colours, visibility and view are taken as they are at the call;
// later changes do not update the window.
void Plotter::showFft()
{
    if (!scopeStopped || !xMeasurementOn) {
        showOkBox(this, QMessageBox::NoIcon, QString(),
                  tr("Failed to calculate the FFT \nPlease Turn on the X-Axis measurement"));
        return;
    }
    const ZoomRecord view = history.current();
    const int w = width();
    for (int c = 0; c < 4; ++c) {
        // Without a plot area the cursors mark no times, and nothing lies between them.
        QVector<double> selected;
        if (plotAreaValid(w, height())) {
            const double t1 = timeAtPixel(view, c, x1CursorPos, w);
            const double t2 = timeAtPixel(view, c, x2CursorPos, w);
            x1CursorTime[c] = t1;
            x2CursorTime[c] = t2;
            if (channelVisible.value(c))
                selected = valuesBetween(samples[c].series(), t1, t2, samplesRising[c]);
        }
        QCustomPlot *plot = fftPlots[c];
        if (!channelVisible.value(c)) {
            // Without this a channel hidden since the last call would still show its old spectrum.
            plot->clearGraphs();
            plot->replot();
            continue;
        }
        const Spectrum spectrum = amplitudeSpectrum(fourier, selected);
        const QColor color = curveColors.value(c);
        // Removing the old graph first keeps the new one at index 0; otherwise the calls on
        // graph(0) would fill the graph of an earlier call.
        plot->clearGraphs();
        plot->addGraph();
        plot->graph(0)->setData(spectrum.frequencies, spectrum.amplitudes, false);
        plot->graph(0)->setPen(QPen(color));
        plot->xAxis->setLabel(QStringLiteral("X/Hz"));
        plot->yAxis->setLabel(QStringLiteral("Y/An"));
        plot->rescaleAxes(false);
        plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
        plot->xAxis->setLabelColor(color);
        plot->yAxis->setLabelColor(color);
        plot->replot();
    }
    // Hidden and shown again, so the window comes up in front.
    fftWindow.hide();
    fftWindow.show();
}

// A new pixmap's content is undefined until filled. The layers have the widget's size and are
// drawn at (0, 0), so whatever paints on them uses widget coordinates.
QPixmap Plotter::transparentLayer() const
{
    QPixmap layer(size());
    layer.fill(Qt::transparent);
    return layer;
}

// Stopping halts the timer but leaves the render thread alive, because zooming and scrolling a
// stopped trace still need curve images. Starting also removes the pointer readout, which belonged
// to the stopped picture.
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

// Resuming wipes cursor lines and readouts, while the measurement switches and cursor positions
// stay as they were. The flag must be set before redrawPlot, which paints readouts for a stopped
// scope and not for a running one.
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

// Stores the batch without drawing; the new samples become visible at the next timer tick. The
// array points at this call's own parameters, which end with the call.
void Plotter::receivePlotterDataScopeSlot(QVector<double> ch1, QVector<double> ch2, QVector<double> ch3,
                                          QVector<double> ch4)
{
    const QVector<double> *const batch[4] = {&ch1, &ch2, &ch3, &ch4};
    trace.takeBatch(batch, channelVisible);
}

double Plotter::channelExtreme(const double values[4], int mode) const
{
    // The leading :: picks the free function; without it the name would resolve to this member.
    // The same holds for the zoom and shift wrappers below.
    return ::channelExtreme(values, channelVisible, mode);
}

TraceExtents Plotter::extentsOfPlotter() const
{
    return trace.extents(channelVisible);
}

void Plotter::pushRecord(const ZoomRecord &record)
{
    history.push(record);
}

void Plotter::followLatestData()
{
    pushRecord(followLatestRecord(history.current(), individualCoordinates, stepTable,
                                  extentsOfPlotter()));
}

void Plotter::autoAdjustView()
{
    pushRecord(autoAdjustRecord(individualCoordinates, channelDecimals, extentsOfPlotter()));
    redrawPlot();
    // The fitted view puts other times under the cursors, and the redraw above repaints the
    // readout without measuring again, so a fresh measurement is asked for here.
    if (xMeasurementOn && scopeStopped) {
        measureStale = true;
        paintXMeasurement();
    }
    update();
}

void Plotter::runTimerOutSlot()
{
    // Comes first, since the curves copied below and the extents behind the new view are both read
    // from the updated trace.
    trace.followNewestData();
    // The new view and the channels' curves reach the render thread in one redraw.
    for (int c = 0; c < 4; ++c) {
        if (samples[c].isEmpty())
            continue;
        curveMap[c] = samples[c].series();
        lineValues[c] = samples[c].constLast().y();
    }
    // autoAdjustView redraws by itself, while followLatestData only pushes a record and needs the
    // redraw here.
    if (autoScale) {
        autoAdjustView();
    } else {
        followLatestData();
        redrawPlot();
    }
}

// Empties the trace and returns to the first zoom record. Listeners are sent four zeros even when
// there was nothing to clear.
void Plotter::clearCurves()
{
    history.keepFirst();
    const QVector<int> emptied = trace.clear();
    // The curve map has its own copy of the points and runTimerOutSlot skips empty channels, so
    // without this reset the old curve would be drawn again at the next redraw.
    for (int c : emptied)
        curveMap[c] = PointSeries();
    if (!emptied.isEmpty())
        redrawPlot();
    lineValues = {0.0, 0.0, 0.0, 0.0};
    emit sendMoveLineYSignal(lineValues);
}

void Plotter::loadYAxisSettings()
{
    SettingsFile settings;
    settings.beginGroup(QLatin1String(YAxisGroup));
    // The stored ranges are used only if the switch in the same group is on. A missing range end
    // reads as 0.0, and whatever is not a value range keeps the record's defaults.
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

// Writes the four value ranges of the current view. It leaves alone the switch that
// loadYAxisSettings checks, so saving by itself does not make the ranges load.
void Plotter::saveYAxisSettings()
{
    const ZoomRecord &view = history.current();
    SettingsFile settings;
    settings.beginGroup(QLatin1String(YAxisGroup));
    for (int c = 0; c < 4; ++c) {
        settings.setValue(rangeKey(c, "Max"), view.maxY[c]);
        settings.setValue(rangeKey(c, "Min"), view.minY[c]);
    }
    settings.endGroup();
}

// Replaces a curve directly, bypassing the trace: if the channel holds samples, the next timer
// tick overwrites it. A key outside 0-3 is stored, but drawCurves skips it.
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
    // Keeps the index inside the four-entry bounds arrays; another channel gets its record back
    // unchanged.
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
    // At the oldest record the view has not changed, so there is nothing to redraw.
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
    pushRecord(showAllRecord(individualCoordinates, stepTable, extentsOfPlotter()));
    redrawPlot();
    refreshXReadout();
}

// Zooms the ticked channels along the chosen axes and pushes the result. The bounds viewMinX and
// viewMaxX are passed when zooming out, not when zooming in.
void Plotter::zoomView(bool in)
{
    ZoomSelection selection;
    for (int c = 0; c < 4; ++c)
        selection.channels[c] = tuneChannels.value(c);
    selection.timeAxis = zoomTimeAxis;
    selection.valueAxis = zoomValueAxis;
    const ZoomRecord &view = history.current();
    const ZoomRecord zoomed = in ? zoomInRecord(view, selection) : zoomOutRecord(view, selection, viewMinX, viewMaxX);
    const QString title = QString::fromUtf8(PromptTitle);
    // The two checks are independent: with neither an axis nor a channel chosen both prompts are
    // shown. The record is pushed in either case, so an empty selection does not end the method
    // early.
    if (!selection.anyAxis())
        showOkBox(this, QMessageBox::Information, title, QString::fromUtf8(in ? ZoomInNoAxis : ZoomOutNoAxis));
    if (!selection.anyChannel())
        showOkBox(this, QMessageBox::Information, title, QString::fromUtf8(in ? ZoomInNoChannel : ZoomOutNoChannel));
    pushRecord(zoomed);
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

// The ticked channels, counted from 0, or the four of them when none is ticked: CH2 alone gives
// {1}, no tick gives {0, 1, 2, 3}.
QVector<int> Plotter::shiftedChannels() const
{
    QVector<int> chosen;
    for (int c = 0; c < 4; ++c) {
        if (tuneChannels.value(c))
            chosen.append(c);
    }
    return chosen.isEmpty() ? QVector<int>{0, 1, 2, 3} : chosen;
}

// scroll counts channels from 1, hence c + 1; the wheel and the arrow keys pass 0 instead. The
// current record is edited in place, so this adds no step to the zoom history, unlike moveLeft and
// moveRight.
void Plotter::moveUp()
{
    for (int c : shiftedChannels())
        history.current().scroll(0, -1, c + 1);
    redrawPlot();
}

void Plotter::moveDown()
{
    for (int c : shiftedChannels())
        history.current().scroll(0, 1, c + 1);
    redrawPlot();
}

// The trace moves left when the view moves to later times. The shifts of the chosen channels are
// collected in one copy and pushed once, so a single step back undoes them together.
void Plotter::moveLeft()
{
    ZoomRecord r = history.current();
    for (int c : shiftedChannels())
        r = shiftViewLater(r, c);
    pushRecord(r);
    redrawPlot();
    refreshXReadout();
}

void Plotter::moveRight()
{
    ZoomRecord r = history.current();
    for (int c : shiftedChannels())
        r = shiftViewEarlier(r, c);
    pushRecord(r);
    redrawPlot();
    refreshXReadout();
}

// The one way to bring the picture up to date after a change of view, data, colours or size. Axes
// and grid are painted at once, while the curves come later from the render thread, so for a
// moment new axes may stand behind the previous curve image.
void Plotter::redrawPlot()
{
    recoverButton->setEnabled(history.canGoForward());
    revocationButton->setEnabled(history.canGoBack());

    // Made anew each time so that it takes the widget's current size; paintEvent draws it
    // unscaled.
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
    // Too small a widget still gets its filled background, but no curves are requested and
    // curveImage stays as it was.
    if (!plotAreaValid(w, h))
        return;

    RenderParameters parameters;
    parameters.view = history.current();
    // The view may have moved under the cursors, so the readouts are laid out again. The section
    // statistics are not recomputed here unless a request is already pending.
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
    // Tells the drawer which buffers have rising times; drawCurves uses this to find the visible
    // points by binary search and to slice dense channels without mapping each point.
    parameters.curveRising = {samplesRising[0], samplesRising[1], samplesRising[2], samplesRising[3]};
    plotThread->handOff(parameters);
}

void Plotter::paintAxesGrid(QPainter *painter)
{
    const int w = width();
    const int h = height();
    const int right = w - 51;
    const int bottom = h - 51;
    if (!plotAreaValid(w, h))
        return;

    // Labels of the previous painting would otherwise count as taken, and the same labels would be
    // refused this time.
    axisLabelRects.clear();
    const ZoomRecord &view = history.current();
    const QPen gridPen(foregroundColor, 1, Qt::DashLine);
    QPen tickPen(foregroundColor, 1, Qt::DashLine);
    const auto shown = [this](int n) { return n < channelVisible.size() && channelVisible.at(n); };
    const auto colorOf = [this](int n) { return n < curveColors.size() ? curveColors.at(n) : QColor(); };

    // Grid and ticks follow CH1's tick counts; an axis without ticks gets neither ticks nor
    // labels, and a channel without ticks of its own no labels.
    if (view.xTicks[0] > 0) {
        for (int i = 0; i <= view.xTicks[0]; ++i) {
            // Multiplying before the integer division puts the last tick exactly on the right
            // edge. With w = 600 and 10 ticks, tick 3 is at 50 + 1497 / 10 = 199 and tick 10 at
            // 549.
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
                // The rows of the channels lie 10 pixels apart while the boxes are 15 high, so the
                // boxes overlap; drawAxisLabel therefore compares the ink, not the boxes.
                drawAxisLabel(painter, QRect(QPoint(x - 35, h - 41 + 10 * n), QPoint(x + 34, h - 27 + 10 * n)),
                              Qt::AlignHCenter | Qt::AlignTop, QString::number(label, 'f', 1));
                // Requested at each tick, but once the unit is drawn its own ink turns the repeats
                // away. Being drawn with the first tick, it also wins over a number of the last
                // tick that would run into it.
                drawAxisLabel(painter, QRect(QPoint(w - 51, h - 41 + 10 * n), QPoint(w + 18, h - 27 + 10 * n)),
                              Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("(ms)"));
            }
        }
    }

    if (view.yTicks[0] > 0) {
        for (int j = 0; j <= view.yTicks[0]; ++j) {
            // Counts upwards from the lower edge: with h = 400 and 10 ticks, tick 3 is at 349 -
            // 897 / 10 = 260 and tick 10 at 50, the plot's top row.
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
                drawAxisLabel(painter, box, (onLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, label);
            }
        }
    }

    tickPen.setStyle(Qt::SolidLine);
    painter->setPen(tickPen);
    painter->setBrush(Qt::NoBrush);
    // With a one-pixel pen QPainter puts the right and lower lines one pixel outside the
    // rectangle, so w - 52 and h - 52 draw the frame on w - 51 and h - 51, the last column and row
    // of plotArea.
    painter->drawRect(QRect(QPoint(50, 50), QPoint(w - 52, h - 52)));
    update();
}

// Requests a repaint of the band's four edges, each one pixel wide, instead of the whole widget.
// When the rectangle changes, call it before and after: the first call erases the old outline, the
// second shows the new one.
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
    // Painted from first to last, so the pointer readout covers the cursor lines and measurement
    // texts.
    for (const QPixmap *layer : {&xReadoutLayer, &yReadoutLayer, &x1CursorLayer, &x2CursorLayer,
                                 &y1CursorLayer, &y2CursorLayer, &probeLayer})
        painter.drawPixmap(0, 0, *layer);
    if (rubberBandShown) {
        painter.setPen(foregroundColor);
        // drawRect's outline reaches one pixel past the rectangle, so it is shrunk by one to fall
        // on the strips that refreshRubberBand repaints.
        painter.drawRect(rubberBandRect.normalized().adjusted(0, 0, -1, -1));
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.backgroundColor = palette().dark().color();
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
    }
}

// Starts a rubber band inside the plot or grabs a cursor in the strips outside it. The strips end
// at pixel 49 and the plot starts at 50, so one press cannot do both.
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
        // A press within 5 pixels of a cursor grabs it, and the first cursor wins a tie: with x1
        // at 100 and x2 at 104, a press at 102 takes x1.
        grabX1 = std::abs(p.x() - x1CursorPos) <= 5;
        grabX2 = !grabX1 && std::abs(p.x() - x2CursorPos) <= 5;
    } else if (yStrip) {
        if (!yMeasurementOn)
            return;
        grabY1 = std::abs(p.y() - y1CursorPos) <= 5;
        grabY2 = !grabY1 && std::abs(p.y() - y2CursorPos) <= 5;
    }
}

// A left release that ends no rubber band goes to dropCursor even if no cursor was grabbed; there
// it removes the pointer readout and redraws.
void Plotter::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        if (rubberBandShown)
            releaseRubberBand();
        else
            dropCursor(event->pos());
    } else if (event->button() == Qt::RightButton && scopeStopped) {
        showProbe(event->pos());
    }
}

void Plotter::releaseRubberBand()
{
    // The rectangle is still the old one here, so repainting its edges with the flag off removes
    // the outline.
    rubberBandShown = false;
    refreshRubberBand();
    unsetCursor();
    probeLayer = transparentLayer();
    redrawPlot();
    const QRect r = rubberBandRect.normalized();
    // A click or a band narrower or lower than 4 pixels is not a zoom.
    if (r.right() - r.left() < 3 || r.bottom() - r.top() < 3)
        return;
    if (!plotAreaValid(width(), height()))
        return;
    // The zoom is computed from the band's pixels in the view they were drawn over, so the record
    // has to be built before the push replaces that view.
    pushRecord(rubberBandRecord(history.current(), r, width(), height(), viewMinX, viewMaxX));
    redrawPlot();
    refreshXReadout();
}

// Mouse tracking is on, so this also runs with no button held; dragCursor then returns at once.
// The paint calls merely refill the layers, and it is dragCursor that asks for the repaint.
void Plotter::mouseMoveEvent(QMouseEvent *event)
{
    if (rubberBandShown) {
        refreshRubberBand();
        rubberBandRect.setBottomRight(event->pos());
        refreshRubberBand();
        return;
    }
    if (!scopeStopped)
        return;
    dragCursor(event->pos());
    if (xMeasurementOn)
        paintXMeasurement();
    if (yMeasurementOn)
        paintYMeasurement();
}

// Moves the grabbed cursor and sends out the channel values found at its new place. The ratio is
// updated with the position, so a later resize keeps the cursor where it was dragged.
void Plotter::dragCursor(const QPoint &pointer)
{
    const int w = width();
    const int h = height();
    if (!plotAreaValid(w, h) || !(grabX1 || grabX2 || grabY1 || grabY2))
        return;
    const ZoomRecord &view = history.current();
    if (grabX1 || grabX2) {
        double &position = grabX1 ? x1CursorPos : x2CursorPos;
        position = dragXCursor(pointer.x(), w);
        (grabX1 ? x1CursorRatio : x2CursorRatio) = cursorRatio(position, w);
        drawXCursor(grabX1 ? x1CursorLayer : x2CursorLayer, position,
                    grabX1 ? QStringLiteral("x1") : QStringLiteral("x2"));
        for (int c = 0; c < 4; ++c) {
            const double t = timeAtPixel(view, c, position, w);
            // Either cursor's time goes where x1's is kept; x2 reads hidden channels too.
            x1CursorTime[c] = t;
            if (grabX1 && !channelVisible.value(c))
                continue;
            const int i = sampleAtTime(samples[c].series(), t, samplesRising[c]);
            // Where no sample is found the channel keeps its last line value; the signal below
            // still carries four values.
            if (i >= 0)
                lineValues[c] = samples[c].at(i).y();
        }
    } else {
        double &position = grabY1 ? y1CursorPos : y2CursorPos;
        position = dragYCursor(pointer.y(), h);
        (grabY1 ? y1CursorRatio : y2CursorRatio) = cursorRatio(position, h);
        drawYCursor(grabY1 ? y1CursorLayer : y2CursorLayer, position,
                    grabY1 ? QStringLiteral("y1") : QStringLiteral("y2"));
        for (int c = 0; c < 4; ++c) {
            const double v = valueAtPixel(view, c, position, h);
            y1CursorValue[c] = v;
            // The value is searched as rounded to the channel's decimals. A hidden channel, or a
            // rounded value outside channelMin..channelMax, is not searched and keeps its line
            // value.
            const double rounded = roundedTo(v, int(channelDecimals.value(c)));
            if (!channelVisible.value(c) || rounded < channelMin[c] || rounded > channelMax[c])
                continue;
            const int i = sampleWithValue(samples[c].series(), rounded);
            if (i >= 0)
                lineValues[c] = samples[c].at(i).y();
        }
    }
    emit sendMoveLineYSignal(lineValues);
    update();
}

// Ends a drag at the pointer. `first` remembers which cursor was held, because the grab flags are
// cleared before the position is set.
void Plotter::dropCursor(const QPoint &pointer)
{
    const int w = width();
    const int h = height();
    if (grabX1 || grabX2) {
        const bool first = grabX1;
        grabX1 = grabX2 = false;
        double &position = first ? x1CursorPos : x2CursorPos;
        position = dragXCursor(pointer.x(), w);
        (first ? x1CursorRatio : x2CursorRatio) = cursorRatio(position, w);
        drawXCursor(first ? x1CursorLayer : x2CursorLayer, position, first ? QStringLiteral("x1") : QStringLiteral("x2"));
        if (xMeasurementOn) {
            // The cursor has come to rest, so the statistics that stood still during the drag are
            // now computed. This uses up the request, and the redraw below reuses the numbers.
            measureStale = true;
            paintXMeasurement();
        }
        update();
    }
    if (grabY1 || grabY2) {
        const bool first = grabY1;
        grabY1 = grabY2 = false;
        double &position = first ? y1CursorPos : y2CursorPos;
        // y2 has its own rule for where it is dropped, whereas dragCursor moves both Y cursors by
        // dragYCursor.
        position = first ? dragYCursor(pointer.y(), h) : dropY2Cursor(pointer.y(), h);
        (first ? y1CursorRatio : y2CursorRatio) = cursorRatio(position, h);
        drawYCursor(first ? y1CursorLayer : y2CursorLayer, position, first ? QStringLiteral("y1") : QStringLiteral("y2"));
        update();
    }
    probeLayer = transparentLayer();
    // Also lays out the Y readout for the dropped cursor, which the branch above does not do
    // itself.
    redrawPlot();
}

// Draws a vertical line at the pointer and a box with time and value per visible channel. A
// pointer outside the plot returns before the layer is touched, so the previous readout stays.
void Plotter::showProbe(const QPoint &pointer)
{
    const int w = width();
    const int h = height();
    const double px = pointer.x();
    const double py = pointer.y();
    if (!plotAreaValid(w, h) || !probeInside(px, py, w, h))
        return;
    probeX = px;
    probeY = py;
    const QPointF origin = probeBoxOrigin(px, py, w, h);
    probeBoxX = origin.x();
    probeBoxY = origin.y();

    probeLayer = transparentLayer();
    QPainter painter(&probeLayer);
    painter.setPen(QPen(Qt::red, 1));
    painter.drawLine(int(px), PlotTop, int(px), h - 51);
    const ZoomRecord &view = history.current();
    for (int c = 0; c < 4; ++c) {
        const double t = timeAtPixel(view, c, px, w);
        probeTime[c] = t;
        const int i = sampleAtTime(samples[c].series(), t, samplesRising[c]);
        // Without a sample at this time the box shows the value of the last successful probe.
        if (i >= 0)
            probeValue[c] = samples[c].at(i).y();
        if (!channelVisible.value(c))
            continue;
        // Boxes are 250 by 15 pixels and 20 apart, placed by channel number: CH3 sits 40 pixels
        // below the origin even if CH2 is hidden, which leaves a gap.
        const QPoint corner(int(probeBoxX + 5), int(probeBoxY + 20 * c));
        const QRect box(corner, corner + QPoint(249, 14));
        painter.fillRect(box, QColor(80, 80, 80));
        painter.setPen(Qt::darkCyan);
        painter.drawRect(box);
        painter.setPen(curveColors.value(c));
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop,
                         QStringLiteral("CH%1: X:%2 Y:%3")
                             .arg(c + 1)
                             .arg(QString::number(t / 10, 'f', 1))
                             .arg(QString::number(probeValue[c], 'f', int(channelDecimals.value(c)))));
    }
    update();
}

void Plotter::wheelEvent(QWheelEvent *event)
{
    if (!scopeStopped)
        return;
    const QPoint delta = event->angleDelta();
    const bool horizontal = std::abs(delta.x()) > std::abs(delta.y());
    // Integer division counts whole notches: a delta of -240 gives -2 steps, a delta of 60 gives
    // 0. The larger component chooses the axis, and a tie scrolls vertically.
    const int steps = (horizontal ? delta.x() : delta.y()) / WheelStep;
    if (horizontal)
        history.current().scroll(steps, 0, 0);
    else
        history.current().scroll(0, steps, 0);
    redrawPlot();
    event->accept();
}

void Plotter::keyPressEvent(QKeyEvent *event)
{
    // A reference, so the arrow keys scroll the current record itself and add no history step.
    // Unlike the wheel, they also act while the scope runs.
    ZoomRecord &view = history.current();
    switch (event->key()) {
    case Qt::Key_Left:
        view.scroll(-1, 0, 0);
        break;
    case Qt::Key_Right:
        view.scroll(1, 0, 0);
        break;
    case Qt::Key_Up:
        view.scroll(0, 1, 0);
        break;
    case Qt::Key_Down:
        view.scroll(0, -1, 0);
        break;
    case Qt::Key_Plus:
        // Plus and minus step forward and back in the zoom history. They return here because those
        // slots redraw by themselves.
        advanceButtonSlot();
        return;
    case Qt::Key_Minus:
        backButtonSlot();
        return;
    default:
        // Other keys go on to the base class, which lets a parent widget have them.
        QWidget::keyPressEvent(event);
        return;
    }
    redrawPlot();
}

void Plotter::resizeEvent(QResizeEvent *)
{
    const int w = width();
    // With both buttons 30 pixels wide and w = 600, they stand at 530 and 565, with 5 pixels
    // between them and 5 to the edge.
    revocationButton->move(w - recoverButton->width() - revocationButton->width() - 10, 5);
    recoverButton->move(w - revocationButton->width() - 5, 5);
    // The cursors keep their place within the plot, so they are placed again for the new
    // size; the one redraw below paints their readouts.
    if (xMeasurementOn) {
        xReadoutLayer = transparentLayer();
        // The position is derived from the stored ratio: at w = 800 a ratio of 0.5 gives 0.5 * 700
        // + 50 = 400. With the measurement off nothing is needed, as switching it on sets fresh
        // positions.
        x1CursorPos = x1CursorRatio * (w - 100) + 50;
        x2CursorPos = x2CursorRatio * (w - 100) + 50;
        drawXCursor(x1CursorLayer, x1CursorPos, QStringLiteral("x1"));
        drawXCursor(x2CursorLayer, x2CursorPos, QStringLiteral("x2"));
    }
    if (yMeasurementOn) {
        yReadoutLayer = transparentLayer();
        y1CursorPos = y1CursorRatio * (height() - 100) + 50;
        y2CursorPos = y2CursorRatio * (height() - 100) + 50;
        drawYCursor(y1CursorLayer, y1CursorPos, QStringLiteral("y1"));
        drawYCursor(y2CursorLayer, y2CursorPos, QStringLiteral("y2"));
    }
    redrawPlot();
    update();
}

// The timer stops first so that no further tick asks for a picture, then the render thread is
// ended for good: setRunning does not start it again after a stop request. The destructor repeats
// these steps, where waiting for a finished thread returns at once.
void Plotter::closeEvent(QCloseEvent *event)
{
    if (runTimer->isActive())
        runTimer->stop();
    plotThread->requestStop();
    plotThread->wait();
    // Releases the samples and resets the listeners' line values to zero.
    clearCurves();
    event->accept();
}
