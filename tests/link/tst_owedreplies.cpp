#include "frames.h"
#include "owedreplies.h"
#include "replystilldue.h"

#include <QtTest>

// The ledger of replies owed to copies already written, on plain times.

namespace {

using Time = OwedReplies::Time;

Time ms(int milliseconds)
{
    return Time(qint64(milliseconds) * 1000);
}

const QByteArray ReadA = readRequest(0x2100, 1);
const QByteArray ReadB = readRequest(0x2200, 1);
const QByteArray ReadTwo = readRequest(0x2060, 2);
const QByteArray Write = writeSingleRequest(0x20ca, 1);

} // namespace

class tst_OwedReplies : public QObject
{
    Q_OBJECT

private slots:
    void replySettlesTheOldestCopyAndEverythingBefore();
    void answerKeepsTheOtherCopiesOwed();
    void copiesHoldRequestsOfTheirShapeOnly_data();
    void copiesHoldRequestsOfTheirShapeOnly();
    void copiesExpireAfterTheirBoundPushedOnceByAStreamFrame();
    void aReplyStillDueIsHeldBackOnlyByAFrameAfterItsCopy();
    void copiesLetGoStayCountedWhileRepliesOfTheirShapeCome();
    void aStallsCopiesAndThoseQueuedBehindThemAreABacklog();
    void aLostRunsCopiesGetOneWholeBoundInTheNext();
    void oldCopiesWaitForTheDriveToServeALaterFrame();
    void oldCopiesAreBounded();
    void aProbesCopyGrowsOldTheSettlingReadsDoesNot();
    void theProbesAnswerForgetsOnlyWhatItShowsServed();
    void copiesRecalledByTheProbesAnswerAreNobodys();
    void boundsNearTheClocksEndDoNotOverflow();
};

void tst_OwedReplies::replySettlesTheOldestCopyAndEverythingBefore()
{
    OwedReplies owed;
    owed.add(ReadA, 1, ms(0), ms(500));
    owed.add(ReadTwo, 2, ms(10), ms(500));
    owed.add(ReadA, 3, ms(20), ms(500));
    owed.add(ReadB, 4, ms(30), ms(500));
    // One per frame, oldest first, leaving out the request in flight.
    QCOMPARE(owed.awaited(4), (QList<QByteArray>{ReadA, ReadTwo}));

    // A's reply is the oldest copy's: nothing before it remains.
    const std::optional<OwedReplies::Settled> a = owed.settle(ReadA, 0);
    QVERIFY(a);
    QCOMPARE(a->leftLine, ms(0));
    QCOMPARE(owed.count(1), 0);
    QCOMPARE(owed.count(2), 1);
    // The drive served the two-register read: A's first copy went before it.
    const std::optional<OwedReplies::Settled> two = owed.settle(ReadTwo, 0);
    QVERIFY(two);
    QCOMPARE(two->leftLine, ms(10));
    QCOMPARE(owed.count(3), 1);
    // A reply for a request in flight is not the ledger's.
    QVERIFY(!owed.settle(ReadB, 4));
    QCOMPARE(owed.count(4), 1);

    // A reply to a later frame settles the copies written before it, of any shape.
    OwedReplies inOrder;
    inOrder.add(ReadA, 1, ms(0), ms(500));
    inOrder.add(ReadTwo, 2, ms(10), ms(500));
    const std::optional<OwedReplies::Settled> later = inOrder.settle(ReadTwo, 0);
    QVERIFY(later);
    QCOMPARE(later->leftLine, ms(10));
    QVERIFY(inOrder.isEmpty());
}

