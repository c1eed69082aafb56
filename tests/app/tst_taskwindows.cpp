/*
 * Drives the main window through its menu actions and checks how the task windows open, get wired
 * to the serial link, are arranged, and are removed on close or language change. A test usually
 * builds a Shell, triggers actions by object name, then inspects MDI sub-windows, signals,
 * recorded message boxes or recorded launches. Where traffic matters, a SimulatedDrive is created
 * before the Shell and getPortName() starts the link thread. The settings, the linkOpen and
 * scopeRunning flags and the drive's environment variable are shared by the whole process, so what
 * one test leaves in them can reach the next.
 */
#include "frames.h"
#include "gaintuning.h"
#include "gaintuningrequests.h"
#include "linkfixture.h"
#include "linkflags.h"
#include "mainwindow.h"
#include "mainwindowshell.h"
#include "modbusframe.h"
#include "dialogrecorder.h"
#include "parameter_monitor.h"
#include "parametereditor.h"
#include "portlist.h"
#include "recordinglauncher.h"
#include "resources.h"
#include "scope.h"
#include "serialport.h"
#include "settings.h"
#include "simulateddrive.h"
#include "trialrun.h"
#include "trialrunframes.h"

#include <QAction>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>
#include <algorithm>
#include <csignal>
#include <type_traits>

// Makes the enum usable as a test data column: addColumn() and QFETCH in the languageNotRestarted
// tests need it known to the meta-type system.
Q_DECLARE_METATYPE(QMessageBox::StandardButton)

namespace {

// Upper limit in milliseconds for a single wait. The waits return as soon as their condition
// holds, so a high value costs time only when a test fails.
constexpr int Bound = 30000;

// Names, in the test's log, every box shown besides the `expected` ones.
void nameOtherBoxes(const DialogRecorder &boxes, const QStringList &expected)
{
    // Only the main text is compared, and exactly. The loop logs and never fails a test, so a
    // notice caused by a slow machine stays visible without counting as an error.
    for (const DialogRecorder::Message &message : boxes.messages) {
        if (!expected.contains(message.text))
            qInfo("a further box: \"%s\" (%s)", qPrintable(message.text), qPrintable(message.informativeText));
    }
}

} // namespace

// Qt Test calls the private slots in the order declared here, initTestCase() first, and repeats a
// test for each row that the slot of the same name plus _data supplies. One object serves the
// whole run, so settings written by one test can still be there for the next.
class tst_TaskWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void openerGivesOneWindowAtTheOrigin_data();
    void openerGivesOneWindowAtTheOrigin();
    void bothMonitorActionsOpenTheSameWindow();
    void printIsVisibleWhileAnEditorIsOpen();
    void windowsAreWiredToTheirOwnAnswers();
    void requestsReachTheDrive();
    void gainTuningKeepsItsPaceAfterAnOutageBesideTheTrialRunsPoll();
    void droppedRequestsReachTheirOwnWindowOnly();
    void deletedWindowsFramesNeverReachTheDrive_data();
    void deletedWindowsFramesNeverReachTheDrive();
    void runningScopeDisablesConflictingActions();
    void monitorBlocksTheWheelOnExistingComboBoxes();
    void maximizedTaskWindowNamesTheMainTitle();
    void cascadeAndTiles();
    void arrangementStopsAtAMinimizedWindow();
    void trialRunAsksToBeRemoved_data();
    void trialRunAsksToBeRemoved();
    void closeIsRefusedWhileTrialRunOrScopeRuns_data();
    void closeIsRefusedWhileTrialRunOrScopeRuns();
    void acceptedCloseStopsTheLinkAndSavesTheWindow();
    void languageRestartEndsAsACloseDoes_data();
    void languageRestartEndsAsACloseDoes();
    void languageNotRestartedLeavesNothingBehind_data();
    void languageNotRestartedLeavesNothingBehind();
    void helpAndCalculator();

private:
    // Must live as long as the test object: it is the process's current directory from
    // initTestCase() on, and its destructor deletes it with everything in it.
    QTemporaryDir workDir;
};

// Runs once, before any window is built. The directory is changed before the first settings access
// here, and the stored language gives the tests a defined starting point.
void tst_TaskWindows::initTestCase()
{
    initResources();
    QDir::setCurrent(workDir.path());
    SettingsFile().setValue(QStringLiteral("Language/Language"), QStringLiteral("en_US"));
}

// Builds ten rows, five windows in two languages. The sizes follow from the fixed areas: 90 % of
// 1200 x 900 is 1080 x 810 for the editor, 85 % of 700 is 595 for Gain Tuning, and 99 % of 700 is
// 693 for the Monitor. A change to either area in the fixture means recalculating this table.
void tst_TaskWindows::openerGivesOneWindowAtTheOrigin_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("actionName");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QSize>("size"); // with the main window at 1200 x 900 and its MDI area at 1000 x 700
    const struct {
        const char *action;
        const char *english;
        const char *chinese;
        const char *icon;
        QSize size;
    } kinds[] = {
        {"actionData_Scope", "Scope", "示波器", ":/pic/pic/scope.png", QSize(900, 685)},
        // 90 % of the main window.
        {"actionParameterEditor", "Parameter Editor", "参数编辑器", ":/pic/pic/Parameter.png", QSize(1080, 810)},
        {"actionTrial_run", "Trial Run", "试运行", ":/pic/pic/trialrun.png", QSize(980, 650)},
        // 1000 wide, 85 % of the MDI area high.
        {"actionGain_Tuning", "Gain Tuning", "增益调整", ":/pic/pic/gain.png", QSize(1000, 595)},
        // 50 narrower than the MDI area, 99 % of its height.
        {"actionParameter_Monitor", "Monitor", "状态监控", ":/pic/pic/StatusMonitor.png", QSize(950, 693)},
    };
    for (const char *language : {EnglishLocale, SimplifiedChineseLocale}) {
        const bool chinese = QLatin1String(language) == QLatin1String(SimplifiedChineseLocale);
        for (const auto &kind : kinds) {
            // The row name uses the English title in both languages, so a row can be picked on the
            // command line without typing Chinese. The expected title is read as UTF-8 because it
            // may hold Chinese characters.
            QTest::addRow("%s %s", language, kind.english)
                << QString::fromLatin1(language) << kind.action
                << QString::fromUtf8(chinese ? kind.chinese : kind.english) << kind.icon << kind.size;
        }
    }
}

