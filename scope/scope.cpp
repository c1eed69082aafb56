/*
 * Runs the scope window: it builds the panels, starts and stops captures, sends decoded samples to
 * the trace and the record files, and plays a record file back. Without the quantities read at
 * construction no interface is built and Run does nothing. During a capture handleParameterScope
 * receives the blocks and passes them by mode to the free-run or the stop-condition path. Starting
 * and stopping share runActSlot, which goes by the text of the button, while scopeStopped tells
 * whether a capture runs; reading a file sets the button to Stop but leaves scopeStopped true.
 */
#include "scope.h"

#include "capturesession.h"
#include "channelconfig.h"
#include "linkflags.h"
#include "plotter.h"
#include "quantitycatalogue.h"
#include "readplotdata.h"
#include "parametercodes.h"
#include "recordfolder.h"
#include "tracefiles.h"
#include "scopeform.h"
#include "scopequantities.h"
#include "scopesettings.h"
#include "settings.h"
#include "taskwindow.h"
#include "userdialogs.h"
#include "windownames.h"

#include <QAction>
#include <QCloseEvent>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

constexpr char DoubleCodesPath[] = ":/config/config/scope_double_address.txt";
constexpr int ToolBarHeight = 26;
// Indexes for the plotter's setDisplayFlag. They start at 4 because tuningCheckBoxToggled uses 0
// to 3 for the boxes CH1 to CH4.
constexpr int TimeAxisFlag = 4;
constexpr int ValueAxisFlag = 5;
constexpr int GridFlag = 6;

// The scope's notices: a box without parent, title or icon, with one OK button.
void showPlainMessage(const QString &text)
{
    UserDialogs::show(UserDialogs::notice(text));
}

} // namespace

Scope::Scope(QWidget *parent)
    : QScrollArea(parent)
    , plotter(new Plotter)
{
    setCursor(Qt::ArrowCursor);

    doubleCodes = readDoubleAddressList(QString::fromLatin1(DoubleCodesPath));

    connect(this, &Scope::sendPlotterDataSignal, plotter, &Plotter::receivePlotterDataScopeSlot);
    connect(plotter, &Plotter::sendMoveLineYSignal, this, &Scope::setchannelConfigValueSlot);
    connect(this, &Scope::sendScopeIsStopSignal, plotter, &Plotter::receiveScopIsStopSlot);

    // The colours must be loaded before loadScopeParameters, which builds the channel rows from
    // them.
    colors.load();

    setWindowIcon(QIcon(QStringLiteral(":/pic/pic/logo.ico")));
    setWindowTitle(tr("Scope"));

    loadScopeParameters();

    plotter->setPlotBackground(QColor(colors.background));

    // The last capture stays until the next Run or Clear Screen.
    folderClaim = std::make_unique<RecordFolderClaim>(scopeRecordFolder());
    scopeFolder = folderClaim->folder();

    stopTimer = new QTimer(this);
    // A coarse timer may be off by some percent of its interval; this one measures how long the
    // capture goes on after its stop condition is met.
    stopTimer->setTimerType(Qt::PreciseTimer);
    connect(stopTimer, &QTimer::timeout, this, &Scope::stopReceiveSlot);

    if (keepsValueRanges())
        plotter->loadYAxisSettings();
}

Scope::~Scope()
{
    // The reader goes first, because its signals lead to slots of this window that use the plotter
    // and the rows.
    if (reader) {
        reader->abandon(this);
        delete reader;
    }
    capture.closeChannelFiles();
    // The plotter is created without a parent and is handed to the panels only when the quantities
    // could be read, so it is deleted by hand. A child deleted this way leaves its parent's list
    // and is not deleted twice.
    delete plotter;
}

void Scope::loadScopeParameters()
{
    ScopeQuantities read;
    const CatalogueReadResult result = readScopeQuantities(&read);
    // On failure initUi is not reached and contentWidget stays unset. The methods that can be
    // called all the same, such as runActSlot, resizeEvent and closeEvent, test for the widgets
    // they need.
    if (result != CatalogueReadResult::Read) {
        const QString text = result == CatalogueReadResult::Missing ? tr("File does not exist")
                                                                    : tr("Failed opening parameter XML!");
        UserDialogs::show(UserDialogs::okBox(QMessageBox::Warning, this, tr("Open Failed"), text));
        return;
    }
    quantityRecords = read.records;
    initUi(read.displayNames);
}