void tst_OwedReplies::answerKeepsTheOtherCopiesOwed()
{
    OwedReplies owed;
    owed.add(ReadB, 7, ms(0), ms(500));
    owed.add(ReadA, 8, ms(5), ms(500));
    owed.add(ReadA, 8, ms(60), ms(500));
    owed.add(ReadA, 8, ms(120), ms(500));
    owed.spoiled(8); // the first copy's reply came spoiled: it came
    owed.answered(8);
    // B was written before A's answered copy; A's last copy is still owed.
    QCOMPARE(owed.count(7), 0);
    QCOMPARE(owed.count(8), 1);
    QVERIFY(owed.holds(ReadB, 9));
    QVERIFY(!owed.holds(ReadB, 8));
}

void tst_OwedReplies::copiesHoldRequestsOfTheirShapeOnly_data()
{
    QTest::addColumn<QByteArray>("owedFrame");
    QTest::addColumn<QByteArray>("next");
    QTest::addColumn<bool>("held");
    QTest::newRow("another one-register read") << ReadA << ReadB << true;
    QTest::newRow("the same frame again") << ReadA << ReadA << true;
    QTest::newRow("a two-register read") << ReadA << ReadTwo << false;
    QTest::newRow("a write") << ReadA << Write << false;
    QTest::newRow("the same write again") << Write << Write << true;
}

void tst_OwedReplies::copiesHoldRequestsOfTheirShapeOnly()
{
    QFETCH(QByteArray, owedFrame);
    QFETCH(QByteArray, next);
    QFETCH(bool, held);
    OwedReplies owed;
    owed.add(owedFrame, 1, ms(0), ms(500));
    QCOMPARE(owed.holds(next, 2), held);
    QCOMPARE(owed.oldestHolding(next, 2) == Time::max(), !held);
}

void tst_OwedReplies::copiesExpireAfterTheirBoundPushedOnceByAStreamFrame()
{
    OwedReplies owed;
    owed.add(ReadA, 1, ms(0), ms(300));
    owed.add(ReadB, 2, ms(100), ms(300));
    // A frame that held the line until 250 ms: both bounds now count from its end; a later
    // frame moves nothing.
    owed.streamFrame(ms(250));
    owed.streamFrame(ms(900));
    QCOMPARE(owed.heldUntil(ReadB, 0), ms(550));
    owed.expire(ms(549));
    QVERIFY(owed.holds(ReadA, 0));
    QCOMPARE(owed.awaited(0).size(), 2);
    owed.expire(ms(550));
    // Expired: nothing held back, no reply taken.
    QVERIFY(!owed.holds(ReadA, 0));
    QCOMPARE(owed.heldUntil(ReadA, 0), Time::min());
    QVERIFY(owed.awaited(0).isEmpty());
    QVERIFY(!owed.settle(ReadA, 0));
}

// Past its bound a copy's reply may still come, late in a backlog: let go, the copy stays
// counted by its reply's shape until the give-up wait passes with no reply of that shape.
void tst_OwedReplies::copiesLetGoStayCountedWhileRepliesOfTheirShapeCome()
{
    OwedReplies owed;
    owed.setLetGoWait(ms(1000));
    owed.add(ReadA, 1, ms(0), ms(300));
    owed.add(ReadA, 1, ms(50), ms(300));
    owed.add(ReadA, 1, ms(100), ms(300));
    owed.expire(ms(400));
    // A request of their shape waits; one of another shape does not.
    QVERIFY(owed.holds(ReadB, 2));
    QVERIFY(!owed.holds(ReadTwo, 2));
    QCOMPARE(owed.heldUntil(ReadB, 2), ms(1400));
    // A guess, as old copies are: the probe in flight keeps its answer.
    QVERIFY(owed.awaited(2, false).isEmpty());
    // A reply of their shape is the oldest one's, and the rest are counted a wait from it.
    QCOMPARE(owed.settle(ReadA, 2, true, ms(1300))->leftLine, ms(0));
    QCOMPARE(owed.heldUntil(ReadB, 2), ms(2300));
    owed.expire(ms(2299));
    QVERIFY(owed.holds(ReadB, 2));
    owed.expire(ms(2300));
    QVERIFY(!owed.holds(ReadB, 2));
    QVERIFY(owed.awaited(2).isEmpty());
}

