/*
 * Checks the engine that sends one page's requests: a load, then repeated poll cycles, interrupted
 * by single writes and by blocks of gain or notch writes. FakeLink stands in for the drive: it
 * records each frame the engine emits and feeds an answer back through handleAnswer, by itself or
 * when a test asks for it. The tests then judge the order of the frames, the number of answers
 * before each one and the time between them. Most start from pollWithAReadInFlight, so that the
 * write under test meets a read still on the line.
 */
#include "frames.h"
#include "gaintuningrequests.h"
#include "modbusframe.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// An upper limit in milliseconds for waits that return as soon as their condition holds. It is
// generous so that a slow machine does not fail a test.
constexpr int Bound = 60000;
// The program's pacing: these tests are about it.
constexpr int PollPauseMs = 300;
constexpr int NotchIntervalMs = 200;
// Just the pacing is set; the notice times keep their defaults.
const GainTuningTimes ProgramTimes{PollPauseMs, NotchIntervalMs};

QByteArray read(int address)
{
    // One register per read, as in the poll cycle below.
    return readRequest(static_cast<quint16>(address), 1);
}

QByteArray write(int address, int value)
{
    // The value is padded to four hex digits so that it fills one register: 390 is 186 in hex and
    // becomes the bytes 01 86. Values must lie between 0 and 0xFFFF.
    return writeRequest(static_cast<quint16>(address), QByteArray::fromHex(QByteArray::number(value, 16).rightJustified(4, '0')));
}

const QByteArray WordOne = framed("0103020001");

// The drive link as the engine sees it: frames answered in the order sent, one per pass
// of the event loop, a read with the word 1 and a write with its echo, unless a frame's
// register is set to be refused: then with an exception of the frame's function. Every
// frame and answer is stamped with the time.
class FakeLink : public QObject
{
public:
    struct Sent
    {
        QByteArray frame;
        double atMs;
        // The number of answers handed out before this frame left. The tests use it to prove order
        // without relying on times.
        int answersBefore;
        bool withAnAnswer; // emitted while an answer was being handled, so without a pause
    };

    // Keeps a reference, so the engine must outlive the link. The tests declare the engine first,
    // which destroys it last.
    explicit FakeLink(GainTuningRequests &engine) : engine(engine)
    {
        clock.start();
        connect(&engine, &GainTuningRequests::frameReady, this, [this](const QByteArray &frame) {
            // The frame is recorded while the engine is still emitting, so the time and the answer
            // count are those of the moment of sending.
            sent.append({frame, now(), answerTimes.size(), handlingAnswer});
            pending.append(frame);
            if (answering)
                QTimer::singleShot(0, this, [this] { answerNext(); });
        });
    }

    // Answers the oldest frame not yet answered.
    void answerNext()
    {
        // A test may take a frame out of the queue after its timer was started; that timer then
        // finds nothing to answer.
        if (pending.isEmpty())
            return;
        // Taken off the queue before the engine hears of it, because handleAnswer may emit the
        // next frame at once and append it here.
        const QByteArray frame = pending.takeFirst();
        const int address = requestRegister(frame);
        QByteArray answer;
        if (refused.contains(address))
            answer = exception(frame);
        else if (frame.at(1) == 0x03)
            answer = WordOne;
        else
            answer = writeEcho(frame);
        // Counted and stamped before the engine is called, so a frame sent in response already
        // includes this answer in answersBefore, and a pause measured from this time is not cut
        // short.
        answerTimes.append(now());
        answeredFrames.append(frame);
        // Raised just for the duration of the call: a frame emitted in between was sent directly
        // on the answer, one emitted later came from a timer or from the test.
        handlingAnswer = true;
        engine.handleAnswer(answer, address);
        handlingAnswer = false;
    }

    // Milliseconds to the microsecond: whole milliseconds would blur a pause's lower bound.
    double now() const { return clock.nsecsElapsed() / 1e6; }

    QByteArray exception(const QByteArray &frame) const
    {
        QByteArray answer(1, char(0x01));
        // The function with its high bit set marks the exception: 0x03 becomes 0x83, 0x10 becomes
        // 0x90.
        answer.append(char(frame.at(1) | 0x80));
        answer.append(char(refusalCode));
        appendCrc(answer);
        return answer;
    }

    static QByteArray writeEcho(const QByteArray &frame)
    {
        // A Modbus reply to a multiple write repeats device, function, start register and register
        // count, which are six bytes, without the data. For a write to 0xE25A that is 01 10 E2 5A
        // 00 01 and the CRC.
        QByteArray echo = frame.left(6);
        appendCrc(echo);
        return echo;
    }

    // Answers again, beginning with what waits.
    void resume()
    {
        answering = true;
        // One timer per waiting frame keeps to one answer per pass. Frames sent from now on start
        // their own timer, since answering is set again.
        for (int i = 0; i < pending.size(); ++i)
            QTimer::singleShot(0, this, [this] { answerNext(); });
    }

    QList<QByteArray> framesSent() const
    {
        QList<QByteArray> frames;
        for (const Sent &s : sent)
            frames.append(s.frame);
        return frames;
    }