void Scope::initUi(const QStringList &quantityNames)
{
    contentWidget = new QWidget;
    contentWidget->setMinimumSize(MinimumContentWidth, MinimumContentHeight);
    setWidget(contentWidget);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The panels come first, since the tool bar and the notes are added to their columns. The
    // calls below also settle the order within the columns: the notes go in before the plot and so
    // stand above it.
    panels.build(contentWidget);
    connect(panels.hideBottomButton, &QPushButton::clicked, this, &Scope::hideBottomFrame);
    connect(panels.hideRightButton, &QPushButton::clicked, this, &Scope::hideRightFrame);

    initToolBar();
    initNotes();
    plotter->setCurveColors(QColor(color1), QColor(color2), QColor(color3), QColor(color4));
    plotter->setDisplayFlags(false, false, false, false, true, true, true, false);
    plotter->setChannelsVisible(true, true, true, true, true);
    panels.addPlot(plotter);
    initBottomFrame(quantityNames);
    initPropertyGroups();
    panels.finish();
}

void Scope::initToolBar()
{
    toolBar = buildScopeToolBar(this, &actions);

    // The table takes only slots without arguments. The two zoom slots take a bool, do not fit its
    // pointer type and are connected separately below.
    const std::pair<QAction *, void (Scope::*)()> commands[] = {
        {actions.open, &Scope::readDataSlot},         {actions.save, &Scope::saveWaveData},
        {actions.printScreen, &Scope::saveWaveSlot},    {actions.background, &Scope::setScopeBackColor},
        {actions.showAll, &Scope::displayAllActSlot},   {actions.showAllAdjust, &Scope::displayAllAutoAdjustActSlot},
        {actions.left, &Scope::moveLeftSlt},          {actions.right, &Scope::moveRigthSlt},
        {actions.up, &Scope::moveUpSlt},              {actions.down, &Scope::moveDownSlt},
        {actions.xMeasurement, &Scope::xAxisMeasurement}, {actions.yMeasurement, &Scope::yAxisMeasurement},
        {actions.clearScreen, &Scope::clearSreenSlot},  {actions.fft, &Scope::FFTActSlot},
        {runAction, &Scope::runActSlot}};
    for (const auto &command : commands)
        connect(command.first, &QAction::triggered, this, command.second);
    connect(actions.zoomIn, &QAction::triggered, this, &Scope::zoomInSlt);
    connect(actions.zoomOut, &QAction::triggered, this, &Scope::zoomOutSlt);

    toolBar->setFixedHeight(ToolBarHeight);
    panels.mainColumn->addWidget(toolBar, 0);
    // The commands covered here start disabled; showStopped is the one place that enables them, so
    // they first open after a capture or a reading has ended.
    setCommandsEnabled(false);
}

// Lines of text above the trace, not boxes: nothing here needs the user's answer.
void Scope::initNotes()
{
    captureEndedNote = new QLabel(tr("The capture was stopped so that a command stopping the motor could reach the "
                                     "drive: the capture fills the RS-485 line."));
    motionStopNote = new QLabel(tr("A command that stops the motor has not reached the drive yet: the capture's stream "
                                   "holds the RS-485 line."));
    for (QLabel *note : {captureEndedNote, motionStopNote}) {
        note->setWordWrap(true);
        note->hide();
        panels.plotColumn->addWidget(note);
    }
}

void Scope::initBottomFrame(const QStringList &quantityNames)
{
    channelConfigs = buildChannelRows(quantityNames, colors.channels);
    for (ChannelConfig *row : qAsConst(channelConfigs)) {
        connect(row->channelCheckBox, &QCheckBox::clicked, this, &Scope::hidePlot);
        connect(row->colorButton, &QPushButton::clicked, this, &Scope::setNewColor);
        connect(row->quantityCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &Scope::comboxCurrentIndexChanged);
    }
    panels.addChannelRows(QList<QWidget *>(channelConfigs.begin(), channelConfigs.end()));
    channelMap = channelRows.channelMap(false);
}

