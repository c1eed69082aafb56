/*
 * Tests the monitor window from outside: what it sends, which page signals an answer raises and
 * what the pages then show. Some tests build a WindowOnDrive, where requests go through the link
 * to a simulated drive and both directions are logged in one event list; others build the window
 * without a link and call its slots themselves. A test on the drive typically notes the size of
 * the log, acts, and then looks only at later events. The flags captureFillsLine, linkOnRs485 and
 * linkOpen outlive a window, so they have to be put back after a test that changes them.
 */
#include "alarm_error.h"
#include "control_run.h"
#include "di_do_datastatus.h"
#include "faulthistory.h"
#include "frames.h"
#include "io_control.h"
#include "linkfixture.h"
#include "monitordrive.h"
#include "monitorlanguage.h"
#include "monitorframes.h"
#include "parameter_monitor.h"
#include "parameter_status.h"

#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Far above what any wait here takes, on a machine however busy.
constexpr int BoundMs = 60000;

// Entries count from 1, as the tests speak of the first to the fifteenth block: poll(1) is the
// read for index 0 of the poll list. An entry of 0 or one past the end breaks the precondition of
// at().
QByteArray poll(int entry)
{
    return monitorReadFrame(monitorPollList().at(entry - 1));
}

// These two texts are compared word for word with what the dialogs show, so a change of wording in
// the window has to be made here too.
const QString CaptureFillsTheLine = QStringLiteral("The capture fills the RS-485 line: stop the Scope to move the motor.");
const QString StartNotConfirmed = QStringLiteral("The drive did not confirm the command: the forced inputs have been switched off.");

// Every page signal of the window as "<signal> <hex> <address>", in emission order.
QStringList *logPageSignals(Parameter_Monitor &window, QObject *context)
{
    // The log lives on the heap because the slots below go on writing to it after this function
    // has returned. It belongs to the context object: the caller must neither delete it nor read
    // it once the context is gone.
    auto *log = new QStringList;
    // Makes one slot per signal name. The returned lambda copies the two pointers, so the name has
    // to outlive the connection; the string literals passed below do.
    auto add = [log](const char *name) {
        return [log, name](const QByteArray &data, int address) {
            // The data is in hex but the address in decimal: register 0x25F5 holding 3 is logged
            // as "Parameter 0003 9717".
            log->append(QStringLiteral("%1 %2 %3").arg(QLatin1String(name), QLatin1String(data.toHex())).arg(address));
        };
    };
    QObject::connect(&window, &Parameter_Monitor::ParameterSignal, context, add("Parameter"));
    QObject::connect(&window, &Parameter_Monitor::DIDOStatusSignal, context, add("DIDOStatus"));
    QObject::connect(&window, &Parameter_Monitor::DIDOFunctionSignal, context, add("DIDOFunction"));
    QObject::connect(&window, &Parameter_Monitor::AlarmErrorSignal, context, add("AlarmError"));
    QObject::connect(&window, &Parameter_Monitor::io_DIDOFuncSignal, context, add("io_DIDOFunc"));
    // This signal carries the whole answer frame and no address, so its lines have one part less
    // than the others.
    QObject::connect(&window, &Parameter_Monitor::FaultHistorySignal, context, [log](const QByteArray &data) {
        log->append(QStringLiteral("FaultHistory %1").arg(QLatin1String(data.toHex())));
    });
    // With the context as receiver the connections above end when it is destroyed, so nothing can
    // write to the log after this delete.
    QObject::connect(context, &QObject::destroyed, [log] { delete log; });
    return log;
}

} // namespace

// The window on the link and the simulated drive, with every send and every answer
// logged with the time it happened. The log sees an answer before the window does.
class WindowOnDrive : public QObject
{
public:
    // One entry of the log. Sends and answers share a single list, so their order can be checked
    // by index, and the index of an event stays valid because the list only grows.
    struct Event {
        bool sent; // else an answer
        QByteArray frame;
        qint64 atMs;
    };
    // The window is built with a pointer to this link, so the fixture has to outlive it.
    LinkFixture fixture;
    QElapsedTimer clock;
    QList<Event> events;
    Parameter_Monitor *window = nullptr;
    QStringList *pageSignals = nullptr;

    // Brings everything up in a fixed order. The link's times and the drive's registers are set
    // before the fixture starts, and the window is made only once the link is open, so that its
    // first poll finds a drive to answer it.
    explicit WindowOnDrive(const MonitorTimes &times = generousMonitorTimes(), const LinkTimes &linkTimes = generousLinkTimes())
    {
        fixture.link.setTimes(linkTimes);
        numberMonitorRegisters(fixture.drive);
        fixture.start();
        QTRY_VERIFY_WITH_TIMEOUT(linkOpen, BoundMs);
        // Connected before the window's own slot, because slots run in the order of connection.
        // The window may send its next request while it handles an answer; with the order reversed
        // that send would be logged ahead of the answer that caused it.
        connect(&fixture.link, &SerialPort::handleParameterMonitor, this,
                [this](const QByteArray &answer) { events.append({false, answer, clock.elapsed()}); });
        // Started before the window exists, so the time logged for the first poll covers the whole
        // delay the window waits before it.
        clock.start();
        window = new Parameter_Monitor(&fixture.link, nullptr, times);
        // The send is logged before the link receives it, so an answer can't come ahead of its
        // request in the log.
        connect(window, &Parameter_Monitor::writeToSerialPort, this,
                [this](const QByteArray &frame) { events.append({true, frame, clock.elapsed()}); });
        connect(window, &Parameter_Monitor::writeToSerialPort, &fixture.link, &SerialPort::writeSlot);
        connect(&fixture.link, &SerialPort::handleParameterMonitor, window, &Parameter_Monitor::handleParameterMonitor);
        // The history has a slot of its own in the window. Its answer still counts as an event,
        // since the tests find it among those of handleParameterMonitor.
        connect(&fixture.link, &SerialPort::handlefault, window, &Parameter_Monitor::handleFalutHistory);
        pageSignals = logPageSignals(*window, this);
        window->show();
    }

