/*
 * Feeds samples to a Plotter and checks which part of them it shows: time alignment and trimming
 * of the buffers, the ranges chosen on a view tick, and the history of views behind zooming, back
 * and forward. Samples go into a buffer per channel, a tick derives a ZoomRecord from them, and
 * zoomIndex points at the record on display. Some operations push a new record and others change
 * the current one in place, so many tests compare the history size before and after. The first
 * batch after construction or a clear is dropped, which is why tests feed an empty batch before
 * the real one. Times count 1.25 units per sample and 600000 units per minute.
 */
#include "plotterfixture.h"
#include "dialogrecorder.h"
#include "traceview.h"
#include "plotthread.h"
#include "settings.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// Each test builds its own Plotter, so the shared state is limited to the working directory and
// the settings file in use.
class tst_PlotterViews : public QObject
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
    void longRunKeepsHistoryBoundedAndNavigable();
    void runningWidgetFollowsOnItsTimerUntilStopped();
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
    void rubberBandBeforeTheDataPushesNothing();

private:
    // Removed together with the test object, after the last test.
    QTemporaryDir workDir;
};

void tst_PlotterViews::initTestCase()
{
    QVERIFY(workDir.isValid());
    // Has to come before any widget is built, since relative file names are resolved here from now
    // on.
    QDir::setCurrent(workDir.path());
}

// keptRangesReachTheNextWidget stores ranges on purpose. Without this removal before each test and
// row, they could become the start view of later widgets and change their history size.
void tst_PlotterViews::init()
{
    QFile::remove(QString::fromLatin1(SettingsFileName));
}

void tst_PlotterViews::firstBatchAfterConstructionOrClearIsDropped()
{
    Plotter p;
    showChannels(p, {true, true, true, true});
    feed(p, {1, 2, 3});
    QVERIFY(p.samples[0].isEmpty());
    // The dropped batch must not use up time either, so the next one starts at 0.
    QCOMPARE(p.nextX[0], 0.0);
    feed(p, {4, 5});
    QCOMPARE(p.samples[0].toVector(), (QVector<QPointF>{{0, 4}, {1.25, 5}}));

    QSignalSpy lineValues(&p, &Plotter::sendMoveLineYSignal);
    // Clearing reports zero for all four channels once, so a display of the values does not keep
    // the old ones.
    p.clearCurves();
    QCOMPARE(lineValues.count(), 1);
    QCOMPARE(lineValues.at(0).at(0).value<QVector<double>>(), (QVector<double>{0, 0, 0, 0}));
    QVERIFY(p.samples[0].isEmpty());
    // A clear makes the widget drop the next batch again, as after construction.
    feed(p, {6});
    QVERIFY(p.samples[0].isEmpty());
    feed(p, {7});
    QCOMPARE(p.samples[0].toVector(), (QVector<QPointF>{{0, 7}}));
    // Both extremes must be 7. Had the clear kept the old ones, the minimum would still be 4 from
    // the second batch.
    QCOMPARE(p.channelMax[0], 7.0);
    QCOMPARE(p.channelMin[0], 7.0);
}

// After each batch the channels agree on one time for their next sample, the latest among the
// visible channels. The rising column says whether a channel's times still increase after that.
void tst_PlotterViews::channelsContinueFromTheLatestVisibleTime_data()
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
    // CH1 continues at 2 x 1.25 = 2.5, while the hidden CH2 already has samples up to time 5.
    // Setting it to 2.5 makes its times go back, so it no longer counts as rising.
    QTest::newRow("hidden CH2 got more than the visible CH1")
        << QVector<bool>{true, false, false, false} << QVector<int>{2, 5, 0, 0} << 2.5
        << QVector<bool>{true, false, true, true};
    // With nothing visible to follow, the time returns to 0. CH1 and CH3 hold samples and so step
    // back, while CH2 and CH4 are empty and stay in order.
    QTest::newRow("no channel visible: all restart at 0")
        << QVector<bool>{false, false, false, false} << QVector<int>{10, 0, 3, 0} << 0.0
        << QVector<bool>{false, true, false, true};
}