void Scope::initPropertyGroups()
{
    properties = buildPropertiesGroup();
    connect(properties.showGrid, &QCheckBox::clicked, this, &Scope::showGridSlt);
    connect(properties.autoScale, &QCheckBox::toggled, this, &Scope::autoScaleSlt);
    connect(properties.individualCoordinate, &QRadioButton::clicked, this, &Scope::individualCoordonateSlt);
    connect(properties.sameCoordinate, &QRadioButton::clicked, this, &Scope::sameCoordonateSlt);
    // Emitting the signal runs sameCoordonateSlt at once, which puts the plotter into the shared
    // coordinate mode from the start. It does not change the button's own checked state.
    emit properties.sameCoordinate->clicked(false);
    panels.addGroup(properties.group, true);

    fineTuning = buildFineTuningGroup();
    connect(fineTuning.enable, &QCheckBox::toggled, this, &Scope::enableTuning);
    for (QCheckBox *box : qAsConst(fineTuningBoxes))
        connect(box, &QCheckBox::toggled, this, &Scope::tuningCheckBoxToggled);
    panels.addGroup(fineTuning.group, true);

    condition = buildStopConditionGroup();
    connect(stopConditionCheck, &QCheckBox::clicked, this, &Scope::setStopCondition);
    for (QRadioButton *button : qAsConst(conditionButtons))
        connect(button, &QRadioButton::clicked, this, &Scope::radioButtonClicked);
    panels.addGroup(condition.group, false);
}

void Scope::comboxCurrentIndexChanged(int)
{
    channelRows.quantityChanged(sender());
}

// Switching a row while a capture runs changes what the drive has to send, so the record files are
// created again and the new map goes out. The files must come first, because sendScopeConfig
// writes their headers. With no capture running, only the map and the scales are renewed and the
// empty write is sent.
void Scope::hidePlot(bool on)
{
    channelRows.switched(sender(), on);
    channelMap = channelRows.channelMap(true);
    capture.takeChannelScales(quantityRecords);
    emit writeToSerialPort(QByteArray(), QLatin1String(WindowNames::Scope));
    if (!scopeStopped) {
        createChannelFiles();
        sendScopeConfig(channelMap);
    }
}

// The row whose colour button asked gets the colour chosen in the modal dialog.
void Scope::setNewColor()
{
    // The title is copied before the modal dialog runs its own event loop, so nothing after the
    // dialog depends on sender().
    const QString channelTitle = sender() ? sender()->objectName() : QString();
    const QColor color = UserDialogs::chooseColor({this, Qt::white, QString()});
    if (color.isValid())
        applyChannelColor(channelTitle, color);
}

void Scope::getNewColor(QColor color)
{
    applyChannelColor(sender() ? sender()->objectName() : QString(), color);
}

// Keeps three places in step: the row's button, the stored colours and the curve. The curve takes
// its colour back from the stored entry, so it shows what was stored. A title that belongs to no
// row changes nothing.
void Scope::applyChannelColor(const QString &channelTitle, const QColor &color)
{
    const int c = channelRows.rowTitled(channelTitle);
    if (c < 0)
        return;
    channelConfigs[c]->setChannelColor(ScopeColors::argbName(color));
    colors.setChannel(c, color);
    plotter->setCurveColor(c, QColor(colors.channels[c]));
}

void Scope::setScopeBackColor()
{
    const QColor color = UserDialogs::chooseColor({this, Qt::white, QString()});
    // A cancelled dialog returns an invalid colour; the background and the stored setting then
    // stay as they were.
    if (!color.isValid())
        return;
    plotter->setPlotBackground(color);
    colors.setBackground(color);
}

void Scope::enableTuning(bool on)
{
    actions.zoomIn->setEnabled(on);
    actions.zoomOut->setEnabled(on);
    fineTuning.openBoxes(on);
}