// Triggers the same action three times: with no window open, with one open that has been moved,
// and after that one was closed and deleted. The first and third must place a window at the
// origin, the second must only activate the existing one.
void tst_TaskWindows::openerGivesOneWindowAtTheOrigin()
{
    QFETCH(QString, language);
    QFETCH(QString, actionName);
    QFETCH(QString, title);
    QFETCH(QString, icon);
    QFETCH(QSize, size);
    Shell shell(language);
    QCOMPARE(shell.translated, language == QLatin1String(SimplifiedChineseLocale));
    // The editor is sized by the main window, the others by the MDI area.
    if (actionName != QLatin1String("actionParameterEditor"))
        shell.fitMdiArea(QSize(1000, 700));
    QAction *open = shell.action(actionName.toLatin1());

    open->trigger();
    QCOMPARE(shell.windows(title).size(), 1);
    QMdiSubWindow *first = shell.windows(title).first();
    QCOMPARE(first->pos(), QPoint(0, 0));
    QCOMPARE(first->size(), size);
    QVERIFY(!first->windowIcon().isNull());
    // QIcon has no comparison operator, so both icons are rendered at 16 pixels and compared as
    // images.
    QCOMPARE(first->windowIcon().pixmap(16).toImage(), QIcon(icon).pixmap(16).toImage());

    // The move makes the second trigger conclusive: a window placed anew would be back at (0, 0),
    // so (30, 30) afterwards shows that the old one was neither replaced nor repositioned.
    first->move(30, 30);
    open->trigger();
    QCOMPARE(shell.windows(title).size(), 1);
    QCOMPARE(shell.mdi()->activeSubWindow(), first);
    QCOMPARE(first->pos(), QPoint(30, 30)); // activating touches nothing

    // The content may be deleted only once the event loop runs, after close() has returned.
    // Waiting on the guarded pointer makes sure that the next trigger meets no remains of the old
    // window.
    QPointer<QWidget> task = first->widget();
    first->close();
    QTRY_VERIFY_WITH_TIMEOUT(task.isNull(), 30000);
    open->trigger();
    QCOMPARE(shell.windows(title).size(), 1);
    QCOMPARE(shell.windows(title).first()->pos(), QPoint(0, 0));
}

void tst_TaskWindows::bothMonitorActionsOpenTheSameWindow()
{
    Shell shell;
    shell.action("actionParameter_Monitor")->trigger();
    shell.action("actionStatus_Monitor")->trigger();
    QCOMPARE(shell.windows("Monitor").size(), 1);
    // Counted without a title, so a second window under a different name would be noticed as well.
    QCOMPARE(shell.mdi()->subWindowList().size(), 1);
}

void tst_TaskWindows::printIsVisibleWhileAnEditorIsOpen()
{
    Shell shell;
    QAction *print = shell.action("actionPrint");
    QVERIFY(!print->isVisible());
    shell.action("actionParameterEditor")->trigger();
    QVERIFY(print->isVisible());
    shell.windows("Parameter Editor").first()->close();
    // Checked straight after close() with no event loop in between: the action has to be hidden
    // during the close itself, not when the editor is deleted later.
    QVERIFY(!print->isVisible());
}

// Probes the wiring by taking it apart: disconnect() returns true only if it removed something.
// Each successful check therefore uses up its connection, so a connection can be checked once, and
// this shell is no longer fit for traffic afterwards.
void tst_TaskWindows::windowsAreWiredToTheirOwnAnswers()
{
    Shell shell;
    for (const char *name : {"actionData_Scope", "actionParameterEditor", "actionTrial_run", "actionGain_Tuning",
                             "actionParameter_Monitor"})
        shell.action(name)->trigger();
    SerialPort *serial = shell.serial();
    auto *editor = shell.window.findChild<ParameterEditor *>();
    auto *monitor = shell.window.findChild<Parameter_Monitor *>();
    auto *trialRun = shell.window.findChild<TrialRun *>();
    auto *gainTuning = shell.window.findChild<GainTuning *>();
    auto *scope = shell.window.findChild<Scope *>();

    // disconnect() tells whether a connection existed; each answer signal reaches its own window only.
    const char *answers[] = {SIGNAL(handleBaseParameter(QByteArray)), SIGNAL(handleParameterMonitor(QByteArray)),
                             SIGNAL(handleTrialRun(QByteArray)), SIGNAL(handleParameterScope(QByteArray))};
    // Same order as the signals above, so index i is the window that owns answer i. Reordering one
    // array without the other would test the wrong pairs.
    QObject *windows[] = {editor, monitor, trialRun, scope};
    // Covers the 12 of 16 pairs that must not be connected. The matching pairs are skipped because
    // a disconnect() without a slot would remove the wanted connections, which are looked for
    // further down.
    for (int signal = 0; signal < 4; ++signal) {
        for (int receiver = 0; receiver < 4; ++receiver) {
            if (receiver != signal)
                QVERIFY(!QObject::disconnect(serial, answers[signal], windows[receiver], nullptr));
        }
    }
    // The main window wires by member pointers, which only a member-pointer disconnect() finds.
    QVERIFY(QObject::disconnect(serial, &SerialPort::handlefault, monitor, &Parameter_Monitor::handleFalutHistory));
    QVERIFY(QObject::disconnect(serial, &SerialPort::handleGaintuning, gainTuning, &GainTuning::handleGaintuning));
    QVERIFY(QObject::disconnect(serial, &SerialPort::stopscope, scope, &Scope::stopRunning));
    QVERIFY(QObject::disconnect(serial, &SerialPort::handleParameterMonitor, monitor,
                                &Parameter_Monitor::handleParameterMonitor));
    QVERIFY(QObject::disconnect(serial, &SerialPort::handleTrialRun, trialRun, &TrialRun::handleTrialRun));
    QVERIFY(QObject::disconnect(serial, &SerialPort::handleParameterScope, scope, &Scope::handleParameterScope));
    QVERIFY(QObject::disconnect(scope, &Scope::writeToSerialPort, serial, &SerialPort::writeScopeData));
    // Takes the window's concrete class from the pointer type, since the signal's member pointer
    // has to name it: a Parameter_Monitor pointer gives &Parameter_Monitor::writeToSerialPort. It
    // fits only windows wired to writeSlot; the Scope and the Trial Run go to other slots and are
    // checked separately.
    const auto writesToTheLink = [serial](auto *sender) {
        using Window = std::remove_pointer_t<decltype(sender)>;
        return QObject::disconnect(sender, &Window::writeToSerialPort, serial, &SerialPort::writeSlot);
    };
    QVERIFY(writesToTheLink(monitor));
    // The Trial Run's frames go with their tickets, and it hears how the link stands.
    QVERIFY(QObject::disconnect(trialRun, &TrialRun::writeToSerialPort, serial, &SerialPort::writeTicketed));
    QVERIFY(QObject::disconnect(trialRun, &TrialRun::withdrawTicket, serial, &SerialPort::withdrawTicket));
    QVERIFY(QObject::disconnect(serial, &SerialPort::servoONOFFLine, trialRun, &TrialRun::linkStateChanged));
    QVERIFY(writesToTheLink(gainTuning));
    QVERIFY(writesToTheLink(editor));
    QVERIFY(QObject::disconnect(editor, &ParameterEditor::withdrawRequest, serial, &SerialPort::withdrawRequest));
}

