#include "curvedrawer.h"

#include "coveragecanvas.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <thread>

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

// Points this many pixels beyond either end of a channel's time range are still stroked:
// an antialiased segment just outside the range can colour the column inside the clip.
constexpr double OutsideMarginPixels = 2.0;

struct Mapping
{
    double left;
    double bottom;
    double minX;
    double minY;
    double scaleX;
    double scaleY;

    QPointF map(const QPointF &point) const
    {
        return QPointF(left + (point.x() - minX) * scaleX, bottom - (point.y() - minY) * scaleY);
    }
};

bool isFinite(const QPointF &point)
{
    return std::isfinite(point.x()) && std::isfinite(point.y());
}

// The index range of a rising buffer to stroke for the time range lo..hi: the points
// inside, with one more on either side.
void visibleRange(const QVector<QPointF> &points, double lo, double hi, int &first, int &last)
{
    const auto byTime = [](const QPointF &point, double time) { return point.x() < time; };
    const auto timeBefore = [](double time, const QPointF &point) { return time < point.x(); };
    const auto begin = std::lower_bound(points.cbegin(), points.cend(), lo, byTime);
    const auto end = std::upper_bound(begin, points.cend(), hi, timeBefore);
    first = std::max(0, int(begin - points.cbegin()) - 1);
    last = std::min(int(points.size()) - 1, int(end - points.cbegin()));
}

// One slice of a pixel column: how many points fell into it, the first and last of them,
// the highest and lowest pixel rows and the vertical distance travelled inside the slice.
struct Slice
{
    int count = 0;
    QPointF points[3]; // the points themselves while there are at most three
    QPointF first;
    QPointF last;
    double top = 0;
    double bottom = 0;
    double travel = 0;
};

// Strokes a channel slice by slice on the canvas. Slices of up to three points are
// stroked point to point; a slice whose points go mainly one way is one stroke from its
// first to its last point; a slice that goes up and down is a vertical run over its rows
// with as many crossings as its travel makes on average.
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
        canvas.verticalRun((slice.first.x() + slice.last.x()) / 2, slice.top, slice.bottom,
                           float(slice.travel / (slice.bottom - slice.top)));
        previous = slice.last;
        hasPrevious = true;
    }

    void finish() { flushPending(true); }

private:
    // A slice whose travel exceeds its height by at most this many pixels goes one way.
    static constexpr double MonotonicSlack = 0.5;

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

// Slices per pixel column for `points` points over `columns` columns: about four points or
// more to a slice, at most eight slices a column.
int slicesPerColumn(qint64 points, int columns)
{
    const qint64 perColumn = points / std::max(1, columns);
    int slices = 1;
    while (slices < 8 && perColumn >= 8 * slices)
        slices *= 2;
    return slices;
}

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
int endOfTime(const QPointF *data, int from, int end, double time, double perUnit)
{
    const auto after = [&](int index) { return index >= end || data[index].x() > time; };
    const double guess = from + 1 + (time - data[from].x()) * perUnit;
    int index = int(std::max(double(from + 1), std::min(double(end), guess)));
    for (int step = 0; step < 8; ++step) {
        if (index > from + 1 && after(index - 1))
            --index;
        else if (!after(index))
            ++index;
        else
            return index;
    }
    return int(std::upper_bound(data + from, data + end, time,
                                [](double t, const QPointF &point) { return t < point.x(); })
               - data);
}

// The lowest and highest value of `count` points and the distance travelled between them,
// in two independent chains so that the additions overlap.
void scanValues(const QPointF *data, int count, double &low, double &high, double &travel)
{
    double low0 = data[0].y();
    double high0 = low0;
    double low1 = low0;
    double high1 = low0;
    double travel0 = 0;
    double travel1 = 0;
    double previous = low0;
    int j = 1;
    for (; j + 1 < count; j += 2) {
        const double y0 = data[j].y();
        const double y1 = data[j + 1].y();
        low0 = std::min(low0, y0);
        high0 = std::max(high0, y0);
        low1 = std::min(low1, y1);
        high1 = std::max(high1, y1);
        travel0 += std::abs(y0 - previous);
        travel1 += std::abs(y1 - y0);
        previous = y1;
    }
    if (j < count) {
        const double y = data[j].y();
        low0 = std::min(low0, y);
        high0 = std::max(high0, y);
        travel0 += std::abs(y - previous);
    }
    low = std::min(low0, low1);
    high = std::max(high0, high1);
    travel = travel0 + travel1;
}

