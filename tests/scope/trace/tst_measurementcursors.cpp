/*
 * Checks the state kept for measuring cursors and the texts, marks and boxes derived from it. A
 * test builds a Trace, hands its measured() view to a cursor or probe object together with a
 * widget size, and compares what comes back. Positions are pixels, and each call turns them into
 * times and values for the channels. The cursor objects carry state from call to call: grab flags,
 * ratios, cursor times and a stale flag that decides whether statistics are computed again. Within
 * a test the order of calls therefore matters.
 */
#include "measurementcursors.h"

#include <QtTest>

namespace {

// Four channels, CH1 and CH2 shown, with the given samples on CH1 (1.25 units apart).
struct Trace
{
    ZoomRecord view;
    SampleBuffer samples[4];
    bool rising[4] = {true, true, true, true};
    double channelMin[4] = {-1000, -1000, -1000, -1000};
    double channelMax[4] = {1000, 1000, 1000, 1000};
    QVector<bool> visible{true, true, false, false};
    QVector<QColor> colors{Qt::red, Qt::green, Qt::blue, Qt::yellow};
    QVector<uint> decimals{0, 0, 0, 0};

    explicit Trace(const QVector<double> &values = {})
    {
        // Only CH1 receives samples. CH2 is shown but empty, which lets the tests see how a
        // visible channel without data is treated.
        for (int i = 0; i < values.size(); ++i)
            samples[0].append(QPointF(i * 1.25, values.at(i)));
    }
    MeasuredTrace measured() const
    {
        // The order must follow the members of MeasuredTrace. channelMin and channelMax have the
        // same type, so their own types would not reveal a swap.
        return {view, samples, rising, channelMin, channelMax, visible, colors, decimals};
    }
};

QStringList textsOf(const QVector<ReadoutText> &texts)
{
    QStringList all;
    for (const ReadoutText &text : texts)
        all.append(text.text);
    return all;
}

} // namespace

class tst_MeasurementCursors : public QObject
{
    Q_OBJECT

private slots:
    void cursorsSwitchedOnStandAtTheirPlaces();
    void xReadoutShowsTheSpanAndStatisticsOnceStopped();
    void runningScopeShowsNoXReadoutButKeepsTheTimes();
    void yReadoutGivesTheValueDifference();
    void pressNearACursorGrabsIt_data();
    void pressNearACursorGrabsIt();
    void dragAndDropFollowTheBounds();
    void draggedX1ReadsShownChannelsOnly();
    void cursorMarksLieOnThePlotEdges();
    void probeOpensAwayFromTheEdges_data();
    void probeOpensAwayFromTheEdges();
    void fftSelectionIsBetweenTheXCursors();
};

void tst_MeasurementCursors::cursorsSwitchedOnStandAtTheirPlaces()
{
    MeasurementCursors cursors;
    cursors.placeXCursors(1000);
    cursors.placeYCursors(600);
    QCOMPARE(cursors.x1CursorPos, 50.0);
    QCOMPARE(cursors.x2CursorPos, 950.0);
    QCOMPARE(cursors.x2CursorRatio, 1.0);
    // The Y cursors start 75 pixels either side of the plot's middle at 300. y1 is the lower one
    // on screen, so the value difference y2 - y1 starts positive.
    QCOMPARE(cursors.y1CursorPos, 375.0);
    QCOMPARE(cursors.y2CursorPos, 225.0);

    // After a resize only the shown ones move, keeping their share of the plot.
    cursors.xMeasurementOn = true;
    cursors.refit(QSize(500, 300));
    // The ratio 1.0 of the new plot width 400 gives 50 + 400 = 450. Y measurement is off, so y1
    // stays at 375 even though the widget is now only 300 high.
    QCOMPARE(cursors.x2CursorPos, 450.0);
    QCOMPARE(cursors.y1CursorPos, 375.0);
}

