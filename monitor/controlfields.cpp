/*
 * Turns typed text into the integer to send and hex answers into display text, both steered by one
 * table row per field. typedFieldValue takes the parsing rule from that row and readFieldText the
 * display rule, so a field's two directions are kept side by side. The Pn-300 functions pack four
 * settings into decimal digits and take them apart again.
 */
#include "controlfields.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

enum class Typed { Truncated, Whole, Tenths };
enum class Shown { SixDigits, Signed32, Signed32Tenths, Unsigned16, Unsigned16Tenths, Signed16 };

struct FieldForm
{
    Typed typed;
    Shown shown;
};

// Indexed by field number, so the row order must match the numbering used by the callers.
const FieldForm Forms[ControlFieldCount] = {
    {Typed::Truncated, Shown::SixDigits},       // Pn-314
    {Typed::Whole, Shown::Signed32},            // Pn-304
    {Typed::Whole, Shown::Signed32},            // Pn-312
    {Typed::Tenths, Shown::Signed32Tenths},     // Pn-401, 0.1 rpm
    {Typed::Whole, Shown::Unsigned16},          // Pn-403
    {Typed::Whole, Shown::Unsigned16},          // Pn-404
    {Typed::Tenths, Shown::Unsigned16Tenths},   // Pn-411
    {Typed::Truncated, Shown::Signed16},        // Pn-501
    {Typed::Tenths, Shown::Unsigned16Tenths},   // Pn-511
    {Typed::Tenths, Shown::Unsigned16Tenths},   // Pn-512
};

// Converting a floating value outside the int range is undefined: test first.
std::optional<int> toInt(double value)
{
    // Written as a negated "inside" test because NaN fails both comparisons and is refused here
    // too.
    if (!(value >= static_cast<double>(std::numeric_limits<int>::min())
          && value <= static_cast<double>(std::numeric_limits<int>::max())))
        return std::nullopt;
    return static_cast<int>(value);
}

double numberOrZero(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : 0.0;
}

quint64 hexValue(const QString &hex)
{
    bool ok = false;
    const quint64 value = hex.toUpper().toULongLong(&ok, 16);
    return ok ? value : 0;
}

} // namespace

std::optional<int> typedFieldValue(int field, const QString &text)
{
    if (field < 0 || field >= ControlFieldCount)
        return std::nullopt;
    switch (Forms[field].typed) {
    case Typed::Truncated:
        return toInt(std::trunc(numberOrZero(text)));
    case Typed::Whole: {
        // Only plain integers pass: "12.5" sends 0 here, while a Truncated field sends 12.
        static const QRegularExpression whole(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
        if (!whole.match(text).hasMatch())
            return 0;
        bool ok = false;
        const qlonglong value = text.toLongLong(&ok);
        // "3000000000" matches the pattern and fits 64 bits but not an int, so nothing is sent.
        if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            return std::nullopt;
        return static_cast<int>(value);
    }
    case Typed::Tenths: {
        // Adding half before truncating rounds a positive value: 12.36 becomes 123.6, then 124.1,
        // and sends 124.
        double tenths = numberOrZero(text) * 10.0;
        if (tenths > 0)
            tenths += 0.5;
        return toInt(std::trunc(tenths));
    }
    }
    return std::nullopt;
}

QString readFieldText(int field, const QString &hex)
{
    if (field < 0 || field >= ControlFieldCount)
        return QString();
    const quint64 value = hexValue(hex);
    // The low 32 bits are read as two's complement, so "FFFFFFFF" gives -1.
    const auto signed32 = static_cast<qint32>(static_cast<quint32>(value));
    switch (Forms[field].shown) {
    case Shown::SixDigits:
        // Six significant digits: 1234567 shows as 1.23457e+06.
        return QString::number(static_cast<double>(signed32), 'g', 6);
    case Shown::Signed32:
        return QString::number(signed32);
    case Shown::Signed32Tenths:
        return QString::number(signed32 * 0.1, 'f', 1);
    case Shown::Unsigned16:
        return QString::number(value);
    case Shown::Unsigned16Tenths:
        return QString::number(static_cast<double>(value) * 0.1, 'f', 1);
    case Shown::Signed16:
        // Only the low 16 bits count: "FF9C" shows -100.
        return QString::number(static_cast<qint16>(static_cast<quint16>(value)));
    }
    return QString();
}

int decimalDigitsValue(const QString &hex)
{
    bool ok = false;
    const int value = hex.toUpper().toInt(&ok, 10);
    return ok ? value : 0;
}

int composePn300(int pulseWidth, int inputTerminal, int pulseShape, int positionSource)
{
    // Width 1, terminal 1, shape 2 and source 1 give 1121. The three lower settings must each stay
    // within 0 to 9, or they carry into the next digit and splitPn300 cannot recover them.
    return pulseWidth * 1000 + inputTerminal * 100 + pulseShape * 10 + positionSource;
}

Pn300Settings splitPn300(int value)
{
    // 12345 splits into width 12, terminal 3, shape 4 and source 5.
    return {value / 1000, value / 100 % 10, value / 10 % 10, value % 10};
}
