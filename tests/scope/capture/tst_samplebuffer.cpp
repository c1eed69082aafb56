/*
 * Checks a sample buffer that stores points in chunks, takes new ones at its end and drops the
 * oldest, and the series taken from it. A series is a snapshot: it must keep its points while the
 * buffer is appended to, shortened or cleared. The points come from a ramp in which each one
 * encodes its own index, so a lost, repeated or moved point shows in a plain comparison.
 */
#include "samplebuffer.h"

#include <QtTest>

namespace {

QVector<QPointF> ramp(int from, int count)
{
    // y is the index and x is 1.25 times it, which a double holds exactly. ramp(7, 3) gives (8.75,
    // 7), (10, 8) and (11.25, 9).
    QVector<QPointF> points;
    for (int i = from; i < from + count; ++i)
        points.append(QPointF(i * 1.25, i));
    return points;
}

void appendAll(SampleBuffer &buffer, const QVector<QPointF> &points)
{
    for (const QPointF &point : points)
        buffer.append(point);
}

} // namespace

class tst_SampleBuffer : public QObject
{
    Q_OBJECT

private slots:
    void holdsWhatWasAppendedInOrder_data();
    void holdsWhatWasAppendedInOrder();
    void seriesStaysAsTakenWhileTheBufferGoesOn();
    void seriesOfAVectorReadsItsPoints();
};

void tst_SampleBuffer::holdsWhatWasAppendedInOrder_data()
{
    QTest::addColumn<int>("appended");
    QTest::addColumn<int>("dropped");
    const int chunk = SampleBuffer::ChunkPoints;
    QTest::newRow("nothing") << 0 << 0;
    QTest::newRow("within one chunk") << 100 << 10;
    QTest::newRow("a chunk exactly") << chunk << 0;
    QTest::newRow("drop up to a chunk's end") << 3 * chunk + 5 << chunk;
    // Starts the kept points 7 into the second chunk, leaving 2 * chunk - 2 of them, so reading
    // cannot assume that a series begins at a chunk's start.
    QTest::newRow("drop across chunks") << 3 * chunk + 5 << chunk + 7;
    QTest::newRow("drop all") << 2 * chunk << 2 * chunk;
    QTest::newRow("drop more than held") << 50 << 60;
}

void tst_SampleBuffer::holdsWhatWasAppendedInOrder()
{
    QFETCH(int, appended);
    QFETCH(int, dropped);
    SampleBuffer buffer;
    appendAll(buffer, ramp(0, appended));
    buffer.dropOldest(dropped);
    // Dropping more than is held empties the buffer: 50 appended and 60 dropped leave 0, not -10.
    const int kept = std::max(0, appended - dropped);
    QCOMPARE(buffer.size(), kept);
    QCOMPARE(buffer.toVector(), ramp(appended - kept, kept));
    QCOMPARE(buffer.series().toVector(), ramp(appended - kept, kept));
    // Read piece by piece through pointers, a series gives the same points, in pieces no
    // longer than a chunk.
    const PointSeries series = buffer.series();
    QVector<QPointF> pieces;
    for (int i = 0; i < series.size(); i += series.contiguousFrom(i)) {
        const int length = series.contiguousFrom(i);
        // This also protects the loop: a length of 0 would never move i forward.
        QVERIFY(length >= 1 && length <= SampleBuffer::ChunkPoints);
        const QPointF *piece = &series.at(i);
        for (int k = 0; k < length; ++k)
            pieces.append(piece[k]);
    }
    QCOMPARE(pieces, ramp(appended - kept, kept));
    // The buffer goes on after its last point.
    appendAll(buffer, ramp(appended, SampleBuffer::ChunkPoints + 1));
    // ChunkPoints + 1 new points are sure to cross a chunk's end, wherever the last one lay.
    QCOMPARE(buffer.toVector(), ramp(appended - kept, kept + SampleBuffer::ChunkPoints + 1));
}

void tst_SampleBuffer::seriesStaysAsTakenWhileTheBufferGoesOn()
{
    SampleBuffer buffer;
    const int held = 2 * SampleBuffer::ChunkPoints + 3;
    appendAll(buffer, ramp(0, held));
    const PointSeries series = buffer.series();

    appendAll(buffer, ramp(held, SampleBuffer::ChunkPoints));
    // Removes a whole chunk and one point of the next, all of which the series still has to show.
    buffer.dropOldest(SampleBuffer::ChunkPoints + 1);
    QCOMPARE(series.toVector(), ramp(0, held));
    buffer.clear();
    QVERIFY(buffer.isEmpty());
    appendAll(buffer, ramp(7, 3));
    QCOMPARE(series.size(), held);
    QCOMPARE(series.constFirst(), QPointF(0, 0));
    QCOMPARE(series.constLast(), QPointF((held - 1) * 1.25, held - 1));
    QCOMPARE(buffer.constFirst(), QPointF(7 * 1.25, 7));
}

void tst_SampleBuffer::seriesOfAVectorReadsItsPoints()
{
    QVector<QPointF> points = ramp(0, 5);
    const PointSeries series(points);
    // Writing to the vector must not reach the series, which keeps (0, 0) as its first point.
    points[0] = QPointF(-1, -1);
    QCOMPARE(series.toVector(), ramp(0, 5));
    QCOMPARE(series, PointSeries(ramp(0, 5)));
    QVERIFY(series != PointSeries(ramp(0, 4)));
    QVERIFY(PointSeries().isEmpty());
    QCOMPARE(series.contiguousFrom(1), 4); // one piece
    // Searches run over a series as over a vector.
    const auto after = std::upper_bound(series.cbegin(), series.cend(), 2.5,
                                        [](double t, const QPointF &p) { return t < p.x(); });
    // The x values are 0, 1.25, 2.5, 3.75 and 5; the first one greater than 2.5 is at index 3.
    QCOMPARE(int(after - series.cbegin()), 3);
}

QTEST_APPLESS_MAIN(tst_SampleBuffer)
#include "tst_samplebuffer.moc"
