#ifndef LINKFIXTURE_H
#define LINKFIXTURE_H

#include "linkflags.h"
#include "modbusframe.h"
#include "portlist.h"
#include "serialport.h"
#include "simulateddrive.h"

#include <QObject>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <numeric>

// Link times for tests that are not about the link's own times. The program's 16 ms "USB"
// waits and 20 rewrites make some 0.4 s of scheduling delay a lost link; on a loaded machine
// a test thread can lose that much. These keep every count the program uses and
// stretch only the waits, so a silent drive is still found, seconds later instead of
// milliseconds.
inline LinkTimes generousLinkTimes()
{
    LinkTimes times;
    times.firstWaitMs = 1000;
    times.usbWaitMs = 100;
    times.rs485WaitMs = 100;
    times.scopeWaitMs = 100;
    times.joinGapMs = 200;
    times.drainWaitMs = 50;
    times.drainBoundMs = 1000;
    times.stopFrameWriteWaitMs = 200;
    times.motionMarginMs = 10000;
    return times;
}

// For runs of thousands of exchanges, where one long stall among them is likely on a
// loaded machine: the link waits for an answer as long as the window does.
inline LinkTimes patientLinkTimes(int answerMs)
{
    LinkTimes times = generousLinkTimes();
    times.firstWaitMs = answerMs;
    return times;
}

// The program's own waits, so that a drive silent for a second or more loses the link,
// with a quick supervision that starts it again: for tests of what an outage leaves.
inline LinkTimes outageLinkTimes()
{
    LinkTimes times;
    times.watchIntervalMs = 200;
    times.noticeMs = 200;
    times.motionMarginMs = 10000;
    return times;
}

// Waits until `reports` (the link's online reports) hold a loss after the `from`th. A
// silence of the drive under way lasts until then: on a loaded machine the link's waits,
// learnt from a drive slowed by the load, may outlast a silence of fixed length. It is kept
// on for longer than a stall of the whole process, after which the test renews it.
inline bool waitForLoss(SimulatedDrive &drive, const QList<bool> &reports, int from, int boundMs)
{
    constexpr int SilenceKeptMs = 2500;
    return QTest::qWaitFor(
        [&] {
            const bool lost = reports.mid(from).contains(false);
            if (!lost)
                drive.keepSilentFor(SilenceKeptMs);
            return lost;
        },
        boundMs);
}

// The pace at which `drive` read frames that `counts` takes, from `fromUs` on: microseconds
// a read over the first `gaps` gaps between reads, the two longest left out, so that a stall
// of the whole process (which lengthens one gap, or two) leaves it as it was, while a pace
// slowed all along still shows. Copies read together count once, and with `distinct` a
// frame read right after the same one, as a copy written again. -1: they never came.
// Gaps enough that the two a stall may lengthen, and a loaded machine's jitter, are a
// small part of them.
constexpr int PaceGaps = 40;
inline qint64 readPaceUs(const SimulatedDrive &drive, qint64 fromUs, int gaps, const std::function<bool(const QByteArray &)> &counts,
                         bool distinct, int boundMs)
{
    QList<qint64> readUs;
    const auto collect = [&] {
        const QList<QByteArray> requests = drive.requests();
        const QList<qint64> times = drive.requestTimesUs();
        readUs.clear();
        QByteArray previous;
        for (int i = 0; i < std::min(requests.size(), times.size()) && readUs.size() <= gaps; ++i) {
            if (times.at(i) < fromUs || !counts(requests.at(i)))
                continue;
            const bool copy = !readUs.isEmpty() && (times.at(i) == readUs.last() || (distinct && requests.at(i) == previous));
            previous = requests.at(i);
            if (!copy)
                readUs.append(times.at(i));
        }
        return readUs.size() > gaps;
    };
    if (gaps < 3 || !QTest::qWaitFor(collect, boundMs))
        return -1;
    QList<qint64> between;
    for (int i = 1; i < readUs.size(); ++i)
        between.append(readUs.at(i) - readUs.at(i - 1));
    std::sort(between.begin(), between.end());
    between.removeLast();
    between.removeLast();
    return std::accumulate(between.begin(), between.end(), qint64(0)) / between.size();
}