void Scope::tuningCheckBoxToggled(bool on)
{
    const QString name = sender() ? sender()->objectName() : QString();
    for (int c = 0; c < 4; ++c) {
        // The box is known by its object name: "CH3" matches at c = 2 and sets flag 2. A box with
        // another name sets nothing here.
        if (name == QStringLiteral("CH%1").arg(c + 1))
            plotter->setDisplayFlag(c, on);
    }
}

void Scope::xAxisMeasurement()
{
    // The member holds the opposite of what the plotter is told: when it is true, a click makes it
    // false and the plotter gets true. measurementsOff puts it back to true, so the first click
    // after a stop switches the measurement on.
    xMeasurementOff = !xMeasurementOff;
    plotter->setXMeasurement(!xMeasurementOff);
}

void Scope::yAxisMeasurement()
{
    yMeasurementOff = !yMeasurementOff;
    plotter->setYMeasurement(!yMeasurementOff);
}

void Scope::saveWaveSlot()
{
    plotter->saveWaveImage();
}

void Scope::FFTActSlot()
{
    plotter->showFft();
}

// The commands that would disturb a capture or a reading: the view commands and the rows.
void Scope::setCommandsEnabled(bool enabled)
{
    actions.setActionsEnabled(enabled);
    channelRows.setChannelWidgetsEnabled(enabled);
}

void Scope::hideBottomFrame()
{
    panels.toggleBottom();
}

void Scope::hideRightFrame()
{
    panels.toggleRight();
}

void Scope::showGridSlt()
{
    plotter->setDisplayFlag(GridFlag, properties.showGrid->isChecked());
}

void Scope::zoomInSlt(bool)
{
    // tuningCheckBoxToggled passes on only the CH boxes, so the axis boxes are read at the moment
    // of zooming. Without these two lines the zoom would use the axes of an earlier one.
    plotter->setDisplayFlag(TimeAxisFlag, fineTuning.timeAxis()->isChecked());
    plotter->setDisplayFlag(ValueAxisFlag, fineTuning.valueAxis()->isChecked());
    plotter->showZoomIn();
}

void Scope::zoomOutSlt(bool)
{
    plotter->setDisplayFlag(TimeAxisFlag, fineTuning.timeAxis()->isChecked());
    plotter->setDisplayFlag(ValueAxisFlag, fineTuning.valueAxis()->isChecked());
    plotter->showZoomOut();
}

void Scope::displayAllActSlot()
{
    plotter->showAllDataSlot();
}

void Scope::displayAllAutoAdjustActSlot()
{
    plotter->autoAdjustView();
}

void Scope::moveLeftSlt()
{
    plotter->moveLeft();
}

void Scope::moveRigthSlt()
{
    plotter->moveRight();
}

void Scope::moveUpSlt()
{
    plotter->moveUp();
}

void Scope::moveDownSlt()
{
    plotter->moveDown();
}

void Scope::individualCoordonateSlt()
{
    plotter->setCoordinateMode(true);
}

void Scope::sameCoordonateSlt()
{
    plotter->setCoordinateMode(false);
}

void Scope::autoScaleSlt(bool on)
{
    plotter->setAutoScale(on);
}

void Scope::setchannelConfigValueSlot(QVector<double> values)
{
    // An empty list leaves the values already shown in the rows.
    if (!values.isEmpty())
        channelRows.showValues(values);
}


void Scope::timerEvent(QTimerEvent *)
{
}

void Scope::resizeEvent(QResizeEvent *event)
{
    panels.fitRightColumn();
    panels.fitChannelRow();
    const QSize size = event->size();
    if (contentWidget) {
        contentWidget->resize(std::max(size.width(), MinimumContentWidth), std::max(size.height(), MinimumContentHeight));
        // The content follows the window only while both sides reach the minimum. If either falls
        // short, the content keeps the size set above, at least the minimum each way, and the
        // scroll bars reach the rest.
        setWidgetResizable(size.width() >= MinimumContentWidth && size.height() >= MinimumContentHeight);
    }
    QScrollArea::resizeEvent(event);
}

void Scope::actionEvent(QActionEvent *)
{
}

void Scope::changeEvent(QEvent *event)
{
    reportWindowState(this, event, [this](const QString &title) { emit windowStateChanged(title); });
    QScrollArea::changeEvent(event);
}

