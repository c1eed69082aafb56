/*
 * Shares the line between a thread that writes queued replies and callers that hold it for their
 * own bytes. One mutex guards the queue, the count of owed replies and the flags, and both sides
 * wait on one condition variable. The held flag stands for either kind of owner.
 */
#include "driveline.h"

#include <algorithm>
#include <chrono>

// The thread is the last member declared, so the mutex, queue and flags exist before it starts.
DriveLine::DriveLine(Writer writer)
    : write(std::move(writer))
    , writer([this] { writeReplies(); })
{
}

DriveLine::~DriveLine()
{
    // Without this the thread would wait on for replies and the join would never return.
    close();
    if (writer.joinable())
        writer.join();
}

void DriveLine::expectReply()
{
    std::lock_guard<std::mutex> lock(mutex);
    ++owed;
}

void DriveLine::queueReply(const QList<Piece> &pieces, int connection)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (owed > 0)
            --owed;
        const bool anyBytes = std::any_of(pieces.cbegin(), pieces.cend(), [](const Piece &p) { return !p.bytes.isEmpty(); });
        if (anyBytes && !closed)
            queued.append({pieces, connection});
    }
    changed.notify_all();
}

void DriveLine::dropQueued()
{
    std::lock_guard<std::mutex> lock(mutex);
    queued.clear();
}

void DriveLine::hold()
{
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return closed || (!held && queued.isEmpty() && owed == 0); });
    held = true;
}

void DriveLine::release()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        held = false;
    }
    changed.notify_all();
}

void DriveLine::close()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        closed = true;
        queued.clear();
    }
    changed.notify_all();
}

bool DriveLine::isClosed() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return closed;
}

void DriveLine::writeReplies()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return closed || (!held && !queued.isEmpty()); });
        if (closed)
            return;
        const Reply reply = queued.takeFirst();
        held = true;
        // Unlocked while sleeping and writing, so replies can still be queued; the held flag keeps
        // hold() waiting meanwhile.
        lock.unlock();
        for (const Piece &piece : reply.pieces) {
            if (piece.gapMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(piece.gapMs));
            if (!piece.bytes.isEmpty())
                write(piece.bytes, reply.connection);
        }
        lock.lock();
        held = false;
        changed.notify_all();
    }
}
