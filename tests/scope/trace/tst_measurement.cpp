/*
 * Checks the arithmetic behind measuring cursors as free functions, without a widget or any
 * drawing. One group works on samples: it finds them by time or value and sums up a section
 * between two times. The other turns pixels into times and values, and keeps cursors and the probe
 * box within bounds. Times are compared by their whole units, which explains the rows where a
 * fraction seems to be ignored. Pixel tests share a plot that starts 50 pixels inside the widget.
 */
#include "measurement.h"

#include <QtTest>

namespace {

// Samples every 1.25 units from time 0 whose values are 0, 1, 2, ...
QVector<QPointF> ramp(int count)
{
    QVector<QPointF> points;
    for (int i = 0; i < count; ++i)
        points.append(QPointF(i * 1.25, i));
    return points;
}

} // namespace

class tst_Measurement : public QObject
{
    Q_OBJECT

private slots:
    void cursorTimeFindsTheFirstSampleOfItsWholeUnit_data();
    void cursorTimeFindsTheFirstSampleOfItsWholeUnit();
    void statisticsBetweenTheCursors_data();
    void statisticsBetweenTheCursors();
    void valueLookupMatchesExactly();
    void readoutDifferencesForAWidgetSize_data();
    void readoutDifferencesForAWidgetSize();
    void cursorPlacesAtThePlotEdges_data();
    void cursorPlacesAtThePlotEdges();
    void probeBoxOpensAwayFromTheEdges_data();
    void probeBoxOpensAwayFromTheEdges();
};

void tst_Measurement::cursorTimeFindsTheFirstSampleOfItsWholeUnit_data()
{
    QTest::addColumn<double>("time");
    QTest::addColumn<int>("index");

    QTest::newRow("on a sample") << 2.5 << 2;
    // Both sides are truncated: 3.9 becomes 3, and so does 3.75, the time of sample 3.
    QTest::newRow("fraction dropped") << 3.9 << 3;
    // Truncated sample times run 0, 1, 2, 3, 5, 6, 7, 8, 10, so a whole unit that leaves 4 when
    // divided by 5 has no sample. The search gives -1 then, not the nearest neighbour.
    QTest::newRow("remainder 4 matches none") << 4.0 << -1;
    QTest::newRow("remainder 4 later on") << 9.7 << -1;
    QTest::newRow("first sample") << 0.0 << 0;
    QTest::newRow("last sample") << 123.9 << 99;
    QTest::newRow("past the data") << 500.0 << -1;
    QTest::newRow("before the data") << -3.0 << -1;
    // Such a value does not fit an int, and converting it unchecked would be undefined behaviour.
    QTest::newRow("far past any int") << 1e30 << -1;
}

void tst_Measurement::cursorTimeFindsTheFirstSampleOfItsWholeUnit()
{
    QFETCH(double, time);
    QFETCH(int, index);

    const QVector<QPointF> samples = ramp(100);
    // The last argument tells whether the times rise. On ordered samples both settings must give
    // the same index.
    QCOMPARE(sampleAtTime(samples, time, true), index);
    QCOMPARE(sampleAtTime(samples, time, false), index);
    // Out of time order the walk still finds the first match from the oldest sample.
    QVector<QPointF> shuffled = samples;
    // Time 60 now occurs twice, at index 0 and at index 49, where the former sample 48 has moved.
    // The lower index must win.
    shuffled.prepend(QPointF(60, -1));
    QCOMPARE(sampleAtTime(shuffled, 60.4, false), 0);
}

