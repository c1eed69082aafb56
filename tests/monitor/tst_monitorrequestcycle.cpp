#include "frames.h"
#include "linkfixture.h"
#include "monitordrive.h"
#include "monitorframes.h"
#include "monitorrequestcycle.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QtTest>
#include <functional>

namespace {

// Far above what any wait here takes, on a machine however busy.
constexpr int BoundMs = 60000;

QByteArray poll(int entry)
{
    return monitorReadFrame(monitorPollList().at(entry - 1));
}

QByteArray write(MonitorWrite kind, int first, int second = 0)
{
    return *monitorWriteFrame(kind, first, second);
}

QByteArray inputWord(int word)
{
    return write(MonitorWrite::DIForcing, word);
}

// The drive's answer to a read: as many words as it asks for, all 0.
QByteArray readAnswer(const QByteArray &request)
{
    const int count = (quint8(request.at(4)) << 8) | quint8(request.at(5));
    return framed("0103" + QByteArray::number(2 * count, 16).rightJustified(2, '0') + QByteArray(4 * count, '0'));
}

const QByteArray WriteRefused = framed("018602");

// The cycle alone, its requests answered by hand.
class CycleByHand
{
public:
    MonitorRequestCycle cycle;
    QSignalSpy handed;
    QSignalSpy waiting;

    explicit CycleByHand(const MonitorTimes &times = generousMonitorTimes())
        : cycle(times),
          handed(&cycle, &MonitorRequestCycle::frameReady),
          waiting(&cycle, &MonitorRequestCycle::waitingForDriveChanged)
    {
        cycle.pollTimerShot();
    }

    QList<QByteArray> frames() const
    {
        QList<QByteArray> all;
        for (const QList<QVariant> &arguments : handed)
            all.append(arguments.first().toByteArray());
        return all;
    }
    QByteArray last() const { return handed.last().first().toByteArray(); }
    // Hands `word` over and has it answered.
    void settle(int word)
    {
        cycle.requestWrite(MonitorWrite::DIForcing, word);
        cycle.handleAnswer(inputWord(word));
    }
};

} // namespace

// The request cycle against the link and the simulated drive: what reaches the wire, in
// what order, and what the cycle makes of each answer.
class CycleOnDrive : public QObject
{
public:
    LinkFixture fixture;
    MonitorRequestCycle cycle;
    QList<QByteArray> sent;
    QList<int> inFlightAtSend;
    QList<QPair<int, QByteArray>> blocks;
    QList<QPair<int, QStringList>> finished;
    // Times on one clock, in nanoseconds: the cycle's start and the last answer to arrive;
    // and the silence before each send of entry 1 after the first, in milliseconds.
    QElapsedTimer clock;
    qint64 startedAtNs = -1;
    qint64 firstSendAtNs = -1;
    qint64 lastAnswerAtNs = -1;
    QList<double> pausesMs;
    // Runs once, at the first send of `frame` (after it is on its way).
    QByteArray hookFrame;
    std::function<void()> hook;
    // Frames the link is to give up instead of writing them, each once, as it does after
    // three runs that lost the link: the cycle hears of it from the event loop.
    QList<QByteArray> toGiveUp;

