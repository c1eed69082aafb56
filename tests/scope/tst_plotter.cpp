/*
 * Drives the Plotter widget and reads its state directly: samples go in through feed(), a view
 * tick is run by hand with runTimerOutSlot(), and mouse and key events are sent straight to the
 * widget. Results are read from the view history, the pixmaps, the signals or the dialogs that
 * DialogRecorder records. Order matters: a widget drops its first batch, so tests feed an empty
 * one before the samples that count. A render thread draws the curves, so tests of curve pixels
 * start it and wait. Settings live in a temporary folder.
 */
#include "plotter.h"
#include "dialogrecorder.h"
#include "traceview.h"
#include "plotthread.h"
#include "settings.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <qcustomplot.h>

namespace {

QVector<double> constant(int count, double value)
{
    return QVector<double>(count, value);
}

// Hands one batch to the widget as the scope delivers it. Channels left out get an empty batch,
// which adds no samples but still counts as a delivery.
void feed(Plotter &p, const QVector<double> &ch1, const QVector<double> &ch2 = {},
          const QVector<double> &ch3 = {}, const QVector<double> &ch4 = {})
{
    p.receivePlotterDataScopeSlot(ch1, ch2, ch3, ch4);
}

// A widget as the scope window leaves it after construction, with the given channels shown.
void showChannels(Plotter &p, const QVector<bool> &visible)
{
    // At this size the plot area runs from 50 to 349 across and from 50 to 249 down; the pixel
    // positions in the tests rest on that.
    p.resize(400, 300);
    p.setChannelsVisible(visible[0], visible[1], visible[2], visible[3], true);
}

const ZoomRecord &view(const Plotter &p)
{
    // The reference points into the history and follows its changes. A test that compares before
    // and after has to copy the record first.
    return p.zoomHistory.at(p.zoomIndex);
}

} // namespace

class tst_Plotter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void firstBatchAfterConstructionOrClearIsDropped();
    void channelsContinueFromTheLatestVisibleTime_data();
    void channelsContinueFromTheLatestVisibleTime();
    void fullBufferLosesItsOldestPointsBeforeTheNextBatch_data();
    void fullBufferLosesItsOldestPointsBeforeTheNextBatch();
    void viewTickGivesSharedSymmetricRange_data();
    void viewTickGivesSharedSymmetricRange();
    void viewFollowsTheNewestMinuteOncePastIt_data();
    void viewFollowsTheNewestMinuteOncePastIt();
    void autoAdjustFitsAllData_data();
    void autoAdjustFitsAllData();
    void keptRangesReachTheNextWidget_data();
    void keptRangesReachTheNextWidget();
    void fftWindowIsBuiltHiddenWithFourTitledPlots();
    void longRunKeepsHistoryBoundedAndNavigable();
    void runningWidgetFollowsOnItsTimerUntilStopped();
    void gridAndFrameInTheInverseOfTheBackground_data();
    void gridAndFrameInTheInverseOfTheBackground();
    void hiddenChannelHasNoLabelsAndNoCurve();
    void timeLabelsRunAndStop_data();
    void timeLabelsRunAndStop();
    void smallWidgetHandsNothingOver_data();
    void smallWidgetHandsNothingOver();
    void zeroTicksAndZeroSpansPaintWithoutCurves();
    void axisLabelsNeverRunTogether_data();
    void axisLabelsNeverRunTogether();
    void pressStartsRubberBandOrGrabsCursor_data();
    void pressStartsRubberBandOrGrabsCursor();
    void stoppedScopeRendersOncePerChange();
    void zoomChangesOnlyTheChosenChannelsAndPushesOnce_data();
    void zoomChangesOnlyTheChosenChannelsAndPushesOnce();
    void zoomWithoutAxisOrChannelPromptsAndPushesACopy();
    void showAllAndCoordinateModeRanges_data();
    void showAllAndCoordinateModeRanges();
    void shiftsStopAtTheDataEnds();
    void wheelAndKeysMoveTheViewInPlace_data();
    void wheelAndKeysMoveTheViewInPlace();
    void rubberBandZoomsWhenLargeEnough_data();
    void rubberBandZoomsWhenLargeEnough();
    void xCursorsMeasureAndSendTheValuesUnderThem();
    void yCursorsSendTheSampleOfTheirValue();
    void pointerReadout_data();
    void pointerReadout();
    void cursorsKeepTheirPlaceAcrossAResize();
    void fftNeedsAStoppedScopeAndTheXMeasurement_data();
    void fftNeedsAStoppedScopeAndTheXMeasurement();
    void fftPadsToTheTableLength_data();
    void fftPadsToTheTableLength();
    void fftOfHiddenAndEmptyChannels();
    void imageSaveWritesTheWidgetAndKeepsItsFolder();
    void imageSaveReportsWhatItCouldNotWrite_data();
    void imageSaveReportsWhatItCouldNotWrite();

private:
    // Current directory during the tests, so the settings file, which has a relative name, lands
    // here and not among the user's files.
    QTemporaryDir workDir;
};

void tst_Plotter::initTestCase()
{
    QVERIFY(workDir.isValid());
    QDir::setCurrent(workDir.path());
}

void tst_Plotter::init()
{
    // This runs before each test and each data row. A flag or a folder stored by one row would
    // otherwise change how the next widget starts.
    QFile::remove(QString::fromLatin1(SettingsFileName));
}

void tst_Plotter::firstBatchAfterConstructionOrClearIsDropped()
{
    Plotter p;
    showChannels(p, {true, true, true, true});
    // The dropped batch leaves no trace: no sample is kept and the time of the next one stays 0.
    feed(p, {1, 2, 3});
    QVERIFY(p.samples[0].isEmpty());
    QCOMPARE(p.nextX[0], 0.0);
    feed(p, {4, 5});
    // Samples are 1.25 time units apart. One unit is a tenth of a millisecond, so that is 8000
    // samples a second.
    QCOMPARE(p.samples[0].toVector(), (QVector<QPointF>{{0, 4}, {1.25, 5}}));

    QSignalSpy lineValues(&p, &Plotter::sendMoveLineYSignal);
    p.clearCurves();
    QCOMPARE(lineValues.count(), 1);
    QCOMPARE(lineValues.at(0).at(0).value<QVector<double>>(), (QVector<double>{0, 0, 0, 0}));
    QVERIFY(p.samples[0].isEmpty());
    // Clearing also arms the drop again: the 6 is lost and the 7 becomes the first sample, at time
    // 0.
    feed(p, {6});
    QVERIFY(p.samples[0].isEmpty());
    feed(p, {7});
    QCOMPARE(p.samples[0].toVector(), (QVector<QPointF>{{0, 7}}));
    // The extremes start over as well; the 4 and 5 from before the clear no longer count.
    QCOMPARE(p.channelMax[0], 7.0);
    QCOMPARE(p.channelMin[0], 7.0);
}

void tst_Plotter::channelsContinueFromTheLatestVisibleTime_data()
{
    QTest::addColumn<QVector<bool>>("visible");
    QTest::addColumn<QVector<int>>("counts");
    QTest::addColumn<double>("alignedX");
    QTest::addColumn<QVector<bool>>("rising");

    QTest::newRow("CH2 visible without samples")
        << QVector<bool>{true, true, true, true} << QVector<int>{10, 0, 0, 0} << 12.5
        << QVector<bool>{true, true, true, true};
    QTest::newRow("CH2 hidden without samples")
        << QVector<bool>{true, false, true, true} << QVector<int>{10, 0, 0, 0} << 12.5
        << QVector<bool>{true, true, true, true};
    // CH1 with two samples sets the common time of 2.5. The hidden CH2 has already reached 5.0, so
    // its next sample goes back in time and its samples no longer rise.
    QTest::newRow("hidden CH2 got more than the visible CH1")
        << QVector<bool>{true, false, false, false} << QVector<int>{2, 5, 0, 0} << 2.5
        << QVector<bool>{true, false, true, true};
    // Without a visible channel the time goes back to 0. That breaks the order on CH1 and CH3,
    // which hold samples; CH2 and CH4 are empty and stay in order.
    QTest::newRow("no channel visible: all restart at 0")
        << QVector<bool>{false, false, false, false} << QVector<int>{10, 0, 3, 0} << 0.0
        << QVector<bool>{false, true, false, true};
}

void tst_Plotter::channelsContinueFromTheLatestVisibleTime()
{
    QFETCH(QVector<bool>, visible);
    QFETCH(QVector<int>, counts);
    QFETCH(double, alignedX);
    QFETCH(QVector<bool>, rising);

    Plotter p;
    showChannels(p, visible);
    feed(p, {});
    feed(p, constant(counts[0], 1), constant(counts[1], 2), constant(counts[2], 3), constant(counts[3], 4));
    // All four continue from one time, whether a channel is visible or got samples or not.
    for (int c = 0; c < 4; ++c)
        QCOMPARE(p.nextX[c], alignedX);

    // The next sample of every channel lands at the aligned time.
    feed(p, {1}, {2}, {3}, {4});
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(p.samples[c].constLast().x(), alignedX);
        // The flag tells whether the times in the buffer are in order, so it must fall as soon as
        // one sample lies before its predecessor.
        QCOMPARE(p.samplesRising[c], rising[c]);
    }
}

void tst_Plotter::fullBufferLosesItsOldestPointsBeforeTheNextBatch_data()
{
    QTest::addColumn<int>("held");
    QTest::addColumn<int>("keptAfterNextBatch");
    QTest::addColumn<double>("firstTime");
    // The limit itself is allowed: nothing is cut and the new point makes it 800001.
    QTest::newRow("exactly the limit") << 800000 << 800001 << 0.0;
    // Past the limit 10000 points go at once: 800001 - 10000 + 1 = 790002 remain, and the oldest
    // now lies at 10000 * 1.25 = 12500.
    QTest::newRow("one point over the limit") << 800001 << 790002 << 12500.0;
}

