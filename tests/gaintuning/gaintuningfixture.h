#ifndef GAINTUNINGFIXTURE_H
#define GAINTUNINGFIXTURE_H

#include "gaintuning.h"
#include "gaintuningrequests.h"
#include "linkfixture.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

// Generous: a sanitized run beside many others is many times slower than alone.
constexpr int Bound = 60000;
constexpr int LoadBound = 120000;
// Short pauses keep the runs brief; the engine's own test holds the program's 300 and 200 ms.
constexpr int PollPauseMs = 50;
constexpr int NotchIntervalMs = 20;

inline QByteArray write(int address, int value)
{
    return writeRequest(static_cast<quint16>(address), QByteArray::fromHex(QByteArray::number(value, 16).rightJustified(4, '0')));
}

// The window wired to the link the way the main window wires it, over a simulated drive,
// with every frame it emits stamped with the time.
struct WindowFixture : LinkFixture {
    GainTuning window{nullptr, GainTuningTimes{PollPauseMs, NotchIntervalMs}};
    QElapsedTimer clock;
    QList<QPair<QByteArray, double>> emitted;
    // Frames the link is to give up instead of writing them, each once, as it does after
    // three runs that lost the link: the window hears of it from the event loop.
    QList<QByteArray> toGiveUp;
    QList<QByteArray> givenUp;

    WindowFixture()
    {
        clock.start();
        QObject::connect(&window, &GainTuning::writeToSerialPort, this,
                         [this](const QByteArray &frame, const QString &name) {
                             if (!toGiveUp.removeOne(frame)) {
                                 link.writeSlot(frame, name);
                                 return;
                             }
                             QTimer::singleShot(0, this, [this, frame] {
                                 givenUp.append(frame);
                                 window.requestDropped(frame);
                             });
                         });
        QObject::connect(&link, SIGNAL(handleGaintuning(QByteArray,int)), &window, SLOT(handleGaintuning(QByteArray,int)));
        QObject::connect(&window, &GainTuning::writeToSerialPort, this,
                         [this](const QByteArray &frame, const QString &name) {
                             QCOMPARE(name, QStringLiteral("Gain Tuning"));
                             emitted.append({frame, clock.nsecsElapsed() / 1e6});
                         });
        start();
    }

    // The frames emitted from the `from`th on.
    QList<QByteArray> emittedFrom(int from) const
    {
        QList<QByteArray> frames;
        for (int i = from; i < emitted.size(); ++i)
            frames.append(emitted.at(i).first);
        return frames;
    }

    // What reached the drive, the link's own probe left out. A frame the link sent again
    // because its answer was late (a loaded machine) counts once.
    QList<QByteArray> driveRequests() const
    {
        QList<QByteArray> frames;
        for (const QByteArray &frame : drive.requests()) {
            if (frame != QByteArray::fromHex(ProbeFrame) && (frames.isEmpty() || frames.last() != frame))
                frames.append(frame);
        }
        return frames;
    }

    template <typename T>
    T *widget(const char *name) { return window.findChild<T *>(QString::fromLatin1(name)); }
    QString text(const char *name) { return widget<QLineEdit>(name)->text(); }
    bool loaded() { return window.requestEngine()->requestState() != GainTuningRequests::Load; }
    // The writes that reached the drive, in order.
    QList<QByteArray> driveWrites() const
    {
        QList<QByteArray> frames;
        for (const QByteArray &frame : driveRequests()) {
            if (frame.size() > 1 && frame.at(1) == 0x10)
                frames.append(frame);
        }
        return frames;
    }
    int timesEmitted(const QByteArray &frame) const
    {
        int times = 0;
        for (const auto &e : emitted)
            times += e.first == frame ? 1 : 0;
        return times;
    }
};

// Waits for the initial load of a fixture's window to end.
inline bool waitForLoad(WindowFixture &f)
{
    if (QTest::qWaitFor([&f] { return f.loaded(); }, LoadBound))
        return true;
    qWarning("load stalled: %d frames emitted, %d requests at the drive, link open %d, online reports %d/%d",
             int(f.emitted.size()), f.drive.requestCount(), int(linkOpen), int(f.onlineReports.count(true)),
             int(f.onlineReports.count(false)));
    return false;
}

#endif // GAINTUNINGFIXTURE_H
