/*
 * Joins the Monitor's pages to one request cycle. What the user does on a page becomes a write or
 * read request to the cycle, whose frames leave through writeToSerialPort. Answers enter through
 * handleParameterMonitor, and each block the cycle recognises is split into items that go out by
 * signal to the pages concerned. The fault history is checked here and goes to its page without
 * the cycle. The link's notices about motion commands drive a warning box and a red note, and the
 * cycle's input word is what the I/O page is set back to.
 */
#include "parameter_monitor.h"

#include "alarm_error.h"
#include "control_run.h"
#include "di_do_datastatus.h"
#include "faulthistory.h"
#include "io_control.h"
#include "linkflags.h"
#include "modbusframe.h"
#include "monitoranswers.h"
#include "parameter_status.h"
#include "taskwindow.h"
#include "userdialogs.h"
#include "windownames.h"

#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int MinimumTabWidth = 850;
constexpr int MinimumTabHeight = 500;
constexpr int GridMargin = 5;
constexpr int GridSpacing = 2;
constexpr int MonitorTab = 0;
// The pages fill grid rows 0 and 1, so the notes come below them, across the full width.
constexpr int NotesRow = 2;
constexpr int GridColumns = 3;
const char NoteStyle[] = "color: rgb(255, 0, 0);";

// An explicit hide() outlasts the parent being shown, so a note stays out of sight until it is
// shown by its own call. Word wrap lets a long translation grow in height instead of widening the
// page.
QLabel *createNote()
{
    auto *note = new QLabel;
    note->setWordWrap(true);
    note->setStyleSheet(QLatin1String(NoteStyle));
    note->hide();
    return note;
}

} // namespace

Parameter_Monitor::Parameter_Monitor(SerialPort *, QWidget *parent, const MonitorTimes &times)
    : QScrollArea(parent),
      minimumWidth(MinimumTabWidth),
      minimumHeight(MinimumTabHeight),
      cycle(new MonitorRequestCycle(times, this))
{
    setWindowTitle(tr("Monitor"));
    // The name sent with a frame is the fixed constant, not the window title, which changes with
    // the language.
    connect(cycle, &MonitorRequestCycle::frameReady, this,
            [this](const QByteArray &frame) { emit writeToSerialPort(frame, QLatin1String(WindowNames::Monitor)); });
    connect(cycle, &MonitorRequestCycle::blockAnswered, this, &Parameter_Monitor::routeBlock);
    connect(cycle, &MonitorRequestCycle::readFinished, this, &Parameter_Monitor::readFinishSignal);
    // Must run before stopLateLabel is connected below: connect reads that pointer at once, and it
    // is null until the notes are built.
    initWidget();
    connect(cycle, &MonitorRequestCycle::waitingForDriveChanged, this, [this](bool waiting) {
        waitingLabel->setText(tr("Waiting for the drive: the values shown are not live."));
        waitingLabel->setVisible(waiting);
    });
    // The link holds one command that moves the motor, and one after a late stop replaces
    // it unreported: the drive taking the last word has heard every stop before it.
    connect(cycle, &MonitorRequestCycle::inputWordTaken, stopLateLabel, &QLabel::hide);
    // The first poll waits until every connection above exists and the window is shown.
    cycle->start();
    // With the pages already in place, the font passes down to them, and the quantities table
    // refits its unit cells on the resulting FontChange.
    setFont(QFont(QStringLiteral("微软雅黑")));
}

