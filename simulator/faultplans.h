#ifndef FAULTPLANS_H
#define FAULTPLANS_H

#include <QByteArray>
#include <QHash>

// What the simulated drive does with a request instead of simply answering it.
enum class DriveFault {
    None,
    Silent,         // no reply
    BadCrc,         // the reply with its last CRC byte spoiled
    SplitReply,     // the reply in two writes with a gap (faultMs, default 2 ms)
    DelayReply,     // the reply after faultMs; the drive reads nothing meanwhile
    DelayEachCopy,  // the reply faultMs after its request was read; the drive reads on meanwhile,
                    // so copies of a request written again are each answered on their own time
    Garbage,        // bytes that make no frame instead of the reply
    ExceptionReply, // an exception reply with exceptionCode
    ScopeChunk,     // a chunk that begins 01 14 instead of the reply
    Vanish,         // the drive closes its side of the pty
    StrayFirst,     // the stray bytes (setStray), then after faultMs the reply
    Duplicate,      // the reply, then after faultMs (default 2 ms) the same reply again
};

// The faults planned for the coming requests: one general plan and plans for single
// register addresses, each for a number of requests or until cleared. Not locked: the
// drive holds its mutex around every call.
class FaultPlans
{
public:
    struct Plan {
        DriveFault fault = DriveFault::None;
        int times = 0; // negative: until cleared
        int faultMs = 0;
        quint8 exceptionCode = 0;
    };

    void set(const Plan &plan);
    // A plan for an address goes before the general one.
    void setFor(quint16 address, const Plan &plan);
    void clear();
    // The plan for a request whose register field is `address`, used up by one request.
    Plan take(quint16 address);

    void setStray(const QByteArray &bytes);
    QByteArray stray() const;

private:
    Plan general;
    QHash<quint16, Plan> forAddress;
    QByteArray strayBytes;
};

#endif // FAULTPLANS_H
