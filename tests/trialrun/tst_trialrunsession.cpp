/*
 * Tests the Trial Run session alone: signal spies record the frames it hands out, and each test
 * decides when and how a frame is answered. A call on the session emits frameReady, the test
 * returns a reply through handleTrialRun() or gives the frame up with requestDropped(), and the
 * session may then send the next one. Most checks compare the frames sent after a remembered index
 * with an expected list. Timed steps, such as the jog read after the opening, need the event loop
 * and so come up during the waiting checks. The flags linkOpen and captureFillsLine are shared by
 * all tests and reset in cleanup().
 */
#include "drivereplies.h"
#include "linkflags.h"
#include "modbusframe.h"
#include "trialrunframes.h"
#include "trialrunsession.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>

namespace {

// Milliseconds a wait may last before its test fails. The waits return as soon as their condition
// holds, so a passing test does not spend this time. positionWaitIsToldWhileThePollWaits() also
// uses it as a notice time too long to be reached.
constexpr int Bound = 60000;
// The number of opening reads and, after a full opening, of the write-back's writes as well. In a
// freshly opened session index 30 is the first of the six initial writes and index 36 the first
// jog read.
constexpr int OpeningFrames = 30;

// Times for tests that are not about them: the close timer leaves the write-back all the
// time a busy machine may need.
TrialRunTimes generousTimes()
{
    TrialRunTimes times;
    // Twice Bound: a write-back that hangs fails its test after 60 s, before the session would
    // give it up at 120 s and send writeBackAbandoned into the result.
    times.closeTimeoutMs = 120000;
    return times;
}

// The session on a drive that answers only when told to, in the order the frames left.
struct Session
{
    explicit Session(const TrialRunTimes &times = generousTimes()) : session(times) {}

    // Stands before the spies because members are initialised in the order of their declaration,
    // and each spy connects to a session that must already exist. Destruction runs the other way,
    // so the spies go first.
    TrialRunSession session;
    QSignalSpy sent{&session, &TrialRunSession::frameReady};
    QSignalSpy jogAnswers{&session, &TrialRunSession::jogAnswer};
    QSignalSpy positions{&session, &TrialRunSession::positionAnswer};
    QSignalSpy secondSection{&session, &TrialRunSession::continuousReadDrained};
    QSignalSpy ended{&session, &TrialRunSession::writeBackEnded};
    QSignalSpy abandoned{&session, &TrialRunSession::writeBackAbandoned};
    DriveReplies drive;
    // Requests for these registers get an exception, reads and writes alike, since the function
    // code is not looked at. Fill the list after open(), or the opening reads of the same
    // registers are refused too.
    QList<quint16> refusedRegisters;
    // Index in sent of the next frame to answer. Tests move it by hand past a frame that was given
    // up or taken back, so that answerAll() does not answer it after all.
    int answered = 0;

    QByteArray frame(int index) const { return sent.at(index).at(0).toByteArray(); }
    QList<QByteArray> frames(int from = 0) const
    {
        QList<QByteArray> all;
        for (int i = from; i < sent.size(); ++i)
            all.append(frame(i));
        return all;
    }
    // Answers every frame sent so far and every frame those answers bring.
    void answerAll()
    {
        // The size is read again on each pass because an answer can make the session send more
        // before handleTrialRun() returns. While position polling is on, each answer brings
        // another poll and this loop would not end, so such tests answer one frame at a time or
        // stop the polling first.
        while (answered < sent.size()) {
            const QByteArray request = frame(answered++);
            // A Modbus request holds the register address in bytes 2 and 3, high byte first,
            // behind the device address and the function code.
            const bool refused = refusedRegisters.contains(DriveReplies::word(request, 2));
            session.handleTrialRun(refused ? DriveReplies::exception(request) : drive.answer(request));
        }
    }
    // The opening reads and the initial writes, answered; the jog read, due shortly, is not.
    void open()
    {
        // On a closed link saveInitValue() sends nothing. The flag stays set when open() returns,
        // so a test that needs the link closed later has to clear it after this call.
        linkOpen = true;
        session.saveInitValue();
        answerAll();
    }
};

using Action = std::function<void(TrialRunSession &)>;
// Makes a press that starts motion and returns its ticket.
using MotionPress = std::function<quint64(TrialRunSession &)>;

// The session opened on a link shown up, with a press given and nothing of it answered.
struct PressedSession : Session
{
    QSignalSpy withdrawn{&session, &TrialRunSession::withdrawTicket};
    QSignalSpy switchedOff{&session, &TrialRunSession::servoSwitchedOff};

    PressedSession()
    {
        // A press made while the link is shown lost is refused, so the link is reported up first.
        // open() then leaves answered equal to sent.size(), which makes the first frame of a press
        // the next one to be answered.
        session.linkReported(true);
        open();
    }
    // Holds one entry for each withdrawTicket signal, repeats included, so its size is the number
    // of frames taken back.
    QList<quint64> withdrawnTickets() const
    {
        QList<quint64> tickets;
        for (const QList<QVariant> &signal : withdrawn)
            tickets.append(signal.at(0).toULongLong());
        return tickets;
    }
    // frameReady carries the frame as its first argument and the ticket as its second.
    quint64 ticket(int index) const { return sent.at(index).at(1).toULongLong(); }
};
using Close = TrialRunSession::CloseDecision;

} // namespace

// Test data columns can hold a type of one's own only once it is declared as a metatype. The macro
// specialises a Qt template and has to stand at global scope, hence its place after the unnamed
// namespace.
Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(MotionPress)