void tst_PlotterViews::channelsContinueFromTheLatestVisibleTime()
{
    QFETCH(QVector<bool>, visible);
    QFETCH(QVector<int>, counts);
    QFETCH(double, alignedX);
    QFETCH(QVector<bool>, rising);

    Plotter p;
    showChannels(p, visible);
    // Takes the place of the batch that is dropped, so the counts below arrive in full.
    feed(p, {});
    feed(p, constant(counts[0], 1), constant(counts[1], 2), constant(counts[2], 3), constant(counts[3], 4));
    for (int c = 0; c < 4; ++c)
        QCOMPARE(p.nextX[c], alignedX);

    // The next sample of every channel lands at the aligned time.
    feed(p, {1}, {2}, {3}, {4});
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(p.samples[c].constLast().x(), alignedX);
        // The flag records that the buffer is ordered by time, which code looking up a time in it
        // would have to know.
        QCOMPARE(p.samplesRising[c], rising[c]);
    }
}

// The limit is 800000 points and is checked before a batch is added, so a buffer may exceed it for
// a while. One point over it removes 10000: 800001 - 10000 + 1 = 790002, and the first time left
// is 10000 x 1.25 = 12500.
void tst_PlotterViews::fullBufferLosesItsOldestPointsBeforeTheNextBatch_data()
{
    QTest::addColumn<int>("held");
    QTest::addColumn<int>("keptAfterNextBatch");
    QTest::addColumn<double>("firstTime");
    QTest::newRow("exactly the limit") << 800000 << 800001 << 0.0;
    QTest::newRow("one point over the limit") << 800001 << 790002 << 12500.0;
}

// Trimming happens while another holder still has the same points, and that holder must not notice
// it.
void tst_PlotterViews::fullBufferLosesItsOldestPointsBeforeTheNextBatch()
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
    // The time goes on from the number of samples received, so trimming the front does not move
    // later samples.
    QCOMPARE(p.samples[0].constLast(), QPointF(held * 1.25, 2));
    // The series handed on keeps its full length, which shows that the trimming worked on the
    // widget's own data.
    QCOMPARE(handedOn.size(), held);
}

// The half range is five of the named steps: magnitude 12 gives 5 x 3 = 15 and 1000 gives 5 x 300
// = 1500. The range is symmetric around 0 and has room above the largest value.
void tst_PlotterViews::viewTickGivesSharedSymmetricRange_data()
{
    QTest::addColumn<bool>("individual");
    QTest::addColumn<QVector<double>>("ch1");
    QTest::addColumn<QVector<double>>("ch2");
    QTest::addColumn<bool>("ch2Visible");
    QTest::addColumn<double>("half");

    QTest::newRow("within 4: step 1") << false << QVector<double>{-4, 3.9} << QVector<double>{} << true << 5.0;
    QTest::newRow("magnitude 12: step 3") << false << QVector<double>{12} << QVector<double>{} << true << 15.0;
    QTest::newRow("magnitude 1000 on CH2: step 300")
        << false << QVector<double>{1} << QVector<double>{-1000} << true << 1500.0;
    QTest::newRow("a hidden channel does not count")
        << false << QVector<double>{3} << QVector<double>{1000} << false << 5.0;
    // An empty channel still has its start extremes of 4294967296 in magnitude, and these are
    // rounded up to 4.5e9 like a real value.
    QTest::newRow("no sample yet: the start extremes")
        << false << QVector<double>{} << QVector<double>{} << true << 4.5e9;
    QTest::newRow("samples only on a hidden channel")
        << false << QVector<double>{} << QVector<double>{5} << false << 4.5e9;
    // The range of 1000 is that of a fresh record. The tick still pushes a record, it just carries
    // the Y ranges over.
    QTest::newRow("individual ranges are left alone")
        << true << QVector<double>{12} << QVector<double>{} << true << 1000.0;
}

void tst_PlotterViews::viewTickGivesSharedSymmetricRange()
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
    // Taken after setCoordinateMode, which pushes a view of its own and would otherwise be counted
    // as the tick's.
    const int before = p.zoomHistory.size();
    p.runTimerOutSlot();
    QCOMPARE(p.zoomHistory.size(), before + 1);
    QCOMPARE(p.zoomIndex, before);
    // All four channels get the range, hidden ones included, so a channel switched on later fits
    // the shared scale.
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(view(p).minY[c], -half);
        QCOMPARE(view(p).maxY[c], half);
    }
}

