#ifndef RECORDINGLAUNCHER_H
#define RECORDINGLAUNCHER_H

#include "launcher.h"

#include <QList>
#include <QProcess>

// Records what the main window would start. Processes it is asked to run in a QProcess
// are replaced by a harmless sleeper, so that a test can see them being ended.
class RecordingLauncher : public Launcher
{
public:
    struct Launch {
        ToolCommand command;
        bool detached;
        qint64 processId = 0; // of the stand-in process, for launches into a QProcess
        QProcess *process = nullptr;
    };

    explicit RecordingLauncher(QList<Launch> *launches) : launches(launches) {}

    bool startDetached(const ToolCommand &command) override
    {
        launches->append({command, true});
        return true;
    }

    void start(QProcess *process, const ToolCommand &command) override
    {
        process->start(QStringLiteral("sleep"), {QStringLiteral("30")});
        process->waitForStarted(5000);
        launches->append({command, false, process->processId(), process});
    }

private:
    QList<Launch> *launches;
};

#endif // RECORDINGLAUNCHER_H
