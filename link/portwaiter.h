#ifndef PORTWAITER_H
#define PORTWAITER_H

#include <chrono>
#include <functional>

class QSerialPort;

// Lets the link thread wait for the port's data and for a hand-off from another thread
// at the same time. QSerialPort's waits cannot be woken from outside, so on Linux the
// wait is a poll() on the port's descriptor together with an eventfd; on other systems
// it stays the port's timed wait, which a hand-off does not shorten.
class PortWaiter
{
public:
    enum Outcome {
        DataArrived, // the port has data buffered for reading
        Woken,       // a hand-off ended the wait
        TimedOut,    // nothing came within the wait
        PortFailed,  // the device is gone or unreadable: waiting again would spin
    };

    PortWaiter();
    ~PortWaiter();
    PortWaiter(const PortWaiter &) = delete;
    PortWaiter &operator=(const PortWaiter &) = delete;

    // From any thread: ends the wait in progress, or else the next one, when that wait's
    // `endsOnWake` agrees. Cheap enough to call for every hand-off.
    void wake();

    // Waits up to `timeout` for data; a negative `timeout` waits until data, a wake or a
    // failure, which only a wakeable wait may be asked for. Data already waiting is reported
    // at once, also when a wake is pending. A wake that `endsOnWake` refuses is consumed and
    // the wait goes on for the rest of its time. Where the port's own wait is used, the
    // time is rounded up to whole milliseconds.
    Outcome wait(QSerialPort &port, std::chrono::microseconds timeout, const std::function<bool()> &endsOnWake);

    // True when a wake ends a wait on this port; elsewhere a wait must be bounded.
    bool canWake(const QSerialPort &port) const;

private:
    int wakeFd = -1;
};

#endif // PORTWAITER_H