// Pages are created without a parent. The layouts and the tab widget adopt them, and setWidget at
// the end hands the tab widget to the scroll area, so deleting the window deletes them all. The
// connections come after the pages because each needs both of its ends to exist.
void Parameter_Monitor::initWidget()
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    tabs = new QTabWidget;
    tabs->setMinimumSize(minimumWidth, minimumHeight);
    tabs->setWindowFlags(tabs->windowFlags() | Qt::FramelessWindowHint);

    monitorPage = new QWidget;
    monitorPage->setWindowFlags(monitorPage->windowFlags() | Qt::FramelessWindowHint);
    grid = new QGridLayout(monitorPage);

    // The alarm page hands its fault catalogue to the history page as it is built.
    historyPage = new FaultHistory;
    historyPage->setWindowFlags(historyPage->windowFlags() | Qt::FramelessWindowHint);
    alarmPage = new Alarm_Error(historyPage);
    alarmPage->setWindowFlags(alarmPage->windowFlags() | Qt::FramelessWindowHint);
    quantitiesPage = new Parameter_Status;
    quantitiesPage->setWindowFlags(quantitiesPage->windowFlags() | Qt::FramelessWindowHint);
    statusPage = new DI_DO_DataStatus;
    controlPage = new Control_Run;
    controlPage->setWindowFlags(controlPage->windowFlags() | Qt::FramelessWindowHint);
    ioPage = new io_control;
    ioPage->setWindowFlags(ioPage->windowFlags() | Qt::FramelessWindowHint);

    grid->setContentsMargins(GridMargin, GridMargin, GridMargin, GridMargin);
    grid->setSpacing(GridSpacing);
    // The grid has three columns: status above alarms on the left, quantities above control in the
    // middle, and the I/O page on the right. The outer columns span both rows.
    grid->addWidget(quantitiesPage, 0, 1, 1, 1);
    grid->addWidget(controlPage, 1, 1, 1, 1);
    auto *statusColumn = new QVBoxLayout;
    statusColumn->addWidget(statusPage);
    statusColumn->addWidget(alarmPage);
    grid->addLayout(statusColumn, 0, 0, 2, 1);
    grid->addWidget(ioPage, 0, 2, 2, 1);
    // Hidden, the notes' row takes no room.
    stopLateLabel = createNote();
    waitingLabel = createNote();
    auto *notes = new QVBoxLayout;
    notes->addWidget(stopLateLabel);
    notes->addWidget(waitingLabel);
    grid->addLayout(notes, NotesRow, 0, 1, GridColumns);
    // Spare width goes to the first two columns and spare height to the two page rows; the I/O
    // column and the notes have no stretch and take no share of it.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(0, 1);
    grid->setRowStretch(1, 1);

    tabs->addTab(monitorPage, tr("Parameter Monitor"));
    tabs->addTab(historyPage, tr("Fault History"));

    // Connected only after both tabs are added, because adding the first tab changes the current
    // index and would already call the slot.
    connect(tabs, &QTabWidget::currentChanged, this, &Parameter_Monitor::tabWidgetChangeSlot);
    connect(this, &Parameter_Monitor::ParameterSignal, quantitiesPage, &Parameter_Status::handleParameterMonitorSlot);
    connect(this, &Parameter_Monitor::DIDOStatusSignal, statusPage, &DI_DO_DataStatus::handleDIDOStatusSlot);
    connect(this, &Parameter_Monitor::DIDOFunctionSignal, statusPage, &DI_DO_DataStatus::handleDIDOFunctionSlot);
    connect(this, &Parameter_Monitor::AlarmErrorSignal, alarmPage, &Alarm_Error::handAlarmErrorSlot);
    connect(this, &Parameter_Monitor::FaultHistorySignal, historyPage, &FaultHistory::handleFaultHistorySlot);
    connect(alarmPage, &Alarm_Error::sendFaultClearSignal, this, &Parameter_Monitor::handleFalutClearSlot);
    connect(this, &Parameter_Monitor::io_DIDOFuncSignal, ioPage, &io_control::handleio_DIDOFuncSlot);
    connect(ioPage, &io_control::DIsourceChangedSignal, this, &Parameter_Monitor::handleDISourceChangeSlot);
    connect(ioPage, &io_control::DOsourceChangedSignal, this, &Parameter_Monitor::handleDOSourceChangeSlot);
    connect(ioPage, &io_control::DIfunctionChangedSignal, this, &Parameter_Monitor::handleDIfunctionChangeSlot);
    connect(ioPage, &io_control::DOfunctionChangedSignal, this, &Parameter_Monitor::handleDOfunctionChangeSlot);
    connect(ioPage, &io_control::DIBtnclickedSignal, this, &Parameter_Monitor::handleDIBtnclickdSlot);
    connect(ioPage, &io_control::DOBtnclickedSignal, this, &Parameter_Monitor::handleDOBtnclickdSlot);
    // The same signal is connected to this window above. Slots run in the order they were
    // connected, so the write is requested before the control page reacts.
    connect(ioPage, &io_control::DIsourceChangedSignal, controlPage, &Control_Run::DIDOsourceChangedSlot);
    connect(ioPage, &io_control::DIEnableSignal, controlPage, &Control_Run::DIEnableSlot);
    connect(ioPage, &io_control::DIEnableNumSignal, controlPage, &Control_Run::DIEnableNumSlot);
    connect(controlPage, &Control_Run::methodComboBoxchangedSignal, this,
            &Parameter_Monitor::handlemethodComboBoxChangedSlot);
    connect(controlPage, &Control_Run::Pn300ComboBoxChangedSignal, this,
            &Parameter_Monitor::handlePn300ComboBoxChangedSlot);
    connect(controlPage, &Control_Run::LineEditChangedSignal, this, &Parameter_Monitor::handleLineEditChangedSlot);
    connect(controlPage, &Control_Run::otherComboBoxChangedSignal, this,
            &Parameter_Monitor::handleotherComboBoxChangedSlot);
    connect(controlPage, &Control_Run::BtnEnableSignal, ioPage, &io_control::handleBtnEnableSlot);
    connect(controlPage, &Control_Run::readBtnclickedSignal, this, &Parameter_Monitor::handlereadBtnclickedSlot);
    // The cycle's readFinished is relayed through this window's own signal, so the control page
    // needs no link to the cycle.
    connect(this, &Parameter_Monitor::readFinishSignal, controlPage, &Control_Run::handleReadFinishSlot);

    setWidget(tabs);
    setWidgetResizable(true);
}

