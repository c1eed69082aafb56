#ifndef TRIALRUNVALUES_H
#define TRIALRUNVALUES_H

#include "valuecheck.h"

#include <QString>
#include <QtGlobal>

// The checks of a value typed into a table of the "Trial Run" window, against its row's
// range text ("min~max"; a point in it marks a field with one decimal).

// Whether the text is a number the field takes: an optional sign and digits, with at most
// one decimal where the field has one and none where it has not.
bool inputTextAccepted(const QString &range, const QString &text);

// Where a number lies against the range, with the bound it crossed as the messages show
// it (general format, six significant digits: 6000, 2.14748e+09).
ValueCheck checkRange(const QString &range, double value);

// The drive value of a jog-table row's shown value: tenths rounded half up for the speed
// (row 0), whole units otherwise, truncated toward zero.
int jogDriveValue(int row, double shown);

// How an operation-table value travels to the drive.
enum class OperationEncoding {
    Whole,   // truncated toward zero
    Tenths,  // times ten, rounded half up when positive, else truncated
    Negated, // negated, then truncated toward zero
};

// The drive value of an operation-table value. Whatever the text held, the result stays
// a 32-bit number: it saturates at the bounds, and what is no number gives 0.
qint32 operationDriveValue(double shown, OperationEncoding encoding);

// A single move's distance forwards (positive; the largest number stands in for the
// smallest, which has no positive counterpart) and backwards (negative).
qint32 forwardDistance(qint32 distance);
qint32 rollbackDistance(qint32 distance);

#endif // TRIALRUNVALUES_H
