/*
 * Checks the arithmetic that shifts, zooms and scrolls the time window of a scope channel, and the
 * capped history of such windows. The shift and zoom rows run through one table-driven test that
 * picks the function from the row's operation and compares the whole record, so a change to
 * another channel can show up too. Times count 10000 to the second: the default window of 0 to
 * 600000 is the 60 s named in the rows.
 */
#include "zoomrecord.h"

#include <QtTest>

// Lets a ZoomRecord be a test data column. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(ZoomRecord)

namespace {

enum Operation { Scroll, ShiftLater, ShiftEarlier, ZoomIn, ZoomOut, ZoomOther };

// A default record whose channel `channel` shows minX..maxX.
ZoomRecord window(int channel, double minX, double maxX)
{
    ZoomRecord r;
    r.minX[channel] = minX;
    r.maxX[channel] = maxX;
    return r;
}

} // namespace

class tst_ZoomRecord : public QObject
{
    Q_OBJECT

private slots:
    void recordOperations_data();
    void recordOperations();
    void scrollMovesOnlyTheChosenChannels_data();
    void scrollMovesOnlyTheChosenChannels();
    void fullHistoryKeepsItsFirstViewAndItsLatestOnes();
};

void tst_ZoomRecord::recordOperations_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<ZoomRecord>("before");
    QTest::addColumn<int>("channel");
    QTest::addColumn<double>("dataStart");
    QTest::addColumn<double>("dataEnd");
    QTest::addColumn<ZoomRecord>("after");

    // Shifts later stop at the data end, or at 60 s while the data are shorter.
    QTest::newRow("later: 20 s of data, default window put back at 60 s")
        << int(ShiftLater) << ZoomRecord() << 0 << 0.0 << 200000.0 << ZoomRecord();
    // The step is a tenth of the span: 100000 wide moves by 10000. The end, 210000, passes the
    // data end of 200000 but not the 600000 limit that holds for short data.
    QTest::newRow("later: short window passes a data end below 60 s")
        << int(ShiftLater) << window(0, 100000, 200000) << 0 << 0.0 << 200000.0 << window(0, 110000, 210000);
    QTest::newRow("later: window already at the data end")
        << int(ShiftLater) << window(1, 900000, 1000000) << 1 << 400000.0 << 1000000.0
        << window(1, 900000, 1000000);
    // A full step would give 905000 to 1005000. The end is set to 1000000 and the start follows,
    // keeping the span of 100000.
    QTest::newRow("later: cut at the data end, span kept")
        << int(ShiftLater) << window(2, 895000, 995000) << 2 << 400000.0 << 1000000.0
        << window(2, 900000, 1000000);
    // Shifts earlier stop at the data start.
    QTest::newRow("earlier: one tick back")
        << int(ShiftEarlier) << window(1, 900000, 1000000) << 1 << 400000.0 << 1000000.0
        << window(1, 890000, 990000);
    // A full step would start at 395000, so the window is put at 400000 and its end moves with it.
    QTest::newRow("earlier: lands on the data start")
        << int(ShiftEarlier) << window(3, 405000, 505000) << 3 << 400000.0 << 1000000.0
        << window(3, 400000, 500000);
    QTest::newRow("earlier: window already at the data start")
        << int(ShiftEarlier) << ZoomRecord() << 0 << 0.0 << 200000.0 << ZoomRecord();
    // Zoom out widens by a tenth on each side, then the clamps apply.
    QTest::newRow("zoom in: a tenth off each side")
        << int(ZoomIn) << ZoomRecord() << 0 << 0.0 << 0.0 << window(0, 60000, 540000);
    // A tenth of 600000 on each side gives -60000 to 660000, which is cut back to 0 to 600000.
    QTest::newRow("zoom out: default window kept within the first 60 s")
        << int(ZoomOut) << ZoomRecord() << 0 << 0.0 << 200000.0 << ZoomRecord();
    QTest::newRow("zoom out: inside short data, widened freely")
        << int(ZoomOut) << window(0, 100000, 200000) << 0 << 0.0 << 200000.0 << window(0, 90000, 210000);
    // The span of 480000 grows by 48000 a side to 452000 to 1028000. Only the end is cut; unlike a
    // shift, the start does not move to make up for it.
    QTest::newRow("zoom out: cut to the data end past 60 s")
        << int(ZoomOut) << window(1, 500000, 980000) << 1 << 400000.0 << 1000000.0
        << window(1, 452000, 1000000);
    QTest::newRow("zoom out: past both data ends, only cut")
        << int(ZoomOut) << window(2, 300000, 1100000) << 2 << 400000.0 << 1000000.0
        << window(2, 400000, 1000000);
    QTest::newRow("zoom: unknown direction changes nothing")
        << int(ZoomOther) << window(0, 1, 2) << 0 << 0.0 << 0.0 << window(0, 1, 2);
    QTest::newRow("shift: channel out of range changes nothing")
        << int(ShiftLater) << window(0, 100000, 200000) << 4 << 0.0 << 200000.0 << window(0, 100000, 200000);
    // With a step taken from the span, a window of no width has a step of 0 and stays where it is.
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
    // The zoom direction is 0 for in and 1 for out; 7 stands for a value that is neither.
    switch (operation) {
    case ShiftLater: result = shiftViewLater(before, channel, dataEnd); break;
    case ShiftEarlier: result = shiftViewEarlier(before, channel, dataStart); break;
    case ZoomIn: result = zoomViewTime(before, channel, 0, dataStart, dataEnd); break;
    case ZoomOut: result = zoomViewTime(before, channel, 1, dataStart, dataEnd); break;
    default: result = zoomViewTime(before, channel, 7, dataStart, dataEnd); break;
    }
    // The time limits are compared one by one first, so that a failure reports the two values and
    // not just that the records differ.
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(result.minX[c], after.minX[c]);
        QCOMPARE(result.maxX[c], after.maxX[c]);
    }
    QVERIFY(result == after);
}

