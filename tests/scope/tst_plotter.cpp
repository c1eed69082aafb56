#include "plotter.h"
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

void feed(Plotter &p, const QVector<double> &ch1, const QVector<double> &ch2 = {},
          const QVector<double> &ch3 = {}, const QVector<double> &ch4 = {})
{
    p.receivePlotterDataScopeSlot(ch1, ch2, ch3, ch4);
}

// A widget as the scope window leaves it after construction, with the given channels shown.
void showChannels(Plotter &p, const QVector<bool> &visible)
{
    p.resize(400, 300);
    p.setChannelsVisible(visible[0], visible[1], visible[2], visible[3], true);
}

const ZoomRecord &view(const Plotter &p)
{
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

private:
    QTemporaryDir workDir;
};

void tst_Plotter::initTestCase()
{
    QVERIFY(workDir.isValid());
    QDir::setCurrent(workDir.path());
}

void tst_Plotter::init()
{
    QFile::remove(QString::fromLatin1(SettingsFileName));
}

void tst_Plotter::firstBatchAfterConstructionOrClearIsDropped()
{
    Plotter p;
    showChannels(p, {true, true, true, true});
    feed(p, {1, 2, 3});
    QVERIFY(p.samples[0].isEmpty());
    QCOMPARE(p.nextX[0], 0.0);
    feed(p, {4, 5});
    QCOMPARE(p.samples[0], (QVector<QPointF>{{0, 4}, {1.25, 5}}));

    QSignalSpy lineValues(&p, &Plotter::sendMoveLineYSignal);
    p.clearCurves();
    QCOMPARE(lineValues.count(), 1);
    QCOMPARE(lineValues.at(0).at(0).value<QVector<double>>(), (QVector<double>{0, 0, 0, 0}));
    QVERIFY(p.samples[0].isEmpty());
    feed(p, {6});
    QVERIFY(p.samples[0].isEmpty());
    feed(p, {7});
    QCOMPARE(p.samples[0], (QVector<QPointF>{{0, 7}}));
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
    QTest::newRow("hidden CH2 got more than the visible CH1")
        << QVector<bool>{true, false, false, false} << QVector<int>{2, 5, 0, 0} << 2.5
        << QVector<bool>{true, false, true, true};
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
    for (int c = 0; c < 4; ++c)
        QCOMPARE(p.nextX[c], alignedX);

    // The next sample of every channel lands at the aligned time.
    feed(p, {1}, {2}, {3}, {4});
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(p.samples[c].constLast().x(), alignedX);
        QCOMPARE(p.samplesRising[c], rising[c]);
    }
}

void tst_Plotter::fullBufferLosesItsOldestPointsBeforeTheNextBatch_data()
{
    QTest::addColumn<int>("held");
    QTest::addColumn<int>("keptAfterNextBatch");
    QTest::addColumn<double>("firstTime");
    QTest::newRow("exactly the limit") << 800000 << 800001 << 0.0;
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
    const QVector<QPointF> handedOn = p.curveMap.value(0);
    feed(p, {2});
    QCOMPARE(p.samples[0].size(), keptAfterNextBatch);
    QCOMPARE(p.samples[0].constFirst().x(), firstTime);
    QCOMPARE(p.samples[0].constLast(), QPointF(held * 1.25, 2));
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
    QTest::newRow("magnitude 12: step 3") << false << QVector<double>{12} << QVector<double>{} << true << 15.0;
    QTest::newRow("magnitude 1000 on CH2: step 300")
        << false << QVector<double>{1} << QVector<double>{-1000} << true << 1500.0;
    QTest::newRow("a hidden channel does not count")
        << false << QVector<double>{3} << QVector<double>{1000} << false << 5.0;
    QTest::newRow("no sample yet: the start extremes")
        << false << QVector<double>{} << QVector<double>{} << true << 4.5e9;
    QTest::newRow("samples only on a hidden channel")
        << false << QVector<double>{} << QVector<double>{5} << false << 4.5e9;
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
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(view(p).minX[c], minX);
        QCOMPARE(view(p).maxX[c], maxX);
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

    QTest::newRow("individual, one decimal")
        << true << 1u << QVector<double>{2.0, 3.5} << QVector<double>{-20} << false
        << QVector<double>{1.9, 3.6, -21, -19};
    QTest::newRow("individual, constant, no decimals")
        << true << 0u << QVector<double>{7, 7} << QVector<double>{} << false
        << QVector<double>{6, 8, -4294967296.0, 4294967296.0};
    QTest::newRow("shared, a tenth of the span")
        << false << 0u << QVector<double>{-10} << QVector<double>{30} << false << QVector<double>{-14, 34, -14, 34};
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
    QTest::newRow("key missing") << QVariant() << true << false;
    QTest::newRow("kept without stored ranges") << QVariant(true) << false << true;
}

