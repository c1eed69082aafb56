/*
 * Each call opens the settings for a single read or write, naming the group within the key, so no
 * group is left open.
 */
#include "scopesettings.h"

#include "settings.h"

namespace {

QString keyIn(const char *group, const char *key)
{
    // Both parts are filled in one pass, so a "%1" inside either stays as it is.
    return QStringLiteral("%1/%2").arg(QLatin1String(group), QLatin1String(key));
}

} // namespace

bool keepsValueRanges()
{
    return SettingsFile().value(keyIn(YAxisGroup, YAxisKey), false).toBool();
}

void setKeepsValueRanges(bool keep)
{
    SettingsFile().setValue(keyIn(YAxisGroup, YAxisKey), keep);
}

QString rememberedRecordPath(const char *key)
{
    return SettingsFile().value(keyIn(SavePathGroup, key)).toString();
}

void rememberRecordPath(const char *key, const QString &path)
{
    SettingsFile().setValue(keyIn(SavePathGroup, key), path);
}
