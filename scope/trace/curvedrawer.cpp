#include "curvedrawer.h"

#include "coveragecanvas.h"
#include "slicetrace.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <system_error>
#include <thread>

namespace {

// Points this many pixels beyond either end of a channel's time range are still stroked:
// an antialiased segment just outside the range can colour the column inside the clip.
constexpr double OutsideMarginPixels = 2.0;

// The index range of a rising buffer to stroke for the time range lo..hi: the points
// inside, with one more on either side.
void visibleRange(const PointSeries &points, double lo, double hi, int &first, int &last)
{
    const auto byTime = [](const QPointF &point, double time) { return point.x() < time; };
    const auto timeBefore = [](double time, const QPointF &point) { return time < point.x(); };
    const auto begin = std::lower_bound(points.cbegin(), points.cend(), lo, byTime);
    const auto end = std::upper_bound(begin, points.cend(), hi, timeBefore);
    first = std::max(0, int(begin - points.cbegin()) - 1);
    last = std::min(int(points.size()) - 1, int(end - points.cbegin()));
}

// A channel with more visible points than this many per pixel column is traced on a
// coverage canvas; one with fewer is stroked by the painter, point to point.
constexpr int DensePointsPerColumn = 4;
// Dense channels are traced on one thread while their visible points, with a quarter of
// the plot area's pixels, are fewer than this.
constexpr qint64 WorkWorthAThread = 100000;

struct ChannelTrace
{
    const PointSeries *points;
    TraceMapping mapping;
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
        if (isFinitePoint(point))
            mapped.append(point);
    }
    if (mapped.isEmpty())
        return;
    painter->setPen(QPen(trace.color, 1, Qt::SolidLine));
    painter->drawPolyline(mapped.constData(), mapped.size());
}

void traceChannel(CoverageCanvas &canvas, const QRect &clip, const ChannelTrace &trace)
{
    canvas.begin(clip);
    traceSlices(canvas, *trace.points, trace.first, trace.last, trace.mapping, trace.rising, clip.width());
}

// Runs `work` on this thread and on one helper, and returns when both are done. `work`
// takes its share of a common pool, so that one call alone does all of it: without a
// helper thread to be had, this thread does it all.
template <typename Work>
void onTwoThreads(const Work &work)
{
    std::thread helper;
    try {
        helper = std::thread(work);
    } catch (const std::system_error &) {
    }
    work();
    if (helper.joinable())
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
        std::atomic<int> nextHalf{0};
        onTwoThreads([&] {
            for (int half = nextHalf++; half < 2; half = nextHalf++) {
                const int from = half == 0 ? 0 : clip.width() / 2;
                const int to = half == 0 ? clip.width() / 2 : clip.width();
                for (int i = 0; i < traces.size(); ++i)
                    canvases[i].composite(bits, bytesPerLine, traces.at(i).color, from, to);
            }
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
        const PointSeries &points = it.value();
        const double minX = p.view.minX[k];
        const double maxX = p.view.maxX[k];
        const double minY = p.view.minY[k];
        const double maxY = p.view.maxY[k];
        const TraceMapping mapping{double(left), double(bottom), minX, minY, (right - left) / (maxX - minX),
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
