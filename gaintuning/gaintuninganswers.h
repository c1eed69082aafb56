#ifndef GAINTUNINGANSWERS_H
#define GAINTUNINGANSWERS_H

#include <QByteArray>
#include <QString>
#include <QStringList>

// What a read answer of the gain tuning window puts on the screen, decided by the register
// it answers alone; the window only applies it to the widgets named here.
struct AnswerDisplay
{
    enum class Target {
        Nothing,   // the register shows nowhere, or the answer does not fit a one-register read
        LineEdits, // `text` into each line edit of `names`
        SpinBox,   // `value` into the spin box `names.first()`
        ComboBox,  // `value` as the current index of the combo box `names.first()`
        TableValue // `text` into the value column of the identification table's `row`
    };

    Target target = Target::Nothing;
    QStringList names;
    QString text;
    int value = 0;
    int row = -1;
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

#endif // GAINTUNINGANSWERS_H
