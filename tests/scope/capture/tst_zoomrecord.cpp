/*
 * Checks the functions that turn one ZoomRecord, the time and value ranges of four channels, into
 * another: shifting, scrolling, zooming by a tenth and zooming to a rubber band, and also the
 * capped history that stores such records. Except in the history test, a _data slot fills a table
 * with inputs and expected results, and the slot of the same name without the suffix runs once for
 * each row. Times count in tenths of a millisecond, so the 60 s of FollowSpan are 600000. The
 * expected numbers are written out by hand and depend on the default view of 0..600000 by
 * -1000..1000.
 */
#include "zoomrecord.h"

#include <QtTest>

// Registers ZoomRecord as a meta type, which a table column of this type needs; the macro has to
// stand at global scope, outside the namespace below.
Q_DECLARE_METATYPE(ZoomRecord)

namespace {

// Picks the call that recordOperations() makes. The column holds plain ints, hence the int(...)
// casts in the rows, and the three zoom values become the directions 0, 1 and 7.
enum Operation { Scroll, ShiftLater, ShiftEarlier, ZoomIn, ZoomOut, ZoomOther };

// A default record whose four channels show 60 s from minX.
ZoomRecord minuteFrom(double minX)
{
    ZoomRecord r;
    for (int c = 0; c < 4; ++c) {
        r.minX[c] = minX;
        // minuteFrom(-60000) gives -60000..540000 on all four channels; the value ranges keep
        // their defaults.
        r.maxX[c] = minX + FollowSpan;
    }
    return r;
}

// A default record whose channel `channel` shows minX..maxX.
ZoomRecord window(int channel, double minX, double maxX)
{
    // The other three channels keep their default ranges, so a row built with window() also checks
    // that an operation on one channel leaves its neighbours alone.
    ZoomRecord r;
    r.minX[channel] = minX;
    r.maxX[channel] = maxX;
    return r;
}

} // namespace

// QtTest finds the slots by name, so a test and its _data slot must be renamed together. As the
// class is declared in a source file, the moc output has to be included at the end.
class tst_ZoomRecord : public QObject
{
    Q_OBJECT

private slots:
    void recordOperations_data();
    void recordOperations();
    void scrollMovesOnlyTheChosenChannels_data();
    void scrollMovesOnlyTheChosenChannels();
    void fullHistoryKeepsItsFirstViewAndItsLatestOnes();
    void zoomActsOnChosenChannelsAndAxesOnly_data();
    void zoomActsOnChosenChannelsAndAxesOnly();
    void rubberBandViewIsCutToTheData_data();
    void rubberBandViewIsCutToTheData();
    void rubberBandBesideTheDataLeavesItsChannels_data();
    void rubberBandBesideTheDataLeavesItsChannels();
};

