/*
 * Maps combo indexes to gain and notch modes and decides what each mode leaves to the user. The
 * notch questions all rest on one bit mask per mode, so a new adaptive mode needs its mask there.
 * No state is kept.
 */
#include "gaintuningmodes.h"

namespace {

constexpr int EveryFilter = 0b1111;

// The filters the drive tunes in a mode, one bit each, filter 1 in the lowest.
int adaptedFilters(NotchMode mode)
{
    switch (mode) {
    case NotchMode::Filter3Adaptive:
        return 0b0100;
    case NotchMode::Filters3And4Adaptive:
        return 0b1100;
    case NotchMode::Adaptive:
    case NotchMode::AdaptiveToo:
        return EveryFilter;
    case NotchMode::Manual:
    case NotchMode::Unfilled:
        break;
    }
    return 0;
}

} // namespace

int indexOfGainMode(GainMode mode)
{
    switch (mode) {
    case GainMode::Manual:
        return 0;
    case GainMode::RigidTable:
        return 1;
    default:
        return -1;
    }
}

GainMode gainModeOfIndex(int index)
{
    switch (index) {
    case 0:
        return GainMode::Manual;
    case 1:
        return GainMode::RigidTable;
    default:
        return GainMode::NoneChosen;
    }
}

QList<int> queuedGainWrites(GainMode mode)
{
    switch (mode) {
    case GainMode::Manual:
        return {0, 1, 2, 3, 4, 5, 6};
    case GainMode::RigidTable:
        // The inertia ratio and the two feed-forward values.
        return {0, 5, 6};
    case GainMode::Unfilled:
    case GainMode::NoneChosen:
        break;
    }
    return {};
}

NotchMode notchModeOfIndex(int index)
{
    if (index < 0 || index >= NotchModeCount)
        return NotchMode::Unfilled;
    // Relies on the modes being numbered without gaps in combo order: index 2 gives 10 + 2,
    // Filters3And4Adaptive.
    return static_cast<NotchMode>(static_cast<int>(NotchMode::Manual) + index);
}

bool driveAdaptsNotchFilter(NotchMode mode, int filter)
{
    // The range test comes first because a negative shift is undefined. For filter 3 in mode 12,
    // 0b1100 >> 2 leaves the lowest bit set.
    return filter >= 1 && filter <= 4 && (adaptedFilters(mode) >> (filter - 1)) & 1;
}

bool driveAdaptsEveryNotchFilter(NotchMode mode)
{
    return adaptedFilters(mode) == EveryFilter;
}

bool notchModeWritesFilters(NotchMode mode)
{
    // Unfilled has the same empty mask as Manual, so it needs its own test.
    return mode != NotchMode::Unfilled && !driveAdaptsEveryNotchFilter(mode);
}
