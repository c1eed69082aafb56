#ifndef GAINTUNINGTIMES_H
#define GAINTUNINGTIMES_H

// The gain tuning window's fixed times; tests shorten them.
struct GainTuningTimes
{
    int pollPauseMs = 300;          // between the end of one poll cycle and the next
    int notchWriteIntervalMs = 200; // between two notch block frames
};

#endif // GAINTUNINGTIMES_H