    explicit CycleOnDrive(const MonitorTimes &times, const LinkTimes &linkTimes = generousLinkTimes())
        : cycle(times)
    {
        fixture.link.setTimes(linkTimes);
        numberMonitorRegisters(fixture.drive);
        clock.start();
        connect(&cycle, &MonitorRequestCycle::frameReady, this, [this](const QByteArray &frame) {
            if (sent.isEmpty())
                firstSendAtNs = clock.nsecsElapsed();
            else if (frame == poll(1))
                pausesMs.append((clock.nsecsElapsed() - lastAnswerAtNs) / 1e6);
            sent.append(frame);
            inFlightAtSend.append(cycle.outstandingCount());
            // Posted before the frame goes to the link, so the hook runs before its answer
            // is handled, however long this thread is held up here.
            if (hook && frame == hookFrame) {
                auto action = std::move(hook);
                hook = nullptr;
                QTimer::singleShot(0, this, action);
            }
            if (toGiveUp.removeOne(frame))
                QTimer::singleShot(0, this, [this, frame] { cycle.handleDropped(frame); });
            else
                fixture.link.writeSlot(frame, QStringLiteral("Monitor"));
        });
        // Before the cycle's own connection, so an answer is stamped before it is handled.
        connect(&fixture.link, &SerialPort::handleParameterMonitor, this,
                [this](const QByteArray &) { lastAnswerAtNs = clock.nsecsElapsed(); });
        connect(&fixture.link, &SerialPort::handleParameterMonitor, &cycle, &MonitorRequestCycle::handleAnswer);
        connect(&cycle, &MonitorRequestCycle::blockAnswered, this,
                [this](quint16 first, const QByteArray &data) { blocks.append({first, data}); });
        connect(&cycle, &MonitorRequestCycle::readFinished, this,
                [this](int method, const QStringList &values) { finished.append({method, values}); });
        fixture.start();
        QTRY_VERIFY_WITH_TIMEOUT(linkOpen, BoundMs);
        startedAtNs = clock.nsecsElapsed();
        cycle.start();
    }

    void at(const QByteArray &frame, std::function<void()> action)
    {
        hookFrame = frame;
        hook = std::move(action);
    }

    bool waitForSends(const QByteArray &frame, int times)
    {
        return QTest::qWaitFor([&] { return sent.count(frame) >= times; }, BoundMs);
    }

    // The frames sent after the first send of `frame`.
    QList<QByteArray> after(const QByteArray &frame) const { return sent.mid(sent.indexOf(frame) + 1); }

    // A fault reset clears the fault number, which then reads 0 instead of its own number.
    bool faultWasReset = false;

    bool valuesStayOnTheirQuantities() const
    {
        constexpr int FaultNumber = 0x25F8;
        for (const auto &block : blocks) {
            QByteArray data = block.second;
            const int offset = 2 * (FaultNumber - block.first);
            if (faultWasReset && offset >= 0 && offset + 2 <= data.size() && data.mid(offset, 2) == QByteArray(2, '\0'))
                data.replace(offset, 2, QByteArray::fromHex("25f8"));
            if (!holdsOwnRegisters(block.first, data))
                return false;
        }
        return true;
    }

    // After the disturbance the cycle runs one request at a time again.
    bool oneInFlightOverTheLast(int sends) const
    {
        for (int i = std::max(0, inFlightAtSend.size() - sends); i < inFlightAtSend.size(); ++i) {
            if (inFlightAtSend.at(i) != 1)
                return false;
        }
        return true;
    }
};

class tst_MonitorRequestCycle : public QObject
{
    Q_OBJECT

private slots:
    void cyclePollsTheFifteenBlocksInOrder();
    void timedWaitsKeepTheirWholeMinimum();
    void pendingWriteGoesInPlaceOfTheNextPoll();
    void pendingRequestsGoOnePerCycleInPriorityOrder();
    void laterRequestOfAKindWins();
    void requestThatDoesNotFitSendsNothing();
    void faultResetFollowsTheLastEntry();
    void readSequence_data();
    void readSequence();
    void writeDuringReadSequenceKeepsItsList();
    void timerCasesKeepValuesOnTheirQuantities_data();
    void timerCasesKeepValuesOnTheirQuantities();
    void lateAnswerIsAwaited();
    void exceptionAnswerIsNeverData();
    void cycleResumesAfterTheDriveReturns();
    void givenUpRequestRestartsTheCycle_data();
    void givenUpRequestRestartsTheCycle();
    void inputWordAtTheClick_data();
    void inputWordAtTheClick();
    void inputWordAnswerLeavesTheCycle_data();
    void inputWordAnswerLeavesTheCycle();
    void inputWordGoesBesideThePollInFlight();
    void voidSwitchesTheInputsOff_data();
    void voidSwitchesTheInputsOff();
    void stallHandsNoSecondPoll();

