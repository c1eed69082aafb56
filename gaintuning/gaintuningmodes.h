#ifndef GAINTUNINGMODES_H
#define GAINTUNINGMODES_H

#include <QList>

// The gain adjustment mode as the window keeps it: none until the mode combo is filled,
// then the combo's choice.
enum class GainMode {
    Unfilled = 0,
    NoneChosen = 1, // the combo shows no mode
    Manual = 2,     // "0 : Manual adjustment": the user types the loop gains
    RigidTable = 3  // "1 : Rigid table": the rigidity grade brings them
};

// The mode of a gain mode combo index: 0 manual, 1 rigid table, anything else none.
GainMode gainModeOfIndex(int index);
// The combo index of a mode; -1 (no selection) for none.
int indexOfGainMode(GainMode mode);
// The gain writes (write indexes 0 to 6) that "==>" queues in a mode; in rigid-table mode
// the grade, written at once, stands for the four loop gains. None without a mode.
QList<int> queuedGainWrites(GainMode mode);

// The adaptive notch mode as the window keeps it: 10 plus the index of the mode (Pn-662).
enum class NotchMode {
    Unfilled = 0,
    Manual = 10,             // the user sets all four filters
    Filter3Adaptive = 11,    // the drive tunes filter 3
    Filters3And4Adaptive = 12,
    Adaptive = 13,           // the drive tunes all four
    AdaptiveToo = 14         // reads the same as 13 apart from its number
};
constexpr int NotchModeCount = 5;

// The mode of a notch mode combo index 0 to 4; Unfilled for any other index.
NotchMode notchModeOfIndex(int index);
// Whether the drive tunes notch filter 1 to 4 by itself in a mode, so that the user does
// not set it. Unfilled adapts none.
bool driveAdaptsNotchFilter(NotchMode mode, int filter);
// Whether the drive tunes every filter, leaving "==>" nothing to write.
bool driveAdaptsEveryNotchFilter(NotchMode mode);
// Whether "==>" writes the filters the user sets in a mode.
bool notchModeWritesFilters(NotchMode mode);

#endif // GAINTUNINGMODES_H