void tst_Plotter::fullBufferLosesItsOldestPointsBeforeTheNextBatch()
{
    QFETCH(int, held);
    QFETCH(int, keptAfterNextBatch);
    QFETCH(double, firstTime);

    Plotter p;
    showChannels(p, {true, true, true, true});
    feed(p, {});
    feed(p, constant(held, 1));
    p.runTimerOutSlot(); // the buffer is now shared with the curve handed on
    const PointSeries handedOn = p.curveMap.value(0);
    feed(p, {2});
    QCOMPARE(p.samples[0].size(), keptAfterNextBatch);
    QCOMPARE(p.samples[0].constFirst().x(), firstTime);
    QCOMPARE(p.samples[0].constLast(), QPointF(held * 1.25, 2));
    // The curve handed on keeps all its points although the buffer was cut and extended meanwhile.
    // The render thread may still be reading it.
    QCOMPARE(handedOn.size(), held);
}

void tst_Plotter::viewTickGivesSharedSymmetricRange_data()
{
    QTest::addColumn<bool>("individual");
    QTest::addColumn<QVector<double>>("ch1");
    QTest::addColumn<QVector<double>>("ch2");
    QTest::addColumn<bool>("ch2Visible");
    QTest::addColumn<double>("half");

    QTest::newRow("within 4: step 1") << false << QVector<double>{-4, 3.9} << QVector<double>{} << true << 5.0;
    // The half range is five steps. For 12 the step is 3, which gives 15; for 1000 it is 300,
    // which gives 1500.
    QTest::newRow("magnitude 12: step 3") << false << QVector<double>{12} << QVector<double>{} << true << 15.0;
    QTest::newRow("magnitude 1000 on CH2: step 300")
        << false << QVector<double>{1} << QVector<double>{-1000} << true << 1500.0;
    // The 1000 on the hidden CH2 is ignored and the 3 on CH1 decides.
    QTest::newRow("a hidden channel does not count")
        << false << QVector<double>{3} << QVector<double>{1000} << false << 5.0;
    // Before any sample the extremes stand at plus and minus 4294967296. The step for that is 9e8,
    // and five of them make 4.5e9.
    QTest::newRow("no sample yet: the start extremes")
        << false << QVector<double>{} << QVector<double>{} << true << 4.5e9;
    QTest::newRow("samples only on a hidden channel")
        << false << QVector<double>{} << QVector<double>{5} << false << 4.5e9;
    // In this mode the tick leaves the value range at the 1000 a new record starts with, though it
    // still adds a view.
    QTest::newRow("individual ranges are left alone")
        << true << QVector<double>{12} << QVector<double>{} << true << 1000.0;
}

void tst_Plotter::viewTickGivesSharedSymmetricRange()
{
    QFETCH(bool, individual);
    QFETCH(QVector<double>, ch1);
    QFETCH(QVector<double>, ch2);
    QFETCH(bool, ch2Visible);
    QFETCH(double, half);

    Plotter p;
    showChannels(p, {true, ch2Visible, true, true});
    p.setCoordinateMode(individual);
    feed(p, {});
    feed(p, ch1, ch2);
    const int before = p.zoomHistory.size();
    p.runTimerOutSlot();
    // One tick adds one view and makes it the current one, whatever the mode.
    QCOMPARE(p.zoomHistory.size(), before + 1);
    QCOMPARE(p.zoomIndex, before);
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(view(p).minY[c], -half);
        QCOMPARE(view(p).maxY[c], half);
    }
}

void tst_Plotter::viewFollowsTheNewestMinuteOncePastIt_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("minX");
    QTest::addColumn<double>("maxX");
    QTest::newRow("exactly 60 s: range unchanged") << 480000 << 0.0 << 600000.0;
    // 480001 samples end at 600001.25, so the window of 600000 units starts at 1.25. At exactly
    // 600000 it has not moved yet.
    QTest::newRow("past 60 s: the newest 60 s") << 480001 << 1.25 << 600001.25;
}

void tst_Plotter::viewFollowsTheNewestMinuteOncePastIt()
{
    QFETCH(int, count);
    QFETCH(double, minX);
    QFETCH(double, maxX);

    Plotter p;
    showChannels(p, {true, true, false, true});
    feed(p, {});
    feed(p, constant(count, 1));
    p.runTimerOutSlot();
    // The hidden CH3 and the channels without samples move along with CH1, so that all four show
    // the same time.
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(view(p).minX[c], minX);
        QCOMPARE(view(p).maxX[c], maxX);
        // The end of the data is the time of the sample to come, count * 1.25, not that of the
        // last one held.
        QCOMPARE(p.viewMaxX[c], count * 1.25);
    }
}

void tst_Plotter::autoAdjustFitsAllData_data()
{
    QTest::addColumn<bool>("individual");
    QTest::addColumn<uint>("decimals");
    QTest::addColumn<QVector<double>>("ch1");
    QTest::addColumn<QVector<double>>("ch2");
    QTest::addColumn<bool>("onTheTick");
    QTest::addColumn<QVector<double>>("ranges"); // CH1 min, max, CH2 min, max

    // The margin is one unit of the last decimal shown. CH1 has one decimal and gets 0.1 on each
    // side; CH2 has none and gets 1.
    QTest::newRow("individual, one decimal")
        << true << 1u << QVector<double>{2.0, 3.5} << QVector<double>{-20} << false
        << QVector<double>{1.9, 3.6, -21, -19};
    // Equal values still make an open range, 7 - 1 to 7 + 1. CH2 has no samples and shows the
    // start extremes without a margin.
    QTest::newRow("individual, constant, no decimals")
        << true << 0u << QVector<double>{7, 7} << QVector<double>{} << false
        << QVector<double>{6, 8, -4294967296.0, 4294967296.0};
    // All channels share -10 to 30. A tenth of that span of 40 is 4, which gives -14 to 34.
    QTest::newRow("shared, a tenth of the span")
        << false << 0u << QVector<double>{-10} << QVector<double>{30} << false << QVector<double>{-14, 34, -14, 34};
    // A span of 0 has no tenth to add, so a margin of 1 takes its place.
    QTest::newRow("shared, constant, on the view tick")
        << false << 0u << QVector<double>{5} << QVector<double>{5} << true << QVector<double>{4, 6, 4, 6};
}

void tst_Plotter::autoAdjustFitsAllData()
{
    QFETCH(bool, individual);
    QFETCH(uint, decimals);
    QFETCH(QVector<double>, ch1);
    QFETCH(QVector<double>, ch2);
    QFETCH(bool, onTheTick);
    QFETCH(QVector<double>, ranges);

    Plotter p;
    showChannels(p, {true, true, true, true});
    p.setCoordinateMode(individual);
    p.setChannelDecimals(0, decimals);
    feed(p, {});
    feed(p, ch1, ch2);
    const int before = p.zoomHistory.size();
    // Both ways must add exactly one view: with auto scale on, the tick adjusts instead of
    // following and does not add a second.
    if (onTheTick) {
        p.setAutoScale(true);
        p.runTimerOutSlot();
    } else {
        p.autoAdjustView();
    }
    QCOMPARE(p.zoomHistory.size(), before + 1);
    QCOMPARE(view(p).minY[0], ranges[0]);
    QCOMPARE(view(p).maxY[0], ranges[1]);
    QCOMPARE(view(p).minY[1], ranges[2]);
    QCOMPARE(view(p).maxY[1], ranges[3]);
    QCOMPARE(view(p).minX[0], 0.0);
    QCOMPARE(view(p).maxX[0], 600000.0);
}

void tst_Plotter::keptRangesReachTheNextWidget_data()
{
    QTest::addColumn<QVariant>("keep");
    QTest::addColumn<bool>("rangesStored");
    QTest::addColumn<bool>("pushed");

    QTest::newRow("kept") << QVariant(true) << true << true;
    QTest::newRow("not kept") << QVariant(false) << true << false;
    // An invalid variant stands for no entry at all, which counts as not kept.
    QTest::newRow("key missing") << QVariant() << true << false;
    // With the flag set but nothing stored, the bounds read 0 and the view is pushed all the same,
    // with an empty value range.
    QTest::newRow("kept without stored ranges") << QVariant(true) << false << true;
}

void tst_Plotter::keptRangesReachTheNextWidget()
{
    QFETCH(QVariant, keep);
    QFETCH(bool, rangesStored);
    QFETCH(bool, pushed);

    ZoomRecord saved;
    if (rangesStored) {
        // This widget is gone before the next is built, so the ranges can reach it through the
        // settings file alone.
        Plotter first;
        showChannels(first, {true, true, true, true});
        feed(first, {});
        feed(first, {1, 2}, {-50}, {0.25});
        first.autoAdjustView();
        saved = view(first);
        first.saveYAxisSettings();
    } else {
        for (int c = 0; c < 4; ++c)
            saved.minY[c] = saved.maxY[c] = 0.0;
    }
    if (keep.isValid())
        SettingsFile().setValue(QStringLiteral("NeedSetYaxis/NeedSetYaxis"), keep);

    // The constructor reads the flag and the ranges, so both must be in the file by now.
    Plotter next;
    QCOMPARE(next.zoomHistory.size(), pushed ? 2 : 1);
    QCOMPARE(next.zoomIndex, pushed ? 1 : 0);
    const ZoomRecord expected = pushed ? saved : ZoomRecord();
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(view(next).minY[c], expected.minY[c]);
        QCOMPARE(view(next).maxY[c], expected.maxY[c]);
        // Time ranges are not carried over: the new widget starts at the first 60 s.
        QCOMPARE(view(next).minX[c], 0.0);
        QCOMPARE(view(next).maxX[c], 600000.0);
    }
}

void tst_Plotter::fftWindowIsBuiltHiddenWithFourTitledPlots()
{
    Plotter p;
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p, 60000));
    // The window is a member of the plotter but a top-level window of its own, so showing the
    // plotter must not bring it up.
    QVERIFY(p.fftWindow.isWindow());
    QVERIFY(!p.fftWindow.isVisible());
    QCOMPARE(p.fftWindow.windowTitle(), QStringLiteral("Fast Fourier Transform"));
    QCOMPARE(p.fftWindow.size(), QSize(1200, 600));
    for (int c = 0; c < 4; ++c) {
        QCustomPlot *plot = p.fftPlots[c];
        QVERIFY(plot);
        QCOMPARE(plot->parentWidget(), &p.fftWindow);
        // The title takes the first cell of the plot's layout. The cast gives null if something
        // else sits there.
        auto *title = qobject_cast<QCPTextElement *>(plot->plotLayout()->element(0, 0));
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("CH%1").arg(c + 1));
    }
    // The search covers all descendants, so a plot left over deeper in the window would be counted
    // too.
    QCOMPARE(p.fftWindow.findChildren<QCustomPlot *>().size(), 4);
    QVERIFY(p.revocationButton->isHidden());
    QVERIFY(p.recoverButton->isHidden());
    QCOMPARE(p.revocationButton->toolTip(), QStringLiteral("Revocation"));
    QCOMPARE(p.recoverButton->toolTip(), QStringLiteral("Recover"));
}