void tst_Measurement::statisticsBetweenTheCursors_data()
{
    QTest::addColumn<double>("t1");
    QTest::addColumn<double>("t2");
    QTest::addColumn<bool>("found");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("average");
    QTest::addColumn<int>("count");

    QTest::newRow("ends included") << 2.5 << 10.0 << true << 2.0 << 8.0 << 5.0 << 7;
    // The ends become 2 and 11. Sample 9 at 11.25 also truncates to 11 and is counted although it
    // lies after 11.2, so samples 2 to 9 give 8 values with mean 5.5.
    QTest::newRow("ends truncated") << 2.9 << 11.2 << true << 2.0 << 9.0 << 5.5 << 8;
    QTest::newRow("mean rounded to 3 decimals") << 0.0 << 3.75 << true << 0.0 << 3.0 << 1.5 << 4;
    QTest::newRow("three samples, mean of thirds") << 5.0 << 7.5 << true << 4.0 << 6.0 << 5.0 << 3;
    // The ends are not swapped: a reversed range counts as empty.
    QTest::newRow("x2 left of x1") << 10.0 << 2.5 << false << 0.0 << 0.0 << 0.0 << 0;
    // Both ends truncate to 4, a whole unit without a sample.
    QTest::newRow("no sample in the range") << 4.0 << 4.9 << false << 0.0 << 0.0 << 0.0 << 0;
}

void tst_Measurement::statisticsBetweenTheCursors()
{
    QFETCH(double, t1);
    QFETCH(double, t2);
    QFETCH(bool, found);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, average);
    QFETCH(int, count);

    for (bool rising : {true, false}) {
        // A new object for each pass keeps the results of one from hiding a failure of the other.
        // When nothing is found its fields must read zero.
        SectionStatistics statistics;
        QCOMPARE(sectionStatistics(ramp(100), t1, t2, rising, statistics), found);
        QCOMPARE(statistics.min, min);
        QCOMPARE(statistics.max, max);
        QCOMPARE(statistics.average, average);
        QCOMPARE(valuesBetween(ramp(100), t1, t2, rising).size(), count);
    }
    // A mean that needs rounding: 0, 1, 1 give 0.667.
    SectionStatistics thirds;
    // The mean is 2/3. QCOMPARE's tolerance for doubles is far finer than the third decimal, so an
    // unrounded mean would fail.
    QVERIFY(sectionStatistics({{0, 0}, {1.25, 1}, {2.5, 1}}, 0, 2.5, true, thirds));
    QCOMPARE(thirds.average, 0.667);
}

void tst_Measurement::valueLookupMatchesExactly()
{
    const QVector<QPointF> samples{{0, 1.5}, {1.25, 2.25}, {2.5, 2.25}};
    // Two samples hold 2.25 and the first one is returned; the near miss 2.2 finds nothing.
    QCOMPARE(sampleWithValue(samples, 2.25), 1);
    QCOMPARE(sampleWithValue(samples, 2.2), -1);
    QCOMPARE(roundedTo(2.2549, 2), 2.25);
    QCOMPARE(roundedTo(-0.4, 0), -0.0);
}

void tst_Measurement::readoutDifferencesForAWidgetSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("x1");
    QTest::addColumn<double>("x2");
    QTest::addColumn<double>("deltaXMs");
    QTest::addColumn<double>("y1");
    QTest::addColumn<double>("y2");
    QTest::addColumn<double>("deltaY");

    // The plot is 1000 - 100 = 900 pixels wide for 60000 ms, and 500 high for values from 1000
    // down to -1000, 4 per pixel. The cursors are 150 pixels apart in y, hence 600.
    QTest::newRow("cursors where switching on puts them") << QSize(1000, 600) << 50.0 << 950.0 << 60000.0
                                                          << 375.0 << 225.0 << 600.0;
    // 300 pixels to the left is a third of the width, hence -20000. Pixel y grows downwards, so a
    // y2 with the larger pixel has the smaller value and the difference is negative.
    QTest::newRow("x2 left of x1, y2 below y1") << QSize(1000, 600) << 500.0 << 200.0 << -20000.0 << 225.0
                                                << 375.0 << -600.0;
}

void tst_Measurement::readoutDifferencesForAWidgetSize()
{
    QFETCH(QSize, size);
    QFETCH(double, x1);
    QFETCH(double, x2);
    QFETCH(double, deltaXMs);
    QFETCH(double, y1);
    QFETCH(double, y2);
    QFETCH(double, deltaY);

    const ZoomRecord view;
    QVERIFY(plotAreaValid(size.width(), size.height()));
    QCOMPARE(cursorTimeDifferenceMs(view, 0, x1, x2, size.width()), deltaXMs);
    QCOMPARE(cursorValueDifference(view, 0, y1, y2, size.height()), deltaY);
    QCOMPARE(timeAtPixel(view, 0, 50, size.width()), 0.0);
    QCOMPARE(valueAtPixel(view, 0, 50, size.height()), 1000.0);
}

