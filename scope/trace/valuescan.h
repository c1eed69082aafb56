#ifndef VALUESCAN_H
#define VALUESCAN_H

#include "samplebuffer.h"

// The lowest and highest of some values, each with the next one beside it: the next lowest
// and next highest belong to another point than the extreme's (they are equal when two
// points share it), and are infinite while only one point was seen.
struct ValueExtremes
{
    double low;
    double nextLow;
    double high;
    double nextHigh;
};

// The extremes of the values of `count` points of `points` from `from` on, and in `travel`
// the vertical distance travelled from each of them to the next. A range that holds no
// point, or not only points of the series, gives infinite extremes and no travel.
ValueExtremes scanValues(const PointSeries &points, int from, int count, double &travel);

// Whether scanValues() runs its two lanes in one vector register (GCC and Clang, unless
// VELMORIC_PLAIN_VALUE_SCAN is defined) or as two plain values.
bool valueScanInVectorRegisters();

#endif // VALUESCAN_H