class tst_TrialRunSession : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and each data row, failed ones included. Both
    // flags outlive a Session, so one left set would change how the next test's session opens,
    // closes or takes a press.
    void cleanup()
    {
        linkOpen = false;
        captureFillsLine = false;
    }
    void openingSavesConfiguresThenReadsTheJog();
    void drainedReadsGiveWayToIdle_data();
    void drainedReadsGiveWayToIdle();
    void closeWritesBackWhatWasSaved_data();
    void closeWritesBackWhatWasSaved();
    void silentWriteBackIsGivenUpAtItsBound();
    void actionsDuringTheWriteBackSendNothing_data();
    void actionsDuringTheWriteBackSendNothing();
    void positionPollStopsWhenTheWriteBackBegins();
    void positionPollsChainOnlyWhilePolling();
    void positionWaitIsToldWhileThePollWaits_data();
    void positionWaitIsToldWhileThePollWaits();
    void aFrameSentBehindTheQueueWaitsForIt();
    void closeTellsOnlyWhatReachedTheLink_data();
    void closeTellsOnlyWhatReachedTheLink();
    void givenUpOpeningReadEndsTheOpening();
    void sessionGoesOnPastAFrameGivenUp_data();
    void sessionGoesOnPastAFrameGivenUp();
    void pressUnconfirmedAtALossIsVoid_data();
    void pressUnconfirmedAtALossIsVoid();
    void pressWhileTheLossIsShownIsRefused();
    void pressWhileTheCaptureFillsTheLineIsRefused();
    void pressTheLinkVoidsSwitchesOff();
    void confirmedPressOutlivesALoss();
    void inputsStayOffUntilServoOn();
    void lossDuringTheWriteBackDropsOnlyThePress();
    void movesWaitForTheLimitsAnswer();
};

void tst_TrialRunSession::openingSavesConfiguresThenReadsTheJog()
{
    Session s;
    // Two registers make one 32-bit value, high word first: 0x0036 * 65536 + 0xEE80 = 3538944 +
    // 61056 = 3600000, which waitTime() must return below.
    s.drive.registers.insert(TrialRunRegister::WaitTime, 0x0036);
    s.drive.registers.insert(TrialRunRegister::WaitTime + 1, 0xEE80);
    s.session.saveInitValue();
    // The request made on the closed link is not kept for later: open() asks again, and the list
    // checked next holds the opening reads once, not twice.
    QCOMPARE(s.sent.size(), 0);
    s.open();
    QCOMPARE(s.frames(), openingReadFrames() + initialWriteFrames());
    QCOMPARE(s.session.waitTime(), 3600000);
    QCOMPARE(s.jogAnswers.size(), 0);
    QCOMPARE(s.session.requestMode(), RequestMode::Idle);
    // Nothing is answered during this wait, so the jog read stops at its first frame: 30 reads + 6
    // writes + 1 = 37 frames.
    QTRY_COMPARE_WITH_TIMEOUT(s.sent.size(), OpeningFrames + 6 + 1, Bound);
    QCOMPARE(s.session.requestMode(), RequestMode::JogRead);
    s.answerAll();
    QCOMPARE(s.frames(OpeningFrames + 6), jogReadFrames());
    QCOMPARE(s.session.requestMode(), RequestMode::Idle);
    QCOMPARE(s.jogAnswers.size(), 5);
    QCOMPARE(s.jogAnswers.first().at(0).toInt(), int(TrialRunRegister::JogSpeed));
}

void tst_TrialRunSession::drainedReadsGiveWayToIdle_data()
{
    QTest::addColumn<RequestMode>("queued");
    QTest::addColumn<RequestMode>("meanwhile"); // set by an action while the answers come
    QTest::addColumn<RequestMode>("after");
    QTest::addColumn<int>("secondSection");
    QTest::newRow("jog read") << RequestMode::JogRead << RequestMode::JogRead << RequestMode::Idle << 0;
    QTest::newRow("once read") << RequestMode::OnceRead << RequestMode::OnceRead << RequestMode::Idle << 0;
    QTest::newRow("continuous read") << RequestMode::ContinuousRead << RequestMode::ContinuousRead
                                     << RequestMode::Idle << 1;
    QTest::newRow("a press amid the continuous read")
        << RequestMode::ContinuousRead << RequestMode::PositionForwardWrite
        << RequestMode::PositionForwardWrite << 1;
    QTest::newRow("a press amid the jog read") << RequestMode::JogRead << RequestMode::PositionPoll
                                               << RequestMode::PositionPoll << 0;
    QTest::newRow("a write keeps its mode") << RequestMode::OperationEntry << RequestMode::OperationEntry
                                            << RequestMode::OperationEntry << 0;
}

// Each row sends the same frames, so the rows differ by their modes alone. The mode drops to Idle
// when it is still the read mode the frames were queued in; a write mode, or a mode set meanwhile,
// stays. continuousReadDrained goes by the mode of the queue instead: a press amid the continuous
// read keeps its own mode and the signal still comes once.
void tst_TrialRunSession::drainedReadsGiveWayToIdle()
{
    QFETCH(RequestMode, queued);
    QFETCH(RequestMode, meanwhile);
    QFETCH(RequestMode, after);
    QFETCH(int, secondSection);
    Session s;
    s.session.queueFrames(queued, continuousReadFrames());
    s.session.setRequestMode(meanwhile);
    s.answerAll();
    QCOMPARE(s.frames(), continuousReadFrames());
    QCOMPARE(s.session.requestMode(), after);
    QCOMPARE(s.secondSection.size(), secondSection);
}

void tst_TrialRunSession::closeWritesBackWhatWasSaved_data()
{
    QTest::addColumn<bool>("link");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QList<quint16>>("refused");
    QTest::addColumn<QStringList>("named");
    QTest::addColumn<Close>("decision");
    QTest::newRow("link closed") << false << false << QList<quint16>() << QStringList() << Close::CloseNow;
    QTest::newRow("link closed after saving") << false << true << QList<quint16>() << QStringList()
                                              << Close::CloseUnrestored;
    QTest::newRow("nothing saved") << true << false << QList<quint16>() << QStringList() << Close::CloseNow;
    QTest::newRow("all restored") << true << true << QList<quint16>() << QStringList() << Close::AwaitWriteBack;
    // The refused list runs opposite to the expected names (0x200B is Pn-011, 0x23EC is Pn-A04),
    // so the order of the names cannot come from the order of this list.
    QTest::newRow("two refused") << true << true << QList<quint16>{0x23EC, 0x200B}
                                 << QStringList{"Pn-011", "Pn-A04"} << Close::AwaitWriteBack;
}

