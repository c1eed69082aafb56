#include "frames.h"
#include "owedreplies.h"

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
    void aLostRunsCopiesGetOneWholeBoundInTheNext();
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
    QCOMPARE(owed.settle(ReadA, 0), std::optional<Time>(ms(0)));
    QCOMPARE(owed.count(1), 0);
    QCOMPARE(owed.count(2), 1);
    // The drive served the two-register read: A's first copy went before it.
    QCOMPARE(owed.settle(ReadTwo, 0), std::optional<Time>(ms(10)));
    QCOMPARE(owed.count(3), 1);
    // A reply for a request in flight is not the ledger's.
    QCOMPARE(owed.settle(ReadB, 4), std::nullopt);
    QCOMPARE(owed.count(4), 1);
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
    QCOMPARE(owed.nextExpiry(), ms(550));
    owed.expire(ms(549));
    QCOMPARE(owed.count(1) + owed.count(2), 2);
    owed.expire(ms(550));
    QVERIFY(owed.isEmpty());
    QCOMPARE(owed.nextExpiry(), Time::max());
}

void tst_OwedReplies::aLostRunsCopiesGetOneWholeBoundInTheNext()
{
    OwedReplies owed;
    owed.add(ReadA, 1, ms(0), ms(300));
    owed.carryOver(ms(1400));
    // Not again: a silent drive's probe failing run after run does not keep it owed.
    owed.carryOver(ms(1600));
    owed.expire(ms(1699));
    QCOMPARE(owed.count(1), 1);
    owed.expire(ms(1700));
    QVERIFY(owed.isEmpty());
}

void tst_OwedReplies::boundsNearTheClocksEndDoNotOverflow()
{
    OwedReplies owed;
    owed.add(ReadA, 1, Time::max() - ms(1), ms(300));
    owed.streamFrame(Time::max() - ms(1));
    owed.carryOver(Time::max() - ms(1));
    QCOMPARE(owed.nextExpiry(), Time::max());
    owed.expire(Time::max() - ms(2));
    QCOMPARE(owed.count(1), 1);
}

QTEST_APPLESS_MAIN(tst_OwedReplies)
#include "tst_owedreplies.moc"
