#include "gaintuningframes.h"

#include "modbusframe.h"

#include <array>
#include <cmath>

namespace {

struct GainWrite
{
    int storedRegister;
    int scale;
};

// Pn-602, Pn-610, Pn-611, Pn-612, Pn-502, Pn-637 and Pn-638, with their steps.
constexpr std::array<GainWrite, GainWriteCount> GainWrites = {{
    {0xE25A, 10}, {0xE262, 10}, {0xE263, 10}, {0xE264, 10}, {0xE1F6, 100}, {0xE27D, 10}, {0xE27E, 100},
}};

QByteArray valueField(int value)
{
    const QByteArray hex = QByteArray::number(static_cast<quint16>(value), 16);
    return toTwoBytes(QByteArray::fromHex(hex.rightJustified(4, '0')));
}

} // namespace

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

QByteArray gainWriteFrame(const QString &text, int index)
{
    if (index < 0 || index >= GainWriteCount)
        return {};
    const GainWrite &write = GainWrites.at(static_cast<std::size_t>(index));
    return singleWriteFrame(write.storedRegister, scaledValue(text, write.scale));
}