void tst_Plotter::longRunKeepsHistoryBoundedAndNavigable()
{
    Plotter p;
    showChannels(p, {true, true, true, true});
    p.setAutoScale(true);
    feed(p, {});
    // Twenty minutes of view ticks, each seeing a new largest value on CH1.
    const int ticks = 6000;
    for (int k = 1; k <= ticks; ++k) {
        // Each tick raises the largest value by one, and the view's top is one above it. A view
        // can therefore be told by its top: tick k made the one that ends at k + 1.
        feed(p, {double(k)});
        p.runTimerOutSlot();
    }
    // Past the limit the oldest views fall out and the index stays on the newest.
    QCOMPARE(p.zoomHistory.size(), MaxZoomHistory);
    QCOMPARE(p.zoomIndex, MaxZoomHistory - 1);
    QCOMPARE(view(p).maxY[0], ticks + 1.0);
    QVERIFY(p.revocationButton->isEnabled());
    QVERIFY(!p.recoverButton->isEnabled());

    for (int back = 1; back <= 3; ++back) {
        p.backButtonSlot();
        // The views just behind the newest must still be there in order: 6000, 5999, 5998.
        QCOMPARE(view(p).maxY[0], ticks + 1.0 - back);
    }
    QVERIFY(p.recoverButton->isEnabled());
    p.advanceButtonSlot();
    // One step forward from 5998 gives 5999, which is ticks - 1.
    QCOMPARE(view(p).maxY[0], ticks - 1.0);

    p.clearCurves();
    QCOMPARE(p.zoomHistory.size(), 1);
    // Clearing leaves a single view with the default ranges, so there is nothing to step back to.
    QVERIFY(view(p) == ZoomRecord());
}

void tst_Plotter::runningWidgetFollowsOnItsTimerUntilStopped()
{
    Plotter p;
    PlotterTimes fast;
    // A tick of 5 ms lets the real timer deliver several views within the wait. It is set before
    // the scope runs and starts its timer.
    fast.viewTickMs = 5;
    p.setTimes(fast);
    showChannels(p, {true, true, true, true});
    p.setRunning(true);
    QVERIFY(p.runTimer->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(p.plotThread->isRunning(), 30000);
    feed(p, {});
    feed(p, {1, 2, 3});
    QTRY_VERIFY_WITH_TIMEOUT(p.zoomHistory.size() >= 3, 30000);
    // The newest sample of each channel; those without samples read 0.
    QCOMPARE(p.lineValues, (QVector<double>{3, 0, 0, 0}));

    p.setRunning(false);
    QVERIFY(!p.runTimer->isActive());
    // Stopping ends the ticks but not the render thread, since a stopped scope still has to redraw
    // when its view or colours change.
    QVERIFY(p.plotThread->isRunning());

    p.close();
    // Closing must wait for the thread to end, because the widget and its buffers may be destroyed
    // next.
    QVERIFY(p.plotThread->isFinished());
    QVERIFY(p.samples[0].isEmpty());
}

namespace {

int pixelsOfColor(const QImage &image, const QRect &area, const QColor &color)
{
    // Colours are compared exactly. A blended edge pixel does not count, so this suits lines drawn
    // without smoothing.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixelColor(x, y) == color;
    return count;
}

// Pixels of a pure colour's hue, however faint: antialiased curves and text have the
// colour's zero components at zero and its others above it.
int pixelsTinted(const QImage &image, const QRect &area, const QColor &pure)
{
    // A component fits when it is zero exactly where the pure colour's is. For green, (0, 40, 0)
    // counts and (10, 40, 0) does not, so no shade of gray is taken for a curve.
    const auto matches = [](int component, int want) { return (component == 0) == (want == 0); };
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            count += qAlpha(c) > 0 && matches(qRed(c), pure.red()) && matches(qGreen(c), pure.green())
                && matches(qBlue(c), pure.blue());
        }
    return count;
}

// A widget whose curves reach the screen: render thread started, scope stopped.
void startRendering(Plotter &p)
{
    // The first call starts the thread and the second stops the timer. After that, frames come
    // from explicit changes and ticks run by hand.
    p.setRunning(true);
    p.setRunning(false);
}

} // namespace

void tst_Plotter::gridAndFrameInTheInverseOfTheBackground_data()
{
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("foreground");
    QTest::addColumn<bool>("grid");
    QTest::newRow("black") << QColor(0, 0, 0) << QColor(255, 255, 255) << true;
    QTest::newRow("white") << QColor(QStringLiteral("#FFFFFF")) << QColor(0, 0, 0) << true;
    // Each component is taken from 255: 10, 200, 30 becomes 245, 55, 225.
    QTest::newRow("coloured, no grid") << QColor(10, 200, 30) << QColor(245, 55, 225) << false;
}

void tst_Plotter::gridAndFrameInTheInverseOfTheBackground()
{
    QFETCH(QColor, background);
    QFETCH(QColor, foreground);
    QFETCH(bool, grid);

    Plotter p;
    // Hidden channels draw no labels, so the colours looked for can come from the frame, grid and
    // ticks alone.
    showChannels(p, {false, false, false, false});
    p.setDisplayFlag(6, grid);
    p.setPlotBackground(background);
    QCOMPARE(p.foregroundColor, foreground);
    const QImage image = p.backgroundPixmap.toImage();
    QCOMPARE(image.size(), QSize(400, 300));
    // The frame lies on the plot area's edges.
    for (const QPoint &onFrame : {QPoint(50, 120), QPoint(349, 120), QPoint(120, 50), QPoint(120, 249)})
        QCOMPARE(image.pixelColor(onFrame), foreground);
    // Column 200 lies right beside the middle grid line and row 120 between two horizontal ones,
    // so it shows plain background even with the grid on.
    QCOMPARE(image.pixelColor(200, 120), background);
    // The middle vertical grid line, dashed, and its tick below the plot.
    const int gridX = 50 + 5 * (400 - 101) / 10;
    // By whole-number division gridX is 50 + 1495 / 10 = 199. The strip leaves out the frame rows
    // 50 and 249, which would count as grid.
    QCOMPARE(pixelsOfColor(image, QRect(gridX, 51, 1, 198), foreground) > 0, grid);
    // The tick has to show in the four rows below the frame whether the grid is on or off.
    QVERIFY(pixelsOfColor(image, QRect(gridX, 250, 1, 4), foreground) > 0);
}

void tst_Plotter::hiddenChannelHasNoLabelsAndNoCurve()
{
    const QColor ch2(0, 255, 0);
    Plotter p;
    showChannels(p, {true, true, true, true});
    // Colours made of 0 and 255 are what pixelsTinted() needs to tell the curves apart.
    p.setCurveColors(QColor(255, 0, 0), ch2, QColor(0, 0, 255), QColor(255, 255, 0));
    p.setCoordinateMode(false);
    startRendering(p);
    feed(p, {});
    // The levels 1 and 300 keep the two curves apart in the shared range, so neither hides the
    // other.
    feed(p, constant(100000, 1), constant(100000, 300));
    p.runTimerOutSlot();
    QTRY_VERIFY_WITH_TIMEOUT(p.plotThread->isIdle(), 30000);
    // An idle thread has finished its pass, but the image reaches the widget through the event
    // loop. Hence the second wait, on the pixels themselves.
    QTRY_VERIFY_WITH_TIMEOUT(pixelsTinted(p.curveImage, p.curveImage.rect(), ch2) > 0, 30000);
    // Columns 354 to 398, the margin to the right of the plot, where CH2's values stand.
    const QRect rightLabels(400 - 46, 0, 45, 300);
    QVERIFY(pixelsTinted(p.backgroundPixmap.toImage(), rightLabels, ch2) > 0);

    p.setChannelVisible(1, false);
    QTRY_VERIFY_WITH_TIMEOUT(p.plotThread->isIdle(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(pixelsTinted(p.curveImage, p.curveImage.rect(), ch2), 0, 30000);
    QCOMPARE(pixelsTinted(p.backgroundPixmap.toImage(), p.rect(), ch2), 0);
    // CH1 is still drawn, so the missing green is not the result of an empty image.
    QVERIFY(pixelsTinted(p.curveImage, p.curveImage.rect(), QColor(255, 0, 0)) > 0);
}

void tst_Plotter::timeLabelsRunAndStop_data()
{
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<double>("viewMinX");
    QTest::addColumn<int>("tick");
    QTest::addColumn<double>("label");
    // The view shows 100 s to 160 s of the data.
    QTest::newRow("running: first tick") << false << 400000.0 << 0 << 0.0;
    // While running, the labels count from 0 at the left edge. The span of 600000 tenths of a
    // millisecond ends at 60000 ms.
    QTest::newRow("running: last tick") << false << 400000.0 << 10 << 60000.0;
    // Stopped, they count from the start of the data: (1000000 - 400000) / 10 = 60000 ms at the
    // left edge.
    QTest::newRow("stopped: start of the view") << true << 400000.0 << 0 << 60000.0;
    QTest::newRow("stopped: end of the view") << true << 400000.0 << 10 << 120000.0;
    // Data that start at 0 give 100000 ms at the left edge, and three ticks of 6000 ms more make
    // 118000.
    QTest::newRow("stopped: within the first minute") << true << 0.0 << 3 << 118000.0;
}

void tst_Plotter::timeLabelsRunAndStop()
{
    QFETCH(bool, stopped);
    QFETCH(double, viewMinX);
    QFETCH(int, tick);
    QFETCH(double, label);
    ZoomRecord view;
    // The range is set for CH3 alone, so labels taken from another channel would come out
    // different.
    view.minX[2] = 1000000;
    view.maxX[2] = 1600000;
    QCOMPARE(timeTickLabel(view, 2, tick, stopped, viewMinX), label);
}

void tst_Plotter::smallWidgetHandsNothingOver_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("handedOver");
    // The margins take 50 pixels on each side, so at 100 no plot is left. One short side is enough
    // to stop the drawing.
    QTest::newRow("100 wide") << QSize(100, 300) << false;
    QTest::newRow("100 high") << QSize(300, 100) << false;
    QTest::newRow("101 square: one pixel of plot") << QSize(101, 101) << true;
}

void tst_Plotter::smallWidgetHandsNothingOver()
{
    QFETCH(QSize, size);
    QFETCH(bool, handedOver);
    Plotter p;
    p.resize(400, 300);
    // A normal draw first leaves known parameters with the thread. They must still be there if the
    // small size hands nothing over.
    p.redrawPlot();
    p.resize(size);
    p.redrawPlot();
    const RenderParameters handed = p.plotThread->renderParameters();
    QCOMPARE(QSize(handed.imageWidth, handed.imageHeight), handedOver ? size : QSize(400, 300));
    if (!handedOver) {
        // The widget is then a plain area of background: no frame, tick or label may be left from
        // the larger size.
        const QImage plain = p.backgroundPixmap.toImage();
        QCOMPARE(pixelsOfColor(plain, plain.rect(), p.backgroundColor), size.width() * size.height());
    }
}

void tst_Plotter::axisLabelsNeverRunTogether_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("top");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<int>("keptAtLeast");
    QTest::addColumn<bool>("endsKept");
    // Values wider than their boxes move in from the widget's edge, over the plot if they
    // must, rather than being cut; the time labels, which crowd a narrow plot, thin out.
    QTest::newRow("narrow, short values") << QSize(400, 300) << 100.0 << 0 << 60 << true;
    QTest::newRow("narrow, long values") << QSize(400, 300) << 3435973836.0 << 0 << 60 << true;
    QTest::newRow("two decimals") << QSize(551, 400) << 1000.0 << 2 << 60 << true;
    // Room for all: only the last time labels give way to "(ms)", the lowest row kept whole.
    QTest::newRow("wide, short values") << QSize(1400, 600) << 100.0 << 0 << 87 << true;
    QTest::newRow("low, short values") << QSize(700, 160) << 100.0 << 0 << 40 << true;
    // Too small a widget for the long values: they are left out, never cut.
    QTest::newRow("tiny, long values") << QSize(120, 300) << 1e14 << 2 << 1 << false;
}