    int indexOf(const QByteArray &frame, int from = 0) const
    {
        for (int i = from; i < sent.size(); ++i) {
            if (sent.at(i).frame == frame)
                return i;
        }
        // Callers check for a result of at least 0 before using it as an index, or compare it with
        // an earlier position.
        return -1;
    }

    GainTuningRequests &engine;
    QElapsedTimer clock;
    QList<Sent> sent;
    QList<QByteArray> pending;
    QList<double> answerTimes;
    QList<QByteArray> answeredFrames;
    QList<int> refused;
    int refusalCode = 0x02;
    bool answering = true;
    bool handlingAnswer = false;
};

const QList<QByteArray> PollCycle = {read(0x2618), read(0x2600), read(0x2601), read(0x2602)};

// Loads one register and starts a poll cycle, whose first read is left unanswered.
void pollWithAReadInFlight(GainTuningRequests &engine, FakeLink &link)
{
    // Automatic answers stay off when this returns, so the test decides when the read is answered,
    // with answerNext for one frame or resume for all. Two frames have been sent by then: the
    // load's read, which is answered, and the first poll read. Starting the cycle by hand saves
    // waiting out the pause.
    link.answering = false;
    engine.startLoad({read(0x2259)}, PollCycle);
    link.answerNext();
    engine.startPollCycle();
}

} // namespace

class tst_GainTuningRequests : public QObject
{
    Q_OBJECT

private slots:
    void loadReadsOnePerAnswerThenPollsWithAPause();
    void exceptionEndsTheLoadAndPollingFollows();
    void singleWriteDuringPollingDropsTheCycle();
    void gainBlockIsPacedByAnswers();
    void notchBlockIsPacedByTheTimer();
    void singleWriteDuringABlockLetsItFinish_data();
    void singleWriteDuringABlockLetsItFinish();
    void bothBlocksRunToTheirEnds();
    void refusedBlockWriteIsToldThenReadBack_data();
    void refusedBlockWriteIsToldThenReadBack();
    void newBlockReadsBackAfresh();
    void givenUpFramesMoveTheEngineOn_data();
    void givenUpFramesMoveTheEngineOn();
    void writeWaitIsToldUntilTheLastWriteIsSettled_data();
    void writeWaitIsToldUntilTheLastWriteIsSettled();
    void readWaitIsToldUntilTheReadIsDone_data();
    void readWaitIsToldUntilTheReadIsDone();
    void nextCycleWaitsForTheReadOfAnEndedBlock_data();
    void nextCycleWaitsForTheReadOfAnEndedBlock();
};

void tst_GainTuningRequests::loadReadsOnePerAnswerThenPollsWithAPause()
{
    GainTuningRequests engine(ProgramTimes);
    FakeLink link(engine);
    QSignalSpy loadAnswers(&engine, &GainTuningRequests::loadAnswer);
    QSignalSpy pollAnswers(&engine, &GainTuningRequests::pollAnswer);
    // 0x225A comes twice and 0x2618 is also a poll register. Both must be treated as plain load
    // reads, neither merged nor reported as poll answers.
    const QList<QByteArray> load = {read(0x2259), read(0x225A), read(0x2618), read(0x225A)};
    engine.startLoad(load, PollCycle);

    // Four load reads and three cycles of four make 16 frames.
    QTRY_VERIFY_WITH_TIMEOUT(link.sent.size() >= load.size() + 3 * PollCycle.size(), Bound);
    QCOMPARE(link.framesSent().mid(0, load.size() + 3 * PollCycle.size()),
             load + PollCycle + PollCycle + PollCycle);
    // Each frame leaves with the answer to the one before it.
    for (int i = 0; i < link.sent.size(); ++i)
        QCOMPARE(link.sent.at(i).answersBefore, i);
    QCOMPARE(loadAnswers.size(), load.size());
    QCOMPARE(loadAnswers.at(1).at(1).toInt(), 0x225A);
    // Two cycles are certain to be answered; the last read of the third may still be out when the
    // wait ends.
    QVERIFY(pollAnswers.size() >= 2 * PollCycle.size());

    // A cycle begins a pause after the last answer of the one before; within a cycle each
    // read leaves with the answer to the one before it.
    for (int cycle = 1; cycle < 3; ++cycle) {
        // Cycle 1 begins at frame 4 + 1 * 4 = 8, and the pause before it is measured from answer
        // 7.
        const int first = load.size() + cycle * PollCycle.size();
        const double pause = link.sent.at(first).atMs - link.answerTimes.at(first - 1);
        QVERIFY2(pause >= PollPauseMs, qPrintable(QString::number(pause)));
        // The first read of a cycle has to come from the pause timer and not from the answer
        // before it.
        QVERIFY(!link.sent.at(first).withAnAnswer);
        for (int i = first + 1; i < first + PollCycle.size(); ++i)
            QVERIFY(link.sent.at(i).withAnAnswer);
    }
}