// ---- Capture: run control, stream decoding and record files ----

void Scope::setClock(std::function<QDateTime()> newClock)
{
    clock = std::move(newClock);
}

bool Scope::checkStopCondition(QString operation, double level, QVector<double> values)
{
    return CaptureSession::checkStopCondition(operation, level, values);
}

void Scope::createChannelFiles()
{
    // A clock given through setClock replaces the system time here, so the caller can decide which
    // time the files are created with.
    reportRecordFailure(capture.createChannelFiles(clock ? clock() : QDateTime::currentDateTime()), RecordStep::Create);
}

// A recording that cannot be kept is told once per run; the capture itself goes on.
void Scope::reportRecordFailure(bool done, RecordStep step)
{
    if (done || recordFailureReported)
        return;
    recordFailureReported = true;
    const QString text = step == RecordStep::Create ? tr("Failed to create the scope record files!")
                                                    : tr("Failed to write the scope record files!");
    // The box waits for the event loop, so a caller in the middle of starting a run or handling a
    // block of samples finishes first. With `this` as context, the message is dropped if the
    // window is destroyed before then.
    QTimer::singleShot(0, this, [text] { showPlainMessage(text); });
}

void Scope::sendScopeConfig(const QList<QMap<int, QString>> &map)
{
    // An empty map stands for no channels: it sends an empty payload and touches neither the
    // headers nor the settings. Stopping a capture uses this.
    if (map.isEmpty()) {
        emit writeToSerialPort(QByteArray(), QLatin1String(WindowNames::Scope));
        return;
    }
    // The headers are written before the configuration goes out, so that samples sent in answer to
    // it come after them in the files.
    reportRecordFailure(capture.writeHeaders(map, quantityRecords), RecordStep::Write);
    const auto channels = scopeChannelSettings(map, channelRows.uses(), quantityRecords);
    emit writeToSerialPort(scopeConfigFrame(channels), QLatin1String(WindowNames::Scope));
}

// Starts or stops, depending on the button's text. "Stop" stands there during a capture and also
// during the reading of a file, so the second half ends both. In the reading's case scopeStopped
// has been true all along.
void Scope::runActSlot()
{
    if (!contentWidget)
        return;
    if (runAction->text() != tr("Stop")) {
        // Without the link nothing could be recorded: keep the last recording and stay idle.
        if (!linkOpen) {
            showPlainMessage(tr("Fail to connect to the device via USB!"));
            return;
        }
        // A new run may report a record failure again and no longer needs the note on why the
        // previous one ended.
        recordFailureReported = false;
        captureEndedNote->hide();
        capture.startRun();
        clearSreenSlot();
        emit sendScopeIsStopSignal(false);
        channelRows.showDecimals();
        setCommandsEnabled(false);
        actions.showRunAsStop(true);

        scopeStopped = false;
        // The condition's widgets stay open only with a stop condition, whose channel alone is kept.
        const bool conditional = stopConditionCheck->isChecked();
        capture.mapChannels(channelRows.channelMap(false), conditional, quantityRecords);
        stopConditionCheck->setEnabled(false);
        updateConditionButtons(conditional);
        // clearSreenSlot has already created files, but before mapChannels settled the channels of
        // this run. They are therefore created once more, and sendScopeConfig writes their
        // headers.
        createChannelFiles();
        sendScopeConfig(channelMap);
        emit scopeRuning(true);
        plotter->setRunning(true);
        return;
    }

    capture.endRun();
    measurementsOff();
    actions.showRunAsStop(false);
    scopeStopped = true;
    sendScopeConfig({});
    stopConditionCheck->setEnabled(true);
    updateConditionButtons(false);
    stopTimer->stop();
    emit scopeRuning(false);
    // Over a failed link the stop frame would reach nobody; all other steps still run, so the
    // window returns to its stopped state.
    if (!linkFailed)
        emit writeToSerialPort(scopeStopFrame(), QLatin1String(WindowNames::Scope));
    channelRows.updateChannelTypeLabels();
    showStopped();
}

