#include "parametercodes.h"

#include "modbusframe.h"

#include <QFile>

#include <cmath>
#include <limits>

namespace {

// "Pn-GNN" has G at index 3; "PnGNN" (the trial run's form) at index 2.
constexpr int DashIndex = 2;
constexpr int DashedGroupIndex = 3;
constexpr int UndashedGroupIndex = 2;

constexpr int HighestEditorRegister = WorkingRegisterBase + EditorGroupCount * RegistersPerGroup - 1;

// Minimum of the parameters whose one-register value the drive keeps signed.
constexpr int SignedWordMinimum = -300;
constexpr char UnscaledEncodingUnit[] = "6.03";
constexpr char UnscaledDisplayUnit[] = "6.03mv";
// The drive holds this one in hundredths of a millisecond whatever its unit text says.
constexpr char HundredthsParameterCode[] = "Pn-638";

int groupDigit(const QString &code, int index)
{
    if (index >= code.size())
        return 0;
    const int digit = hexDigitValue(code.at(index));
    return digit < 0 ? 0 : digit;
}

int twoDecimalDigits(const QString &code, int index)
{
    if (index + 1 >= code.size())
        return 0;
    const QChar tens = code.at(index);
    const QChar ones = code.at(index + 1);
    if (tens < QLatin1Char('0') || tens > QLatin1Char('9') || ones < QLatin1Char('0') || ones > QLatin1Char('9'))
        return 0;
    return (tens.unicode() - '0') * 10 + (ones.unicode() - '0');
}

bool contains(const QString &text, const char *part)
{
    return text.contains(QLatin1String(part));
}

// 1 when the value goes to the drive as it is, else 10, 100 or 1000.
int encodingFactor(const QString &code, const QString &unit, const QString &min, const QString &max)
{
    const bool scaled = (contains(unit, ".") || contains(max, ".") || contains(min, "."))
        && !contains(unit, UnscaledEncodingUnit);
    if (!scaled)
        return 1;
    if (contains(unit, "0.1") && code != QLatin1String(HundredthsParameterCode))
        return 10;
    if (contains(unit, "0.01") || contains(max, ".00") || contains(min, ".00"))
        return 100;
    if (contains(unit, "0.001"))
        return 1000;
    return 10;
}

// Truncation toward zero that stays defined for values no 64-bit integer holds.
qint64 truncatedToInt64(double value)
{
    constexpr double Limit = 9223372036854775808.0; // 2^63
    if (value >= Limit)
        return std::numeric_limits<qint64>::max();
    if (value < -Limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value);
}

// Hex text as an unsigned number; 0 unless every character is a hex digit. A text
// longer than 16 digits keeps its low 64 bits.
quint64 unsignedFromHex(const QString &text)
{
    quint64 value = 0;
    for (const QChar c : text.trimmed()) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            return 0;
        value = (value << 4) | static_cast<quint64>(digit);
    }
    return value;
}

} // namespace

int codeToRegister(const QString &code, bool eeprom)
{
    const bool dashed = code.size() > DashIndex && code.at(DashIndex) == QLatin1Char('-');
    const int groupIndex = dashed ? DashedGroupIndex : UndashedGroupIndex;
    const int base = eeprom ? StoredRegisterBase : WorkingRegisterBase;
    return base + groupDigit(code, groupIndex) * RegistersPerGroup + twoDecimalDigits(code, groupIndex + 1);
}

std::optional<ParameterPosition> registerToGroup(int reg)
{
    if (reg < WorkingRegisterBase || reg > HighestEditorRegister)
        return std::nullopt;
    const int offset = reg - WorkingRegisterBase;
    return ParameterPosition{offset / RegistersPerGroup, offset % RegistersPerGroup};
}

QStringList readDoubleAddressList(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList codes;
    while (!file.atEnd())
        codes.append(QString::fromUtf8(file.readLine()).trimmed());
    return codes;
}

int registerCount(const QString &code, const QStringList &doubleAddressList)
{
    return doubleAddressList.contains(code) ? 2 : 1;
}

int catalogueRegisterCount(const QString &catalogueCode)
{
    return catalogueCode.contains(QLatin1Char('~')) ? 2 : 1;
}

QByteArray toRegisterField(const QByteArray &value, int registerCount)
{
    return registerCount == 2 ? toFourBytes(value) : toTwoBytes(value);
}

QByteArray encodeParameterValue(const ParameterValueList &list)
{
    QString value = list.value(ParameterValueField::Value);
    if (contains(value, "0x") || list.value(ParameterValueField::HexFlag) == QLatin1String(HexFlagText)) {
        value.remove(QLatin1String("0x"));
        value.remove(QLatin1String("0X"));
        return QByteArray::fromHex(value.toLatin1());
    }

    bool ok = false;
    double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        number = 0;

    const int factor = encodingFactor(list.value(ParameterValueField::Code), list.value(ParameterValueField::Unit),
                                      list.value(ParameterValueField::Min), list.value(ParameterValueField::Max));
    double scaled = number * factor;
    // Half-up rounding for positive values only; negative values truncate by design.
    if (factor != 1 && scaled > 0)
        scaled += 0.5;
    const qint64 raw = truncatedToInt64(scaled);
    // A negative value spells its 64-bit two's complement; the register field keeps the low bytes.
    return QByteArray::fromHex(QByteArray::number(static_cast<qulonglong>(raw), 16));
}

QString formatParameterValue(const QString &dataHex, const QString &hFlag, const QString &unit,
                             const QString &min, const QString &max)
{
    const quint64 raw = unsignedFromHex(dataHex);
    const qint64 value = min.toInt() == SignedWordMinimum
        ? static_cast<qint64>(static_cast<qint16>(static_cast<quint16>(raw)))
        : static_cast<qint64>(static_cast<qint32>(static_cast<quint32>(raw)));

    if (hFlag == QLatin1String(HexFlagText) || contains(max, "0x"))
        return QLatin1String("0x") + dataHex.toUpper();
    if (unit == QLatin1String(UnscaledDisplayUnit))
        return QString::number(value);
    if (!contains(min, ".") && !contains(max, ".") && !contains(unit, "."))
        return QString::number(value);
    if (contains(unit, "0.01") || contains(min, ".00") || contains(max, ".00"))
        return QString::number(value / 100.0, 'f', 2);
    if (contains(unit, "0.001"))
        return QString::number(value / 1000.0, 'f', 3);
    return QString::number(value / 10.0, 'f', 1);
}
