#include "slicetrace.h"

#include "coveragecanvas.h"
#include "valuescan.h"

#include <QPair>
#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define CLEAR_UPPER_VECTOR_HALVES 1
#endif

namespace {

#ifdef CLEAR_UPPER_VECTOR_HALVES
__attribute__((target("avx"))) void zeroUpperHalves()
{
    _mm256_zeroupper();
}
#endif

// Qt's raster routines (the image fill among them) can return with the upper halves of
// the AVX registers in use; until they are cleared, every scalar floating-point
// instruction after them waits on those halves, which made the drawer's loops several
// times slower. They are cleared before each channel is traced.
void clearUpperVectorHalves()
{
#ifdef CLEAR_UPPER_VECTOR_HALVES
    static const bool hasAvx = __builtin_cpu_supports("avx");
    if (hasAvx)
        zeroUpperHalves();
#endif
}

// One slice of a pixel column: how many points fell into it, the first and last of them,
// the highest and lowest pixel rows, the next highest and next lowest (another point's),
// and the vertical distance travelled inside the slice.
struct Slice
{
    int count = 0;
    QPointF points[3]; // the points themselves while there are at most three
    QPointF first;
    QPointF last;
    double top = 0;
    double bottom = 0;
    double innerTop = 0;
    double innerBottom = 0;
    double travel = 0;
};

// Strokes a channel slice by slice on the canvas, as traceSlices() tells. The stroke
// before the newest is held back until it is known not to be the last, so that the
// trace's first and last stroke carry caps.
class SliceTracer
{
public:
    explicit SliceTracer(CoverageCanvas &canvas) : canvas(canvas) {}

    void add(const Slice &slice)
    {
        if (slice.count <= 3) {
            for (int i = 0; i < slice.count; ++i)
                lineTo(slice.points[i]);
            return;
        }
        if (slice.travel <= slice.bottom - slice.top + MonotonicSlack || slice.bottom - slice.top < 0.5) {
            lineTo(slice.first);
            lineTo(slice.last);
            return;
        }
        lineTo(slice.first);
        flushPending(false);
        layRun(slice);
        previous = slice.last;
        hasPrevious = true;
    }

    void finish() { flushPending(true); }

private:
    // A slice whose travel exceeds its height by at most this many pixels goes one way.
    static constexpr double MonotonicSlack = 0.5;

    // Above the next highest point only the highest point's own strokes cross: two, or one
    // when it ends the slice (the stroke beyond is drawn apart); so below the next lowest.
    // Spread over the slice's whole height, the average crossings would carry a lone spike's
    // reach into the neighbouring column, where its strokes hardly come.
    void layRun(const Slice &slice)
    {
        const auto endsTheSlice = [&slice](double y) { return slice.first.y() == y || slice.last.y() == y; };
        VerticalRun run{slice.top, slice.innerTop, slice.innerBottom, slice.bottom,
                        endsTheSlice(slice.top) ? 1.0f : 2.0f, 0, endsTheSlice(slice.bottom) ? 1.0f : 2.0f};
        const double inner = run.innerBottom - run.innerTop;
        const double innerTravel = slice.travel - run.topCrossings * (run.innerTop - run.top)
                                   - run.bottomCrossings * (run.bottom - run.innerBottom);
        if (inner > 0 && innerTravel > 0)
            run.crossings = float(innerTravel / inner);
        canvas.verticalRun((slice.first.x() + slice.last.x()) / 2, run);
    }

    void lineTo(const QPointF &point)
    {
        if (hasPrevious) {
            flushPending(false);
            pending = {previous, point};
            hasPending = true;
        }
        previous = point;
        hasPrevious = true;
    }

    // The stroke before the newest is drawn once it is known not to be the last; the
    // first and the last stroke of the trace carry caps.
    void flushPending(bool last)
    {
        if (!hasPending)
            return;
        canvas.segment(pending.first, pending.second, atStart, last);
        atStart = false;
        hasPending = false;
    }

