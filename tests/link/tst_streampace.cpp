#include "streampace.h"

#include <QtTest>

#include <cmath>

// The drive's stream schedule, fitted to the windows in which its frames began.

namespace {

using Time = StreamPace::Time;

Time ms(double milliseconds)
{
    return Time(qint64(std::llround(milliseconds * 1000)));
}

constexpr Time SameFrame{100};
constexpr Time Slack{1750};
constexpr double FrameMs = 4.7;

// Frames seen one after another, each begun between its earliest and latest start (equal:
// known); bytes that were no frame came before the frame at `unknownBefore`.
StreamPace fitted(const QList<double> &latest, const QList<double> &earliest, int unknownBefore = -1)
{
    StreamPace pace;
    for (int i = 0; i < latest.size(); ++i) {
        if (i == unknownBefore)
            pace.frameMayBeMissed();
        pace.frameSeen(ms(latest.at(i)), ms(FrameMs), SameFrame, Slack, ms(earliest.at(i)));
    }
    return pace;
}

} // namespace

class tst_StreamPace : public QObject
{
    Q_OBJECT

private slots:
    void nextFrameFollowsTheWindows_data();
    void nextFrameFollowsTheWindows();
    void aFrameSeenTwiceIsLearntOnce();
    void jitterWidensTheWindowAndNeverMovesTheSchedule();
    void theNarrowestGapIsMeasuredFromFrameEnds();
    void aFrameOffTheScheduleNeverPassesForThePace();
};