void tst_GainTuningRequests::exceptionEndsTheLoadAndPollingFollows()
{
    GainTuningRequests engine(ProgramTimes);
    FakeLink link(engine);
    QSignalSpy loadAnswers(&engine, &GainTuningRequests::loadAnswer);
    link.refused = {0x225A};
    const QList<QByteArray> load = {read(0x2259), read(0x225A), read(0x2262), read(0x2263)};
    engine.startLoad(load, PollCycle);

    QTRY_VERIFY_WITH_TIMEOUT(link.sent.size() >= 3, Bound);
    // The second read is refused, so the third and fourth are not sent, and the next frame is the
    // first poll read.
    QCOMPARE(link.framesSent().mid(0, 3), (QList<QByteArray>{load.at(0), load.at(1), PollCycle.at(0)}));
    // Just the first answer is reported; the exception is not passed on as a load answer.
    QCOMPARE(loadAnswers.size(), 1);
    QCOMPARE(engine.requestState(), int(GainTuningRequests::Polling));
    const double pause = link.sent.at(2).atMs - link.answerTimes.at(1);
    QVERIFY2(pause >= PollPauseMs, qPrintable(QString::number(pause)));
    QVERIFY(!link.sent.at(2).withAnAnswer);
}

void tst_GainTuningRequests::singleWriteDuringPollingDropsTheCycle()
{
    GainTuningRequests engine(ProgramTimes);
    FakeLink link(engine);
    QSignalSpy pollAnswers(&engine, &GainTuningRequests::pollAnswer);
    pollWithAReadInFlight(engine, link);
    QCOMPARE(link.sent.size(), 2);

    const QByteArray modeWrite = write(0xE258, 1);
    // The poll read is still unanswered here, so the next answer belongs to the read and not to
    // this write. The engine has to keep the two apart.
    engine.sendSingleWrite(modeWrite);
    QCOMPARE(engine.requestState(), int(GainTuningRequests::SingleWrite));
    link.answerNext(); // the poll read: not shown, and the cycle goes no further
    QCOMPARE(pollAnswers.size(), 0);
    QCOMPARE(link.sent.size(), 3);
    // The three reads left in the cycle are dropped, and no pause runs while the write is
    // unanswered. Otherwise polling would start again before the echo.
    QCOMPARE(engine.readsWaiting(), 0);
    QVERIFY(!engine.pollPauseRunning());

    link.answerNext(); // the echo
    const double echoAt = link.answerTimes.last();
    // The echo brings back the polling state, but the first read still waits for a full pause.
    QCOMPARE(engine.requestState(), int(GainTuningRequests::Polling));
    link.resume();
    QTRY_VERIFY_WITH_TIMEOUT(link.sent.size() >= 4, Bound);
    QCOMPARE(link.sent.at(3).frame, PollCycle.first());
    QVERIFY(link.sent.at(3).atMs - echoAt >= PollPauseMs);
}

void tst_GainTuningRequests::gainBlockIsPacedByAnswers()
{
    GainTuningRequests engine(ProgramTimes);
    FakeLink link(engine);
    QSignalSpy finished(&engine, &GainTuningRequests::gainBlockFinished);
    QSignalSpy pollAnswers(&engine, &GainTuningRequests::pollAnswer);
    double finishedAt = -1;
    int sentAtEnd = -1;
    connect(&engine, &GainTuningRequests::gainBlockFinished, this, [&] {
        // Both values are taken inside the signal, so sentAtEnd is the index of the first frame
        // sent after the block ended.
        finishedAt = link.now();
        sentAtEnd = link.sent.size();
    });
    pollWithAReadInFlight(engine, link);

    const QList<QByteArray> block = {write(0xE25A, 30), write(0xE262, 390), write(0xE263, 220)};
    for (const QByteArray &frame : block)
        engine.queueGainWrite(frame);
    // Nothing is sent by hand here: the first gain write leaves with the answer to the poll read
    // still in flight.
    engine.startGainBlock();
    QCOMPARE(engine.requestState(), int(GainTuningRequests::GainBlock));
    link.resume();
    // resume just starts timers, so the block cannot end before this wait begins. That matters,
    // because wait() sees only signals emitted while it runs.
    QVERIFY(finished.wait(Bound));
    const QList<QByteArray> writes = [&] {
        QList<QByteArray> frames;
        for (const QByteArray &frame : link.framesSent()) {
            // 0x10 is the write function, so this drops the poll reads sent in between.
            if (frame.at(1) == 0x10)
                frames.append(frame);
        }
        return frames;
    }();
    QCOMPARE(writes, block);
    // One write per answer at most.
    for (int k = 1; k < block.size(); ++k)
        QVERIFY(link.sent.at(link.indexOf(block.at(k))).answersBefore > link.sent.at(link.indexOf(block.at(k - 1))).answersBefore);
    // The poll read answered during the block is not reported: its value may be older than what
    // the block has just written.
    QCOMPARE(pollAnswers.size(), 0);
    QCOMPARE(engine.requestState(), int(GainTuningRequests::Polling));
    QTRY_VERIFY_WITH_TIMEOUT(pollAnswers.size() > 0, Bound);
    // Polling comes back a pause after the block's end.
    QCOMPARE(link.sent.at(sentAtEnd).frame, PollCycle.first());
    QVERIFY(link.sent.at(sentAtEnd).atMs - finishedAt >= PollPauseMs);
}