void tst_TrialRunSession::closeWritesBackWhatWasSaved()
{
    QFETCH(bool, link);
    QFETCH(bool, saved);
    QFETCH(QList<quint16>, refused);
    QFETCH(QStringList, named);
    QFETCH(Close, decision);
    Session s;
    // Put in before the opening reads: the first restore frame, checked further down, can carry
    // 0x0005 only if the session read this value and kept it.
    s.drive.registers.insert(TrialRunRegister::Pn202, 0x0005);
    if (saved)
        s.open();
    // Set after open(), which opens the link itself. The row with the link closed after saving
    // needs a complete opening first and the closed link only at the close.
    linkOpen = link;
    const int before = s.sent.size();
    s.refusedRegisters = refused;
    QCOMPARE(s.session.closeRequested(), decision);
    if (decision != Close::AwaitWriteBack) {
        QCOMPARE(s.sent.size(), before);
        // The window goes; a further request finds nothing to tell.
        QCOMPARE(s.session.closeRequested(), Close::CloseNow);
        QCOMPARE(s.sent.size(), before);
        QCOMPARE(s.ended.size() + s.abandoned.size(), 0);
        return;
    }
    QCOMPARE(s.session.requestMode(), RequestMode::WritingBack);
    QCOMPARE(s.frame(before), writeRequest(TrialRunRegister::Pn202, QByteArray::fromHex("0005")));
    // answerAll() runs again at each try, with the event loop running in between, so frames sent
    // later are answered as well. A refused write does not stop the write-back: the row with two
    // refusals also ends at 30 frames.
    QTRY_VERIFY_WITH_TIMEOUT((s.answerAll(), s.ended.size() == 1), Bound);
    QCOMPARE(s.sent.size() - before, OpeningFrames);
    QCOMPARE(s.ended.first().at(0).toStringList(), named);
    QCOMPARE(s.abandoned.size(), 0);
    // Once the write-back has ended, the window may go.
    QCOMPARE(s.session.closeRequested(), Close::CloseNow);
    QCOMPARE(s.sent.size() - before, OpeningFrames);
}

void tst_TrialRunSession::silentWriteBackIsGivenUpAtItsBound()
{
    TrialRunTimes times;
    times.closeTimeoutMs = 50;
    Session s(times);
    s.open();
    const int before = s.sent.size();
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(s.session.closeRequested(), Close::AwaitWriteBack);
    // A second request starts again from the first restore frame, within the first bound.
    QCOMPARE(s.session.closeRequested(), Close::AwaitWriteBack);
    // A restore frame holds back the next one until it is answered, so each of the two requests
    // has sent a single frame.
    QCOMPARE(s.sent.size(), before + 2);
    QCOMPARE(s.frame(before + 1), s.frame(before));
    // wait() needs a signal that comes after the call. None can have been missed, because nothing
    // since the first close request has run the event loop on which the timer depends.
    QVERIFY(s.abandoned.wait(Bound));
    QVERIFY(clock.elapsed() >= times.closeTimeoutMs);
    QCOMPARE(s.ended.size(), 0);
    QCOMPARE(s.session.closeRequested(), Close::CloseNow);
    // The late answers bring no more of the write-back.
    s.answerAll();
    QCOMPARE(s.sent.size(), before + 2);
}

void tst_TrialRunSession::actionsDuringTheWriteBackSendNothing_data()
{
    QTest::addColumn<Action>("action");
    QTest::newRow("a mode and a direct write") << Action([](TrialRunSession &session) {
        session.setRequestMode(RequestMode::ServoOnWrite);
        session.sendDirect(inputWordFrame(InputWord::ServoOn));
    });
    QTest::newRow("position read") << Action([](TrialRunSession &session) {
        session.setPositionPolling(true);
        session.readAbsolutePosition();
    });
    QTest::newRow("trial-run configuration") << Action([](TrialRunSession &session) { session.initWrite(); });
    QTest::newRow("jog read") << Action([](TrialRunSession &session) { session.readJogValues(); });
    QTest::newRow("once read") << Action([](TrialRunSession &session) { session.readOnceTable(); });
    QTest::newRow("continuous read") << Action([](TrialRunSession &session) { session.readContinuousTable(); });
    QTest::newRow("frames in a mode of their own") << Action([](TrialRunSession &session) {
        session.queueFrames(RequestMode::OperationEntry, operationEntryFrames(0, 0));
    });
    QTest::newRow("frames in the mode in force") << Action([](TrialRunSession &session) {
        session.queueInCurrentMode({inputWordFrame(InputWord::Off)});
    });
    QTest::newRow("a frame behind the queue") << Action([](TrialRunSession &session) {
        session.sendBehindQueue(inputWordFrame(InputWord::ServoOn));
    });
}

// Each action runs while the first restore frame is still unanswered. The count is checked right
// after it and again at the end: a total of exactly 30 writes shows that the action's frames were
// discarded and not merely held until the write-back was over.
void tst_TrialRunSession::actionsDuringTheWriteBackSendNothing()
{
    QFETCH(Action, action);
    Session s;
    s.open();
    const int before = s.sent.size();
    QCOMPARE(s.session.closeRequested(), Close::AwaitWriteBack);
    QCOMPARE(s.sent.size(), before + 1);
    action(s.session);
    QCOMPARE(s.sent.size(), before + 1);
    QCOMPARE(s.session.requestMode(), RequestMode::WritingBack);
    QTRY_VERIFY_WITH_TIMEOUT((s.answerAll(), s.ended.size() == 1), Bound);
    QCOMPARE(s.sent.size() - before, OpeningFrames);
    QCOMPARE(s.abandoned.size(), 0);
}

