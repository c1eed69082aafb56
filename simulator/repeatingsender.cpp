/*
 * Runs one worker thread that sends a copy of the current chunk and then waits out the interval;
 * repeat() replaces both under the mutex, and stop() ends and joins the thread.
 */
#include "repeatingsender.h"

#include <algorithm>
#include <chrono>
#include <utility>

RepeatingSender::RepeatingSender(Sender sender)
    : send(std::move(sender))
{
}

RepeatingSender::~RepeatingSender()
{
    stop();
}

void RepeatingSender::repeat(const QByteArray &bytes, int intervalMs)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        chunk = bytes;
        everyMs = std::max(1, intervalMs);
        if (!bytes.isEmpty() && !worker.joinable())
            worker = std::thread([this] { loop(); });
    }
    changed.notify_all();
}

void RepeatingSender::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    if (worker.joinable())
        worker.join();
}

void RepeatingSender::loop()
{
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopping) {
        if (chunk.isEmpty()) {
            changed.wait(lock);
            continue;
        }
        const QByteArray current = chunk;
        const int intervalMs = everyMs;
        // Sent without the lock, so that a slow send does not hold up repeat() or stop().
        lock.unlock();
        send(current);
        lock.lock();
        // Only stopping cuts this wait short; a new chunk waits for the old interval to pass.
        changed.wait_for(lock, std::chrono::milliseconds(intervalMs), [this] { return stopping; });
    }
}