// 480000 samples x 1.25 = 600000 units, exactly the first minute. One more sample moves both ends
// by 1.25, and the width stays the same.
void tst_PlotterViews::viewFollowsTheNewestMinuteOncePastIt_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("minX");
    QTest::addColumn<double>("maxX");
    QTest::newRow("exactly 60 s: range unchanged") << 480000 << 0.0 << 600000.0;
    QTest::newRow("past 60 s: the newest 60 s") << 480001 << 1.25 << 600001.25;
}

void tst_PlotterViews::viewFollowsTheNewestMinuteOncePastIt()
{
    QFETCH(int, count);
    QFETCH(double, minX);
    QFETCH(double, maxX);

    Plotter p;
    // CH3 is hidden and samples go to CH1 alone, yet the time range has to move for all four.
    showChannels(p, {true, true, false, true});
    feed(p, {});
    feed(p, constant(count, 1));
    p.runTimerOutSlot();
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(view(p).minX[c], minX);
        QCOMPARE(view(p).maxX[c], maxX);
        // The end is the time of the next sample, one step after the last one: the last of 480001
        // samples lies at 600000, the end at 600001.25.
        QCOMPARE(p.viewMaxX[c], count * 1.25);
    }
}

// The fit puts a small margin around the data, and its size depends on the mode and on the
// decimals of the channel.
void tst_PlotterViews::autoAdjustFitsAllData_data()
{
    QTest::addColumn<bool>("individual");
    QTest::addColumn<uint>("decimals");
    QTest::addColumn<QVector<double>>("ch1");
    QTest::addColumn<QVector<double>>("ch2");
    QTest::addColumn<bool>("onTheTick");
    QTest::addColumn<QVector<double>>("ranges"); // CH1 min, max, CH2 min, max

    // With one decimal the margin is 0.1, giving 1.9 to 3.6. CH2 has no decimals set and gets 1 on
    // either side of -20.
    QTest::newRow("individual, one decimal")
        << true << 1u << QVector<double>{2.0, 3.5} << QVector<double>{-20} << false
        << QVector<double>{1.9, 3.6, -21, -19};
    // Equal values would give an empty range, so the margin of 1 keeps it open. CH2 has no samples
    // and shows its start extremes as they are.
    QTest::newRow("individual, constant, no decimals")
        << true << 0u << QVector<double>{7, 7} << QVector<double>{} << false
        << QVector<double>{6, 8, -4294967296.0, 4294967296.0};
    // Both channels together span -10 to 30, and a tenth of 40 is 4 on either side.
    QTest::newRow("shared, a tenth of the span")
        << false << 0u << QVector<double>{-10} << QVector<double>{30} << false << QVector<double>{-14, 34, -14, 34};
    // A tenth of a zero span would be nothing, so here the margin is 1.
    QTest::newRow("shared, constant, on the view tick")
        << false << 0u << QVector<double>{5} << QVector<double>{5} << true << QVector<double>{4, 6, 4, 6};
}

void tst_PlotterViews::autoAdjustFitsAllData()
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
    if (onTheTick) {
        // With auto scale on, the tick does the same fit as the direct call. Either way exactly
        // one record is pushed.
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
    // Fitting concerns the values; with little data the time range stays at the first minute.
    QCOMPARE(view(p).minX[0], 0.0);
    QCOMPARE(view(p).maxX[0], 600000.0);
}

// An invalid QVariant stands for a key that is not in the settings at all, which must behave like
// false.
void tst_PlotterViews::keptRangesReachTheNextWidget_data()
{
    QTest::addColumn<QVariant>("keep");
    QTest::addColumn<bool>("rangesStored");
    QTest::addColumn<bool>("pushed");

    QTest::newRow("kept") << QVariant(true) << true << true;
    QTest::newRow("not kept") << QVariant(false) << true << false;
    QTest::newRow("key missing") << QVariant() << true << false;
    // The flag alone is enough to push a record. Without stored ranges, its Y limits are all read
    // as 0.
    QTest::newRow("kept without stored ranges") << QVariant(true) << false << true;
}