    // The window goes first, while the link it points to and the lists its signals write to are
    // still there. Members are destroyed only after this body.
    ~WindowOnDrive() override { delete window; }

    // fromEvent is an index into events, not a number of sends. Tests store events.size() before
    // an action and pass it here to see only what was sent afterwards.
    QList<QByteArray> sends(int fromEvent = 0) const
    {
        QList<QByteArray> frames;
        for (int i = fromEvent; i < events.size(); ++i) {
            if (events.at(i).sent)
                frames.append(events.at(i).frame);
        }
        return frames;
    }

    // Runs the event loop until the frame has been sent at least that many times since fromEvent.
    // Sends already logged count too, so it may return at once. Waiting for poll(1) twice means
    // that a whole cycle lies between the two: every block has been asked for and answered.
    bool waitForSends(const QByteArray &frame, int times, int fromEvent = 0)
    {
        return QTest::qWaitFor([&] { return sends(fromEvent).count(frame) >= times; }, BoundMs);
    }

    // The result is an index into the whole event list, also when the search starts later, so it
    // can be compared with other indexes or passed on as fromEvent. It is -1 when the frame was
    // not sent.
    int indexOfSend(const QByteArray &frame, int fromEvent = 0) const
    {
        for (int i = fromEvent; i < events.size(); ++i) {
            if (events.at(i).sent && events.at(i).frame == frame)
                return i;
        }
        return -1;
    }
};

class tst_Parameter_Monitor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tabsAndPagesArePlaced();
    void smallWindowScrollsAroundTheSmallestTabSize();
    void cycleOnThePseudoTerminal();
    void secondTabReadsTheHistoryOnceAndReturnRestarts();
    void togglingDuringThePauseGivesOneFirstEntry();
    void answersReachThePagesInOrder();
    void historyReachesItsPageOnce_data();
    void historyReachesItsPageOnce();
    void malformedAnswersEmitNothing_data();
    void malformedAnswersEmitNothing();
    void pageRequestsReachTheWire();
    void statusPagesShowTheDrive_data();
    void statusPagesShowTheDrive();
    void historyTabShowsTheDrivesHistory_data();
    void historyTabShowsTheDrivesHistory();
    void faultIsShownAndReset();
    void servoSwitchesThroughTheInputPage();
    void readFillsTheMethodTab();
    void readWaitsForALateStep();
    void forcingNotAppliedIsShownOff_data();
    void forcingNotAppliedIsShownOff();
    void stopNoteFollowsTheLink_data();
    void stopNoteFollowsTheLink();
    void waitingNoteShowsValuesAreNotLive();

    void cleanup();

private:
    // The working directory for the whole run, deleted together with the test object.
    QTemporaryDir dir;
};

void tst_Parameter_Monitor::initTestCase()
{
    initResources();
    // Checked before the change of directory, since an invalid temporary directory has no usable
    // path. Files written under relative names then stay out of the directory the test was started
    // from.
    QVERIFY(dir.isValid());
    QDir::setCurrent(dir.path());
    MonitorLanguage(QStringLiteral("en_US"));
}

void tst_Parameter_Monitor::tabsAndPagesArePlaced()
{
    Parameter_Monitor window(nullptr);
    QCOMPARE(window.windowTitle(), QStringLiteral("Monitor"));
    QTabWidget *tabs = window.tabWidget();
    QCOMPARE(window.widget(), tabs);
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Parameter Monitor"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Fault History"));
    QVERIFY(qobject_cast<FaultHistory *>(tabs->widget(1)));
    auto *grid = qobject_cast<QGridLayout *>(tabs->widget(0)->layout());
    QVERIFY(grid);
    // Gives a page's place as row, column, row span and column span. {0, 2, 2, 1} is thus the
    // third column, starting in the top row and two rows high, beside the two pages stacked in
    // column 1.
    auto cellOf = [grid](QWidget *page) {
        int row, column, rowSpan, columnSpan;
        grid->getItemPosition(grid->indexOf(page), &row, &column, &rowSpan, &columnSpan);
        return QList<int>{row, column, rowSpan, columnSpan};
    };
    QCOMPARE(cellOf(window.findChild<Parameter_Status *>()), (QList<int>{0, 1, 1, 1}));
    QCOMPARE(cellOf(window.findChild<Control_Run *>()), (QList<int>{1, 1, 1, 1}));
    QCOMPARE(cellOf(window.findChild<io_control *>()), (QList<int>{0, 2, 2, 1}));
}