    void init();
    void cleanup();

private:
    // A short pause between cycles keeps the runs brief.
    static MonitorTimes fast()
    {
        MonitorTimes times = generousMonitorTimes();
        times.cyclePauseMs = 30;
        return times;
    }
};

void tst_MonitorRequestCycle::cyclePollsTheFifteenBlocksInOrder()
{
    CycleOnDrive run(fast());
    QVERIFY(run.waitForSends(poll(1), 2));
    const QList<QByteArray> first = run.sent.mid(0, 16);
    for (int entry = 1; entry <= 15; ++entry)
        QCOMPARE(first.at(entry - 1).toHex(), poll(entry).toHex());
    QCOMPARE(first.at(15), poll(1));
    QVERIFY(run.valuesStayOnTheirQuantities());
    QVERIFY(run.blocks.size() >= 15);
    QVERIFY(run.oneInFlightOverTheLast(run.sent.size()));
}

void tst_MonitorRequestCycle::timedWaitsKeepTheirWholeMinimum()
{
    // The program's times, over many cycles: not one pause a little short.
    constexpr int Cycles = 12;
    const MonitorTimes times = generousMonitorTimes();
    CycleOnDrive run(times);
    QCOMPARE(run.cycle.pollTimer->timerType(), Qt::PreciseTimer);
    QVERIFY(run.waitForSends(poll(1), Cycles + 1));
    QVERIFY2((run.firstSendAtNs - run.startedAtNs) / 1e6 >= times.firstShotMs,
             qPrintable(QString::number((run.firstSendAtNs - run.startedAtNs) / 1e6)));
    QVERIFY(run.pausesMs.size() >= Cycles);
    for (const double pause : qAsConst(run.pausesMs))
        QVERIFY2(pause >= times.cyclePauseMs, qPrintable(QString::number(pause)));
}

void tst_MonitorRequestCycle::pendingWriteGoesInPlaceOfTheNextPoll()
{
    CycleOnDrive run(fast());
    run.at(poll(5), [&] { run.cycle.requestWrite(MonitorWrite::DIFunction, 2, 27); });
    QVERIFY(run.waitForSends(poll(1), 2));
    QVERIFY(run.waitForSends(poll(2), 2));
    QCOMPARE(run.after(poll(5)).mid(0, 3), (QList<QByteArray>{write(MonitorWrite::DIFunction, 2, 27), poll(1), poll(2)}));
    QCOMPARE(run.fixture.drive.registerValue(0xE0D5), quint16(0x0027));
}

void tst_MonitorRequestCycle::pendingRequestsGoOnePerCycleInPriorityOrder()
{
    CycleOnDrive run(fast());
    run.at(poll(5), [&] {
        run.cycle.requestWrite(MonitorWrite::OtherCombo, 0, 2);
        run.cycle.requestWrite(MonitorWrite::DISource, 1);
    });
    QVERIFY(run.waitForSends(poll(2), 2));
    QCOMPARE(run.after(poll(5)).mid(0, 5),
             (QList<QByteArray>{write(MonitorWrite::DISource, 1), poll(1), write(MonitorWrite::OtherCombo, 0, 2),
                                poll(1), poll(2)}));
}

void tst_MonitorRequestCycle::laterRequestOfAKindWins()
{
    CycleOnDrive run(fast());
    run.at(poll(5), [&] {
        run.cycle.requestWrite(MonitorWrite::DISource, 1);
        run.cycle.requestWrite(MonitorWrite::DISource, 0);
    });
    QVERIFY(run.waitForSends(poll(2), 2));
    QCOMPARE(run.after(poll(5)).mid(0, 3), (QList<QByteArray>{write(MonitorWrite::DISource, 0), poll(1), poll(2)}));
    QVERIFY(!run.sent.contains(write(MonitorWrite::DISource, 1)));
}

