#ifndef GAINTUNINGTIMES_H
#define GAINTUNINGTIMES_H

// The gain tuning window's fixed times; tests shorten them.
struct GainTuningTimes
{
    int pollPauseMs = 300;          // between the end of one poll cycle and the next
    int notchWriteIntervalMs = 200; // between two notch block frames
    // How long a write may wait for its answer before the window says that it waits: a
    // capture that fills the RS-485 line holds it for seconds.
    int writeWaitNoticeMs = 300;
    // How long a read of the load or of a poll cycle may wait for its answer before the
    // window says that the values it shows are not live.
    int readWaitNoticeMs = 2000;
};

#endif // GAINTUNINGTIMES_H