// No two axis labels share a pixel or touch, none runs off the widget, and every label
// pixel drawn beside the plot belongs to one of the labels kept.
void tst_Plotter::axisLabelsNeverRunTogether()
{
    QFETCH(QSize, size);
    QFETCH(double, top);
    QFETCH(int, decimals);
    QFETCH(int, keptAtLeast);
    QFETCH(bool, endsKept);
    const QColor colors[] = {Qt::red, Qt::green, Qt::blue, Qt::magenta};
    Plotter p;
    // The desktop's font, with which the labels' rows stand clear of each other.
    p.setFont(QFont(QStringLiteral("Sans Serif"), 9));
    showChannels(p, {true, true, true, true});
    p.resize(size);
    p.setCurveColors(colors[0], colors[1], colors[2], colors[3]);
    ZoomRecord record;
    for (int c = 0; c < 4; ++c) {
        // The four channels get the same bounds, so the labels on both sides of the plot are
        // equally wide.
        record.minY[c] = -top;
        record.maxY[c] = top;
    }
    p.resetZoomHistory(record);
    for (int c = 0; c < 4; ++c)
        p.setChannelDecimals(c, uint(decimals));
    // Labels are laid out while the background is drawn, so axisLabelRects is current after this
    // call.
    p.redrawPlot();

    const QVector<QRect> &labels = p.axisLabelRects;
    QVERIFY2(labels.size() >= keptAtLeast, qPrintable(QString::number(labels.size())));
    for (int a = 0; a < labels.size(); ++a) {
        QVERIFY(labels[a].left() >= 0 && labels[a].right() < size.width());
        QVERIFY(labels[a].top() >= 0 && labels[a].bottom() < size.height());
        // Each pair is looked at once. One rectangle is widened by a pixel on both sides, so two
        // labels that merely touch count as running together; rows may still touch above and
        // below.
        for (int b = a + 1; b < labels.size(); ++b)
            QVERIFY2(!labels[a].adjusted(-1, 0, 1, 0).intersects(labels[b]),
                     qPrintable(QStringLiteral("%1 and %2").arg(a).arg(b)));
    }
    // CH1's values at both ends of the axis, from the widget's left edge.
    for (const int y : {50, size.height() - 51}) {
        // A value at an end of the axis stands beside the frame row: it starts within the left 45
        // columns and lies between 15 rows above and 4 below.
        const bool shown = std::any_of(labels.begin(), labels.end(), [y](const QRect &label) {
            return label.left() < 45 && label.top() >= y - 15 && label.bottom() <= y + 4;
        });
        QCOMPARE(shown, endsKept);
    }
    const QImage image = p.backgroundPixmap.toImage();
    // Each kept label is drawn whole: ink near both ends of its rectangle (a minus sign
    // starts a pixel or two in).
    const auto inked = [&image, &colors](const QRect &area) {
        return std::any_of(std::begin(colors), std::end(colors),
                           [&](const QColor &color) { return pixelsTinted(image, area, color) > 0; });
    };
    for (const QRect &label : labels) {
        QVERIFY(inked(QRect(label.left(), label.top(), 4, label.height())));
        // right() is the last column inside the rectangle, so four columns from right() - 3 end
        // exactly there.
        QVERIFY(inked(QRect(label.right() - 3, label.top(), 4, label.height())));
    }
    // Left out of the search: the plot with five columns to its left and four rows below it, where
    // ticks are drawn and wide labels may reach in.
    const QRect plotAndTicks(45, 50, size.width() - 96, size.height() - 96);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (plotAndTicks.contains(x, y))
                continue;
            bool tinted = false;
            for (const QColor &color : colors)
                tinted = tinted || pixelsTinted(image, QRect(x, y, 1, 1), color) > 0;
            if (!tinted)
                continue;
            // One pixel around the rectangle is allowed for smoothed edges of the text.
            const bool inLabel = std::any_of(labels.begin(), labels.end(), [x, y](const QRect &label) {
                return label.adjusted(-1, -1, 1, 1).contains(x, y);
            });
            QVERIFY2(inLabel, qPrintable(QStringLiteral("label pixel at %1, %2").arg(x).arg(y)));
        }
    }
}

