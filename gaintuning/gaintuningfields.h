#ifndef GAINTUNINGFIELDS_H
#define GAINTUNINGFIELDS_H

#include "gainfieldids.h"
#include "valuecheck.h"

#include <QString>

// The 24 inputs of the gain tuning window checked before a write: the identification
// table's four values (0 to 3), the seven gain set-values (4 to 10), the twelve notch
// set-values (11 to 22) and the calculated inertia ratio (23).
constexpr int CheckedFieldCount = 24;
constexpr int LastIdentificationRow = 3;
constexpr int CalculatedRatioField = 23;

struct GainField
{
    enum class Form { Integer, OneDecimal, TwoDecimals, Unchanged };

    GainFieldId input;   // the field checked and rewritten
    const char *minimum;
    const char *maximum;
    Form form;
    const char *title;   // warning title and text, untranslated (context "GainTuning")
    const char *warning;
};

// The field of an index 0 to 23.
const GainField &gainField(int index);

// Checks a field's text against its range, both ends included; a text that is not a
// finite number, the empty text included, is Unreadable. An accepted text comes back in
// the field's form. An index outside 0 to 23 is accepted untouched.
ValueCheck checkGainField(int index, const QString &text);

#endif // GAINTUNINGFIELDS_H