// In contrast to the gain block, the distance between two frames is set by a timer, so the time
// between them is compared with the interval and not the number of answers.
void tst_GainTuningRequests::notchBlockIsPacedByTheTimer()
{
    GainTuningRequests engine(ProgramTimes);
    FakeLink link(engine);
    QSignalSpy finished(&engine, &GainTuningRequests::notchBlockFinished);
    pollWithAReadInFlight(engine, link);

    const QList<QByteArray> block = {write(0xE297, 1000), write(0xE29D, 2000), write(0xE2A0, 3000)};
    for (const QByteArray &frame : block)
        engine.queueNotchWrite(frame);
    engine.startNotchBlock();
    link.resume();
    QVERIFY(finished.wait(Bound));
    // The timer has to stop with the block, or it would go on firing with an empty queue.
    QVERIFY(!engine.notchTimerRunning());
    int previous = -1;
    for (const QByteArray &frame : block) {
        const int i = link.indexOf(frame);
        // Position has to grow from frame to frame, which also rules out -1 for a frame that was
        // not sent.
        QVERIFY(i > previous);
        if (previous >= 0)
            QVERIFY2(link.sent.at(i).atMs - link.sent.at(previous).atMs >= NotchIntervalMs,
                     qPrintable(QString::number(link.sent.at(i).atMs - link.sent.at(previous).atMs)));
        previous = i;
    }
    // The block ends with the first answer after its last frame.
    QCOMPARE(link.answeredFrames.last(), block.last());
    QCOMPARE(engine.requestState(), int(GainTuningRequests::Polling));
}

void tst_GainTuningRequests::singleWriteDuringABlockLetsItFinish_data()
{
    QTest::addColumn<bool>("notch");
    QTest::newRow("gain block") << false;
    QTest::newRow("notch block") << true;
}

// The single write comes after the block's first frame and before its end. The block must neither
// lose its remaining frames nor send one twice, and polling may return only after both are done.
void tst_GainTuningRequests::singleWriteDuringABlockLetsItFinish()
{
    QFETCH(bool, notch);
    GainTuningRequests engine(ProgramTimes);
    FakeLink link(engine);
    QSignalSpy finished(&engine, notch ? &GainTuningRequests::notchBlockFinished : &GainTuningRequests::gainBlockFinished);
    pollWithAReadInFlight(engine, link);

    const QList<QByteArray> block = {write(0xE25A, 30), write(0xE262, 390), write(0xE263, 220)};
    for (const QByteArray &frame : block)
        notch ? engine.queueNotchWrite(frame) : engine.queueGainWrite(frame);
    notch ? engine.startNotchBlock() : engine.startGainBlock();
    link.answerNext();
    // A gain write is out as soon as the read is answered, but a notch write waits for its timer,
    // so the test has to wait for it.
    QTRY_VERIFY_WITH_TIMEOUT(link.indexOf(block.first()) >= 0, Bound);
    const QByteArray modeWrite = write(0xE258, 1);
    engine.sendSingleWrite(modeWrite);
    int sentAtEnd = -1;
    connect(&engine, notch ? &GainTuningRequests::notchBlockFinished : &GainTuningRequests::gainBlockFinished, this,
            [&] { sentAtEnd = link.sent.size(); });
    link.resume();

    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, Bound);
    // Exactly once: 0 would be a frame lost to the single write, 2 a frame sent again.
    for (const QByteArray &frame : block)
        QCOMPARE(link.framesSent().count(frame), 1);
    QVERIFY(link.answeredFrames.contains(modeWrite));
    QVERIFY(!engine.notchTimerRunning());
    // The block may end while the single write is still unanswered, so the polling state can come
    // later than the finished signal.
    QTRY_COMPARE_WITH_TIMEOUT(engine.requestState(), int(GainTuningRequests::Polling), Bound);
    QTRY_VERIFY_WITH_TIMEOUT(link.sent.size() > sentAtEnd, Bound);
    QCOMPARE(link.sent.at(sentAtEnd).frame, PollCycle.first());
}

// The gain block starts while the notch block is already under way. Each has its own queue and
// pacing, so both must signal their end once, with no frame lost or repeated.
void tst_GainTuningRequests::bothBlocksRunToTheirEnds()
{
    GainTuningRequests engine(ProgramTimes);
    FakeLink link(engine);
    QSignalSpy gainFinished(&engine, &GainTuningRequests::gainBlockFinished);
    QSignalSpy notchFinished(&engine, &GainTuningRequests::notchBlockFinished);
    pollWithAReadInFlight(engine, link);

    const QList<QByteArray> notchBlock = {write(0xE297, 1000), write(0xE29D, 2000)};
    const QList<QByteArray> gainBlock = {write(0xE25A, 30), write(0xE262, 390)};
    for (const QByteArray &frame : notchBlock)
        engine.queueNotchWrite(frame);
    engine.startNotchBlock();
    for (const QByteArray &frame : gainBlock)
        engine.queueGainWrite(frame);
    engine.startGainBlock();
    link.resume();

    QTRY_VERIFY_WITH_TIMEOUT(gainFinished.size() == 1 && notchFinished.size() == 1, Bound);
    for (const QByteArray &frame : notchBlock + gainBlock)
        QCOMPARE(link.framesSent().count(frame), 1);
    QCOMPARE(engine.requestState(), int(GainTuningRequests::Polling));
}

