#ifndef DRIVEMOTION_H
#define DRIVEMOTION_H

#include <QHash>
#include <QtGlobal>

#include <chrono>

// The simulated motor: what the virtual inputs and the jog settings make the absolute
// position PnF15 do. Nothing of the drive's inside is specified; this is simply plausible.
// It is worked out whenever the registers are looked at, not on a clock of its own.
class DriveMotion
{
public:
    using Clock = std::chrono::steady_clock;
    using Registers = QHash<quint16, quint16>;

    // Moves the position on to `now` under the inputs in force since the last call, then
    // takes the registers as they are for the time that follows.
    void advance(Registers &registers, Clock::time_point now);

private:
    double velocityFrom(const Registers &registers) const;

    bool started = false;
    Clock::time_point last;
    double position = 0; // PUU
    qint32 shownPosition = 0;
    double velocity = 0; // PUU per second
};

#endif // DRIVEMOTION_H