void tst_ZoomRecord::recordOperations_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<ZoomRecord>("before");
    // A zero-based index here, so CH2 is 1; scroll() further down counts the channels from 1
    // instead.
    QTest::addColumn<int>("channel");
    QTest::addColumn<double>("dataStart");
    QTest::addColumn<double>("dataEnd");
    // A shift moves the window by a tenth of its span. In the first row 0..600000 would become
    // 60000..660000, but the limit is the larger of data end and 60 s, so it returns to 0..600000.
    QTest::addColumn<ZoomRecord>("after");

    // Shifts later stop at the data end, or at 60 s while the data are shorter.
    QTest::newRow("later: 20 s of data, default window put back at 60 s")
        << int(ShiftLater) << ZoomRecord() << 0 << 0.0 << 200000.0 << ZoomRecord();
    // The step is 10000, and the new end 210000 is past the data but still below the limit of
    // 600000, so nothing is cut.
    QTest::newRow("later: short window passes a data end below 60 s")
        << int(ShiftLater) << window(0, 100000, 200000) << 0 << 0.0 << 200000.0 << window(0, 110000, 210000);
    QTest::newRow("later: window already at the data end")
        << int(ShiftLater) << window(1, 900000, 1000000) << 1 << 400000.0 << 1000000.0
        << window(1, 900000, 1000000);
    // The step of 10000 would give 905000..1005000; the whole window moves back by 5000 instead of
    // losing its end, which keeps the span at 100000.
    QTest::newRow("later: cut at the data end, span kept")
        << int(ShiftLater) << window(2, 895000, 995000) << 2 << 400000.0 << 1000000.0
        << window(2, 900000, 1000000);
    // Shifts earlier stop at the data start.
    QTest::newRow("earlier: one tick back")
        << int(ShiftEarlier) << window(1, 900000, 1000000) << 1 << 400000.0 << 1000000.0
        << window(1, 890000, 990000);
    // One step back would start at 395000, so the window is moved up by 5000 to begin at 400000,
    // again with its span kept.
    QTest::newRow("earlier: lands on the data start")
        << int(ShiftEarlier) << window(3, 405000, 505000) << 3 << 400000.0 << 1000000.0
        << window(3, 400000, 500000);
    QTest::newRow("earlier: window already at the data start")
        << int(ShiftEarlier) << ZoomRecord() << 0 << 0.0 << 200000.0 << ZoomRecord();
    // Zoom out widens by a tenth on each side, then the clamps apply.
    QTest::newRow("zoom in: a tenth off each side")
        << int(ZoomIn) << ZoomRecord() << 0 << 0.0 << 0.0 << window(0, 60000, 540000);
    // Widening gives -60000..660000, which is cut to 0 at the data start and to 600000 at the end.
    QTest::newRow("zoom out: default window kept within the first 60 s")
        << int(ZoomOut) << ZoomRecord() << 0 << 0.0 << 200000.0 << ZoomRecord();
    QTest::newRow("zoom out: inside short data, widened freely")
        << int(ZoomOut) << window(0, 100000, 200000) << 0 << 0.0 << 200000.0 << window(0, 90000, 210000);
    // The span of 480000 grows by 48000 on each side to 452000..1028000. Unlike a shift, a zoom
    // cuts only the side that is too far out and leaves the other where it is.
    QTest::newRow("zoom out: cut to the data end past 60 s")
        << int(ZoomOut) << window(1, 500000, 980000) << 1 << 400000.0 << 1000000.0
        << window(1, 452000, 1000000);
    // The view already starts before the data and ends after them, so after widening to
    // 220000..1180000 both sides are cut and the view ends up narrower than before.
    QTest::newRow("zoom out: past both data ends, only cut")
        << int(ZoomOut) << window(2, 300000, 1100000) << 2 << 400000.0 << 1000000.0
        << window(2, 400000, 1000000);
    // Runs with direction 7, which is neither in nor out; the tiny window 1..2 would show any
    // change.
    QTest::newRow("zoom: unknown direction changes nothing")
        << int(ZoomOther) << window(0, 1, 2) << 0 << 0.0 << 0.0 << window(0, 1, 2);
    // Index 4 is one past the last channel, so the record must come back as it was.
    QTest::newRow("shift: channel out of range changes nothing")
        << int(ShiftLater) << window(0, 100000, 200000) << 4 << 0.0 << 200000.0 << window(0, 100000, 200000);
    // A tenth of a span of zero is a step of zero, so the window neither moves nor opens up.
    QTest::newRow("zero span stays zero under a shift")
        << int(ShiftEarlier) << window(0, 5000, 5000) << 0 << 0.0 << 200000.0 << window(0, 5000, 5000);
}

void tst_ZoomRecord::recordOperations()
{
    QFETCH(int, operation);
    QFETCH(ZoomRecord, before);
    QFETCH(int, channel);
    QFETCH(double, dataStart);
    QFETCH(double, dataEnd);
    QFETCH(ZoomRecord, after);

    ZoomRecord result;
    switch (operation) {
    case ShiftLater: result = shiftViewLater(before, channel, dataEnd); break;
    case ShiftEarlier: result = shiftViewEarlier(before, channel, dataStart); break;
    case ZoomIn: result = zoomViewTime(before, channel, 0, dataStart, dataEnd); break;
    case ZoomOut: result = zoomViewTime(before, channel, 1, dataStart, dataEnd); break;
    // Any direction but 0 and 1 must leave the record alone.
    default: result = zoomViewTime(before, channel, 7, dataStart, dataEnd); break;
    }
    for (int c = 0; c < 4; ++c) {
        // The bounds are compared one by one first, as a failure here prints both numbers, while
        // the whole-record check below only reports that something differs.
        QCOMPARE(result.minX[c], after.minX[c]);
        QCOMPARE(result.maxX[c], after.maxX[c]);
    }
    QVERIFY(result == after);
}

