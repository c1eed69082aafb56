#ifndef PLOTTERTIMES_H
#define PLOTTERTIMES_H

// The trace widget's fixed times, in milliseconds; tests shorten them.
struct PlotterTimes
{
    int viewTickMs = 200; // the view follows the newest data five times a second
};

#endif // PLOTTERTIMES_H
