/*
 * Waits until a serial port has data, fails or times out, or until a wake ends the wait. On Linux,
 * wait polls the port's descriptor together with an eventfd that wake writes to, and endsOnWake
 * decides whether that wake counts. Elsewhere, or without both descriptors, QSerialPort does the
 * waiting and wakes have no effect; canWake tells which case applies.
 */
#include "portwaiter.h"

#include <QSerialPort>

#include <algorithm>
#include <chrono>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#endif

namespace {

bool failed(const QSerialPort &port)
{
    const auto error = port.error();
    // A wait that runs out also sets an error, TimeoutError, which must not count as a failed
    // port.
    return error == QSerialPort::ReadError || error == QSerialPort::ResourceError
        || error == QSerialPort::WriteError;
}

PortWaiter::Outcome timedWait(QSerialPort &port, int ms)
{
    if (port.waitForReadyRead(ms))
        return PortWaiter::DataArrived;
    return failed(port) ? PortWaiter::PortFailed : PortWaiter::TimedOut;
}

} // namespace

PortWaiter::PortWaiter()
{
#ifdef Q_OS_LINUX
    // The counter keeps a wake sent before the wait begins, and being non-blocking, neither
    // reading nor writing it can stall.
    wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
#endif
}

PortWaiter::~PortWaiter()
{
#ifdef Q_OS_LINUX
    if (wakeFd >= 0)
        ::close(wakeFd);
#endif
}

void PortWaiter::wake()
{
#ifdef Q_OS_LINUX
    if (wakeFd >= 0) {
        const std::uint64_t one = 1;
        // Only a counter at its limit refuses, and then a wake is pending anyway.
        [[maybe_unused]] const ssize_t n = ::write(wakeFd, &one, sizeof one);
    }
#endif
}

bool PortWaiter::canWake(const QSerialPort &port) const
{
#ifdef Q_OS_LINUX
    return wakeFd >= 0 && port.handle() >= 0;
#else
    Q_UNUSED(port);
    return false;
#endif
}

PortWaiter::Outcome PortWaiter::wait(QSerialPort &port, std::chrono::microseconds timeout,
                                     const std::function<bool()> &endsOnWake)
{
    // Bytes already in QSerialPort's buffer have left the descriptor, so the poll would not report
    // them.
    if (port.bytesAvailable() > 0)
        return DataArrived;
    // Rounding up turns 1500 microseconds into 2 ms and keeps a short wait from becoming zero. Any
    // negative timeout means no limit.
    const int ms = timeout.count() < 0 ? -1 : int(std::chrono::ceil<std::chrono::milliseconds>(timeout).count());
#ifdef Q_OS_LINUX
    const int portFd = port.handle();
    if (wakeFd < 0 || portFd < 0)
        return timedWait(port, ms);

    using Clock = std::chrono::steady_clock;
    // The deadline is fixed once, so signals and wakes that do not count cannot stretch the wait.
    const Clock::time_point deadline = Clock::now() + std::max(timeout, std::chrono::microseconds::zero());
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now());
        const long long leftNs = left.count() > 0 ? left.count() : 0;
        const timespec timeout{static_cast<time_t>(leftNs / 1000000000), static_cast<long>(leftNs % 1000000000)};
        pollfd fds[2] = {{portFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        const int ready = ::ppoll(fds, 2, ms < 0 ? nullptr : &timeout, nullptr);
        if (ready < 0) {
            if (errno != EINTR)
                return timedWait(port, std::max<int>(0, int(leftNs / 1000000)));
            continue;
        }
        // The port is looked at before the wake, so data wins when both are ready.
        if (fds[0].revents) {
            // QSerialPort keeps its own buffer: let it do the reading.
            if (port.waitForReadyRead(0) || port.bytesAvailable() > 0)
                return DataArrived;
            if (failed(port) || (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)))
                return PortFailed;
        }
        if (fds[1].revents & POLLIN) {
            std::uint64_t count = 0;
            // Reading resets the counter, so several wakes merge into one and the next poll does
            // not return at once.
            [[maybe_unused]] const ssize_t n = ::read(wakeFd, &count, sizeof count);
            if (endsOnWake && endsOnWake())
                return Woken;
        }
        // The clock is checked as well because a wake makes ready nonzero, and a run of them could
        // otherwise outlast the deadline.
        if (ms >= 0 && (ready == 0 || Clock::now() >= deadline))
            return TimedOut;
    }
#else
    Q_UNUSED(endsOnWake);
    return timedWait(port, ms);
#endif
}
