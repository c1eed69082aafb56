#ifndef FFTSIZE_H
#define FFTSIZE_H

#include <array>

// The transform lengths offered, ascending; 256 is not among them.
constexpr std::array<int, 20> fftSizeTable = {
    2, 4, 8, 16, 32, 64, 128, 512, 1024, 2048, 4096, 8192, 16384, 32768, 65536,
    131072, 262144, 524288, 1048576, 2097152};

// The first table length that holds `count` samples; the last one when none does.
int fftLength(int count);

#endif // FFTSIZE_H