void tst_TrialRunSession::positionPollStopsWhenTheWriteBackBegins()
{
    Session s;
    s.open();
    s.session.setPositionPolling(true);
    s.session.readAbsolutePosition();
    QCOMPARE(s.session.closeRequested(), Close::AwaitWriteBack);
    // Taken when both the poll and the first restore frame have left, so 30 - 1 = 29 writes are
    // still to come at the end.
    const int before = s.sent.size();
    // The poll on its way is answered; none follows it.
    s.session.handleTrialRun(s.drive.answer(s.frame(s.answered++)));
    // open() had answered all earlier frames, so the one just answered was the poll and not the
    // restore frame behind it. The restore frame is still open, and the next write has to wait for
    // its answer.
    QCOMPARE(s.sent.size(), before);
    QCOMPARE(s.positions.size(), 0);
    QTRY_VERIFY_WITH_TIMEOUT((s.answerAll(), s.ended.size() == 1), Bound);
    QCOMPARE(s.sent.size() - before, OpeningFrames - 1);
}

// Answers by hand while polling is on, since answerAll() would not return. Once polling is off,
// the poll still on its way is answered but neither reported nor followed by another: the frames
// stay at 2 and the positions at 1.
void tst_TrialRunSession::positionPollsChainOnlyWhilePolling()
{
    Session s;
    const QByteArray poll = literalFrame(PositionPollFrame);
    s.session.setPositionPolling(true);
    s.session.readAbsolutePosition();
    // Only one poll is ever on its way.
    s.session.readAbsolutePosition();
    QCOMPARE(s.frames(), QList<QByteArray>{poll});
    QCOMPARE(s.session.requestMode(), RequestMode::PositionPoll);
    s.session.handleTrialRun(s.drive.answer(s.frame(s.answered++)));
    QCOMPARE(s.frames(), (QList<QByteArray>{poll, poll}));
    QCOMPARE(s.positions.size(), 1);
    s.session.setPositionPolling(false);
    s.answerAll();
    QCOMPARE(s.sent.size(), 2);
    QCOMPARE(s.positions.size(), 1);
}

void tst_TrialRunSession::positionWaitIsToldWhileThePollWaits_data()
{
    QTest::addColumn<int>("noticeMs");
    // "poll": the servo on, the position polled; "answer": the oldest frame answered;
    // "drop": it given up; "refuse": it answered with an exception; "repoll": waits for the
    // poll that follows a refusal; "press": a jog press asks for the position again; "stop": polling
    // stops (servo off, the next step); "void": a press the link voided switches off;
    // "close": the window is closed; "noticed": waits for the notice.
    QTest::addColumn<QStringList>("steps");
    // After each step: '1' told, '0' not, '.' not checked.
    QTest::addColumn<QString>("after");
    // The values positionWaitingChanged must carry, in order. A state already told is not
    // signalled again: the row with two refusals in a row expects a single true before the false.
    QTest::addColumn<QList<bool>>("told");

    QTest::newRow("answered in time") << Bound << QStringList{"poll", "answer"} << "00" << QList<bool>{};
    QTest::newRow("held past the time") << 20 << QStringList{"poll", "noticed"} << ".1" << QList<bool>{true};
    QTest::newRow("the next position clears it") << 20 << QStringList{"poll", "noticed", "answer"} << ".10"
                                                 << QList<bool>{true, false};
    QTest::newRow("a press hands no second poll") << 20 << QStringList{"poll", "noticed", "press"} << ".11"
                                                  << QList<bool>{true};
    QTest::newRow("the poll given up clears it") << 20 << QStringList{"poll", "noticed", "drop"} << ".10"
                                                 << QList<bool>{true, false};
    QTest::newRow("polling stopped clears it") << 20 << QStringList{"poll", "noticed", "stop"} << ".10"
                                               << QList<bool>{true, false};
    QTest::newRow("a switch-off clears it") << 20 << QStringList{"poll", "noticed", "void"} << ".10"
                                            << QList<bool>{true, false};
    QTest::newRow("the close clears it") << 20 << QStringList{"poll", "noticed", "close"} << ".10"
                                         << QList<bool>{true, false};
    // The poll in flight never waits long enough here: what is told comes from the refusal.
    QTest::newRow("a refusal is told until a position comes")
        << Bound << QStringList{"poll", "refuse", "repoll", "refuse", "repoll", "answer"} << "011110"
        << QList<bool>{true, false};
    // The steps from the refusal to the press run no event loop, so the retry timer cannot fire
    // between them and the new poll must come from the press itself.
    QTest::newRow("a press in the pause polls at once") << Bound << QStringList{"poll", "refuse", "press", "answer"}
                                                        << "0110" << QList<bool>{true, false};
    QTest::newRow("polling stopped in the pause clears it") << Bound << QStringList{"poll", "refuse", "stop"}
                                                            << "010" << QList<bool>{true, false};
}