// A reply ended a stall: the copies on the line before it are a backlog, and so is every copy
// written while one of them is still owed or let go; a settled copy tells which it was, and
// when it was let go.
void tst_OwedReplies::aStallsCopiesAndThoseQueuedBehindThemAreABacklog()
{
    OwedReplies owed;
    owed.setLetGoWait(ms(1000));
    owed.add(ReadA, 1, ms(0), ms(300));
    owed.add(ReadA, 1, ms(20), ms(300));
    QCOMPARE(owed.oldestAwaited(), ms(0));
    owed.stalled();
    owed.add(ReadTwo, 2, ms(50), ms(100));
    owed.expire(ms(150));
    const struct
    {
        QByteArray reply;
        Time leftLine;
        Time letGoAt;
    } settled[] = {
        {ReadA, ms(0), Time::max()},
        {ReadA, ms(20), Time::max()},
        {ReadTwo, ms(50), ms(150)},
    };
    for (const auto &row : settled) {
        const std::optional<OwedReplies::Settled> copy = owed.settle(row.reply, 3, true, ms(400));
        QVERIFY(copy);
        QCOMPARE(copy->leftLine, row.leftLine);
        QCOMPARE(copy->letGoAt, row.letGoAt);
        QVERIFY(copy->backlog);
    }
    QCOMPARE(owed.oldestAwaited(), Time::max());
    // Nothing of the backlog is owed any more: a new copy is served as it comes.
    owed.add(ReadB, 3, ms(450), ms(300));
    QVERIFY(!owed.settle(ReadB, 4, true, ms(460))->backlog);
}

void tst_OwedReplies::aLostRunsCopiesGetOneWholeBoundInTheNext()
{
    OwedReplies owed;
    owed.add(ReadA, 1, ms(0), ms(300));
    owed.add(ReadTwo, 2, ms(0), ms(300), false); // the link's own read
    owed.carryOver(ms(1400));
    // Not again: a silent drive's probe failing run after run does not keep it owed.
    owed.carryOver(ms(1600));
    owed.expire(ms(1699));
    QCOMPARE(owed.heldUntil(ReadB, 0), ms(1700));
    owed.expire(ms(1700));
    // Past it, the window's copy is old: only a reply frees what it holds back. The link's
    // own read is forgotten.
    QCOMPARE(owed.oldCount(), 1);
    QCOMPARE(owed.heldUntil(ReadB, 0), Time::max());
    QVERIFY(!owed.holds(ReadTwo, 0));

    // Within it a copy whose reply would pass for the probe's leaves the probe in flight its
    // answer, as an old one does (a drive that never heard it answers only the probe); one of
    // another shape still takes its reply.
    OwedReplies probed;
    probed.add(ReadA, 1, ms(0), ms(300));
    probed.add(ReadTwo, 2, ms(0), ms(300), false); // the link's own read
    probed.carryOver(ms(1400));
    probed.add(ReadTwo, 3, ms(1450), ms(150)); // the probe
    QCOMPARE(probed.awaited(3, false), (QList<QByteArray>{ReadA}));
    QVERIFY(!probed.settle(ReadTwo, 3, false));
    // The probe's answer may still be the copy's: from it on the copy is nobody's, a bound long.
    probed.answered(3, true);
    probed.forgetOld(ReadTwo, ms(1460));
    QCOMPARE(probed.awaited(0), (QList<QByteArray>{ReadTwo}));
    QCOMPARE(probed.heldUntil(ReadTwo, 0), ms(1760));
}