void tst_Parameter_Monitor::smallWindowScrollsAroundTheSmallestTabSize()
{
    Parameter_Monitor window(nullptr);
    window.show();
    window.resize(700, 600);
    // 850 x 600, or more where the pages' texts need it.
    QTRY_COMPARE_WITH_TIMEOUT(window.tabWidget()->size(), QSize(850, 600).expandedTo(window.tabWidget()->minimumSizeHint()), 30000);
    // Below the smallest size the scroll area must not resize the tabs: they keep their size and
    // the window scrolls over them. Above it the tabs follow the viewport, which the rest of the
    // test checks.
    QVERIFY(!window.widgetResizable());
    // The frame takes its width on both sides, so the viewport is smaller than the window by twice
    // that. With a frame of 1 pixel, a window 1000 wide leaves 998 for the tabs. Without this
    // allowance a window of just the minimum size would still scroll.
    const int frames = 2 * window.frameWidth();
    window.resize(QSize(1000, 700).expandedTo(window.tabWidget()->minimumSizeHint() + QSize(frames, frames)));
    QTRY_VERIFY_WITH_TIMEOUT(window.widgetResizable(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(window.tabWidget()->size(), window.viewport()->size(), 30000);
}

void tst_Parameter_Monitor::cycleOnThePseudoTerminal()
{
    WindowOnDrive run;
    // The second poll(2) proves that the first cycle is complete and the next has begun, so the
    // list holds at least the 31 events read below.
    QVERIFY(run.waitForSends(poll(2), 2));
    const QList<WindowOnDrive::Event> &events = run.events;
    // The first poll waits for the whole first shot.
    QVERIFY(events.first().sent);
    QVERIFY2(events.first().atMs >= MonitorTimes().firstShotMs, qPrintable(QString::number(events.first().atMs)));
    // One request per answer: sends and answers alternate, the fifteen blocks in order.
    for (int entry = 1; entry <= 16; ++entry) {
        // Sends sit at even indexes and answers at odd ones: entry 1 is sent at 0 and answered at
        // 1, entry 15 at 28 and 29. Entry 16 is event 30, the first block again, which shows that
        // the list starts over after the fifteenth.
        const WindowOnDrive::Event &send = events.at(2 * (entry - 1));
        QVERIFY(send.sent);
        QCOMPARE(send.frame.toHex(), poll(entry == 16 ? 1 : entry).toHex());
        if (entry < 16)
            QVERIFY(!events.at(2 * entry - 1).sent);
    }
    // Event 29 is the answer to the fifteenth block and event 30 the first send of the next cycle,
    // so their distance is the pause between two cycles.
    const qint64 silenceMs = events.at(30).atMs - events.at(29).atMs;
    QVERIFY2(silenceMs >= MonitorTimes().cyclePauseMs, qPrintable(QString::number(silenceMs)));
}

void tst_Parameter_Monitor::secondTabReadsTheHistoryOnceAndReturnRestarts()
{
    WindowOnDrive run;
    QTabWidget *tabs = run.window->tabWidget();
    QVERIFY(run.waitForSends(poll(5), 1));
    // The wait may already have seen the fifth answer and the sixth request go out.
    const int switched = run.events.size();
    // If the last event is a send, its answer is still due and will be logged after the switch.
    const bool inFlight = run.events.last().sent;
    tabs->setCurrentIndex(1);
    // The answer to the request in flight still comes, then the history's; nothing follows.
    QTRY_VERIFY_WITH_TIMEOUT(run.pageSignals->filter("FaultHistory").size() == 1, BoundMs);
    // With a request in flight three events follow: its answer, the history read and the answer to
    // that. Otherwise it is only the last two.
    QTRY_COMPARE_WITH_TIMEOUT(run.events.size() - switched, inFlight ? 3 : 2, BoundMs);
    // A read (function 03) of ten registers from 0x2352, and the only thing sent since the switch.
    QCOMPARE(run.sends(switched), (QList<QByteArray>{framed("01032352000a")}));
    const int returned = run.events.size();
    // Taken before the tab changes, so the measured delay can only come out too long, never too
    // short, and a restart that comes too early can't pass.
    const qint64 returnedAt = run.clock.elapsed();
    tabs->setCurrentIndex(0);
    QVERIFY(run.waitForSends(poll(1), 1, returned));
    const int restart = run.indexOfSend(poll(1), returned);
    // The very next event has to be the first block: the cycle starts over and does not go on with
    // the block that followed when the tab was left.
    QCOMPARE(restart, returned);
    const qint64 delayMs = run.events.at(restart).atMs - returnedAt;
    QVERIFY2(delayMs >= MonitorTimes().restartMs, qPrintable(QString::number(delayMs)));
}

void tst_Parameter_Monitor::togglingDuringThePauseGivesOneFirstEntry()
{
    WindowOnDrive run;
    QVERIFY(run.waitForSends(poll(15), 1));
    // After the fifteenth answer a running poll timer means the pause between cycles. No event
    // loop runs between the two tab changes below, so the window sees both before any answer or
    // timer.
    QTRY_VERIFY_WITH_TIMEOUT(run.window->requestCycle()->pollTimer->isActive(), BoundMs);
    const int toggled = run.events.size();
    run.window->tabWidget()->setCurrentIndex(1);
    run.window->tabWidget()->setCurrentIndex(0);
    QVERIFY(run.waitForSends(poll(3), 1, toggled));
    // The history is still read although its tab is already left again. Then poll(1) comes once:
    // if both the old pause and the restart led to a first entry, it would show up twice in these
    // four sends.
    QCOMPARE(run.sends(toggled).mid(0, 4), (QList<QByteArray>{framed("01032352000a"), poll(1), poll(2), poll(3)}));
}

void tst_Parameter_Monitor::answersReachThePagesInOrder()
{
    WindowOnDrive run;
    // Values for 0x25F5 to 0x25F8, which are the addresses 9717 to 9720 in the log. The other
    // registers were numbered by the fixture and hold their own address, so a logged value also
    // tells which register it came from.
    const quint16 states[] = {0x0003, 0x0000, 0x0005, 0x0000};
    for (int i = 0; i < 4; ++i)
        run.fixture.drive.setRegister(quint16(0x25F5 + i), states[i]);
    // By the second poll(1) the answers of a whole cycle have passed through the window.
    QVERIFY(run.waitForSends(poll(1), 2));
    const QStringList &log = *run.pageSignals;
    const int first = log.indexOf("DIDOStatus 0003 9717");
    QVERIFY(first >= 0);
    // Eight neighbouring lines are compared, so the test fixes the order too: each state goes to
    // its special page first and to the quantity list right after, with nothing in between.
    QCOMPARE(log.mid(first, 8), (QStringList{"DIDOStatus 0003 9717", "Parameter 0003 9717", "DIDOStatus 0000 9718",
                                            "Parameter 0000 9718", "AlarmError 0005 9719", "Parameter 0005 9719",
                                            "AlarmError 0000 9720", "Parameter 0000 9720"}));
    // Words and pairs: the all-pairs block, the mixed Pn-F80 block and a function block.
    for (const char *expected : {"Parameter 25e325e4 9699", "Parameter 25eb25ec 9707", "Parameter 262c 9772",
                                 "Parameter 262d262e 9773", "Parameter 262f 9775", "Parameter 2631 9777",
                                 "DIDOFunction 20d5 8405", "io_DIDOFunc 20d5 8405"})
        QVERIFY2(log.contains(QLatin1String(expected)), expected);
    // One function register serves two pages, and both signals are raised for it directly one
    // after the other.
    QVERIFY(log.indexOf("DIDOFunction 20d5 8405") + 1 == log.indexOf("io_DIDOFunc 20d5 8405"));
    QCOMPARE(log.filter(" 9774").size(), 0); // the low word of a pair is no quantity of its own
}

void tst_Parameter_Monitor::historyReachesItsPageOnce_data()
{
    QTest::addColumn<int>("tab");
    QTest::newRow("second tab") << 1;
    QTest::newRow("first tab") << 0;
}

void tst_Parameter_Monitor::historyReachesItsPageOnce()
{
    QFETCH(int, tab);
    WindowOnDrive run;
    QVERIFY(run.waitForSends(poll(2), 1));
    // Back on the first tab before the history's answer comes, it is answered there.
    run.window->tabWidget()->setCurrentIndex(1);
    // No event loop runs between the two switches, so the history's answer can't have come yet and
    // finds the first tab showing.
    if (tab == 0)
        run.window->tabWidget()->setCurrentIndex(0);
    // Builds the answer expected from the numbered registers: the count 0x14 for ten registers,
    // then 2352, 2353 and so on up to 235b, each its own address.
    QByteArray history = "010314";
    for (int i = 0; i < 10; ++i)
        history += QByteArray::number(0x2352 + i, 16);
    const QString expected = QStringLiteral("FaultHistory ") + QLatin1String(framed(history.constData()).toHex());
    QTRY_COMPARE_WITH_TIMEOUT(run.pageSignals->filter("FaultHistory"), QStringList{expected}, BoundMs);
    // Once: later answers have come and gone and brought no second copy.
    run.window->tabWidget()->setCurrentIndex(0);
    const int later = run.events.size();
    // Two more first blocks enclose a full cycle of ordinary answers, time enough for a second
    // copy to show up.
    QVERIFY(run.waitForSends(poll(1), 2, later));
    QCOMPARE(run.pageSignals->filter("FaultHistory").size(), 1);
}

void tst_Parameter_Monitor::malformedAnswersEmitNothing_data()
{
    // The rows are tried against the first poll, which asks for seven registers and so expects the
    // count 0x0e. The second column tells whether the window may take the answer as the end of
    // that request and send the next one.
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("answersTheRequest");
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("one byte") << QByteArray::fromHex("01") << false;
    QTest::newRow("head only") << QByteArray::fromHex("0103") << false;
    QTest::newRow("count beyond the frame") << framed("0103ff0001") << false;
    QTest::newRow("count 0xE0, short") << framed("0103e000010002") << false;
    // The count 0x0c agrees with its own frame but gives six registers instead of seven; the next
    // row gives eight. Both are sound frames that answer some other request.
    QTest::newRow("count short of the request") << framed("01030c000100020003000400050006") << false;
    QTest::newRow("count above the request") << framed("01031000010002000300040005000600070008") << false;
    // An exception repeats the function code with the top bit set. 0x90 belongs to function 0x10,
    // while a refused read comes back as 0x83, as in the last row.
    QTest::newRow("exception of another function") << framed("019002") << false;
    QTest::newRow("write echo") << framed("0106e0c8ffff") << false;
    QTest::newRow("count right, frame longer") << framed("01030e0001000200030004000500060007ffff") << false;
    // An exception answers the read, so the cycle goes on, but it is no data.
    QTest::newRow("exception") << framed("018302") << true;
}

void tst_Parameter_Monitor::malformedAnswersEmitNothing()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, answersTheRequest);
    Parameter_Monitor window(nullptr);
    // Declared after the window and therefore destroyed before it, so the log is disconnected
    // while the window still exists.
    QObject context;
    const QStringList *log = logPageSignals(window, &context);
    QSignalSpy sends(&window, &Parameter_Monitor::writeToSerialPort);
    // The window has to have a request open first, otherwise there would be nothing for the answer
    // to be checked against.
    QVERIFY(sends.wait(BoundMs));
    QCOMPARE(sends.first().first().toByteArray(), poll(1));

    window.handleParameterMonitor(answer);
    // The same bytes are tried on the history's slot, which must not raise a signal for them
    // either.
    window.handleFalutHistory(answer);
    QVERIFY(log->isEmpty());
    // The window sends from inside the slot and no event loop runs in between, so the number is
    // exact: a second send means the exception has closed the first request.
    QCOMPARE(sends.size(), answersTheRequest ? 2 : 1);
    if (answersTheRequest)
        return;

    // The request still waits for its own answer, which is used whole.
    window.handleParameterMonitor(framed("01030e0001000200030004000500060007"));
    // Seven registers give seven lines, the first for address 9692 (0x25DC). The refused bytes
    // have left nothing behind that would shift or lengthen this answer.
    QCOMPARE(log->size(), 7);
    QCOMPARE(log->first(), QStringLiteral("Parameter 0001 9692"));
    QCOMPARE(sends.size(), 2);
}

