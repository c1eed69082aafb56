/*
 * Sums up channel rows in one string, numbered from 1 in list order, so a single comparison covers
 * them all; an empty list gives an empty string.
 */
#ifndef CHANNELROWSTATES_H
#define CHANNELROWSTATES_H

#include "channelconfig.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QStringList>

// "1w": checked 32-bit; "2n": checked 16-bit; "3-": unchecked 16-bit; "4W": unchecked 32-bit.
inline QString rowStates(const QList<ChannelConfig *> &rows)
{
    QStringList states;
    for (int c = 0; c < rows.size(); ++c) {
        // Any text but exactly "32bit" counts as 16-bit.
        const bool wide = rows[c]->typeEdit->text() == QLatin1String("32bit");
        const QChar kind = rows[c]->channelCheckBox->isChecked() ? (wide ? 'w' : 'n') : (wide ? 'W' : '-');
        states.append(QString::number(c + 1) + kind);
    }
    return states.join(QLatin1Char(' '));
}

#endif // CHANNELROWSTATES_H