// A backlog the drive held through an outage comes after the copies' bounds: the old
// copies take its replies, in order, and only an answer to a later frame forgets them.
void tst_OwedReplies::oldCopiesWaitForTheDriveToServeALaterFrame()
{
    OwedReplies owed;
    owed.add(ReadB, 1, ms(0), ms(300));    // the poll, into the silence
    owed.add(ReadB, 1, ms(50), ms(300));
    owed.add(ReadTwo, 2, ms(100), ms(100)); // an earlier probe, expired within its run
    owed.expire(ms(250));
    owed.carryOver(ms(1000));
    owed.expire(ms(2000));
    QCOMPARE(owed.oldCount(), 3);
    // Nobody's: the poll put back is held by its own old copies.
    QVERIFY(owed.holds(ReadB, 1));
    QVERIFY(owed.holds(ReadTwo, 9));
    QVERIFY(!owed.holds(Write, 9));

    // The probe in flight takes none of their replies, and its answer forgets none.
    owed.add(ReadTwo, 3, ms(2100), ms(100));
    QVERIFY(owed.awaited(3, false).isEmpty());
    QVERIFY(!owed.settle(ReadTwo, 3, false));
    owed.answered(3, true);
    QCOMPARE(owed.oldCount(), 3);

    // A reply of their shape is the oldest one's.
    QCOMPARE(owed.awaited(4), (QList<QByteArray>{ReadB, ReadTwo}));
    const std::optional<OwedReplies::Settled> first = owed.settle(ReadB, 4);
    QVERIFY(first && first->old);
    QCOMPARE(first->leftLine, ms(0));
    QCOMPARE(owed.oldCount(), 2);

    // A settling read of another shape, answered: the drive has served them all.
    owed.add(readRequest(0x2060, 3), 5, ms(2200), ms(300));
    owed.answered(5);
    QVERIFY(owed.isEmpty());
}

void tst_OwedReplies::oldCopiesAreBounded()
{
    OwedReplies owed;
    for (int i = 0; i < OwedReplies::MostOld + 10; ++i)
        owed.add(i < 10 ? ReadA : ReadB, quint64(i + 1), ms(i), ms(10));
    owed.carryOver(ms(1000));
    owed.expire(ms(5000));
    QCOMPARE(owed.oldCount(), OwedReplies::MostOld);
    // The oldest went first.
    QVERIFY(!owed.awaited(0).contains(ReadA));
}

// The probe's copies are kept like a window's, so a drive that held them answers them
// late without a reply nobody owes; the settling read's are forgotten as they expire.
void tst_OwedReplies::aProbesCopyGrowsOldTheSettlingReadsDoesNot()
{
    OwedReplies owed;
    owed.add(ReadTwo, 1, ms(0), ms(150));                     // the probe of a run that failed
    owed.add(readRequest(0x2060, 1), 2, ms(200), ms(300), false); // a settling read
    owed.expire(ms(600));
    owed.carryOver(ms(1600));
    QCOMPARE(owed.oldCount(), 1);
    QCOMPARE(owed.count(1), 1);
    QCOMPARE(owed.count(2), 0);
    // Its late reply is owed, not a stray.
    const std::optional<OwedReplies::Settled> late = owed.settle(ReadTwo, 3);
    QVERIFY(late && late->old);
    QVERIFY(owed.isEmpty());
}

