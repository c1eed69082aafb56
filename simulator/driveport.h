#ifndef DRIVEPORT_H
#define DRIVEPORT_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <condition_variable>
#include <mutex>

// Steady-clock microseconds: the time base of every time the simulated drive records.
qint64 steadyNowUs();

// The drive's side of a pseudo-terminal, behind a link whose path stays the same when the
// pty is closed and opened again. Any thread may write or close: the descriptors and the
// time of the last write are under the port's own lock.
class DrivePort
{
public:
    // Opens a first pty.
    DrivePort();
    ~DrivePort();
    DrivePort(const DrivePort &) = delete;
    DrivePort &operator=(const DrivePort &) = delete;

    // A new pty behind the link.
    bool open();
    void close();
    bool isOpen() const;
    QString path() const;
    // The master side, for the server's poll; -1 while closed.
    int fd() const;
    // Waits until the port is closed, at most `boundMs`.
    void waitClosed(int boundMs);

    // Counts the ptys opened, so that bytes meant for one are never written onto the next.
    int connection() const;
    // Which part of a stream frame a write carries, if any.
    enum class FramePart { None, First, Middle, Last, Whole };
    // Writes onto the pty of `forConnection` only; drops the rest when nobody reads for a
    // long time, as a wire would.
    void write(const QByteArray &bytes, int forConnection, FramePart part = FramePart::None);
    // The stream frames on the line as the writes left them, in the same step as the writes,
    // so that the order of a moment and a write is told without a clock.
    struct StreamLine
    {
        bool frameGoingOut = false; // a frame's first write made and its last not yet
        qint64 framesEnded = 0;     // frames whose last write was made, since the port was made
    };
    StreamLine streamLine() const;
    // One write as it reached the pty, with the steady-clock microseconds it began.
    struct Sent
    {
        qint64 us = 0;
        QByteArray bytes;
    };
    // The newest writes, oldest first.
    QList<Sent> sent() const;
    // When the last write began; 0 while nothing was sent.
    qint64 lastSentUs() const;
    // The rate the program set the port to, where it is one of an RS-485 line's; 0 for
    // any other (the USB entry's) or while closed.
    int lineRate() const;

private:
    mutable std::mutex mutex;
    std::condition_variable closed;
    int master = -1;
    int slave = -1;
    qint64 lastWriteUs = 0;
    StreamLine stream;
    int opened = 0;
    QList<Sent> record;
    QString linkDir;
    QString linkPath;
};

#endif // DRIVEPORT_H
