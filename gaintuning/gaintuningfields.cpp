/*
 * Checks the text typed into a gain tuning input and returns it in the form its field uses. A
 * constant table holds the limits, form and untranslated texts, and an input's index is its row
 * there. A check turns the text into a number, compares it with both limits and only then rewrites
 * it. Limits stay strings, so the figure compared and the figure returned with a refusal share one
 * literal.
 */
#include "gaintuningfields.h"

#include <QtGlobal>

#include <array>
#include <cmath>
#include <optional>

namespace {

using Form = GainField::Form;
using Id = GainFieldId;

#define RANGE(min, max) min, max
// Adjacent literals join into one text that already contains the range, so both arguments must be
// string literals. Nothing compares them with the row's RANGE pair: change a limit in both places.
#define WARNING(min, max) QT_TRANSLATE_NOOP("GainTuning", "Input value execteeds the range!\nRange: " min " ~ " max)

// Row order is index order and no code here searches by the input member, so an inserted row
// shifts the index of those behind it. One row too few still compiles and leaves an empty last
// entry.
constexpr std::array<GainField, CheckedFieldCount> Fields = {{
    {Id::IdentificationRow0, RANGE("100", "1000"), Form::Integer, QT_TRANSLATE_NOOP("GainTuning", "Maxinum speed"),
     WARNING("100", "1000")},
    {Id::IdentificationRow1, RANGE("20", "800"), Form::Integer,
     QT_TRANSLATE_NOOP("GainTuning", "Acceleration and deceleration time"), WARNING("20", "800")},
    {Id::IdentificationRow2, RANGE("0", "100"), Form::Integer, QT_TRANSLATE_NOOP("GainTuning", "Motor stroke"),
     WARNING("0", "100")},
    {Id::IdentificationRow3, RANGE("50", "5000"), Form::Integer, QT_TRANSLATE_NOOP("GainTuning", "Interval time"),
     WARNING("50", "5000")},
    {Id::SetInertiaRatio, RANGE("1.0", "120.0"), Form::OneDecimal, QT_TRANSLATE_NOOP("GainTuning", "Inertia Ratio"),
     WARNING("1.0", "120.0")},
    {Id::SetPositionLoopGain, RANGE("0.1", "900.0"), Form::OneDecimal, QT_TRANSLATE_NOOP("GainTuning", "Position Loop Gain"),
     WARNING("0.1", "900.0")},
    {Id::SetSpeedLoopGain, RANGE("0.1", "1000.0"), Form::OneDecimal, QT_TRANSLATE_NOOP("GainTuning", "Speed Loop Gain"),
     WARNING("0.1", "1000.0")},
    {Id::SetSpeedLoopIntegralTime, RANGE("1.0", "1000.0"), Form::OneDecimal,
     QT_TRANSLATE_NOOP("GainTuning", "Integral Time Constant of Speed Loop"), WARNING("1.0", "1000.0")},
    {Id::SetTorqueFilterTime, RANGE("0.00", "30.00"), Form::TwoDecimals,
     QT_TRANSLATE_NOOP("GainTuning", "Time Constant of Torque Instruction Filtering"), WARNING("0.00", "30.00")},
    {Id::SetSpeedFeedforwardGain, RANGE("0.0", "100.0"), Form::OneDecimal,
     QT_TRANSLATE_NOOP("GainTuning", "Speed Feedforward Gain"), WARNING("0.0", "100.0")},
    {Id::SetSpeedFeedforwardFilterTime, RANGE("0.10", "100.00"), Form::TwoDecimals,
     QT_TRANSLATE_NOOP("GainTuning", "Time Constant of Speed Feedforward Filtering"), WARNING("0.10", "100.00")},
    {Id::SetNotch1Frequency, RANGE("50", "5000"), Form::Integer, QT_TRANSLATE_NOOP("GainTuning", "Notch-filter1 Frequency"),
     WARNING("50", "5000")},
    {Id::SetNotch1WidthGrade, RANGE("1", "4096"), Form::Integer, QT_TRANSLATE_NOOP("GainTuning", "Notch-filter1 Width Grade"),
     WARNING("1", "4096")},
    {Id::SetNotch1DeepGrade, RANGE("0", "40"), Form::Integer, QT_TRANSLATE_NOOP("GainTuning", "Notch-filter1 Deep Grade"),
     WARNING("0", "40")},
    {Id::SetNotch2Frequency, RANGE("50", "5000"), Form::Integer, QT_TRANSLATE_NOOP("GainTuning", "Notch-filter2 Frequency"),
     WARNING("50", "5000")},
    {Id::SetNotch2WidthGrade, RANGE("1", "4096"), Form::Integer, QT_TRANSLATE_NOOP("GainTuning", "Notch-filter2 Width Grade"),
     WARNING("1", "4096")},
    {Id::SetNotch2DeepGrade, RANGE("0", "40"), Form::Integer, QT_TRANSLATE_NOOP("GainTuning", "Notch-filter2 Deep Grade"),
     WARNING("0", "40")},
    {Id::SetNotch3Frequency, RANGE("50", "5000"), Form::Integer, QT_TRANSLATE_NOOP("GainTuning", "Notch-filter3 Frequency"),
     WARNING("50", "5000")},
    {Id::SetNotch3WidthGrade, RANGE("1", "4096"), Form::Integer, QT_TRANSLATE_NOOP("GainTuning", "Notch-filter3 Width Grade"),
     WARNING("1", "4096")},
    {Id::SetNotch3DeepGrade, RANGE("0", "40"), Form::Integer, QT_TRANSLATE_NOOP("GainTuning", "Notch-filter3 Deep Grade"),
     WARNING("0", "40")},
    {Id::SetNotch4Frequency, RANGE("50", "5000"), Form::Integer, QT_TRANSLATE_NOOP("GainTuning", "Notch-filter4 Frequency"),
     WARNING("50", "5000")},
    {Id::SetNotch4WidthGrade, RANGE("1", "4096"), Form::Integer, QT_TRANSLATE_NOOP("GainTuning", "Notch-filter4 Width Grade"),
     WARNING("1", "4096")},
    {Id::SetNotch4DeepGrade, RANGE("0", "40"), Form::Integer, QT_TRANSLATE_NOOP("GainTuning", "Notch-filter4 Deep Grade"),
     WARNING("0", "40")},
    {Id::CalculatedRatio, RANGE("1.0", "120.0"), Form::Unchanged, QT_TRANSLATE_NOOP("GainTuning", "Calculated"),
     WARNING("1.0", "120.0")},
}};

#undef RANGE
#undef WARNING

// The text's number, if it is a finite one: nothing for an empty or mistyped text, so
// that it is never written as 0.
std::optional<double> numberOf(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    // The conversion accepts "nan" and "inf" with ok set. NaN would then pass both limit checks,
    // because its comparisons are false.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Expects a value already within the limits. Integer cuts the fraction off, so 150.7 becomes
// "150"; the decimal forms round, so 119.96 becomes "120.0". The limits are whole steps of these
// forms, so neither pushes an accepted value out of range.
QString inForm(double value, Form form, const QString &text)
{
    switch (form) {
    case Form::Integer:
        return QString::number(static_cast<qint64>(std::trunc(value)));
    case Form::OneDecimal:
        return QString::number(value, 'f', 1);
    case Form::TwoDecimals:
        return QString::number(value, 'f', 2);
    case Form::Unchanged:
        break;
    }
    return text;
}

} // namespace

// A wrong index is clamped, not refused: -1 gives row 0 and 24 gives row 23. A caller that must
// tell them apart checks the index first.
const GainField &gainField(int index)
{
    return Fields.at(static_cast<std::size_t>(qBound(0, index, CheckedFieldCount - 1)));
}

ValueCheck checkGainField(int index, const QString &text)
{
    // Must come before gainField, whose clamping would otherwise judge the text by the first or
    // last row.
    if (index < 0 || index >= CheckedFieldCount)
        return {ValueCheck::Accepted, QString(), text};
    const GainField &field = gainField(index);
    const std::optional<double> value = numberOf(text);
    if (!value)
        return {ValueCheck::Unreadable, QString(), QString()};
    // The limit goes back as spelled in the table: "0.5" for the inertia ratio returns
    // BelowMinimum with "1.0".
    if (*value < QString::fromLatin1(field.minimum).toDouble())
        return {ValueCheck::BelowMinimum, QString::fromLatin1(field.minimum), QString()};
    if (*value > QString::fromLatin1(field.maximum).toDouble())
        return {ValueCheck::AboveMaximum, QString::fromLatin1(field.maximum), QString()};
    // For index 8, the torque filter time, "2.5" lies within 0.00 to 30.00 and comes back as
    // "2.50".
    return {ValueCheck::Accepted, QString(), inForm(*value, field.form, text)};
}