void tst_StreamPace::nextFrameFollowsTheWindows_data()
{
    QTest::addColumn<QList<double>>("latest");
    QTest::addColumn<QList<double>>("earliest");
    QTest::addColumn<int>("unknownBefore");
    QTest::addColumn<double>("nextEarliest");
    QTest::addColumn<double>("nextLatest");
    // ...and the window guarded for a fit over few frames, which requests keep clear of: it
    // begins earlier and ends later, by as much either way.
    QTest::addColumn<double>("guardedEarliest");
    QTest::addColumn<double>("guardedLatest");

    const QList<double> steady{0, 20, 40, 60};
    QTest::newRow("a steady stream, its starts known") << steady << steady << -1 << 80.0 << 80.0 << 80.0 << 80.0;
    // Two frames show nothing of how far the drive strays: the guarded window takes half the
    // 15.3 ms gap for the stray (no frame of the link's keeps room here), once for the grid's
    // phase and once for its period, both ways.
    QTest::newRow("two frames: one distance") << QList<double>{0, 20} << QList<double>{0, 20} << -1 << 40.0 << 40.0 << 24.7 << 55.3;
    // A frame that began as a reply ended may have been due while the reply was sent: its
    // window reaches back to the reply's start, and the schedule holds.
    QTest::newRow("one frame held back by a reply")
        << QList<double>{0, 20, 47, 60} << QList<double>{0, 20, 36, 60} << -1 << 80.0 << 80.0 << 80.0 << 80.0;
    // Handed over whole, each frame can have begun anywhere since the read before: the
    // next frame's earliest start is the one the shortest period allows, never later than
    // the drive's.
    QTest::newRow("frames every 80 ms, each handed over whole")
        << QList<double>{3, 83, 163, 243, 323} << QList<double>{-8, 72, 152, 232, 312} << -1 << 389.25 << 405.75 << 389.25 << 405.75;
    // Bytes that were no frame may have been a frame's garbled head: the next frame takes
    // the slot nearest its start.
    QTest::newRow("a frame missed") << QList<double>{0, 20, 40, 80} << QList<double>{0, 20, 40, 80} << 3 << 100.0 << 100.0 << 100.0 << 100.0;
    // ...and one held back by a reply meets its slot where its window, reaching back to the
    // reply's start, does: the schedule holds.
    QTest::newRow("a frame held back by a reply after bytes that were no frame")
        << QList<double>{0, 20, 40, 60, 80} << QList<double>{0, 20, 40, 48, 80} << 3 << 100.0 << 100.0 << 100.0 << 100.0;
    // A frame that surely began beyond the next slot shows a pause: the pace is learnt
    // again, from it on.
    QTest::newRow("a pause") << QList<double>{0, 20, 40, 500, 520} << QList<double>{0, 20, 40, 500, 520} << -1 << 540.0 << 540.0 << 524.7 << 555.3;
    // Frames that strayed, then a pause: the windows are let go, what they showed of the
    // stray is not.
    QTest::newRow("a pause after frames that strayed")
        << QList<double>{0, 20, 43, 60, 500, 520} << QList<double>{0, 20, 43, 60, 500, 520} << -1 << 531.0 << 549.0 << 524.7 << 555.3;
    QTest::newRow("a pause of two and a half periods")
        << QList<double>{0, 20, 40, 90, 110} << QList<double>{0, 20, 40, 90, 110} << -1 << 130.0 << 130.0 << 114.7 << 145.3;
    // Starts that stray up to a millisecond from a 20 ms grid, the second early and the last
    // two late: the grid that meets them with the least jitter is a steeper one, whose next
    // slot lies late by its period's error over four slots. The window is placed by every
    // grid that meets them with half as much jitter again, and holds a next frame that
    // strays early by as much as the second did (99 ms). Over five frames the guarded window
    // counts what they show twice.
    const QList<double> straying{0, 19, 39.4, 60.5, 80.3};
    QTest::newRow("starts that stray, read as a steeper grid") << straying << straying << -1 << 98.5 << 102.562 << 96.065 << 104.752;
    // Eight starts that stray up to a millisecond from a 20 ms grid, early at first and late
    // after: the grid that meets them with the least jitter tilts, and the window the windows
    // show begins past a ninth frame as early as the second (159.13 ms). Over eight frames
    // the guarded window counts what they show seven fifths as much, and holds it.
    const QList<double> strayingEight{0, 19, 39.37, 60.48, 80.33, 100.92, 120.25, 140.32};
    QTest::newRow("eight starts that stray, the next as early as the second")
        << strayingEight << strayingEight << -1 << 159.252 << 162.395 << 158.011 << 163.206;
    // Twelve frames on a 20 ms grid, then one 4 ms early, outside the window they gave, and
    // thirteen more on the grid: once that frame has left the fit, the windows hold no jitter
    // at all, yet the drive has shown it strays. The next window still reaches as far early
    // again, past the grid's phase known only to as much.
    QList<double> strayedOnce;
    for (int slot = 0; slot < 26; ++slot)
        strayedOnce.append(slot == 12 ? 236 : slot * 20.0);
    QTest::newRow("a frame that strayed once, long gone from the fit") << strayedOnce << strayedOnce << -1 << 511.334 << 528.666 << 511.334 << 528.666;
    // The same from a fit over the first three frames: the fourth strays from the window
    // they gave, and the drive has shown it strays as surely.
    QList<double> strayedEarly;
    for (int slot = 0; slot < 17; ++slot)
        strayedEarly.append(slot == 3 ? 56 : slot * 20.0);
    QTest::newRow("a frame that strayed from the first three, long gone from the fit") << strayedEarly << strayedEarly << -1 << 331.334 << 348.666 << 331.334 << 348.666;
    // The first three frames 19 ms apart, the rest on a 20 ms grid: the fourth misses the
    // window of the steeper grid the first three give by that grid's error, not by a stray.
    // Once a full pace holds it, the fit over the others places it where it began, and the
    // window is the one the frames' own jitter gives (the stray kept, 273.637 to 286.583).
    QList<double> slowerAfterThree{0, 19, 38};
    for (int slot = 3; slot < 14; ++slot)
        slowerAfterThree.append(slot * 20.0);
    QTest::newRow("a frame that missed the window of the first three by their period's error")
        << slowerAfterThree << slowerAfterThree << -1 << 277.206 << 283.0 << 276.611 << 283.601;
    // The same seen over nine frames: five after the fourth hold it, and the fit over the other
    // eight places it where it began. The window is the one the frames' own jitter gives, not
    // one widened by the first three's error until a full pace held it (173.334 to 186.75).
    const QList<double> slowerAfterThreeOverNine = slowerAfterThree.mid(0, 9);
    QTest::newRow("a frame that missed the window of the first three by their period's error, seen over nine")
        << slowerAfterThreeOverNine << slowerAfterThreeOverNine << -1 << 176.834 << 183.375 << 175.667 << 184.5;
    // The same from a full pace: two starts a slot apart, read late by different parts of a
    // receive buffer's bytes, pin a grid of 19.7 ms among windows of frames handed over whole
    // that any grid near 20 ms meets. The frame after them, its start known, misses that
    // grid's window by its error over twelve slots; the frames after it place it where it
    // began, and no stray is kept (it was: 312.35 to 327.65).
    QList<double> pinnedLate{0.3, 20};
    QList<double> pinnedLateEarliest{0.3, 20};
    for (int slot = 2; slot < 12; ++slot) {
        pinnedLate.append(slot * 20.0 + 6);
        pinnedLateEarliest.append(slot * 20.0 - 6);
    }
    for (int slot = 12; slot < 16; ++slot) {
        pinnedLate.append(slot * 20.0);
        pinnedLateEarliest.append(slot * 20.0);
    }
    QTest::newRow("a frame that missed the window of a full pace two late starts pinned")
        << pinnedLate << pinnedLateEarliest << -1 << 320.0 << 320.0 << 320.0 << 320.0;
}

void tst_StreamPace::nextFrameFollowsTheWindows()
{
    QFETCH(QList<double>, latest);
    QFETCH(QList<double>, earliest);
    QFETCH(int, unknownBefore);
    QFETCH(double, nextEarliest);
    QFETCH(double, nextLatest);
    QFETCH(double, guardedEarliest);
    QFETCH(double, guardedLatest);

    const StreamPace pace = fitted(latest, earliest, unknownBefore);
    QVERIFY(pace.fitted());
    QCOMPARE(pace.nextDue(), ms(nextEarliest));
    QCOMPARE(pace.nextDue() + pace.dueSpread(), ms(nextLatest));
    const StreamPace::Reading guarded = StreamPace::Reading::Guarded;
    QCOMPARE(pace.nextDue(guarded), ms(guardedEarliest));
    QCOMPARE(pace.nextDue(guarded) + pace.dueSpread(guarded), ms(guardedLatest));
}