// A poll the link holds (a capture filling the line) is told once it has waited the notice
// time, and no second one is handed over while it waits. One the drive refuses is polled
// again after a pause, and told until a position comes.
void tst_TrialRunSession::positionWaitIsToldWhileThePollWaits()
{
    QFETCH(int, noticeMs);
    QFETCH(QStringList, steps);
    QFETCH(QString, after);
    QFETCH(QList<bool>, told);
    TrialRunTimes times = generousTimes();
    times.positionWaitNoticeMs = noticeMs;
    times.positionRetryPauseMs = 20;
    Session s(times);
    QSignalSpy changes(&s.session, &TrialRunSession::positionWaitingChanged);
    const QByteArray poll = literalFrame(PositionPollFrame);
    // Polls answered, refused or given up. The polls sent less this number are those still on
    // their way, which the loop holds to at most one after each step.
    int pollsDone = 0;
    for (int i = 0; i < steps.size(); ++i) {
        const QString &step = steps.at(i);
        if (step == QLatin1String("poll")) {
            s.session.setPositionPolling(true);
            s.session.readAbsolutePosition();
        } else if (step == QLatin1String("answer")) {
            s.session.handleTrialRun(s.drive.answer(s.frame(s.answered++)));
            ++pollsDone;
        } else if (step == QLatin1String("drop")) {
            s.session.requestDropped(s.frame(s.answered++));
            ++pollsDone;
        } else if (step == QLatin1String("refuse")) {
            s.session.handleTrialRun(DriveReplies::exception(s.frame(s.answered++)));
            ++pollsDone;
            // Not asked again at once.
            QCOMPARE(s.frames().count(poll), pollsDone);
        } else if (step == QLatin1String("repoll")) {
            // Runs the event loop until the retry pause of 20 ms is over and the session has sent
            // the poll again by itself.
            QTRY_COMPARE_WITH_TIMEOUT(s.frames().count(poll) - pollsDone, 1, Bound);
        } else if (step == QLatin1String("press")) {
            s.session.readAbsolutePosition();
            // One check for two cases: with a poll already waiting the press adds none, and in the
            // pause after a refusal it sends one at once. Either way one poll is on its way.
            QCOMPARE(s.frames().count(poll) - pollsDone, 1);
        } else if (step == QLatin1String("stop")) {
            s.session.setPositionPolling(false);
        } else if (step == QLatin1String("void")) {
            // The press is made, handed over and voided within one step, so the switch-off that
            // follows is what has to end the notice about the older poll.
            const quint64 press = s.session.pressServoOn();
            s.session.sendDirect(inputWordFrame(InputWord::ServoOn), press);
            s.session.motionVoid(press);
        } else if (step == QLatin1String("close")) {
            s.session.closeRequested();
        } else if (step == QLatin1String("noticed")) {
            QTRY_VERIFY_WITH_TIMEOUT(s.session.positionWaiting(), Bound);
        }
        if (after.at(i) != QLatin1Char('.'))
            QVERIFY2(s.session.positionWaiting() == (after.at(i) == QLatin1Char('1')), qPrintable(step));
        QVERIFY2(s.frames().count(poll) - pollsDone <= 1, qPrintable(step));
    }
    QList<bool> seen;
    for (const QList<QVariant> &change : qAsConst(changes))
        seen.append(change.at(0).toBool());
    QCOMPARE(seen, told);
}

// In full the order sent is Servo ON, distance, trigger, Servo ON. The first goes out at once
// because nothing is queued. The second is asked for while the distance is unanswered and the
// trigger still queued, so it has to come last; frames(1) leaves out the first.
void tst_TrialRunSession::aFrameSentBehindTheQueueWaitsForIt()
{
    Session s;
    const QByteArray servoOn = inputWordFrame(InputWord::ServoOn);
    s.session.sendBehindQueue(servoOn);
    QCOMPARE(s.frames(), QList<QByteArray>{servoOn});
    const QList<QByteArray> press = {operationWriteFrame(TrialRunRegister::MovingDistance, 2, 100),
                                     inputWordFrame(InputWord::PositionTrigger)};
    s.session.queueFrames(RequestMode::PositionForwardWrite, press);
    s.session.sendBehindQueue(servoOn);
    s.answerAll();
    QCOMPARE(s.frames(1), press + QList<QByteArray>{servoOn});
}

void tst_TrialRunSession::closeTellsOnlyWhatReachedTheLink_data()
{
    QTest::addColumn<Action>("before"); // with the link open
    QTest::addColumn<bool>("linkAtClose");
    QTest::addColumn<Close>("decision");
    const Action partOfTheOpening = [](TrialRunSession &session) {
        session.saveInitValue();
        // Created after saveInitValue(), so the first read is not counted: answers 1 to 5 bring
        // reads 2 to 6, which makes five signals. A failing QCOMPARE in here returns from the
        // lambda only, but the test is still marked as failed.
        QSignalSpy sent(&session, &TrialRunSession::frameReady);
        DriveReplies drive;
        // Five opening reads answered, one after the other; the sixth is on its way.
        for (int i = 0; i < 5; ++i)
            session.handleTrialRun(drive.answer(openingReadFrames().at(i)));
        QCOMPARE(sent.size(), 5);
    };
    QTest::newRow("link lost during the opening reads, nothing handed over")
        << partOfTheOpening << false << Close::CloseNow;
    QTest::newRow("a Servo ON waiting in the link, link down")
        << Action([](TrialRunSession &session) { session.sendDirect(inputWordFrame(InputWord::ServoOn)); }) << false
        << Close::CloseUnrestored;
    // The link is up, yet without saved values there is nothing a write-back could send, so the
    // Servo ON cannot be undone and the close has to say so.
    QTest::newRow("a Servo ON handed over, nothing saved to restore")
        << Action([](TrialRunSession &session) { session.sendDirect(inputWordFrame(InputWord::ServoOn)); }) << true
        << Close::CloseUnrestored;
    QTest::newRow("nothing handed over, nothing saved") << Action([](TrialRunSession &) {}) << true << Close::CloseNow;
}

// The close tells of a failure only when a trial setting reached the link and cannot be undone.
void tst_TrialRunSession::closeTellsOnlyWhatReachedTheLink()
{
    QFETCH(Action, before);
    QFETCH(bool, linkAtClose);
    QFETCH(Close, decision);
    Session s;
    linkOpen = true;
    before(s.session);
    // The opening reads change nothing on the drive and do not count. A Servo ON counts from the
    // moment it is handed over: neither row that sends one ever answers it.
    QCOMPARE(s.session.trialSettingsHandedOver(), decision == Close::CloseUnrestored);
    linkOpen = linkAtClose;
    const int sent = s.sent.size();
    QCOMPARE(s.session.closeRequested(), decision);
    QCOMPARE(s.sent.size(), sent);
    QCOMPARE(s.session.closeRequested(), Close::CloseNow);
    QCOMPARE(s.ended.size() + s.abandoned.size(), 0);
}