void tst_Plotter::zeroTicksAndZeroSpansPaintWithoutCurves()
{
    // Kept ranges without stored values give every channel a value span of 0.
    SettingsFile().setValue(QStringLiteral("NeedSetYaxis/NeedSetYaxis"), true);
    // The flag must be stored before the widget is built, as the constructor reads it.
    Plotter p;
    showChannels(p, {true, true, true, true});
    p.setPlotBackground(Qt::black);
    p.setCurveColors(Qt::red, Qt::green, Qt::blue, Qt::yellow);
    startRendering(p);
    feed(p, {});
    feed(p, constant(100000, 0), constant(100000, 1), constant(100000, 2));
    p.runTimerOutSlot();
    // The tick must not give the empty range a size: it is the curves' handling of a zero span
    // that is tested.
    QCOMPARE(view(p).minY[0], 0.0);
    QCOMPARE(view(p).maxY[0], 0.0);
    // CH3 gets a range of its own and shows that the curves reached the screen.
    p.zoomHistory[p.zoomIndex].minY[2] = -10;
    p.zoomHistory[p.zoomIndex].maxY[2] = 10;
    // The current record was changed in place, without a push, so the redraw has to be asked for.
    p.redrawPlot();
    QTRY_VERIFY_WITH_TIMEOUT(p.plotThread->isIdle(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(pixelsTinted(p.curveImage, p.curveImage.rect(), Qt::blue) > 0, 30000);
    // A span of 0 gives no scale from value to row, so CH1 and CH2 draw nothing instead of a line
    // at some chance height.
    QCOMPARE(pixelsTinted(p.curveImage, p.curveImage.rect(), Qt::red), 0);
    QCOMPARE(pixelsTinted(p.curveImage, p.curveImage.rect(), Qt::green), 0);

    // No tick on either axis: no grid, ticks or labels, only the frame.
    ZoomRecord noTicks;
    // Tick counts divide the axes, so 0 has to be caught before any division.
    for (int c = 0; c < 4; ++c)
        noTicks.xTicks[c] = noTicks.yTicks[c] = 0;
    p.resetZoomHistory(noTicks);
    const QImage image = p.backgroundPixmap.toImage();
    // The frame is the outline of a rectangle of 300 x 200 pixels. Its four corners belong to two
    // sides each but count once, which makes 996.
    QCOMPARE(pixelsOfColor(image, image.rect(), p.foregroundColor), 2 * (300 + 200) - 4);
    // All the other 119004 pixels are background: not one may differ from both colours.
    QCOMPARE(pixelsOfColor(image, image.rect(), p.backgroundColor), 400 * 300 - (2 * (300 + 200) - 4));
}

void tst_Plotter::pressStartsRubberBandOrGrabsCursor_data()
{
    QTest::addColumn<bool>("xOn");
    QTest::addColumn<bool>("yOn");
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QVector<bool>>("grabbed"); // x1, x2, y1, y2
    QTest::addColumn<bool>("rubberBand");

    // Cursors at x 200 and 300, y 100 and 200; the widget is 400 x 300.
    const QVector<bool> none{false, false, false, false};
    // Both strips contain this corner. The X strip takes the press, and its cursors are far away,
    // so nothing is grabbed and Y is not tried.
    QTest::newRow("corner: the X strip is asked first") << true << true << false << int(Qt::LeftButton)
                                                        << QPoint(48, 47) << none << false;
    QTest::newRow("corner with X off: nothing") << false << true << false << int(Qt::LeftButton)
                                                << QPoint(48, 47) << none << false;
    QTest::newRow("x1 five pixels away") << true << true << false << int(Qt::LeftButton) << QPoint(205, 40)
                                         << QVector<bool>{true, false, false, false} << false;
    // The reach is five pixels: column 205 still takes the cursor at 200, column 206 does not.
    QTest::newRow("x1 six pixels away") << true << true << false << int(Qt::LeftButton) << QPoint(206, 40)
                                        << none << false;
    QTest::newRow("x2 within reach") << true << false << false << int(Qt::LeftButton) << QPoint(296, 31)
                                     << QVector<bool>{false, true, false, false} << false;
    QTest::newRow("y2 within reach") << false << true << false << int(Qt::LeftButton) << QPoint(40, 195)
                                     << QVector<bool>{false, false, false, true} << false;
    QTest::newRow("Y strip with Y off") << true << false << false << int(Qt::LeftButton) << QPoint(40, 100)
                                        << none << false;
    QTest::newRow("right button") << true << true << false << int(Qt::RightButton) << QPoint(200, 40)
                                  << none << false;
    QTest::newRow("while running") << true << true << true << int(Qt::LeftButton) << QPoint(200, 40) << none
                                   << false;
    // The plot's first pixel belongs to the plot and not to the strips beside it.
    QTest::newRow("plot corner starts a rubber band") << true << true << false << int(Qt::LeftButton)
                                                      << QPoint(50, 50) << none << true;
    QTest::newRow("no rubber band while running") << true << true << true << int(Qt::LeftButton)
                                                  << QPoint(100, 100) << none << false;
}

void tst_Plotter::pressStartsRubberBandOrGrabsCursor()
{
    QFETCH(bool, xOn);
    QFETCH(bool, yOn);
    QFETCH(bool, running);
    QFETCH(int, button);
    QFETCH(QPoint, at);
    QFETCH(QVector<bool>, grabbed);
    QFETCH(bool, rubberBand);

    Plotter p;
    showChannels(p, {true, true, true, true});
    p.receiveScopIsStopSlot(!running);
    p.xMeasurementOn = xOn;
    p.yMeasurementOn = yOn;
    // The places are set directly, because switching the measurement on would put the cursors at
    // their own starting places.
    p.x1CursorPos = 200;
    p.x2CursorPos = 300;
    p.y1CursorPos = 100;
    p.y2CursorPos = 200;
    QTest::mousePress(&p, Qt::MouseButton(button), Qt::NoModifier, at);
    QCOMPARE((QVector<bool>{p.grabX1, p.grabX2, p.grabY1, p.grabY2}), grabbed);
    QCOMPARE(p.rubberBandShown, rubberBand);
    if (rubberBand) {
        // The band begins as a single pixel, with both corners at the press.
        QCOMPARE(p.rubberBandRect, QRect(at, at));
        QCOMPARE(p.cursor().shape(), Qt::CrossCursor);
    }
}

void tst_Plotter::stoppedScopeRendersOncePerChange()
{
    Plotter p;
    showChannels(p, {true, true, true, true});
    p.setCurveColors(Qt::red, Qt::green, Qt::blue, Qt::yellow);
    // The spy has to listen before the thread starts, or the first image could be missed.
    QSignalSpy images(p.plotThread, &PlotThread::updateImage);
    startRendering(p);
    feed(p, {});
    const QVector<double> full = constant(800000, 10);
    // Full buffers on all channels make a pass long enough that a needless second one would not
    // slip by unnoticed.
    feed(p, full, full, full, full);
    p.runTimerOutSlot();
    p.receiveScopIsStopSlot(true);
    QTRY_VERIFY_WITH_TIMEOUT(images.count() >= 1, 30000);
    // The first image may be followed by another pass already asked for, so the counts are taken
    // after the thread has come to rest.
    QTRY_VERIFY_WITH_TIMEOUT(p.plotThread->isIdle(), 30000);

    // Nothing changes: the view timer is off, and working off every pending event (the
    // image's own delivery included) hands the thread nothing, so no pass and no image follow.
    const int passes = p.plotThread->renderPassCount();
    const int sent = images.count();
    QVERIFY(!p.runTimer->isActive());
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QVERIFY(p.plotThread->isIdle());
    QCOMPARE(p.plotThread->renderPassCount(), passes);
    QCOMPARE(images.count(), sent);

    // One change, one image.
    p.setCurveColor(0, Qt::white);
    QVERIFY(images.wait(30000));
    // wait() returns at the first image; the count then shows that the change made one and not
    // two.
    QCOMPARE(images.count(), sent + 1);

    p.close();
    QVERIFY(p.plotThread->isFinished());
}

namespace {

void sendMouse(Plotter &p, QEvent::Type type, Qt::MouseButton button, const QPoint &at)
{
    // In Qt the buttons of a release event no longer contain the one let go.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, at, p.mapToGlobal(at), button, held, Qt::NoModifier);
    // sendEvent() delivers at once, so the widget's state can be checked right after the call, and
    // the event may live on the stack.
    QApplication::sendEvent(&p, &event);
}

void drag(Plotter &p, const QPoint &from, const QVector<QPoint> &through)
{
    sendMouse(p, QEvent::MouseButtonPress, Qt::LeftButton, from);
    for (const QPoint &at : through)
        sendMouse(p, QEvent::MouseMove, Qt::LeftButton, at);
    // Release comes where the last move ended, or at the press when there was no move.
    sendMouse(p, QEvent::MouseButtonRelease, Qt::LeftButton, through.isEmpty() ? from : through.last());
}

void sendKey(Plotter &p, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    // The key goes to the widget directly and does not depend on which window has the focus.
    QApplication::sendEvent(&p, &event);
}

// CH1 holds `count` samples of a ramp 0, 1, 2, ... at 0, 1.25, 2.5, ... time units.
void feedRamp(Plotter &p, int count)
{
    QVector<double> values;
    for (int i = 0; i < count; ++i)
        values.append(i);
    // The empty batch is the one that gets dropped. Without it the ramp itself would be lost.
    feed(p, {});
    feed(p, values);
}

} // namespace

void tst_Plotter::zoomChangesOnlyTheChosenChannelsAndPushesOnce_data()
{
    QTest::addColumn<bool>("in");
    QTest::addColumn<double>("span");
    QTest::newRow("in") << true << 0.8;
    QTest::newRow("out") << false << 1.2;
}

void tst_Plotter::zoomChangesOnlyTheChosenChannelsAndPushesOnce()
{
    QFETCH(bool, in);
    QFETCH(double, span);

    Plotter p;
    showChannels(p, {true, true, true, true});
    // CH2 is chosen out of the four channels, then the time axis and the value axis; the seventh
    // flag is the grid.
    p.setDisplayFlags(false, true, false, false, true, true, true, false);
    ZoomRecord start;
    start.minX[1] = 100000;
    start.maxX[1] = 200000;
    p.resetZoomHistory(start);
    in ? p.showZoomIn() : p.showZoomOut();
    QCOMPARE(p.zoomHistory.size(), 2);
    QCOMPARE(p.zoomIndex, 1);
    const ZoomRecord &after = view(p);
    // The span of 100000 becomes 80000 when zooming in and 120000 when zooming out.
    QCOMPARE(after.maxX[1] - after.minX[1], span * 100000);
    QCOMPARE(after.maxY[1] - after.minY[1], span * 2000);
    // The sum of the bounds is twice the middle. It stays 300000, so the zoom is about the centre.
    QCOMPARE(after.minX[1] + after.maxX[1], 300000.0);
    for (int c : {0, 2, 3}) {
        QCOMPARE(after.minX[c], start.minX[c]);
        QCOMPARE(after.maxX[c], start.maxX[c]);
        QCOMPARE(after.minY[c], start.minY[c]);
        QCOMPARE(after.maxY[c], start.maxY[c]);
    }
}

void tst_Plotter::zoomWithoutAxisOrChannelPromptsAndPushesACopy()
{
    Plotter p;
    showChannels(p, {true, true, true, true});
    // No channel and no axis is chosen, so a zoom has nothing to work on and asks for both, the
    // axis first.
    p.setDisplayFlags(false, false, false, false, false, false, true, false);
    p.resetZoomHistory(ZoomRecord());
    p.zoomHistory[0].minY[2] = -7;
    // Setting the mode pushes a view, so the history holds two when the zoom begins.
    p.setCoordinateMode(true);
    // A copy, since the pushes below move the current view and may move the records in memory.
    const ZoomRecord before = view(p);
    {
        DialogRecorder dialogs;
        p.showZoomIn();
        QCOMPARE(dialogs.messages.size(), 2);
        for (const DialogRecorder::Message &box : dialogs.messages) {
            QCOMPARE(box.icon, QMessageBox::Information);
            QCOMPARE(box.parent, &p);
            QCOMPARE(box.title, QString::fromUtf8("提示"));
            QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
            QCOMPARE(box.defaultButton, QMessageBox::NoButton);
        }
        QCOMPARE(dialogs.texts(), QStringList({QString::fromUtf8("请选择放大轴线"), QString::fromUtf8("请选择放大通道")}));
    }
    // Even a zoom that changes nothing adds a view, equal to the one before it.
    QCOMPARE(p.zoomHistory.size(), 3);
    QCOMPARE(view(p), before);
    {
        DialogRecorder dialogs;
        p.showZoomOut();
        QCOMPARE(dialogs.texts(), QStringList({QString::fromUtf8("请选择缩小轴线"), QString::fromUtf8("请选择缩小通道")}));
    }
    QCOMPARE(p.zoomHistory.size(), 4);
    sendKey(p, Qt::Key_Minus);
    QCOMPARE(p.zoomIndex, 2);
    QCOMPARE(view(p), before);
    // Forward is gone once a view is pushed after stepping back.
    p.showAllDataSlot();
    // The show-all view was pushed from index 2 and replaced the one at index 3, so it is the last
    // and forward finds nothing.
    const int index = p.zoomIndex;
    sendKey(p, Qt::Key_Plus);
    QCOMPARE(p.zoomIndex, index);
}

void tst_Plotter::showAllAndCoordinateModeRanges_data()
{
    QTest::addColumn<QString>("operation"); // "show all", "individual", "same"
    QTest::addColumn<QString>("data");      // "none", "cleared", "mixed"
    QTest::addColumn<QVector<bool>>("visible");
    QTest::addColumn<QVector<double>>("minY");
    QTest::addColumn<QVector<double>>("maxY");

    const QVector<bool> all{true, true, true, true};
    const QVector<bool> none{false, false, false, false};
    const auto same = [](double v) { return QVector<double>(4, v); };
    // "mixed": CH1 from -3 to 10, CH2 from 5 to 47, CH3 and CH4 without samples.
    QTest::newRow("show all before any sample") << "show all" << "none" << all << same(-4.5e9) << same(4.5e9);
    // Each channel is laid around 0 by its larger magnitude: 10 gives 15 and 47 gives 50. Channels
    // without samples stay at the 4.5e9 of the start extremes.
    QTest::newRow("show all, mixed signs, per channel")
        << "show all" << "mixed" << all << QVector<double>{-15, -50, -4.5e9, -4.5e9}
        << QVector<double>{15, 50, 4.5e9, 4.5e9};
    QTest::newRow("individual right after a clear") << "individual" << "cleared" << all << same(-1000) << same(1000);
    QTest::newRow("individual, mixed signs")
        << "individual" << "mixed" << all << QVector<double>{-15, -50, -4.5e9, -4.5e9}
        << QVector<double>{15, 50, 4.5e9, 4.5e9};
    // The shared range follows the data and is not symmetric: -3 to 47 spans 50, and a tenth of
    // it, 5, is added at each end.
    QTest::newRow("same, mixed signs, CH1 and CH2 shown")
        << "same" << "mixed" << QVector<bool>{true, true, false, false} << same(-8) << same(52);
    // With no channel to measure, the shared range falls back to -1 to 1, not to the start
    // extremes.
    QTest::newRow("same without a visible channel") << "same" << "mixed" << none << same(-1) << same(1);
    // Showing all works by magnitude in shared mode too: the 47 gives 50 both ways, where the mode
    // switch gives -8 to 52.
    QTest::newRow("show all shared, mixed signs")
        << "show all shared" << "mixed" << QVector<bool>{true, true, false, false} << same(-50) << same(50);
}

void tst_Plotter::showAllAndCoordinateModeRanges()
{
    QFETCH(QString, operation);
    QFETCH(QString, data);
    QFETCH(QVector<bool>, visible);
    QFETCH(QVector<double>, minY);
    QFETCH(QVector<double>, maxY);

    Plotter p;
    showChannels(p, visible);
    if (data != QLatin1String("none")) {
        feed(p, {});
        feed(p, {-3, 10, 0}, {5, 47});
        p.runTimerOutSlot();
    }
    if (data == QLatin1String("cleared"))
        p.clearCurves();
    const int before = p.zoomHistory.size();
    if (operation == QLatin1String("show all")) {
        p.showAllDataSlot();
    } else if (operation == QLatin1String("show all shared")) {
        // The field is set directly, because setCoordinateMode() would push a view of its own
        // before the one tested.
        p.individualCoordinates = false;
        p.showAllDataSlot();
    } else {
        p.setCoordinateMode(operation == QLatin1String("individual"));
    }
    // After one push the index equals the old size, so the size must have grown by one. After none
    // it is one less, and the size must be the old one.
    QCOMPARE(p.zoomHistory.size(), std::min(before, p.zoomIndex) + 1);
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(view(p).minY[c], minY.at(c));
        QCOMPARE(view(p).maxY[c], maxY.at(c));
        // Less than 60 s of data: the first 60 s.
        QCOMPARE(view(p).minX[c], 0.0);
        QCOMPARE(view(p).maxX[c], FollowSpan);
    }
}

void tst_Plotter::shiftsStopAtTheDataEnds()
{
    Plotter p;
    showChannels(p, {true, true, true, true});
    feed(p, {});
    const QVector<double> full = constant(800000, 1);
    feed(p, full, full, full, full);
    p.runTimerOutSlot();
    // Data from 400000 to 1000000; a view of 480000 units in the middle.
    QCOMPARE(p.viewMinX[0], 400000.0);
    // 800000 samples end at 1000000, and the newest 600000 units of them begin at 400000.
    QCOMPARE(p.viewMaxX[0], 1000000.0);
    p.setDisplayFlags(true, true, true, true, true, false, true, false);
    p.showZoomIn();
    // Only the time axis is chosen. The middle stays at 700000, and 480000 units around it start
    // at 460000.
    QCOMPARE(view(p).minX[0], 460000.0);

    // Moving left brings later data into view. The second press would pass the end, so the view
    // stops at 1000000 and keeps its width of 480000.
    for (int press = 0; press < 2; ++press)
        p.moveLeft();
    QCOMPARE(view(p).maxX[0], 1000000.0);
    QCOMPARE(view(p).minX[0], 520000.0);
    const int pushed = p.zoomHistory.size();
    p.moveLeft();
    // A press at the end still pushes a view, equal to the last.
    QCOMPARE(p.zoomHistory.size(), pushed + 1);
    QCOMPARE(view(p).minX[0], 520000.0);

    // Four presses are more than the 120000 units back to the start of the data; the surplus is
    // cut off there.
    for (int press = 0; press < 4; ++press)
        p.moveRight();
    QCOMPARE(view(p).minX[0], 400000.0);
    QCOMPARE(view(p).maxX[0], 880000.0);

    // Up and down change the view in place, opposite to the arrow keys.
    const int size = p.zoomHistory.size();
    p.moveUp();
    // The curves go up, so the view goes down by a tenth of its span of 2000. The arrow key moves
    // the view itself up again.
    QCOMPARE(view(p).minY[0], -1200.0);
    sendKey(p, Qt::Key_Up);
    QCOMPARE(view(p).minY[0], -1000.0);
    QCOMPARE(p.zoomHistory.size(), size);
}

void tst_Plotter::wheelAndKeysMoveTheViewInPlace_data()
{
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<QPoint>("wheel"); // angle delta; none for a key
    QTest::addColumn<int>("key");
    QTest::addColumn<double>("minX");
    QTest::addColumn<double>("minY");

    // One notch moves the view by a tenth of its value span: 200 of 2000, from -1000 to -800.
    QTest::newRow("wheel towards the far side") << true << QPoint(0, 120) << 0 << 0.0 << -800.0;
    QTest::newRow("wheel two notches back") << true << QPoint(0, -240) << 0 << 0.0 << -1400.0;
    // A delta of 119 is less than a full step and must not move the view a little.
    QTest::newRow("wheel below one step") << true << QPoint(0, 119) << 0 << 0.0 << -1000.0;
    // Sideways the step is a tenth of the 600000 time units. These moves do not stop at the data,
    // so the view may start before 0.
    QTest::newRow("horizontal wheel") << true << QPoint(-120, 0) << 0 << -60000.0 << -1000.0;
    QTest::newRow("wheel while running") << false << QPoint(0, 120) << 0 << 0.0 << -1000.0;
    // Keys work while the scope runs, the wheel does not.
    QTest::newRow("left key while running") << false << QPoint() << int(Qt::Key_Left) << -60000.0 << -1000.0;
    QTest::newRow("right key") << true << QPoint() << int(Qt::Key_Right) << 60000.0 << -1000.0;
    QTest::newRow("down key") << true << QPoint() << int(Qt::Key_Down) << 0.0 << -1200.0;
    QTest::newRow("other key") << true << QPoint() << int(Qt::Key_A) << 0.0 << -1000.0;
}

void tst_Plotter::wheelAndKeysMoveTheViewInPlace()
{
    QFETCH(bool, stopped);
    QFETCH(QPoint, wheel);
    QFETCH(int, key);
    QFETCH(double, minX);
    QFETCH(double, minY);

    Plotter p;
    showChannels(p, {true, true, true, true});
    p.receiveScopIsStopSlot(stopped);
    // No key code is 0, so 0 marks the rows that turn the wheel.
    if (key) {
        sendKey(p, key);
    } else {
        QWheelEvent event(QPointF(100, 100), QPointF(100, 100), QPoint(), wheel, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&p, &event);
    }
    // The current view is changed, not pushed, so back does not have to undo each notch.
    QCOMPARE(p.zoomHistory.size(), 1);
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(view(p).minX[c], minX);
        QCOMPARE(view(p).minY[c], minY);
    }
}

