#include "coveragecanvas.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace {

constexpr int CoverageSteps = 1024;
// The sideways extent up to which a steep stroke is split alike on all its rows.
constexpr double NarrowStroke = 0.25;
// Near a run's ends only the two sides of its outermost excursion cross: its outer rows
// take at most two crossings.
constexpr float TipCrossings = 2.0f;
constexpr int TipRows = 4;
// Full coverage makes the pixel opaque: 255 needs a density above ln 510.
constexpr float FullDensity = 6.3f;

// -ln(1 - coverage) for coverages 0..1 in 1/1024 steps.
const std::array<float, CoverageSteps + 1> &densityTable()
{
    static const std::array<float, CoverageSteps + 1> table = [] {
        std::array<float, CoverageSteps + 1> t{};
        for (int i = 0; i < CoverageSteps; ++i)
            t[i] = float(-std::log1p(-double(i) / CoverageSteps));
        t[CoverageSteps] = FullDensity;
        return t;
    }();
    return table;
}

float densityOf(double coverage)
{
    const int step = int(coverage * CoverageSteps + 0.5);
    return densityTable()[std::clamp(step, 0, CoverageSteps)];
}

constexpr int DensitySteps = 256;
constexpr float MaxDensity = 8.0f;
constexpr int AlphaTableSize = int(MaxDensity * DensitySteps) + 1;

// Alpha 0..255 for densities 0..8 in 1/256 steps.
const std::array<quint8, AlphaTableSize> &alphaTable()
{
    static const std::array<quint8, AlphaTableSize> table = [] {
        std::array<quint8, AlphaTableSize> t{};
        for (int i = 0; i < AlphaTableSize; ++i)
            t[i] = quint8(255.0 * (1.0 - std::exp(-double(i) / DensitySteps)) + 0.5);
        return t;
    }();
    return table;
}

// floor() as an int for values already known to lie near the clip.
int floorToInt(double value)
{
    const int whole = int(value);
    return whole - (value < whole ? 1 : 0);
}

// Source over, both colours not premultiplied.
QRgb blend(QRgb below, int red, int green, int blue, int alpha)
{
    const int belowAlpha = qAlpha(below);
    if (belowAlpha == 0 || alpha == 255)
        return qRgba(red, green, blue, alpha);
    const int belowShare = belowAlpha * (255 - alpha) / 255;
    const int outAlpha = alpha + belowShare;
    const auto channel = [&](int source, int under) { return (source * alpha + under * belowShare) / outAlpha; };
    return qRgba(channel(red, qRed(below)), channel(green, qGreen(below)), channel(blue, qBlue(below)), outAlpha);
}

} // namespace

void CoverageCanvas::begin(const QRect &area)
{
    clip = area;
    width = std::max(0, area.width());
    height = std::max(0, area.height());
    const int newStride = height + 1;
    const size_t size = size_t(width) * size_t(newStride);
    if (newStride != stride || steps.size() != size) {
        stride = newStride;
        steps.assign(size, 0.0f);
    } else {
        // Nothing is left over from an earlier channel that was never laid over an image.
        for (int x = 0; x < width; ++x)
            if (firstRow[x] <= lastRow[x])
                std::fill_n(steps.begin() + x * stride + firstRow[x], lastRow[x] - firstRow[x] + 2, 0.0f);
    }
    firstRow.assign(width, INT_MAX);
    lastRow.assign(width, INT_MIN);
}

void CoverageCanvas::add(int x, int y, float density)
{
    addRows(x, y, y, density);
}

void CoverageCanvas::addRows(int x, int top, int bottom, float density)
{
    x -= clip.left();
    top = std::max(top - clip.top(), 0);
    bottom = std::min(bottom - clip.top(), height - 1);
    // A density that is not a positive finite number would spoil the whole column's sum.
    if (unsigned(x) >= unsigned(width) || top > bottom || !(density > 0) || !std::isfinite(density))
        return;
    float *column = steps.data() + size_t(x) * stride;
    column[top] += density;
    column[bottom + 1] -= density;
    firstRow[x] = std::min(firstRow[x], top);
    lastRow[x] = std::max(lastRow[x], bottom);
}

