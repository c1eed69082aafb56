/*
 * Checks how the trial-run engine hands out frames and matches the answers, without a link: the
 * tests queue frames or send them directly, then play the replies in by hand. Spies record the
 * engine's signals, so the outcome is read from their counts and arguments. Queued frames wait for
 * one another's answers, while direct ones go out beside them and are matched against the same
 * replies. sendQueuedFrame() has to start a queue before answers can move it on. Every test builds
 * its own Engine, so no state passes between them.
 */
#include "drivereplies.h"
#include "trialrunengine.h"
#include "trialrunframes.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Milliseconds a wait may take before it fails. It is generous because a passing wait ends as soon
// as its condition holds.
constexpr int Bound = 60000;
// The pause the engine is built with. It is short enough to wait out, yet long enough to tell a
// held frame from one sent at once.
constexpr int RestoreGapMs = 50;

QByteArray read(quint16 reg, int count = 1)
{
    return readRequest(reg, count);
}

// The engine with what it says recorded.
struct Engine
{
    // Declared before the spies, because members are built in this order and each spy connects to
    // the engine as it is built.
    TrialRunEngine engine{RestoreGapMs};
    QSignalSpy sent{&engine, &TrialRunEngine::frameReady};
    QSignalSpy decoded{&engine, &TrialRunEngine::answerForDecoder};
    QSignalSpy drained{&engine, &TrialRunEngine::queueDrained};
    QSignalSpy refused{&engine, &TrialRunEngine::queuedFrameRefused};
    DriveReplies drive;

    // The index counts all frames handed out, direct and queued alike, in the order they left.
    QByteArray frame(int index) const { return sent.at(index).at(0).toByteArray(); }
    // Builds the reply to this request from the registers of the simulated drive and hands it
    // straight to the engine, so its effects can be checked on the next line.
    void answer(const QByteArray &request) { engine.handleAnswer(drive.answer(request)); }
    // The register is the second argument of answerForDecoder; the first is the mode the request
    // was sent for and the third is the raw answer.
    QList<int> decodedRegisters() const
    {
        QList<int> regs;
        for (const QList<QVariant> &call : decoded)
            regs.append(call.at(1).toInt());
        return regs;
    }
};

} // namespace

// Qt Test runs the private slots as test functions, so a test added here needs no registration
// elsewhere.
class tst_TrialRunEngine : public QObject
{
    Q_OBJECT

private slots:
    void queuedFramesGoOnePerAnswer();
    void aQueuedHeadIsNeverSentTwice();
    void directWriteAmidReadsIsNeitherDecodedNorAdvancesTheQueue();
    void exceptionAdvancesTheQueueAndIsDecodedByNothing();
    void answerToAClearedHeadAdvancesNothing();
    void onlyTheQueuedHeadInFlightIsReportedRefused();
    void passedOverFramesAreDroppedAndALostHeadIsSentAgain();
    void commandAnsweredFirstPassesOverOnlyCommands();
    void answerThatFitsNothingChangesNothing();
    void inputRestoreHoldsTheNextRestoreFrame();
    void aServoWriteHoldsNothing();
    void positionPollIsKnownWhileOnItsWay();
};

void tst_TrialRunEngine::queuedFramesGoOnePerAnswer()
{
    Engine e;
    const QList<QByteArray> reads = {read(0x20CA), read(0x213A, 2), read(0x23E9)};
    for (const QByteArray &r : reads)
        e.engine.enqueue(r, RequestMode::SavingValues);
    // Queuing alone sends nothing; the first frame needs sendQueuedFrame().
    QCOMPARE(e.sent.size(), 0);
    e.engine.sendQueuedFrame();
    for (int i = 0; i < reads.size(); ++i) {
        // Before answer i there are i + 1 frames out, for example two while the second read is
        // waiting, and the queue has not yet reported itself drained.
        QCOMPARE(e.sent.size(), i + 1);
        QCOMPARE(e.frame(i), reads.at(i));
        QCOMPARE(e.drained.size(), 0);
        e.answer(reads.at(i));
    }
    // The last answer finds no further frame to send and reports the queue drained instead, once,
    // with the mode of its frames.
    QCOMPARE(e.sent.size(), 3);
    QCOMPARE(e.decodedRegisters(), (QList<int>{0x20CA, 0x213A, 0x23E9}));
    QCOMPARE(e.decoded.first().at(0).value<RequestMode>(), RequestMode::SavingValues);
    QCOMPARE(e.drained.size(), 1);
    QCOMPARE(e.drained.first().at(0).value<RequestMode>(), RequestMode::SavingValues);
    QVERIFY(e.engine.queueIsEmpty());
}