void tst_ZoomRecord::scrollMovesOnlyTheChosenChannels_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<QVector<bool>>("moved");
    QTest::newRow("0 moves all four") << 0 << QVector<bool>{true, true, true, true};
    // Channel numbers count from 1 here, with 0 for all, so 2 moves the entry at index 1. The
    // shift and zoom functions take the index itself, from 0.
    QTest::newRow("2 moves CH2") << 2 << QVector<bool>{false, true, false, false};
    QTest::newRow("5 moves none") << 5 << QVector<bool>{false, false, false, false};
    QTest::newRow("-1 moves none") << -1 << QVector<bool>{false, false, false, false};
}

void tst_ZoomRecord::scrollMovesOnlyTheChosenChannels()
{
    QFETCH(int, channel);
    QFETCH(QVector<bool>, moved);
    ZoomRecord r;
    // Steps are tenths of each span: 2 steps of 60000 move the time window by 120000, and -1 step
    // of 200 moves the value range down by 200.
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
    const int pushes = MaxZoomHistory + 250;
    for (int k = 1; k <= pushes; ++k)
        pushZoomRecord(history, index, window(0, k, k + 10));
    QCOMPARE(history.size(), MaxZoomHistory);
    QCOMPARE(index, MaxZoomHistory - 1);
    QVERIFY(history.first() == ZoomRecord());
    // Position 0 keeps the first view, so the pushes share MaxZoomHistory - 1 places. The oldest
    // one left is number pushes - MaxZoomHistory + 2, which is 252 with 250 pushes over the cap.
    QCOMPARE(history.at(1).minX[0], double(pushes - MaxZoomHistory + 2));
    QCOMPARE(history.last().minX[0], double(pushes));

    // A push after stepping back drops the views ahead, as before the cap.
    index -= 3;
    pushZoomRecord(history, index, window(0, -1, 1));
    // Three views ahead are dropped and one is added, which leaves two fewer than the cap. The
    // view before the new one is therefore push number pushes - 3.
    QCOMPARE(history.size(), MaxZoomHistory - 2);
    QCOMPARE(history.last().minX[0], -1.0);
    QCOMPARE(history.at(index - 1).minX[0], double(pushes - 3));
}

QTEST_APPLESS_MAIN(tst_ZoomRecord)
#include "tst_zoomrecord.moc"