// The link asks for a stop when it fails or the drive refuses the configuration; a late
// request must not start a capture (Run clears the scope folder), nor end a file's reading.
void Scope::stopRunning()
{
    if (!scopeStopped)
        runActSlot();
}

void Scope::linkEndedCapture()
{
    // A capture the user stopped meanwhile needs no reason.
    if (scopeStopped)
        return;
    stopRunning();
    // The note exists whenever a capture was running, because runActSlot starts nothing before the
    // interface is built. It is shown after the stop and stays until the next Run hides it.
    captureEndedNote->show();
}

// A window whose quantities could not be read has no notes.
void Scope::motionStopLate()
{
    if (!motionStopNote)
        return;
    // The text is chosen at each call, since the link in use may differ from the one at the
    // previous call.
    motionStopNote->setText(linkOnRs485 ? tr("A command that stops the motor has not reached the drive yet: the capture's "
                                             "stream holds the RS-485 line.")
                                        : tr("A command that stops the motor has not reached the drive yet: the drive does "
                                             "not answer over USB."));
    motionStopNote->show();
}

void Scope::motionStopReached()
{
    if (motionStopNote)
        motionStopNote->hide();
}

// Ends a capture whose stop condition was met, once the time started in handleStopConditionData
// has run out. The timer is not single-shot, so it has to be stopped here; otherwise the stop
// frame and the signals would be repeated at every interval.
void Scope::stopReceiveSlot()
{
    stopConditionCheck->setEnabled(true);
    condition.setEditable(true);
    actions.showRunAsStop(false);
    scopeStopped = true;
    // The capture is over for the main window and the link too: otherwise the link would
    // drop the stop frame and, once the drive obeys it, take the silence for a lost link.
    emit scopeRuning(false);
    emit writeToSerialPort(scopeStopFrame(), QLatin1String(WindowNames::Scope));
    stopTimer->stop();
    showStopped();
}

// The trace and the commands as they are while no capture runs.
void Scope::showStopped()
{
    plotter->setRunning(false);
    emit sendScopeIsStopSignal(true);
    setCommandsEnabled(true);
}

void Scope::measurementsOff()
{
    xMeasurementOff = true;
    yMeasurementOff = true;
    plotter->setXMeasurement(false);
    plotter->setYMeasurement(false);
}

// Clearing the screen also begins the recording afresh: the files are closed, created again and
// given their headers at once. During a capture, the samples that follow thus land in files that
// already have a header.
void Scope::clearSreenSlot()
{
    actions.zoomIn->setChecked(false);
    actions.zoomOut->setChecked(false);
    fineTuning.reset();
    plotter->clearCurves();
    plotter->setCurveColors(QColor(color1), QColor(color2), QColor(color3), QColor(color4));
    channelRows.clearValues();
    plotter->redrawPlot();
    capture.closeChannelFiles();
    createChannelFiles();
    reportRecordFailure(capture.writeHeaders(channelMap, quantityRecords), RecordStep::Write);
}

// The condition the user sees: the checked channel and operation buttons.
void Scope::radioButtonClicked()
{
    stopCondition = condition.chosen();
}

void Scope::setStopCondition(bool checked)
{
    // Cleared first, so that unticking the box leaves no earlier condition behind; ticking it
    // takes the choice from the buttons again.
    stopCondition.clear();
    condition.setEditable(checked);
    if (checked) {
        radioButtonClicked();
        actions.showRunAsStop(false);
        emit writeToSerialPort(QByteArray(), QLatin1String(WindowNames::Scope));
    }
}

// The argument concerns the channel rows only. Whether the condition can be edited follows the
// check box, so passing false does not close a ticked condition.
void Scope::updateConditionButtons(bool lockToConditionChannel)
{
    if (lockToConditionChannel)
        channelRows.lockTo(capture.conditionChannel());
    condition.setEditable(stopConditionCheck->isChecked());
}

