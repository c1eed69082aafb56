#ifndef MAINWINDOWSHELL_H
#define MAINWINDOWSHELL_H

#include "linkfixture.h"
#include "mainwindow.h"
#include "recordinglauncher.h"
#include "serialport.h"
#include "settings.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTranslator>
#include <QtTest>

#include <memory>

inline void closePortDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->inherits("CommunicationSetting"))
            w->close();
    }
}

// As start-up does: the language comes from the settings file, and in Simplified Chinese the
// program translation is installed before the main window is built.
inline bool startIn(const QString &language, QTranslator &translator)
{
    SettingsFile().setValue(QStringLiteral("Language/Language"), language);
    if (!isSimplifiedChinese(currentLanguage()))
        return false;
    return translator.load(QStringLiteral(":/lan/kt_zh_CN.qm")) && QCoreApplication::installTranslator(&translator);
}

// The main window as the program shows it, without the port dialog in the way.
struct Shell {
    QTranslator translator;
    bool translated;
    MainWindow window{&translator};
    QList<RecordingLauncher::Launch> launches;

    explicit Shell(const QString &language = QString::fromLatin1(EnglishLocale))
        : translated(startIn(language, translator))
    {
        closePortDialog();
        // These tests are about the windows, not the link's own times.
        window.driveLink()->setTimes(generousLinkTimes());
        window.setLauncher(std::make_unique<RecordingLauncher>(&launches));
        window.resize(1200, 900);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window, 60000);
    }

    QMdiArea *mdi() { return window.findChild<QMdiArea *>(); }
    // Resizes the main window so that its MDI area gets `size`.
    void fitMdiArea(const QSize &size)
    {
        window.resize(size + window.size() - mdi()->size());
        QTRY_COMPARE_WITH_TIMEOUT(mdi()->size(), size, 30000);
    }
    QAction *action(const char *name) { return window.findChild<QAction *>(QLatin1String(name)); }
    SerialPort *serial() { return window.driveLink(); }
    QList<QMdiSubWindow *> windows(const QString &title)
    {
        QList<QMdiSubWindow *> found;
        for (QMdiSubWindow *w : mdi()->subWindowList()) {
            if (w->windowTitle() == title)
                found.append(w);
        }
        return found;
    }
};

#endif // MAINWINDOWSHELL_H
