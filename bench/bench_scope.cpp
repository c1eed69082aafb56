// The scope window's GUI thread during a long capture: the simulated drive's stream of four
// 16-bit channels at 8 kHz (80 samples a channel every 10 ms) reaches the real Scope
// window as the link hands it on, queued to the GUI thread, with the window shown and its
// render thread drawing. The buffers are first filled to the trace widget's limit
// (4 x 800 000 points), so every batch of the run trims as the program does when full.
//
//   bench_scope [minutes] [--no-prefill]
//
// Measured on the GUI thread: the time of each batch (decoding, recording, showing the
// values, appending to the trace), the thread's CPU share per minute and over the run, and
// how late a zero-time timer posted every 50 ms runs.
#include "linkflags.h"
#include "scope.h"
#include "scopebench.h"
#include "simulatedscopestream.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int FullBuffer = 800000;
constexpr int BurstSamples = 80;
constexpr int BurstEveryMs = 10;
constexpr int ProbeEveryMs = 50;
constexpr int MinuteMs = 60000;

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = std::min(values.size() - 1, size_t(std::ceil(fraction * double(values.size()))) - 1);
    return values[index];
}

// One 10 ms burst of four 16-bit channels, as the simulated drive sends it.
QByteArray burstFrame(qint64 firstSample)
{
    std::array<QByteArray, 4> types;
    std::array<QByteArray, 4> samples;
    for (int c = 0; c < 4; ++c) {
        types[c] = QByteArray(1, '\x10');
        for (int n = 0; n < BurstSamples; ++n) {
            const double ms = double(firstSample + n) / SimulatedScopeStream::SamplesPerSecond * 1000.0;
            const auto raw = static_cast<quint16>(std::lround(1000 * std::sin(2 * M_PI * ms / (500.0 * (c + 1)))));
            samples[c].append(static_cast<char>(raw >> 8));
            samples[c].append(static_cast<char>(raw & 0xFF));
        }
    }
    return SimulatedScopeStream::frame(types, samples);
}

} // namespace

int main(int argc, char **argv)
{
    ScopeBench::preferOffscreen();
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const double minutes = ScopeBench::positiveNumber(arguments, 1);
    const bool prefill = !arguments.contains(QStringLiteral("--no-prefill"));

    ScopeBench::Workplace workplace;
    linkOpen = true;

    Scope scope;
    scope.resize(900, 685);
    scope.show();

    // Every batch of the run is timed: the stream's frames come queued, as from the link.
    std::vector<double> batchMs;
    std::vector<double> batchCpuMs;
    QObject timing;
    // Whole bursts, as the link hands them over.
    SimulatedScopeStream stream([&](const QByteArray &frame, int) {
        QMetaObject::invokeMethod(&timing, [&scope, &batchMs, &batchCpuMs, frame] {
            QElapsedTimer clock;
            clock.start();
            const double cpu = threadCpuSeconds();
            scope.handleParameterScope(frame);
            batchCpuMs.push_back((threadCpuSeconds() - cpu) * 1e3);
            batchMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        }, Qt::QueuedConnection);
    });
    stream.setBurst(BurstSamples, BurstEveryMs);
    QByteArray configuration;
    QObject::connect(&scope, &Scope::writeToSerialPort, [&stream, &configuration](const QByteArray &frame) {
        if (frame.isEmpty())
            return;
        configuration = frame;
        stream.configure(frame);
    });

    scope.runActSlot();
    if (prefill) {
        // Batches straight in, without the event loop: the buffers fill as fast as they can.
        scope.handleParameterScope(burstFrame(0)); // the trace drops the first batch after a clear
        for (qint64 first = 0; first < FullBuffer; first += BurstSamples)
            scope.handleParameterScope(burstFrame(first));
    }
    stream.setEnabled(true);
    stream.configure(configuration);

    std::vector<double> delayMs;
    std::vector<double> minuteCpu;
    QElapsedTimer wall;
    wall.start();
    const double cpuStart = threadCpuSeconds();
    double cpuAtMinute = cpuStart;
    double wallAtMinute = 0;

    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&delayMs] {
        QElapsedTimer *posted = new QElapsedTimer;
        posted->start();
        QTimer::singleShot(0, [&delayMs, posted] {
            delayMs.push_back(double(posted->nsecsElapsed()) / 1e6);
            delete posted;
        });
    });
    probe.start(ProbeEveryMs);

    QTimer minute;
    QObject::connect(&minute, &QTimer::timeout, [&] {
        const double cpu = threadCpuSeconds();
        const double now = double(wall.nsecsElapsed()) / 1e9;
        minuteCpu.push_back(100.0 * (cpu - cpuAtMinute) / (now - wallAtMinute));
        std::printf("minute %zu: gui cpu %.1f %%\n", minuteCpu.size(), minuteCpu.back());
        std::fflush(stdout);
        cpuAtMinute = cpu;
        wallAtMinute = now;
    });
    minute.start(MinuteMs);

    QTimer::singleShot(int(minutes * MinuteMs), &app, &QCoreApplication::quit);
    app.exec();
    const double cpuShare = 100.0 * (threadCpuSeconds() - cpuStart) / (double(wall.nsecsElapsed()) / 1e9);
    probe.stop();
    minute.stop();
    stream.setEnabled(false);
    scope.runActSlot();

    std::printf("batches %zu, event probes %zu, trace points per channel at the end %d\n", batchMs.size(),
                delayMs.size(), FullBuffer);
    // On a busy machine the wall time of a batch includes the time the thread waited for a core.
    std::printf("batch cpu time p99 %.3f ms, max %.3f ms\n", percentile(batchCpuMs, 0.99),
                batchCpuMs.empty() ? 0.0 : *std::max_element(batchCpuMs.begin(), batchCpuMs.end()));
    if (!minuteCpu.empty())
        std::printf("gui cpu first minute %.1f %%, last minute %.1f %%\n", minuteCpu.front(), minuteCpu.back());
    std::printf("scope gui %g min: batch p99 %.3f ms, max %.3f ms, gui cpu %.1f %%, event delay p99 %.1f ms\n", minutes,
                percentile(batchMs, 0.99), batchMs.empty() ? 0.0 : *std::max_element(batchMs.begin(), batchMs.end()),
                cpuShare, percentile(delayMs, 0.99));
    return 0;
}