void tst_PlotterViews::keptRangesReachTheNextWidget()
{
    QFETCH(QVariant, keep);
    QFETCH(bool, rangesStored);
    QFETCH(bool, pushed);

    ZoomRecord saved;
    if (rangesStored) {
        // The block ends this widget before the next one is built, so the ranges can reach it
        // through the settings alone.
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
    // Written after the first widget is gone and before the next constructor runs, which is the
    // moment the flag is read.
    if (keep.isValid())
        SettingsFile().setValue(QStringLiteral("NeedSetYaxis/NeedSetYaxis"), keep);

    Plotter next;
    // The constructor starts with one default record and pushes the kept ranges as a second one,
    // so stepping back leads to the defaults.
    QCOMPARE(next.zoomHistory.size(), pushed ? 2 : 1);
    QCOMPARE(next.zoomIndex, pushed ? 1 : 0);
    const ZoomRecord expected = pushed ? saved : ZoomRecord();
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(view(next).minY[c], expected.minY[c]);
        QCOMPARE(view(next).maxY[c], expected.maxY[c]);
        // The time range is not restored: a new widget has no samples yet and starts with the
        // first minute.
        QCOMPARE(view(next).minX[c], 0.0);
        QCOMPARE(view(next).maxX[c], 600000.0);
    }
}

// 6000 ticks in twenty minutes are one every 200 ms. Each pushes a record, so without a limit the
// history would grow for as long as the scope runs.
void tst_PlotterViews::longRunKeepsHistoryBoundedAndNavigable()
{
    Plotter p;
    showChannels(p, {true, true, true, true});
    p.setAutoScale(true);
    feed(p, {});
    // Twenty minutes of view ticks, each seeing a new largest value on CH1.
    const int ticks = 6000;
    // Tick k sees the largest value k and fits with a margin of 1, so its record ends at k + 1 and
    // can be told apart from its neighbours.
    for (int k = 1; k <= ticks; ++k) {
        feed(p, {double(k)});
        p.runTimerOutSlot();
    }
    QCOMPARE(p.zoomHistory.size(), MaxZoomHistory);
    // When old records fall out at the front, the index has to stay on the newest one and not
    // point past the end.
    QCOMPARE(p.zoomIndex, MaxZoomHistory - 1);
    QCOMPARE(view(p).maxY[0], ticks + 1.0);
    QVERIFY(p.revocationButton->isEnabled());
    QVERIFY(!p.recoverButton->isEnabled());

    for (int back = 1; back <= 3; ++back) {
        p.backButtonSlot();
        // Each step back lowers the upper limit by 1, so no record was lost or doubled near the
        // end of the history.
        QCOMPARE(view(p).maxY[0], ticks + 1.0 - back);
    }
    QVERIFY(p.recoverButton->isEnabled());
    p.advanceButtonSlot();
    QCOMPARE(view(p).maxY[0], ticks - 1.0);

    p.clearCurves();
    // A clear also forgets the views, since they belong to data that is gone.
    QCOMPARE(p.zoomHistory.size(), 1);
    QVERIFY(view(p) == ZoomRecord());
}