// A rising buffer's points first..last, slice by slice: each slice's end is found by
// search and its points are scanned without mapping them.
void traceRising(SliceTracer &tracer, const QVector<QPointF> &points, int first, int last, const Mapping &m,
                 int slices)
{
    const QPointF *data = points.constData();
    const double timeSpan = data[last].x() - data[first].x();
    const double perUnit = timeSpan > 0 ? (last - first) / timeSpan : 0;
    int i = first;
    while (i <= last) {
        const QPointF start = m.map(data[i]);
        if (!isFinite(start)) {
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
                if (isFinite(point))
                    slice.points[kept++] = point;
            }
            slice.count = kept;
        } else {
            double low = 0;
            double high = 0;
            double travel = 0;
            scanValues(data + i, end - i, low, high, travel);
            const double a = m.bottom - (high - m.minY) * m.scaleY;
            const double b = m.bottom - (low - m.minY) * m.scaleY;
            slice.first = start;
            slice.last = m.map(data[end - 1]);
            slice.top = std::min(a, b);
            slice.bottom = std::max(a, b);
            slice.travel = travel * std::abs(m.scaleY);
            if (!isFinite(slice.last) || !std::isfinite(slice.top) || !std::isfinite(slice.bottom)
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
void traceInOrder(SliceTracer &tracer, const QVector<QPointF> &points, int first, int last, const Mapping &m,
                  int slices)
{
    Slice slice;
    qint64 index = 0;
    for (int i = first; i <= last; ++i) {
        const QPointF point = m.map(points.at(i));
        if (!isFinite(point))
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
        } else {
            slice.travel += std::abs(point.y() - slice.last.y());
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

// A channel with more visible points than this many per pixel column is traced on a
// coverage canvas; one with fewer is stroked by the painter, point to point.
constexpr int DensePointsPerColumn = 4;
// Dense channels are traced on one thread while their visible points, with a quarter of
// the plot area's pixels, are fewer than this.
constexpr qint64 WorkWorthAThread = 100000;

struct ChannelTrace
{
    const QVector<QPointF> *points;
    Mapping mapping;
    int first;
    int last;
    bool rising;
    QColor color;
    bool dense;
};

// Strokes the channel's points first..last as one polyline with the painter.
void strokePoints(QPainter *painter, const ChannelTrace &trace, QVector<QPointF> &mapped)
{
    mapped.clear();
    mapped.reserve(trace.last - trace.first + 1);
    for (int i = trace.first; i <= trace.last; ++i) {
        const QPointF point = trace.mapping.map(trace.points->at(i));
        if (isFinite(point))
            mapped.append(point);
    }
    if (mapped.isEmpty())
        return;
    painter->setPen(QPen(trace.color, 1, Qt::SolidLine));
    painter->drawPolyline(mapped.constData(), mapped.size());
}

void traceChannel(CoverageCanvas &canvas, const QRect &clip, const ChannelTrace &trace)
{
    clearUpperVectorHalves();
    canvas.begin(clip);
    SliceTracer tracer(canvas);
    const int slices = slicesPerColumn(trace.last - trace.first + 1, clip.width());
    if (trace.rising && trace.mapping.scaleX > 0)
        traceRising(tracer, *trace.points, trace.first, trace.last, trace.mapping, slices);
    else
        traceInOrder(tracer, *trace.points, trace.first, trace.last, trace.mapping, slices);
}

// Runs `work` on this thread and on one helper, and returns when both are done.
template <typename Work>
void onTwoThreads(const Work &work)
{
    std::thread helper(work);
    work();
    helper.join();
}

// Traces the dense channels on canvases of their own, two at a time. When every channel is
// dense they are laid over the image in channel order by two threads, each taking half of
// the columns; otherwise each is laid, or stroked by the painter, in channel order.
void drawTraces(QPainter *painter, QImage &image, const QRect &clip, const QVector<ChannelTrace> &traces)
{
    // Kept per drawing thread: their buffers are as large as the plot area.
    thread_local std::array<CoverageCanvas, 4> pool;
    // The helper must use this thread's canvases, not a thread-local set of its own.
    std::array<CoverageCanvas, 4> &canvases = pool;
    std::atomic<int> next{0};
    const auto trace = [&traces, &canvases, &next, &clip] {
        for (int i = next++; i < traces.size(); i = next++)
            if (traces.at(i).dense)
                traceChannel(canvases[i], clip, traces.at(i));
    };
    int dense = 0;
    qint64 densePoints = 0;
    for (const ChannelTrace &t : traces)
        if (t.dense) {
            ++dense;
            densePoints += t.last - t.first + 1;
        }
    // Starting a thread costs more than tracing a few thousand points or laying a small
    // image; the laying's work grows with the plot area.
    const bool twoThreads = densePoints + qint64(clip.width()) * clip.height() / 4 >= WorkWorthAThread;
    if (dense > 1 && twoThreads)
        onTwoThreads(trace);
    else
        trace();

    uchar *bits = image.bits();
    const qsizetype bytesPerLine = image.bytesPerLine();
    if (dense == traces.size() && twoThreads) {
        std::atomic<int> half{0};
        onTwoThreads([&] {
            const int from = half++ == 0 ? 0 : clip.width() / 2;
            const int to = from == 0 ? clip.width() / 2 : clip.width();
            for (int i = 0; i < traces.size(); ++i)
                canvases[i].composite(bits, bytesPerLine, traces.at(i).color, from, to);
        });
        return;
    }
    QVector<QPointF> mapped;
    for (int i = 0; i < traces.size(); ++i) {
        if (traces.at(i).dense)
            canvases[i].composite(bits, bytesPerLine, traces.at(i).color, 0, clip.width());
        else
            strokePoints(painter, traces.at(i), mapped);
    }
}

} // namespace

void drawCurves(QPainter *painter, const RenderParameters &p, const CurveDrawOptions &options)
{
    const int left = p.plotArea.left();
    const int top = p.plotArea.top();
    const int right = p.plotArea.right();
    const int bottom = p.plotArea.bottom();
    const QRect clip(QPoint(left + 1, top + 1), QPoint(right - 1, bottom - 1));
    if (clip.isEmpty())
        return;
    painter->setClipRect(clip);

    // The fast drawer writes straight into the painter's image.
    QPaintDevice *device = painter->device();
    QImage *image = device && device->devType() == QInternal::Image ? static_cast<QImage *>(device) : nullptr;
    const bool canTrace = options.reducePerColumn && image && image->format() == QImage::Format_ARGB32
                          && clip.left() >= 0 && clip.top() >= 0 && clip.right() < image->width()
                          && clip.bottom() < image->height();

    // The channels to draw, in ascending order, each with its mapping and index range.
    QVector<ChannelTrace> traces;
    for (auto it = p.curves.cbegin(); it != p.curves.cend(); ++it) {
        const int k = it.key();
        if (k < 0 || k > 3 || k >= p.channelVisible.size() || !p.channelVisible.at(k))
            continue;
        const QVector<QPointF> &points = it.value();
        const double minX = p.view.minX[k];
        const double maxX = p.view.maxX[k];
        const double minY = p.view.minY[k];
        const double maxY = p.view.maxY[k];
        const Mapping mapping{double(left), double(bottom), minX, minY, (right - left) / (maxX - minX),
                              (bottom - top) / (maxY - minY)};
        // A zero span has no mapping; an unbounded one none worth drawing.
        if (points.isEmpty() || !std::isfinite(mapping.scaleX) || !std::isfinite(mapping.scaleY)
            || mapping.scaleX == 0 || mapping.scaleY == 0 || !std::isfinite(minX) || !std::isfinite(minY))
            continue;

        ChannelTrace trace{&points, mapping, 0, int(points.size()) - 1, false, QColor(), false};
        trace.rising = k < p.curveRising.size() && p.curveRising.at(k);
        if (options.visibleRangeOnly && trace.rising) {
            const double margin = OutsideMarginPixels / std::abs(mapping.scaleX);
            visibleRange(points, std::min(minX, maxX) - margin, std::max(minX, maxX) + margin, trace.first,
                         trace.last);
        }
        trace.color = k < p.curveColors.size() ? p.curveColors.at(k) : QColor();
        trace.dense = canTrace && trace.last - trace.first + 1 > qint64(DensePointsPerColumn) * clip.width();
        traces.append(trace);
    }

    if (std::any_of(traces.cbegin(), traces.cend(), [](const ChannelTrace &t) { return t.dense; })) {
        drawTraces(painter, *image, clip, traces);
        return;
    }
    QVector<QPointF> mapped;
    for (const ChannelTrace &trace : qAsConst(traces))
        strokePoints(painter, trace, mapped);
}

QImage renderCurveImage(const RenderParameters &parameters, const CurveDrawOptions &options)
{
    QImage image(std::max(0, parameters.imageWidth), std::max(0, parameters.imageHeight), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    if (image.isNull())
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    drawCurves(&painter, parameters, options);
    return image;
}