void tst_TrialRunEngine::aQueuedHeadIsNeverSentTwice()
{
    Engine e;
    e.engine.enqueue(read(0x20CA), RequestMode::SavingValues);
    e.engine.sendQueuedFrame();
    // A later action appends to the queue and asks for the head again.
    e.engine.enqueue(packParameterWrite("Pn011", "0000"), RequestMode::OperationEntry);
    // The head is already in flight, so asking for it again must not send it; the appended write
    // goes when the read is answered.
    e.engine.sendQueuedFrame();
    QCOMPARE(e.sent.size(), 1);
    e.answer(e.frame(0));
    QCOMPARE(e.sent.size(), 2);
    e.answer(e.frame(1));
    QCOMPARE(e.drained.size(), 1);
    // With mixed modes in the queue, the drained signal carries the mode of the last frame
    // answered, not that of the first.
    QCOMPARE(e.drained.first().at(0).value<RequestMode>(), RequestMode::OperationEntry);
}

// Pn007 is register 0x2007, so the write and the first read share a register. Matching by register
// alone would confuse their answers.
void tst_TrialRunEngine::directWriteAmidReadsIsNeitherDecodedNorAdvancesTheQueue()
{
    Engine e;
    const QByteArray first = read(0x2007);
    const QByteArray second = read(0x2008);
    e.engine.enqueue(first, RequestMode::SavingValues);
    e.engine.enqueue(second, RequestMode::SavingValues);
    e.engine.sendQueuedFrame();
    // A jog-table write of the same register, sent beside the queue.
    const QByteArray write = packParameterWrite("Pn007", "007d");
    e.engine.sendDirect(write);
    e.answer(first);
    // In order: the first read, the direct write, and the second read released by the first
    // answer.
    QCOMPARE(e.sent.size(), 3);
    // The echo fits the write, not the read now at the head.
    e.answer(write);
    QCOMPARE(e.sent.size(), 3);
    QCOMPARE(e.frame(2), second);
    e.answer(second);
    QCOMPARE(e.decodedRegisters(), (QList<int>{0x2007, 0x2008}));
    QCOMPARE(e.drained.size(), 1);
}

void tst_TrialRunEngine::exceptionAdvancesTheQueueAndIsDecodedByNothing()
{
    Engine e;
    const QByteArray first = read(0x20CA);
    const QByteArray second = read(0x200B);
    e.engine.enqueue(first, RequestMode::SavingValues);
    e.engine.enqueue(second, RequestMode::SavingValues);
    e.engine.sendQueuedFrame();
    // A refusal still counts as the head's answer. If it did not release the next frame, one
    // refused read would stall the whole queue.
    e.engine.handleAnswer(DriveReplies::exception(first));
    QCOMPARE(e.decoded.size(), 0);
    QCOMPARE(e.sent.size(), 2);
    e.answer(second);
    QCOMPARE(e.decodedRegisters(), QList<int>{0x200B});
    QCOMPARE(e.drained.size(), 1);
}

void tst_TrialRunEngine::answerToAClearedHeadAdvancesNothing()
{
    Engine e;
    const QByteArray savedRead = read(0x20CA);
    e.engine.enqueue(savedRead, RequestMode::SavingValues);
    e.engine.enqueue(read(0x200B), RequestMode::SavingValues);
    e.engine.sendQueuedFrame();
    // Clearing forgets the waiting frames but not the request already sent, whose answer can still
    // arrive.
    e.engine.clearQueue();
    const QByteArray write = packParameterWrite("Pn011", "0001");
    e.engine.enqueue(write, RequestMode::InitialWrites);
    e.engine.sendQueuedFrame();
    // The new head goes out at once and does not wait for the cleared read's answer.
    QCOMPARE(e.sent.size(), 2);
    e.answer(savedRead);
    // Still decoded as what it was sent for, but the new head keeps waiting for its own answer.
    QCOMPARE(e.decodedRegisters(), QList<int>{0x20CA});
    QCOMPARE(e.sent.size(), 2);
    QCOMPARE(e.drained.size(), 0);
    e.answer(write);
    QCOMPARE(e.drained.size(), 1);
    QCOMPARE(e.drained.first().at(0).value<RequestMode>(), RequestMode::InitialWrites);
}

