#ifndef SAMPLEBUFFER_H
#define SAMPLEBUFFER_H

#include <QPointF>
#include <QVector>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

// A read-only run of a channel's points that another thread may read while the buffer it
// came from grows and drops its oldest points: it keeps the storage it reads alive, and
// the buffer never writes where a series it handed out reads. Copies are cheap (shared).
class PointSeries
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = QPointF;
        using difference_type = int;
        using pointer = const QPointF *;
        using reference = const QPointF &;

        const_iterator() = default;
        const_iterator(const PointSeries *series, int index) : series(series), index(index) {}
        reference operator*() const { return series->at(index); }
        pointer operator->() const { return &series->at(index); }
        reference operator[](int n) const { return series->at(index + n); }
        const_iterator &operator++() { ++index; return *this; }
        const_iterator operator++(int) { const_iterator old = *this; ++index; return old; }
        const_iterator &operator--() { --index; return *this; }
        const_iterator operator--(int) { const_iterator old = *this; --index; return old; }
        const_iterator &operator+=(int n) { index += n; return *this; }
        const_iterator &operator-=(int n) { index -= n; return *this; }
        const_iterator operator+(int n) const { return const_iterator(series, index + n); }
        const_iterator operator-(int n) const { return const_iterator(series, index - n); }
        int operator-(const const_iterator &other) const { return index - other.index; }
        bool operator==(const const_iterator &other) const { return index == other.index; }
        bool operator!=(const const_iterator &other) const { return index != other.index; }
        bool operator<(const const_iterator &other) const { return index < other.index; }
        bool operator>(const const_iterator &other) const { return index > other.index; }
        bool operator<=(const const_iterator &other) const { return index <= other.index; }
        bool operator>=(const const_iterator &other) const { return index >= other.index; }

    private:
        const PointSeries *series = nullptr;
        int index = 0;
    };

    PointSeries() = default;
    // Shares the vector's points, without copying them.
    PointSeries(const QVector<QPointF> &points); // NOLINT: a vector is a series of one piece
    PointSeries(std::initializer_list<QPointF> points) : PointSeries(QVector<QPointF>(points)) {}

    int size() const { return count; }
    bool isEmpty() const { return count == 0; }
    const QPointF &at(int i) const
    {
        const int j = i + offset;
        return chunks[j >> shift][j & mask];
    }
    const QPointF &operator[](int i) const { return at(i); }
    // How many points from i (< size()) on lie side by side in memory, to be read through
    // &at(i) as an array.
    int contiguousFrom(int i) const
    {
        const qint64 inPiece = qint64(mask) - ((i + offset) & mask) + 1;
        return int(std::min(qint64(count - i), inPiece));
    }
    const QPointF &constFirst() const { return at(0); }
    const QPointF &constLast() const { return at(count - 1); }
    const_iterator cbegin() const { return const_iterator(this, 0); }
    const_iterator cend() const { return const_iterator(this, count); }
    const_iterator begin() const { return cbegin(); }
    const_iterator end() const { return cend(); }

    QVector<QPointF> toVector() const;
    bool operator==(const PointSeries &other) const;
    bool operator!=(const PointSeries &other) const { return !(*this == other); }

private:
    friend class SampleBuffer;

    // What keeps the pieces alive; the series reads through the raw pointers below.
    std::shared_ptr<const void> keep;
    const QPointF *const *chunks = nullptr;
    int offset = 0;
    int count = 0;
    int shift = 0;
    int mask = 0;
};

// A channel's sample buffer: points in fixed-size chunks that are filled in place and never
// moved, so appending never copies what is held, dropping the oldest points only lets go of
// whole chunks, and a series taken for the render thread is read without a copy.
class SampleBuffer
{
public:
    static constexpr int ChunkShift = 13;
    static constexpr int ChunkPoints = 1 << ChunkShift;

    int size() const { return count; }
    bool isEmpty() const { return count == 0; }
    const QPointF &at(int i) const
    {
        const int j = i + offset;
        return chunks[size_t(j >> ChunkShift)]->points[j & (ChunkPoints - 1)];
    }
    const QPointF &constFirst() const { return at(0); }
    const QPointF &constLast() const { return at(count - 1); }
    const QPointF &last() const { return constLast(); }

    void append(const QPointF &point);
    // Lets go of the oldest `n` points (all of them when n >= size()).
    void dropOldest(int n);
    void clear();

    // The points held now; later appends and drops leave it as it is.
    PointSeries series() const;
    QVector<QPointF> toVector() const;

private:
    struct Chunk
    {
        QPointF points[ChunkPoints];
    };
    std::vector<std::shared_ptr<Chunk>> chunks;
    int offset = 0; // of the oldest point in the first chunk
    int count = 0;
};

#endif // SAMPLEBUFFER_H