// Entry point for the stream. A block is dropped whole when the four rows do not exist or
// decodeBlock refuses it. Decimals are taken over before the samples are passed on, so the values
// shown next already use them. A mode other than 1 or 2 neither draws nor records the block.
void Scope::handleParameterScope(QByteArray b)
{
    const ChannelUses uses = channelRows.uses();
    CapturedSamples block;
    if (channelConfigs.size() < 4 || !capture.decodeBlock(b, uses, &block))
        return;
    if (capture.takeDecimals(block, uses))
        channelRows.showDecimals();
    if (captureMode == 1)
        handleFreeRunData(block.byteCounts, block.samples);
    else if (captureMode == 2)
        handleStopConditionData(block.byteCounts, block.samples);
}

void Scope::handleFreeRunData(const QList<int> &byteCounts, const QVector<double> samples[4])
{
    if (byteCounts.size() < 4)
        return;
    reportRecordFailure(capture.recordSamples(byteCounts, samples), RecordStep::Write);
    // A block without samples has been handed to the recording by now, but it is neither drawn nor
    // allowed to change the values shown.
    if (!CaptureSession::carriesSamples(byteCounts))
        return;
    emit sendPlotterDataSignal(samples[0], samples[1], samples[2], samples[3]);
    channelRows.showLatestValues(CaptureSession::latestValues(samples), channelRows.uses());
}

void Scope::handleStopConditionData(const QList<int> &byteCounts, const QVector<double> samples[4])
{
    // A block that comes while the button already reads Run arrived after the capture's end. The
    // drive is then sent the stop frame again, and `ended` keeps a hit in such a block from
    // starting the timer.
    const bool ended = runAction->text() == tr("Run");
    if (ended) {
        stopTimer->stop();
        emit writeToSerialPort(scopeStopFrame(), QLatin1String(WindowNames::Scope));
    }
    const int channel = capture.conditionChannel();
    const bool hit = capture.stopConditionMet(samples, stopValueEdit->text());
    // Channels count from 1 here, rows and samples from 0: for channel 2 only the second curve is
    // visible, and the value comes from samples[1] into row 1. Nothing is drawn before the first
    // hit; from then on each block is drawn while the timer runs, whether it hits or not.
    if (channel >= 1 && channel <= 4 && (hit || stopTimer->isActive())) {
        plotter->setChannelsVisible(channel == 1, channel == 2, channel == 3, channel == 4, false);
        emit sendPlotterDataSignal(samples[0], samples[1], samples[2], samples[3]);
        if (!samples[channel - 1].isEmpty())
            channelRows.showValue(channel - 1, samples[channel - 1].last());
    }
    if (byteCounts.size() >= 4)
        reportRecordFailure(capture.recordSamples(byteCounts, samples), RecordStep::Write);
    // Only the first hit starts the timer. If blocks 5 and 7 both hit while it runs, the time
    // still counts from block 5.
    if (hit && !stopTimer->isActive() && !ended)
        stopTimer->start(CaptureSession::stopDurationMs(durationEdit->text()));
}

void Scope::closeEvent(QCloseEvent *event)
{
    // The check box is missing when the interface was not built. The setting stored here decides
    // whether the next window's constructor loads the value ranges, which are saved only with the
    // box ticked.
    if (keepMaxMinCheck) {
        setKeepsValueRanges(keepMaxMinCheck->isChecked());
        if (keepMaxMinCheck->isChecked())
            plotter->saveYAxisSettings();
    }
    emit scopeRuning(false);
    if (!scopeStopped)
        emit writeToSerialPort(scopeStopFrame(), QLatin1String(WindowNames::Scope));
    stopTimer->stop();
    plotter->close();
    event->accept();
}

// ---- Record files: save the last recording, read one channel back ----

namespace {
constexpr char DefaultSaveFolder[] = "/home";
} // namespace

void Scope::setTimes(const ScopeTimes &newTimes)
{
    // The delay in these times is read when a file ends, so a change applies to readings that
    // finish later.
    times = newTimes;
}

