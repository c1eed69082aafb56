/*
 * Fills a register map with plausible settings and moves its monitor readings along a time scale
 * the caller supplies. Settings go into working and stored registers together, while the readings
 * are written to the working registers alone. advance() computes the readings from the elapsed
 * milliseconds plus random noise, then checks its timers for the state words, the alarm and the
 * fault. A fault number in the map stops the motor values at the next advance() and holds them
 * until that register is zero again. shownRegister() changes nothing and only picks which register
 * a read sees.
 */
#include "livequantities.h"

#include <cmath>

namespace {

// Added to a working address: the stored copy of 0x2064 is at 0xE064.
constexpr quint16 StoredCopyOffset = 0xC000;
constexpr quint16 FirstInputFunction = 0x20D3;  // Pn-211
constexpr quint16 FirstOutputFunction = 0x20E7; // Pn-231

constexpr quint16 MotorSpeed = 0x25DC;     // Pn-F00, 1 rpm
constexpr quint16 SpeedCommand = 0x25DD;   // Pn-F01
constexpr quint16 TorqueCommand = 0x25DF;  // Pn-F03, 1 %
constexpr quint16 MotorCurrent = 0x25F2;   // Pn-F22, 0.01 A
constexpr quint16 BusVoltage = 0x25F3;     // Pn-F23, 0.1 V
constexpr quint16 Temperature = 0x25F4;    // Pn-F24, 0.1 degree
constexpr quint16 RunningTime = 0x25F9;    // Pn-F29, two registers
constexpr quint16 LoadRate = 0x25FC;       // Pn-F32, 1 %

constexpr qint64 StatesEveryMs = 2500;
constexpr qint64 AlarmEveryMs = 40000;
constexpr qint64 AlarmLastsMs = 6000;
constexpr qint64 FaultEveryMs = 90000;
constexpr quint16 PreOverloadAlarm = 2;
constexpr quint16 UndervoltageFault = 9;
constexpr quint16 OverloadFault = 3;

void setBoth(QHash<quint16, quint16> &registers, quint16 address, quint16 value)
{
    registers.insert(address, value);
    registers.insert(static_cast<quint16>(address + StoredCopyOffset), value);
}

// The high word goes first: 131072 puts 2 at `address` and 0 at the next, and -1000 gives 0xFFFF
// and 0xFC18.
void setPair(QHash<quint16, quint16> &registers, quint16 address, qint32 value, bool stored)
{
    const auto raw = static_cast<quint32>(value);
    const auto high = static_cast<quint16>(raw >> 16);
    const auto low = static_cast<quint16>(raw & 0xFFFF);
    if (stored) {
        setBoth(registers, address, high);
        setBoth(registers, static_cast<quint16>(address + 1), low);
    } else {
        registers.insert(address, high);
        registers.insert(static_cast<quint16>(address + 1), low);
    }
}

// Two's complement in one register: -50 becomes 0xFFCE.
quint16 signedWord(int value)
{
    return static_cast<quint16>(static_cast<qint16>(value));
}

} // namespace

void loadPlausibleSettings(QHash<quint16, quint16> &registers)
{
    // DI1 SON, DI2 ERCLR, DI3 POT, DI4 NOT, DI5 EMG, DI6 ZCLMP, DI7 JOGP, DI8 JOGN; the
    // outputs RDY, RUN, ALM, ERR, COIN, ZSP, BRK, HOM. The rest have no function.
    const quint16 inputs[] = {0x0001, 0x0003, 0x0004, 0x0005, 0x0102, 0x0009, 0x0027, 0x0028};
    const quint16 outputs[] = {0x0001, 0x0002, 0x0004, 0x0005, 0x0006, 0x0008, 0x0003, 0x0013};
    // Rows 8 to 15 are written as 0, which clears any function assigned there before.
    for (int row = 0; row < 16; ++row) {
        setBoth(registers, static_cast<quint16>(FirstInputFunction + row), row < 8 ? inputs[row] : 0);
        setBoth(registers, static_cast<quint16>(FirstOutputFunction + row), row < 8 ? outputs[row] : 0);
    }
    setBoth(registers, 0x2064, 0x0000); // Pn-100: position mode
    setBoth(registers, 0x212C, 0x1021); // Pn-300: width 1, low-speed terminal, shape 2, source 1
    setPair(registers, 0x213A, 10000, true);  // Pn-314
    setPair(registers, 0x2130, 131072, true); // Pn-304
    setPair(registers, 0x2138, 10000, true);  // Pn-312
    setBoth(registers, 0x2190, 0x0001);       // Pn-400
    setPair(registers, 0x2191, -1000, true);  // Pn-401: -100.0 rpm
    setBoth(registers, 0x2193, 100);          // Pn-403
    setBoth(registers, 0x2194, 100);          // Pn-404
    setBoth(registers, 0x219B, 50000);        // Pn-411: 5000.0 rpm
    setBoth(registers, 0x21F4, 0x0001);       // Pn-500
    setBoth(registers, 0x21F5, signedWord(-50)); // Pn-501
    setBoth(registers, 0x21FD, 0x0000);       // Pn-509
    setBoth(registers, 0x21FF, 30000);        // Pn-511
    setBoth(registers, 0x2200, 30000);        // Pn-512
}

