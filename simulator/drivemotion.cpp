/*
 * Simulates a motor by bringing its position up to date each time advance() is called. The time
 * since the previous call is first spent under the old velocity and program, and only then are the
 * registers read for the time to come. Jogging acts through a constant velocity, while the
 * position program moves towards a target and, in the cycle, waits between segments. The position
 * goes back into the registers as a rounded 32-bit number.
 */
#include "drivemotion.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr quint16 JogSpeed = 0x2007;      // Pn-007, tenths of an rpm
constexpr quint16 JogEnable = 0x200B;     // Pn-011
constexpr quint16 InputSource = 0x20C8;   // Pn-200
constexpr quint16 VirtualInputs = 0x20CA; // Pn-202
constexpr quint16 PositionHigh = DriveMotion::PositionRegister;
constexpr quint16 PositionLow = PositionHigh + 1;

constexpr quint16 MoveDistance = 0x213A;   // Pn-314, two registers
constexpr quint16 MoveSpeed = 0x213C;      // Pn-316, tenths of an rpm
constexpr quint16 CommandSource = 0x212C;  // Pn-300, source in its ones digit
constexpr quint16 CycleMode = 0x23E8;      // Pn-A00
constexpr quint16 SegmentCount = 0x23E9;   // Pn-A01
// Per segment: distance (two registers), speed (tenths of an rpm), wait (two registers, ms).
constexpr quint16 SegmentDistance[] = {0x23EC, 0x23F2};
constexpr quint16 SegmentSpeed[] = {0x23EE, 0x23F4};
constexpr quint16 SegmentWait[] = {0x23F0, 0x23F6};

constexpr quint16 OnesDigit = 0x000F;
constexpr quint16 SingleMoveSource = 1;
constexpr quint16 SegmentSource = 2;
constexpr quint16 CyclicRun = 1;
constexpr quint16 TwoSegments = 2;
constexpr quint16 TriggerBit = 0x0400;
constexpr quint16 ServoOnOnly = 0x0001;
// A cycle of zero distances and waits takes no time; this bounds the work per look.
constexpr int MaxProgramSteps = 1000;

constexpr quint16 ServoOnBit = 0x0001;
constexpr quint16 ForwardJogBit = 0x0100;
constexpr quint16 ReverseJogBit = 0x0200;
constexpr double PuuPerRevolution = 10000.0;

// Joins two registers, high word first, and reads them as two's complement: 0xFFFF and 0xFFFE give
// -2. A register that is absent counts as 0.
qint32 signed32(const DriveMotion::Registers &registers, quint16 high)
{
    return static_cast<qint32>((static_cast<quint32>(registers.value(high)) << 16) | registers.value(high + 1));
}

double puuPerSecond(quint16 tenthsOfRpm)
{
    // A setting of 600 is 60 rpm, one revolution per second, and so 10000 PUU per second.
    return tenthsOfRpm / 10.0 / 60.0 * PuuPerRevolution;
}

bool servoOn(const DriveMotion::Registers &registers)
{
    return (registers.value(InputSource) & ServoOnBit) && (registers.value(VirtualInputs) & ServoOnBit);
}

} // namespace

double DriveMotion::velocityFrom(const Registers &registers) const
{
    if (!servoOn(registers) || registers.value(JogEnable) != 1)
        return 0;
    const quint16 inputs = registers.value(VirtualInputs);
    const double speed = puuPerSecond(registers.value(JogSpeed));
    // Forward wins when both jog bits are set.
    if (inputs & ForwardJogBit)
        return speed;
    if (inputs & ReverseJogBit)
        return -speed;
    return 0;
}

