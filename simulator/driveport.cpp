#include "driveport.h"

#include "rawpty.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// How long a write may wait for the program to read before the rest is dropped, as a
// wire would drop it. Far above any scheduling delay of a loaded machine, so a program
// that is reading never loses bytes; only one that has closed the port does.
constexpr int WriteBoundMs = 3000;
// Writes kept in the record: a few minutes of a stream, bounded for the long tests.
constexpr int SentKept = 20000;

std::atomic<int> instanceCounter{0};

} // namespace

qint64 steadyNowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

DrivePort::DrivePort()
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/velmoric-drive-XXXXXX"));
    dir.setAutoRemove(false);
    linkDir = dir.path();
    linkPath = QStringLiteral("%1/ttyHZ%2_%3").arg(linkDir).arg(::getpid()).arg(instanceCounter++);
    open();
}

DrivePort::~DrivePort()
{
    close();
    QDir(linkDir).removeRecursively();
}

bool DrivePort::open()
{
    int newMaster = -1;
    int newSlave = -1;
    if (!openRawPty(&newMaster, &newSlave))
        return false;
    ::fcntl(newMaster, F_SETFL, ::fcntl(newMaster, F_GETFL) | O_NONBLOCK);

    const QString ttyName = QString::fromLocal8Bit(::ttyname(newSlave));
    QFile::remove(linkPath);
    QFile::link(ttyName, linkPath);

    std::lock_guard<std::mutex> lock(mutex);
    ++opened;
    master = newMaster;
    // Holding the slave open keeps the master from seeing a hang-up between the program's opens.
    slave = newSlave;
    return true;
}

void DrivePort::close()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
        master = slave = -1;
        QFile::remove(linkPath);
    }
    closed.notify_all();
}

bool DrivePort::isOpen() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return master >= 0;
}

QString DrivePort::path() const
{
    return linkPath;
}

int DrivePort::fd() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return master;
}

void DrivePort::waitClosed(int boundMs)
{
    std::unique_lock<std::mutex> lock(mutex);
    closed.wait_for(lock, std::chrono::milliseconds(boundMs), [this] { return master < 0; });
}

int DrivePort::connection() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return opened;
}

void DrivePort::write(const QByteArray &bytes, int forConnection, FramePart part)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (master < 0 || forConnection != opened || bytes.isEmpty())
        return;
    // Under the lock with the write itself: whoever asks streamLine() after the program could
    // read these bytes is told what they did to the line.
    stream.frameGoingOut = part == FramePart::First || part == FramePart::Middle;
    if (part == FramePart::Last || part == FramePart::Whole)
        ++stream.framesEnded;
    record.append({steadyNowUs(), bytes});
    if (record.size() > SentKept)
        record.removeFirst();
    int offset = 0;
    while (master >= 0 && offset < bytes.size()) {
        // Taken before the write: the program may read the bytes before write() returns,
        // and a silence must never be measured shorter than it was.
        const qint64 writeStartUs = steadyNowUs();
        const ssize_t n = ::write(master, bytes.constData() + offset, static_cast<size_t>(bytes.size() - offset));
        if (n > 0) {
            offset += static_cast<int>(n);
            lastWriteUs = writeStartUs;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd out{master, POLLOUT, 0};
            if (::poll(&out, 1, WriteBoundMs) <= 0)
                return; // nobody reads: drop the rest, as a wire would
        } else {
            return;
        }
    }
}

DrivePort::StreamLine DrivePort::streamLine() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return stream;
}

QList<DrivePort::Sent> DrivePort::sent() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return record;
}

qint64 DrivePort::lastSentUs() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return lastWriteUs;
}

int DrivePort::lineRate() const
{
    std::lock_guard<std::mutex> lock(mutex);
    termios settings{};
    if (slave < 0 || ::tcgetattr(slave, &settings) != 0)
        return 0;
    switch (::cfgetospeed(&settings)) {
    case B9600:
        return 9600;
    case B19200:
        return 19200;
    case B38400:
        return 38400;
    case B57600:
        return 57600;
    case B115200:
        return 115200;
    default:
        return 0;
    }
}
