/*
 * Picks a transform length by binary search: 200 samples give 512.
 */
#include "fftsize.h"

#include <algorithm>

int fftLength(int count)
{
    const auto fit = std::lower_bound(fftSizeTable.begin(), fftSizeTable.end(), count);
    return fit == fftSizeTable.end() ? fftSizeTable.back() : *fit;
}
