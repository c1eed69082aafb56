#ifndef GAINTUNINGANSWERS_H
#define GAINTUNINGANSWERS_H

#include "gainfieldids.h"

#include <QByteArray>
#include <QList>
#include <QString>

// What a read answer of the gain tuning window puts on the screen, decided by the register
// it answers alone; the window only applies it to the fields named here.
struct AnswerDisplay
{
    enum class Target {
        Nothing, // the register shows nowhere, or the answer does not fit a one-register read
        Text,    // `text` into each of `fields`, in order
        Value    // `value` into the box `fields.first()`: a spin box's value, a combo box's index
    };

    Target target = Target::Nothing;
    QList<GainFieldId> fields;
    QString text;
    int value = 0;
    // The online identification mode also switches the inertia group's look.
    bool switchesOnlineLook = false;
};

// The register's raw word as shown: 0.01 steps with two decimals, 0.1 steps with one,
// or the plain number in general format with six significant digits.
QString gainTuningDisplayText(int address, quint32 raw);

// The display of an answer during the initial load and during polling. An answer that
// is not a well-formed reply to a one-register read shows nothing.
AnswerDisplay loadAnswerDisplay(const QByteArray &answer, int address);
AnswerDisplay pollAnswerDisplay(const QByteArray &answer, int address);
// The display of the drive's own value after it refused a write: the current fields of a
// gain or notch register only, never a set field; a mode, the grade or an identification
// row as the load shows it.
AnswerDisplay readBackAnswerDisplay(const QByteArray &answer, int address);

#endif // GAINTUNINGANSWERS_H