void tst_MeasurementCursors::xReadoutShowsTheSpanAndStatisticsOnceStopped()
{
    Trace trace({5, -3, 8, 2});
    MeasurementCursors cursors;
    cursors.placeXCursors(1000);
    // The four row labels come first, then four texts for each shown channel: span, minimum,
    // maximum, average. The cursors enclose all samples, so CH1 has mean (5 - 3 + 8 + 2) / 4 = 3.
    // CH2 has no samples and reads 0.
    const QVector<ReadoutText> texts = cursors.xReadout(trace.measured(), QSize(1000, 600), true);
    QCOMPARE(textsOf(texts), QStringList({"Min:", "Max:", "Ave:", QString::fromUtf8("∆X:"), "CH1:60000.0", "CH1:-3",
                                          "CH1:8", "CH1:3", "CH2:60000.0", "CH2:0", "CH2:0", "CH2:0"}));
    QCOMPARE(texts.at(0).color, QColor(Qt::red));
    QCOMPARE(texts.at(4).color, QColor(Qt::red));
    QCOMPARE(texts.at(8).color, QColor(Qt::green));
    // CH2's column starts a quarter of a third of the width further right.
    QCOMPARE(texts.at(9).box, QRect(QPoint(51 + 71, 5), QPoint(150 + 71, 19)));
    // Computing the statistics clears the flag, so later calls reuse them until it is set again.
    QVERIFY(!cursors.measureStale);

    // Not stale: the statistics stay while the samples change.
    trace.samples[0].append(QPointF(5, 100));
    // Index 6 is the maximum of CH1. The new sample lies between the cursors, so measuring again
    // would give CH1:100.
    QCOMPARE(textsOf(cursors.xReadout(trace.measured(), QSize(1000, 600), true)).at(6), QStringLiteral("CH1:8"));
}

void tst_MeasurementCursors::runningScopeShowsNoXReadoutButKeepsTheTimes()
{
    Trace trace({1, 2});
    MeasurementCursors cursors;
    cursors.placeXCursors(1000);
    QVERIFY(cursors.xReadout(trace.measured(), QSize(1000, 600), false).isEmpty());
    // The times are refreshed even for CH4, which is hidden, and even while no text is produced.
    QCOMPARE(cursors.x2CursorTime[3], 600000.0);
    QVERIFY(!cursors.measureStale);
    // Without a plot area nothing is measured, and the statistics stay due.
    cursors.measureStale = true;
    // The margins take 50 pixels on each side, so a width of 100 leaves no plot. The call must
    // return before it clears the flag.
    QVERIFY(cursors.xReadout(trace.measured(), QSize(100, 600), true).isEmpty());
    QVERIFY(cursors.measureStale);
}

void tst_MeasurementCursors::yReadoutGivesTheValueDifference()
{
    Trace trace;
    MeasurementCursors cursors;
    cursors.placeYCursors(600);
    const QVector<ReadoutText> texts = cursors.yReadout(trace.measured(), QSize(1000, 600));
    QCOMPARE(textsOf(texts), QStringList({QString::fromUtf8("∆Y:"), "CH1:600.00", "CH2:600.00"}));
    QCOMPARE(texts.at(0).box, QRect(QPoint(667, 5), QPoint(766, 19)));
    // The view spans 1000 down to -1000 over 500 pixels, so y = 375 is 1000 - 325 * 4 = -300 and y
    // = 225 is 300. Hidden channels get their values too.
    QCOMPARE(cursors.y1CursorValue[3], -300.0);
    QCOMPARE(cursors.y2CursorValue[3], 300.0);
}

void tst_MeasurementCursors::pressNearACursorGrabsIt_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<bool>("xOn");
    QTest::addColumn<int>("grabbed"); // 1..4: x1, x2, y1, y2; 0 none

    QTest::newRow("3 from x1, 4 from x2: x1") << QPoint(103, 40) << true << 1;
    // The reach includes a distance of exactly 5.
    QTest::newRow("5 from x2") << QPoint(115, 40) << true << 2;
    QTest::newRow("6 from both") << QPoint(300, 40) << true << 0;
    QTest::newRow("X strip, X measurement off") << QPoint(103, 40) << false << 0;
    QTest::newRow("Y strip near y1") << QPoint(40, 372) << true << 3;
    QTest::newRow("Y strip near y2") << QPoint(40, 229) << true << 4;
    // The X strip lies above the plot, whose top is at 50. This press has the same x as the first
    // row but is inside the plot, so it grabs nothing.
    QTest::newRow("inside the plot") << QPoint(103, 60) << true << 0;
}