// The program's link talking to a simulated drive over a real pty. Every answer signal
// is logged as "<signal>:<hex>" (with the address for gain tuning) in the order received.
class LinkFixture : public QObject
{
public:
    SimulatedDrive drive;
    SerialPort link;
    QStringList routed;
    QList<bool> onlineReports;
    QList<QByteArray> scopeChunks;

    LinkFixture()
    {
        link.setTimes(generousLinkTimes());
        linkFailed = false;
        scopeRunning = false;
        connect(&link, &SerialPort::handleBaseParameter, this, [this](const QByteArray &b) { log("Editor", b); });
        connect(&link, &SerialPort::handleParameterMonitor, this, [this](const QByteArray &b) { log("Monitor", b); });
        connect(&link, &SerialPort::handlefault, this, [this](const QByteArray &b) { log("fault", b); });
        connect(&link, &SerialPort::handleTrialRun, this, [this](const QByteArray &b) { log("Trial Run", b); });
        connect(&link, &SerialPort::handleGaintuning, this, [this](const QByteArray &b, int address) {
            log(QStringLiteral("Gain Tuning@%1").arg(address), b);
        });
        connect(&link, &SerialPort::servoONOFFLine, this, [this](bool state) { onlineReports.append(state); });
        connect(&link, &SerialPort::handleParameterScope, this, [this](const QByteArray &b) { scopeChunks.append(b); });
    }

    ~LinkFixture() override
    {
        link.stopLink();
        link.wait(30000);
    }

    // Starts a run on the drive's tty as the port dialog would. Without `watch` the watch
    // timer is stopped, so only the run itself is seen; with it, the drive is announced
    // in the port list the way the run command does.
    void start(int baud = SerialPort::UsbRate, bool watch = false)
    {
        if (watch)
            qputenv(SimulatedDriveVariable, drive.portName().toLocal8Bit());
        link.getPortName(entry(), baud);
        if (!watch)
            watchTimer()->stop();
    }

    QString entry() const { return QStringLiteral("Simulated drive (%1)").arg(drive.portName()); }

    // Lets the drive fall silent for `ms` and waits until the link has lost it and is up
    // again (the supervision must be watching).
    bool outage(int ms, int boundMs)
    {
        const int from = onlineReports.size();
        drive.fallSilentFor(ms);
        return lostSince(from, boundMs) && back(boundMs);
    }
    // The link was reported offline after the `from`th report.
    bool lostSince(int from, int boundMs) { return waitForLoss(drive, onlineReports, from, boundMs); }
    // The link is up again after a failure.
    bool back(int boundMs)
    {
        return QTest::qWaitFor([&] { return !linkFailed && link.isRunning() && onlineReports.last(); }, boundMs);
    }
    QTimer *watchTimer() { return link.findChild<QTimer *>(); }

    // The requests the drive read from `fromUs` (inclusive) to `toUs` (exclusive), on the
    // drive's clock (steadyNowUs()).
    QList<QByteArray> readBetween(qint64 fromUs, qint64 toUs) const
    {
        const QList<QByteArray> requests = drive.requests();
        const QList<qint64> times = drive.requestTimesUs();
        QList<QByteArray> frames;
        for (int i = 0; i < std::min(requests.size(), times.size()); ++i) {
            if (times.at(i) >= fromUs && times.at(i) < toUs)
                frames.append(requests.at(i));
        }
        return frames;
    }
    // When the drive read the last probe: once the link is back, the probe it answered.
    qint64 lastProbeReadUs() const
    {
        const int at = drive.requests().lastIndexOf(QByteArray::fromHex(ProbeFrame));
        return at < 0 ? -1 : drive.requestTimesUs().value(at, -1);
    }
    // The drive has read a request at `us` or later, so every request before it is recorded.
    bool driveReadPast(qint64 us, int boundMs)
    {
        return QTest::qWaitFor([&] { return !drive.requestTimesUs().isEmpty() && drive.requestTimesUs().last() >= us; }, boundMs);
    }

    static QByteArray readFrame(quint16 address, int count = 1) { return readRequest(address, count); }

private:
    void log(const QString &name, const QByteArray &b) { routed.append(name + QLatin1Char(':') + QString::fromLatin1(b.toHex())); }
};

#endif // LINKFIXTURE_H