void tst_MonitorRequestCycle::requestThatDoesNotFitSendsNothing()
{
    CycleOnDrive run(fast());
    run.at(poll(5), [&] {
        run.cycle.requestWrite(MonitorWrite::LineEdit, 4, 0x10000);
        run.cycle.requestWrite(MonitorWrite::DIFunction, 16, 1);
    });
    QVERIFY(run.waitForSends(poll(1), 3));
    const QList<QByteArray> expected = run.sent.mid(0, 15);
    QCOMPARE(run.sent.mid(15, 15), expected);
}

void tst_MonitorRequestCycle::faultResetFollowsTheLastEntry()
{
    CycleOnDrive run(fast());
    run.fixture.drive.setRegister(0x25F8, 45);
    run.at(poll(3), [&] { run.cycle.requestFaultReset(); });
    QVERIFY(run.waitForSends(poll(3), 2));
    // After the last entry: the reset and the pause together, then one new cycle.
    QCOMPARE(run.after(poll(15)).mid(0, 4), (QList<QByteArray>{faultResetFrame(), poll(1), poll(2), poll(3)}));
    QCOMPARE(run.sent.count(faultResetFrame()), 1);
    QCOMPARE(run.fixture.drive.registerValue(0x25F8), quint16(0));
}

void tst_MonitorRequestCycle::readSequence_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<int>("reads");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("position") << 1 << 5 << QStringList{"1111", "22223333", "4444", "5555", "6666"};
    QTest::newRow("unknown method") << 5 << 0 << QStringList();
}

void tst_MonitorRequestCycle::readSequence()
{
    QFETCH(int, method);
    QFETCH(int, reads);
    QFETCH(QStringList, values);
    CycleOnDrive run(fast());
    SimulatedDrive &drive = run.fixture.drive;
    drive.setRegister(0x2064, quint16(method));
    const QList<QPair<int, int>> settings = {{0x2190, 0x1111}, {0x2191, 0x2222}, {0x2192, 0x3333},
                                             {0x2193, 0x4444}, {0x2194, 0x5555}, {0x219B, 0x6666}};
    for (const auto &setting : settings)
        drive.setRegister(quint16(setting.first), quint16(setting.second));
    run.at(poll(3), [&] { run.cycle.requestReadSequence(); });
    QTRY_COMPARE_WITH_TIMEOUT(run.finished.size(), 1, BoundMs);
    QCOMPARE(run.finished.first(), qMakePair(method, values));
    QVERIFY(run.waitForSends(poll(2), 2));

    QList<QByteArray> expected{controlMethodReadFrame()};
    expected += methodReadFrames(method);
    // The poll resumes with entry 1 at once, without a pause.
    expected << poll(1) << poll(2);
    QCOMPARE(run.after(poll(3)).mid(0, reads + 3), expected);
    QVERIFY(!run.cycle.readSequenceActive);
}

void tst_MonitorRequestCycle::writeDuringReadSequenceKeepsItsList()
{
    CycleOnDrive run(fast());
    SimulatedDrive &drive = run.fixture.drive;
    drive.setRegister(0x2064, 0);
    const QList<QPair<int, int>> settings = {{0x212C, 0x0121}, {0x213A, 0xFFFF}, {0x213B, 0xFF38},
                                             {0x2130, 0x0001}, {0x2131, 0x86A0}, {0x2138, 0x0000}, {0x2139, 0x0064}};
    for (const auto &setting : settings)
        drive.setRegister(quint16(setting.first), quint16(setting.second));
    const QByteArray firstListRead = methodReadFrames(0).first();
    run.at(poll(3), [&] {
        run.cycle.requestReadSequence();
        run.at(firstListRead, [&] { run.cycle.requestWrite(MonitorWrite::DOForcing, 5); });
    });
    QTRY_COMPARE_WITH_TIMEOUT(run.finished.size(), 1, BoundMs);
    QCOMPARE(run.finished.first(), qMakePair(0, QStringList{"0121", "ffffff38", "000186a0", "00000064"}));
    const QList<QByteArray> frames = run.after(poll(3));
    const QList<QByteArray> list = methodReadFrames(0);
    // The write ends its cycle as any write does: one poll after the pause, then the next step.
    QCOMPARE(frames.mid(0, 8), (QList<QByteArray>{controlMethodReadFrame(), list.at(0), write(MonitorWrite::DOForcing, 5),
                                                 poll(1), list.at(1), list.at(2), list.at(3), poll(1)}));
    QCOMPARE(drive.registerValue(0x20CB), quint16(5));
}