// Covers the parts that run without calls from the test: the view timer in the widget and the plot
// thread beside it. Stopping ends just the timer, while closing ends the thread and releases the
// samples.
void tst_PlotterViews::runningWidgetFollowsOnItsTimerUntilStopped()
{
    Plotter p;
    PlotterTimes fast;
    // A tick of 5 ms keeps the test short; the records are counted and not timed.
    fast.viewTickMs = 5;
    p.setTimes(fast);
    showChannels(p, {true, true, true, true});
    p.setRunning(true);
    QVERIFY(p.runTimer->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(p.plotThread->isRunning(), 30000);
    feed(p, {});
    feed(p, {1, 2, 3});
    // Nothing but the running timer adds records here, so reaching three shows that it fires
    // repeatedly.
    QTRY_VERIFY_WITH_TIMEOUT(p.zoomHistory.size() >= 3, 30000);
    // The last sample of CH1, and 0 for the channels without samples.
    QCOMPARE(p.lineValues, (QVector<double>{3, 0, 0, 0}));

    p.setRunning(false);
    QVERIFY(!p.runTimer->isActive());
    QVERIFY(p.plotThread->isRunning());

    p.close();
    // Checked straight after close without polling, so close itself has to wait for the thread to
    // end.
    QVERIFY(p.plotThread->isFinished());
    QVERIFY(p.samples[0].isEmpty());
}

// A stopped scope must not keep drawing the same picture. Passes and images are counted apart,
// since a pass that sends no image would still cost time.
void tst_PlotterViews::stoppedScopeRendersOncePerChange()
{
    Plotter p;
    showChannels(p, {true, true, true, true});
    p.setCurveColors(Qt::red, Qt::green, Qt::blue, Qt::yellow);
    // Connected before rendering starts, so the first image can not be missed.
    QSignalSpy images(p.plotThread, &PlotThread::updateImage);
    startRendering(p);
    feed(p, {});
    // The largest amount that is not trimmed, which gives the thread a full load on all four
    // channels.
    const QVector<double> full = constant(800000, 10);
    feed(p, full, full, full, full);
    p.runTimerOutSlot();
    p.receiveScopIsStopSlot(true);
    QTRY_VERIFY_WITH_TIMEOUT(images.count() >= 1, 30000);
    // An image may arrive while the thread is still busy. The counts below are a fixed base just
    // once it is idle.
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
    // Runs the event loop until the next image arrives, or fails after 30 s.
    QVERIFY(images.wait(30000));
    QCOMPARE(images.count(), sent + 1);

    p.close();
    QVERIFY(p.plotThread->isFinished());
}

// Zooming in takes a tenth of the range away at either end, zooming out adds one, so the factors
// are 0.8 and 1.2 of the old span.
void tst_PlotterViews::zoomChangesOnlyTheChosenChannelsAndPushesOnce_data()
{
    QTest::addColumn<bool>("in");
    QTest::addColumn<double>("span");
    QTest::newRow("in") << true << 0.8;
    QTest::newRow("out") << false << 1.2;
}

void tst_PlotterViews::zoomChangesOnlyTheChosenChannelsAndPushesOnce()
{
    QFETCH(bool, in);
    QFETCH(double, span);

    Plotter p;
    showChannels(p, {true, true, true, true});
    // The first four flags choose the channels and the next two the X and Y axes, so this is CH2
    // on both axes.
    p.setDisplayFlags(false, true, false, false, true, true, true, false);
    ZoomRecord start;
    // CH2 gets a time range of its own so that its result can not be mistaken for the untouched
    // range of another channel.
    start.minX[1] = 100000;
    start.maxX[1] = 200000;
    p.resetZoomHistory(start);
    in ? p.showZoomIn() : p.showZoomOut();
    QCOMPARE(p.zoomHistory.size(), 2);
    QCOMPARE(p.zoomIndex, 1);
    const ZoomRecord &after = view(p);
    QCOMPARE(after.maxX[1] - after.minX[1], span * 100000);
    QCOMPARE(after.maxY[1] - after.minY[1], span * 2000);
    // The centre must stay at 150000: zooming in gives 110000 to 190000, zooming out 90000 to
    // 210000.
    QCOMPARE(after.minX[1] + after.maxX[1], 300000.0);
    for (int c : {0, 2, 3}) {
        QCOMPARE(after.minX[c], start.minX[c]);
        QCOMPARE(after.maxX[c], start.maxX[c]);
        QCOMPARE(after.minY[c], start.minY[c]);
        QCOMPARE(after.maxY[c], start.maxY[c]);
    }
}

// With neither axis nor channel chosen, zooming asks for both in turn and still pushes a record
// equal to the current one. The test then uses these copies to check the keys for back and
// forward.
void tst_PlotterViews::zoomWithoutAxisOrChannelPromptsAndPushesACopy()
{
    Plotter p;
    showChannels(p, {true, true, true, true});
    p.setDisplayFlags(false, false, false, false, false, false, true, false);
    p.resetZoomHistory(ZoomRecord());
    p.zoomHistory[0].minY[2] = -7;
    p.setCoordinateMode(true);
    const ZoomRecord before = view(p);
    {
        // A new recorder for each block, so the messages of zooming in are not counted again for
        // zooming out.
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
        // The order matters as well: the axis prompt comes before the channel prompt.
        QCOMPARE(dialogs.texts(), QStringList({QString::fromUtf8("请选择放大轴线"), QString::fromUtf8("请选择放大通道")}));
    }
    // One record from the reset, one pushed by setCoordinateMode and one by the zoom.
    QCOMPARE(p.zoomHistory.size(), 3);
    QCOMPARE(view(p), before);
    {
        DialogRecorder dialogs;
        p.showZoomOut();
        QCOMPARE(dialogs.texts(), QStringList({QString::fromUtf8("请选择缩小轴线"), QString::fromUtf8("请选择缩小通道")}));
    }
    QCOMPARE(p.zoomHistory.size(), 4);
    sendKey(p, Qt::Key_Minus);
    // Four records put the index at 3, and minus goes back to 2.
    QCOMPARE(p.zoomIndex, 2);
    QCOMPARE(view(p), before);
    // Forward is gone once a view is pushed after stepping back.
    p.showAllDataSlot();
    const int index = p.zoomIndex;
    // The new view is the last record, so plus has nothing to go to and the index stays.
    sendKey(p, Qt::Key_Plus);
    QCOMPARE(p.zoomIndex, index);
}

// Showing all data rounds up to a symmetric range, while a return to shared coordinates fits the
// data with a tenth of the span as margin. An operation can therefore give different limits for
// the same samples.
void tst_PlotterViews::showAllAndCoordinateModeRanges_data()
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
    // CH1 has the magnitude 10 and gets 15, CH2 has 47 and gets 50. The empty channels are rounded
    // up from their start extremes.
    QTest::newRow("show all, mixed signs, per channel")
        << "show all" << "mixed" << all << QVector<double>{-15, -50, -4.5e9, -4.5e9}
        << QVector<double>{15, 50, 4.5e9, 4.5e9};
    // Right after a clear the default range of 1000 is expected, not the start extremes that an
    // empty channel has otherwise.
    QTest::newRow("individual right after a clear") << "individual" << "cleared" << all << same(-1000) << same(1000);
    QTest::newRow("individual, mixed signs")
        << "individual" << "mixed" << all << QVector<double>{-15, -50, -4.5e9, -4.5e9}
        << QVector<double>{15, 50, 4.5e9, 4.5e9};
    // The visible channels span -3 to 47, a tenth of 50 is 5, so all four get -8 to 52.
    QTest::newRow("same, mixed signs, CH1 and CH2 shown")
        << "same" << "mixed" << QVector<bool>{true, true, false, false} << same(-8) << same(52);
    // Without a visible channel there is no span to fit, and the range must still not be empty.
    QTest::newRow("same without a visible channel") << "same" << "mixed" << none << same(-1) << same(1);
    // The larger magnitude of the two visible channels, 47, sets the range for all four.
    QTest::newRow("show all shared, mixed signs")
        << "show all shared" << "mixed" << QVector<bool>{true, true, false, false} << same(-50) << same(50);
}

