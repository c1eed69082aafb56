#ifndef DRIVERECEIPTS_H
#define DRIVERECEIPTS_H

#include "simulateddrive.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// Notes when each request reaches the drive. The drive signals its condition variable as
// soon as a request is complete, before it paces the wire, so this is the moment the link
// put the frame on the pty (plus a thread wake-up, some tens of microseconds).
class DriveReceipts
{
public:
    explicit DriveReceipts(const SimulatedDrive &drive)
        : drive(drive), watcher([this] { watch(); })
    {
    }

    ~DriveReceipts()
    {
        stop = true;
        watcher.join();
    }

    int count() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return static_cast<int>(times.size());
    }

    bool waitForCount(int wanted, int boundMs) const
    {
        std::unique_lock<std::mutex> lock(mutex);
        return grown.wait_for(lock, std::chrono::milliseconds(boundMs), [&] { return int(times.size()) >= wanted; });
    }

    std::chrono::steady_clock::time_point at(int index) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return times.at(static_cast<size_t>(index));
    }

private:
    void watch()
    {
        while (!stop) {
            const int seen = count();
            if (!drive.waitForRequests(seen + 1, 20))
                continue;
            const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
            const int total = drive.requestCount();
            {
                std::lock_guard<std::mutex> lock(mutex);
                while (int(times.size()) < total)
                    times.push_back(now);
            }
            grown.notify_all();
        }
    }

    const SimulatedDrive &drive;
    mutable std::mutex mutex;
    mutable std::condition_variable grown;
    std::vector<std::chrono::steady_clock::time_point> times;
    std::atomic<bool> stop{false};
    std::thread watcher;
};

#endif // DRIVERECEIPTS_H
