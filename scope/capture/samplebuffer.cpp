/*
 * Keeps points in shared chunks of 8192 and hands out read-only series of them without copying a
 * point. A series copies the chunk pointers and the place of the oldest point, so a later drop or
 * clear gives up only the buffer's own share. Appending writes past the last point held, where no
 * earlier series reads. Nothing here locks, so calls that change the buffer must not overlap each
 * other or series().
 */
#include "samplebuffer.h"

#include <algorithm>
#include <climits>

namespace {

// What a series of a buffer holds on to: the chunks it reads and their addresses.
struct ChunkSnapshot
{
    std::vector<std::shared_ptr<const void>> owners;
    std::vector<const QPointF *> addresses;
};

// What a series of a vector holds on to.
struct VectorSnapshot
{
    QVector<QPointF> points;
    // Serves as a chunk table of one entry: PointSeries::chunks points at this field.
    const QPointF *address;
};

} // namespace

PointSeries::PointSeries(const QVector<QPointF> &points)
{
    if (points.isEmpty())
        return;
    auto snapshot = std::make_shared<VectorSnapshot>();
    snapshot->points = points;
    snapshot->address = snapshot->points.constData();
    chunks = &snapshot->address;
    keep = snapshot;
    count = points.size();
    // One piece: every index falls into chunk 0.
    shift = 31;
    mask = INT_MAX;
}

QVector<QPointF> PointSeries::toVector() const
{
    QVector<QPointF> points;
    points.reserve(count);
    for (int i = 0; i < count; ++i)
        points.append(at(i));
    return points;
}

bool PointSeries::operator==(const PointSeries &other) const
{
    if (count != other.count)
        return false;
    for (int i = 0; i < count; ++i) {
        if (at(i) != other.at(i))
            return false;
    }
    return true;
}

void SampleBuffer::append(const QPointF &point)
{
    const int end = offset + count;
    // With offset 100 and count 8092, end is 8192: its low 13 bits are 0 and 8192 >> 13 is 1, so a
    // second chunk is added.
    if ((end & (ChunkPoints - 1)) == 0 && size_t(end >> ChunkShift) == chunks.size())
        chunks.push_back(std::make_shared<Chunk>());
    chunks[size_t(end >> ChunkShift)]->points[end & (ChunkPoints - 1)] = point;
    ++count;
}

void SampleBuffer::dropOldest(int n)
{
    if (n >= count) {
        clear();
        return;
    }
    if (n <= 0)
        return;
    offset += n;
    count -= n;
    // Offset 8000 and n 9000 give 17000: two whole chunks go and the offset becomes 616. As n <
    // count here, the chunk of the newest point stays.
    const int whole = offset >> ChunkShift;
    chunks.erase(chunks.begin(), chunks.begin() + whole);
    offset &= ChunkPoints - 1;
}

void SampleBuffer::clear()
{
    chunks.clear();
    offset = 0;
    count = 0;
}

PointSeries SampleBuffer::series() const
{
    PointSeries series;
    if (count == 0)
        return series;
    auto snapshot = std::make_shared<ChunkSnapshot>();
    snapshot->owners.reserve(chunks.size());
    snapshot->addresses.reserve(chunks.size());
    for (const std::shared_ptr<Chunk> &chunk : chunks) {
        snapshot->owners.push_back(chunk);
        snapshot->addresses.push_back(chunk->points);
    }
    series.chunks = snapshot->addresses.data();
    series.keep = snapshot;
    series.offset = offset;
    series.count = count;
    series.shift = ChunkShift;
    series.mask = ChunkPoints - 1;
    return series;
}

QVector<QPointF> SampleBuffer::toVector() const
{
    return series().toVector();
}
