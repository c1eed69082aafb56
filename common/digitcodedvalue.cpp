/*
 * Reads and writes single settings inside a word by way of its "0x" text form, where a field is a
 * character range. The word overloads convert to text, use the text overloads, and convert back
 * when composing.
 */
#include "digitcodedvalue.h"

#include "modbusframe.h"

namespace {
constexpr int WordDigits = 4;
const QString TextPrefix = QStringLiteral("0x");
} // namespace

QString DigitCodedValue::neutralText()
{
    return toText(0);
}

QString DigitCodedValue::toText(quint16 word)
{
    return TextPrefix + QString::number(word, Hexadecimal).toUpper().rightJustified(WordDigits, QLatin1Char('0'));
}

QString DigitCodedValue::compose(const QString &text, Field field, int value)
{
    if (value < 0 || field.position < 0 || field.position > text.size())
        return text;
    const QString written = QString::number(value, field.base).toUpper().rightJustified(field.width, QLatin1Char('0'));
    QString composed = text;
    // The count is cut at the text's end, but the written digits are not: 100 in a two-character
    // field lengthens the text.
    return composed.replace(field.position, qMin(field.width, text.size() - field.position), written);
}

quint16 DigitCodedValue::compose(quint16 word, Field field, int value)
{
    const QString composed = compose(toText(word), field, value);
    // Catches a value too wide for its field: 100 in the lower pair of 0x0027 gives "0x00100",
    // seven characters, so the word is kept.
    if (composed.size() != TextLength)
        return word;
    bool ok = false;
    const uint number = composed.mid(TextPrefix.size()).toUInt(&ok, Hexadecimal);
    return ok ? quint16(number) : word;
}

int DigitCodedValue::decode(const QString &text, Field field)
{
    const QString digits = text.mid(field.position, field.width);
    if (field.position < 0 || digits.isEmpty())
        return 0;
    int value = 0;
    for (const QChar c : digits) {
        const int digitValue = hexDigitValue(c);
        // A hex digit such as A in a decimal field makes the whole result 0, not a partial number.
        if (digitValue < 0 || digitValue >= field.base)
            return 0;
        value = value * field.base + digitValue;
    }
    return value;
}

int DigitCodedValue::decode(quint16 word, Field field)
{
    return decode(toText(word), field);
}