void DriveMotion::advance(Registers &registers, Clock::time_point now)
{
    if (!registers.contains(PositionHigh))
        return;
    // A position set from outside (a test, a reset) is where the motor now stands.
    if (!started || signed32(registers, PositionHigh) != shownPosition)
        position = signed32(registers, PositionHigh);
    // The first call has no earlier time to measure from, so it only sets the starting point.
    if (started) {
        const double seconds = std::chrono::duration<double>(now - last).count();
        position += velocity * seconds;
        runProgram(registers, seconds);
    }
    started = true;
    last = now;
    // Only the shown value is rounded. The fraction stays in position, so slow motion is not lost
    // between frequent calls.
    shownPosition = static_cast<qint32>(std::llround(position));
    registers.insert(PositionHigh, static_cast<quint16>(static_cast<quint32>(shownPosition) >> 16));
    registers.insert(PositionLow, static_cast<quint16>(static_cast<quint32>(shownPosition) & 0xFFFF));
    // Worked out after the move above, so changed inputs act from now on and not back over the
    // time already past.
    velocity = velocityFrom(registers);
    followProgramInputs(registers);
}

void DriveMotion::startMove(const Registers &registers, quint16 distance, quint16 speed)
{
    moving = true;
    // The distance is signed and relative to where the motor stands, so a negative one runs
    // backwards.
    target = position + signed32(registers, distance);
    moveSpeed = puuPerSecond(registers.value(speed));
}

void DriveMotion::startSegment(const Registers &registers)
{
    startMove(registers, SegmentDistance[segment], SegmentSpeed[segment]);
}

void DriveMotion::runProgram(const Registers &registers, double seconds)
{
    // Each pass uses up part of the elapsed time, so one late call can cover several moves and
    // waits. With 2 s gone, a move of 5000 PUU at 10000 PUU per second takes 0.5 s, a wait of 1000
    // ms takes 1 s, and the next segment gets the last 0.5 s.
    for (int step = 0; step < MaxProgramSteps && seconds > 0 && program != Program::None && !paused; ++step) {
        if (moving) {
            // At zero speed the move stays pending; this also keeps the division below from
            // dividing by zero.
            if (moveSpeed <= 0)
                return;
            const double distance = target - position;
            const double needed = std::abs(distance) / moveSpeed;
            if (needed > seconds) {
                position += (distance > 0 ? moveSpeed : -moveSpeed) * seconds;
                return;
            }
            position = target;
            seconds -= needed;
            moving = false;
            if (program == Program::SingleMove) {
                program = Program::None;
                return;
            }
            // The register holds milliseconds, and a negative wait counts as none.
            waitLeft = std::max<qint32>(signed32(registers, SegmentWait[segment]), 0) / 1000.0;
        } else {
            if (waitLeft > seconds) {
                waitLeft -= seconds;
                return;
            }
            seconds -= waitLeft;
            segment = 1 - segment;
            startSegment(registers);
        }
    }
}

void DriveMotion::followProgramInputs(const Registers &registers)
{
    const quint16 inputs = registers.value(VirtualInputs);
    const bool on = servoOn(registers);
    const quint16 source = registers.value(CommandSource) & OnesDigit;
    const bool cycleSetUp = source == SegmentSource && registers.value(CycleMode) == CyclicRun
        && registers.value(SegmentCount) == TwoSegments;

    // A cycle ends when its setup no longer matches, whereas losing servo-on ends a single move.
    // Either way the motor stays where it got to.
    if (program == Program::Cycle && !cycleSetUp)
        program = Program::None;
    if (!on && program == Program::SingleMove)
        program = Program::None;

    // Only the change from 0 to 1 counts, so a trigger bit left on does not start the move again
    // at the next call.
    const bool triggerRose = (inputs & TriggerBit) && !(lastInputs & TriggerBit);
    if (triggerRose && on && source == SingleMoveSource && registers.value(JogEnable) == 0) {
        program = Program::SingleMove;
        paused = false;
        startMove(registers, MoveDistance, MoveSpeed);
    }
    // Compares the whole input word, so any other bit set beside servo-on keeps the cycle from
    // starting or resuming.
    if (cycleSetUp && on && inputs == ServoOnOnly) {
        // A paused cycle is still the current program, so it goes on with its old segment, target
        // and remaining wait instead of starting over.
        if (program != Program::Cycle) {
            program = Program::Cycle;
            segment = 0;
            startSegment(registers);
        }
        paused = false;
    }
    if (program == Program::Cycle && inputs == 0)
        paused = true;
    lastInputs = inputs;
}