void tst_TrialRunSession::givenUpOpeningReadEndsTheOpening()
{
    Session s;
    QSignalSpy failed(&s.session, &TrialRunSession::openingReadsFailed);
    linkOpen = true;
    s.session.saveInitValue();
    for (int i = 0; i < 5; ++i)
        s.session.handleTrialRun(s.drive.answer(s.frame(s.answered++)));
    QCOMPARE(s.sent.size(), 6);
    // Index 5 is the sixth read, the only one still on its way. Giving it up ends the opening, so
    // the seventh read is not sent.
    s.session.requestDropped(s.frame(5));
    QCOMPARE(failed.size(), 1);
    QVERIFY(s.session.openingFailed());
    QCOMPARE(s.session.requestMode(), RequestMode::Idle);
    // No trial setting follows, not even when asked for.
    s.session.initWrite();
    // Waits three times the delay after which a jog read would be due, so that one sent by mistake
    // would show in the count.
    QTest::qWait(TrialRunTimes().jogReadDelayMs * 3);
    QCOMPARE(s.sent.size(), 6);
    QVERIFY(!s.session.trialSettingsHandedOver());

    // The close writes back the five values saved, and tells nothing.
    s.answered = s.sent.size();
    // The index now stands past the read given up, so answerAll() starts with the first restore
    // frame.
    QCOMPARE(s.session.closeRequested(), Close::AwaitWriteBack);
    QTRY_VERIFY_WITH_TIMEOUT((s.answerAll(), s.ended.size() == 1), Bound);
    // Restore frame i goes to the register that opening read i asked for, and the read given up
    // has none. The empty list at the end means that this missing value is not reported as a
    // failed restore.
    const QList<QByteArray> restores = s.frames(6);
    QCOMPARE(restores.size(), 5);
    for (int i = 0; i < restores.size(); ++i)
        QCOMPARE(requestRegister(restores.at(i)), requestRegister(openingReadFrames().at(i)));
    QCOMPARE(s.ended.first().at(0).toStringList(), QStringList());
}

void tst_TrialRunSession::sessionGoesOnPastAFrameGivenUp_data()
{
    QTest::addColumn<Action>("start");
    QTest::addColumn<QList<QByteArray>>("next"); // what follows the frame given up
    QTest::addColumn<QStringList>("notRestored");
    const QByteArray poll = literalFrame(PositionPollFrame);
    QTest::newRow("a position poll: polling goes on") << Action([](TrialRunSession &session) {
        session.setPositionPolling(true);
        session.readAbsolutePosition();
    }) << QList<QByteArray>{poll} << QStringList();
    QTest::newRow("a jog read: the next one follows")
        << Action([](TrialRunSession &session) { session.readJogValues(); }) << jogReadFrames().mid(1)
        << QStringList();
    QTest::newRow("a restore frame: named as not restored")
        << Action([](TrialRunSession &session) { session.closeRequested(); })
        << QList<QByteArray>() << QStringList{"Pn-202"};
}

void tst_TrialRunSession::sessionGoesOnPastAFrameGivenUp()
{
    QFETCH(Action, start);
    QFETCH(QList<QByteArray>, next);
    QFETCH(QStringList, notRestored);
    Session s;
    s.open();
    // Lets the jog read that follows the opening come up and be answered. Without this its frames
    // could mix with those of start(), and the frame at index before would not be sure to be the
    // one under test.
    QTest::qWait(TrialRunTimes().jogReadDelayMs * 3);
    s.answerAll();
    const int before = s.sent.size();
    start(s.session);
    QCOMPARE(s.sent.size(), before + 1);
    // Counts the frame as dealt with before it is given up; otherwise answerAll() would answer it
    // as well.
    s.answered = s.sent.size();
    s.session.requestDropped(s.frame(before));
    if (notRestored.isEmpty()) {
        QCOMPARE(s.frames(before + 1).mid(0, 1), next.mid(0, 1));
        // A chain of polls never ends by itself; a queue's answers are given in full.
        if (next.size() > 1) {
            s.answerAll();
            QCOMPARE(s.frames(before + 1), next);
        }
        return;
    }
    // The restore frame given up is one of the 30. The session goes on with the other 29 and names
    // the parameter of the lost one at the end.
    QTRY_VERIFY_WITH_TIMEOUT((s.answerAll(), s.ended.size() == 1), Bound);
    QCOMPARE(s.ended.first().at(0).toStringList(), notRestored);
    QCOMPARE(s.sent.size() - before, OpeningFrames);
}

void tst_TrialRunSession::pressUnconfirmedAtALossIsVoid_data()
{
    QTest::addColumn<MotionPress>("press");
    // An answer to the first of two frames does not confirm a press: the last two rows have one
    // frame answered and are void all the same.
    QTest::addColumn<int>("answeredFrames"); // of the press's, before the loss
    QTest::addColumn<QList<QByteArray>>("pressFrames");
    QTest::newRow("Servo ON") << MotionPress([](TrialRunSession &session) {
        const quint64 press = session.pressServoOn();
        session.sendDirect(inputWordFrame(InputWord::ServoOn), press);
        session.setPositionPolling(true);
        session.readAbsolutePosition();
        return press;
    }) << 0 << QList<QByteArray>{inputWordFrame(InputWord::ServoOn)};
    QTest::newRow("jog") << MotionPress([](TrialRunSession &session) {
        const quint64 press = session.beginMotionPress();
        session.sendDirect(inputWordFrame(InputWord::ForwardJog), press);
        return press;
    }) << 0 << QList<QByteArray>{inputWordFrame(InputWord::ForwardJog)};
    // Queued frames leave one at a time. The answer to the distance brings the trigger, so at the
    // loss two frames have gone out and the second is unanswered.
    QTest::newRow("move, distance answered") << MotionPress([](TrialRunSession &session) {
        const quint64 press = session.beginMotionPress();
        session.queueFrames(RequestMode::PositionForwardWrite, positionMoveFrames(10000), press);
        return press;
    }) << 1 << positionMoveFrames(10000);
    // Frames sent directly do not wait for each other: both are out before anything is answered.
    // The one answer goes to the parameter write and leaves the switch-on open.
    QTest::newRow("run, source answered") << MotionPress([](TrialRunSession &session) {
        const quint64 press = session.beginMotionPress();
        session.sendDirect(packParameterWrite("Pn300", "0002"), press);
        session.sendDirect(inputWordFrame(InputWord::ServoOn), press);
        return press;
    }) << 1 << QList<QByteArray>{packParameterWrite("Pn300", "0002"), inputWordFrame(InputWord::ServoOn)};
}