// Each window hears only of its own requests that the link gave up.
void tst_TaskWindows::droppedRequestsReachTheirOwnWindowOnly()
{
    Shell shell;
    DialogRecorder boxes;
    // Set by hand so that the windows start sending although no link thread runs. The flag is
    // global and is put back at the end of the test.
    linkOpen = true;
    for (const char *name : {"actionParameterEditor", "actionTrial_run", "actionGain_Tuning", "actionParameter_Monitor"})
        shell.action(name)->trigger();
    auto *monitor = shell.window.findChild<Parameter_Monitor *>();
    auto *gainTuning = shell.window.findChild<GainTuning *>();
    QSignalSpy monitorSent(monitor, &Parameter_Monitor::writeToSerialPort);
    QSignalSpy gainSent(gainTuning, &GainTuning::writeToSerialPort);
    // The link is not running: every frame waits in its queue, unanswered.
    QVERIFY(monitorSent.wait(Bound));
    // Gain Tuning may already have sent while the Monitor was being waited for. Asking whether the
    // spy holds anything covers that case, whereas wait() would insist on a further signal.
    QTRY_VERIFY_WITH_TIMEOUT(!gainSent.isEmpty(), Bound);
    // Real first requests are taken, so that the notices below name frames the windows are
    // actually waiting on. With invented bytes a window could ignore the notice for the wrong
    // reason.
    const QByteArray monitorPoll = monitorSent.first().at(0).toByteArray();
    const QByteArray gainRead = gainSent.first().at(0).toByteArray();
    SerialPort *serial = shell.serial();
    const QStringList others = {"Editor", "Trial Run", "Scope"};
    // Six notices in all, both frames under each of three foreign names. The frames themselves
    // match, so only the sender's name can keep the two windows from reacting.
    for (const QString &other : others) {
        emit serial->requestDropped(gainRead, other);
        emit serial->requestDropped(monitorPoll, other);
    }
    // Gives queued deliveries their chance to arrive; otherwise the two checks for no change could
    // pass merely by being too early.
    QCoreApplication::processEvents();
    QCOMPARE(gainTuning->requestEngine()->requestState(), int(GainTuningRequests::Load));
    QCOMPARE(monitor->requestCycle()->lostAnswers(), 0);

    // The same frames under their own names must now take effect: Gain Tuning leaves Load for
    // Polling, and the Monitor's count of lost answers goes from 0 to 1. Neither may show a
    // message box.
    emit serial->requestDropped(gainRead, "Gain Tuning");
    emit serial->requestDropped(monitorPoll, "Monitor");
    QTRY_COMPARE_WITH_TIMEOUT(gainTuning->requestEngine()->requestState(), int(GainTuningRequests::Polling), Bound);
    QTRY_COMPARE_WITH_TIMEOUT(monitor->requestCycle()->lostAnswers(), 1, Bound);
    QVERIFY(boxes.messages.isEmpty());
    linkOpen = false;
}

// The rows differ in how the window goes away, because closing a sub-window and the Trial Run's
// own request to be removed are separate paths that both have to clear the queue.
void tst_TaskWindows::deletedWindowsFramesNeverReachTheDrive_data()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<bool>("removedOnRequest"); // the Trial Run asks to be removed; the others are closed
    QTest::newRow("Gain Tuning closed") << "actionGain_Tuning" << false;
    QTest::newRow("Monitor closed") << "actionParameter_Monitor" << false;
    QTest::newRow("Trial Run removed") << "actionTrial_run" << true;
}

// Lets a window fill the queue while the link stands still, deletes the window, and only then
// starts the link. The frames noted in `held` are then looked up in what the drive has read.
void tst_TaskWindows::deletedWindowsFramesNeverReachTheDrive()
{
    QFETCH(QString, opener);
    QFETCH(bool, removedOnRequest);
    SimulatedDrive drive;
    Shell shell;
    QList<QByteArray> held;
    // The link is not running yet: what the window sends waits in its queue.
    linkOpen = true;
    shell.action(opener.toLatin1())->trigger();
    QWidget *window = shell.mdi()->subWindowList().first()->widget();
    // The string form works on a plain QWidget pointer, so one test body serves all three window
    // classes as long as their signal keeps exactly this signature.
    QSignalSpy sent(window, SIGNAL(writeToSerialPort(QByteArray,QString)));
    QVERIFY(sent.wait(Bound));
    for (const QList<QVariant> &frame : qAsConst(sent))
        held.append(frame.at(0).toByteArray());
    QPointer<QWidget> gone = window;
    if (removedOnRequest)
        emit qobject_cast<TrialRun *>(window)->closeTrialRunWindow();
    else
        shell.mdi()->closeAllSubWindows();
    // The link must not start before the window is really gone, as its frames could otherwise be
    // sent legitimately while it still exists.
    QTRY_VERIFY_WITH_TIMEOUT(gone.isNull(), Bound);
    linkOpen = false;

    // A frame queued after them reaches the drive; theirs never do.
    const QByteArray behind = readRequest(0x2001, 1);
    // This frame serves as a marker. Waiting until the drive has read it distinguishes frames that
    // were withdrawn from frames that simply have not been sent yet, which would also count as 0.
    shell.serial()->writeSlot(behind, QStringLiteral("Editor"));
    shell.serial()->getPortName(QStringLiteral("drive (%1)").arg(drive.portName()), SerialPort::UsbRate);
    QTRY_VERIFY_WITH_TIMEOUT(drive.countOf(behind) >= 1, Bound);
    for (const QByteArray &frame : qAsConst(held))
        QCOMPARE(drive.countOf(frame), 0);
    // stopLink() is followed by wait() so that the thread has ended while both the shell and the
    // drive still exist.
    shell.serial()->stopLink();
    shell.serial()->wait(Bound);
}