void tst_Measurement::cursorPlacesAtThePlotEdges_data()
{
    QTest::addColumn<double>("pointer");
    QTest::addColumn<double>("dragX");
    QTest::addColumn<double>("dragY");
    QTest::addColumn<double>("dropY2");

    // A 400 x 300 widget: the plot spans 50..349 and 50..249.
    QTest::newRow("inside") << 120.0 << 120.0 << 120.0 << 120.0;
    QTest::newRow("top or left edge") << 50.0 << 50.0 << 50.0 << 50.0;
    QTest::newRow("above or left of it") << 10.0 << 50.0 << 50.0 << 50.0;
    QTest::newRow("one pixel in from the far edge") << 249.0 << 249.0 << 249.0 << 249.0;
    // Dragging in y stops at 249, the last plot row, but a drop accepts 250 as well.
    QTest::newRow("bottom: dragged one pixel higher than dropped") << 250.0 << 250.0 << 249.0 << 250.0;
    // One pixel further the drop is pulled back to 249, not to 250, so its limit is not a plain
    // clamp.
    QTest::newRow("below the bottom") << 251.0 << 251.0 << 249.0 << 249.0;
    QTest::newRow("right edge") << 350.0 << 350.0 << 249.0 << 249.0;
    QTest::newRow("right of it") << 390.0 << 350.0 << 249.0 << 249.0;
}

void tst_Measurement::cursorPlacesAtThePlotEdges()
{
    QFETCH(double, pointer);
    QFETCH(double, dragX);
    QFETCH(double, dragY);
    QFETCH(double, dropY2);

    // One pointer number serves for both directions, measured against a width of 400 here and a
    // height of 300 below. That is why 250 is well inside for x and at the edge for y.
    QCOMPARE(dragXCursor(pointer, 400), dragX);
    QCOMPARE(dragYCursor(pointer, 300), dragY);
    QCOMPARE(dropY2Cursor(pointer, 300), dropY2);
    QCOMPARE(cursorRatio(50, 400), 0.0);
    QCOMPARE(cursorRatio(350, 400), 1.0);
    // A width of 100 is used up by the two margins. The ratio must be 0 there instead of a
    // division by a plot width of zero.
    QCOMPARE(cursorRatio(75, 100), 0.0);
}

void tst_Measurement::probeBoxOpensAwayFromTheEdges_data()
{
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<QPointF>("origin");

    // A 1000 x 600 widget.
    QTest::newRow("room on both sides") << QPointF(300, 200) << true << QPointF(300, 200);
    QTest::newRow("last column opening right") << QPointF(750, 470) << true << QPointF(750, 470);
    // Past 750 the origin moves 255 to the left: 751 - 255 = 496.
    QTest::newRow("near the right edge") << QPointF(751, 200) << true << QPointF(496, 200);
    // Past 470 the origin moves up by 80: 471 - 80 = 391.
    QTest::newRow("near the bottom") << QPointF(300, 471) << true << QPointF(300, 391);
    QTest::newRow("bottom right corner") << QPointF(950, 550) << true << QPointF(695, 470);
    QTest::newRow("left of the plot") << QPointF(49, 200) << false << QPointF(-1, -1);
    QTest::newRow("below the plot") << QPointF(300, 551) << false << QPointF(-1, -1);
}

void tst_Measurement::probeBoxOpensAwayFromTheEdges()
{
    QFETCH(QPointF, pointer);
    QFETCH(bool, inside);
    QFETCH(QPointF, origin);

    QCOMPARE(probeInside(pointer.x(), pointer.y(), 1000, 600), inside);
    // The origin is checked only for pointers inside the plot, so the -1, -1 of the other rows is
    // never compared.
    if (inside)
        QCOMPARE(probeBoxOrigin(pointer.x(), pointer.y(), 1000, 600), origin);
}

QTEST_APPLESS_MAIN(tst_Measurement)
#include "tst_measurement.moc"
