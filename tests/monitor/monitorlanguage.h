#ifndef MONITORLANGUAGE_H
#define MONITORLANGUAGE_H

#include "cataloguewarning.h"
#include "dialogrecorder.h"
#include "resources.h"
#include "settings.h"

#include <QCoreApplication>
#include <QList>
#include <QTranslator>

// Runs what follows in a language, as the program would after starting in it: the setting
// that chooses the catalogues and, for Simplified Chinese, the program's translation. The
// working directory must be one the test owns, since "settings.ini" is written there.
class MonitorLanguage
{
public:
    explicit MonitorLanguage(const QString &language)
    {
        initResources();
        SettingsFile().setValue(QStringLiteral("Language/Language"), language);
        if (language == QLatin1String(SimplifiedChineseLocale) && translator.load(QStringLiteral(":/lan/kt_zh_CN.qm")))
            QCoreApplication::installTranslator(&translator);
    }
    ~MonitorLanguage() { QCoreApplication::removeTranslator(&translator); }
    MonitorLanguage(const MonitorLanguage &) = delete;
    MonitorLanguage &operator=(const MonitorLanguage &) = delete;

private:
    QTranslator translator;
};


#endif // MONITORLANGUAGE_H
