#ifndef MONITORLANGUAGE_H
#define MONITORLANGUAGE_H

#include "monitornotice.h"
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

// Every notice a page shows while this lives, taken instead of a message box.
class TakenNotices
{
public:
    TakenNotices()
    {
        MonitorNotice::setPresenter([this](const MonitorNotice::Notice &notice) { notices.append(notice); });
    }
    ~TakenNotices() { MonitorNotice::setPresenter({}); }
    TakenNotices(const TakenNotices &) = delete;
    TakenNotices &operator=(const TakenNotices &) = delete;

    QList<MonitorNotice::Notice> notices;
};

#endif // MONITORLANGUAGE_H