// Three requests are in flight and each is refused in turn: one cleared from the queue, the
// current head, and one sent directly. The refused signal must fire for the head alone.
void tst_TrialRunEngine::onlyTheQueuedHeadInFlightIsReportedRefused()
{
    Engine e;
    const QByteArray cleared = packParameterWrite("Pn011", "0000");
    e.engine.enqueue(cleared, RequestMode::WritingBack);
    e.engine.sendQueuedFrame();
    e.engine.clearQueue();
    const QByteArray head = packParameterWrite("Pn200", "0000");
    e.engine.enqueue(head, RequestMode::WritingBack);
    e.engine.sendQueuedFrame();
    const QByteArray direct = inputWordFrame(InputWord::Off);
    e.engine.sendDirect(direct);
    e.engine.handleAnswer(DriveReplies::exception(cleared));
    QCOMPARE(e.refused.size(), 0);
    e.engine.handleAnswer(DriveReplies::exception(head));
    QCOMPARE(e.refused.size(), 1);
    QCOMPARE(e.refused.first().at(0).value<RequestMode>(), RequestMode::WritingBack);
    // The signal names the register of the refused write: Pn200 is 0x2000 + 200, which is 0x20C8.
    QCOMPARE(e.refused.first().at(1).toInt(), 0x20C8);
    e.engine.handleAnswer(DriveReplies::exception(direct));
    QCOMPARE(e.refused.size(), 1);
    // The refused head was also the last queued frame, so the queue drained; the other two
    // refusals add nothing to that count.
    QCOMPARE(e.drained.size(), 1);
}

void tst_TrialRunEngine::passedOverFramesAreDroppedAndALostHeadIsSentAgain()
{
    Engine e;
    const QByteArray head = read(0x20CA);
    e.engine.enqueue(head, RequestMode::JogRead);
    e.engine.sendQueuedFrame();
    const QByteArray jogSpeed = packParameterWrite("Pn007", "0064");
    e.engine.sendDirect(jogSpeed);
    // The read was lost on the way: the write is answered first.
    e.answer(jogSpeed);
    // The answer to a later request shows that the earlier read was passed over. The read is still
    // the queue's head, so it goes out again as the third frame.
    QCOMPARE(e.sent.size(), 3);
    QCOMPARE(e.frame(2), head);
    QCOMPARE(e.decoded.size(), 0);
    e.answer(head);
    QCOMPARE(e.decodedRegisters(), QList<int>{0x20CA});
    QCOMPARE(e.drained.size(), 1);
    // A late echo of the dropped write fits nothing now.
    e.answer(jogSpeed);
    QCOMPARE(e.sent.size(), 3);
    QCOMPARE(e.drained.size(), 1);
}

// The link writes a command that moves the motor before the others it holds: its answer
// leaves the read handed over before it waiting, and passes over only a command it replaced.
void tst_TrialRunEngine::commandAnsweredFirstPassesOverOnlyCommands()
{
    Engine e;
    const QByteArray head = read(0x2007);
    e.engine.enqueue(head, RequestMode::JogRead);
    e.engine.sendQueuedFrame();
    const QByteArray servoOn = packParameterWrite("Pn202", "0001");
    const QByteArray jog = packParameterWrite("Pn202", "0101");
    // Each command carries its own newPress() value, which marks it as a user's press that awaits
    // confirmation.
    e.engine.sendDirect(servoOn, RequestMode::Idle, TrialRunEngine::newPress());
    e.engine.sendDirect(jog, RequestMode::Idle, TrialRunEngine::newPress());
    e.answer(jog);
    // Still the read and the two commands: a resend of the read would make it four.
    QCOMPARE(e.sent.size(), 3);
    // The jog's answer settles both presses, its own and the servo command it overtook, so none
    // stays unconfirmed.
    QVERIFY(!e.engine.pressUnconfirmed());
    e.answer(head);
    QCOMPARE(e.decodedRegisters(), QList<int>{0x2007});
    QCOMPARE(e.drained.size(), 1);
}