// The number told to the user is the working address less 0x2000, in decimal: 0xE262 is read at
// 0x2262, and 0x262 is 610. A refused frame of three registers names all three, 0x229D to 0x229F,
// as 669 to 671, and each is read back with a request of its own.
void tst_GainTuningRequests::refusedBlockWriteIsToldThenReadBack_data()
{
    QTest::addColumn<bool>("notch");
    QTest::addColumn<QList<QByteArray>>("block");
    QTest::addColumn<int>("refusedRegister");
    QTest::addColumn<int>("exceptionCode");
    QTest::addColumn<QString>("codes");
    QTest::addColumn<QList<QByteArray>>("readBacks");

    // The refused write is the middle one, so the block also has to carry on past a refusal.
    QTest::newRow("a gain register")
        << false
        << QList<QByteArray>{framed("0110E25A000102001E"), framed("0110E2620001020186"), framed("0110E26300010200DC")}
        << 0xE262 << 0x02 << "Pn-610" << QList<QByteArray>{framed("010322620001")};
    QTest::newRow("a notch block of three registers")
        << true
        << QList<QByteArray>{framed("0110E29700060C03E80002000A07D000040014"), framed("0110E29D00030605140003001E")}
        << 0xE29D << 0x0B << "Pn-669, Pn-670, Pn-671"
        << QList<QByteArray>{framed("0103229D0001"), framed("0103229E0001"), framed("0103229F0001")};
}

void tst_GainTuningRequests::refusedBlockWriteIsToldThenReadBack()
{
    QFETCH(bool, notch);
    QFETCH(QList<QByteArray>, block);
    QFETCH(int, refusedRegister);
    QFETCH(int, exceptionCode);
    QFETCH(QString, codes);
    QFETCH(QList<QByteArray>, readBacks);
    GainTuningRequests engine(ProgramTimes);
    FakeLink link(engine);
    link.refused = {refusedRegister};
    link.refusalCode = exceptionCode;
    QSignalSpy refusals(&engine, &GainTuningRequests::writeRefused);
    QSignalSpy readBackAnswers(&engine, &GainTuningRequests::readBackAnswer);
    QSignalSpy pollAnswers(&engine, &GainTuningRequests::pollAnswer);
    QStringList events;
    // The two handlers write into one list, which gives the order of the signals; two spies would
    // give just their counts.
    connect(&engine, notch ? &GainTuningRequests::notchBlockFinished : &GainTuningRequests::gainBlockFinished, this,
            [&] { events.append(QStringLiteral("end")); });
    connect(&engine, &GainTuningRequests::writeRefused, this, [&] { events.append(QStringLiteral("refused")); });
    pollWithAReadInFlight(engine, link);

    for (const QByteArray &frame : block)
        notch ? engine.queueNotchWrite(frame) : engine.queueGainWrite(frame);
    notch ? engine.startNotchBlock() : engine.startGainBlock();
    link.resume();
    QTRY_COMPARE_WITH_TIMEOUT(readBackAnswers.size(), readBacks.size(), Bound);

    // Told once, after the block's end.
    QCOMPARE(events, (QStringList{"end", "refused"}));
    QCOMPARE(refusals.at(0).at(0).toString(), codes);
    QCOMPARE(refusals.at(0).at(1).toInt(), exceptionCode);
    // The refused frame's registers read from their working addresses, each after the
    // answer to the one before, and nothing else read back.
    const int endAt = link.indexOf(block.last());
    int previous = -1;
    for (const QByteArray &frame : readBacks) {
        const int at = link.indexOf(frame);
        QVERIFY(at > endAt);
        QCOMPARE(link.framesSent().count(frame), 1);
        if (previous >= 0)
            QVERIFY(link.sent.at(at).answersBefore > link.answeredFrames.indexOf(link.sent.at(previous).frame));
        previous = at;
    }
    // Apart from the poll cycle, the only reads allowed after the block are the expected
    // read-backs.
    for (const QByteArray &frame : link.framesSent().mid(endAt)) {
        if (frame.at(1) == 0x03 && !PollCycle.contains(frame))
            QVERIFY2(readBacks.contains(frame), frame.toHex().constData());
    }
    // Their answers go to the read-back display alone.
    for (int i = 0; i < readBacks.size(); ++i) {
        QCOMPARE(readBackAnswers.at(i).at(0).toByteArray(), WordOne);
        QCOMPARE(readBackAnswers.at(i).at(1).toInt(), int(requestRegister(readBacks.at(i))));
    }
    // A read-back answer reported as a poll answer as well would be shown by the wrong rules.
    for (const QList<QVariant> &answer : qAsConst(pollAnswers))
        QVERIFY(!readBacks.contains(read(answer.at(1).toInt())));
    QCOMPARE(engine.readBacksWaiting(), 0);
}