void tst_ZoomRecord::scrollMovesOnlyTheChosenChannels_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<QVector<bool>>("moved");
    // For scroll() 0 stands for all channels and 1 to 4 for a single one; the last two rows lie
    // outside that range and must move nothing.
    QTest::newRow("0 moves all four") << 0 << QVector<bool>{true, true, true, true};
    QTest::newRow("2 moves CH2") << 2 << QVector<bool>{false, true, false, false};
    QTest::newRow("5 moves none") << 5 << QVector<bool>{false, false, false, false};
    QTest::newRow("-1 moves none") << -1 << QVector<bool>{false, false, false, false};
}

void tst_ZoomRecord::scrollMovesOnlyTheChosenChannels()
{
    QFETCH(int, channel);
    QFETCH(QVector<bool>, moved);
    ZoomRecord r;
    // Steps are tenths of the span: two steps of 60000 later in time, and one step of 200 down,
    // from -1000..1000 to -1200..800.
    r.scroll(2, -1, channel);
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(r.minX[c], moved[c] ? 120000.0 : 0.0);
        QCOMPARE(r.maxX[c], moved[c] ? 720000.0 : 600000.0);
        QCOMPARE(r.minY[c], moved[c] ? -1200.0 : -1000.0);
        QCOMPARE(r.maxY[c], moved[c] ? 800.0 : 1000.0);
    }
}

void tst_ZoomRecord::fullHistoryKeepsItsFirstViewAndItsLatestOnes()
{
    QVector<ZoomRecord> history{ZoomRecord()};
    int index = 0;
    // Pushing 250 more than the cap makes the history drop old views many times over, not just
    // once.
    const int pushes = MaxZoomHistory + 250;
    for (int k = 1; k <= pushes; ++k)
        pushZoomRecord(history, index, window(0, k, k + 10));
    QCOMPARE(history.size(), MaxZoomHistory);
    QCOMPARE(index, MaxZoomHistory - 1);
    QVERIFY(history.first() == ZoomRecord());
    // The first view holds one place, which leaves MaxZoomHistory - 1 for the latest pushes. With
    // 250 pushes over the cap the oldest one kept is number 252.
    QCOMPARE(history.at(1).minX[0], double(pushes - MaxZoomHistory + 2));
    QCOMPARE(history.last().minX[0], double(pushes));

    // A push after stepping back drops the views ahead, as before the cap.
    index -= 3;
    pushZoomRecord(history, index, window(0, -1, 1));
    // Stepping back three leaves MaxZoomHistory - 3 views up to the current one, and the new push
    // adds one. The view just before it is then push number pushes - 3.
    QCOMPARE(history.size(), MaxZoomHistory - 2);
    QCOMPARE(history.last().minX[0], -1.0);
    QCOMPARE(history.at(index - 1).minX[0], double(pushes - 3));
}

void tst_ZoomRecord::zoomActsOnChosenChannelsAndAxesOnly_data()
{
    QTest::addColumn<bool>("in");
    QTest::addColumn<QVector<bool>>("channels");
    QTest::addColumn<bool>("timeAxis");
    QTest::addColumn<bool>("valueAxis");
    QTest::addColumn<ZoomRecord>("expected");

    const QVector<bool> ch2{false, true, false, false};
    // A tenth goes off each side: 60000 of the 600000 time units and 200 of the 2000 value units.
    ZoomRecord in2;
    in2.minX[1] = 60000;
    in2.maxX[1] = 540000;
    in2.minY[1] = -800;
    in2.maxY[1] = 800;
    QTest::newRow("in: CH2, both axes") << true << ch2 << true << true << in2;
    ZoomRecord inValue2;
    inValue2.minY[1] = -800;
    inValue2.maxY[1] = 800;
    QTest::newRow("in: CH2, value axis") << true << ch2 << false << true << inValue2;
    QTest::newRow("in: no axis") << true << ch2 << false << false << ZoomRecord();
    QTest::newRow("in: no channel") << true << QVector<bool>(4, false) << true << true << ZoomRecord();

    // Data end 700000, start 100000: the wider time range is cut to them.
    ZoomRecord out2;
    out2.minX[1] = 100000;
    out2.maxX[1] = 660000;
    out2.minY[1] = -1200;
    out2.maxY[1] = 1200;
    QTest::newRow("out: CH2, both axes, cut to the data start")
        << false << ch2 << true << true << out2;
    QTest::newRow("out: no axis") << false << ch2 << false << false << ZoomRecord();
}

