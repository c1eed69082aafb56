#ifndef PTYPINGPONG_H
#define PTYPINGPONG_H

// A bare pty ping-pong: the limit of this machine for one request and its reply, with
// no protocol stack on either side. The benchmarks set the link's rates against it.
#include "modbusframe.h"
#include "rawpty.h"

#include <QByteArray>
#include <atomic>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace PtyPingPong {

constexpr int RequestChars = 8;
constexpr int ReplyChars = 9;

// Read two registers from 0x2060, and the drive's answer: two zero registers.
inline const QByteArray &request()
{
    static const QByteArray frame = QByteArray::fromHex("010320600002cfd5");
    return frame;
}

inline const QByteArray &reply()
{
    static const QByteArray frame = [] {
        QByteArray bytes = QByteArray::fromHex("01030400000000");
        appendCrc(bytes);
        return bytes;
    }();
    return frame;
}

// The other end of a bare pty: answers every 8 bytes with the reply, after the wire time
// of request and reply when paced.
class Echo
{
public:
    explicit Echo(int wireRate)
        : wireTime(wireRate > 0 ? std::chrono::nanoseconds((RequestChars + ReplyChars) * 10LL * 1000000000LL / wireRate)
                                : std::chrono::nanoseconds(0))
    {
        if (!openRawPty(&master, &slave))
            return;
        server = std::thread([this] { serve(); });
    }

    ~Echo()
    {
        stop = true;
        if (server.joinable())
            server.join();
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
    }

    Echo(const Echo &) = delete;
    Echo &operator=(const Echo &) = delete;

    int port() const { return slave; }

private:
    void serve()
    {
        char pending[64];
        int have = 0;
        while (!stop) {
            pollfd in{master, POLLIN, 0};
            if (::poll(&in, 1, 100) <= 0)
                continue;
            const ssize_t n = ::read(master, pending + have, sizeof pending - have);
            if (n <= 0)
                continue;
            have += static_cast<int>(n);
            while (have >= RequestChars) {
                have -= RequestChars;
                std::memmove(pending, pending + RequestChars, have);
                if (wireTime.count() > 0)
                    std::this_thread::sleep_for(wireTime);
                [[maybe_unused]] ssize_t w = ::write(master, reply().constData(), reply().size());
            }
        }
    }

    const std::chrono::nanoseconds wireTime;
    int master = -1;
    int slave = -1;
    std::atomic<bool> stop{false};
    std::thread server;
};

// One request and its whole reply on the program's end of the pty.
inline bool exchange(int fd)
{
    if (::write(fd, request().constData(), request().size()) != request().size())
        return false;
    char answer[32];
    int got = 0;
    while (got < reply().size()) {
        pollfd in{fd, POLLIN, 0};
        if (::poll(&in, 1, 1000) <= 0)
            return false;
        const ssize_t n = ::read(fd, answer + got, sizeof answer - got);
        if (n <= 0)
            return false;
        got += static_cast<int>(n);
    }
    return got == reply().size() && std::memcmp(answer, reply().constData(), got) == 0;
}

// Exchanges a second over `count` ping-pongs at `wireRate` (0: unpaced); 0 on a failure.
inline double rate(int wireRate, int count)
{
    Echo echo(wireRate);
    if (echo.port() < 0)
        return 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        if (!exchange(echo.port()))
            return 0;
    }
    return count / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace PtyPingPong

#endif // PTYPINGPONG_H
