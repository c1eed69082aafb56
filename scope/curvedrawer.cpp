#include "curvedrawer.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace {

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

// floor() without a library call; values far outside the image are clamped first.
double sliceOf(double px)
{
    const double clamped = std::max(-1e9, std::min(1e9, px * ReductionSlicesPerPixel));
    const auto whole = static_cast<long long>(clamped);
    return double(whole - (clamped < whole ? 1 : 0));
}

// Appends a run's first point, its lowest and highest (by index, in time order) and its
// last point, each once.
void appendRun(QVector<QPointF> &out, const QPointF &first, const QPointF &low, int lowOrder,
               const QPointF &high, int highOrder, const QPointF &last, int lastOrder)
{
    out.append(first);
    int previous = 0;
    const bool lowFirst = lowOrder <= highOrder;
    for (int step = 0; step < 2; ++step) {
        const bool takeLow = (step == 0) == lowFirst;
        const int order = takeLow ? lowOrder : highOrder;
        if (order != previous) {
            out.append(takeLow ? low : high);
            previous = order;
        }
    }
    if (lastOrder != previous)
        out.append(last);
}

// A rising buffer's points first..last reduced slice by slice: each slice's index range is
// found by search and only its first, extreme and last points are mapped.
void reduceRising(QVector<QPointF> &out, const QVector<QPointF> &points, int first, int last,
                  const Mapping &m)
{
    const QPointF *data = points.constData();
    const auto timeBefore = [](double time, const QPointF &point) { return time < point.x(); };
    int i = first;
    while (i <= last) {
        const QPointF start = m.map(data[i]);
        if (!isFinite(start)) {
            ++i;
            continue;
        }
        const double sliceEnd = (sliceOf(start.x()) + 1) / ReductionSlicesPerPixel;
        const double timeEnd = m.minX + (sliceEnd - m.left) / m.scaleX;
        int end = int(std::upper_bound(data + i, data + last + 1, timeEnd, timeBefore) - data);
        end = std::max(end, i + 1);
        int low = i;
        int high = i;
        for (int j = i + 1; j < end; ++j) {
            const double y = data[j].y();
            if (y > data[low].y())
                low = j;
            if (y < data[high].y())
                high = j;
        }
        // A larger value is higher on screen: its pixel row is smaller.
        appendRun(out, start, m.map(data[low]), low - i, m.map(data[high]), high - i, m.map(data[end - 1]),
                  end - 1 - i);
        i = end;
    }
    // Points whose mapping is not finite are left out.
    out.erase(std::remove_if(out.begin(), out.end(), [](const QPointF &p) { return !isFinite(p); }), out.end());
}

// Collects the mapped points of one channel, each run of consecutive points in the same
// slice of a pixel column reduced to its first, lowest, highest and last point in time order.
class ColumnReducer
{
public:
    explicit ColumnReducer(QVector<QPointF> &out) : out(out) {}

    void add(const QPointF &point)
    {
        const double slice = sliceOf(point.x());
        if (count > 0 && slice == runSlice) {
            if (point.y() < run[Low].y()) {
                run[Low] = point;
                order[Low] = count;
            }
            if (point.y() > run[High].y()) {
                run[High] = point;
                order[High] = count;
            }
            run[Last] = point;
            order[Last] = count;
            ++count;
            return;
        }
        flush();
        runSlice = slice;
        for (int i = 0; i < 4; ++i) {
            run[i] = point;
            order[i] = 0;
        }
        count = 1;
    }

    void flush()
    {
        if (count == 0)
            return;
        appendRun(out, run[First], run[Low], order[Low], run[High], order[High], run[Last], order[Last]);
        count = 0;
    }

private:
    enum { First, Low, High, Last };
    QVector<QPointF> &out;
    QPointF run[4];
    int order[4] = {};
    int count = 0;
    double runSlice = 0;
};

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

    QVector<QPointF> mapped;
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

        int first = 0;
        int last = points.size() - 1;
        const bool rising = k < p.curveRising.size() && p.curveRising.at(k);
        if (options.visibleRangeOnly && rising) {
            const double margin = OutsideMarginPixels / std::abs(mapping.scaleX);
            visibleRange(points, std::min(minX, maxX) - margin, std::max(minX, maxX) + margin, first, last);
        }

        mapped.clear();
        const int slices = (right - left + 1) * ReductionSlicesPerPixel;
        const bool reduce = options.reducePerColumn && last - first + 1 > ReductionPointsPerSlice * slices;
        if (reduce && rising && mapping.scaleX > 0) {
            reduceRising(mapped, points, first, last, mapping);
        } else if (reduce) {
            ColumnReducer reducer(mapped);
            for (int i = first; i <= last; ++i) {
                const QPointF point = mapping.map(points.at(i));
                if (isFinite(point))
                    reducer.add(point);
            }
            reducer.flush();
        } else {
            mapped.reserve(last - first + 1);
            for (int i = first; i <= last; ++i) {
                const QPointF point = mapping.map(points.at(i));
                if (isFinite(point))
                    mapped.append(point);
            }
        }
        if (mapped.isEmpty())
            continue;
        const QColor color = k < p.curveColors.size() ? p.curveColors.at(k) : QColor();
        painter->setPen(QPen(color, 1, Qt::SolidLine));
        painter->drawPolyline(mapped.constData(), mapped.size());
    }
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
