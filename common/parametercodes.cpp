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

QString parameterCodeOf(int reg)
{
    const std::optional<ParameterPosition> position = registerToGroup(reg);
    if (!position)
        return QString();
    return QStringLiteral("Pn-%1%2")
        .arg(QString::number(position->group, 16).toUpper())
        .arg(position->number, 2, 10, QLatin1Char('0'));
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

namespace {

// The integer a value puts into its registers: hexadecimal text as an unsigned number
// (non-digits skipped), decimal text scaled and rounded as the drive expects it.
struct RawValue
{
    bool hexadecimal = false;
    bool overflow = false; // more hexadecimal digits than 64 bits hold
    qint64 number = 0;     // the bits for hexadecimal text, else the signed integer
    QByteArray hexDigits;  // hexadecimal text only: the digits as typed
    int factor = 1;
};

// "0x" in either case marks hexadecimal text.
bool hasHexPrefix(const QString &text)
{
    return text.contains(QLatin1String("0x"), Qt::CaseInsensitive);
}

QString withoutHexPrefix(QString text)
{
    return text.remove(QLatin1String("0x"), Qt::CaseInsensitive);
}

bool isHexValueText(const QString &value, const QString &hexFlag)
{
    return hasHexPrefix(value) || hexFlag == QLatin1String(HexFlagText);
}

RawValue rawParameterValue(const ParameterValueList &list)
{
    RawValue raw;
    QString value = list.value(ParameterValueField::Value);
    if (isHexValueText(value, list.value(ParameterValueField::HexFlag))) {
        raw.hexadecimal = true;
        value = withoutHexPrefix(value);
        quint64 bits = 0;
        int significant = 0;
        for (const QChar c : qAsConst(value)) {
            const int digit = hexDigitValue(c);
            if (digit < 0)
                continue;
            raw.hexDigits.append(char(c.toLatin1()));
            if (significant > 0 || digit > 0)
                ++significant;
            bits = (bits << 4) | static_cast<quint64>(digit);
        }
        raw.overflow = significant > 16;
        raw.number = static_cast<qint64>(bits);
        return raw;
    }

    bool ok = false;
    double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        number = 0;
    raw.factor = encodingFactor(list.value(ParameterValueField::Code), list.value(ParameterValueField::Unit),
                                list.value(ParameterValueField::Min), list.value(ParameterValueField::Max));
    double scaled = number * raw.factor;
    // Half-up rounding for positive values only; negative values truncate by design.
    if (raw.factor != 1 && scaled > 0)
        scaled += 0.5;
    raw.number = truncatedToInt64(scaled);
    return raw;
}

// A register limit in the unit the user types: 65535 raw is 6553.5 in tenths.
QString limitInValueUnit(qint64 limit, int factor)
{
    if (factor == 1)
        return QString::number(limit);
    int decimals = 0;
    for (int f = factor; f > 1; f /= 10)
        ++decimals;
    return QString::number(double(limit) / factor, 'f', decimals);
}

qint64 hexLimit(const QString &text)
{
    return withoutHexPrefix(text).toLongLong(nullptr, 16);
}

} // namespace

QByteArray encodeParameterValue(const ParameterValueList &list)
{
    const RawValue raw = rawParameterValue(list);
    if (raw.hexadecimal)
        return QByteArray::fromHex(raw.hexDigits);
    // A negative value spells its 64-bit two's complement; the register field keeps the low bytes.
    return QByteArray::fromHex(QByteArray::number(static_cast<qulonglong>(raw.number), 16));
}

bool isHexadecimalParameter(const QString &hexFlag, const QString &min, const QString &max)
{
    return hexFlag == QLatin1String(HexFlagText) || hasHexPrefix(min) || hasHexPrefix(max);
}

ValueCheck checkParameterRange(const ParameterValueList &list, RangeRules rules)
{
    const QString value = list.value(ParameterValueField::Value);
    const QString min = list.value(ParameterValueField::Min);
    const QString max = list.value(ParameterValueField::Max);
    const bool checkMax = rules.emptyLimitReadsZero || !max.isEmpty();
    const bool checkMin = rules.emptyLimitReadsZero || !min.isEmpty();
    if (isHexadecimalParameter(list.value(ParameterValueField::HexFlag), min, max)) {
        const qint64 number = hexLimit(value);
        if (checkMax && number > hexLimit(max))
            return {ValueCheck::AboveMaximum, withoutHexPrefix(max)};
        if (checkMin && number < hexLimit(min))
            return {ValueCheck::BelowMinimum, withoutHexPrefix(min)};
        if (!rules.hexValueAlsoComparedAsZero)
            return {};
    }
    // Text that is no decimal number, a hexadecimal one included, reads 0 here.
    const double number = value.toDouble();
    const double maxValue = max.toDouble();
    const double minValue = min.toDouble();
    if (checkMax && number > maxValue)
        return {ValueCheck::AboveMaximum, QString::number(maxValue, 'g', 6)};
    if (checkMin && number < minValue)
        return {ValueCheck::BelowMinimum, QString::number(minValue, 'g', 6)};
    return {};
}

ValueCheck checkSettingDialogValue(const ParameterValueList &list, int registerCount)
{
    // Beyond a signed register pair either way; the negative bound is kept symmetric.
    constexpr double LargestValue = 2147483647.0;
    const double number = list.value(ParameterValueField::Value).toDouble();
    if (number > LargestValue || number < -LargestValue)
        return {ValueCheck::Unreadable, QString()};
    const ValueCheck range = checkParameterRange(list, SettingDialogRangeRules);
    return range.refused() ? range : checkRegisterFit(list, registerCount);
}

ValueCheck checkRegisterFit(const ParameterValueList &list, int registerCount)
{
    const RawValue raw = rawParameterValue(list);
    const bool two = registerCount == 2;
    const qint64 highest = two ? 0xFFFFFFFFLL : 0xFFFFLL;
    const qint64 lowest = two ? -2147483648LL : -32768LL;
    if (raw.hexadecimal) {
        if (raw.overflow || static_cast<quint64>(raw.number) > static_cast<quint64>(highest))
            return {ValueCheck::AboveMaximum, QString::number(highest, 16).toUpper().rightJustified(two ? 8 : 4, QLatin1Char('0'))};
        return {};
    }
    if (raw.number > highest)
        return {ValueCheck::AboveMaximum, limitInValueUnit(highest, raw.factor)};
    if (raw.number < lowest)
        return {ValueCheck::BelowMinimum, limitInValueUnit(lowest, raw.factor)};
    return {};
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