// Sends one read from each of three windows through its real connection and records which answer
// signals come back, in order. The recording is connected before the link starts, so the first
// answer cannot be missed.
void tst_TaskWindows::requestsReachTheDrive()
{
    SimulatedDrive drive;
    qputenv(SimulatedDriveVariable, drive.portName().toLocal8Bit());
    Shell shell;
    SerialPort *serial = shell.serial();
    QList<QPair<QString, int>> routed;
    // Receiver object for the lambdas. It lives in the test's thread, so signals emitted by the
    // link thread are queued and `routed` is changed in this thread only. It is declared after
    // `routed` and so destroyed first, which ends the connections before the list goes.
    QObject context;
    connect(serial, &SerialPort::handleTrialRun, &context, [&](const QByteArray &) { routed.append({"Trial Run", 0}); });
    connect(serial, &SerialPort::handleParameterMonitor, &context, [&](const QByteArray &) { routed.append({"Monitor", 0}); });
    connect(serial, &SerialPort::handlefault, &context, [&](const QByteArray &) { routed.append({"fault", 0}); });
    connect(serial, &SerialPort::handleGaintuning, &context, [&](const QByteArray &, int address) {
        routed.append({"Gain Tuning", address});
    });
    serial->getPortName(QStringLiteral("drive (%1)").arg(drive.portName()), SerialPort::UsbRate);

    shell.action("actionTrial_run")->trigger();
    shell.action("actionGain_Tuning")->trigger();
    shell.action("actionParameter_Monitor")->trigger();
    // Only the frames below are wanted on the wire: hold the Monitor's own polling, whose
    // first shot has not come yet.
    shell.window.findChild<Parameter_Monitor *>()->requestCycle()->pollTimer->stop();
    // Emitting the windows' own signals tests the wiring made by the main window instead of
    // calling the link directly. The second frame, 01 03 E130 0001, reads one register at 0xE130,
    // the address expected beside its answer below.
    emit shell.window.findChild<TrialRun *>()->writeToSerialPort(framed("010320640001"), "Trial Run");
    emit shell.window.findChild<GainTuning *>()->writeToSerialPort(framed("0103E1300001"), "Gain Tuning");
    emit shell.window.findChild<Parameter_Monitor *>()->writeToSerialPort(framed("010323520001"), "Monitor");
    // The trial run and Gain Tuning go on with their own reads once the link is open; the
    // first four answers are these.
    QTRY_VERIFY_WITH_TIMEOUT(routed.size() >= 4, Bound);
    // Three frames, four entries: the Monitor's read is expected under handleParameterMonitor and
    // then under handlefault. Entries after the fourth are ignored, since the windows' own reads
    // may have been answered by then.
    QCOMPARE(routed.mid(0, 4), (QList<QPair<QString, int>>{{"Trial Run", 0}, {"Gain Tuning", 0xE130}, {"Monitor", 0}, {"fault", 0}}));
    serial->stopLink();
    serial->wait(Bound);
    // The variable belongs to the process; left set, it would still announce this drive to later
    // tests after the drive is gone.
    qunsetenv(SimulatedDriveVariable);
}

// The Trial Run stands still with the servo on, its position poll taking every gap of the
// link, while Gain Tuning polls: after a silence that loses the link, Gain Tuning's frames
// reach the drive after the probe's answer at least at 0.8 of their pace before (see readPaceUs).
void tst_TaskWindows::gainTuningKeepsItsPaceAfterAnOutageBesideTheTrialRunsPoll()
{
    DialogRecorder dialogs;
    SimulatedDrive drive;
    drive.loadTrialRunValues();
    qputenv(SimulatedDriveVariable, drive.portName().toLocal8Bit());
    Shell shell;
    SerialPort *serial = shell.serial();
    // Waits long enough that a loaded machine's late reply is no loss, short enough that
    // the 1.5 s silence loses the link.
    LinkTimes times = outageLinkTimes();
    times.usbWaitMs = 40;
    serial->setTimes(times);
    QList<bool> onlineReports;
    // Collects every distinct frame Gain Tuning sends from the connection on. The drive sees only
    // bytes, so membership in this set is how a frame it read is attributed to Gain Tuning.
    QSet<QByteArray> gainFrames;
    QObject context;
    connect(serial, &SerialPort::servoONOFFLine, &context, [&](bool online) { onlineReports.append(online); });
    serial->getPortName(QStringLiteral("drive (%1)").arg(drive.portName()), SerialPort::UsbRate);
    shell.action("actionTrial_run")->trigger();
    auto *trialRun = shell.window.findChild<TrialRun *>();
    // The button is found by its English caption, so this test depends on the shell running in
    // English.
    QPushButton *servoOn = nullptr;
    for (QPushButton *b : trialRun->findChildren<QPushButton *>()) {
        if (b->text() == QLatin1String("Servo ON"))
            servoOn = b;
    }
    QVERIFY(servoOn);
    QTRY_VERIFY_WITH_TIMEOUT(servoOn->isEnabled(), Bound);
    servoOn->click();
    const QByteArray poll = literalFrame(PositionPollFrame);
    // Waits for both signs of a steady state: the drive's register shows the servo on, and more
    // than ten position polls have been read. Only then is Gain Tuning added beside the poll.
    QTRY_VERIFY_WITH_TIMEOUT(drive.registerValue(TrialRunRegister::Pn202) == InputWord::ServoOn && drive.countOf(poll) > 10, Bound);
    shell.action("actionGain_Tuning")->trigger();
    auto *gainTuning = shell.window.findChild<GainTuning *>();
    connect(gainTuning, &GainTuning::writeToSerialPort, &context, [&](const QByteArray &frame) { gainFrames.insert(frame); });
    // The initial load has its own sequence of reads. The pace is measured after it, so that
    // polling is compared with polling.
    QTRY_VERIFY_WITH_TIMEOUT(!gainTuning->requestEngine()->isLoading(), Bound);

    // The pace of Gain Tuning's frames the drive read from `fromUs`, a copy written again
    // counted once.
    const auto gainPaceUs = [&](qint64 fromUs) {
        return readPaceUs(drive, fromUs, PaceGaps, [&](const QByteArray &frame) { return gainFrames.contains(frame); }, true, Bound);
    };
    const qint64 before = gainPaceUs(steadyNowUs());
    QVERIFY(before >= 0);
    // Marks where the reports of this outage begin; earlier online reports must not be taken for
    // the loss or the return.
    const int lostFrom = onlineReports.size();
    int gainAnswers = 0;
    // Connected only after the first measurement, so the counter starts at 0 just before the
    // silence and tells whether Gain Tuning gets answers again.
    connect(serial, &SerialPort::handleGaintuning, &context, [&] { ++gainAnswers; });
    drive.fallSilentFor(1500);
    QVERIFY(waitForLoss(drive, onlineReports, lostFrom, Bound));
    // Back once a window is answered again: a run that saw a byte and still failed its
    // probe at the edge of the silence is part of the outage.
    const int answersInTheSilence = gainAnswers;
    // The probe may fail a few times on a loaded machine before the link is back.
    const bool back = QTest::qWaitFor([&] { return onlineReports.last() && gainAnswers > answersInTheSilence; }, 4 * Bound);
    // The last eight frames the drive read, as hex, for the failure message: they show whether the
    // link was still probing or already polling when the wait ran out.
    QStringList lastFrames;
    for (const QByteArray &frame : drive.requests().mid(drive.requests().size() - 8))
        lastFrames.append(QString::fromLatin1(frame.toHex()));
    QVERIFY2(back, qPrintable(QStringLiteral("online reports %1, gain answers %2 (%3 in the silence), the drive read last %4")
                                  .arg(QString::number(onlineReports.mid(lostFrom).size()), QString::number(gainAnswers),
                                       QString::number(answersInTheSilence), lastFrames.join(QLatin1Char(' ')))));
    const int backAt = onlineReports.size();
    const QList<QByteArray> requests = drive.requests();
    // The lists of requests and of their times share one index, so the position of the last probe
    // gives its time. Measuring from there keeps the silence and the failed probes out of the
    // second pace.
    const qint64 probeAnswered = drive.requestTimesUs().value(requests.lastIndexOf(QByteArray::fromHex(ProbeFrame)), -1);
    const qint64 after = gainPaceUs(probeAnswered);
    QVERIFY(after >= 0);
    // The pace is a time per frame, so 0.8 of the speed means 1.25 times the gap: with 8000 us
    // before, up to 10000 us after is accepted.
    QVERIFY2(after <= before / 0.8, qPrintable(QStringLiteral("a frame every %1 us before, every %2 us after").arg(before).arg(after)));
    // Looks only at reports that came after the return: the link must not have dropped again while
    // the second pace was measured.
    QVERIFY(!onlineReports.mid(backAt).contains(false));
    serial->stopLink();
    serial->wait(Bound);
    qunsetenv(SimulatedDriveVariable);
}