    CoverageCanvas &canvas;
    QPointF previous;
    bool hasPrevious = false;
    QPair<QPointF, QPointF> pending;
    bool hasPending = false;
    bool atStart = true;
};


// The slice index of a pixel x; values far outside the image are clamped first.
qint64 sliceIndex(double px, int slices)
{
    const double clamped = std::max(-1e9, std::min(1e9, px * slices));
    const auto whole = static_cast<qint64>(clamped);
    return whole - (clamped < whole ? 1 : 0);
}

// The first index in from..end whose time lies beyond `time`. Samples are mostly evenly
// spaced, so the index is first guessed from `perUnit` (points per time unit) and then
// stepped to; a guess that is far off is settled by binary search. Guessing keeps the
// reads where the scan goes next: a search that leaps ahead stalls on every leap.
int endOfTime(const PointSeries &data, int from, int end, double time, double perUnit)
{
    const auto after = [&](int index) { return index >= end || data.at(index).x() > time; };
    const double guess = from + 1 + (time - data.at(from).x()) * perUnit;
    int index = int(std::max(double(from + 1), std::min(double(end), guess)));
    for (int step = 0; step < 8; ++step) {
        if (index > from + 1 && after(index - 1))
            --index;
        else if (!after(index))
            ++index;
        else
            return index;
    }
    return int(std::upper_bound(data.cbegin() + from, data.cbegin() + end, time,
                                [](double t, const QPointF &point) { return t < point.x(); })
               - data.cbegin());
}

// A rising buffer's points first..last, slice by slice: each slice's end is found by
// search and its points are scanned without mapping them.
void traceRising(SliceTracer &tracer, const PointSeries &data, int first, int last, const TraceMapping &m,
                 int slices)
{
    const double timeSpan = data[last].x() - data[first].x();
    const double perUnit = timeSpan > 0 ? (last - first) / timeSpan : 0;
    int i = first;
    while (i <= last) {
        const QPointF start = m.map(data[i]);
        if (!isFinitePoint(start)) {
            ++i;
            continue;
        }
        const double sliceEnd = double(sliceIndex(start.x(), slices) + 1) / slices;
        const double timeEnd = m.minX + (sliceEnd - m.left) / m.scaleX;
        const int end = std::max(endOfTime(data, i, last + 1, timeEnd, perUnit), i + 1);
        Slice slice;
        slice.count = end - i;
        if (slice.count <= 3) {
            int kept = 0;
            for (int j = i; j < end; ++j) {
                const QPointF point = m.map(data[j]);
                if (isFinitePoint(point))
                    slice.points[kept++] = point;
            }
            slice.count = kept;
        } else {
            double travel = 0;
            const ValueExtremes values = scanValues(data, i, end - i, travel);
            const double high = m.mapY(values.high);
            const double low = m.mapY(values.low);
            const double nextHigh = m.mapY(values.nextHigh);
            const double nextLow = m.mapY(values.nextLow);
            slice.first = start;
            slice.last = m.map(data[end - 1]);
            slice.top = std::min(high, low);
            slice.bottom = std::max(high, low);
            slice.innerTop = std::min(nextHigh, nextLow);
            slice.innerBottom = std::max(nextHigh, nextLow);
            slice.travel = travel * std::abs(m.scaleY);
            if (!isFinitePoint(slice.last) || !std::isfinite(slice.top) || !std::isfinite(slice.bottom)
                || !std::isfinite(slice.innerTop) || !std::isfinite(slice.innerBottom)
                || !std::isfinite(slice.travel)) {
                i = end;
                continue;
            }
        }
        tracer.add(slice);
        i = end;
    }
    tracer.finish();
}

// Any buffer's points first..last in their order, mapped one by one; consecutive points
// in one slice make one slice.
void traceInOrder(SliceTracer &tracer, const PointSeries &points, int first, int last, const TraceMapping &m,
                  int slices)
{
    Slice slice;
    qint64 index = 0;
    for (int i = first; i <= last; ++i) {
        const QPointF point = m.map(points.at(i));
        if (!isFinitePoint(point))
            continue;
        const qint64 at = sliceIndex(point.x(), slices);
        if (slice.count > 0 && at != index) {
            tracer.add(slice);
            slice = Slice();
        }
        index = at;
        if (slice.count == 0) {
            slice.first = point;
            slice.top = slice.bottom = point.y();
            slice.innerTop = std::numeric_limits<double>::infinity();
            slice.innerBottom = -std::numeric_limits<double>::infinity();
        } else {
            slice.travel += std::abs(point.y() - slice.last.y());
            slice.innerTop = std::min(slice.innerTop, std::max(slice.top, point.y()));
            slice.innerBottom = std::max(slice.innerBottom, std::min(slice.bottom, point.y()));
        }
        if (slice.count < 3)
            slice.points[slice.count] = point;
        slice.top = std::min(slice.top, point.y());
        slice.bottom = std::max(slice.bottom, point.y());
        slice.last = point;
        ++slice.count;
    }
    if (slice.count > 0)
        tracer.add(slice);
    tracer.finish();
}

// A run lays all of a slice's strokes at the slice's middle, while each stroke splits its
// coverage between the two columns nearest its own place: a slice a whole column wide would
// keep from both neighbours what its strokes give them. Half a column is narrow enough.
constexpr int FewestSlicesPerColumn = 2;

} // namespace

int slicesPerColumn(qint64 points, int columns)
{
    const qint64 perColumn = points / std::max(1, columns);
    int slices = FewestSlicesPerColumn;
    while (slices < 8 && perColumn >= 8 * slices)
        slices *= 2;
    return slices;
}

void traceSlices(CoverageCanvas &canvas, const PointSeries &points, int first, int last,
                 const TraceMapping &mapping, bool rising, int columns)
{
    clearUpperVectorHalves();
    SliceTracer tracer(canvas);
    const int slices = slicesPerColumn(last - first + 1, columns);
    if (rising && mapping.scaleX > 0)
        traceRising(tracer, points, first, last, mapping, slices);
    else
        traceInOrder(tracer, points, first, last, mapping, slices);
}
