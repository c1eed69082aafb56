#ifndef GAINATTEMPT_H
#define GAINATTEMPT_H

#include "gainfieldids.h"

#include <QMap>
#include <QString>

// What the gain group showed before the user changed the gain mode or the rigidity grade,
// kept until the drive has taken or refused the write, so that a refusal leaves nothing
// of the change behind.
struct GainAttempt
{
    int modeIndex = -1;
    int grade = 0;
    bool loopGainsEditable = true;
    bool gradeEditable = false;
    // Each field's text from before the attempt first changed it.
    QMap<GainFieldId, QString> texts;

    void keepText(GainFieldId field, const QString &text)
    {
        if (!texts.contains(field))
            texts.insert(field, text);
    }
};

#endif // GAINATTEMPT_H