void tst_TaskWindows::runningScopeDisablesConflictingActions()
{
    Shell shell;
    shell.action("actionData_Scope")->trigger();
    auto *scope = shell.window.findChild<Scope *>();
    const char *conflicting[] = {"actionParameterEditor", "actionParameter_Monitor", "actionGain_Tuning",
                                 "actionTrial_run", "actionElectroic_cam", "actionMechanical_analysis"};
    // The signal is emitted by hand, so the main window's reaction is tested without a real
    // recording. The same signal with false has to undo everything.
    emit scope->scopeRuning(true);
    for (const char *name : conflicting)
        QVERIFY2(!shell.action(name)->isEnabled(), name);
    for (const char *name : {"actionStatus_Monitor", "actionData_Scope", "actionCommunication"})
        QVERIFY2(shell.action(name)->isEnabled(), name);
    QVERIFY(scopeRunning);
    // This action opens the same Monitor window as the disabled actionParameter_Monitor, so the
    // Monitor stays reachable while the scope runs.
    shell.action("actionStatus_Monitor")->trigger();
    QCOMPARE(shell.windows("Monitor").size(), 1);

    emit scope->scopeRuning(false);
    for (const char *name : conflicting)
        QVERIFY2(shell.action(name)->isEnabled(), name);
    QVERIFY(!scopeRunning);
}

