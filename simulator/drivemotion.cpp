#include "drivemotion.h"

#include <cmath>

namespace {

constexpr quint16 JogSpeed = 0x2007;      // Pn-007, tenths of an rpm
constexpr quint16 JogEnable = 0x200B;     // Pn-011
constexpr quint16 InputSource = 0x20C8;   // Pn-200
constexpr quint16 VirtualInputs = 0x20CA; // Pn-202
constexpr quint16 PositionHigh = 0x25EB;  // PnF15, high word first
constexpr quint16 PositionLow = 0x25EC;

constexpr quint16 ServoOnBit = 0x0001;
constexpr quint16 ForwardJogBit = 0x0100;
constexpr quint16 ReverseJogBit = 0x0200;
constexpr double PuuPerRevolution = 10000.0;

qint32 registerPosition(const DriveMotion::Registers &registers)
{
    return static_cast<qint32>((static_cast<quint32>(registers.value(PositionHigh)) << 16) | registers.value(PositionLow));
}

} // namespace

double DriveMotion::velocityFrom(const Registers &registers) const
{
    const quint16 inputs = registers.value(VirtualInputs);
    const bool servoOn = (registers.value(InputSource) & ServoOnBit) && (inputs & ServoOnBit);
    if (!servoOn || registers.value(JogEnable) != 1)
        return 0;
    const double speed = registers.value(JogSpeed) / 10.0 / 60.0 * PuuPerRevolution;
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
    if (!started || registerPosition(registers) != shownPosition)
        position = registerPosition(registers);
    if (started)
        position += velocity * std::chrono::duration<double>(now - last).count();
    started = true;
    last = now;
    shownPosition = static_cast<qint32>(std::llround(position));
    registers.insert(PositionHigh, static_cast<quint16>(static_cast<quint32>(shownPosition) >> 16));
    registers.insert(PositionLow, static_cast<quint16>(static_cast<quint32>(shownPosition) & 0xFFFF));
    velocity = velocityFrom(registers);
}
