#include "valuescan.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Vector extensions are a GCC and Clang feature; other compilers, and builds that define
// VELMORIC_PLAIN_VALUE_SCAN to compare both, take two plain lanes with the same results.
#if (defined(__GNUC__) || defined(__clang__)) && !defined(VELMORIC_PLAIN_VALUE_SCAN)
#define VALUE_SCAN_IN_VECTORS 1
#endif

namespace {

// Of single values, and of two side by side lane by lane: one instruction either way.
template <typename Value>
Value smaller(Value a, Value b)
{
    return a < b ? a : b;
}

template <typename Value>
Value larger(Value a, Value b)
{
    return a > b ? a : b;
}

#ifdef VALUE_SCAN_IN_VECTORS
// Two values in one register.
typedef double ValuePair __attribute__((vector_size(16)));
#else
struct ValuePair
{
    double lane[2];

    double operator[](int i) const { return lane[i]; }
};

ValuePair operator-(const ValuePair &a, const ValuePair &b)
{
    return {{a[0] - b[0], a[1] - b[1]}};
}

ValuePair operator-(const ValuePair &a)
{
    return {{-a[0], -a[1]}};
}

ValuePair &operator+=(ValuePair &a, const ValuePair &b)
{
    a.lane[0] += b[0];
    a.lane[1] += b[1];
    return a;
}

ValuePair smaller(ValuePair a, ValuePair b)
{
    return {{smaller(a[0], b[0]), smaller(a[1], b[1])}};
}

ValuePair larger(ValuePair a, ValuePair b)
{
    return {{larger(a[0], b[0]), larger(a[1], b[1])}};
}
#endif

// The extremes of values seen one by one, of single values or of two lanes side by side.
template <typename Value>
struct Extremes
{
    Value low;
    Value nextLow;
    Value high;
    Value nextHigh;

    void add(Value y)
    {
        nextLow = smaller(nextLow, larger(low, y));
        low = smaller(low, y);
        nextHigh = larger(nextHigh, smaller(high, y));
        high = larger(high, y);
    }

    void merge(const Extremes &other)
    {
        nextLow = smaller(smaller(nextLow, other.nextLow), larger(low, other.low));
        low = smaller(low, other.low);
        nextHigh = larger(larger(nextHigh, other.nextHigh), smaller(high, other.high));
        high = larger(high, other.high);
    }
};

} // namespace

// The even and the odd points are scanned side by side, so that one instruction serves
// both and the chains overlap: the next extremes, four operations a point, cost no more
// time than the extremes alone did. Each piece of storage is read through a pointer, one
// load a value, where an indexed read first finds the point's chunk.
ValueExtremes scanValues(const PointSeries &points, int from, int count, double &travel)
{
    constexpr double Infinity = std::numeric_limits<double>::infinity();
    if (count <= 0 || from < 0 || qint64(from) + count > points.size()) {
        travel = 0;
        return {Infinity, Infinity, -Infinity, -Infinity};
    }
    Extremes<ValuePair> pairs{{Infinity, Infinity}, {Infinity, Infinity}, {-Infinity, -Infinity},
                              {-Infinity, -Infinity}};
    ValuePair travels = {0, 0};
    double previous = points.at(from).y();
    Extremes<double> extremes{previous, Infinity, previous, -Infinity};
    double single = 0; // the travel of points scanned alone
    const int end = from + count;
    for (int i = from + 1; i < end;) {
        const int n = std::min(end - i, points.contiguousFrom(i));
        const QPointF *data = &points.at(i);
        int j = 0;
        for (; j + 1 < n; j += 2) {
            const ValuePair y = {data[j].y(), data[j + 1].y()};
            const ValuePair before = {previous, y[0]};
            pairs.add(y);
            const ValuePair step = y - before;
            travels += larger(step, -step);
            previous = y[1];
        }
        if (j < n) {
            const double y = data[j].y();
            extremes.add(y);
            single += std::abs(y - previous);
            previous = y;
        }
        i += n;
    }
    for (int lane = 0; lane < 2; ++lane)
        extremes.merge({pairs.low[lane], pairs.nextLow[lane], pairs.high[lane], pairs.nextHigh[lane]});
    travel = travels[0] + travels[1] + single;
    return {extremes.low, extremes.nextLow, extremes.high, extremes.nextHigh};
}

bool valueScanInVectorRegisters()
{
#ifdef VALUE_SCAN_IN_VECTORS
    return true;
#else
    return false;
#endif
}
