/*
 * Checks the buffers that collect sample values for four channels and give each value a time.
 * Batches go in through takeBatch(), which drops the first one after construction or a clear, so
 * the tests start with a batch that is meant to be lost. From the buffers come the follow windows
 * and the curves handed on for drawing.
 */
#include "tracechannels.h"

#include <QtTest>

namespace {

const QVector<bool> AllVisible = {true, true, true, true};

// Feeds one batch with values for the first two channels and none for the other two. The batch is
// an array of pointers to the arguments, which live until the call returns.
void take(TraceChannels &trace, const QVector<double> &ch1, const QVector<double> &ch2 = {},
          const QVector<bool> &visible = AllVisible)
{
    const QVector<double> none;
    const QVector<double> *const batch[4] = {&ch1, &ch2, &none, &none};
    trace.takeBatch(batch, visible);
}

} // namespace

class tst_TraceChannels : public QObject
{
    Q_OBJECT

private slots:
    void firstBatchAfterAClearIsDropped();
    void channelsGoOnFromTheLatestVisibleTime();
    void fullBufferDropsItsOldestPoints();
    void followWindowsSpanTheNewest60s();
    void channelsWithSamplesHandOnTheirCurves();
};

void tst_TraceChannels::firstBatchAfterAClearIsDropped()
{
    TraceChannels trace;
    take(trace, {1, 2});
    QVERIFY(trace.samples[0].isEmpty());
    take(trace, {3, -4});
    // Samples lie 1.25 apart, and times start at 0 with the first batch that is kept.
    QCOMPARE(trace.samples[0].toVector(), (QVector<QPointF>{{0, 3}, {1.25, -4}}));
    QCOMPARE(trace.channelMax[0], 3.0);
    QCOMPARE(trace.channelMin[0], -4.0);

    // The result lists the channels that were emptied; only channel 0 held samples.
    QCOMPARE(trace.clear(), QVector<int>{0});
    QVERIFY(trace.samples[0].isEmpty());
    QCOMPARE(trace.channelMax[0], NoMaximumYet);
    QCOMPARE(trace.nextX[0], 0.0);
    // A second clear before any batch finds nothing to empty.
    QVERIFY(trace.clear().isEmpty());
    take(trace, {5});
    take(trace, {6});
    QCOMPARE(trace.samples[0].toVector(), (QVector<QPointF>{{0, 6}}));
}

void tst_TraceChannels::channelsGoOnFromTheLatestVisibleTime()
{
    TraceChannels trace;
    take(trace, {});
    // Channel 0 ends at 2 * 1.25 = 2.5. Hidden channel 1 would go on at 5.0 but does not count, so
    // all four continue from 2.5.
    take(trace, {1, 1}, {2, 2, 2, 2}, {true, false, true, true});
    for (int c = 0; c < 4; ++c)
        QCOMPARE(trace.nextX[c], 2.5);
    take(trace, {1}, {2});
    // Channel 1 already has a point at 3.75, so the new one at 2.5 steps back in time and its
    // samples no longer rise.
    QCOMPARE(trace.samples[1].constLast().x(), 2.5);
    QVERIFY(!trace.samplesRising[1]);
    QVERIFY(trace.samplesRising[0]);
}

void tst_TraceChannels::fullBufferDropsItsOldestPoints()
{
    TraceChannels trace;
    take(trace, {});
    // One point over the limit is still held; the next batch is what drops TrimPoints from the
    // front.
    take(trace, QVector<double>(MaxBufferPoints + 1, 1.0));
    // A series handed on earlier has to keep its points when the buffer is trimmed.
    const PointSeries handedOn = trace.samples[0].series();
    take(trace, {2});
    QCOMPARE(trace.samples[0].size(), MaxBufferPoints + 1 - TrimPoints + 1);
    QCOMPARE(trace.samples[0].constFirst().x(), TrimPoints * SampleSpacing);
    QCOMPARE(trace.samples[0].constLast(), QPointF((MaxBufferPoints + 1) * SampleSpacing, 2));
    QCOMPARE(handedOn.size(), MaxBufferPoints + 1);
    QCOMPARE(handedOn.constFirst(), QPointF(0, 1));
}

void tst_TraceChannels::followWindowsSpanTheNewest60s()
{
    TraceChannels trace;
    take(trace, {});
    take(trace, QVector<double>(1000, 1.0));
    trace.followNewestData();
    QCOMPARE(trace.viewMinX[0], 0.0);
    QCOMPARE(trace.viewMaxX[0], 1250.0);
    // The 1000 samples end at 1250, short of FollowSpan, so that window started at 0. Past the
    // span, its start moves along: FollowSpan + 500 - FollowSpan = 500.
    trace.nextX[0] = FollowSpan + 500;
    trace.followNewestData();
    QCOMPARE(trace.viewMinX[0], 500.0);
    QCOMPARE(trace.viewMaxX[0], FollowSpan + 500);
}

void tst_TraceChannels::channelsWithSamplesHandOnTheirCurves()
{
    TraceChannels trace;
    take(trace, {});
    take(trace, {4, 5}, {6});
    QMap<int, PointSeries> curves{{2, PointSeries{QPointF(0, 1)}}};
    QVector<double> newest{-1, -1, -1, -1};
    trace.newestCurves(curves, newest);
    QCOMPARE(curves.keys(), QList<int>({0, 1, 2}));
    QCOMPARE(curves.value(0).size(), 2);
    QCOMPARE(curves.value(2).size(), 1); // an empty channel's curve is left as it was
    QCOMPARE(newest, QVector<double>({5, 6, -1, -1}));
}

QTEST_APPLESS_MAIN(tst_TraceChannels)
#include "tst_tracechannels.moc"
