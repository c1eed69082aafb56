/*
 * Turns field texts into Modbus read and write frames, and write frames back into the registers
 * they touch. Texts become integers first, then big-endian words, then a request to the stored
 * registers. The way back subtracts the same offset, so a write can be matched with the addresses
 * used for reading.
 */
#include "gaintuningframes.h"

#include "modbusframe.h"
#include "parametercodes.h"

#include <array>
#include <cmath>

namespace {

// The steps of the seven gain parameters, by write index: tenths, the two filter times hundredths.
constexpr std::array<int, GainWriteCount> GainWriteScales = {10, 10, 10, 10, 100, 10, 100};

// Slave, function and register come before a write's register count.
constexpr int WriteCountAt = 4;

// The low 16 bits of the value, high byte first.
QByteArray valueField(int value)
{
    // Keeps the value modulo 65536: -1 is sent as FF FF, and 70000 would go out as 4464.
    const auto word = static_cast<quint16>(value);
    QByteArray field;
    field.append(static_cast<char>(word >> 8));
    field.append(static_cast<char>(word & 0xFF));
    return field;
}

} // namespace

QByteArray readFrame(int reg)
{
    return readRequest(static_cast<quint16>(reg), 1);
}

int decimalValue(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

int scaledValue(const QString &text, int scale)
{
    bool ok = false;
    double value = text.toDouble(&ok) * scale;
    if (!ok || !std::isfinite(value))
        return 0;
    // Decimal fractions are inexact in binary: "0.29" times 100 gives just under 29, which the
    // cast alone would cut to 28.
    if (value > 0)
        value += 0.5;
    // No validated field comes near; a wild text must still not overflow the conversion.
    if (std::fabs(value) >= 2147483647.0)
        return 0;
    return static_cast<int>(value);
}

QByteArray singleWriteFrame(int storedRegister, int value)
{
    return writeRequest(static_cast<quint16>(storedRegister), valueField(value));
}

QByteArray blockWriteFrame(int firstRegister, const QList<int> &values)
{
    QByteArray fields;
    for (const int value : values)
        fields += valueField(value);
    return writeRequest(static_cast<quint16>(firstRegister), fields);
}

// Index 4 with "2.50" writes 250 to 0xE1F6, the stored copy of 0x21F6. The scales and
// GainSetValues must keep the same order.
QByteArray gainWriteFrame(const QString &text, int index)
{
    if (index < 0 || index >= GainWriteCount)
        return {};
    const auto at = static_cast<std::size_t>(index);
    return singleWriteFrame(GainStoredRegister::of(GainRegister::GainSetValues.at(at)),
                            scaledValue(text, GainWriteScales.at(at)));
}

QByteArray notchBlockFrame(int firstFilter, const QStringList &texts)
{
    QList<int> values;
    for (const QString &text : texts)
        values.append(decimalValue(text));
    return blockWriteFrame(GainStoredRegister::of(GainRegister::notchRegister(firstFilter, 0)), values);
}

QList<int> readRegistersOfWrite(const QByteArray &frame)
{
    if (frame.size() < WriteCountAt + 2)
        return {};
    const int first = requestRegister(frame) - GainRegister::StoredOffset;
    // The casts to quint8 stop a byte of 0x80 or more from turning negative where char is signed.
    const int count = (static_cast<quint8>(frame.at(WriteCountAt)) << 8) | static_cast<quint8>(frame.at(WriteCountAt + 1));
    QList<int> registers;
    for (int i = 0; i < count; ++i)
        registers.append(first + i);
    return registers;
}

QString parameterCodesOf(const QList<int> &registers)
{
    QStringList codes;
    for (const int reg : registers)
        codes.append(parameterCodeOf(reg));
    return codes.join(QLatin1String(", "));
}