void tst_PlotterViews::showAllAndCoordinateModeRanges()
{
    QFETCH(QString, operation);
    QFETCH(QString, data);
    QFETCH(QVector<bool>, visible);
    QFETCH(QVector<double>, minY);
    QFETCH(QVector<double>, maxY);

    Plotter p;
    showChannels(p, visible);
    // The cleared case needs samples too, since it has to differ from a widget that never had any.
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
        // Set directly because setCoordinateMode would push another view and spoil the count.
        p.individualCoordinates = false;
        p.showAllDataSlot();
    } else {
        p.setCoordinateMode(operation == QLatin1String("individual"));
    }
    // The index is read after the operation, so the record on display has to be the last one. A
    // push from the end puts the index at the old size, which makes this one record more.
    QCOMPARE(p.zoomHistory.size(), std::min(before, p.zoomIndex) + 1);
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(view(p).minY[c], minY.at(c));
        QCOMPARE(view(p).maxY[c], maxY.at(c));
        // Less than 60 s of data: the first 60 s.
        QCOMPARE(view(p).minX[c], 0.0);
        QCOMPARE(view(p).maxX[c], FollowSpan);
    }
}

void tst_PlotterViews::shiftsStopAtTheDataEnds()
{
    Plotter p;
    showChannels(p, {true, true, true, true});
    feed(p, {});
    const QVector<double> full = constant(800000, 1);
    feed(p, full, full, full, full);
    p.runTimerOutSlot();
    // Data from 400000 to 1000000; a view of 480000 units in the middle.
    QCOMPARE(p.viewMinX[0], 400000.0);
    QCOMPARE(p.viewMaxX[0], 1000000.0);
    // All channels on the X axis alone, so the zoom leaves the values as they are.
    p.setDisplayFlags(true, true, true, true, true, false, true, false);
    p.showZoomIn();
    // 0.8 of 600000 is 480000, centred on 700000, which gives 460000 to 940000.
    QCOMPARE(view(p).minX[0], 460000.0);

    // moveLeft slides the curve to the left and so shows later times. The data ends 60000 after
    // the view, so the second press must not go past it.
    for (int press = 0; press < 2; ++press)
        p.moveLeft();
    QCOMPARE(view(p).maxX[0], 1000000.0);
    // Both ends are checked because the view has to stop as a whole. Cutting off just the right
    // end would shrink the span of 480000.
    QCOMPARE(view(p).minX[0], 520000.0);
    const int pushed = p.zoomHistory.size();
    p.moveLeft();
    // A press at the end changes nothing on the screen but still adds a record.
    QCOMPARE(p.zoomHistory.size(), pushed + 1);
    QCOMPARE(view(p).minX[0], 520000.0);

    // The way back is 120000, which four presses more than cover, so the view stops at the start
    // of the data.
    for (int press = 0; press < 4; ++press)
        p.moveRight();
    QCOMPARE(view(p).minX[0], 400000.0);
    QCOMPARE(view(p).maxX[0], 880000.0);

    // Up and down change the view in place, opposite to the arrow keys.
    const int size = p.zoomHistory.size();
    p.moveUp();
    // A step is a tenth of the range, 200 of 2000. Moving the curve up lowers the limits of the
    // view.
    QCOMPARE(view(p).minY[0], -1200.0);
    sendKey(p, Qt::Key_Up);
    QCOMPARE(view(p).minY[0], -1000.0);
    QCOMPARE(p.zoomHistory.size(), size);
}