void tst_MonitorRequestCycle::timerCasesKeepValuesOnTheirQuantities_data()
{
    QTest::addColumn<QString>("timerCase");
    QTest::newRow("fault reset with the pause") << "reset";
    QTest::newRow("restart on returning to the first tab") << "restart";
    QTest::newRow("shot due at the tab switch") << "shot";
}

void tst_MonitorRequestCycle::timerCasesKeepValuesOnTheirQuantities()
{
    QFETCH(QString, timerCase);
    // The answer on its way when the second request goes out comes late, but within the
    // link's first wait, so the link does not send its request again.
    constexpr int LateMs = 40;
    MonitorTimes times = fast();
    times.cyclePauseMs = timerCase == QLatin1String("reset") ? 10 : 200;
    CycleOnDrive run(times);
    SimulatedDrive &drive = run.fixture.drive;
    if (timerCase == QLatin1String("reset")) {
        drive.setFaultFor(0x2320, SimulatedDrive::Fault::DelayReply, 1, LateMs);
        run.at(poll(3), [&] { run.cycle.requestFaultReset(); });
        run.faultWasReset = true;
    } else if (timerCase == QLatin1String("restart")) {
        drive.setFaultFor(0x25F5, SimulatedDrive::Fault::DelayReply, 1, LateMs);
        run.at(poll(4), [&] {
            run.cycle.showTab(1);
            run.cycle.showTab(0);
        });
    } else {
        QVERIFY(run.waitForSends(poll(15), 1));
        QTRY_VERIFY_WITH_TIMEOUT(run.cycle.pollTimer->isActive(), BoundMs);
        run.cycle.showTab(1);
        QVERIFY(run.waitForSends(poll(1), 2));
        run.cycle.showTab(0);
    }
    // Every case happens in the first two cycles; the third must run as usual.
    QVERIFY(run.waitForSends(poll(15), 3));
    QVERIFY(run.valuesStayOnTheirQuantities());
    QVERIFY(run.oneInFlightOverTheLast(15));
    QCOMPARE(run.cycle.lostAnswers(), 0);
}

void tst_MonitorRequestCycle::lateAnswerIsAwaited()
{
    MonitorTimes times = fast();
    times.stallMs = MonitorTimes().stallMs;
    // The answer comes well after the stall watch, however late a loaded machine runs its
    // timer; the link waits for it longer than that.
    LinkTimes linkTimes = generousLinkTimes();
    linkTimes.firstWaitMs = 8 * times.stallMs;
    CycleOnDrive run(times, linkTimes);
    QSignalSpy waiting(&run.cycle, &MonitorRequestCycle::waitingForDriveChanged);
    run.fixture.drive.setFaultFor(0x25F5, SimulatedDrive::Fault::DelayReply, 1, 4 * times.stallMs);
    QVERIFY(run.waitForSends(poll(1), 2));
    // Not live while it waited, live again with the answer, which the cycle goes on from.
    QVERIFY(waiting.size() >= 2);
    QCOMPARE(waiting.first().first().toBool(), true);
    QVERIFY(!run.cycle.waitingForDrive());
    QCOMPARE(run.after(poll(4)).first(), poll(5));
    QCOMPARE(run.cycle.lostAnswers(), 0);
    QVERIFY(run.valuesStayOnTheirQuantities());
    QVERIFY(run.oneInFlightOverTheLast(run.sent.size()));
}