void tst_Plotter::keptRangesReachTheNextWidget()
{
    QFETCH(QVariant, keep);
    QFETCH(bool, rangesStored);
    QFETCH(bool, pushed);

    ZoomRecord saved;
    if (rangesStored) {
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

    Plotter next;
    QCOMPARE(next.zoomHistory.size(), pushed ? 2 : 1);
    QCOMPARE(next.zoomIndex, pushed ? 1 : 0);
    const ZoomRecord expected = pushed ? saved : ZoomRecord();
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(view(next).minY[c], expected.minY[c]);
        QCOMPARE(view(next).maxY[c], expected.maxY[c]);
        QCOMPARE(view(next).minX[c], 0.0);
        QCOMPARE(view(next).maxX[c], 600000.0);
    }
}

void tst_Plotter::fftWindowIsBuiltHiddenWithFourTitledPlots()
{
    Plotter p;
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p));
    QVERIFY(p.fftWindow.isWindow());
    QVERIFY(!p.fftWindow.isVisible());
    QCOMPARE(p.fftWindow.windowTitle(), QStringLiteral("Fast Fourier Transform"));
    QCOMPARE(p.fftWindow.size(), QSize(1200, 600));
    for (int c = 0; c < 4; ++c) {
        QCustomPlot *plot = p.fftPlots[c];
        QVERIFY(plot);
        QCOMPARE(plot->parentWidget(), &p.fftWindow);
        auto *title = qobject_cast<QCPTextElement *>(plot->plotLayout()->element(0, 0));
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("CH%1").arg(c + 1));
    }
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
        feed(p, {double(k)});
        p.runTimerOutSlot();
    }
    QCOMPARE(p.zoomHistory.size(), MaxZoomHistory);
    QCOMPARE(p.zoomIndex, MaxZoomHistory - 1);
    QCOMPARE(view(p).maxY[0], ticks + 1.0);
    QVERIFY(p.revocationButton->isEnabled());
    QVERIFY(!p.recoverButton->isEnabled());

    for (int back = 1; back <= 3; ++back) {
        p.backButtonSlot();
        QCOMPARE(view(p).maxY[0], ticks + 1.0 - back);
    }
    QVERIFY(p.recoverButton->isEnabled());
    p.advanceButtonSlot();
    QCOMPARE(view(p).maxY[0], ticks - 1.0);

    p.clearCurves();
    QCOMPARE(p.zoomHistory.size(), 1);
    QVERIFY(view(p) == ZoomRecord());
}

void tst_Plotter::runningWidgetFollowsOnItsTimerUntilStopped()
{
    Plotter p;
    PlotterTimes fast;
    fast.viewTickMs = 5;
    p.setTimes(fast);
    showChannels(p, {true, true, true, true});
    p.setRunning(true);
    QVERIFY(p.runTimer->isActive());
    QTRY_VERIFY(p.plotThread->isRunning());
    feed(p, {});
    feed(p, {1, 2, 3});
    QTRY_VERIFY(p.zoomHistory.size() >= 3);
    QCOMPARE(p.lineValues, (QVector<double>{3, 0, 0, 0}));

    p.setRunning(false);
    QVERIFY(!p.runTimer->isActive());
    QVERIFY(p.plotThread->isRunning());

    p.close();
    QVERIFY(p.plotThread->isFinished());
    QVERIFY(p.samples[0].isEmpty());
}

QTEST_MAIN(tst_Plotter)
#include "tst_plotter.moc"