void tst_ZoomRecord::zoomActsOnChosenChannelsAndAxesOnly()
{
    QFETCH(bool, in);
    QFETCH(QVector<bool>, channels);
    QFETCH(bool, timeAxis);
    QFETCH(bool, valueAxis);
    QFETCH(ZoomRecord, expected);

    ZoomSelection selection;
    // Copies four flags into the selection's array, so each row has to supply exactly four.
    std::copy(channels.cbegin(), channels.cend(), selection.channels);
    selection.timeAxis = timeAxis;
    selection.valueAxis = valueAxis;
    const double dataStart[4] = {100000, 100000, 100000, 100000};
    const double dataEnd[4] = {700000, 700000, 700000, 700000};
    const ZoomRecord before;
    const ZoomRecord after = in ? zoomInRecord(before, selection) : zoomOutRecord(before, selection, dataStart, dataEnd);
    QCOMPARE(after, expected);
    // Zooming in and out again, away from the data ends, does not give the span back.
    if (in && timeAxis && selection.anyChannel()) {
        const double noData[4] = {0, 0, 0, 0};
        const ZoomRecord back = zoomOutRecord(after, selection, noData, noData);
        // Each zoom takes its tenth from the current span: 600000 shrinks to 480000, then grows by
        // 48000 on each side to 576000, which is 0.96 of the start. The view 12000..588000 touches
        // no limit. Index 1 fits because the rows choose CH2.
        QCOMPARE(back.maxX[1] - back.minX[1], 0.96 * FollowSpan);
    }
}

void tst_ZoomRecord::rubberBandViewIsCutToTheData_data()
{
    // The bands are built from two corner points, so right() and bottom() are exactly the second
    // point. With a margin of 50 pixels, x = 150 is 100 pixels into the plot, or 60000, and y =
    // 100 is 50 pixels down, or 1000 - 200 = 800.
    QTest::addColumn<QRect>("band");
    QTest::addColumn<double>("dataEnd");
    QTest::addColumn<double>("minX");
    QTest::addColumn<double>("maxX");
    QTest::addColumn<double>("minY");
    QTest::addColumn<double>("maxY");

    // A 1100 x 600 widget over the default view: 600 units per pixel, 4 per value pixel.
    QTest::newRow("inside the plot") << QRect(QPoint(150, 100), QPoint(250, 350)) << 900000.0 << 60000.0
                                     << 120000.0 << -200.0 << 800.0;
    // The right edge at 1200 maps to 690000, beyond both possible limits; which one cuts it
    // depends on the data end being above or below 60 s.
    QTest::newRow("past the right edge, long data: the data end")
        << QRect(QPoint(1000, 100), QPoint(1200, 350)) << 650000.0 << 570000.0 << 650000.0 << -200.0 << 800.0;
    QTest::newRow("past the right edge, short data: 60 s")
        << QRect(QPoint(1000, 100), QPoint(1200, 350)) << 30000.0 << 570000.0 << FollowSpan << -200.0 << 800.0;
    // The left edge at 0 maps to -30000 and is raised to the data start of 5000.
    QTest::newRow("left of the plot: the data start")
        << QRect(QPoint(0, 100), QPoint(250, 350)) << 900000.0 << 5000.0 << 120000.0 << -200.0 << 800.0;
}

void tst_ZoomRecord::rubberBandViewIsCutToTheData()
{
    QFETCH(QRect, band);
    QFETCH(double, dataEnd);
    QFETCH(double, minX);
    QFETCH(double, maxX);
    QFETCH(double, minY);
    QFETCH(double, maxY);

    const double starts[4] = {5000, 5000, 5000, 5000};
    const double ends[4] = {dataEnd, dataEnd, dataEnd, dataEnd};
    const bool hasData[4] = {true, true, true, true};
    // Dereferencing needs a result, so each band in the table must overlap the data.
    const ZoomRecord r = *rubberBandRecord(ZoomRecord(), band, 1100, 600, starts, ends, hasData);
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(r.minX[c], minX);
        QCOMPARE(r.maxX[c], maxX);
        QCOMPARE(r.minY[c], minY);
        QCOMPARE(r.maxY[c], maxY);
    }
    // No pixel mapping without a plot area.
    QVERIFY(!rubberBandRecord(ZoomRecord(), band, 100, 600, starts, ends, hasData));
}

