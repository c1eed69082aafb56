// A long four-channel capture through the real link, with the Monitor polling beside it:
// the scope and the Monitor wired to the link as the main window wires them, against the
// simulated drive streaming at 8 kHz. It ends with what the drive sent against what the
// scope recorded, per channel, and the Monitor's stalls.
//
//   bench_capture [seconds] [cut] [baud=RATE] [nomonitor]
//
// Default 60 s over the "USB" entry; "cut" cuts every burst across two reads. "baud=RATE"
// opens an RS-485 line at RATE (9600 ... 115200), which the drive keeps the time of; the
// capture then ends with the Scope's Stop while the drive streams, and the drive's record of
// the line tells the frames sent whole before Stop against those recorded, the requests the
// drive read while one of its stream frames was on the line, and where the stop frame began.
// "nomonitor" leaves the Monitor out: the Scope alone.

#include "channelconfig.h"
#include "linkflags.h"
#include "parameter_monitor.h"
#include "scope.h"
#include "scopebench.h"
#include "serialport.h"
#include "simulateddrive.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int Bound = 60000;

// Runs the event loop until `done` holds or `ms` have passed; true when it holds.
template <typename Done>
bool waitFor(Done done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() >= ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void runEventsFor(int ms)
{
    waitFor([] { return false; }, ms);
}

qint64 recordedSamples(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The first line names the quantity.
    return std::max<qint64>(0, file.readAll().count('\n') - 1);
}

// The value after `name=` among the arguments, else `fallback`.
int namedNumber(const QStringList &arguments, const QString &name, int fallback)
{
    for (const QString &argument : arguments) {
        if (argument.startsWith(name + QLatin1Char('=')))
            return argument.mid(name.size() + 1).toInt();
    }
    return fallback;
}

// What the drive keeps of its writes (simulator/driveport.cpp): a record this long may have
// lost its beginning.
constexpr int KeptWrites = 20000;

// Microseconds that `bytes` characters take on an 8N1 wire at `baud`.
qint64 lineUs(int bytes, int baud)
{
    return qint64(bytes) * 10 * 1000000 / baud;
}

// One stream frame on the drive's side of the line: from its first byte going out to its
// last slice handed over (the drive hands a paced frame over in slices, each once it has
// crossed the line), in steady-clock microseconds, and its samples a channel.
struct FrameOnLine
{
    qint64 beginUs = 0;
    qint64 endUs = 0;
    int samples = 0;
};

// The stream frames among what the drive wrote, in order. A frame the record ends inside is
// counted in `cut` and left out.
QList<FrameOnLine> streamFrames(const QList<DrivePort::Sent> &writes, int baud, int *cut)
{
    QList<FrameOnLine> frames;
    FrameOnLine current;
    int owed = 0;
    for (const DrivePort::Sent &write : writes) {
        if (owed > 0) {
            owed -= write.bytes.size();
            if (owed <= 0) {
                current.endUs = write.us;
                frames.append(current);
            }
            continue;
        }
        if (write.bytes.size() >= 6 && quint8(write.bytes.at(0)) == 0x01 && quint8(write.bytes.at(1)) == 0x14) {
            const int length = (quint8(write.bytes.at(2)) << 8) | quint8(write.bytes.at(3));
            current.beginUs = write.us - lineUs(write.bytes.size(), baud);
            current.samples = quint8(write.bytes.at(5));
            owed = length - write.bytes.size();
            if (owed <= 0) {
                current.endUs = write.us;
                frames.append(current);
            }
        }
    }
    *cut = owed > 0 ? 1 : 0;
    return frames;
}

// The frame on the line at `us`, if any: begun before it and not yet handed over whole.
const FrameOnLine *frameAt(const QList<FrameOnLine> &frames, qint64 us, int *index = nullptr)
{
    for (int k = 0; k < frames.size(); ++k) {
        if (frames.at(k).beginUs < us && us < frames.at(k).endUs) {
            if (index)
                *index = k;
            return &frames.at(k);
        }
    }
    return nullptr;
}

bool isStopFrame(const QByteArray &request)
{
    if (request.size() != 12 || quint8(request.at(1)) != 0x14)
        return false;
    for (int type = 2; type < 10; type += 2) {
        if (request.at(type) != 0)
            return false;
    }
    return true;
}

// The line as the drive saw it, after a capture the Scope's Stop ended at `stopUs`.
void reportLine(SimulatedDrive &drive, int baud, qint64 stopUs, qint64 recordedSamples)
{
    int cut = 0;
    const QList<DrivePort::Sent> writes = drive.writes();
    const QList<FrameOnLine> frames = streamFrames(writes, baud, &cut);
    const bool recordWhole = writes.size() < KeptWrites;
    const qint64 perFrame = frames.isEmpty() ? 0 : frames.first().samples;
    int wholeBeforeStop = 0;
    for (const FrameOnLine &frame : frames)
        wholeBeforeStop += frame.endUs <= stopUs ? 1 : 0;
    const double recordedFrames = perFrame > 0 ? double(recordedSamples) / double(perFrame) : 0;
    std::printf("line %d baud: stream frames sent %d (%lld samples a channel each), whole before Stop %d, "
                "in the record %.2f, lost %d%s%s\n",
                baud, int(frames.size()), static_cast<long long>(perFrame), wholeBeforeStop, recordedFrames,
                std::max(0, wholeBeforeStop - int(recordedFrames)), recordWhole ? "" : " (drive's record cut)",
                cut ? " (a last frame not yet whole)" : "");
    // The line between frames: where the link may write without meeting the drive.
    std::vector<double> gapsMs;
    for (int k = 1; k < frames.size(); ++k)
        gapsMs.push_back((frames.at(k).beginUs - frames.at(k - 1).endUs) / 1000.0);
    std::sort(gapsMs.begin(), gapsMs.end());
    if (!gapsMs.empty())
        std::printf("gaps between stream frames (ms): min %.3f, median %.3f, max %.3f\n", gapsMs.front(),
                    gapsMs[gapsMs.size() / 2], gapsMs.back());
    // The frames whole before Stop that the record lacks: how long before Stop each ended.
    for (int k = int(recordedFrames); k < wholeBeforeStop; ++k)
        std::printf("  unrecorded frame %d ended %.1f ms before Stop\n", k + 1, (stopUs - frames.at(k).endUs) / 1000.0);

    const QList<QByteArray> requests = drive.requests();
    const QList<qint64> times = drive.requestTimesUs();
    int polls = 0;
    int pollsInFrame = 0;
    int configsInFrame = 0;
    int stops = 0;
    int pollsWhileStreaming = 0;
    const qint64 streamBeginUs = frames.isEmpty() ? 0 : frames.first().beginUs;
    const qint64 streamEndUs = frames.isEmpty() ? 0 : frames.last().endUs;
    for (int i = 0; i < requests.size() && i < times.size(); ++i) {
        const bool stream = requests.at(i).size() > 1 && quint8(requests.at(i).at(1)) == 0x14;
        int onIndex = -1;
        const FrameOnLine *on = frameAt(frames, times.at(i), &onIndex);
        const bool inFrame = on != nullptr;
        if (inFrame && pollsInFrame + configsInFrame < 10)
            std::printf("  request %02x read inside frame %d, %.3f ms after its first byte, %.3f ms before its last"
                        " slice, %.1f ms %s Stop\n",
                        stream ? 0x14 : quint8(requests.at(i).at(1)), onIndex + 1,
                        (times.at(i) - on->beginUs) / 1000.0, (on->endUs - times.at(i)) / 1000.0,
                        std::abs(times.at(i) - stopUs) / 1000.0, times.at(i) < stopUs ? "before" : "after");
        if (stream) {
            configsInFrame += inFrame ? 1 : 0;
        } else {
            ++polls;
            pollsWhileStreaming += streamBeginUs < times.at(i) && times.at(i) < streamEndUs ? 1 : 0;
            pollsInFrame += inFrame ? 1 : 0;
        }
        if (!isStopFrame(requests.at(i)) || times.at(i) < stopUs)
            continue;
        if (++stops > 1)
            continue;
        // The stop frame: inside a frame, or after which frame's last byte, and how long after.
        const FrameOnLine *inside = frameAt(frames, times.at(i));
        qint64 lastEndUs = 0;
        int framesAfter = 0;
        for (const FrameOnLine &frame : frames) {
            if (frame.endUs <= times.at(i))
                lastEndUs = std::max(lastEndUs, frame.endUs);
            framesAfter += frame.beginUs >= times.at(i) ? 1 : 0;
        }
        std::printf("stop frame read %.1f ms after Stop, %s; %.3f ms after the last byte of the frame before it; "
                    "frames begun after it %d\n",
                    (times.at(i) - stopUs) / 1000.0,
                    inside ? "INSIDE a stream frame" : "between stream frames",
                    lastEndUs > 0 ? (times.at(i) - lastEndUs) / 1000.0 : -1.0, framesAfter);
        if (inside)
            std::printf("  that frame began %.3f ms before it and ended %.3f ms after it\n",
                        (times.at(i) - inside->beginUs) / 1000.0, (inside->endUs - times.at(i)) / 1000.0);
    }
    if (stops == 0)
        std::printf("stop frame: none read after Stop\n");
    std::printf("requests read while a stream frame was on the line: polls %d of %d (%d while the drive streamed), "
                "stream frames %d; stop frames read after Stop %d\n",
                pollsInFrame, polls, pollsWhileStreaming, configsInFrame, stops);
}

} // namespace