// Picks between two modes. If the window is at least the smallest size both ways, the scroll area
// stretches the tabs to fit. Otherwise the tabs keep the larger of the two sizes in each
// direction: with a minimum of 850 by 500, a window of 800 by 600 gets tabs 850 wide and 600 high,
// and a horizontal scroll bar.
void Parameter_Monitor::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    const int w = width();
    const int h = height();
    // Never so small that the pages' texts are cut, whatever the font and language.
    const QSize least = QSize(minimumWidth, minimumHeight).expandedTo(tabs->minimumSizeHint());
    tabs->resize(std::max(w, least.width()), std::max(h, least.height()));
    // Below the smallest size the tab widget keeps it and scroll bars appear.
    setWidgetResizable(w >= least.width() && h >= least.height());
}

void Parameter_Monitor::changeEvent(QEvent *event)
{
    // The state is reported before the base class handles the event; the base call must stay, as
    // it does the widget's own handling of the change.
    reportWindowState(this, event, [this](const QString &title) { emit windowStateChanged(title); });
    QScrollArea::changeEvent(event);
}

void Parameter_Monitor::packData(QString startAddress1)
{
    cycle->packData(startAddress1);
}

// The bytes are not examined here. A block the cycle recognises comes back through blockAnswered
// into routeBlock, and a finished read sequence through readFinished.
void Parameter_Monitor::handleParameterMonitor(QByteArray b)
{
    cycle->handleAnswer(b);
}

void Parameter_Monitor::requestDropped(QByteArray frame)
{
    cycle->handleDropped(frame);
}

// Anything that fails the check, an exception reply included, is dropped without a signal, so the
// history page is not told of it.
void Parameter_Monitor::handleFalutHistory(QByteArray b)
{
    // The link names the history by the register it asked for; only a whole answer of
    // that read is a history.
    if (replyAnswers(b, monitorReadFrame(QLatin1String(FaultHistoryCode))) && !isExceptionReply(b))
        emit FaultHistorySignal(b);
}

// A block holds the bytes of several registers, and each item goes out with its own address, by
// which the receiving page finds its place. Registers shown on two pages are emitted twice.
void Parameter_Monitor::routeBlock(quint16 firstRegister, const QByteArray &data)
{
    for (const MonitorItem &item : splitMonitorBlock(firstRegister, data)) {
        // There is no default branch, so a compiler that checks enum switches can point out a
        // route added later; a route without a case here would reach no page.
        switch (item.route) {
        case MonitorRoute::StateAndQuantity:
            emit DIDOStatusSignal(item.bytes, item.address);
            emit ParameterSignal(item.bytes, item.address);
            break;
        case MonitorRoute::AlarmAndQuantity:
            emit AlarmErrorSignal(item.bytes, item.address);
            emit ParameterSignal(item.bytes, item.address);
            break;
        case MonitorRoute::FunctionAndIo:
            emit DIDOFunctionSignal(item.bytes, item.address);
            emit io_DIDOFuncSignal(item.bytes, item.address);
            break;
        case MonitorRoute::Quantity:
            emit ParameterSignal(item.bytes, item.address);
            break;
        }
    }
}

void Parameter_Monitor::HandleUpDataTimer()
{
    cycle->pollTimerShot();
}