void tst_ZoomRecord::rubberBandBesideTheDataLeavesItsChannels_data()
{
    QTest::addColumn<ZoomRecord>("before");
    QTest::addColumn<double>("dataEnd");
    QTest::addColumn<QVector<bool>>("hasData");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<bool>("zooms");
    QTest::addColumn<QVector<bool>>("kept");

    // A 1100 x 600 widget, 600 time units per pixel; the data start at 0. Bands before 0
    // over a view scrolled one tick back, after the data over one scrolled past them.
    const ZoomRecord back = minuteFrom(-60000);
    ZoomRecord backButCh2 = back;
    backButCh2.minX[1] = 0;
    backButCh2.maxX[1] = FollowSpan;
    const QVector<bool> all{true, true, true, true};
    const QVector<bool> none{false, false, false, false};
    const QVector<bool> ch1{true, false, false, false};
    const QVector<bool> ch1ch2{true, true, false, false};
    QTest::newRow("before the data start") << back << 300000.0 << all << 60 << 80 << false << all;
    // Touching the start is not enough: cut to the data, the band would be -54000..0 reduced to no
    // width.
    QTest::newRow("ending at the data start") << back << 300000.0 << all << 60 << 150 << false << all;
    QTest::newRow("over the data start: cut to it") << back << 300000.0 << all << 60 << 200 << true << none;
    QTest::newRow("after 70 s of data") << minuteFrom(200000) << 700000.0 << all << 1000 << 1040 << false << all;
    // The band starts at 670000, after the 60 s that count as the limit for shorter data. In the
    // next row it covers 310000..370000, after the data but within 60 s, and zooms.
    QTest::newRow("after 60 s, the data shorter") << minuteFrom(100000) << 300000.0 << all << 1000 << 1040 << false
                                                  << all;
    QTest::newRow("between the data end and 60 s") << minuteFrom(100000) << 300000.0 << all << 400 << 500 << true
                                                   << none;
    // The same pixels mean 6000..18000 on CH2, whose view starts at 0, so CH2 zooms while the
    // others, with the band before 0, keep their views.
    QTest::newRow("beside CH1's data, over CH2's") << backButCh2 << 300000.0 << ch1ch2 << 60 << 80 << true
                                                   << QVector<bool>{true, false, true, true};
    // CH2 has no data here, so being under the band does not count while another channel has some.
    // Only when no channel has data, as in the last row, is CH2 enough to zoom.
    QTest::newRow("beside the one channel with data") << backButCh2 << 300000.0 << ch1 << 60 << 80 << false << all;
    QTest::newRow("no data, beside every channel") << back << 0.0 << none << 60 << 80 << false << all;
    QTest::newRow("no data, over CH2's first minute") << backButCh2 << 0.0 << none << 60 << 80 << true
                                                      << QVector<bool>{true, false, true, true};
}

void tst_ZoomRecord::rubberBandBesideTheDataLeavesItsChannels()
{
    QFETCH(ZoomRecord, before);
    QFETCH(double, dataEnd);
    QFETCH(QVector<bool>, hasData);
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(bool, zooms);
    QFETCH(QVector<bool>, kept);

    const double starts[4] = {0, 0, 0, 0};
    const double ends[4] = {dataEnd, dataEnd, dataEnd, dataEnd};
    const bool has[4] = {hasData[0], hasData[1], hasData[2], hasData[3]};
    const std::optional<ZoomRecord> r = rubberBandRecord(before, QRect(QPoint(left, 100), QPoint(right, 350)), 1100,
                                                         600, starts, ends, has);
    QCOMPARE(bool(r), zooms);
    // Without a zoom there is no record to compare.
    if (!r)
        return;
    for (int c = 0; c < 4; ++c) {
        QVERIFY(r->minX[c] < r->maxX[c]);
        // A kept channel must match in all four bounds, value range included; a zoomed one has to
        // differ in at least one.
        QCOMPARE(r->minX[c] == before.minX[c] && r->maxX[c] == before.maxX[c] && r->minY[c] == before.minY[c]
                     && r->maxY[c] == before.maxY[c],
                 bool(kept[c]));
    }
}

// Runs without an application object, so the tests here must stay free of widgets and other GUI
// resources.
QTEST_APPLESS_MAIN(tst_ZoomRecord)
#include "tst_zoomrecord.moc"