void tst_TaskWindows::monitorBlocksTheWheelOnExistingComboBoxes()
{
    Shell shell;
    // The combo box starts on the middle of three entries, so a wheel step in either direction
    // would change the index.
    auto makeCombo = [&] {
        auto *combo = new QComboBox(shell.window.centralWidget());
        combo->addItems({"a", "b", "c"});
        combo->setCurrentIndex(1);
        return combo;
    };
    // One box exists before the Monitor opens and one is made afterwards. The block is expected on
    // the first only: it covers the boxes found at opening time and does not extend to later ones.
    QComboBox *before = makeCombo();
    shell.action("actionParameter_Monitor")->trigger();
    QComboBox *after = makeCombo();

    auto wheel = [](QComboBox *combo) {
        // One notch downwards, an angle delta of -120, which takes an unblocked box from index 1
        // to 2. sendEvent() delivers it at once and passes through event filters, so the index can
        // be read straight after.
        QWheelEvent event(QPointF(5, 5), combo->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(combo, &event);
        return combo->currentIndex();
    };
    QCOMPARE(wheel(before), 1);
    QVERIFY(wheel(after) != 1);
}

void tst_TaskWindows::maximizedTaskWindowNamesTheMainTitle()
{
    Shell shell;
    shell.action("actionData_Scope")->trigger();
    QMdiSubWindow *scope = shell.windows("Scope").first();
    // While the sub-window is maximized its title stands in brackets behind the main one;
    // showNormal() must bring back the plain title. Both are waited for, as the window state may
    // change with a delay.
    scope->showMaximized();
    QTRY_COMPARE_WITH_TIMEOUT(shell.window.windowTitle(), QStringLiteral("Velmoric V1.0.3 - [Scope]"), 30000);
    scope->showNormal();
    QTRY_COMPARE_WITH_TIMEOUT(shell.window.windowTitle(), QStringLiteral("Velmoric V1.0.3"), 30000);
}

void tst_TaskWindows::cascadeAndTiles()
{
    Shell shell;
    QVERIFY(!shell.action("actionCascade")->isEnabled());
    for (const char *name : {"actionData_Scope", "actionTrial_run", "actionGain_Tuning"})
        shell.action(name)->trigger();
    QVERIFY(shell.action("actionCascade")->isEnabled());
    QVERIFY(shell.action("actionTitle_Vertically")->isEnabled());
    // The list comes in order of creation by default, so index i stands for the i-th window opened
    // in all the position checks below.
    const QList<QMdiSubWindow *> windows = shell.mdi()->subWindowList();

    // Cascaded windows take 85 % of the MDI area each.
    shell.fitMdiArea(QSize(1000, 700));
    shell.action("actionCascade")->trigger();
    for (int i = 0; i < 3; ++i) {
        // Each window is shifted by 20 pixels both ways: (0, 0), (20, 20), (40, 40). The size is
        // 85 % of 1000 x 700, which is 850 x 595.
        QCOMPARE(windows.at(i)->pos(), QPoint(20 * i, 20 * i));
        QCOMPARE(windows.at(i)->size(), QSize(850, 595));
    }

    shell.window.resize(1000, 800);
    QTRY_COMPARE_WITH_TIMEOUT(shell.mdi()->width(), 1000, 30000);
    // Places the windows side by side. Integer division gives 1000 / 3 = 333, so they start at 0,
    // 333 and 666 and one pixel on the right stays free. The height is read from the MDI area
    // because menus and toolbars take part of the 800.
    shell.action("actionTitle_Horizontally")->trigger();
    for (int i = 0; i < 3; ++i)
        QCOMPARE(windows.at(i)->geometry(), QRect(333 * i, 0, 333, shell.mdi()->height()));

    // Stacks the windows at full width. The step is rounded down as well, so up to two pixels at
    // the bottom may stay uncovered.
    shell.action("actionTitle_Vertically")->trigger();
    const int step = shell.mdi()->height() / 3;
    for (int i = 0; i < 3; ++i)
        QCOMPARE(windows.at(i)->geometry(), QRect(0, step * i, 1000, step));
}

void tst_TaskWindows::arrangementStopsAtAMinimizedWindow()
{
    Shell shell;
    for (const char *name : {"actionData_Scope", "actionTrial_run", "actionGain_Tuning"})
        shell.action(name)->trigger();
    const QList<QMdiSubWindow *> windows = shell.mdi()->subWindowList();
    // The middle window is minimized so that there is one window before the stop and one after it.
    // The first is arranged, the minimized one becomes active and stays minimized, and the third
    // keeps the geometry noted here.
    windows.at(1)->showMinimized();
    const QRect third = windows.at(2)->geometry();

    shell.action("actionCascade")->trigger();
    QCOMPARE(windows.at(0)->pos(), QPoint(0, 0));
    QCOMPARE(shell.mdi()->activeSubWindow(), windows.at(1));
    QVERIFY(windows.at(1)->isMinimized());
    QCOMPARE(windows.at(2)->geometry(), third);

    // With every window minimized the arrangement already stops at the first one, so tiling must
    // restore none of them.
    shell.action("actionMinimize_All")->trigger();
    for (QMdiSubWindow *w : windows)
        QVERIFY(w->isMinimized());
    shell.action("actionTitle_Horizontally")->trigger();
    for (QMdiSubWindow *w : windows)
        QVERIFY(w->isMinimized());
}

// The Chinese row makes sure that removal also works when the window carries a translated title.
void tst_TaskWindows::trialRunAsksToBeRemoved_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::newRow("en_US") << EnglishLocale << "Trial Run";
    QTest::newRow("zh_CN") << SimplifiedChineseLocale << "试运行";
}

void tst_TaskWindows::trialRunAsksToBeRemoved()
{
    QFETCH(QString, language);
    QFETCH(QString, title);
    Shell shell(language);
    shell.action("actionTrial_run")->trigger();
    QCOMPARE(shell.windows(title).size(), 1);
    QPointer<TrialRun> trialRun = shell.window.findChild<TrialRun *>();
    // The window only asks; whoever receives the signal has to delete it. The guarded pointer
    // shows when that has happened, which may be after the emit returns.
    emit trialRun->closeTrialRunWindow();
    QTRY_VERIFY_WITH_TIMEOUT(trialRun.isNull(), 30000);
    QVERIFY(shell.windows(title).isEmpty());
    // The surrounding sub-window has to go with its content and must not stay behind as an empty
    // frame.
    QVERIFY(shell.mdi()->subWindowList().isEmpty());
}

// An open Trial Run refuses by itself, a Scope only while it runs. An empty refusal means that the
// close is accepted. The texts are compared letter by letter with what the program shows, so a
// change of wording there has to be made here too.
void tst_TaskWindows::closeIsRefusedWhileTrialRunOrScopeRuns_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("open");
    QTest::addColumn<bool>("scopeRuns");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("Trial Run open") << EnglishLocale << QStringList{"actionTrial_run"} << false << "Warnig"
                                    << "Please close \"Trial Run\" window frist";
    QTest::newRow("Scope running") << EnglishLocale << QStringList{"actionData_Scope"} << true << "Warnig"
                                   << "Please close \"Scope\" window frist";
    QTest::newRow("the first opened is named") << EnglishLocale << QStringList{"actionData_Scope", "actionTrial_run"}
                                               << true << "Warnig" << "Please close \"Scope\" window frist";
    QTest::newRow("stopped Scope does not refuse") << EnglishLocale << QStringList{"actionData_Scope"} << false << ""
                                                   << "";
    QTest::newRow("zh_CN Trial Run open") << SimplifiedChineseLocale << QStringList{"actionTrial_run"} << false
                                          << "提示" << "请先关闭“试运行”窗口";
    QTest::newRow("zh_CN Scope running") << SimplifiedChineseLocale << QStringList{"actionData_Scope"} << true
                                         << "提示" << "请先关闭“示波器”窗口";
    // Opens the two in the opposite order to the English row, so the pair shows that the order of
    // opening decides the name and not a fixed preference for one window.
    QTest::newRow("zh_CN the first opened is named")
        << SimplifiedChineseLocale << QStringList{"actionTrial_run", "actionData_Scope"} << true << "提示"
        << "请先关闭“试运行”窗口";
    QTest::newRow("zh_CN stopped Scope does not refuse") << SimplifiedChineseLocale << QStringList{"actionData_Scope"}
                                                         << false << "" << "";
}

