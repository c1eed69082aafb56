/*
 * Picks the platform's help viewer and calculator and hands them to QProcess; an empty program
 * travels from the search to the start calls, which then start nothing.
 */
#include "launcher.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

ToolCommand helpViewerCommand(const QString &helpFile)
{
#ifdef Q_OS_WIN
    return {QStringLiteral("hh.exe"), {helpFile}};
#else
    return {QStandardPaths::findExecutable(QStringLiteral("xdg-open")), {helpFile}};
#endif
}

ToolCommand calculatorCommand()
{
#ifdef Q_OS_WIN
    return {QStringLiteral("Calc.exe"), {}};
#else
    const char *const calculators[] = {"gnome-calculator", "kcalc", "galculator", "mate-calc", "qalculate-gtk", "xcalc"};
    // The list is in order of preference: with kcalc and xcalc both installed, the path of kcalc
    // is returned.
    for (const char *name : calculators) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(name));
        if (!path.isEmpty())
            return {path, {}};
    }
    return {};
#endif
}

bool Launcher::startDetached(const ToolCommand &command)
{
    if (command.program.isEmpty())
        return false;
    return QProcess::startDetached(command.program, command.arguments);
}

// Unlike startDetached, this keeps the program tied to the caller's `process`, whose state can be
// asked later.
void Launcher::start(QProcess *process, const ToolCommand &command)
{
    if (!command.program.isEmpty())
        process->start(command.program, command.arguments, QIODevice::ReadWrite);
}

ToolCommand Launcher::calculator()
{
    return calculatorCommand();
}

bool Launcher::guideExists(const QString &guideFile)
{
    return QFileInfo(guideFile).isFile();
}