// A read-back whose answer never comes holds none of a later block's read-backs.
void tst_GainTuningRequests::newBlockReadsBackAfresh()
{
    GainTuningRequests engine(ProgramTimes);
    FakeLink link(engine);
    link.refused = {0xE262};
    const QByteArray readBack = read(0x2262);
    bool lost = false;
    // Slots run in the order they were connected, and the link connected first, so the frame is
    // already in its queue when it is taken out here. Just the first read-back is lost; the second
    // is answered.
    connect(&engine, &GainTuningRequests::frameReady, this, [&](const QByteArray &frame) {
        if (frame == readBack && !lost) {
            lost = true;
            link.pending.removeAll(frame);
        }
    });
    QSignalSpy refusals(&engine, &GainTuningRequests::writeRefused);
    QSignalSpy readBackAnswers(&engine, &GainTuningRequests::readBackAnswer);
    engine.startLoad({read(0x2259)}, PollCycle);
    const QByteArray block = framed("0110E2620001020186");
    engine.queueGainWrite(block);
    engine.startGainBlock();
    QTRY_VERIFY_WITH_TIMEOUT(lost, Bound);
    // The lost read-back is still counted as waiting, which is the state the next block has to
    // cope with.
    QCOMPARE(engine.readBacksWaiting(), 1);

    engine.queueGainWrite(block);
    engine.startGainBlock();
    QTRY_COMPARE_WITH_TIMEOUT(readBackAnswers.size(), 1, Bound);
    QCOMPARE(refusals.size(), 2);
    // Sent a second time for the second refusal, and answered this time, so nothing stays behind
    // from the first.
    QCOMPARE(link.framesSent().count(readBack), 2);
    QCOMPARE(engine.readBacksWaiting(), 0);
}

void tst_GainTuningRequests::givenUpFramesMoveTheEngineOn_data()
{
    QTest::addColumn<bool>("notch");
    QTest::newRow("gain block") << false;
    QTest::newRow("notch block") << true;
}

// A block frame the link gives up is told as not answered and read back, and the block ends.
void tst_GainTuningRequests::givenUpFramesMoveTheEngineOn()
{
    QFETCH(bool, notch);
    GainTuningRequests engine(ProgramTimes);
    FakeLink link(engine);
    const QByteArray frame = notch ? framed("0110E29D00030605140003001E") : framed("0110E2620001020186");
    connect(&engine, &GainTuningRequests::frameReady, this, [&](const QByteArray &sent) {
        if (sent == frame) {
            // The link has queued the frame before this slot runs. Taking it out leaves
            // handleDropped as the only news the engine gets of it.
            link.pending.removeAll(sent);
            // Delayed by a pass of the event loop, because the engine is still in the middle of
            // sending when this slot runs. The engine as context cancels the call if it is
            // destroyed first.
            QTimer::singleShot(0, &engine, [&engine, sent] { engine.handleDropped(sent); });
        }
    });
    QSignalSpy unanswered(&engine, &GainTuningRequests::writeUnanswered);
    QSignalSpy readBackAnswers(&engine, &GainTuningRequests::readBackAnswer);
    QSignalSpy ended(&engine, notch ? &GainTuningRequests::notchBlockFinished : &GainTuningRequests::gainBlockFinished);
    engine.startLoad({read(0x2259)}, PollCycle);
    notch ? engine.queueNotchWrite(frame) : engine.queueGainWrite(frame);
    notch ? engine.startNotchBlock() : engine.startGainBlock();
    // The notch frame writes three registers and the gain frame one, and each register is read
    // back by itself.
    const int reads = notch ? 3 : 1;
    QTRY_COMPARE_WITH_TIMEOUT(readBackAnswers.size(), reads, Bound);
    QCOMPARE(ended.size(), 1);
    QCOMPARE(unanswered.size(), 1);
    QCOMPARE(unanswered.first().at(0).toString(), notch ? QStringLiteral("Pn-669, Pn-670, Pn-671") : QStringLiteral("Pn-610"));
    // Polling goes on.
    const int polled = link.framesSent().count(PollCycle.first());
    QTRY_VERIFY_WITH_TIMEOUT(link.framesSent().count(PollCycle.first()) > polled, Bound);
}

