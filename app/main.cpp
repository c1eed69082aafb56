/*
 * Starts the application, installs the Chinese translations when that is the current language, and
 * runs the main window until it ends.
 */
#include "fontsubstitutes.h"
#include "mainwindow.h"
#include "programtitle.h"
#include "resources.h"
#include "settings.h"

#include <QApplication>
#include <QIcon>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    initResources();
    installFontSubstitutes();

    // Both translators are declared before the window, so they outlive it, and loaded before it,
    // since its constructor asks whether `translator` is empty.
    QTranslator translator;
    QTranslator toolkitTranslator;
    if (isSimplifiedChinese(currentLanguage())) {
        translator.load(QStringLiteral(":/lan/kt_zh_CN.qm"));
        QCoreApplication::installTranslator(&translator);
        toolkitTranslator.load(QStringLiteral(":/lan/qt_zh_CN.qm"));
        QCoreApplication::installTranslator(&toolkitTranslator);
    }

    MainWindow window(&translator);
    window.setWindowTitle(QString::fromLatin1(ProgramTitle));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/pic/pic/logo.ico")));
    window.show();
    return app.exec();
}
