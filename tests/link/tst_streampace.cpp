#include "streampace.h"

#include <QtTest>

// The drive's stream schedule, learnt from when its frames began.

namespace {

using Time = StreamPace::Time;

Time ms(double milliseconds)
{
    return Time(qint64(milliseconds * 1000));
}

constexpr Time SameFrame{12500};
constexpr Time Slack{4000};

} // namespace

class tst_StreamPace : public QObject
{
    Q_OBJECT

private slots:
    void nextFrameFollowsTheSchedule_data();
    void nextFrameFollowsTheSchedule();
    void aFrameSeenTwiceIsLearntOnce();
    void framesHandedOverLateTakeTheirSlots_data();
    void framesHandedOverLateTakeTheirSlots();
    void aGuessIsCorrectedByTheFrameOnItsSlot();
};

void tst_StreamPace::nextFrameFollowsTheSchedule_data()
{
    QTest::addColumn<QList<double>>("starts");
    QTest::addColumn<double>("took");
    QTest::addColumn<double>("next");

    QTest::newRow("a steady stream") << QList<double>{0, 700, 1400, 2100} << 681.0 << 2800.0;
    // A reply held one frame back 15 ms: the frames after it keep the drive's schedule.
    QTest::newRow("one frame held back by a reply") << QList<double>{0, 361, 722, 1098} << 340.0 << 1444.0;
    // The frame at 700 was not seen (its head came garbled): the pace is not taken for 1400.
    QTest::newRow("a frame missed") << QList<double>{0, 1400} << 681.0 << 2100.0;
    // After a pause the schedule is learnt again from the frame that ended it.
    QTest::newRow("a pause") << QList<double>{0, 100, 200, 5000} << 80.0 << 5000.0;
    QTest::newRow("a pause of two and a half periods") << QList<double>{0, 100, 200, 300, 550} << 80.0 << 550.0;
    // The frame due at 300 held back 50 ms, the one at 400 missed: as many long distances
    // as steady ones, and the schedule still holds.
    QTest::newRow("one frame held back, the next missed") << QList<double>{0, 100, 200, 350, 500} << 40.0 << 600.0;
    QTest::newRow("one frame") << QList<double>{300} << 80.0 << 300.0;
    // Frames a small part of their period: one distance gives a guess a fraction of the
    // pace, as if frames had been missed; the next distance shows the pace.
    for (const double period : {15.0, 20.0, 37.5}) {
        QTest::newRow(qPrintable(QStringLiteral("4.7 ms frames every %1 ms").arg(period)))
            << QList<double>{0, period, 2 * period} << 4.7 << 3 * period;
        QTest::newRow(qPrintable(QStringLiteral("4.7 ms frames every %1 ms, the second missed").arg(period)))
            << QList<double>{0, 2 * period, 3 * period} << 4.7 << 4 * period;
    }
}

void tst_StreamPace::nextFrameFollowsTheSchedule()
{
    QFETCH(QList<double>, starts);
    QFETCH(double, took);
    QFETCH(double, next);
    StreamPace pace;
    for (double start : starts)
        QVERIFY(pace.frameSeen(ms(start), ms(took), SameFrame, Slack));
    QCOMPARE(pace.nextDue(), ms(next));
}

void tst_StreamPace::aFrameSeenTwiceIsLearntOnce()
{
    StreamPace pace;
    QVERIFY(pace.frameSeen(ms(0), ms(681), SameFrame, Slack));
    QVERIFY(pace.frameSeen(ms(700), ms(681), SameFrame, Slack));
    // The same frame whole, its start reckoned a few microseconds apart.
    QVERIFY(!pace.frameSeen(ms(700.004), ms(681), SameFrame, Slack));
    QCOMPARE(pace.period(), ms(700));
    pace.relearn();
    QVERIFY(pace.frameSeen(ms(1400), ms(681), SameFrame, Slack));
    QCOMPARE(pace.nextDue(), ms(2100)); // one distance again
    // Bytes are never handed over early: a reckoning a little earlier is the nearer, and
    // the schedule moves with it.
    QVERIFY(!pace.frameSeen(Time(1399996), ms(681), SameFrame, Slack));
    QCOMPARE(pace.nextDue(), Time(2099996));
    pace.restart();
    QVERIFY(!pace.seen());
}