void tst_Parameter_Monitor::pageRequestsReachTheWire()
{
    MonitorTimes times = generousMonitorTimes();
    // Writes wait for the end of a cycle, so a short pause keeps the test quick.
    times.cyclePauseMs = 20;
    WindowOnDrive run(times);
    auto *io = run.window->findChild<io_control *>();
    auto *control = run.window->findChild<Control_Run *>();
    QVERIFY(run.waitForSends(poll(1), 1));
    emit io->DIfunctionChangedSignal(2, 27);
    // Input 2 counts from 0, so the register is 0xE0D3 + 2 = 0xE0D5. The function number keeps its
    // decimal digits as hex digits: 27 is written as 0x0027, not as 0x001B.
    QVERIFY(run.waitForSends(framed("0106e0d50027"), 1));
    emit control->LineEditChangedSignal(7, -300);
    // A field that fits one register uses function 06, with -300 as 65536 - 300 = 0xFED4.
    QVERIFY(run.waitForSends(framed("0106e1f5fed4"), 1));
    emit control->LineEditChangedSignal(0, -1);
    // This field is 32 bits wide, so it needs function 0x10 with two registers in one frame, and
    // -1 fills both words with ffff.
    QVERIFY(run.waitForSends(framed("0110e13a000204ffffffff"), 1));
    // Only the last write has to be waited for. The two before it were sent earlier, so the drive
    // has them by then.
    QTRY_COMPARE_WITH_TIMEOUT(run.fixture.drive.registerValue(0xE13A), quint16(0xFFFF), BoundMs);
    QCOMPARE(run.fixture.drive.registerValue(0xE1F5), quint16(0xFED4));
    QCOMPARE(run.fixture.drive.registerValue(0xE0D5), quint16(0x0027));
}