void tst_TaskWindows::closeIsRefusedWhileTrialRunOrScopeRuns()
{
    QFETCH(QString, language);
    QFETCH(QStringList, open);
    QFETCH(bool, scopeRuns);
    QFETCH(QString, title);
    QFETCH(QString, refusal);
    Shell shell(language);
    for (const QString &name : open)
        shell.action(name.toLatin1())->trigger();
    if (scopeRuns)
        emit shell.window.findChild<Scope *>()->scopeRuning(true);

    // Tries both ways out on the same shell, which works because a refused close leaves everything
    // open. An accepted close ends the loop, as the window is then gone from the screen.
    for (const char *how : {"close", "exit"}) {
        // A new recorder for each way, so that exactly one box is expected each time.
        DialogRecorder boxes;
        if (QLatin1String(how) == QLatin1String("close"))
            shell.window.close();
        else
            shell.action("actionExit")->trigger();
        if (refusal.isEmpty()) {
            QVERIFY(!shell.window.isVisible());
            QVERIFY(boxes.messages.isEmpty());
            break;
        }
        QTRY_COMPARE_WITH_TIMEOUT(boxes.messages.size(), 1, 30000);
        QCOMPARE(boxes.messages.first().title, title);
        QCOMPARE(boxes.messages.first().text, refusal);
        QCOMPARE(boxes.messages.first().icon, QMessageBox::Warning);
        QCOMPARE(boxes.messages.first().parent, nullptr);
        QCOMPARE(boxes.messages.first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(shell.window.isVisible());
        QCOMPARE(shell.mdi()->subWindowList().size(), open.size());
    }
}

void tst_TaskWindows::acceptedCloseStopsTheLinkAndSavesTheWindow()
{
    // Stores paths that are not empty, so that the empty values found after the close must have
    // been written by it.
    SettingsFile().setValue(QStringLiteral("SavePath/openFilePath"), QStringLiteral("/somewhere"));
    SettingsFile().setValue(QStringLiteral("SavePath/saveFilePath"), QStringLiteral("/somewhere"));
    SettingsFile().setValue(QStringLiteral("SavePath/savePixmapPath"), QStringLiteral("/somewhere"));
    SimulatedDrive drive;
    Shell shell;
    shell.serial()->getPortName(QStringLiteral("drive (%1)").arg(drive.portName()), SerialPort::UsbRate);
    QTRY_VERIFY_WITH_TIMEOUT(shell.serial()->isRunning(), Bound);
    shell.action("actionGain_Tuning")->trigger();
    QPointer<GainTuning> gainTuning = shell.window.findChild<GainTuning *>();

    QVERIFY(shell.window.close());
    // Asked without waiting: the link thread has to end within close() itself. The task window, in
    // contrast, may be deleted later and is waited for.
    QVERIFY(shell.serial()->isFinished());
    QTRY_VERIFY_WITH_TIMEOUT(gainTuning.isNull(), 30000);
    SettingsFile settings;
    QCOMPARE(settings.value("geometry").toByteArray(), shell.window.saveGeometry());
    for (const char *key : {"SavePath/openFilePath", "SavePath/saveFilePath", "SavePath/savePixmapPath"}) {
        // A missing key would also read as an empty string, so its presence is checked first.
        QVERIFY(settings.contains(key));
        QCOMPARE(settings.value(key).toString(), QString());
    }
}

void tst_TaskWindows::languageRestartEndsAsACloseDoes_data()
{
    QTest::addColumn<QStringList>("open");
    QTest::addColumn<bool>("scopeRuns");
    QTest::addColumn<QString>("refusal"); // empty: the program restarts
    // The warnings come in the language just chosen, and the windows opened before it are
    // still found although their titles are in the old one.
    QTest::newRow("Trial Run open") << QStringList{"actionTrial_run"} << false << "请先关闭“试运行”窗口";
    QTest::newRow("Scope running") << QStringList{"actionData_Scope"} << true << "请先关闭“示波器”窗口";
    QTest::newRow("nothing open") << QStringList{} << false << "";
    QTest::newRow("stopped Scope and Gain Tuning") << QStringList{"actionData_Scope", "actionGain_Tuning"} << false
                                                   << "";
}

// The restart after a language choice refuses as the close does, and otherwise stops the
// link, closes the task windows and stores where the window was before the new program starts.
void tst_TaskWindows::languageRestartEndsAsACloseDoes()
{
    QFETCH(QStringList, open);
    QFETCH(bool, scopeRuns);
    QFETCH(QString, refusal);
    // Removes what earlier tests may have stored; the key's presence afterwards then tells whether
    // this run saved the geometry.
    SettingsFile().remove(QStringLiteral("geometry"));
    SimulatedDrive drive;
    Shell shell;
    shell.serial()->getPortName(QStringLiteral("drive (%1)").arg(drive.portName()), SerialPort::UsbRate);
    QTRY_VERIFY_WITH_TIMEOUT(shell.serial()->isRunning(), Bound);
    for (const QString &name : open)
        shell.action(name.toLatin1())->trigger();
    if (scopeRuns)
        emit shell.window.findChild<Scope *>()->scopeRuning(true);
    // The raw pointer is kept only to set the callback. Ownership passes to the main window with
    // setLauncher() below, so it must not be deleted here.
    auto *launcher = new RecordingLauncher(&shell.launches);
    // State at the very moment the new program is launched. Looking after the test's wait would
    // not show whether the link, the windows and the settings were dealt with before the launch or
    // after it. The -1 stands for a callback that never ran.
    struct AtLaunch {
        QByteArray geometry;
        bool linkEnded = false;
        int taskWindows = -1;
    } atLaunch;
    launcher->onStartDetached = [&](const ToolCommand &) {
        atLaunch = {SettingsFile().value(QStringLiteral("geometry")).toByteArray(), shell.serial()->isFinished(),
                    int(shell.mdi()->subWindowList().size())};
    };
    shell.window.setLauncher(std::unique_ptr<Launcher>(launcher));

    DialogRecorder boxes;
    shell.action("actionSimplified_Chinese")->trigger();
    // Waits for the boxes this case shows; a box a loaded machine adds (the link's own
    // notices) is named, not counted.
    QTRY_VERIFY_WITH_TIMEOUT(boxes.texts().contains(QStringLiteral("语言发生了改变。")), Bound);
    if (!refusal.isEmpty()) {
        QTRY_VERIFY_WITH_TIMEOUT(boxes.texts().contains(refusal), Bound);
        const DialogRecorder::Message box = boxes.messages.at(boxes.texts().indexOf(refusal));
        QCOMPARE(box.title, QStringLiteral("提示"));
        QCOMPARE(box.icon, QMessageBox::Warning);
        // A refusal must leave everything as it was: nothing launched, the link still running, the
        // same number of windows open and no geometry stored.
        QVERIFY(shell.launches.isEmpty());
        QVERIFY(shell.serial()->isRunning());
        QCOMPARE(shell.mdi()->subWindowList().size(), open.size());
        QVERIFY(!SettingsFile().contains(QStringLiteral("geometry")));
        nameOtherBoxes(boxes, {QStringLiteral("语言发生了改变。"), refusal});
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(shell.launches.size(), 1, Bound);
    // The program restarts itself from the same executable, detached so that the new process can
    // outlive the old one.
    QCOMPARE(shell.launches.first().command.program, QCoreApplication::applicationFilePath());
    QVERIFY(shell.launches.first().detached);
    QCOMPARE(atLaunch.geometry, shell.window.saveGeometry());
    QVERIFY(atLaunch.linkEnded);
    QCOMPARE(atLaunch.taskWindows, 0);
    nameOtherBoxes(boxes, {QStringLiteral("语言发生了改变。")});
}

// Four rows, two answers for each starting language. The Trial Run is open in all of them, so Ok
// leads to the refusal and Cancel never gets that far.
void tst_TaskWindows::languageNotRestartedLeavesNothingBehind_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QByteArray>("choice");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QString>("title"); // of the Trial Run in the language started in
    QTest::addColumn<QString>("prompt"); // in the language chosen
    for (const QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::Ok}) {
        // Ok: the open Trial Run refuses the restart.
        const char *how = answer == QMessageBox::Ok ? "refused" : "declined";
        QTest::addRow("en_US, %s", how) << EnglishLocale << QByteArray("actionSimplified_Chinese") << answer
                                        << "Trial Run" << "语言发生了改变。";
        QTest::addRow("zh_CN, %s", how) << SimplifiedChineseLocale << QByteArray("actionEnglish") << answer
                                        << "试运行" << "The language has been modified.";
    }
}