void tst_MonitorRequestCycle::exceptionAnswerIsNeverData()
{
    CycleOnDrive run(fast());
    run.fixture.drive.setFaultFor(0x25F5, SimulatedDrive::Fault::ExceptionReply, 1, 0, 0x02);
    QVERIFY(run.waitForSends(poll(1), 2));
    QCOMPARE(run.after(poll(4)).first(), poll(5));
    for (const auto &block : run.blocks)
        QVERIFY(block.first != 0x25F5);
    QVERIFY(run.valuesStayOnTheirQuantities());
}

void tst_MonitorRequestCycle::cycleResumesAfterTheDriveReturns()
{
    // The request in flight when the drive vanishes is never answered: the stall watch, at
    // the program's time, starts the cycle again.
    MonitorTimes times = fast();
    times.stallMs = MonitorTimes().stallMs;
    CycleOnDrive run(times);
    QVERIFY(run.waitForSends(poll(1), 2));
    run.fixture.drive.vanish();
    QTRY_VERIFY_WITH_TIMEOUT(!linkOpen && run.fixture.link.isFinished(), BoundMs);
    run.fixture.drive.reappear();
    const int before = run.sent.count(poll(15));
    run.fixture.start();
    QVERIFY(run.waitForSends(poll(15), before + 2));
    QVERIFY(run.valuesStayOnTheirQuantities());
}

void tst_MonitorRequestCycle::givenUpRequestRestartsTheCycle_data()
{
    QTest::addColumn<bool>("readSequence");
    QTest::newRow("a poll") << false;
    QTest::newRow("the first read of the Read button") << true;
}

void tst_MonitorRequestCycle::givenUpRequestRestartsTheCycle()
{
    QFETCH(bool, readSequence);
    MonitorTimes times = fast();
    // Only the link's notice can start the cycle again here, not the stall watch.
    times.stallMs = 4 * BoundMs;
    CycleOnDrive run(times);
    const QByteArray givenUp = readSequence ? controlMethodReadFrame() : poll(4);
    run.toGiveUp.append(givenUp);
    if (readSequence)
        run.at(poll(3), [&] { run.cycle.requestReadSequence(); });
    QVERIFY(run.waitForSends(poll(2), 2));
    QCOMPARE(run.after(givenUp).mid(0, 2), (QList<QByteArray>{poll(1), poll(2)}));
    QCOMPARE(run.cycle.lostAnswers(), 1);
    QCOMPARE(run.finished.size(), readSequence ? 1 : 0);
    QVERIFY(!run.cycle.readSequenceActive);
    QVERIFY(run.waitForSends(poll(15), 2));
    QVERIFY(run.valuesStayOnTheirQuantities());
    QVERIFY(run.oneInFlightOverTheLast(15));
}

void tst_MonitorRequestCycle::init()
{
    captureFillsLine = false;
}

void tst_MonitorRequestCycle::cleanup()
{
    captureFillsLine = false;
    driveInputsSurelyOn = 0;
}

void tst_MonitorRequestCycle::inputWordAtTheClick_data()
{
    // Words handed over and answered before the click, and the click's word.
    QTest::addColumn<QList<int>>("settled");
    QTest::addColumn<int>("word");
    QTest::addColumn<bool>("fills");
    QTest::addColumn<bool>("handed");
    QTest::newRow("start beside the poll in flight") << QList<int>{} << 0x0001 << false << true;
    QTest::newRow("start refused while the capture fills the line") << QList<int>{} << 0x0001 << true << false;
    QTest::newRow("one more input on: refused") << QList<int>{0x0001} << 0x0003 << true << false;
    QTest::newRow("another input instead: refused") << QList<int>{0x0001} << 0x0002 << true << false;
    QTest::newRow("one input off: a stop") << QList<int>{0x0003} << 0x0001 << true << true;
    QTest::newRow("every input off: a stop") << QList<int>{0x0003} << 0x0000 << true << true;
    QTest::newRow("the same word again: no start") << QList<int>{0x0001} << 0x0001 << true << true;
}

