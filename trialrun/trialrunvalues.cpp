/*
 * Checks a typed number against its row's range text and turns shown values into the integers the
 * drive takes. The text check works on the string, the range check on the parsed number. Scaling,
 * rounding and saturation all sit in one conversion, which the jog values share.
 */
#include "trialrunvalues.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

constexpr int BoundDigits = 6;
constexpr double TenthsScale = 10.0;
constexpr double HalfUp = 0.5;

QString boundText(double bound)
{
    return QString::number(bound, 'g', BoundDigits);
}

} // namespace

bool inputTextAccepted(const QString &range, const QString &text)
{
    // Plain ASCII digits: any other digit would read as 0.
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]+)?$"));
    // With a range of "0.0~10.0", "1.5" passes and "1.25" does not; with "0~10" even "5.0" is
    // refused.
    const int point = text.indexOf(QLatin1Char('.'));
    if (range.contains(QLatin1Char('.'))) {
        if (point >= 0 && text.size() - point - 1 > 1)
            return false;
    } else if (point >= 0) {
        return false;
    }
    return number.match(text).hasMatch();
}

ValueCheck checkRange(const QString &range, double value)
{
    // Both bounds are inclusive. Splitting at the tilde leaves a minus sign with its number, as in
    // "-50~50".
    const double minimum = range.section(QLatin1Char('~'), 0, 0).toDouble();
    const double maximum = range.section(QLatin1Char('~'), 1, 1).toDouble();
    if (value > maximum)
        return {ValueCheck::AboveMaximum, boundText(maximum)};
    if (value < minimum)
        return {ValueCheck::BelowMinimum, boundText(minimum)};
    return {};
}

int jogDriveValue(int row, double shown)
{
    return operationDriveValue(shown, row == 0 ? OperationEncoding::Tenths : OperationEncoding::Whole);
}

qint32 operationDriveValue(double shown, OperationEncoding encoding)
{
    double value = shown;
    if (encoding == OperationEncoding::Tenths) {
        value *= TenthsScale;
        // 1.25 becomes 12.5, then 13; -1.25 becomes -12.5 and truncates to -12.
        if (value > 0)
            value += HalfUp;
    } else if (encoding == OperationEncoding::Negated) {
        value = -value;
    }
    // NaN fails every comparison below, so it must be caught before the cast, which is undefined
    // for it.
    if (std::isnan(value))
        return 0;
    value = std::trunc(value);
    // The bounds are tested while the value is still a double, because casting one outside the
    // 32-bit range is undefined; infinities saturate here too.
    if (value >= static_cast<double>(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (value <= static_cast<double>(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return static_cast<qint32>(value);
}

qint32 forwardDistance(qint32 distance)
{
    if (distance == std::numeric_limits<qint32>::min())
        return std::numeric_limits<qint32>::max();
    return distance < 0 ? -distance : distance;
}

qint32 rollbackDistance(qint32 distance)
{
    // Needs no guard: every positive 32-bit number has a negative counterpart.
    return distance > 0 ? -distance : distance;
}