void tst_Plotter::rubberBandZoomsWhenLargeEnough_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<bool>("pushed");

    // Both end pixels count: columns 100 to 102 are three. The smallest band accepted is four by
    // four.
    QTest::newRow("3 pixels wide") << QPoint(100, 100) << QPoint(102, 200) << false;
    QTest::newRow("3 pixels high, dragged up") << QPoint(100, 100) << QPoint(300, 98) << false;
    QTest::newRow("4 x 4") << QPoint(100, 100) << QPoint(103, 103) << true;
    // The plot ends at column 349 and row 249, so this band has to be cut to it.
    QTest::newRow("past the right and bottom edges") << QPoint(200, 100) << QPoint(450, 320) << true;
}

void tst_Plotter::rubberBandZoomsWhenLargeEnough()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(bool, pushed);

    Plotter p;
    showChannels(p, {true, true, true, true});
    // A readout left from an earlier click is imitated by a red layer. The drag has to wipe it,
    // also when the band is too small to zoom.
    p.probeLayer = QPixmap(p.size());
    p.probeLayer.fill(Qt::red);
    drag(p, from, {to});
    QVERIFY(!p.rubberBandShown);
    QCOMPARE(p.probeLayer.toImage().pixelColor(10, 10).alpha(), 0);
    QCOMPARE(p.zoomHistory.size(), pushed ? 2 : 1);
    if (pushed) {
        // Start and end at 0 stand for channels without samples.
        const double noData[4] = {0, 0, 0, 0};
        QCOMPARE(view(p), rubberBandRecord(ZoomRecord(), QRect(from, to).normalized(), 400, 300, noData, noData));
        // Though the drag went past the right edge, the zoomed view must not reach beyond the one
        // it came from.
        QVERIFY(view(p).maxX[0] <= FollowSpan);
    }
}