void tst_GainTuningRequests::writeWaitIsToldUntilTheLastWriteIsSettled_data()
{
    QTest::addColumn<int>("noticeMs");
    // "read": a read in flight; "write": a single write; "block": two gain writes, the first
    // sent with the next answer; "answer": the oldest frame answered; "drop": it given up;
    // "noticed": waits for the notice.
    QTest::addColumn<QStringList>("steps");
    // After each step: '1' told, '0' not, '.' not checked (a short notice time may pass).
    QTest::addColumn<QString>("after");
    QTest::addColumn<QList<bool>>("told");

    QTest::newRow("answered in time") << Bound << QStringList{"write", "answer"} << "00" << QList<bool>{};
    QTest::newRow("unanswered past the time") << 20 << QStringList{"write", "noticed"} << ".1" << QList<bool>{true};
    QTest::newRow("the answer clears it")
        << 20 << QStringList{"write", "noticed", "answer"} << ".10" << QList<bool>{true, false};
    // The steps and the marks line up one to one: "..110" leaves both writes unchecked, finds the
    // notice shown after the wait and after the first answer, and gone after the second.
    QTest::newRow("two writes: until the last is answered")
        << 20 << QStringList{"write", "write", "noticed", "answer", "answer"} << "..110" << QList<bool>{true, false};
    QTest::newRow("a write given up clears it")
        << 20 << QStringList{"write", "noticed", "drop"} << ".10" << QList<bool>{true, false};
    QTest::newRow("a read answered first holds it")
        << 20 << QStringList{"read", "write", "noticed", "answer", "answer"} << "0..10" << QList<bool>{true, false};
    // The queued writes count as waiting from the start of the block, even while the read keeps
    // them from being sent. The first answer is the read's, the other two belong to the writes.
    QTest::newRow("a gain block behind a held read")
        << 20 << QStringList{"read", "block", "noticed", "answer", "answer", "answer"} << "0.1110"
        << QList<bool>{true, false};
    QTest::newRow("a gain block answered in time")
        << Bound << QStringList{"read", "block", "answer", "answer", "answer"} << "00000" << QList<bool>{};
}

// A write the link holds (a capture filling the line) is told once it has waited the notice
// time, and the notice goes with the last write's answer, not before.
void tst_GainTuningRequests::writeWaitIsToldUntilTheLastWriteIsSettled()
{
    QFETCH(int, noticeMs);
    QFETCH(QStringList, steps);
    QFETCH(QString, after);
    QFETCH(QList<bool>, told);
    // No poll cycle comes between the steps.
    GainTuningRequests engine(GainTuningTimes{Bound, NotchIntervalMs, noticeMs});
    FakeLink link(engine);
    link.answering = false;
    QSignalSpy changes(&engine, &GainTuningRequests::writeWaitingChanged);
    int value = 0;
    for (int i = 0; i < steps.size(); ++i) {
        const QString &step = steps.at(i);
        if (step == QLatin1String("read")) {
            engine.startLoad({read(0x2259)}, PollCycle);
            // A read alone is no write waiting.
            QCOMPARE(engine.writeWaitingMs(), -1);
        } else if (step == QLatin1String("write")) {
            // A new value each time makes two writes in one row different frames.
            engine.sendSingleWrite(write(0xE258, ++value));
            QVERIFY(engine.writeWaitingMs() >= 0);
        } else if (step == QLatin1String("block")) {
            engine.queueGainWrite(write(0xE25A, 30));
            engine.queueGainWrite(write(0xE262, 390));
            engine.startGainBlock();
        } else if (step == QLatin1String("answer")) {
            link.answerNext();
        } else if (step == QLatin1String("drop")) {
            engine.handleDropped(link.pending.takeFirst());
        } else if (step == QLatin1String("noticed")) {
            QTRY_VERIFY_WITH_TIMEOUT(engine.writeWaiting(), Bound);
        }
        // The marks string must be at least as long as the list of steps, since it is indexed by
        // the step.
        if (after.at(i) != QLatin1Char('.'))
            QVERIFY2(engine.writeWaiting() == (after.at(i) == QLatin1Char('1')), qPrintable(step));
    }
    QList<bool> seen;
    for (const QList<QVariant> &change : qAsConst(changes))
        seen.append(change.at(0).toBool());
    // The whole sequence is compared, so a notice repeated or one that flickered between two steps
    // fails the test too.
    QCOMPARE(seen, told);
    // Every write settled leaves nothing waiting.
    if (!engine.writeWaiting())
        QCOMPARE(engine.writeWaitingMs(), -1);
}

void tst_GainTuningRequests::readWaitIsToldUntilTheReadIsDone_data()
{
    QTest::addColumn<int>("noticeMs");
    // "load": a load of one read; "cycle": a poll cycle begins; "answer": the oldest frame
    // answered; "drop": it given up; "noticed": waits for the notice.
    QTest::addColumn<QStringList>("steps");
    // After each step: '1' told, '0' not, '.' not checked.
    QTest::addColumn<QString>("after");
    QTest::addColumn<QList<bool>>("told");

    QTest::newRow("answered in time") << Bound << QStringList{"load", "answer"} << "00" << QList<bool>{};
    QTest::newRow("a load read held past the time") << 20 << QStringList{"load", "noticed"} << ".1" << QList<bool>{true};
    QTest::newRow("its answer clears it") << 20 << QStringList{"load", "noticed", "answer"} << ".10"
                                          << QList<bool>{true, false};
    // The notice belongs to one read, not to the cycle. The answer sends the next read, whose own
    // wait starts from zero, so the notice goes even though the line is busy again.
    QTest::newRow("a poll read: the answer clears it though the next read waits")
        << 20 << QStringList{"load", "answer", "cycle", "noticed", "answer"} << "00.10" << QList<bool>{true, false};
    QTest::newRow("a read given up clears it") << 20 << QStringList{"load", "noticed", "drop"} << ".10"
                                               << QList<bool>{true, false};
}