void tst_MonitorRequestCycle::inputWordAtTheClick()
{
    QFETCH(QList<int>, settled);
    QFETCH(int, word);
    QFETCH(bool, fills);
    QFETCH(bool, handed);
    CycleByHand run;
    for (const int earlier : settled)
        run.settle(earlier);
    const int before = run.handed.size();
    // The link publishes what the drive holds; the window judges against that.
    driveInputsSurelyOn = quint16(settled.value(settled.size() - 1, 0));
    captureFillsLine = fills;
    const MonitorRequestCycle::WriteOutcome outcome = run.cycle.requestWrite(MonitorWrite::DIForcing, word);
    QCOMPARE(outcome, handed ? MonitorRequestCycle::WriteOutcome::Handed : MonitorRequestCycle::WriteOutcome::Refused);
    QCOMPARE(run.frames().mid(before), handed ? QList<QByteArray>{inputWord(word)} : QList<QByteArray>{});
    const int shown = handed ? word : settled.value(settled.size() - 1, 0);
    QCOMPARE(int(run.cycle.inputWord().value_or(0)), shown);
    // The poll in flight is still the cycle's one request: its answer brings the next poll
    // and nothing else, a refused word neither.
    QCOMPARE(run.cycle.outstandingCount(), 1);
    run.cycle.handleAnswer(readAnswer(poll(1)));
    QCOMPARE(run.frames().mid(before), handed ? (QList<QByteArray>{inputWord(word), poll(2)}) : QList<QByteArray>{poll(2)});
}

void tst_MonitorRequestCycle::inputWordAnswerLeavesTheCycle_data()
{
    // The words handed over beside poll 1, the answer, when it comes, and whether the last
    // word still awaits its own.
    QTest::addColumn<QList<int>>("words");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("beforeThePoll");
    QTest::addColumn<bool>("stillAwaited");
    QTest::newRow("echo after the poll's answer") << QList<int>{1} << inputWord(1) << false << false;
    QTest::newRow("echo before the poll's answer") << QList<int>{1} << inputWord(1) << true << false;
    QTest::newRow("refusal after the poll's answer") << QList<int>{1} << WriteRefused << false << false;
    QTest::newRow("refusal before the poll's answer") << QList<int>{1} << WriteRefused << true << false;
    QTest::newRow("echo of a word the next replaced") << QList<int>{1, 0} << inputWord(1) << true << true;
}

void tst_MonitorRequestCycle::inputWordAnswerLeavesTheCycle()
{
    QFETCH(QList<int>, words);
    QFETCH(QByteArray, answer);
    QFETCH(bool, beforeThePoll);
    QFETCH(bool, stillAwaited);
    CycleByHand run;
    QList<QByteArray> expected{poll(1)};
    for (const int word : words) {
        QCOMPARE(run.cycle.requestWrite(MonitorWrite::DIForcing, word), MonitorRequestCycle::WriteOutcome::Handed);
        expected.append(inputWord(word));
    }
    if (beforeThePoll)
        run.cycle.handleAnswer(answer);
    run.cycle.handleAnswer(readAnswer(poll(1)));
    if (!beforeThePoll)
        run.cycle.handleAnswer(answer);
    QCOMPARE(run.frames(), expected + QList<QByteArray>{poll(2)});
    QCOMPARE(run.cycle.inputWriteAwaited(), stillAwaited);
    QCOMPARE(run.cycle.lostAnswers(), 0);
    run.cycle.handleAnswer(readAnswer(poll(2)));
    QCOMPARE(run.last(), poll(3));
    QCOMPARE(run.cycle.outstandingCount(), 1);
}

void tst_MonitorRequestCycle::inputWordGoesBesideThePollInFlight()
{
    CycleOnDrive run(fast());
    auto outcome = MonitorRequestCycle::WriteOutcome::DoesNotFit;
    run.at(poll(5), [&] { outcome = run.cycle.requestWrite(MonitorWrite::DIForcing, 5); });
    QVERIFY(run.waitForSends(poll(2), 2));
    QCOMPARE(outcome, MonitorRequestCycle::WriteOutcome::Handed);
    // Handed while poll 5 waited, and the cycle went on from poll 5's answer.
    QCOMPARE(run.after(poll(5)).mid(0, 2), (QList<QByteArray>{inputWord(5), poll(6)}));
    QCOMPARE(run.inFlightAtSend.at(run.sent.indexOf(inputWord(5))), 1);
    QCOMPARE(run.fixture.drive.registerValue(0x20CA), quint16(5));
    QVERIFY(!run.cycle.inputWriteAwaited());
    QCOMPARE(run.cycle.lostAnswers(), 0);
    QVERIFY(run.valuesStayOnTheirQuantities());
    QVERIFY(run.oneInFlightOverTheLast(run.sent.size()));
}