void tst_Plotter::xCursorsMeasureAndSendTheValuesUnderThem()
{
    Plotter p;
    p.resize(1000, 600);
    p.setChannelsVisible(true, false, false, false, true);
    feedRamp(p, 800);
    // The plot is 900 pixels wide, so with this range column 50 + t shows time t. Column 60 is
    // time 10, which is sample 8.
    ZoomRecord oneUnitPerPixel;
    oneUnitPerPixel.minX[0] = 0;
    oneUnitPerPixel.maxX[0] = 900;
    p.resetZoomHistory(oneUnitPerPixel);

    p.setXMeasurement(true);
    QCOMPARE(p.x1CursorPos, 50.0);
    QCOMPARE(p.x2CursorPos, 950.0);
    QCOMPARE(p.x2CursorRatio, 1.0);
    QCOMPARE(p.x2CursorTime[0], 900.0);
    // CH2 still has the default range, so the same cursor stands at another time there.
    QCOMPARE(p.x2CursorTime[1], FollowSpan);
    // Samples 0 to 720 lie between 0 and 900.
    QCOMPARE(p.sectionMin[0], 0.0);
    QCOMPARE(p.sectionMax[0], 720.0);
    QCOMPARE(p.sectionAverage[0], 360.0);

    QSignalSpy sent(&p, &Plotter::sendMoveLineYSignal);
    // The press is four pixels off the cursor at 50 and still takes it; the grab alone moves
    // nothing.
    sendMouse(p, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(54, 40));
    QVERIFY(p.grabX1);
    sendMouse(p, QEvent::MouseMove, Qt::LeftButton, QPoint(60, 40));
    QCOMPARE(p.x1CursorPos, 60.0);
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.at(0).at(0).value<QVector<double>>(), (QVector<double>{8, 0, 0, 0}));
    // Time 14 matches no sample: the value stays.
    sendMouse(p, QEvent::MouseMove, Qt::LeftButton, QPoint(64, 40));
    // The signal is sent for each move, with or without a matching sample.
    QCOMPARE(sent.count(), 2);
    QCOMPARE(sent.at(1).at(0).value<QVector<double>>(), (QVector<double>{8, 0, 0, 0}));
    // The statistics follow only on the drop.
    QCOMPARE(p.sectionMin[0], 0.0);
    sendMouse(p, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(64, 40));
    QVERIFY(!p.grabX1);
    // The cursor now stands at 14. The first sample after it is number 12, at time 15, and the
    // average becomes (12 + 720) / 2 = 366.
    QCOMPARE(p.sectionMin[0], 12.0);
    QCOMPARE(p.sectionAverage[0], 366.0);

    // x2 dropped left of x1: nothing lies between them, the statistics stay.
    drag(p, QPoint(948, 45), {QPoint(30, 45)});
    // The pointer went to column 30, but a cursor cannot leave the plot and stops at its edge.
    QCOMPARE(p.x2CursorPos, 50.0);
    QCOMPARE(p.x2CursorRatio, 0.0);
    QCOMPARE(p.sectionMin[0], 12.0);
    QCOMPARE(p.sectionMax[0], 720.0);

    // Within reach of both, x1 is grabbed.
    p.x1CursorPos = 200;
    p.x2CursorPos = 207;
    // Column 203 is three pixels from x1 and four from x2, within the reach of both.
    sendMouse(p, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(203, 40));
    QVERIFY(p.grabX1);
    QVERIFY(!p.grabX2);
}

void tst_Plotter::yCursorsSendTheSampleOfTheirValue()
{
    Plotter p;
    p.resize(1000, 600);
    p.setChannelsVisible(true, true, false, false, true);
    feedRamp(p, 800);
    p.setYMeasurement(true);
    // The cursors start at 0.65 and 0.35 of the plot's height of 500: rows 375 and 225.
    QCOMPARE(p.y1CursorPos, 375.0);
    QCOMPARE(p.y2CursorPos, 225.0);
    // Row 375 is 175 above the bottom row 550, which is 0.35 of the height, and -1000 + 0.35 *
    // 2000 = -300.
    QCOMPARE(p.y1CursorValue[0], -300.0);
    QCOMPARE(p.y2CursorValue[0], 300.0);

    ZoomRecord onePerPixel;
    onePerPixel.minY[0] = onePerPixel.minY[1] = 0;
    // With 500 values on 500 rows, a row reads 550 minus its number.
    onePerPixel.maxY[0] = onePerPixel.maxY[1] = 500;
    p.resetZoomHistory(onePerPixel);
    QSignalSpy sent(&p, &Plotter::sendMoveLineYSignal);
    // y1 at row 400 reads 150, a sample of CH1; CH2 has none, so it keeps its value.
    drag(p, QPoint(40, 372), {QPoint(40, 400)});
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.at(0).at(0).value<QVector<double>>(), (QVector<double>{150, 0, 0, 0}));
    QCOMPARE(p.y1CursorPos, 400.0);
    // The ratio counts from the top of the plot: (400 - 50) / 500.
    QCOMPARE(p.y1CursorRatio, 0.7);
    // Dragged to the bottom y2 stops one pixel higher than it lands when dropped there.
    drag(p, QPoint(40, 228), {QPoint(40, 550)});
    QCOMPARE(p.y2CursorPos, 550.0);
    sendMouse(p, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(40, 548));
    // There is no release here, so the place is the one the move itself allows.
    sendMouse(p, QEvent::MouseMove, Qt::LeftButton, QPoint(40, 550));
    QCOMPARE(p.y2CursorPos, 549.0);
}

void tst_Plotter::pointerReadout_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QPointF>("box");
    QTest::addColumn<double>("value");

    // Column 300 is time 250, and 250 / 1.25 = 200 is the sample found there.
    QTest::newRow("inside") << QPoint(300, 200) << true << true << QPointF(300, 200) << 200.0;
    // A box drawn at the pointer would run over the edges, so it is moved back. The value is still
    // that of the pointer: 850 / 1.25 = 680.
    QTest::newRow("near the right and bottom edges") << QPoint(900, 500) << true << true << QPointF(645, 420)
                                                     << 680.0;
    // Time 9 lies between two samples. The box appears, but the value keeps its old figure and is
    // not interpolated.
    QTest::newRow("time matching no sample") << QPoint(59, 200) << true << true << QPointF(59, 200) << -1.0;
    QTest::newRow("outside the plot") << QPoint(30, 200) << true << false << QPointF() << -1.0;
    QTest::newRow("while running") << QPoint(300, 200) << false << false << QPointF() << -1.0;
}

void tst_Plotter::pointerReadout()
{
    QFETCH(QPoint, at);
    QFETCH(bool, stopped);
    QFETCH(bool, shown);
    QFETCH(QPointF, box);
    QFETCH(double, value);

    Plotter p;
    p.resize(1000, 600);
    p.setChannelsVisible(true, false, false, false, true);
    feedRamp(p, 800);
    ZoomRecord oneUnitPerPixel;
    oneUnitPerPixel.minX[0] = 0;
    oneUnitPerPixel.maxX[0] = 900;
    p.resetZoomHistory(oneUnitPerPixel);
    p.receiveScopIsStopSlot(stopped);
    // The ramp has no negative sample, so -1 shows that no value was read.
    p.probeValue[0] = -1;
    sendMouse(p, QEvent::MouseButtonPress, Qt::RightButton, at);
    sendMouse(p, QEvent::MouseButtonRelease, Qt::RightButton, at);
    QCOMPARE(p.probeValue[0], value);
    QCOMPARE(!p.probeLayer.isNull(), shown);
    if (shown) {
        QCOMPARE(QPointF(p.probeBoxX, p.probeBoxY), box);
        QCOMPARE(p.probeTime[0], at.x() - 50.0);
        QCOMPARE(p.probeLayer.toImage().pixelColor(at.x(), 300), QColor(Qt::red));
        // A point a little inside the box must be opaque, or the curves would show through the
        // text.
        QCOMPARE(p.probeLayer.toImage().pixelColor(int(box.x()) + 8, int(box.y()) + 12).alpha(), 255);
    }
}

void tst_Plotter::cursorsKeepTheirPlaceAcrossAResize()
{
    Plotter p;
    p.resize(1000, 600);
    p.setChannelsVisible(true, true, true, true, true);
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p, 60000));
    p.setXMeasurement(true);
    p.setYMeasurement(true);
    // The drag ends at (500 - 50) / 900 = 0.5 of the plot's width.
    drag(p, QPoint(950, 40), {QPoint(500, 40)});
    QCOMPARE(p.x2CursorRatio, 0.5);

    p.resize(600, 400);
    // The cursor is kept as a ratio, and the new plot is 500 wide: 50 + 0.5 * 500 = 300. The
    // layers are redrawn some time after the resize, hence the wait.
    QTRY_COMPARE_WITH_TIMEOUT(p.x2CursorPos, 300.0, 30000);
    QCOMPARE(p.x1CursorPos, 50.0);
    QCOMPARE(p.y1CursorPos, 0.65 * 300 + 50);
    QCOMPARE(p.y2CursorPos, 0.35 * 300 + 50);
    const QImage x2 = p.x2CursorLayer.toImage();
    QCOMPARE(x2.size(), QSize(600, 400));
    QCOMPARE(x2.pixelColor(300, 200), QColor(Qt::red));
    // The old column must be clear: the layer is drawn anew and not stretched or added to.
    QCOMPARE(x2.pixelColor(500, 200).alpha(), 0);
    const QImage y1 = p.y1CursorLayer.toImage();
    QCOMPARE(y1.size(), QSize(600, 400));
    QCOMPARE(y1.pixelColor(300, int(p.y1CursorPos)), QColor(Qt::red));
    QCOMPARE(p.xReadoutLayer.size(), QSize(600, 400));
}

namespace {

// CH1 and CH2 hold `count` samples of the given levels; the X cursors span them all in a
// view of ten time units per pixel.
void measureLevels(Plotter &p, int count, double level1, double level2)
{
    p.resize(1000, 600);
    p.setCurveColors(Qt::red, Qt::green, Qt::blue, Qt::yellow);
    p.setChannelsVisible(true, true, false, false, true);
    feed(p, {});
    feed(p, constant(count, level1), constant(count, level2));
    ZoomRecord tenUnitsPerPixel;
    for (int c = 0; c < 4; ++c)
        tenUnitsPerPixel.maxX[c] = 9000;
    p.resetZoomHistory(tenUnitsPerPixel);
    p.setXMeasurement(true);
    // The cursor stands half a time unit past the last sample, so that rounding cannot leave that
    // sample out. For 128 samples this is 50 + (158.75 + 0.5) / 10 = 65.925.
    p.x2CursorPos = 50 + ((count - 1) * 1.25 + 0.5) / 10;
}

QVector<QPointF> plotted(const QCustomPlot *plot)
{
    QVector<QPointF> points;
    // A plot without a graph gives an empty list, since asking it for graph 0 would return null.
    if (plot->graphCount() == 0)
        return points;
    for (const QCPGraphData &d : *plot->graph(0)->data())
        points.append(QPointF(d.key, d.value));
    return points;
}

} // namespace