void tst_TrialRunEngine::answerThatFitsNothingChangesNothing()
{
    Engine e;
    const QByteArray head = read(0x213A, 2);
    e.engine.enqueue(head, RequestMode::SavingValues);
    e.engine.enqueue(read(0x213C), RequestMode::SavingValues);
    e.engine.sendQueuedFrame();
    // Each one fails to match the head, a read of two registers, in a different way, down to a
    // truncated frame and an empty one. None may release the second read or reach the decoder.
    const QList<QByteArray> strays = {
        e.drive.answer(read(0x20CA)),                      // one register where two were asked
        packParameterWrite("Pn202", "0001"),               // an echo nobody waits for
        DriveReplies::exception(packParameterWrite("Pn202", "0001")),
        QByteArray::fromHex("01"), QByteArray(),
    };
    for (const QByteArray &stray : strays)
        e.engine.handleAnswer(stray);
    QCOMPARE(e.sent.size(), 1);
    QCOMPARE(e.decoded.size(), 0);
    e.answer(head);
    QCOMPARE(e.sent.size(), 2);
}

void tst_TrialRunEngine::inputRestoreHoldsTheNextRestoreFrame()
{
    Engine e;
    const QByteArray inputs = writeRequest(TrialRunRegister::Pn202, QByteArray::fromHex("0000"));
    const QByteArray next = writeRequest(0x200B, QByteArray::fromHex("0000"));
    e.engine.enqueue(inputs, RequestMode::WritingBack);
    e.engine.enqueue(next, RequestMode::WritingBack);
    QElapsedTimer clock;
    // Stays -1 if the frame is not sent, which then fails the comparison with the gap.
    qint64 nextSentAt = -1;
    // Takes the time inside the signal itself, as the polling wait below would notice the frame
    // somewhat later.
    QObject::connect(&e.engine, &TrialRunEngine::frameReady, &e.engine, [&](const QByteArray &frame) {
        if (frame == next)
            nextSentAt = clock.elapsed();
    });
    // Started before the first frame leaves, so the time measured covers at least the engine's own
    // gap.
    clock.start();
    e.engine.sendQueuedFrame();
    e.answer(inputs);
    // Held, unless a busy machine let the whole gap pass before the answer came.
    if (!clock.hasExpired(RestoreGapMs - 1))
        QCOMPARE(e.sent.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(e.sent.size(), 2, Bound);
    QVERIFY2(nextSentAt >= RestoreGapMs, qPrintable(QString::number(nextSentAt)));
    QCOMPARE(e.frame(1), next);
}

// The same register as in the restore test, but queued for another mode. The next frame follows
// within the call that handles the answer, without the event loop running in between.
void tst_TrialRunEngine::aServoWriteHoldsNothing()
{
    Engine e;
    const QByteArray servo = packParameterWrite("Pn202", "0000");
    const QByteArray next = packParameterWrite("Pn011", "0000");
    e.engine.enqueue(servo, RequestMode::OperationEntry);
    e.engine.enqueue(next, RequestMode::OperationEntry);
    e.engine.sendQueuedFrame();
    e.answer(servo);
    QCOMPARE(e.sent.size(), 2);
}

void tst_TrialRunEngine::positionPollIsKnownWhileOnItsWay()
{
    Engine e;
    const QByteArray poll = literalFrame(PositionPollFrame);
    QVERIFY(!e.engine.positionPollOutstanding());
    e.engine.sendDirect(poll, RequestMode::PositionPoll);
    QVERIFY(e.engine.positionPollOutstanding());
    // The two registers make one 32-bit value, high word first: 0xFFFF3CB0 is -50000 when read as
    // signed.
    e.drive.registers.insert(0x25EB, 0xFFFF);
    e.drive.registers.insert(0x25EC, 0x3CB0);
    e.answer(poll);
    QVERIFY(!e.engine.positionPollOutstanding());
    QCOMPARE(e.decoded.size(), 1);
    QCOMPARE(e.decoded.first().at(0).value<RequestMode>(), RequestMode::PositionPoll);
    // The answer reaches the decoder as a raw frame, so the four data bytes start after the
    // address, function code and byte count.
    QCOMPARE(e.decoded.first().at(2).toByteArray().mid(3, 4).toHex(), QByteArray("ffff3cb0"));
}

// Gives the tests a core application without a GUI; the delayed restore frame needs its event
// loop.
QTEST_GUILESS_MAIN(tst_TrialRunEngine)
#include "tst_trialrunengine.moc"