// A step is a tenth of the range: 200 in value and 60000 in time. One wheel notch is an angle of
// 120.
void tst_PlotterViews::wheelAndKeysMoveTheViewInPlace_data()
{
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<QPoint>("wheel"); // angle delta; none for a key
    QTest::addColumn<int>("key");
    QTest::addColumn<double>("minX");
    QTest::addColumn<double>("minY");

    QTest::newRow("wheel towards the far side") << true << QPoint(0, 120) << 0 << 0.0 << -800.0;
    // Two notches count as two steps: -1000 - 2 x 200 = -1400.
    QTest::newRow("wheel two notches back") << true << QPoint(0, -240) << 0 << 0.0 << -1400.0;
    // 119 is not yet a full notch, and no part of a step is taken.
    QTest::newRow("wheel below one step") << true << QPoint(0, 119) << 0 << 0.0 << -1000.0;
    QTest::newRow("horizontal wheel") << true << QPoint(-120, 0) << 0 << -60000.0 << -1000.0;
    QTest::newRow("wheel while running") << false << QPoint(0, 120) << 0 << 0.0 << -1000.0;
    // The keys work while the scope runs, unlike the wheel in the row above.
    QTest::newRow("left key while running") << false << QPoint() << int(Qt::Key_Left) << -60000.0 << -1000.0;
    QTest::newRow("right key") << true << QPoint() << int(Qt::Key_Right) << 60000.0 << -1000.0;
    QTest::newRow("down key") << true << QPoint() << int(Qt::Key_Down) << 0.0 << -1200.0;
    QTest::newRow("other key") << true << QPoint() << int(Qt::Key_A) << 0.0 << -1000.0;
}

