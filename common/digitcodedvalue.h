#ifndef DIGITCODEDVALUE_H
#define DIGITCODEDVALUE_H

#include <QString>

// A 16-bit parameter value whose hexadecimal digits are settings of their own: single
// digits, or decimal numbers 0 to 99 kept digit by digit in a pair (27 is 0x0027). Its
// text form is "0x" and four digits, thousands first: character 2 holds the thousands
// digit, 5 the ones digit. Input and output function words keep the function number in
// the ones-and-tens pair and the logic in the hundreds digit.
class DigitCodedValue
{
public:
    enum Base : int { Decimal = 10, Hexadecimal = 16 };

    // `width` characters of the text form from `position`, written and read in `base`.
    struct Field
    {
        int position;
        int width;
        int base;
    };

    static constexpr int TextLength = 6;

    // Digit k counted from the right: 0 ones, 1 tens, 2 hundreds, 3 thousands.
    static constexpr Field digit(int k, int base = Decimal) { return {TextLength - 1 - k, 1, base}; }
    // The decimal pair whose lower digit is k: 0 ones and tens, 2 hundreds and thousands.
    static constexpr Field pair(int k) { return {TextLength - 2 - k, 2, Decimal}; }

    // "0x0000", the value with every setting at 0.
    static QString neutralText();
    // "0x" and four upper-case digits.
    static QString toText(quint16 word);

    // The text with the field's characters replaced by `value`, written in the field's
    // base, upper case, zero-padded to the field's width. Only characters that exist are
    // replaced, so a field starting right at the end is appended and one starting beyond
    // it changes nothing. A negative value is no setting and changes nothing either.
    static QString compose(const QString &text, Field field, int value);
    // The word with the field set to `value`; the word is kept when the value does not
    // fit the field.
    static quint16 compose(quint16 word, Field field, int value);

    // The field's characters (as many as exist) read in its base; 0 when they are
    // missing or are not all digits of that base.
    static int decode(const QString &text, Field field);
    static int decode(quint16 word, Field field);
};

#endif // DIGITCODEDVALUE_H
