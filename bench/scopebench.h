#ifndef SCOPEBENCH_H
#define SCOPEBENCH_H

// What the scope's long runs share: their command line, and the window's surroundings: the
// program's resources, a working folder of their own with English texts, and message boxes
// told on the console instead of shown (a box would stop the run).
#include "dialogrecorder.h"
#include "resources.h"
#include "settings.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>

namespace ScopeBench {

// Headless unless told otherwise; call before the application is made.
inline void preferOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The last argument that reads as a positive number, else `fallback`.
inline double positiveNumber(const QStringList &arguments, double fallback)
{
    double number = fallback;
    for (const QString &argument : arguments) {
        if (argument.toDouble() > 0)
            number = argument.toDouble();
    }
    return number;
}

class Workplace
{
public:
    Workplace()
    {
        initResources();
        QDir::setCurrent(workDir.path());
        SettingsFile().setValue(QStringLiteral("Language/Language"), QStringLiteral("en_US"));
        dialogs.onMessage = [](const UserDialogs::Message &message) {
            std::fprintf(stderr, "scope message: %s\n", qPrintable(message.text));
            return QMessageBox::Ok;
        };
    }

private:
    QTemporaryDir workDir;
    DialogRecorder dialogs;
};

} // namespace ScopeBench

#endif // SCOPEBENCH_H