void tst_MeasurementCursors::pressNearACursorGrabsIt()
{
    QFETCH(QPoint, press);
    QFETCH(bool, xOn);
    QFETCH(int, grabbed);

    MeasurementCursors cursors;
    cursors.xMeasurementOn = xOn;
    cursors.yMeasurementOn = true;
    cursors.x1CursorPos = 100;
    cursors.x2CursorPos = 110;
    cursors.placeYCursors(600);
    cursors.grab(press, QSize(1000, 600));
    // The order matches the numbers in the grabbed column, so entry i stands for i + 1. Checking
    // all four also proves that no second cursor is held.
    const bool held[] = {cursors.grabX1, cursors.grabX2, cursors.grabY1, cursors.grabY2};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(held[i], grabbed == i + 1);
}

void tst_MeasurementCursors::dragAndDropFollowTheBounds()
{
    Trace trace;
    QVector<double> lineValues{0, 0, 0, 0};
    MeasurementCursors cursors;
    const QSize size(1000, 600);
    QCOMPARE(cursors.drag(QPoint(500, 300), trace.measured(), size, lineValues), MeasurementCursors::None);

    // The flag is set directly in place of a press through grab.
    cursors.grabY2 = true;
    QCOMPARE(cursors.drag(QPoint(500, 550), trace.measured(), size, lineValues), MeasurementCursors::Y2);
    // A drag stops at 549, while the drop below accepts the same pointer at 550.
    QCOMPARE(cursors.y2CursorPos, 549.0);
    QCOMPARE(cursors.dropY(QPoint(500, 550), 600), MeasurementCursors::Y2);
    QCOMPARE(cursors.y2CursorPos, 550.0);
    QVERIFY(!cursors.grabY2);
    // The first drop released the cursor, so a second one finds nothing to move.
    QCOMPARE(cursors.dropY(QPoint(500, 550), 600), MeasurementCursors::None);

    cursors.grabX2 = true;
    QCOMPARE(cursors.dropX(QPoint(10, 300), 1000), MeasurementCursors::X2);
    // The pointer is left of the plot and is pulled to its edge at 50. The ratio must follow,
    // because refit places the cursor from it.
    QCOMPARE(cursors.x2CursorPos, 50.0);
    QCOMPARE(cursors.x2CursorRatio, 0.0);
}

void tst_MeasurementCursors::draggedX1ReadsShownChannelsOnly()
{
    Trace trace({7, 8, 9});
    trace.samples[2].append(QPointF(0, 42));
    trace.view.maxX[0] = trace.view.maxX[2] = 900; // one unit per pixel
    QVector<double> lineValues{-1, -1, -1, -1};
    MeasurementCursors cursors;
    cursors.grabX1 = true;
    // Time 2.5 is the third sample of CH1; CH3 is hidden and keeps its value.
    QCOMPARE(cursors.drag(QPoint(52, 300), trace.measured(), QSize(1000, 600), lineValues), MeasurementCursors::X1);
    // Pixel 52 is 2 units from the left edge, and the sample at 2.5 truncates to 2, giving 9. CH2
    // is shown but has no sample, so its entry stays at -1.
    QCOMPARE(lineValues, QVector<double>({9, -1, -1, -1}));
    // x2 reads hidden channels too.
    cursors.grabX1 = false;
    cursors.grabX2 = true;
    cursors.drag(QPoint(50, 300), trace.measured(), QSize(1000, 600), lineValues);
    // Pixel 50 is time 0, where CH1 holds 7 and the hidden CH3 holds 42. The two channels without
    // samples keep -1.
    QCOMPARE(lineValues, QVector<double>({7, -1, 42, -1}));
}

void tst_MeasurementCursors::cursorMarksLieOnThePlotEdges()
{
    MeasurementCursors cursors;
    // Fractions are cut, not rounded: the mark for 100.7 is drawn at 100.
    cursors.x1CursorPos = 100.7;
    cursors.y2CursorPos = 200.2;
    const CursorMark x1 = cursors.mark(MeasurementCursors::X1, QSize(400, 300));
    QCOMPARE(x1.line, QLine(100, 50, 100, 249));
    // This QRect constructor takes both corners as part of the box, so it is 20 wide and 10 high.
    QCOMPARE(x1.labelBox, QRect(QPoint(90, 35), QPoint(109, 44)));
    QCOMPARE(x1.label, QStringLiteral("x1"));
    const CursorMark y2 = cursors.mark(MeasurementCursors::Y2, QSize(400, 300));
    QCOMPARE(y2.line, QLine(50, 200, 349, 200));
    QCOMPARE(y2.labelBox, QRect(QPoint(35, 195), QPoint(54, 209)));
    QCOMPARE(y2.labelFlags, int(Qt::AlignLeft | Qt::AlignTop));
}

