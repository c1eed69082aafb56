// The Monitor window's poll cycle against the simulated drive, over "USB" and a paced
// 115200 wire: the cycle period and polls a second beside the wire-time limit, the
// window's own work per answer, and where the rest of an exchange goes.
//
// An exchange is timed at three points, on the steady clock:
//   frame out  - the window emits writeToSerialPort (a direct connection made before
//                the link's own);
//   receipt    - the simulated drive read the request's last byte (stamped by the
//                drive's own thread, DriveReceipts);
//   answer in  - the link's queued answer reaches the GUI thread, where the bench hands
//                it to the window's slot itself and notes when the slot returns.
// Window work is answer in -> slot returned (routing to the pages and the next frame
// included); link wait is frame out -> receipt; the rest is receipt -> answer in.
// The cycle less its fixed pause is set against Modbus RTU's limit for its fifteen
// exchanges: requests and replies on the wire plus the silence before each request.
#include "benchfigures.h"
#include "drivereceipts.h"
#include "linkfixture.h"
#include "linkflags.h"
#include "monitorframes.h"
#include "parameter_monitor.h"
#include "serialport.h"
#include "simulateddrive.h"

#include "resources.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int SetupBoundMs = 10000;
constexpr int CycleBoundMs = 10000;
constexpr double TargetWindowWorkMs = 0.5;
constexpr double TargetCycleRatio = 1.25;
constexpr int BitsPerCharacter = 10; // 8N1
constexpr int RequestBytes = 8;
constexpr int ReplyOverheadBytes = 5; // slave, function, byte count, CRC

struct Setting {
    const char *label;
    int linkRate; // what the port dialog passes: 100 for "USB"
    int wireRate; // the drive's pacing: 0 for none
    int cycles;   // timed cycles after one warm-up cycle
};
const Setting Usb{"USB", SerialPort::UsbRate, 0, 20};
const Setting Rs485{"115200", 115200, 115200, 20};

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Fifteen exchanges of one cycle on the wire, requests and replies, without the pause.
double cycleWireMs(int baud)
{
    if (baud <= 0)
        return 0;
    int characters = 0;
    for (const QString &code : monitorPollList())
        characters += RequestBytes + ReplyOverheadBytes + 2 * monitorRegisterCount(code);
    return 1000.0 * characters * BitsPerCharacter / baud;
}

double mean(const std::vector<double> &values)
{
    if (values.empty())
        return 0;
    double sum = 0;
    for (double v : values)
        sum += v;
    return sum / values.size();
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(std::min(values.size() - 1, size_t(p * (values.size() - 1) + 0.5)));
}

struct Figures {
    std::vector<double> cycleMs;
    std::vector<double> windowMs;
    std::vector<double> linkWaitMs;
    std::vector<double> returnMs;
    double pauseMs = 0;
    // Per cycle: the pause as it was (the cycle's last answer in -> the next cycle's first
    // frame out; the pause timer is a coarse one, a few ms either way) and the cycle less it.
    std::vector<double> pausesMs;
    std::vector<double> exchangesMs;
    bool complete = false;
};
std::map<std::string, Figures> results;

// Runs the event loop until `done`, looking every few milliseconds; the loop sleeps in
// between, so the GUI thread takes no core from the link and the drive.
bool spinUntil(const std::function<bool()> &done, int boundMs)
{
    constexpr int LookEveryMs = 5;
    QEventLoop loop;
    QElapsedTimer bound;
    bound.start();
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done() || bound.elapsed() >= boundMs)
            loop.quit();
    });
    look.start(LookEveryMs);
    if (!done())
        loop.exec();
    return done();
}

