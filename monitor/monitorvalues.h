#ifndef MONITORVALUES_H
#define MONITORVALUES_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the Monitor pages make of the raw register bytes the window hands them. Pure
// functions: none reads outside the bytes it is given, whatever they hold.

// Registers of the monitor quantities that the pages treat apart.
namespace MonitorRegister {
enum : int {
    BusVoltage = 9715,        // Pn-F23, scaled by 0.1 whatever its unit says
    ModuleTemperature = 9716, // Pn-F24, likewise
    InputStates = 9717,       // Pn-F25
    OutputStates = 9718,      // Pn-F26
    AlarmNumber = 9719,       // Pn-F27
    FaultNumber = 9720,       // Pn-F28
    MotorPosition = 9772,     // Pn-F80, read as 32-bit even from one word
    FirstInputFunction = 8403,  // Pn-211 .. Pn-226: DI1 .. DI16
    FirstOutputFunction = 8423, // Pn-231 .. Pn-246: DO1 .. DO16
};
}
constexpr int TerminalCount = 16;

// A state word as the quantities page shows it: two upper-case hex digits a byte.
QString stateWordText(const QByteArray &data);

// A quantity as the quantities page shows it: signed 32-bit when `thirtyTwoBit` or for
// Pn-F80, else the low 16 bits signed; scaled to two decimals when the unit holds a "."
// (by 0.01 when it holds "0.01", else 0.1) and always for Pn-F23 and Pn-F24.
QString quantityValueText(const QByteArray &data, int address, const QString &unit, bool thirtyTwoBit);

// Flag k is bit k of the word (bit 0 the least significant), for k below `count`; bits the
// bytes do not reach stay clear, and of a longer text only its last `count` bits count.
QList<bool> terminalFlags(const QByteArray &data, int count = TerminalCount);

// The row a function word belongs to (0-15) and whether it is an output, or nothing for
// any other register.
struct TerminalRow
{
    bool output;
    int row;
};
std::optional<TerminalRow> terminalRowOf(int address);

// The text a function word is matched by: its lower-case hex from the third digit on, the
// low byte's two digits, which hold the function number's two decimal digits.
QString functionKey(const QByteArray &data);

// Position of the first catalogue row [sequence, symbol, function] whose sequence, padded
// to two digits, equals `key`; -1 when none does.
int functionPosition(const QList<QStringList> &functions, const QString &key);

// The registers of a whole fault-history answer (function 0x03, a byte count that is even,
// matches the frame and covers at most ten registers), or nothing for any other bytes.
constexpr int FaultHistoryRecords = 10;
std::optional<QList<quint16>> faultHistoryRegisters(const QByteArray &answer);

#endif // MONITORVALUES_H