// The index is read from the tab widget instead of the signal's argument, so the slot gives the
// same result when called directly.
void Parameter_Monitor::tabWidgetChangeSlot()
{
    cycle->showTab(tabs->currentIndex());
}

void Parameter_Monitor::handleFalutClearSlot()
{
    cycle->requestFaultReset();
}

// This slot and the other plain writes ignore the outcome of requestWrite; only the forced inputs
// act on a refusal.
void Parameter_Monitor::handleDISourceChangeSlot(int index)
{
    cycle->requestWrite(MonitorWrite::DISource, index);
}

void Parameter_Monitor::handleDOSourceChangeSlot(int index)
{
    cycle->requestWrite(MonitorWrite::DOSource, index);
}

// Both arguments are plain ints, so a swapped pair would still compile: the order num, index has
// to match both the page's signal and the cycle's request.
void Parameter_Monitor::handleDIfunctionChangeSlot(int num, int index)
{
    cycle->requestWrite(MonitorWrite::DIFunction, num, index);
}

void Parameter_Monitor::handleDOfunctionChangeSlot(int num, int index)
{
    cycle->requestWrite(MonitorWrite::DOFunction, num, index);
}

void Parameter_Monitor::handleDIBtnclickdSlot(int DIstatus)
{
    // Any outcome but Refused needs nothing more here. After a refusal the I/O page is set back to
    // the word the cycle holds, and this happens before the box opens, so the page is already
    // right while the user reads it.
    if (cycle->requestWrite(MonitorWrite::DIForcing, DIstatus) != MonitorRequestCycle::WriteOutcome::Refused)
        return;
    showInputWord();
    UserDialogs::show(UserDialogs::okBox(QMessageBox::Warning, this, windowTitle(),
                                         tr("The capture fills the RS-485 line: stop the Scope to move the motor.")));
}

void Parameter_Monitor::showInputWord()
{
    // The page is held by a QPointer, which turns null if the page is deleted first. With no input
    // word known, 0 is shown, which means no input forced.
    if (ioPage)
        ioPage->showInputForcing(cycle->inputWord().value_or(0));
}

void Parameter_Monitor::motionCommandVoid(quint64)
{
    // The cycle must hear of it first, because showInputWord then takes the word to display from
    // the cycle.
    cycle->inputCommandVoid();
    showInputWord();
    // Queued: the box waits in its own loop, which must not run inside the link's notice.
    QMetaObject::invokeMethod(this, &Parameter_Monitor::tellStartNotConfirmed, Qt::QueuedConnection);
}

void Parameter_Monitor::tellStartNotConfirmed()
{
    UserDialogs::show(UserDialogs::okBox(QMessageBox::Warning, this, windowTitle(),
                                         tr("The drive did not confirm the command: the forced inputs have been switched off.")));
}

void Parameter_Monitor::motionStopLate(quint64)
{
    // The reason is chosen from the link in use when the notice arrives. The note stays up until
    // motionStopReached or the cycle's inputWordTaken hides it, whichever comes first.
    stopLateLabel->setText(linkOnRs485 ? tr("The stop has not reached the drive yet: the capture's stream holds the RS-485 line.")
                                       : tr("The stop has not reached the drive yet: the drive does not answer over USB."));
    stopLateLabel->show();
}

void Parameter_Monitor::motionStopReached(quint64)
{
    // The note may already be hidden by inputWordTaken; hiding it again changes nothing.
    stopLateLabel->hide();
}

void Parameter_Monitor::handleDOBtnclickdSlot(int DOstatus)
{
    cycle->requestWrite(MonitorWrite::DOForcing, DOstatus);
}

void Parameter_Monitor::handlemethodComboBoxChangedSlot(int index)
{
    cycle->requestWrite(MonitorWrite::ControlMethod, index);
}

void Parameter_Monitor::handlePn300ComboBoxChangedSlot(int value)
{
    cycle->requestWrite(MonitorWrite::Pn300, value);
}

void Parameter_Monitor::handleLineEditChangedSlot(int index, int value)
{
    cycle->requestWrite(MonitorWrite::LineEdit, index, value);
}

void Parameter_Monitor::handleotherComboBoxChangedSlot(int index, int value)
{
    cycle->requestWrite(MonitorWrite::OtherCombo, index, value);
}

void Parameter_Monitor::handlereadBtnclickedSlot()
{
    // The result does not return to this slot: it reaches the control page later through
    // readFinishSignal, with an index and the list of values.
    cycle->requestReadSequence();
}
