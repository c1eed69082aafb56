#ifndef DRIVELINE_H
#define DRIVELINE_H

#include <QByteArray>
#include <QList>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Who may write on the drive's side of the line, and when. Replies are queued and written
// in order by a thread of the line's own, so the request reader never waits for the line;
// bytes the drive sends unasked (a stream burst, a pushed chunk) hold the line for all
// their writes, and take it only when no reply is queued, owed or being written: a reply
// never lands inside a burst, and goes before the next one.
class DriveLine
{
public:
    // One write of a reply, after `gapMs` with the line held and silent.
    struct Piece
    {
        QByteArray bytes;
        int gapMs = 0;
    };
    // Paces and writes one piece onto the pty of `connection` (see DrivePort).
    using Writer = std::function<void(const QByteArray &bytes, int connection)>;

    explicit DriveLine(Writer writer);
    ~DriveLine();
    DriveLine(const DriveLine &) = delete;
    DriveLine &operator=(const DriveLine &) = delete;

    // A request has been read: whatever is sent unasked from now on waits for its reply.
    void expectReply();
    // The pieces of one reply, written one after another with nothing between them; ends
    // one expectation, if any. A reply with no bytes takes no line. `connection`: the pty
    // its request came on, the only one it may reach.
    void queueReply(const QList<Piece> &pieces, int connection);
    // Forgets the replies not yet written, as a port that closed would.
    void dropQueued();

    // Waits until the line is free and no reply is queued or owed, then holds it.
    void hold();
    void release();
    // Holds the line for as long as it lives.
    class Held
    {
    public:
        explicit Held(DriveLine &line)
            : line(line)
        {
            line.hold();
        }
        ~Held() { line.release(); }
        Held(const Held &) = delete;
        Held &operator=(const Held &) = delete;

    private:
        DriveLine &line;
    };

    // Ends the writing of replies; hold() returns at once from then on.
    void close();
    bool isClosed() const;

private:
    void writeReplies();

    Writer write;
    mutable std::mutex mutex;
    std::condition_variable changed;
    struct Reply
    {
        QList<Piece> pieces;
        int connection = 0;
    };
    QList<Reply> queued;
    int owed = 0;
    bool held = false;
    bool closed = false;
    std::thread writer;
};

#endif // DRIVELINE_H