void tst_PlotterViews::wheelAndKeysMoveTheViewInPlace()
{
    QFETCH(bool, stopped);
    QFETCH(QPoint, wheel);
    QFETCH(int, key);
    QFETCH(double, minX);
    QFETCH(double, minY);

    Plotter p;
    showChannels(p, {true, true, true, true});
    p.receiveScopIsStopSlot(stopped);
    // Key 0 marks the rows that send a wheel event.
    if (key) {
        sendKey(p, key);
    } else {
        QWheelEvent event(QPointF(100, 100), QPointF(100, 100), QPoint(), wheel, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&p, &event);
    }
    // Moving edits the record on display, so scrolling does not fill the history with tiny steps.
    QCOMPARE(p.zoomHistory.size(), 1);
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(view(p).minX[c], minX);
        QCOMPARE(view(p).minY[c], minY);
    }
}

// The band needs four pixels in both directions, which keeps a click with a slight slip from
// zooming. Both corner pixels count, so 100 to 102 is three pixels wide and 100 to 103 is four.
void tst_PlotterViews::rubberBandZoomsWhenLargeEnough_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<bool>("pushed");

    QTest::newRow("3 pixels wide") << QPoint(100, 100) << QPoint(102, 200) << false;
    QTest::newRow("3 pixels high, dragged up") << QPoint(100, 100) << QPoint(300, 98) << false;
    QTest::newRow("4 x 4") << QPoint(100, 100) << QPoint(103, 103) << true;
    // The release lies outside the 400 x 300 widget and must still give a valid range.
    QTest::newRow("past the right and bottom edges") << QPoint(200, 100) << QPoint(450, 320) << true;
}

void tst_PlotterViews::rubberBandZoomsWhenLargeEnough()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(bool, pushed);

    Plotter p;
    showChannels(p, {true, true, true, true});
    p.probeLayer = QPixmap(p.size());
    // Filled so that clearing it can be seen: after the drag the pixel has to be transparent,
    // whether or not the band was large enough to zoom.
    p.probeLayer.fill(Qt::red);
    drag(p, from, {to});
    QVERIFY(!p.rubberBandShown);
    QCOMPARE(p.probeLayer.toImage().pixelColor(10, 10).alpha(), 0);
    QCOMPARE(p.zoomHistory.size(), pushed ? 2 : 1);
    if (pushed) {
        // The widget has received no samples, so the expected record is calculated with empty data
        // limits as well.
        const double noData[4] = {0, 0, 0, 0};
        const bool noSamples[4] = {false, false, false, false};
        QCOMPARE(view(p), *rubberBandRecord(ZoomRecord(), QRect(from, to).normalized(), 400, 300, noData, noData,
                                            noSamples));
        // Dragging past the right edge must not show times beyond the range that was on display.
        QVERIFY(view(p).maxX[0] <= FollowSpan);
    }
}

// After a move to the left the view begins before the first sample. A band drawn in that empty
// part has nothing to zoom to, and one that reaches the samples is cut at their start.
void tst_PlotterViews::rubberBandBeforeTheDataPushesNothing()
{
    Plotter p;
    showChannels(p, {true, true, true, true});
    feedRamp(p, 800);
    p.runTimerOutSlot();
    // Moves the view by a tenth of 600000, so it begins 60000 units before the data.
    sendKey(p, Qt::Key_Left);
    QCOMPARE(view(p).minX[0], -60000.0);
    const ZoomRecord before = view(p);
    const int size = p.zoomHistory.size();

    // 2000 time units per pixel: the band spans -40000 to -20000.
    drag(p, QPoint(60, 100), {QPoint(80, 200)});
    QCOMPARE(p.zoomHistory.size(), size);
    QCOMPARE(view(p), before);

    // One reaching into the data zooms from the data start.
    drag(p, QPoint(60, 100), {QPoint(200, 200)});
    QCOMPARE(p.zoomHistory.size(), size + 1);
    // Pixel 60 stands for 10 x 2000 - 60000 = -40000, which is raised to the first sample at 0.
    // Pixel 200 gives 150 x 2000 - 60000 = 240000 and is kept.
    QCOMPARE(view(p).minX[0], 0.0);
    QCOMPARE(view(p).maxX[0], 240000.0);
}

// Creates the application and runs the class above. The generated moc source follows because
// Q_OBJECT is used in a source file, where the class is not visible to other units.
QTEST_MAIN(tst_PlotterViews)
#include "tst_plotterviews.moc"