// A language choice without its restart puts back the stored language and the translation,
// without asking again; the task windows are still found and removed.
void tst_TaskWindows::languageNotRestartedLeavesNothingBehind()
{
    QFETCH(QString, language);
    QFETCH(QByteArray, choice);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QString, title);
    QFETCH(QString, prompt);
    Shell shell(language);
    shell.action("actionTrial_run")->trigger();
    QPointer<TrialRun> trialRun = shell.window.findChild<TrialRun *>();
    QVERIFY(trialRun);

    DialogRecorder boxes;
    boxes.answer = answer;
    shell.action(choice.constData())->trigger();
    // Counts the language question by its Ok and Cancel pair. The refusal and other notices may
    // add boxes, so the total number would not tell whether the question was asked twice.
    const auto prompts = [&boxes] {
        int count = 0;
        for (const DialogRecorder::Message &message : qAsConst(boxes.messages))
            count += message.buttons == (QMessageBox::Ok | QMessageBox::Cancel) ? 1 : 0;
        return count;
    };
    QTRY_COMPARE_WITH_TIMEOUT(prompts(), 1, Bound);
    QVERIFY(boxes.texts().contains(prompt));
    const auto refused = [&boxes] {
        return std::any_of(boxes.messages.cbegin(), boxes.messages.cend(),
                           [](const DialogRecorder::Message &message) { return message.icon == QMessageBox::Warning; });
    };
    // With Ok the warning comes after the question, and the language is put back on that path, so
    // the test must not go on before the warning has appeared.
    if (answer == QMessageBox::Ok)
        QTRY_VERIFY_WITH_TIMEOUT(refused(), Bound);
    // The change that puts the translation back has been delivered.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(prompts(), 1);
    QCOMPARE(SettingsFile().value(QStringLiteral("Language/Language")).toString(), language);
    // Asks the installed translators directly, so this shows the active translation whatever the
    // open windows display.
    QCOMPARE(QCoreApplication::translate("MainWindow", "Trial Run"), title);
    QVERIFY(shell.launches.isEmpty());

    // Opening the Trial Run again must activate the one from before the language choice: one
    // instance, and the same pointer. A search that lost it would create a second window here.
    shell.action("actionTrial_run")->trigger();
    QCOMPARE(shell.window.findChildren<TrialRun *>().size(), 1);
    QCOMPARE(shell.mdi()->activeSubWindow()->widget(), trialRun.data());
    emit trialRun->closeTrialRunWindow();
    QTRY_VERIFY_WITH_TIMEOUT(trialRun.isNull(), Bound);
    QVERIFY(shell.mdi()->subWindowList().isEmpty());
}

void tst_TaskWindows::helpAndCalculator()
{
    Shell shell;
    shell.action("actionSoftware_Guide")->trigger();
    QCOMPARE(shell.launches.size(), 1);
    QVERIFY(shell.launches.first().detached);
    QCOMPARE(shell.launches.first().command.arguments,
             QStringList{QCoreApplication::applicationDirPath() + QStringLiteral("/ServoHelp.CHM")});
    // The viewer program is taken from the same helper with an empty path, so the test does not
    // fix which program that is.
    QCOMPARE(shell.launches.first().command.program, helpViewerCommand(QString()).program);

    shell.action("actionCalculation")->trigger();
    QCOMPARE(shell.launches.size(), 2);
    QVERIFY(!shell.launches.at(1).detached);
    QCOMPARE(shell.launches.at(1).command.program, QString::fromLatin1(RecordingLauncher::StandInCalculator));
    const qint64 first = shell.launches.at(1).processId;
    // Signal 0 sends nothing and only asks whether the process exists. The check on the id comes
    // first because kill() gives 0 and negative ids a different meaning, that of process groups.
    QVERIFY(first > 0 && ::kill(pid_t(first), 0) == 0);

    // A second use ends the calculator started before and starts a new one.
    shell.action("actionCalculation")->trigger();
    QCOMPARE(shell.launches.size(), 3);
    QVERIFY(shell.launches.at(2).processId != first);
    // -1 here means that the first calculator has not only ended but also been waited for, since
    // an ended process that nobody has collected still counts as existing.
    QCOMPARE(::kill(pid_t(first), 0), -1);

    // A calculator still open outlives the main window; end it here so the test leaves nothing.
    shell.launches.last().process->kill();
    QVERIFY(shell.launches.last().process->waitForFinished(5000));
}

QTEST_MAIN(tst_TaskWindows)
#include "tst_taskwindows.moc"