void CoverageCanvas::verticalRun(double x, const VerticalRun &run)
{
    const double centre = x - 0.5;
    if (!(std::abs(centre) < 1e6))
        return;
    const int left = floorToInt(centre);
    const double right = centre - left;
    addRun(left, run, 1 - right, right);
}

void CoverageCanvas::addRun(int left, VerticalRun run, double leftWeight, double rightWeight)
{
    run.top = std::max(run.top, double(clip.top()));
    run.bottom = std::min(run.bottom, double(clip.bottom() + 1));
    if (!(run.top < run.bottom))
        return;
    run.innerTop = std::clamp(run.innerTop, run.top, run.bottom);
    run.innerBottom = std::clamp(run.innerBottom, run.innerTop, run.bottom);

    // The rows of the run's three parts, alike in both columns (counted from the clip's
    // top): the share of its first and last row that each covers, and the rows between.
    struct Part
    {
        int first;
        int last;
        double head;
        double foot;
        float crossings;
    };
    const int offset = clip.top();
    Part parts[3];
    int partCount = 0;
    const auto part = [&](double top, double bottom, float crossings) {
        if (!(top < bottom) || !(crossings > 0) || !std::isfinite(crossings))
            return;
        const int first = floorToInt(top);
        const int last = std::max(first, int(std::ceil(bottom)) - 1);
        parts[partCount++] = {first - offset, last - offset, first == last ? bottom - top : first + 1 - top,
                              bottom - last, crossings};
    };
    part(run.top, run.innerTop, run.topCrossings);
    part(run.innerTop, run.innerBottom, run.crossings);
    part(run.innerBottom, run.bottom, run.bottomCrossings);

    const int firstTouched = floorToInt(run.top) - offset;
    const int lastTouched = int(std::ceil(run.bottom)) - 1 - offset;
    for (int side = 0; side < 2; ++side) {
        const double weight = side == 0 ? leftWeight : rightWeight;
        const int x = left + side - clip.left();
        if (!(weight > 0) || unsigned(x) >= unsigned(width))
            continue;
        // The rows are inside the clip: the column's steps are written without checks.
        float *column = steps.data() + size_t(x) * stride;
        const auto addRows = [column](int top, int bottom, float density) {
            column[top] += density;
            column[bottom + 1] -= density;
        };
        const float full = densityOf(weight);
        for (int i = 0; i < partCount; ++i) {
            const Part &p = parts[i];
            // Near the ends of a part of more than two crossings, only the sides of its
            // outermost excursion cross. A density that is not a finite number would spoil
            // the whole column's sum.
            const float tip = std::min(p.crossings, TipCrossings);
            if (!std::isfinite(p.crossings * full))
                continue;
            addRows(p.first, p.first, tip * densityOf(weight * p.head));
            if (p.first == p.last)
                continue;
            addRows(p.last, p.last, tip * densityOf(weight * p.foot));
            const int inner = p.last - p.first - 1;
            if (inner <= 0)
                continue;
            const int tail = p.crossings > TipCrossings ? std::min(TipRows - 1, inner / 2) : 0;
            if (tail > 0) {
                addRows(p.first + 1, p.first + tail, tip * full);
                addRows(p.last - tail, p.last - 1, tip * full);
            }
            if (p.last - 1 - tail >= p.first + 1 + tail)
                addRows(p.first + 1 + tail, p.last - 1 - tail, p.crossings * full);
        }
        firstRow[x] = std::min(firstRow[x], firstTouched);
        lastRow[x] = std::max(lastRow[x], lastTouched);
    }
}

