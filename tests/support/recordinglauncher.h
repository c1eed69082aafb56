#ifndef RECORDINGLAUNCHER_H
#define RECORDINGLAUNCHER_H

#include "launcher.h"

#include <QList>
#include <QProcess>

#include <functional>

// Records what the main window would start. Processes it is asked to run in a QProcess
// are replaced by a harmless sleeper, so that a test can see them being ended. The tools
// are there unless a test says otherwise: the guide wherever it is looked for, and a
// stand-in calculator.
class RecordingLauncher : public Launcher
{
public:
    static constexpr char StandInCalculator[] = "calculator";

    struct Launch {
        ToolCommand command;
        bool detached;
        qint64 processId = 0; // of the stand-in process, for launches into a QProcess
        QProcess *process = nullptr;
    };

    explicit RecordingLauncher(QList<Launch> *launches) : launches(launches) {}

    bool guidePresent = true;
    bool calculatorPresent = true;
    // Called as a detached program is started, before it is recorded.
    std::function<void(const ToolCommand &)> onStartDetached;

    bool startDetached(const ToolCommand &command) override
    {
        if (onStartDetached)
            onStartDetached(command);
        launches->append({command, true});
        return true;
    }

    void start(QProcess *process, const ToolCommand &command) override
    {
        process->start(QStringLiteral("sleep"), {QStringLiteral("30")});
        process->waitForStarted(5000);
        launches->append({command, false, process->processId(), process});
    }

    ToolCommand calculator() override
    {
        return calculatorPresent ? ToolCommand{QString::fromLatin1(StandInCalculator), {}} : ToolCommand{};
    }

    bool guideExists(const QString &) override { return guidePresent; }

private:
    QList<Launch> *launches;
};

#endif // RECORDINGLAUNCHER_H