void tst_Parameter_Monitor::statusPagesShowTheDrive_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("voltage");
    QTest::addColumn<QString>("son");
    QTest::addColumn<QString>("home");
    QTest::newRow("English") << "en_US" << "310.90" << "Enabled Servo" << "Origin return finish";
    QTest::newRow("Simplified Chinese") << "zh_CN" << "310.90" << "伺服使能" << "原点回归完成";
}

void tst_Parameter_Monitor::statusPagesShowTheDrive()
{
    QFETCH(QString, language);
    QFETCH(QString, voltage);
    QFETCH(QString, son);
    QFETCH(QString, home);
    // Declared before the window, so the language is chosen when the pages are built and the
    // object is destroyed only after them.
    MonitorLanguage inLanguage(language);
    WindowOnDrive run;
    QTableWidget *quantities = run.window->findChild<Parameter_Status *>()->quantityTable();
    auto *states = run.window->findChild<DI_DO_DataStatus *>();
    // Finds the row by its code in column 0 and returns the text of column 3. A missing code gives
    // a text that matches no expected value, so the comparison fails with a readable message.
    auto valueOf = [quantities](const QString &code) {
        for (int row = 0; row < quantities->rowCount(); ++row) {
            if (quantities->item(row, 0)->text() == code)
                return quantities->item(row, 3)->text();
        }
        return QStringLiteral("no row");
    };
    auto isGreen = [](QTableWidget *table, int row) {
        return table->item(row, 3)->foreground().color() == QColor(QStringLiteral("#00FF00"));
    };

    // Two rounds with different values: the second fails if a page keeps what it showed in the
    // first instead of following the drive.
    for (int step = 0; step < 2; ++step) {
        SimulatedDrive &drive = run.fixture.drive;
        const int from = run.events.size();
        // 0xFFFE has to be read as signed and shown as -2; 0x0064 is plain 100.
        drive.setRegister(0x25DC, step ? 0x0064 : 0xFFFE); // Pn-F00
        drive.setRegister(0x25F3, 3109);                   // Pn-F23 in 0.1 V
        drive.setRegister(0x25F9, 0);                      // Pn-F29, high word
        drive.setRegister(0x25FA, 7);
        // Bit n belongs to table row n. 0x0005 sets bits 0 and 2, hence rows 0 and 2, and 0x8000
        // sets only bit 15, the last row.
        drive.setRegister(0x25F5, step ? 0x8000 : 0x0005); // DI states
        drive.setRegister(0x25F6, step ? 0x0000 : 0xFFFF); // DO states
        // The function is still shown as SON with the high byte set to 01, so the low byte is what
        // names it.
        drive.setRegister(0x20D3, step ? 0x0000 : 0x0101); // DI1 function
        drive.setRegister(0x20F6, 0x0013);                 // DO16 function
        // The cycle that starts after the change shows all of it.
        QVERIFY(run.waitForSends(poll(1), 2, from));
        QCOMPARE(valueOf(QStringLiteral("Pn-F00")), step ? QStringLiteral("100") : QStringLiteral("-2"));
        QCOMPARE(valueOf(QStringLiteral("Pn-F23")), voltage);
        // The same raw value 7 is shown unscaled in English and with the factor 0.01 in Chinese.
        QCOMPARE(valueOf(QStringLiteral("Pn-F29")), language == QLatin1String("zh_CN") ? QStringLiteral("0.07") : QStringLiteral("7"));
        QCOMPARE(valueOf(QStringLiteral("Pn-F25")), step ? QStringLiteral("8000") : QStringLiteral("0005"));
        QCOMPARE(isGreen(states->inputTable(), 0), step == 0);
        QCOMPARE(isGreen(states->inputTable(), 2), step == 0);
        QCOMPARE(isGreen(states->inputTable(), 15), step == 1);
        QCOMPARE(isGreen(states->outputTable(), 7), step == 0);
        QCOMPARE(states->inputTable()->item(0, 1)->text(), step ? QStringLiteral("NULL") : QStringLiteral("SON"));
        // The description is only compared in the round where DI1 has a function.
        if (step == 0)
            QCOMPARE(states->inputTable()->item(0, 2)->text(), son);
        QCOMPARE(states->outputTable()->item(15, 2)->text(), home);
    }
}

void tst_Parameter_Monitor::historyTabShowsTheDrivesHistory_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<QString>("earlierName");
    QTest::newRow("English") << "en_US" << "Temperature is too high" << "Overload";
    QTest::newRow("Simplified Chinese") << "zh_CN" << "温度过高" << "过载";
}

void tst_Parameter_Monitor::historyTabShowsTheDrivesHistory()
{
    QFETCH(QString, language);
    QFETCH(QString, lastName);
    QFETCH(QString, earlierName);
    MonitorLanguage inLanguage(language);
    WindowOnDrive run;
    // Set before the tab changes, because the history is read at the switch and not as part of the
    // cycle.
    run.fixture.drive.setFaultHistory({12, 3, 50});
    QVERIFY(run.waitForSends(poll(2), 1));
    run.window->tabWidget()->setCurrentIndex(1);
    QTableWidget *table = run.window->findChild<FaultHistory *>()->historyTable();
    // Only the first text needs a wait, since one answer carries the whole history. Each entry
    // takes two table rows: the three faults stand in rows 0, 2 and 4, and row 6, the place of a
    // fourth, stays empty.
    QTRY_COMPARE_WITH_TIMEOUT(table->item(0, 1)->text(), QStringLiteral("Er-012"), BoundMs);
    QCOMPARE(table->item(0, 2)->text(), lastName);
    QCOMPARE(table->item(2, 1)->text(), QStringLiteral("Er-003"));
    QCOMPARE(table->item(2, 2)->text(), earlierName);
    QCOMPARE(table->item(4, 1)->text(), QStringLiteral("Er-050"));
    QVERIFY(table->item(6, 1)->text().isEmpty());
}

