#ifndef SETTINGS_H
#define SETTINGS_H

#include <QSettings>
#include <QString>

// "settings.ini" in the working directory, in INI format. Every user opens its own
// QSettings on it at the moment it reads or writes; nothing is cached.
constexpr char SettingsFileName[] = "settings.ini";

class SettingsFile : public QSettings
{
public:
    SettingsFile() : QSettings(QString::fromLatin1(SettingsFileName), QSettings::IniFormat) {}
};

// The folders the file dialogs last used, kept while the program runs: the main window
// empties them when it closes.
constexpr char SavePathGroup[] = "SavePath";
constexpr char OpenFilePathKey[] = "openFilePath";
constexpr char SaveFilePathKey[] = "saveFilePath";
constexpr char SavePixmapPathKey[] = "savePixmapPath";

// The locale name under which the program runs in Simplified Chinese.
constexpr char SimplifiedChineseLocale[] = "zh_CN";
constexpr char EnglishLocale[] = "en_US";

// The stored "Language" value, or the system locale's name when none is stored.
QString currentLanguage();

// True exactly when the language is "zh_CN" (whole text, case-sensitive).
bool isSimplifiedChinese(const QString &language);

// "zh_CN" or "en_US": the suffix of the catalogue file to read for the current language.
QString catalogueLanguage();

#endif // SETTINGS_H