void tst_MeasurementCursors::probeOpensAwayFromTheEdges_data()
{
    QTest::addColumn<QPoint>("click");
    QTest::addColumn<bool>("placed");
    QTest::addColumn<QPoint>("firstBox");

    QTest::newRow("beside the pointer") << QPoint(100, 100) << true << QPoint(105, 100);
    // The box is 250 wide and would not fit to the right of 800. It starts at 800 - 250 = 550
    // instead and so ends just before the pointer.
    QTest::newRow("near the right edge") << QPoint(800, 100) << true << QPoint(550, 100);
    // Near the bottom the boxes start 80 pixels above the pointer: 500 - 80 = 420.
    QTest::newRow("near the bottom") << QPoint(100, 500) << true << QPoint(105, 420);
    QTest::newRow("outside the plot") << QPoint(40, 100) << false << QPoint();
}

void tst_MeasurementCursors::probeOpensAwayFromTheEdges()
{
    QFETCH(QPoint, click);
    QFETCH(bool, placed);
    QFETCH(QPoint, firstBox);

    Trace trace({7});
    ProbeReadout probe;
    // A value set beforehand shows whether place keeps the last reading for a channel that has no
    // matching sample.
    probe.probeValue[1] = 3;
    QLine line;
    QVector<ProbeReadout::Box> boxes;
    QCOMPARE(probe.place(click, trace.measured(), QSize(1000, 600), line, boxes), placed);
    if (!placed)
        return;
    QCOMPARE(line, QLine(click.x(), 50, click.x(), 549));
    // One box for each shown channel; the two hidden ones get none.
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes.at(0).box, QRect(firstBox, firstBox + QPoint(249, 14)));
    // The boxes are 15 high and start 20 apart, which leaves a gap of 5.
    QCOMPARE(boxes.at(1).box.topLeft(), firstBox + QPoint(0, 20));
    // No sample at that time: CH2 keeps its last value.
    QVERIFY(boxes.at(1).text.endsWith(QStringLiteral(" Y:3")));
    QCOMPARE(boxes.at(1).color, QColor(Qt::green));
}

void tst_MeasurementCursors::fftSelectionIsBetweenTheXCursors()
{
    Trace trace({1, 2, 3, 4});
    trace.view.maxX[0] = 900;
    MeasurementCursors cursors;
    cursors.x1CursorPos = 51;
    cursors.x2CursorPos = 53;
    // The cursors stand at times 1 and 3. The samples at 1.25, 2.5 and 3.75 truncate to 1, 2 and
    // 3, so the last one is included although it is later than 3.0.
    QCOMPARE(cursors.valuesBetweenXCursors(0, trace.measured(), QSize(1000, 600)), QVector<double>({2, 3, 4}));
    // The call works out the cursor times from the pixels itself, so no readout has to come before
    // it.
    QCOMPARE(cursors.x2CursorTime[0], 3.0);
    QVERIFY(cursors.valuesBetweenXCursors(2, trace.measured(), QSize(1000, 600)).isEmpty());
    // A width of 90 is less than the two margins, so there is no plot to select from.
    QVERIFY(cursors.valuesBetweenXCursors(0, trace.measured(), QSize(90, 600)).isEmpty());
    // All four at once: only the shown CH1 has samples between them.
    QVector<double> all[4];
    cursors.valuesBetweenXCursors(trace.measured(), QSize(1000, 600), all);
    QCOMPARE(all[0], QVector<double>({2, 3, 4}));
    QVERIFY(all[1].isEmpty() && all[2].isEmpty() && all[3].isEmpty());
}

QTEST_APPLESS_MAIN(tst_MeasurementCursors)
#include "tst_measurementcursors.moc"