void CoverageCanvas::segment(QPointF from, QPointF to, bool capFrom, bool capTo)
{
    double dx = to.x() - from.x();
    double dy = to.y() - from.y();
    if (!std::isfinite(dx) || !std::isfinite(dy) || (dx == 0 && dy == 0))
        return;
    const bool flat = std::abs(dx) >= std::abs(dy);
    // Walk the major axis forwards.
    if ((flat && dx < 0) || (!flat && dy < 0)) {
        std::swap(from, to);
        std::swap(capFrom, capTo);
        dx = -dx;
        dy = -dy;
    }
    const double startMajor = flat ? from.x() : from.y();
    const double startMinor = flat ? from.y() : from.x();
    const double slope = flat ? dy / dx : dx / dy;
    const double lowEdge = flat ? clip.left() : clip.top();
    const double highEdge = flat ? clip.right() + 1 : clip.bottom() + 1;
    const double minorLow = (flat ? clip.top() : clip.left()) - 2.0;
    const double minorHigh = (flat ? clip.bottom() : clip.right()) + 2.0;
    const double a = std::max(startMajor - (capFrom ? 0.5 : 0), lowEdge);
    const double b = std::min((flat ? to.x() : to.y()) + (capTo ? 0.5 : 0), highEdge);
    if (!(a < b))
        return;

    // A steep stroke that moves less than a quarter pixel sideways has one split for all
    // rows: the split it would have at each row differs from it by at most an eighth.
    if (!flat && std::abs(dx) <= NarrowStroke) {
        const double x = (from.x() + to.x()) / 2 - 0.5;
        if (!(x > minorLow && x < minorHigh))
            return;
        const int left = floorToInt(x);
        const double right = x - left;
        addRun(left, VerticalRun{a, a, b, b, 0, 1, 0}, 1 - right, right);
        return;
    }

    const int first = floorToInt(a);
    const int last = int(std::ceil(b)) - 1;
    for (int major = first; major <= last; ++major) {
        const double share = std::min(b, major + 1.0) - std::max(a, double(major));
        // Across the stroke, its position one pixel on along the major axis decides the split.
        const double minor = startMinor + (major + 1.0 - startMajor) * slope - 0.5;
        if (!(minor > minorLow && minor < minorHigh))
            continue;
        const int low = floorToInt(minor);
        const double high = minor - low;
        const float lowDensity = densityOf((1 - high) * share);
        const float highDensity = densityOf(high * share);
        if (flat) {
            add(major, low, lowDensity);
            add(major, low + 1, highDensity);
        } else {
            add(low, major, lowDensity);
            add(low + 1, major, highDensity);
        }
    }
}

void CoverageCanvas::composite(QImage &image, const QColor &color)
{
    const bool fits = image.format() == QImage::Format_ARGB32 && clip.left() >= 0 && clip.top() >= 0
                      && image.width() >= clip.left() + width && image.height() >= clip.top() + height;
    if (fits)
        composite(image.bits(), image.bytesPerLine(), color, 0, width);
    else
        composite(nullptr, 0, color, 0, width);
}

void CoverageCanvas::composite(uchar *bits, qsizetype bytesPerLine, const QColor &color, int from, int to)
{
    const int red = color.red();
    const int green = color.green();
    const int blue = color.blue();
    const auto &alphas = alphaTable();
    from = std::max(from, 0);
    to = std::min(to, width);
    for (int x = from; x < to; ++x) {
        if (firstRow[x] > lastRow[x])
            continue;
        float *column = steps.data() + size_t(x) * stride;
        float density = 0;
        for (int y = firstRow[x]; y <= lastRow[x]; ++y) {
            density += column[y];
            column[y] = 0;
            if (!bits || density <= 0)
                continue;
            const int alpha = alphas[int(std::min(density, MaxDensity) * DensitySteps + 0.5f)];
            if (alpha == 0)
                continue;
            QRgb *pixel = reinterpret_cast<QRgb *>(bits + (clip.top() + y) * bytesPerLine) + clip.left() + x;
            *pixel = blend(*pixel, red, green, blue, alpha);
        }
        column[lastRow[x] + 1] = 0;
        firstRow[x] = INT_MAX;
        lastRow[x] = INT_MIN;
    }
}