void tst_TrialRunSession::pressUnconfirmedAtALossIsVoid()
{
    QFETCH(MotionPress, press);
    QFETCH(int, answeredFrames);
    QFETCH(QList<QByteArray>, pressFrames);
    PressedSession s;
    const int before = s.sent.size();
    const quint64 ticket = press(s.session);
    QVERIFY(ticket != 0);
    for (int i = 0; i < answeredFrames; ++i)
        s.session.handleTrialRun(s.drive.answer(s.frame(s.answered++)));
    const QList<QByteArray> handedOver = s.frames(before);

    s.session.linkReported(false);
    // Everything handed over and unanswered is taken back, the press's ticket with it.
    QVERIFY(s.withdrawnTickets().contains(ticket));
    // By row: the ServO ON and its poll give 2 - 0 = 2, the jog gives 1 - 0 = 1, the move and the
    // run give 2 - 1 = 1 each. The poll is taken back too, although it starts no motion.
    QCOMPARE(s.withdrawnTickets().size(), handedOver.size() - answeredFrames);
    const QList<QByteArray> after = s.frames(before + handedOver.size());
    QCOMPARE(after, QList<QByteArray>{inputWordFrame(InputWord::Off)});
    QCOMPARE(s.switchedOff.size(), 1);
    QCOMPARE(s.session.requestMode(), RequestMode::Idle);
    // Nothing of the press follows, whatever the answers.
    s.answered = s.sent.size();
    // Answers can still come in for frames already taken back. They are handed in one by one here
    // because the index now stands past them; they must not make the session send the rest of the
    // press.
    for (const QByteArray &frame : handedOver)
        s.session.handleTrialRun(s.drive.answer(frame));
    s.answerAll();
    for (const QByteArray &frame : s.frames(before + handedOver.size()))
        QVERIFY2(!pressFrames.contains(frame) || frame == inputWordFrame(InputWord::Off), frame.toHex().constData());
}

// A ticket of 0 means the press was refused. The loss itself finds nothing unanswered and
// announces no switch-off, so the two signals counted below come from the two refused presses.
void tst_TrialRunSession::pressWhileTheLossIsShownIsRefused()
{
    PressedSession s;
    s.session.linkReported(false);
    QVERIFY(s.session.linkShownLost());
    const int before = s.sent.size();
    QCOMPARE(s.session.pressServoOn(), quint64(0));
    QCOMPARE(s.session.beginMotionPress(), quint64(0));
    // The user is told the servo was switched off, and so it will be.
    QCOMPARE(s.switchedOff.size(), 2);
    QVERIFY(s.frames(before).contains(inputWordFrame(InputWord::Off)));
    QVERIFY(!s.frames(before).contains(inputWordFrame(InputWord::ServoOn)));
    s.session.linkReported(true);
    QVERIFY(!s.session.linkShownLost());
    QVERIFY(s.session.beginMotionPress() != 0);
}

// A start could reach the drive only after Stop: it is refused at the click, and nothing
// changes, not even the inputs' switch-off a loss brings.
void tst_TrialRunSession::pressWhileTheCaptureFillsTheLineIsRefused()
{
    PressedSession s;
    QSignalSpy refused(&s.session, &TrialRunSession::refusedForCapture);
    const int before = s.sent.size();
    captureFillsLine = true;
    QCOMPARE(s.session.pressServoOn(), quint64(0));
    QCOMPARE(s.session.beginMotionPress(), quint64(0));
    QCOMPARE(s.session.beginPositionMove(), quint64(0));
    QCOMPARE(refused.size(), 3);
    QCOMPARE(s.sent.size(), before);
    QCOMPARE(s.switchedOff.size(), 0);
    captureFillsLine = false;
    const quint64 press = s.session.pressServoOn();
    QVERIFY(press != 0);
    s.session.sendDirect(inputWordFrame(InputWord::ServoOn), press);
    // The Servo ON leaves unchanged, which shows that the refusals did not put the session into
    // the state after a void press, where it would have gone as a switch-off.
    QCOMPARE(s.frames(before), QList<QByteArray>{inputWordFrame(InputWord::ServoOn)});
}

// The link did not write a start in time and never will: as after a loss, everything of the
// press is taken back and the inputs go off, until Servo ON.
void tst_TrialRunSession::pressTheLinkVoidsSwitchesOff()
{
    PressedSession s;
    const quint64 press = s.session.pressServoOn();
    s.session.sendDirect(inputWordFrame(InputWord::ServoOn), press);
    const int before = s.sent.size();
    // The link is still shown as up, so what follows comes from the voided ticket alone and not
    // from a loss.
    s.session.motionVoid(press);
    QVERIFY(s.withdrawnTickets().contains(press));
    QCOMPARE(s.frames(before), QList<QByteArray>{inputWordFrame(InputWord::Off)});
    QCOMPARE(s.switchedOff.size(), 1);
    // A release after it switches off too.
    s.session.sendDirect(inputWordFrame(InputWord::ServoOn));
    QCOMPARE(s.frames(before + 1), QList<QByteArray>{inputWordFrame(InputWord::Off)});
}

