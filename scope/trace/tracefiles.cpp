/*
 * Keeps four channels' value ranges as settings keys and cuts the folder out of a file name. The
 * load and save functions open the settings file and enter its group, then leave the work to the
 * read and write functions.
 */
#include "tracefiles.h"

#include "scopesettings.h"
#include "settings.h"

#include <QSettings>

namespace {

QString rangeKey(int channel, const char *end)
{
    // Channels count from 1 in the keys: channel 0 with "Min" gives "Channel1Min".
    return QStringLiteral("Channel%1%2").arg(channel + 1).arg(QLatin1String(end));
}

} // namespace

bool readKeptRanges(const QSettings &group, const QString &keptKey, ZoomRecord &record)
{
    if (!group.value(keptKey, false).toBool())
        return false;
    // Reset only after the key was checked, so a false return leaves the caller's record
    // untouched.
    record = ZoomRecord();
    for (int c = 0; c < 4; ++c) {
        record.minY[c] = group.value(rangeKey(c, "Min"), 0.0).toDouble();
        record.maxY[c] = group.value(rangeKey(c, "Max"), 0.0).toDouble();
    }
    return true;
}

void writeKeptRanges(QSettings &group, const ZoomRecord &record)
{
    // The key that readKeptRanges() checks is not written here.
    for (int c = 0; c < 4; ++c) {
        group.setValue(rangeKey(c, "Max"), record.maxY[c]);
        group.setValue(rangeKey(c, "Min"), record.minY[c]);
    }
}

bool loadKeptRanges(ZoomRecord &record)
{
    SettingsFile settings;
    settings.beginGroup(QLatin1String(YAxisGroup));
    return readKeptRanges(settings, QLatin1String(YAxisKey), record);
}

void saveKeptRanges(const ZoomRecord &record)
{
    SettingsFile settings;
    settings.beginGroup(QLatin1String(YAxisGroup));
    writeKeptRanges(settings, record);
}

QString folderOfName(const QString &fileName)
{
    const int slash = fileName.lastIndexOf(QLatin1Char('/'));
    return slash >= 0 ? fileName.left(slash) : QString();
}