void cycleRun(benchmark::State &state, const Setting &setting)
{
    Figures &figures = results[setting.label];
    // The link on the drive's tty without its port watch, which knows no simulated drive.
    LinkFixture fixture;
    SimulatedDrive &drive = fixture.drive;
    SerialPort &link = fixture.link;
    drive.setWireRate(setting.wireRate > 0 ? setting.wireRate : SimulatedDrive::NoPacing);
    fixture.start(setting.linkRate);
    if (!spinUntil([] { return linkOpen.load(); }, SetupBoundMs)) {
        state.SkipWithError("the link did not open");
        return;
    }
    // Let the probe's exchange end before the first poll is queued.
    spinUntil([&] { return drive.requestCount() >= 1; }, SetupBoundMs);
    QThread::msleep(100);
    QCoreApplication::processEvents();

    DriveReceipts receipts(drive);
    const int receiptOffset = drive.requestCount();
    receipts.waitForCount(receiptOffset, SetupBoundMs);
    std::vector<Clock::time_point> framesOut;
    std::vector<Clock::time_point> answersIn;
    std::vector<Clock::time_point> cycleStarts;
    std::vector<size_t> cycleStartFrames; // index in framesOut of each cycle's first frame
    const QByteArray firstEntry = monitorReadFrame(monitorPollList().first());

    MonitorTimes times;
    figures.pauseMs = times.cyclePauseMs;
    Parameter_Monitor window(&link, nullptr, times);
    QObject::connect(&window, &Parameter_Monitor::writeToSerialPort, &window, [&](const QByteArray &frame) {
        framesOut.push_back(Clock::now());
        if (frame == firstEntry) {
            cycleStarts.push_back(framesOut.back());
            cycleStartFrames.push_back(framesOut.size() - 1);
        }
    });
    QObject::connect(&window, &Parameter_Monitor::writeToSerialPort, &link, &SerialPort::writeSlot);
    QObject::connect(&link, &SerialPort::handleParameterMonitor, &window, [&](const QByteArray &answer) {
        const Clock::time_point in = Clock::now();
        answersIn.push_back(in);
        window.handleParameterMonitor(answer);
        figures.windowMs.push_back(msBetween(in, Clock::now()));
    });
    QObject::connect(&link, &SerialPort::handlefault, &window, &Parameter_Monitor::handleFalutHistory);

    const size_t wanted = size_t(setting.cycles) + 2; // a warm-up cycle, then the timed ones
    for (auto _ : state) {
        figures.complete = spinUntil([&] { return cycleStarts.size() >= wanted; }, CycleBoundMs * int(wanted));
    }
    for (size_t i = 2; i < cycleStarts.size(); ++i)
    {
        figures.cycleMs.push_back(msBetween(cycleStarts[i - 1], cycleStarts[i]));
        // One answer for every frame: the answer to the frame before a cycle's first ends the cycle before.
        const size_t lastAnswer = cycleStartFrames[i] - 1;
        if (lastAnswer < answersIn.size()) {
            figures.pausesMs.push_back(msBetween(answersIn[lastAnswer], cycleStarts[i]));
            figures.exchangesMs.push_back(figures.cycleMs.back() - figures.pausesMs.back());
        }
    }
    const int received = receipts.count() - receiptOffset;
    if (received == int(framesOut.size()) || received == int(framesOut.size()) - 1) {
        for (int i = 0; i < received && i < int(answersIn.size()); ++i) {
            const Clock::time_point receipt = receipts.at(receiptOffset + i);
            figures.linkWaitMs.push_back(msBetween(framesOut[size_t(i)], receipt));
            figures.returnMs.push_back(msBetween(receipt, answersIn[size_t(i)]));
        }
    }
    state.counters["cycle_ms"] = mean(figures.cycleMs);
    state.counters["polls_per_s"] = figures.cycleMs.empty() ? 0 : 15 * 1000.0 / mean(figures.cycleMs);
    state.counters["window_p99_ms"] = percentile(figures.windowMs, 0.99);

    window.disconnect();
}