void tst_TrialRunSession::confirmedPressOutlivesALoss()
{
    PressedSession s;
    const quint64 press = s.session.pressServoOn();
    s.session.sendDirect(inputWordFrame(InputWord::ServoOn), press);
    // This answer confirms the press. Without it the loss below would void the Servo ON, as in
    // pressUnconfirmedAtALossIsVoid().
    s.answerAll();
    const int before = s.sent.size();
    s.session.linkReported(false);
    QCOMPARE(s.withdrawn.size(), 0);
    QCOMPARE(s.switchedOff.size(), 0);
    QCOMPARE(s.sent.size(), before);
    // A release is no motion: it goes as given.
    s.session.sendDirect(inputWordFrame(InputWord::ServoOn));
    QCOMPARE(s.frames(before), QList<QByteArray>{inputWordFrame(InputWord::ServoOn)});
}

// After a void press every input word handed over switches off, releases included,
// until Servo ON is pressed again.
void tst_TrialRunSession::inputsStayOffUntilServoOn()
{
    PressedSession s;
    QSignalSpy needsServoOn(&s.session, &TrialRunSession::moveNeedsServoOn);
    s.session.sendDirect(inputWordFrame(InputWord::ServoOn), s.session.pressServoOn());
    // The Servo ON is still unanswered, so the loss voids it. The link coming back lets presses
    // through again but does not lift the hold on the inputs.
    s.session.linkReported(false);
    s.session.linkReported(true);
    const int before = s.sent.size();
    // A jog press does not end the hold. The jog word with its ticket and the release without one
    // both leave as a switch-off, which gives the two frames checked below.
    const quint64 jog = s.session.beginMotionPress();
    s.session.sendDirect(inputWordFrame(InputWord::ForwardJog), jog);
    s.session.sendDirect(inputWordFrame(InputWord::ServoOn));
    // A position move is refused outright: its trigger could only go as a switch-off.
    QCOMPARE(s.session.beginPositionMove(), quint64(0));
    QCOMPARE(needsServoOn.size(), 1);
    s.answerAll();
    const QByteArray off = inputWordFrame(InputWord::Off);
    QCOMPARE(s.frames(before), (QList<QByteArray>{off, off}));
    const int servoOnAt = s.sent.size();
    // pressServoOn() is an argument and so runs before sendDirect(). The order matters: the press
    // lifts the hold, and a word handed over before it would still go as a switch-off.
    s.session.sendDirect(inputWordFrame(InputWord::ServoOn), s.session.pressServoOn());
    QCOMPARE(s.frames(servoOnAt), QList<QByteArray>{inputWordFrame(InputWord::ServoOn)});
    // With the servo switched on again a move goes as before.
    const quint64 move = s.session.beginPositionMove();
    QVERIFY(move != 0);
    s.session.queueFrames(RequestMode::PositionForwardWrite, positionMoveFrames(5), move);
    s.answerAll();
    QCOMPARE(s.frames(servoOnAt + 1), positionMoveFrames(5));
    QCOMPARE(needsServoOn.size(), 1);
}

void tst_TrialRunSession::lossDuringTheWriteBackDropsOnlyThePress()
{
    PressedSession s;
    const quint64 press = s.session.beginMotionPress();
    s.session.sendDirect(inputWordFrame(InputWord::ForwardJog), press);
    const int before = s.sent.size();
    QCOMPARE(s.session.closeRequested(), Close::AwaitWriteBack);
    QCOMPARE(s.sent.size(), before + 1);
    const quint64 restoreTicket = s.ticket(before);
    s.session.linkReported(false);
    // Two frames are unanswered here, but only the jog's ticket is taken back. The restore frame
    // stays with the link, and no switch-off is put among the writes, so the write-back can finish
    // as planned.
    QCOMPARE(s.withdrawnTickets(), QList<quint64>{press});
    QCOMPARE(s.sent.size(), before + 1);
    QCOMPARE(s.switchedOff.size(), 0);
    QVERIFY(restoreTicket != press);
    // The write-back goes on when its answers come.
    s.answered = before;
    // The index was set to the restore frame, past the jog that was taken back. The jog therefore
    // gets no answer, and the total of 30 counts restore frames alone.
    QTRY_VERIFY_WITH_TIMEOUT((s.answerAll(), s.ended.size() == 1), Bound);
    QCOMPARE(s.sent.size() - before, OpeningFrames);
}

void tst_TrialRunSession::movesWaitForTheLimitsAnswer()
{
    PressedSession s;
    QSignalSpy readied(&s.session, &TrialRunSession::operationStepReadied);
    // The step's frames go out one at a time, and the step counts as ready when the limits have
    // been answered, not when they have been sent.
    s.session.enterOperationStep(operationEntryFrames(0, 0));
    QVERIFY(!s.session.operationStepReady());
    // The Once read keeps the entry's frames: the limits still go.
    s.session.readOnceTable();
    s.session.handleTrialRun(s.drive.answer(s.frame(s.answered++)));
    // The index now points at the frame brought by the first answer. It must be the limits, not
    // the first frame of the Once read asked for in between; otherwise moves would stay blocked or
    // run without limits set.
    QCOMPARE(s.frame(s.answered), limitsFrame(0, 0));
    QVERIFY(!s.session.operationStepReady());
    s.session.handleTrialRun(s.drive.answer(s.frame(s.answered++)));
    QVERIFY(s.session.operationStepReady());
    QCOMPARE(readied.size(), 1);
}

// Runs on a core application without a GUI: the session's timers and the waits above need an event
// loop, but no test here shows a window.
QTEST_GUILESS_MAIN(tst_TrialRunSession)
#include "tst_trialrunsession.moc"