void tst_StreamPace::aFrameSeenTwiceIsLearntOnce()
{
    StreamPace pace;
    QVERIFY(pace.frameSeen(ms(0), ms(FrameMs), SameFrame, Slack, ms(0)));
    QVERIFY(pace.frameSeen(ms(20), ms(FrameMs), SameFrame, Slack, ms(20)));
    // Seen again, whole: the first report stands.
    QVERIFY(!pace.frameSeen(ms(20.05), ms(FrameMs), SameFrame, Slack, ms(10)));
    QCOMPARE(pace.period(), ms(20));
    QCOMPARE(pace.nextDue(), ms(40));
    // A new layout: the pace is learnt again, from the next two frames.
    pace.relearn();
    QVERIFY(!pace.fitted());
    QVERIFY(pace.frameSeen(ms(50), ms(FrameMs), SameFrame, Slack, ms(50)));
    QVERIFY(!pace.fitted());
    QVERIFY(pace.frameSeen(ms(80), ms(FrameMs), SameFrame, Slack, ms(80)));
    QCOMPARE(pace.period(), ms(30));
}

// Starts scattered up to 2 ms either side of a 20 ms grid: the next frame's window holds
// its slot whatever the scatter was, and after a hundred frames the grid has not drifted.
void tst_StreamPace::jitterWidensTheWindowAndNeverMovesTheSchedule()
{
    StreamPace pace;
    constexpr double Period = 20;
    constexpr double Jitter = 2;
    for (int n = 0; n < 100; ++n) {
        const double start = n * Period + Jitter * std::sin(n * n * 0.7);
        pace.frameSeen(ms(start), ms(FrameMs), SameFrame, Slack, ms(start));
        const Time slot = ms((n + 1) * Period);
        if (n < 4)
            continue;
        QVERIFY2(pace.nextDue() - ms(Jitter) <= slot && slot <= pace.nextDue() + pace.dueSpread() + ms(Jitter),
                 qPrintable(QStringLiteral("frame %1: next %2 + %3 ms").arg(n).arg(pace.nextDue().count() / 1000.0).arg(pace.dueSpread().count() / 1000.0)));
        // The gap it leaves shrinks by the scatter, never below what the line has.
        QVERIFY(pace.narrowestGap() <= ms(Period - FrameMs));
        QVERIFY(pace.narrowestGap() >= ms(Period - FrameMs - 4 * Jitter));
    }
}

// Before a fit the gap is the last one measured, from the end of a frame at its latest
// to the next frame's earliest start; before two frames no gap has shown. Frames with no
// earliest bound (a run's first read brought them, back to back as reckoned from it) measure
// no gap, no span and no fit: their windows cannot reach it, however closely their latest
// starts lie.
void tst_StreamPace::theNarrowestGapIsMeasuredFromFrameEnds()
{
    StreamPace pace;
    for (const double latest : {-14.1, -9.4, -4.7}) {
        pace.frameSeen(ms(latest), ms(FrameMs), SameFrame, Slack, -Time::max());
        QVERIFY(!pace.fitted());
        QCOMPARE(pace.narrowestGap(), -Time::max());
        QVERIFY(pace.spanHidden());
    }
    pace.frameSeen(ms(10), ms(FrameMs), SameFrame, Slack, ms(4));
    QVERIFY(!pace.fitted());
    QVERIFY(pace.spanHidden());
    QCOMPARE(pace.narrowestGap(), -Time::max());
    // Read late, its start could be as late as 17.3: the gap before it is 2.6 ms at the
    // least, however wide it looked from the reads.
    pace.frameSeen(ms(30), ms(FrameMs), SameFrame, Slack, ms(17.3));
    QVERIFY(pace.fitted());
    QVERIFY(!pace.spanHidden());
    QCOMPARE(pace.narrowestGap(), ms(17.3 - 10 - FrameMs));
}

// Frames 0.2 ms apart fill the line; one read 6 ms late (a thread held up) does not make
// the distance to it the pace, with a gap that would hold a request.
void tst_StreamPace::aFrameOffTheScheduleNeverPassesForThePace()
{
    StreamPace pace;
    constexpr double Took = 56.77;
    constexpr double Period = Took + 0.2;
    for (int n = 0; n < 12; ++n) {
        const double start = n * Period + (n == 10 ? 6 : 0);
        pace.frameSeen(ms(start), ms(Took), SameFrame, Slack, ms(start));
        QVERIFY2(pace.narrowestGap() < ms(0.5), qPrintable(QStringLiteral("frame %1: gap %2 ms").arg(n).arg(pace.narrowestGap().count() / 1000.0)));
    }
}

QTEST_APPLESS_MAIN(tst_StreamPace)
#include "tst_streampace.moc"