void printSummary()
{
    std::printf("\nMonitor poll cycle against the simulated drive: fifteen exchanges, %d registers, then a"
                " %.0f ms pause.\n", [] {
                    int registers = 0;
                    for (const QString &code : monitorPollList())
                        registers += monitorRegisterCount(code);
                    return registers;
                }(), results.empty() ? 200.0 : results.begin()->second.pauseMs);
    std::printf("Times in ms. Window: answer delivered -> the window's slot returned (target < %.1f ms).\n"
                "Link wait: frame handed to the link -> the drive has it. Return: drive has it -> answer"
                " delivered.\n\n", TargetWindowWorkMs);
    std::printf("%-7s %7s %9s %9s %9s %9s %9s %9s %9s %9s %9s\n", "rate", "cycles", "cycle", "polls/s", "window",
                "window50", "window99", "linkwait", "lwait99", "return", "return99");
    bool workMet = true;
    for (const Setting &setting : {Usb, Rs485}) {
        const Figures &f = results[setting.label];
        std::printf("%-7s %7zu %9.1f %9.1f %9.3f %9.3f %9.3f %9.3f %9.3f %9.3f %9.3f\n", setting.label,
                    f.cycleMs.size(), mean(f.cycleMs), f.cycleMs.empty() ? 0.0 : 15 * 1000.0 / mean(f.cycleMs),
                    mean(f.windowMs), percentile(f.windowMs, 0.5), percentile(f.windowMs, 0.99), mean(f.linkWaitMs), percentile(f.linkWaitMs, 0.99),
                    mean(f.returnMs), percentile(f.returnMs, 0.99));
        workMet = workMet && percentile(f.windowMs, 0.99) < TargetWindowWorkMs;
        if (!f.complete)
            std::printf("%s: the cycles did not all complete within their bound\n", setting.label);
    }
    std::printf("\nWindow work per answer under %.1f ms (p99, both rates): %s\n", TargetWindowWorkMs,
                workMet ? "yes" : "no");
    std::vector<std::string> lines;
    for (const Setting &setting : {Usb, Rs485}) {
        const Figures &f = results[setting.label];
        const double wire = cycleWireMs(setting.wireRate);
        const double gaps = monitorPollList().size() * 1000 * BenchFigures::rtuSilenceSeconds(setting.wireRate);
        const double exchanges = BenchFigures::median(f.exchangesMs);
        char line[160];
        if (wire + gaps > 0)
            std::snprintf(line, sizeof line, "monitor cycle %s: exchanges %.1f ms, wire+gaps %.1f ms, ratio %.3f",
                          setting.label, exchanges, wire + gaps, exchanges / (wire + gaps));
        else
            std::snprintf(line, sizeof line, "monitor cycle %s: exchanges %.1f ms, wire+gaps 0.0 ms, ratio n/a",
                          setting.label, exchanges);
        lines.push_back(line);
        std::printf("%s cycle: min %.1f ms, median %.1f ms, max %.1f ms over %zu cycles; pause as taken: median %.1f ms;"
                    " cycle - pause: min %.1f ms, median %.1f ms\n", setting.label,
                    BenchFigures::minimum(f.cycleMs), BenchFigures::median(f.cycleMs), BenchFigures::maximum(f.cycleMs),
                    f.cycleMs.size(), BenchFigures::median(f.pausesMs), BenchFigures::minimum(f.exchangesMs),
                    BenchFigures::median(f.exchangesMs));
        const double limit = wire + f.pauseMs;
        const double cycle = mean(f.cycleMs);
        std::printf("monitor cycle %s: %.1f ms, limit %.1f ms, ratio %.2f\n", setting.label, cycle, limit,
                    limit > 0 ? cycle / limit : 0.0);
        if (setting.wireRate > 0)
            std::printf("  (wire %.1f ms; target %.2f x wire + pause = %.1f ms: %s)\n", wire, TargetCycleRatio,
                        TargetCycleRatio * wire + f.pauseMs,
                        cycle <= TargetCycleRatio * wire + f.pauseMs ? "met" : "not met");
    }
    std::printf("\n(cycle - pause as taken), median, against the wire time of the fifteen exchanges plus 1.75 ms"
                " before each request (target %.2f):\n", TargetCycleRatio);
    for (const std::string &line : lines)
        std::printf("%s\n", line.c_str());
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QApplication app(argc, argv);
    // The pages read their catalogues as the window is built.
    initResources();
    for (const Setting &setting : {Usb, Rs485}) {
        benchmark::RegisterBenchmark((std::string("MonitorCycle/") + setting.label).c_str(), cycleRun, setting)
            ->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
    }
    const std::string startLoad = BenchFigures::loadAverage();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    std::printf("load average: %s at the start, %s at the end\n", startLoad.c_str(), BenchFigures::loadAverage().c_str());
    return 0;
}
