#ifndef DRIVEMOTION_H
#define DRIVEMOTION_H

#include <QHash>
#include <QtGlobal>

#include <chrono>

// The simulated motor: what the virtual inputs, the jog settings and the position runs
// (a single move on the trigger input, or the cyclic two-segment run) make the absolute
// position PnF15 do. Nothing of the drive's inside is specified; this is simply plausible.
// It is worked out whenever the registers are looked at, not on a clock of its own.
class DriveMotion
{
public:
    using Clock = std::chrono::steady_clock;
    using Registers = QHash<quint16, quint16>;

    // The absolute position PnF15: two registers, high word first.
    static constexpr quint16 PositionRegister = 0x25EB;

    // Moves the position on to `now` under the inputs in force since the last call, then
    // takes the registers as they are for the time that follows.
    void advance(Registers &registers, Clock::time_point now);

private:
    double velocityFrom(const Registers &registers) const;
    // Runs the position program (a single move or the two-segment cycle) for `seconds`.
    void runProgram(const Registers &registers, double seconds);
    // Starts or stops the position program on what the registers now say.
    void followProgramInputs(const Registers &registers);
    // Towards the distance in the register pair `distance`, at the speed in `speed`.
    void startMove(const Registers &registers, quint16 distance, quint16 speed);
    void startSegment(const Registers &registers);

    enum class Program { None, SingleMove, Cycle };
    Program program = Program::None;
    bool paused = false;
    bool moving = false; // towards target; otherwise waiting out the segment's wait
    double target = 0;   // PUU
    double moveSpeed = 0; // PUU per second
    double waitLeft = 0;  // seconds
    int segment = 0;      // of the cycle: 0 or 1
    quint16 lastInputs = 0;

    bool started = false;
    Clock::time_point last;
    double position = 0; // PUU
    qint32 shownPosition = 0;
    double velocity = 0; // PUU per second
};

#endif // DRIVEMOTION_H