void enterFault(QHash<quint16, quint16> &registers, quint16 number)
{
    // Runs from the oldest entry to the newest, so each is copied before it is overwritten; the
    // other way round, the newest would fill the whole history. The tenth entry drops out.
    for (int i = FaultHistoryLength - 1; i > 0; --i) {
        registers.insert(static_cast<quint16>(LiveRegister::FaultHistory + i),
                         registers.value(static_cast<quint16>(LiveRegister::FaultHistory + i - 1)));
    }
    registers.insert(LiveRegister::FaultHistory, number);
    registers.insert(LiveRegister::FaultNumber, number);
}

quint16 shownRegister(const QHash<quint16, quint16> &registers, quint16 address)
{
    constexpr quint16 FromPc = 0xFFFF;
    // The state word itself stays in the map and shows again once the source is no longer 0xFFFF.
    if (address == LiveRegister::InputStates && registers.value(LiveRegister::InputSource) == FromPc)
        return registers.value(LiveRegister::InputForcing);
    if (address == LiveRegister::OutputStates && registers.value(LiveRegister::OutputSource) == FromPc)
        return registers.value(LiveRegister::OutputForcing);
    return registers.value(address);
}

void LiveQuantities::advance(QHash<quint16, quint16> &registers, qint64 elapsedMs)
{
    const double seconds = static_cast<double>(elapsedMs) / 1000.0;
    std::normal_distribution<double> noise(0.0, 1.0);
    // Read once for the whole call: a fault raised at its end affects the motor values only from
    // the next call.
    const bool faulted = registers.value(LiveRegister::FaultNumber) != 0;
    // A faulted drive stops the motor until the fault is reset.
    const double command = faulted ? 0.0 : 1500.0 + 500.0 * std::sin(seconds / 6.0);
    const double speed = command + (faulted ? 0.0 : 4.0 * noise(random));
    registers.insert(SpeedCommand, signedWord(static_cast<int>(command)));
    registers.insert(MotorSpeed, signedWord(static_cast<int>(speed)));
    registers.insert(TorqueCommand, signedWord(faulted ? 0 : static_cast<int>(35 + 10 * std::sin(seconds / 3.0))));
    // The absolute value keeps the swing positive for the unsigned register: about 1.80 to 2.40 A
    // before noise.
    registers.insert(MotorCurrent, static_cast<quint16>(faulted ? 0 : 180 + 60 * std::fabs(std::sin(seconds / 3.0)) + 3 * noise(random)));
    registers.insert(BusVoltage, static_cast<quint16>(3110 + 15 * noise(random)));
    // Warms from about 35 degrees towards 43, with a time constant of 300 seconds: close to 40
    // after five minutes.
    registers.insert(Temperature, static_cast<quint16>(350 + 80 * (1.0 - std::exp(-seconds / 300.0)) + noise(random)));
    registers.insert(LoadRate, static_cast<quint16>(faulted ? 0 : 42 + 2 * noise(random)));
    setPair(registers, RunningTime, 1280 + static_cast<qint32>(seconds / 3600.0), false);

    // The next change is timed from this call, not from the missed moment, so a long gap between
    // calls brings one change rather than several.
    if (elapsedMs >= nextStatesMs) {
        nextStatesMs = elapsedMs + StatesEveryMs;
        if (registers.value(LiveRegister::InputSource) != 0xFFFF) {
            // SON and the overtravel switches stay on; the jog inputs come and go.
            registers.insert(LiveRegister::InputStates, static_cast<quint16>(0x001D | (random() & 0x00C2)));
        }
        if (registers.value(LiveRegister::OutputSource) != 0xFFFF) {
            // Bits 4 and 5 are random on top of this, so a drive without a fault shows 0x0003,
            // 0x0013, 0x0023 or 0x0033.
            const quint16 ready = faulted ? 0x0008 : 0x0003;
            registers.insert(LiveRegister::OutputStates, static_cast<quint16>(ready | (random() & 0x0030)));
        }
    }
    // -1 means that no alarm is waiting to end. With frequent calls the first alarm comes at 15000
    // ms, clears at 21000 and returns at 55000.
    if (alarmEndsMs >= 0 && elapsedMs >= alarmEndsMs) {
        registers.insert(LiveRegister::AlarmNumber, 0);
        alarmEndsMs = -1;
    }
    if (elapsedMs >= nextAlarmMs) {
        nextAlarmMs = elapsedMs + AlarmEveryMs;
        alarmEndsMs = elapsedMs + AlarmLastsMs;
        registers.insert(LiveRegister::AlarmNumber, PreOverloadAlarm);
    }
    // The timer moves on even while a fault stands. That turn is then skipped, leaving the current
    // fault and the history alone, and the next chance comes 90 seconds later.
    if (elapsedMs >= nextFaultMs) {
        nextFaultMs = elapsedMs + FaultEveryMs;
        if (!faulted)
            enterFault(registers, (random() & 1) ? UndervoltageFault : OverloadFault);
    }
}
