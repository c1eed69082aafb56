// A long four-channel capture through the real link, with the Monitor polling beside it:
// the scope and the Monitor wired to the link as the main window wires them, against the
// simulated drive streaming at 8 kHz. It ends with what the drive sent against what the
// scope recorded, per channel, and the Monitor's stalls.
//
//   bench_capture [seconds] [cut]   (default 60 s; "cut" cuts every burst across two reads)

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
#include <cstdio>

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

} // namespace

int main(int argc, char **argv)
{
    ScopeBench::preferOffscreen();
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const int seconds = std::max(1, int(ScopeBench::positiveNumber(arguments, 60)));
    const bool cut = arguments.contains(QStringLiteral("cut"));

    ScopeBench::Workplace workplace;

    SimulatedDrive drive;
    drive.loadPlausibleSettings();
    drive.setLive(true);
    drive.scopeStream().setEnabled(true);
    drive.scopeStream().setCutBursts(cut);

    SerialPort link;
    Scope scope;
    scope.resize(900, 685);
    Parameter_Monitor monitor(&link);
    QObject::connect(&scope, SIGNAL(writeToSerialPort(QByteArray)), &link, SLOT(writeScopeData(QByteArray)));
    QObject::connect(&scope, SIGNAL(scopeRuning(bool)), &link, SLOT(scopeIsRunning(bool)));
    QObject::connect(&link, SIGNAL(handleParameterScope(QByteArray)), &scope, SLOT(handleParameterScope(QByteArray)));
    QObject::connect(&link, &SerialPort::stopscope, &scope, &Scope::stopRunning);
    QObject::connect(&monitor, SIGNAL(writeToSerialPort(QByteArray,QString)), &link, SLOT(writeSlot(QByteArray,QString)));
    QObject::connect(&link, SIGNAL(handleParameterMonitor(QByteArray)), &monitor, SLOT(handleParameterMonitor(QByteArray)));
    QObject::connect(&link, SIGNAL(handlefault(QByteArray)), &monitor, SLOT(handleFalutHistory(QByteArray)));
    int offlineReports = 0;
    QObject::connect(&link, &SerialPort::servoONOFFLine, [&offlineReports](bool online) {
        if (!online)
            ++offlineReports;
    });

    link.getPortName(QStringLiteral("Simulated drive (%1)").arg(drive.portName()), SerialPort::UsbRate);
    if (!waitFor([] { return bool(linkOpen); }, Bound)) {
        std::fprintf(stderr, "the link did not open\n");
        return 1;
    }
    scope.show();
    monitor.show();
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

    // The drive stops first, so that every sample it sent can reach the records before the
    // capture ends. A streaming link falls offline soon after the stream stops: only the
    // reports before that count.
    const int offlineDuringCapture = offlineReports;
    drive.scopeStream().setEnabled(false);
    const qint64 sent = drive.scopeStream().samplesSent();
    std::array<qint64, 4> recorded{};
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

    std::printf("capture %d s%s, load average %s", seconds, cut ? " (bursts cut)" : "",
                qPrintable(QString::fromLatin1([] {
                    QFile f(QStringLiteral("/proc/loadavg"));
                    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?\n");
                }())));
    for (int c = 0; c < 4; ++c)
        std::printf("CH%d: sent %lld, recorded %lld\n", c + 1, static_cast<long long>(sent),
                    static_cast<long long>(recorded[c]));
    std::printf("monitor: stalls %d; link offline reports during the capture %d\n",
                monitor.requestCycle()->lostAnswers(), offlineDuringCapture);
    link.stopLink();
    link.wait();
    return 0;
}