void tst_MonitorRequestCycle::voidSwitchesTheInputsOff_data()
{
    // The words handed over in turn, which of them were answered, the link's void notices,
    // and whether the inputs' switch-off was handed over: whatever the window took the word
    // for, the drive may hold any word before it, so every input goes off, once.
    QTest::addColumn<QList<int>>("words");
    QTest::addColumn<QList<int>>("answered");
    QTest::addColumn<int>("voids");
    QTest::addColumn<bool>("switchedOff");
    QTest::newRow("the one start") << QList<int>{1} << QList<int>{} << 1 << true;
    QTest::newRow("a start after an answered word") << QList<int>{1, 3} << QList<int>{0} << 1 << true;
    QTest::newRow("a second notice") << QList<int>{1, 3} << QList<int>{0} << 2 << true;
    QTest::newRow("a start answered, then a void of another") << QList<int>{1} << QList<int>{0} << 1 << true;
    QTest::newRow("what the window took for a stop") << QList<int>{3, 1} << QList<int>{0} << 1 << true;
    QTest::newRow("every input already off") << QList<int>{1, 0} << QList<int>{} << 1 << false;
}

void tst_MonitorRequestCycle::voidSwitchesTheInputsOff()
{
    QFETCH(QList<int>, words);
    QFETCH(QList<int>, answered);
    QFETCH(int, voids);
    QFETCH(bool, switchedOff);
    CycleByHand run;
    for (const int word : words)
        QCOMPARE(run.cycle.requestWrite(MonitorWrite::DIForcing, word), MonitorRequestCycle::WriteOutcome::Handed);
    for (const int index : answered)
        run.cycle.handleAnswer(inputWord(words.at(index)));
    const int handed = run.frames().size();
    for (int i = 0; i < voids; ++i)
        run.cycle.inputCommandVoid();
    QCOMPARE(int(run.cycle.inputWord().value_or(0xFFFF)), 0);
    QCOMPARE(run.frames().mid(handed), switchedOff ? QList<QByteArray>{inputWord(0)} : QList<QByteArray>());
}

void tst_MonitorRequestCycle::stallHandsNoSecondPoll()
{
    MonitorTimes times = generousMonitorTimes();
    times.stallMs = 50;
    times.cyclePauseMs = 10;
    // The stall watch counts only time on an open link.
    const auto restore = qScopeGuard([wasOpen = bool(linkOpen)] { linkOpen = wasOpen; });
    linkOpen = true;
    CycleByHand run(times);
    QVERIFY(run.waiting.wait(BoundMs));
    QCOMPARE(run.waiting.first().first().toBool(), true);
    QCOMPARE(run.frames(), QList<QByteArray>{poll(1)});
    // The answers come at last (the capture stopped): one cycle, and the values live again.
    for (int entry = 1; entry <= 15; ++entry) {
        QCOMPARE(run.last(), poll(entry));
        run.cycle.handleAnswer(readAnswer(poll(entry)));
    }
    QVERIFY(run.handed.wait(BoundMs));
    QList<QByteArray> cycle;
    for (int entry = 1; entry <= 15; ++entry)
        cycle.append(poll(entry));
    QCOMPARE(run.frames(), cycle + QList<QByteArray>{poll(1)});
    QCOMPARE(run.waiting.size(), 2);
    QCOMPARE(run.waiting.last().first().toBool(), false);
}

QTEST_MAIN(tst_MonitorRequestCycle)
#include "tst_monitorrequestcycle.moc"
