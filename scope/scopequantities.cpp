/*
 * Turns the scope's quantity catalogue into records of a uniform length and answers look-ups in
 * them. The reader pads short records, which lets the look-ups index fields directly. The channel
 * settings combine those records with the channel map and the checked channels.
 */
#include "scopequantities.h"

#include "quantitycatalogue.h"

namespace {
constexpr int RecordFields = 6;
} // namespace

// On any result but Read, `read` stays untouched; on success, records join those it already holds
// while the names are replaced.
CatalogueReadResult readScopeQuantities(ScopeQuantities *read)
{
    QuantityEntries entries;
    const CatalogueReadResult result = readQuantityCatalogue(quantityCataloguePath(QLatin1String(BuiltInScopeCatalogue)),
                                                             scopeQuantityElements(), {}, &entries);
    if (result != CatalogueReadResult::Read)
        return result;
    // Each record is a copy, so padding leaves `entries` alone: four fields gain two empty texts.
    for (QStringList record : qAsConst(entries.entries)) {
        while (record.size() < RecordFields)
            record.append(QString());
        read->records.append(record);
    }
    read->displayNames = entries.displayNames;
    return result;
}

QStringList quantityRecordAt(const QList<QStringList> &records, int index)
{
    if (index >= 0 && index < records.size())
        return records.at(index);
    QStringList empty;
    for (int field = 0; field < RecordFields; ++field)
        empty.append(QString());
    return empty;
}

int quantityIndexOfCode(const QList<QStringList> &records, const QString &code)
{
    for (int i = 0; i < records.size(); ++i) {
        if (records[i].at(QuantityCode) == code)
            return i;
    }
    return -1;
}

std::array<ScopeChannelSetting, 4> scopeChannelSettings(const QList<QMap<int, QString>> &map, const ChannelUses &uses,
                                                       const QList<QStringList> &records)
{
    std::array<ScopeChannelSetting, 4> channels;
    for (int c = 0; c < 4; ++c) {
        // An unchecked channel keeps its default setting.
        if (uses[c].checked)
            channels[c].type = uses[c].wide ? ScopeChannel32 : ScopeChannel16;
    }
    for (const QMap<int, QString> &entry : map) {
        if (entry.isEmpty())
            continue;
        // QMap sorts its keys, so only the lowest channel of an entry counts, and first() is its
        // text.
        const int channel = entry.firstKey();
        // The range test must precede the indexing of `uses`.
        if (channel < 0 || channel > 3 || !uses[channel].checked)
            continue;
        // Any field may hold the code; the last record that does wins.
        for (int i = 0; i < records.size(); ++i) {
            if (records[i].contains(entry.first()))
                channels[channel].index = static_cast<quint8>(i);
        }
    }
    return channels;
}
