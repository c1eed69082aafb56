/*
 * Picks the language from the stored setting or the system locale and maps it to one of two
 * catalogue suffixes.
 */
#include "settings.h"

#include <QLocale>

QString currentLanguage()
{
    return SettingsFile().value(QStringLiteral("Language/Language"), QLocale::system().name()).toString();
}

bool isSimplifiedChinese(const QString &language)
{
    return language == QLatin1String(SimplifiedChineseLocale);
}

QString catalogueLanguage()
{
    // A stored "de_DE" gives "en_US".
    return QString::fromLatin1(isSimplifiedChinese(currentLanguage()) ? SimplifiedChineseLocale : EnglishLocale);
}