int main(int argc, char **argv)
{
    ScopeBench::preferOffscreen();
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const int seconds = std::max(1, int(ScopeBench::positiveNumber(arguments, 60)));
    const bool cut = arguments.contains(QStringLiteral("cut"));
    const int baud = std::max(0, namedNumber(arguments, QStringLiteral("baud"), 0));
    const bool withMonitor = !arguments.contains(QStringLiteral("nomonitor"));

    ScopeBench::Workplace workplace;

    SimulatedDrive drive;
    drive.loadPlausibleSettings();
    drive.setLive(true);
    drive.scopeStream().setEnabled(true);
    drive.scopeStream().setCutBursts(cut);

    SerialPort link;
    Scope scope;
    scope.resize(900, 685);
    std::unique_ptr<Parameter_Monitor> monitor(withMonitor ? new Parameter_Monitor(&link) : nullptr);
    QObject::connect(&scope, SIGNAL(writeToSerialPort(QByteArray)), &link, SLOT(writeScopeData(QByteArray)));
    QObject::connect(&scope, SIGNAL(scopeRuning(bool)), &link, SLOT(scopeIsRunning(bool)));
    QObject::connect(&link, SIGNAL(handleParameterScope(QByteArray)), &scope, SLOT(handleParameterScope(QByteArray)));
    QObject::connect(&link, &SerialPort::stopscope, &scope, &Scope::stopRunning);
    if (monitor) {
        QObject::connect(monitor.get(), SIGNAL(writeToSerialPort(QByteArray,QString)), &link,
                         SLOT(writeSlot(QByteArray,QString)));
        QObject::connect(&link, SIGNAL(handleParameterMonitor(QByteArray)), monitor.get(),
                         SLOT(handleParameterMonitor(QByteArray)));
        QObject::connect(&link, SIGNAL(handlefault(QByteArray)), monitor.get(), SLOT(handleFalutHistory(QByteArray)));
    }
    int offlineReports = 0;
    QObject::connect(&link, &SerialPort::servoONOFFLine, [&offlineReports](bool online) {
        if (!online)
            ++offlineReports;
    });

    link.getPortName(QStringLiteral("Simulated drive (%1)").arg(drive.portName()), baud > 0 ? baud : SerialPort::UsbRate);
    if (!waitFor([] { return bool(linkOpen); }, Bound)) {
        std::fprintf(stderr, "the link did not open\n");
        return 1;
    }
    scope.show();
    if (monitor)
        monitor->show();
    for (ChannelConfig *channel : scope.channelConfigs)
        channel->channelCheckBox->setChecked(true);
    scope.runAction->trigger();
    if (!waitFor([&drive] { return drive.scopeStream().isStreaming(); }, Bound)) {
        std::fprintf(stderr, "the stream did not start\n");
        return 1;
    }

    QElapsedTimer clock;
    clock.start();
    runEventsFor(seconds * 1000);

    const int offlineDuringCapture = offlineReports;
    std::array<qint64, 4> recorded{};
    qint64 sent = 0;
    qint64 stopUs = 0;
    if (baud > 0) {
        // The Scope's Stop while the drive streams, as a user ends a capture; the drive stops
        // once the stop frame reaches it.
        stopUs = steadyNowUs();
        scope.runAction->trigger();
        waitFor([&drive] { return !drive.scopeStream().isStreaming(); }, 10000);
        // A frame begun before the stop frame went in still goes out whole, which at 9600 baud
        // takes most of a second: wait until the drive's record ends on a whole frame.
        runEventsFor(100);
        waitFor([&drive, baud] {
            int cut = 0;
            streamFrames(drive.writes(), baud, &cut);
            return cut == 0;
        }, 10000);
        runEventsFor(200);
        sent = drive.scopeStream().samplesSent();
        for (int c = 0; c < 4; ++c)
            recorded[c] = recordedSamples(scope.channelFiles[c].fileName());
    } else {
        // The drive stops first, so that every sample it sent can reach the records before
        // the capture ends. A streaming link falls offline soon after the stream stops: only
        // the reports before that count.
        drive.scopeStream().setEnabled(false);
        sent = drive.scopeStream().samplesSent();
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < Bound) {
            runEventsFor(500);
            std::array<qint64, 4> now{};
            for (int c = 0; c < 4; ++c)
                now[c] = recordedSamples(scope.channelFiles[c].fileName());
            if (now == recorded && now[0] >= sent)
                break;
            if (now == recorded && settle.elapsed() > 5000)
                break;
            recorded = now;
        }
        scope.runAction->trigger();
    }

    std::printf("capture %d s%s%s%s, load average %s", seconds, cut ? " (bursts cut)" : "",
                baud > 0 ? qPrintable(QStringLiteral(" at %1 baud").arg(baud)) : "",
                monitor ? "" : " without the Monitor",
                qPrintable(QString::fromLatin1([] {
                    QFile f(QStringLiteral("/proc/loadavg"));
                    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?\n");
                }())));
    for (int c = 0; c < 4; ++c)
        std::printf("CH%d: sent %lld, recorded %lld\n", c + 1, static_cast<long long>(sent),
                    static_cast<long long>(recorded[c]));
    if (monitor)
        std::printf("monitor: stalls %d; ", monitor->requestCycle()->lostAnswers());
    std::printf("link offline reports during the capture %d\n", offlineDuringCapture);
    if (baud > 0)
        reportLine(drive, baud, stopUs, *std::min_element(recorded.begin(), recorded.end()));
    link.stopLink();
    link.wait();
    return 0;
}
