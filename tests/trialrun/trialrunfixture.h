#ifndef TRIALRUNFIXTURE_H
#define TRIALRUNFIXTURE_H

#include "drivereplies.h"
#include "resources.h"
#include "trialrunwidgets.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

// Times for tests that are not about them: the close timer leaves the write-back all the
// time a busy machine may need; the other times are the program's.
inline TrialRunTimes generousTrialRunTimes()
{
    TrialRunTimes times;
    times.closeTimeoutMs = 120000;
    return times;
}

// How long a busy machine may take to answer what was sent.
constexpr int QuietBoundMs = 60000;

// The window on a fake link that answers every frame, in the order they are emitted, from
// the event loop (as the link's queued answers arrive), unless told to fall silent.
class FakeLinkWindow : public QObject, public TrialRunWidgets
{
public:
    DriveReplies drive;
    bool answering = true;
    QList<QByteArray> sent;
    QList<qint64> sentAt;
    QList<qint64> answeredAt;
    // Frames emitted and not yet answered when each frame left.
    QList<int> unansweredAtSend;
    // The answer to a frame of one of these registers is an exception.
    QList<int> refusedRegisters;
    QElapsedTimer clock;

    explicit FakeLinkWindow(const TrialRunTimes &times = generousTrialRunTimes())
    {
        initResources();
        clock.start();
        window = new TrialRun(times);
        window->setAttribute(Qt::WA_DeleteOnClose);
        // This link is up: it answers.
        window->linkStateChanged(true);
        connect(window, &TrialRun::writeToSerialPort, this, [this](const QByteArray &frame, const QString &name) {
            if (name != QLatin1String("Trial Run"))
                qFatal("a frame without the window's name");
            unansweredAtSend.append(sent.size() - answeredAt.size());
            sent.append(frame);
            sentAt.append(clock.elapsed());
            if (answering)
                QTimer::singleShot(0, this, [this, frame] { answer(frame); });
        });
    }

    ~FakeLinkWindow() override { delete window; }

    void answer(const QByteArray &frame)
    {
        answeredAt.append(clock.elapsed());
        if (!window)
            return;
        const bool refused = refusedRegisters.contains(DriveReplies::word(frame, 2));
        window->handleTrialRun(refused ? DriveReplies::exception(frame) : drive.answer(frame));
    }

    // Waits until every frame sent has its answer.
    void waitUntilQuiet() { QTRY_COMPARE_WITH_TIMEOUT(answeredAt.size(), sent.size(), QuietBoundMs); }

    // Answers what was held back, in order, and every frame from now on.
    void resume()
    {
        answering = true;
        for (int i = answeredAt.size(); i < sent.size(); ++i) {
            const QByteArray frame = sent.at(i);
            QTimer::singleShot(0, this, [this, frame] { answer(frame); });
        }
        waitUntilQuiet();
    }

    QTimer *timerOf(int intervalMs) const
    {
        for (QTimer *t : window->findChildren<QTimer *>()) {
            if (t->interval() == intervalMs)
                return t;
        }
        return nullptr;
    }
};

#endif // TRIALRUNFIXTURE_H
