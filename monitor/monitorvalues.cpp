/*
 * Turns register bytes into the texts, flags and positions the pages show, keeping no state
 * between calls. Numbers are assembled by bigEndianValue and then narrowed or shifted here, while
 * the hex texts come straight from the bytes. A lookup that finds nothing says so with -1 or
 * nullopt.
 */
#include "monitorvalues.h"

#include "modbusframe.h"

#include <algorithm>
#include <limits>

QString stateWordText(const QByteArray &data)
{
    return QString::fromLatin1(data.toHex()).toUpper();
}

QString quantityValueText(const QByteArray &data, int address, const QString &unit, bool thirtyTwoBit)
{
    const quint64 raw = bigEndianValue(data);
    // The narrowing casts give the value its sign: the word FFFE reads as -2 through the 16-bit
    // branch, but as 65534 through the 32-bit one.
    const qint64 value = thirtyTwoBit || address == MonitorRegister::MotorPosition
                             ? static_cast<qint64>(static_cast<qint32>(static_cast<quint32>(raw)))
                             : static_cast<qint64>(static_cast<qint16>(static_cast<quint16>(raw)));
    const bool scaled = unit.contains(QLatin1Char('.')) || address == MonitorRegister::BusVoltage
                        || address == MonitorRegister::ModuleTemperature;
    if (!scaled)
        return QString::number(value);
    // A raw 253 with the unit "0.1℃" becomes "25.30"; with a unit holding "0.01" it becomes
    // "2.53".
    const double factor = unit.contains(QLatin1String("0.01")) ? 0.01 : 0.1;
    return QString::number(static_cast<double>(value) * factor, 'f', 2);
}

QList<bool> terminalFlags(const QByteArray &data, int count)
{
    QList<bool> flags;
    const quint64 value = bigEndianValue(data);
    // Shifting a 64-bit value by 64 or more is undefined, so k is tested against this cap before
    // the shift.
    const int bits = std::min<int>(data.size() * 8, std::numeric_limits<quint64>::digits);
    for (int k = 0; k < count; ++k)
        flags.append(k < bits && ((value >> k) & 1u));
    return flags;
}

std::optional<TerminalRow> terminalRowOf(int address)
{
    if (address >= MonitorRegister::FirstInputFunction && address < MonitorRegister::FirstInputFunction + TerminalCount)
        return TerminalRow{false, address - MonitorRegister::FirstInputFunction};
    if (address >= MonitorRegister::FirstOutputFunction && address < MonitorRegister::FirstOutputFunction + TerminalCount)
        return TerminalRow{true, address - MonitorRegister::FirstOutputFunction};
    return std::nullopt;
}

QString functionKey(const QByteArray &data)
{
    // The bytes 00 05 give "0005" and so the key "05".
    return QString::fromLatin1(data.toHex()).mid(2);
}

int functionPosition(const QList<QStringList> &functions, const QString &key)
{
    for (int i = 0; i < functions.size(); ++i) {
        if (functions.at(i).value(0).rightJustified(2, QLatin1Char('0')) == key)
            return i;
    }
    return -1;
}

std::optional<QList<quint16>> faultHistoryRegisters(const QByteArray &answer)
{
    if (!isReadReply(answer))
        return std::nullopt;
    const QByteArray data = replyData(answer);
    if (data.size() % 2 != 0 || data.size() / 2 > FaultHistoryRecords)
        return std::nullopt;
    QList<quint16> registers;
    for (int i = 0; i < data.size() / 2; ++i)
        registers.append(static_cast<quint16>(bigEndianValue(data.mid(2 * i, 2))));
    return registers;
}
