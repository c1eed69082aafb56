/*
 * Turns cursor pixels into readout differences, keeps cursors inside the plot and finds or
 * summarises samples by time. The functions keep no state. Times are compared after truncation to
 * whole units, and the rising flag decides whether a search starts by halves or walks from the
 * first sample; passing it for a buffer that does not rise breaks the search.
 */
#include "measurement.h"

#include <QString>
#include <algorithm>
#include <cmath>

double cursorTimeDifferenceMs(const ZoomRecord &view, int channel, double x1, double x2, int width)
{
    // Ten time units make a millisecond, so 250 units read as 25 ms.
    return clampToFinite((x2 - x1) * timePerPixel(view, channel, width)) / 10;
}

double cursorValueDifference(const ZoomRecord &view, int channel, double y1, double y2, int height)
{
    // Pixel rows grow downwards and values upwards, so y1 comes first.
    return clampToFinite((y1 - y2) * valuePerPixel(view, channel, height));
}

double dragXCursor(double pointerX, int width)
{
    if (pointerX >= width - PlotMargin)
        return width - PlotMargin;
    if (pointerX <= PlotMargin)
        return PlotMargin;
    return pointerX;
}

double dragYCursor(double pointerY, int height)
{
    // The far bound is one pixel inside the margin: a pointer exactly on it moves up by one.
    if (pointerY >= height - PlotMargin)
        return height - PlotMargin - 1;
    if (pointerY <= PlotMargin)
        return PlotMargin;
    return pointerY;
}

double dropY2Cursor(double pointerY, int height)
{
    if (pointerY >= height - PlotMargin + 1)
        return height - PlotMargin - 1;
    if (pointerY <= PlotMargin - 1)
        return PlotMargin;
    return pointerY;
}

double cursorRatio(double position, int extent)
{
    // The test also keeps the divisor above 0 for a widget no larger than its two margins.
    return extent > 2 * PlotMargin ? (position - PlotMargin) / (extent - 2 * PlotMargin) : 0.0;
}

namespace {

// Whole time units compared as doubles: the same as an integer conversion for every time a
// buffer holds, and defined for any view the user scrolls to.
double wholeUnits(double t)
{
    // Truncation goes towards zero, so 12.9 becomes 12, and both -0.4 and 0.7 become 0.
    return std::trunc(t);
}

// The first sample whose whole time is at least `whole`; by halves for a rising buffer.
int firstAtOrAfter(const PointSeries &samples, double whole, bool rising)
{
    if (rising) {
        const auto it = std::partition_point(samples.cbegin(), samples.cend(), [whole](const QPointF &p) {
            return wholeUnits(p.x()) < whole;
        });
        return int(it - samples.cbegin());
    }
    return -1;
}

} // namespace

int sampleAtTime(const PointSeries &samples, double t, bool rising)
{
    const double whole = wholeUnits(t);
    if (rising) {
        const int i = firstAtOrAfter(samples, whole, true);
        // The search may end past the last sample, so the index is tested first. With times 10.2,
        // 10.8 and 12.1, t = 10.9 gives index 0; t = 11.5 lands on index 2, whose 12 is not 11,
        // and gives -1.
        return i < samples.size() && wholeUnits(samples.at(i).x()) == whole ? i : -1;
    }
    for (int i = 0; i < samples.size(); ++i) {
        if (wholeUnits(samples.at(i).x()) == whole)
            return i;
    }
    return -1;
}

int sampleWithValue(const PointSeries &samples, double value)
{
    for (int i = 0; i < samples.size(); ++i) {
        if (samples.at(i).y() == value)
            return i;
    }
    return -1;
}

QVector<double> valuesBetween(const PointSeries &samples, double t1, double t2, bool rising)
{
    const double a = wholeUnits(t1);
    const double b = wholeUnits(t2);
    QVector<double> values;
    for (int i = rising ? firstAtOrAfter(samples, a, true) : 0; i < samples.size(); ++i) {
        const double x = wholeUnits(samples.at(i).x());
        // In a buffer that does not rise, this also drops later samples that would lie in range:
        // times 5, 30, 10 between 0 and 20 give the first alone.
        if (x > b)
            break;
        if (x >= a)
            values.append(samples.at(i).y());
    }
    return values;
}

bool sectionStatistics(const PointSeries &samples, double t1, double t2, bool rising,
                       SectionStatistics &statistics)
{
    const double a = wholeUnits(t1);
    const double b = wholeUnits(t2);
    // The same walk as in valuesBetween, without building a vector.
    int i = rising ? firstAtOrAfter(samples, a, true) : 0;
    int count = 0;
    double low = 0;
    double high = 0;
    double sum = 0;
    for (; i < samples.size(); ++i) {
        const QPointF &p = samples.at(i);
        const double x = wholeUnits(p.x());
        if (x > b)
            break;
        if (x < a)
            continue;
        if (count == 0) {
            // Seeded from the first sample, as starting from 0 would give a wrong minimum for
            // values all above 0.
            low = high = p.y();
        } else {
            low = std::min(low, p.y());
            high = std::max(high, p.y());
        }
        sum += p.y();
        ++count;
    }
    // The caller's statistics stay untouched when nothing was found.
    if (count == 0)
        return false;
    statistics.min = low;
    statistics.max = high;
    statistics.average = roundedTo(sum / count, 3);
    return true;
}

QPointF probeBoxOrigin(double x, double y, int width, int height)
{
    // In an 800 x 400 widget a click at (600, 300) is past 550 and 270, so the origin becomes
    // (345, 220).
    return QPointF(x <= width - 250 ? x : x - 255, y <= height - 130 ? y : y - 80);
}

bool probeInside(double x, double y, int width, int height)
{
    return x >= PlotMargin && x <= width - PlotMargin && y >= PlotMargin && y <= height - PlotMargin;
}

double roundedTo(double value, int decimals)
{
    // Rounding goes through decimal text: 2.34567 with 3 decimals comes back as 2.346.
    return QString::number(value, 'f', decimals).toDouble();
}
