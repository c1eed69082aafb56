#ifndef LAUNCHER_H
#define LAUNCHER_H

#include <QString>
#include <QStringList>

class QProcess;

// A program to start, with its arguments; never run through a shell.
struct ToolCommand
{
    QString program;
    QStringList arguments;
};

// The help viewer and the calculator are platform programs: on Windows the HTML Help
// viewer and Calc.exe, on Linux the desktop's handler for the help file and the first
// calculator installed. An empty program means there is none.
ToolCommand helpViewerCommand(const QString &helpFile);
ToolCommand calculatorCommand();

// Finds and starts programs for the main window; tests put a recording one in its place.
class Launcher
{
public:
    virtual ~Launcher() = default;
    virtual bool startDetached(const ToolCommand &command);
    virtual void start(QProcess *process, const ToolCommand &command);
    // The calculator installed (`calculatorCommand`); an empty program when there is none.
    virtual ToolCommand calculator();
    // Whether the software guide lies where the program looks for it.
    virtual bool guideExists(const QString &guideFile);
};

#endif // LAUNCHER_H
