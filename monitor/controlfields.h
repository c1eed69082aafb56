#ifndef CONTROLFIELDS_H
#define CONTROLFIELDS_H

#include <QString>

#include <optional>

// The control page's ten command fields: how typed text becomes the value written and how
// a value read back becomes text. Fields 0-2 are the position settings (Pn-314, Pn-304,
// Pn-312), 3-6 the speed settings (Pn-401, Pn-403, Pn-404, Pn-411) and 7-9 the torque
// settings (Pn-501, Pn-511, Pn-512).
constexpr int ControlFieldCount = 10;

// The value to send for `text` in `field`: text that is no number sends 0; a value outside
// the signed 32-bit range, or a field outside 0-9, sends nothing.
std::optional<int> typedFieldValue(int field, const QString &text);

// The text a read-back value shows in `field`; `hex` is the answer's data as hex text.
QString readFieldText(int field, const QString &hex);

// A read-back entry's hex text read as a decimal number, so that the digits of a digit-coded
// value are its settings (the text "1121" gives 1121); a text with a hex letter gives 0.
int decimalDigitsValue(const QString &hex);

// The Pn-300 value of its four settings, thousands first.
int composePn300(int pulseWidth, int inputTerminal, int pulseShape, int positionSource);

// The four settings of a Pn-300 value, composePn300's inverse: a digit each from the ones
// up, and the pulse width all that stands above the hundreds.
struct Pn300Settings
{
    int pulseWidth;
    int inputTerminal;
    int pulseShape;
    int positionSource;
};
Pn300Settings splitPn300(int value);

#endif // CONTROLFIELDS_H