void tst_Parameter_Monitor::faultIsShownAndReset()
{
    MonitorLanguage inLanguage(QStringLiteral("en_US"));
    MonitorTimes times = generousMonitorTimes();
    times.cyclePauseMs = 20;
    WindowOnDrive run(times);
    SimulatedDrive &drive = run.fixture.drive;
    // The numbered registers hold their own addresses, which the page would take for alarms and
    // faults. Both have to be 0 for a quiet start.
    drive.setRegister(0x25F7, 0);
    drive.setRegister(0x25F8, 0);
    auto *page = run.window->findChild<Alarm_Error *>();
    QPushButton *button = page->faultResetButton();
    QLineEdit *faultCode = page->fields(true).first();
    // One complete cycle, so that the page has seen the cleared registers.
    QVERIFY(run.waitForSends(poll(1), 2));
    QTRY_VERIFY_WITH_TIMEOUT(faultCode->text().isEmpty(), BoundMs);
    QVERIFY(!button->isEnabled());

    drive.raiseDriveFault(9);
    QTRY_COMPARE_WITH_TIMEOUT(faultCode->text(), QStringLiteral("Er-009"), BoundMs);
    QCOMPARE(page->fields(true).at(1)->text(), QStringLiteral("Bus undervoltage"));
    QVERIFY(button->isEnabled());
    QVERIFY(button->styleSheet().contains(QLatin1String("rgb(255, 0, 0)")));

    // Noted before the click, so neither the reset nor the block ahead of it can be missed.
    const int pressed = run.events.size();
    QTest::mouseClick(button, Qt::LeftButton);
    // The reset is a write of 1 to register 0x2320.
    const QByteArray reset = framed("010623200001");
    QVERIFY(run.waitForSends(reset, 1, pressed));
    // Written at the end of a cycle: right after the answer to its last block.
    const int resetAt = run.indexOfSend(reset, pressed);
    const int lastBlock = run.indexOfSend(poll(15), pressed);
    QVERIFY(lastBlock >= 0 && lastBlock < resetAt);
    // The first send after the fifteenth block is the reset and not the next cycle's poll(1): the
    // write goes in between two cycles.
    QCOMPARE(run.sends(lastBlock + 1).first(), reset);
    // The page clears through the polls, once the drive reports no fault any more. The register is
    // checked next to make sure the drive itself has dropped it.
    QTRY_VERIFY_WITH_TIMEOUT(faultCode->text().isEmpty(), BoundMs);
    QCOMPARE(drive.registerValue(0x25F8), quint16(0));
    QVERIFY(!button->isEnabled());
    QVERIFY(button->styleSheet().contains(QLatin1String("rgb(232, 238, 247)")));
    for (QLineEdit *field : page->fields(true))
        QVERIFY(field->text().isEmpty());
}

void tst_Parameter_Monitor::servoSwitchesThroughTheInputPage()
{
    MonitorLanguage inLanguage(QStringLiteral("en_US"));
    MonitorTimes times = generousMonitorTimes();
    times.cyclePauseMs = 20;
    WindowOnDrive run(times);
    SimulatedDrive &drive = run.fixture.drive;
    // Both registers would otherwise hold their own addresses, which are not zero, and DI1 could
    // start with a function or as active.
    drive.setRegister(0x20D3, 0x0000); // DI1 without a function
    drive.setRegister(0x25F5, 0x0000); // no input active
    auto *io = run.window->findChild<io_control *>();
    auto *control = run.window->findChild<Control_Run *>();
    QTableWidget *inputs = run.window->findChild<DI_DO_DataStatus *>()->inputTable();
    auto dotIsGreen = [inputs] { return inputs->item(0, 3)->foreground().color() == QColor(QStringLiteral("#00FF00")); };
    QVERIFY(run.waitForSends(poll(1), 2));
    QVERIFY(!dotIsGreen());

    const int from = run.events.size();
    // This choice causes the first write expected below, ffff to 0xE0C8, and the function combo
    // causes the second, function 1 to 0xE0D3 for DI1.
    io->sourceCombo(false)->setCurrentIndex(1);
    io->functionCombo(false, 0)->setCurrentIndex(1);
    QVERIFY(control->servoButton()->isEnabled());
    // The drive takes the function; a whole cycle later the page knows DI1 enables the servo.
    QVERIFY(run.waitForSends(framed("0106e0d30001"), 1, from));
    const int assigned = run.events.size();
    // The second poll(1) after the write closes a cycle that has read DI1's new function back.
    // Before that the servo button would not know which input to force.
    QVERIFY(run.waitForSends(poll(1), 2, assigned));
    QTest::mouseClick(control->servoButton(), Qt::LeftButton);
    // Bit 0 of the word at 0x20CA forces DI1, so enabling the servo is sent as 1.
    QVERIFY(run.waitForSends(framed("010620ca0001"), 1, from));
    const QList<QByteArray> writes = [&] {
        QList<QByteArray> frames;
        // Byte 1 of a frame is its function code, and 0x03 marks the polls. What remains are the
        // writes, and the exact list proves that none was repeated or added.
        for (const QByteArray &frame : run.sends(from)) {
            if (frame.at(1) != 0x03)
                frames.append(frame);
        }
        return frames;
    }();
    QCOMPARE(writes, (QList<QByteArray>{framed("0106e0c8ffff"), framed("0106e0d30001"), framed("010620ca0001")}));
    QVERIFY(control->servoButton()->isChecked());
    // The servo button works through the forced input, so DI1's own button has to show the same
    // state.
    QVERIFY(io->forcingButton(false, 0)->isChecked());
    // The dot follows what the drive reports and not the click, so it turns green only with a
    // later poll.
    QTRY_VERIFY_WITH_TIMEOUT(dotIsGreen(), BoundMs);
}