void tst_Plotter::fftNeedsAStoppedScopeAndTheXMeasurement_data()
{
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<bool>("xOn");
    QTest::newRow("running") << false << true;
    QTest::newRow("X measurement off") << true << false;
}

void tst_Plotter::fftNeedsAStoppedScopeAndTheXMeasurement()
{
    QFETCH(bool, stopped);
    QFETCH(bool, xOn);

    Plotter p;
    measureLevels(p, 128, 3, 1);
    // This first call succeeds and leaves a spectrum behind, so the refused one can be shown to
    // change neither plot nor window.
    p.showFft();
    p.fftWindow.hide();
    const QVector<QPointF> before = plotted(p.fftPlots[0]);
    p.receiveScopIsStopSlot(stopped);
    // The flag is set directly, which leaves the cursors where they are and makes it the sole
    // reason for the refusal.
    p.xMeasurementOn = xOn;
    DialogRecorder dialogs;
    p.showFft();
    QCOMPARE(dialogs.messages.size(), 1);
    const DialogRecorder::Message box = dialogs.messages.at(0);
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.parent, &p);
    QCOMPARE(box.title, QString());
    QCOMPARE(box.text, QStringLiteral("Failed to calculate the FFT \nPlease Turn on the X-Axis measurement"));
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.defaultButton, QMessageBox::NoButton);
    QVERIFY(!p.fftWindow.isVisible());
    QCOMPARE(plotted(p.fftPlots[0]), before);
}

void tst_Plotter::fftPadsToTheTableLength_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("length");

    QTest::newRow("64: a table length") << 64 << 64;
    QTest::newRow("128") << 128 << 128;
    // Samples are padded up to the next length the table has. It goes from 128 to 512, so 200 is
    // padded by 312.
    QTest::newRow("200: no 256 in the table") << 200 << 512;
    QTest::newRow("1000") << 1000 << 1024;
}

void tst_Plotter::fftPadsToTheTableLength()
{
    QFETCH(int, count);
    QFETCH(int, length);

    Plotter p;
    measureLevels(p, count, 3, -2);
    p.showFft();
    QVERIFY(p.fftWindow.isVisible());
    QCOMPARE(p.x1CursorTime[0], 0.0);
    // The x2 cursor was moved by its position alone. showFft() has to work out the times from the
    // positions again.
    QCOMPARE(int(p.x2CursorTime[0]), int((count - 1) * 1.25 + 0.5));

    const QVector<QPointF> ch1 = plotted(p.fftPlots[0]);
    // The spectrum of real samples repeats itself mirrored, so the first half of the points is
    // enough.
    QCOMPARE(ch1.size(), length / 2);
    // The points are the sample rate of 8000 Hz divided by the length apart: 125 Hz for 64.
    QCOMPARE(ch1.at(1).x(), 8000.0 / length);
    QCOMPARE(ch1.last().x(), (length / 2 - 1) * 8000.0 / length);
    // The constant's level at 0 Hz; without padding nothing elsewhere.
    QCOMPARE(ch1.at(0).y(), 3.0);
    // A level of -2 shows as 2, since the amplitude has no sign. It also holds for padded rows, so
    // the level is averaged over the real samples and not over the padded length.
    QCOMPARE(plotted(p.fftPlots[1]).at(0).y(), 2.0);
    // Padding turns the constant into a step, which spreads over all frequencies; the rest is zero
    // only in rows without it.
    if (count == length) {
        for (int k = 1; k < ch1.size(); ++k)
            QVERIFY(std::abs(ch1.at(k).y()) < 1e-9);
    }
    QCOMPARE(p.fftPlots[0]->xAxis->label(), QStringLiteral("X/Hz"));
    QCOMPARE(p.fftPlots[0]->yAxis->label(), QStringLiteral("Y/An"));
    QCOMPARE(p.fftPlots[0]->xAxis->labelColor(), QColor(Qt::red));
    QCOMPARE(p.fftPlots[1]->graph(0)->pen().color(), QColor(Qt::green));
    QCOMPARE(p.fftPlots[0]->interactions(), QCP::Interactions(QCP::iRangeDrag | QCP::iRangeZoom));

    // Once more on the same data: the same plots, one graph each.
    p.showFft();
    // The second call must replace the graph, not lay another over it.
    QCOMPARE(p.fftPlots[0]->graphCount(), 1);
    QCOMPARE(plotted(p.fftPlots[0]), ch1);
}

void tst_Plotter::fftOfHiddenAndEmptyChannels()
{
    Plotter p;
    measureLevels(p, 128, 3, 1);
    p.showFft();
    QCOMPARE(p.fftPlots[1]->graphCount(), 1);
    QCOMPARE(p.fftPlots[2]->graphCount(), 0);

    // A hidden channel loses its graph and keeps its labels; its cursor times still follow.
    p.setChannelVisible(1, false);
    p.x1CursorPos = 60;
    p.showFft();
    QCOMPARE(p.fftPlots[1]->graphCount(), 0);
    QCOMPARE(p.fftPlots[1]->xAxis->label(), QStringLiteral("X/Hz"));
    // The cursor is 10 pixels into the plot at ten units each, which makes 100, worked out for the
    // hidden CH2 as well.
    QCOMPARE(p.x1CursorTime[1], 100.0);

    // Nothing between the cursors: one point at 0 Hz whose amplitude is no number.
    p.x1CursorPos = 900;
    p.x2CursorPos = 100;
    // x1 stands right of x2, so no sample lies between them. The call must still finish with a
    // plot and not stop or divide into a crash.
    p.showFft();
    const QVector<QPointF> empty = plotted(p.fftPlots[0]);
    QCOMPARE(empty.size(), 1);
    QCOMPARE(empty.at(0).x(), 0.0);
    // NaN is not equal to anything, itself included, so a comparison with an expected list would
    // fail here.
    QVERIFY(std::isnan(empty.at(0).y()));
    QCOMPARE(p.fftPlots[0]->yAxis->label(), QStringLiteral("Y/An"));
    QCOMPARE(p.fftPlots[0]->yAxis->labelColor(), QColor(Qt::red));
}

void tst_Plotter::imageSaveWritesTheWidgetAndKeepsItsFolder()
{
    QTemporaryDir folder;
    DialogRecorder dialogs;
    // The recorder answers the file dialog with this name, so no dialog has to be operated.
    dialogs.fileName = folder.filePath(QStringLiteral("run1.png"));
    const QList<DialogRecorder::FileRequest> &requests = dialogs.fileRequests;

    Plotter p;
    p.resize(420, 310);
    p.setChannelsVisible(true, true, true, true, true);
    p.setXMeasurement(true);
    p.saveWaveImage();
    QCOMPARE(dialogs.messages.size(), 1);
    const DialogRecorder::Message box = dialogs.messages.at(0);
    QCOMPARE(box.icon, QMessageBox::Information);
    QCOMPARE(box.title, QStringLiteral("Save  Wave Image"));
    QCOMPARE(box.text, QStringLiteral("Succeed Save Wave Image "));
    QCOMPARE(box.parent, &p);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.defaultButton, QMessageBox::NoButton);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).kind, DialogRecorder::FileRequest::Save);
    QCOMPARE(requests.at(0).parent, &p);
    QCOMPARE(requests.at(0).caption, QStringLiteral("SaveWaveImage"));
    // No folder is stored yet, so the suggested name follows an empty folder.
    QCOMPARE(requests.at(0).directory, QStringLiteral("/plotter"));
    QCOMPARE(requests.at(0).filter,
             QStringLiteral("PNG(*.png);; JPG(*.jpg);; GIF(*.gif);;BMP(*,bmp);; SVG(*.svg);; PDF(*.pdf)"));
    QImage saved(dialogs.fileName);
    QCOMPARE(saved.size(), QSize(420, 310));
    // The X cursors are in the image.
    QCOMPARE(saved.pixelColor(50, 150), QColor(Qt::red));
    // The folder alone is stored, without the file's name, for the next dialog to start in.
    QCOMPARE(SettingsFile().value(QStringLiteral("SavePath/savePixmapPath")).toString(), folder.path());

    // Cancelled: nothing written, the folder kept, no box.
    dialogs.fileName.clear();
    // The empty answer counts as cancelled. It must neither raise a failure box nor overwrite the
    // stored folder with an empty one.
    p.saveWaveImage();
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(1).directory, folder.path() + QStringLiteral("/plotter"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("run1.png")});
    QCOMPARE(SettingsFile().value(QStringLiteral("SavePath/savePixmapPath")).toString(), folder.path());
}

void tst_Plotter::imageSaveReportsWhatItCouldNotWrite_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("GIF") << "wave.gif";
    QTest::newRow("SVG") << "wave.svg";
    QTest::newRow("PDF") << "wave.pdf";
    QTest::newRow("unknown suffix") << "wave.xyz";
    QTest::newRow("no suffix") << "wave";
    // PNG can be written, but the folder is missing, so here it is the writing itself that fails.
    QTest::newRow("folder that does not exist") << "missing/wave.png";
}

void tst_Plotter::imageSaveReportsWhatItCouldNotWrite()
{
    QFETCH(QString, name);

    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    DialogRecorder dialogs;
    dialogs.fileName = path;
    Plotter p;
    p.resize(400, 300);
    p.saveWaveImage();
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages.at(0).title, QStringLiteral("Save  Wave Image"));
    QCOMPARE(dialogs.messages.at(0).text, QStringLiteral("Failed to save wave image!"));
    QCOMPARE(dialogs.messages.at(0).icon, QMessageBox::Information);
    QVERIFY(!QFile::exists(path));
    // Nothing may be left in the folder under another name either, such as one with a suffix
    // added.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
    // The folder chosen is stored even though the save failed, and even if it does not exist.
    QCOMPARE(SettingsFile().value(QStringLiteral("SavePath/savePixmapPath")).toString(), QFileInfo(path).path());
}

QTEST_MAIN(tst_Plotter)
#include "tst_plotter.moc"