// A read the link holds (a capture filling the line) is told once it has waited the notice
// time: the values shown are not live until its answer.
void tst_GainTuningRequests::readWaitIsToldUntilTheReadIsDone()
{
    QFETCH(int, noticeMs);
    QFETCH(QStringList, steps);
    QFETCH(QString, after);
    QFETCH(QList<bool>, told);
    // No poll cycle comes by itself between the steps.
    GainTuningTimes times{Bound, NotchIntervalMs};
    // Set by name because the third value of the list, used in the test before, is the notice time
    // for writes.
    times.readWaitNoticeMs = noticeMs;
    GainTuningRequests engine(times);
    FakeLink link(engine);
    link.answering = false;
    QSignalSpy changes(&engine, &GainTuningRequests::readWaitingChanged);
    for (int i = 0; i < steps.size(); ++i) {
        const QString &step = steps.at(i);
        if (step == QLatin1String("load"))
            engine.startLoad({read(0x2259)}, PollCycle);
        else if (step == QLatin1String("cycle"))
            engine.startPollCycle();
        else if (step == QLatin1String("answer"))
            link.answerNext();
        else if (step == QLatin1String("drop"))
            engine.handleDropped(link.pending.takeFirst());
        else if (step == QLatin1String("noticed"))
            QTRY_VERIFY_WITH_TIMEOUT(engine.readWaiting(), Bound);
        if (after.at(i) != QLatin1Char('.'))
            QVERIFY2(engine.readWaiting() == (after.at(i) == QLatin1Char('1')), qPrintable(step));
    }
    QList<bool> seen;
    for (const QList<QVariant> &change : qAsConst(changes))
        seen.append(change.at(0).toBool());
    // No event loop runs after the last step, so the read that follows in the cycle cannot reach
    // its own notice before this comparison.
    QCOMPARE(seen, told);
    // Reads held on the line must not raise the notice for writes.
    QCOMPARE(engine.writeWaiting(), false);
}

void tst_GainTuningRequests::nextCycleWaitsForTheReadOfAnEndedBlock_data()
{
    QTest::addColumn<bool>("notch");
    QTest::addColumn<bool>("givenUp");
    QTest::newRow("gain block, the read answered") << false << false;
    QTest::newRow("gain block, the read given up") << false << true;
    QTest::newRow("notch block, the read answered") << true << false;
}

// A block that ends gives up the poll cycle in hand, but not the read of it the link still
// holds: the pause before the next cycle begins only once the link is done with it, so that
// a line held for seconds gets one cycle after it, not one more per pause.
void tst_GainTuningRequests::nextCycleWaitsForTheReadOfAnEndedBlock()
{
    QFETCH(bool, notch);
    QFETCH(bool, givenUp);
    GainTuningRequests engine(ProgramTimes);
    FakeLink link(engine);
    QSignalSpy finished(&engine, notch ? &GainTuningRequests::notchBlockFinished : &GainTuningRequests::gainBlockFinished);
    // Automatic answers are off from here to the end of the test, so each frame stays in the queue
    // until it is answered or dropped by hand.
    pollWithAReadInFlight(engine, link);
    const QByteArray blockFrame = write(0xE25A, 30);
    notch ? engine.queueNotchWrite(blockFrame) : engine.queueGainWrite(blockFrame);
    notch ? engine.startNotchBlock() : engine.startGainBlock();

    link.answerNext(); // the poll read: the next one and the block frame follow
    // The notch frame comes from its timer, so it may take an interval to appear. The poll read
    // sent before it stays first in the queue.
    QTRY_VERIFY_WITH_TIMEOUT(link.pending.contains(blockFrame), Bound);
    link.answerNext(); // the next poll read: the block has its last frame out and ends
    QCOMPARE(finished.size(), 1);
    // The same answer that ends the block has also sent the cycle's third read, which now waits
    // behind the block's frame.
    QCOMPARE(link.pending, (QList<QByteArray>{blockFrame, PollCycle.at(2)}));
    QVERIFY(!engine.pollPauseRunning());
    link.answerNext(); // the block frame's echo
    QVERIFY(!engine.pollPauseRunning());
    // The echo settles the write but not the read, which is still counted as waiting and so holds
    // back the pause.
    QVERIFY(engine.readWaitingMs() >= 0);

    if (givenUp)
        engine.handleDropped(link.pending.takeFirst());
    else
        link.answerNext();
    // Answered or given up, the read is off the line, and that starts the pause. If a dropped read
    // did not count, polling would stop for good.
    QVERIFY(engine.pollPauseRunning());
    QCOMPARE(engine.readWaitingMs(), qint64(-1));
    QTRY_VERIFY_WITH_TIMEOUT(link.pending.contains(PollCycle.first()), Bound);
}

// The timers and zero-delay answers need a running event loop, so this test has a core application
// object, which the tests of pure functions do without.
QTEST_GUILESS_MAIN(tst_GainTuningRequests)
#include "tst_gaintuningrequests.moc"
