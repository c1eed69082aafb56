#ifndef DRIVERECEIPTS_H
#define DRIVERECEIPTS_H

#include "simulateddrive.h"

#include <chrono>

// When each request reached the drive: the moment the drive's thread read the request's
// last byte off the pty, as the drive itself stamps it (no watcher thread whose wake-up
// would come late under load).
class DriveReceipts
{
public:
    explicit DriveReceipts(const SimulatedDrive &drive) : drive(drive) {}

    int count() const { return drive.requestCount(); }

    bool waitForCount(int wanted, int boundMs) const { return drive.waitForRequests(wanted, boundMs); }

    std::chrono::steady_clock::time_point at(int index) const
    {
        const qint64 us = drive.requestTimesUs().at(index);
        return std::chrono::steady_clock::time_point(std::chrono::microseconds(us));
    }

private:
    const SimulatedDrive &drive;
};

#endif // DRIVERECEIPTS_H
