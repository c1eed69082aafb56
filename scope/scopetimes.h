#ifndef SCOPETIMES_H
#define SCOPETIMES_H

// The scope window's fixed times; tests shorten them.
struct ScopeTimes
{
    // From the end of reading a record file back to the stop that ends the reading.
    int readFinishStopMs = 100;
};

#endif // SCOPETIMES_H