void Scope::saveWaveData()
{
    // The record files of a running capture are half written.
    if (!scopeStopped) {
        showPlainMessage(tr("Stop the scope before saving!"));
        return;
    }
    const QString stored = rememberedRecordPath(SaveFilePathKey);
    const QString folder = UserDialogs::existingFolder(this, tr("Save File"),
                                                            stored.isEmpty() ? QLatin1String(DefaultSaveFolder) : stored);
    // A cancelled dialog returns an empty name: nothing is copied and the remembered folder stays.
    if (folder.isEmpty())
        return;
    const RecordCopyReport report = copyRecordFiles(scopeFolder, folder, capture.incompleteFiles());
    rememberRecordPath(SaveFilePathKey, folder);
    showPlainMessage(recordCopyMessage(report));
}

// Plays a file through the same trace as a capture. The button turns to Stop and the plotter runs,
// but scopeStopped stays true, so no configuration is sent, no record file is touched and
// stopRunning leaves the reading alone.
void Scope::readDataSlot()
{
    // A file mixed into a live trace, or two readers at once, would show neither.
    if (!scopeStopped || reader || readingStopPending) {
        showPlainMessage(tr("Stop the scope before opening a file!"));
        return;
    }
    const QString fileName = UserDialogs::openFileName(nullptr, tr("Open txt file"), rememberedRecordPath(OpenFilePathKey),
                                                       QStringLiteral("Parameter File(*.txt)"));
    if (fileName.isEmpty())
        return;
    rememberRecordPath(OpenFilePathKey, folderOfName(fileName));

    reader = new ReadPlotData(plotter, fileName);
    // With blocking connections the reader waits in each emit until the slot here has returned, so
    // a long file cannot pile up batches faster than they are drawn. This thread must not simply
    // wait for the reader in turn, or both would stand still.
    connect(reader, &ReadPlotData::openFailed, this, &Scope::openFailed, Qt::BlockingQueuedConnection);
    connect(reader, &ReadPlotData::readFilePlot, this, &Scope::readFilePlot, Qt::BlockingQueuedConnection);
    connect(reader, &ReadPlotData::readFinishSignal, this, &Scope::readFinishSlot, Qt::BlockingQueuedConnection);
    connect(reader, &ReadPlotData::getPnValue, this, &Scope::getPnValue, Qt::BlockingQueuedConnection);
    connect(reader, &ReadPlotData::openScopeFileFailed, this, &Scope::openScopeFileFailed, Qt::BlockingQueuedConnection);
    connect(reader, &QThread::finished, reader, &QObject::deleteLater);

    plotter->clearCurves();
    // The trace drops the first batch after a clear; a file's first values must be drawn.
    plotter->receivePlotterDataScopeSlot({}, {}, {}, {});
    measurementsOff();
    actions.showRunAsStop(true);
    plotter->setRunning(true);
    emit sendScopeIsStopSignal(false);
    setCommandsEnabled(false);
    // The file holds a single channel, which readFilePlot feeds to the first curve; the others are
    // hidden.
    plotter->setChannelsVisible(true, false, false, false, false);
    reader->start(QThread::HighestPriority);
}

void Scope::readFilePlot(QVector<double> values)
{
    // The last batch may be empty; the value shown then stays that of the batch before.
    if (!values.isEmpty())
        channelConfigs[0]->dataEdit->setText(QString::number(values.last(), 'g', 6));
    plotter->receivePlotterDataScopeSlot(values, {}, {}, {});
}

void Scope::getPnValue(QString code)
{
    // The reader sends the code before its first batch, so the decimals are set before any value
    // is drawn. They reach the plotter only when showReadQuantity returns true.
    if (channelRows.showReadQuantity(code, &channelDecimals[0]))
        plotter->setChannelDecimals(0, channelDecimals[0]);
}

void Scope::openFailed()
{
    showPlainMessage(tr("Open Scope Data File Error!"));
}

void Scope::openScopeFileFailed()
{
    showPlainMessage(tr("Open Scope File Failed!"));
}

void Scope::readFinishSlot()
{
    // The file's last values are drawn now, not at a view tick that the stop may forestall.
    plotter->showNewestData();
    // The reader may be gone before the delayed stop runs. Until then this flag keeps readDataSlot
    // from opening another file, whose trace that stop would cut short.
    readingStopPending = true;
    QTimer::singleShot(times.readFinishStopMs, this, [this] {
        readingStopPending = false;
        runActSlot();
    });
}