// A drive releasing what it held serves in order, the probe's own reply last: the probe's
// answer is its own or the oldest old copy's of its shape. What was written before that
// copy is served; the rest is owed one bound more, pushed by each reply, then forgotten.
void tst_OwedReplies::theProbesAnswerForgetsOnlyWhatItShowsServed()
{
    const QByteArray Probe = ReadTwo;
    OwedReplies owed;
    owed.add(ReadB, 1, ms(0), ms(300)); // the read in flight at the loss
    owed.carryOver(ms(1000));
    owed.add(Probe, 2, ms(1100), ms(150)); // the probe of a run that failed
    owed.expire(ms(1300));
    owed.carryOver(ms(2000));
    owed.add(ReadA, 3, ms(2100), ms(300)); // a read of a later lost run
    owed.carryOver(ms(3000));
    owed.expire(ms(4000));
    QCOMPARE(owed.oldCount(), 3);
    owed.add(Probe, 4, ms(4100), ms(150));
    owed.answered(4, true);
    owed.forgetOld(Probe, ms(4200));
    // B went before the old probe: served. The rest is owed again, and no longer old.
    QCOMPARE(owed.count(1), 0);
    QCOMPARE(owed.oldCount(), 0);
    QCOMPARE(owed.awaited(0), (QList<QByteArray>{Probe, ReadA}));
    QCOMPARE(owed.heldUntil(ReadB, 0), ms(4500));
    // A reply keeps the rest owed a bound from it; past that they are gone, not old.
    QVERIFY(owed.settle(Probe, 0, true, ms(4300)));
    QCOMPARE(owed.heldUntil(ReadB, 0), ms(4600));
    owed.expire(ms(4600));
    QVERIFY(owed.isEmpty());

    // With no old copy of the probe's shape, its answer is its own: all were served.
    OwedReplies other;
    other.add(ReadB, 1, ms(0), ms(300));
    other.add(ReadA, 2, ms(100), ms(300));
    other.carryOver(ms(1000));
    other.expire(ms(2000));
    other.add(Probe, 3, ms(2100), ms(150));
    other.answered(3, true);
    QCOMPARE(other.oldCount(), 2);
    other.forgetOld(Probe, ms(2200));
    QVERIFY(other.isEmpty());
}

// The poll put back after the outage keeps its serial, and its old copies may be of the
// probe's reply shape: recalled, they are nobody's, so it takes none of their replies and
// waits for them as for any owed copy.
void tst_OwedReplies::copiesRecalledByTheProbesAnswerAreNobodys()
{
    const QByteArray Probe = ReadTwo;
    const QByteArray Poll = readRequest(0x2200, 2);
    OwedReplies owed;
    owed.add(Poll, 1, ms(0), ms(300)); // the poll in flight at the loss
    owed.add(Poll, 1, ms(50), ms(300));
    owed.carryOver(ms(1000));
    owed.expire(ms(2000));
    owed.add(Probe, 2, ms(2100), ms(150));
    owed.answered(2, true);
    owed.forgetOld(Probe, ms(2200));
    QCOMPARE(owed.count(1), 0);
    QVERIFY(owed.holds(Poll, 1));
    QCOMPARE(owed.awaited(1), QList<QByteArray>{Poll});
    QVERIFY(owed.settle(Poll, 1, true, ms(2300)));
    QVERIFY(owed.holds(Poll, 1));
}

// A reply still due to a copy that left the line at 100 ms, its wait 60 ms: a frame that
// ended before the copy left holds nothing back, though the link hears of it late (a frame
// held whole for what follows it); the first frame after it pushes the wait to its end, once.
void tst_OwedReplies::aReplyStillDueIsHeldBackOnlyByAFrameAfterItsCopy()
{
    OwedReplies owed;
    owed.add(ReadA, 1, ms(100), ms(500));
    ReplyStillDue reply;
    reply.await(ms(160), ms(60), 1, owed);
    reply.framePassed(ms(40), ms(95), ms(1));
    QCOMPARE(reply.until(owed), ms(160));
    reply.framePassed(ms(110), ms(400), ms(1));
    QCOMPARE(reply.until(owed), ms(460));
    reply.framePassed(ms(420), ms(700), ms(1));
    QCOMPARE(reply.until(owed), ms(460));
}

void tst_OwedReplies::boundsNearTheClocksEndDoNotOverflow()
{
    OwedReplies owed;
    owed.add(ReadA, 1, Time::max() - ms(1), ms(300));
    owed.streamFrame(Time::max() - ms(1));
    owed.carryOver(Time::max() - ms(1));
    QCOMPARE(owed.heldUntil(ReadA, 0), Time::max());
    owed.expire(Time::max() - ms(2));
    QCOMPARE(owed.count(1), 1);
}

QTEST_APPLESS_MAIN(tst_OwedReplies)
#include "tst_owedreplies.moc"