// An adapter that hands a frame over whole long after its end shows only that it began
// between the read before and its reckoning from the read that brought it.
void tst_StreamPace::framesHandedOverLateTakeTheirSlots_data()
{
    QTest::addColumn<QList<double>>("starts");   // the latest each can have begun
    QTest::addColumn<QList<double>>("earliest"); // ...and the earliest; equal: known
    QTest::addColumn<int>("unknownAfter");       // bytes that were no frame after this one; -1: none
    QTest::addColumn<double>("next");

    QTest::newRow("one handed over late, in its slot")
        << QList<double>{0, 15, 30, 52} << QList<double>{0, 15, 30, 40} << -1 << 60.0;
    // Between two slots, nearer the later: the schedule ran late; it starts no later than
    // that frame did.
    QTest::newRow("one that shows the schedule late")
        << QList<double>{0, 15, 30, 43} << QList<double>{0, 15, 30, 36} << -1 << 58.0;
    // Two handed over late between two known frames count as two periods, not one, and
    // with nothing else between, the distance they give is no guess...
    QTest::newRow("two handed over late between known ones")
        << QList<double>{0, 17, 33, 45} << QList<double>{0, 5, 21, 45} << -1 << 60.0;
    // ...unless bytes came that could have been a lost frame's: the guess then leaves a
    // frame's time.
    QTest::newRow("two handed over late and bytes that were no frame")
        << QList<double>{0, 17, 33, 45} << QList<double>{0, 5, 21, 45} << 1 << 50.0;
    QTest::newRow("two handed over late between known ones, then on schedule")
        << QList<double>{0, 17, 33, 45, 60} << QList<double>{0, 5, 21, 45, 60} << -1 << 75.0;
    // Frames handed over late fit the shortest pace their windows allow (10 ms here), and
    // the last its earliest slot: the next is due no later than the drive can send it.
    QTest::newRow("only frames handed over late") << QList<double>{17, 33, 49} << QList<double>{5, 21, 37} << -1 << 47.0;
    // Every 80 ms, each frame whole in one read, 11 ms after it may have begun: from the
    // third frame on the pace is learnt, never later than the drive's (its next at 400).
    QTest::newRow("frames every 80 ms, each handed over whole")
        << QList<double>{3, 83, 163, 243, 323} << QList<double>{-8, 72, 152, 232, 312} << -1 << 389.25;
}

void tst_StreamPace::framesHandedOverLateTakeTheirSlots()
{
    QFETCH(QList<double>, starts);
    QFETCH(QList<double>, earliest);
    QFETCH(int, unknownAfter);
    QFETCH(double, next);
    constexpr Time Tight{1000};
    StreamPace pace;
    for (int i = 0; i < starts.size(); ++i) {
        QVERIFY(pace.frameSeen(ms(starts.at(i)), ms(4.7), Time(4000), Tight, ms(earliest.at(i))));
        if (i == unknownAfter)
            pace.frameMayBeMissed();
    }
    QCOMPARE(pace.nextDue(), ms(next));
}

// 56 ms frames every 141 ms: one distance guesses half the pace; a frame seen beginning as
// a reply ended, on the guess's slot that is the only one its window holds, shows the pace.
void tst_StreamPace::aGuessIsCorrectedByTheFrameOnItsSlot()
{
    StreamPace pace;
    const Time took = ms(56.25);
    QVERIFY(pace.frameSeen(ms(0), took, SameFrame, Slack));
    QVERIFY(pace.frameSeen(ms(141), took, SameFrame, Slack));
    QCOMPARE(pace.period(), ms(70.5));
    QVERIFY(pace.frameSeen(ms(282), took, SameFrame, Slack, ms(262)));
    QCOMPARE(pace.period(), ms(141));
    QCOMPARE(pace.nextDue(), ms(423));
}

QTEST_APPLESS_MAIN(tst_StreamPace)
#include "tst_streampace.moc"