void tst_Parameter_Monitor::readFillsTheMethodTab()
{
    MonitorLanguage inLanguage(QStringLiteral("en_US"));
    MonitorTimes times = generousMonitorTimes();
    times.cyclePauseMs = 20;
    WindowOnDrive run(times);
    SimulatedDrive &drive = run.fixture.drive;
    // Fills the settings first; the registers set below then replace single values, so the order
    // matters.
    drive.loadPlausibleSettings();
    drive.setRegister(0x2064, 0);      // Pn-100: position
    // The four combos take the hex digits from the lowest up: 0x1121 gives 1, 2, 1 and 1 for
    // combos 0 to 3. The 2 in second place shows that the order is not reversed.
    drive.setRegister(0x212C, 0x1121); // Pn-300
    // The high word comes first: 0x0012 * 65536 + 0xD687 = 1179648 + 54919 = 1234567.
    drive.setRegister(0x213A, 0x0012); // Pn-314 = 1234567
    drive.setRegister(0x213B, 0xD687);
    drive.setRegister(0x2138, 0x0000); // Pn-312 = 20000
    drive.setRegister(0x2139, 0x4E20);
    auto *control = run.window->findChild<Control_Run *>();
    QVERIFY(run.waitForSends(poll(1), 2));
    control->readButton()->click();
    // The button stays disabled while the read runs, so its return to enabled is the sign that all
    // steps are done.
    QVERIFY(!control->readButton()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(control->readButton()->isEnabled(), BoundMs);
    QCOMPARE(control->methodTabs()->currentIndex(), 0);
    QCOMPARE(control->methodCombo()->currentIndex(), 0);
    // The field shows six significant digits, so 1234567 appears as 1.23457e+06, while 20000 fits
    // and is shown in full.
    QCOMPARE(control->field(0)->text(), QStringLiteral("1.23457e+06"));
    QCOMPARE(control->field(1)->text(), QStringLiteral("131072"));
    QCOMPARE(control->field(2)->text(), QStringLiteral("20000"));
    QCOMPARE(control->settingCombo(0)->currentIndex(), 1);
    QCOMPARE(control->settingCombo(1)->currentIndex(), 2);
    QCOMPARE(control->settingCombo(2)->currentIndex(), 1);
    QCOMPARE(control->settingCombo(3)->currentText(), QStringLiteral("1:600ns(0.83M)"));
}

void tst_Parameter_Monitor::readWaitsForALateStep()
{
    MonitorLanguage inLanguage(QStringLiteral("en_US"));
    MonitorTimes times = generousMonitorTimes();
    times.cyclePauseMs = 20;
    // Takes the default stall time instead of the generous one, so that the late answer really
    // runs past it.
    times.stallMs = MonitorTimes().stallMs;
    // The Pn-314 step's answer comes well after the stall time, however late a loaded
    // machine runs the window's timer; the link waits for it longer than that, and so does
    // the window, which hands no other request meanwhile.
    LinkTimes linkTimes = generousLinkTimes();
    // The three times have to keep their order: stall, then the answer after 4 stall times, then
    // the link's limit of 8. With a stall of 1000 ms the answer comes at 4000 ms and the link
    // would give up at 8000 ms.
    linkTimes.firstWaitMs = 8 * times.stallMs;
    WindowOnDrive run(times, linkTimes);
    SimulatedDrive &drive = run.fixture.drive;
    drive.loadPlausibleSettings();
    // Delays one reply only, the one for 0x213A; later reads of it would be answered at once.
    drive.setFaultFor(0x213A, SimulatedDrive::Fault::DelayReply, 1, 4 * times.stallMs);
    auto *control = run.window->findChild<Control_Run *>();
    QSignalSpy waiting(run.window->requestCycle(), &MonitorRequestCycle::waitingForDriveChanged);
    QVERIFY(run.waitForSends(poll(1), 2));
    control->readButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(control->readButton()->isEnabled(), BoundMs);
    // The cycle did report that it was waiting, so the delay was long enough to test anything. The
    // note has to be hidden again by the end.
    QVERIFY(!waiting.isEmpty());
    QCOMPARE(waiting.first().first().toBool(), true);
    QVERIFY(!run.window->waitingNote()->isVisible());
    QCOMPARE(run.window->requestCycle()->lostAnswers(), 0);
    const QByteArray lateStep = readRequest(0x213A, 2);
    // The late step was sent exactly once: the window waited for it and did not ask again. The
    // value in field(0) therefore comes from the late answer.
    QCOMPARE(run.sends().count(lateStep), 1);
    QCOMPARE(control->field(0)->text(), QStringLiteral("10000"));
    QCOMPARE(control->settingCombo(0)->currentIndex(), 1);
}

// Qt Test calls this after every test and every data row, also after a failed one. A test that
// stops halfway can thus leave neither flag set for the next.
void tst_Parameter_Monitor::cleanup()
{
    captureFillsLine = false;
    linkOnRs485 = false;
}

void tst_Parameter_Monitor::forcingNotAppliedIsShownOff_data()
{
    // Two ways to start, DI1's own button or the servo button, combined with two ways to fail. The
    // texts differ between the failures, but the buttons have to end up the same.
    QTest::addColumn<bool>("servoButton");
    QTest::addColumn<bool>("fills");
    QTest::newRow("input refused at the click") << false << true;
    QTest::newRow("servo refused at the click") << true << true;
    QTest::newRow("input void after the hand-over") << false << false;
    QTest::newRow("servo void after the hand-over") << true << false;
}

// A start the drive never gets: refused at the click while the capture fills the line, or
// handed over at once and void later. Either way the forcing and the servo show off again.
void tst_Parameter_Monitor::forcingNotAppliedIsShownOff()
{
    QFETCH(bool, servoButton);
    QFETCH(bool, fills);
    // Collects the message boxes so that their texts and icons can be compared.
    DialogRecorder dialogs;
    Parameter_Monitor window(nullptr);
    QSignalSpy sends(&window, &Parameter_Monitor::writeToSerialPort);
    auto *io = window.findChild<io_control *>();
    auto *control = window.findChild<Control_Run *>();
    QPushButton *input = io->forcingButton(false, 0);
    io->sourceCombo(false)->setCurrentIndex(1);
    io->functionCombo(false, 0)->setCurrentIndex(1); // DI1 enables the servo
    // No drive answers here, so the page is told directly that DI1 enables the servo, which it
    // would otherwise learn from a poll.
    control->DIEnableNumSlot(0);
    captureFillsLine = fills;
    // click() runs to its end without the event loop, so no poll can slip in and the number of
    // sends before and after it can be compared exactly.
    const int before = sends.size();
    (servoButton ? control->servoButton() : input)->click();
    if (fills) {
        QCOMPARE(sends.size(), before);
        // A refused start sends nothing and explains itself with one box.
        QCOMPARE(dialogs.texts(), QStringList{CaptureFillsTheLine});
    } else {
        QCOMPARE(sends.size(), before + 1);
        // Both buttons lead to the same word, because the servo is switched on by forcing DI1.
        QCOMPARE(sends.at(before).first().toByteArray(), framed("010620ca0001"));
        QVERIFY(input->isChecked());
        QVERIFY(control->servoButton()->isChecked());
        // Only sends from here on are searched for the stop.
        const int beforeVoid = sends.size();
        window.motionCommandVoid(0);
        QTRY_COMPARE_WITH_TIMEOUT(dialogs.texts(), QStringList{StartNotConfirmed}, BoundMs);
        // Every forced input goes off at the drive too: a stop, never held back (the polls
        // go on beside it).
        QList<QByteArray> afterVoid;
        // The whole list is searched for the stop word 0 rather than just its last frame, since
        // polls may come before or after it. The count of 1 also rules out a repeated stop.
        for (int i = beforeVoid; i < sends.size(); ++i)
            afterVoid.append(sends.at(i).first().toByteArray());
        QCOMPARE(afterVoid.count(framed("010620ca0000")), 1);
    }
    QCOMPARE(dialogs.messages.first().icon, QMessageBox::Warning);
    QVERIFY(!input->isChecked());
    QVERIFY(!control->servoButton()->isChecked());
    // The cycle must not keep the old word either, or DI1 would still count as forced. No word at
    // all and the word 0 both pass.
    QVERIFY(!window.requestCycle()->inputWord().value_or(0));
    // The next click is a start again, handed over once the line has room.
    captureFillsLine = false;
    input->click();
    // The word is 1 again, so the failed attempt has not turned this click into a switch-off.
    QCOMPARE(sends.last().first().toByteArray(), framed("010620ca0001"));
    QVERIFY(control->servoButton()->isChecked());
}

void tst_Parameter_Monitor::stopNoteFollowsTheLink_data()
{
    // The input words handed over, then, after the link said the stop is late, the answer
    // that comes (none: the link says the stop reached the drive).
    QTest::addColumn<QList<int>>("words");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("shown");
    QTest::newRow("the stop reached the drive") << QList<int>{1, 0} << QByteArray() << false;
    QTest::newRow("the last word taken") << QList<int>{1, 0} << framed("010620ca0000") << false;
    // The echo of the 1 confirms the start and not the stop that followed it, so the drive may
    // still be forcing the input and the note has to stay.
    QTest::newRow("an earlier word taken") << QList<int>{1, 0} << framed("010620ca0001") << true;
    // 0x86 is the exception to a write with function 06: the drive has answered but not taken the
    // stop.
    QTest::newRow("the last word refused") << QList<int>{1, 0} << framed("018604") << true;
}

// A note, never a box: the window goes on while the drive has not heard its stop.
void tst_Parameter_Monitor::stopNoteFollowsTheLink()
{
    QFETCH(QList<int>, words);
    QFETCH(QByteArray, answer);
    QFETCH(bool, shown);
    DialogRecorder dialogs;
    Parameter_Monitor window(nullptr);
    // A child widget counts as visible only when its window is shown, so without this every
    // visibility check below would see false.
    window.show();
    // Hands over the start word 1 and then the stop word 0, so the stop is the last word the
    // window has to see confirmed.
    for (const int word : words)
        window.requestCycle()->requestWrite(MonitorWrite::DIForcing, word);
    QLabel *note = window.stopLateNote();
    QVERIFY(!note->isVisible());
    // Set before the stop is reported late, since the expected text speaks of the RS-485 line.
    // cleanup() takes it back.
    linkOnRs485 = true;
    window.motionStopLate(0);
    QVERIFY(note->isVisible());
    QCOMPARE(note->text(), QStringLiteral("The stop has not reached the drive yet: the capture's stream holds the RS-485 "
                                          "line."));
    // Without an answer the link itself reports the stop as delivered; otherwise the window has to
    // judge by the frame.
    if (answer.isEmpty())
        window.motionStopReached(0);
    else
        window.handleParameterMonitor(answer);
    QCOMPARE(note->isVisible(), shown);
    QVERIFY(dialogs.messages.isEmpty());
}

void tst_Parameter_Monitor::waitingNoteShowsValuesAreNotLive()
{
    MonitorTimes times = generousMonitorTimes();
    // A short stall time, so that the silence after the first poll is soon noticed.
    times.stallMs = 50;
    // The stall watch counts only time on an open link.
    const auto restore = qScopeGuard([wasOpen = bool(linkOpen)] { linkOpen = wasOpen; });
    linkOpen = true;
    Parameter_Monitor window(nullptr, nullptr, times);
    window.show();
    QSignalSpy sends(&window, &Parameter_Monitor::writeToSerialPort);
    // The first poll goes out and nobody answers it, which starts the silence being tested.
    QVERIFY(sends.wait(BoundMs));
    QTRY_VERIFY_WITH_TIMEOUT(window.waitingNote()->isVisible(), BoundMs);
    QCOMPARE(window.waitingNote()->text(), QStringLiteral("Waiting for the drive: the values shown are not live."));
    // The open request is not repeated and no other is sent while the window waits.
    QCOMPARE(sends.size(), 1);
    // A proper answer to the first block hides the note at once and lets the cycle go on with the
    // second, all within this call.
    window.handleParameterMonitor(framed("01030e0001000200030004000500060007"));
    QVERIFY(!window.waitingNote()->isVisible());
    QCOMPARE(sends.last().first().toByteArray(), poll(2));
}

// Widgets need a QApplication, which this macro creates before the tests run.
QTEST_MAIN(tst_Parameter_Monitor)
#include "tst_parameter_monitor.moc"
