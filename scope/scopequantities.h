#ifndef SCOPEQUANTITIES_H
#define SCOPEQUANTITIES_H

#include "cataloguefile.h"
#include "channelbudget.h"
#include "scopestream.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>

// The scope's quantity catalogue apart from the window: reading it, and the look-ups that
// the channel rows, the stream set-up and a reopened record make in its records.

// The built-in scope catalogue: each record padded to its six fields, so that a short one
// reads as empty texts past its end, and the names the channel lists offer.
struct ScopeQuantities
{
    QList<QStringList> records;
    QStringList displayNames;
};
CatalogueReadResult readScopeQuantities(ScopeQuantities *read);

// The record at a combo index; an index without a record reads as six empty texts.
QStringList quantityRecordAt(const QList<QStringList> &records, int index);

// The index of the first record whose code is `code`, or -1.
int quantityIndexOfCode(const QList<QStringList> &records, const QString &code);

// What the configuration frame carries for `map`: each checked channel's sample width,
// and for each mapped checked channel the index of the last record holding its code.
std::array<ScopeChannelSetting, 4> scopeChannelSettings(const QList<QMap<int, QString>> &map, const ChannelUses &uses,
                                                       const QList<QStringList> &records);

#endif // SCOPEQUANTITIES_H
