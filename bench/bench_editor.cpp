// The Parameter Editor's page read and page write of the built-in English catalogue
// against the simulated drive, over "USB" and a 115200 wire, and its page read on the
// slow RS-485 wires of 19200 and 9600: how long a run takes, how many exchanges it makes a
// second, and where the time of one exchange goes.
//
// An exchange is timed at three points, all on the steady clock:
//   frame out   - the editor emits writeToSerialPort (recorded by a direct connection
//                 made before the link's own);
//   receipt     - the simulated drive read the request's last byte (stamped by the
//                 drive's own thread as it reads);
//   answer in   - the link's queued handleBaseParameter is delivered to the editor (an
//                 event filter on the editor takes the call event and runs it itself, so
//                 it also knows when the editor's handling returns).
// Editor work is answer in -> next frame out; link wait is frame out -> receipt; the
// rest (drive, wire pacing, the link reading and routing the answer) is receipt -> answer in.
//
// The runs go round after round (page read and page write at each rate), and a bare pty
// ping-pong at the same rate follows every run, so that the editor and the ping-pong see
// the same load. On a wire each run is also set against Modbus RTU's limit for its own
// frames: request and reply on the wire plus the 3.5-character silence before each request.
#include "benchfigures.h"
#include "drivereceipts.h"
#include "linkflags.h"
#include "dialogrecorder.h"
#include "parametereditor.h"
#include "ptypingpong.h"
#include "resources.h"
#include "serialport.h"
#include "settings.h"
#include "simulateddrive.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QListWidget>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int SetupBoundMs = 10000;
// A run's bound grows with the catalogue: a page write makes four exchanges a parameter
// (the write and three read-backs), each well under this at either rate.
constexpr int RunBoundBaseMs = 10000;
constexpr int RunBoundPerParameterMs = 400;
constexpr int ReceiptCatchUpMs = 1000;
constexpr double TargetEditorWorkMs = 0.5;

struct Setting {
    const char *label;
    int linkRate;   // what the port dialog passes: 100 for "USB"
    int wireRate;   // the drive's pacing: 0 for none
    int readRuns;   // timed page reads a round
    int writeRuns;  // timed page writes a round (0: none)
    int pingPongs;  // bare pty exchanges after every run, to set the runs against (0: none)
    double readTarget;  // share of the ping-pong's rate a page read should reach (0: none)
    double writeTarget;
    double rtuTarget;   // share of the RTU limit a run should reach (0: none)
};
const Setting Usb{"USB", SerialPort::UsbRate, 0, 2, 1, 2000, 0, 0, 0};
const Setting Rs485{"115200", 115200, 115200, 1, 1, 300, 0.8, 0.7, 0.85};
// The slow wires only read: a page write there takes four times as long and tells
// nothing more about how the link serves the line.
const Setting Rs19200{"19200", 19200, 19200, 1, 0, 0, 0, 0, 0.8};
const Setting Rs9600{"9600", 9600, 9600, 1, 0, 0, 0, 0, 0.8};
const Setting Settings[] = {Usb, Rs485, Rs19200, Rs9600};
const Setting WireSettings[] = {Rs485, Rs19200, Rs9600};

// Bare pty exchanges a second, per setting, one figure after every editor run.
std::map<std::string, std::vector<double>> pingPongRates;

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// What one kind of run (mode and operation) measured, over all its timed runs.
struct Figures {
    int runs = 0;
    long exchanges = 0;
    double seconds = 0;          // summed run durations
    std::vector<double> runRates; // exchanges a second of each run
    std::vector<double> rtuRates; // the RTU limit for each run's own frames
    double wireSeconds = 0;       // summed wire time of requests and replies, all runs
    std::vector<double> editorMs; // answer in -> next frame out
    std::vector<double> busyMs;   // answer in -> the editor's handling returned
    std::vector<double> samePageMs; // editor work of the answers after which the same group page stays shown
    std::vector<double> linkWaitMs;
    std::vector<double> returnMs; // receipt -> answer in
    int nestedAnswers = 0;
    std::string endMessage;
};
std::map<std::string, Figures> results;
int parameterCount = 0;
int writableCount = 0;

std::string key(const char *operation, const Setting &setting)
{
    return std::string(operation) + "/" + setting.label;
}

// The runs a setting makes: a page read, and a page write where it has write runs.
std::vector<const char *> operationsOf(const Setting &setting)
{
    if (setting.writeRuns == 0)
        return {"PageRead"};
    return {"PageRead", "PageWrite"};
}

// The figures of a run made at least once, else null.
const Figures *ranFigures(const char *operation, const Setting &setting)
{
    const auto found = results.find(key(operation, setting));
    return found == results.end() || found->second.runs == 0 ? nullptr : &found->second;
}

// Calls `show(setting, operation, figures)` for each run of each wire setting, in order;
// `figures` is null for a run never made.
template <typename Show>
void forEachWireRun(Show show)
{
    for (const Setting &setting : WireSettings) {
        for (const char *operation : operationsOf(setting))
            show(setting, operation, ranFigures(operation, setting));
    }
}

// Times the editor's side of a run. The editor receives nothing but the link's answers
// by queued call during a run, so every call event to it is an answer.
class EditorClock : public QObject
{
public:
    explicit EditorClock(QObject *editor) : editor(editor) {}

    // The group list: a page read follows the answers through the groups.
    QListWidget *groups = nullptr;

    std::vector<Clock::time_point> framesOut;
    std::vector<Clock::time_point> answersIn;
    std::vector<double> editorMs;
    std::vector<double> busyMs;
    std::vector<double> samePageMs;
    int nested = 0;
    bool runOver = false;

    // True while the editor handles an answer (and any notice that answer shows).
    bool handling() const { return depth > 0; }

    void begin(QEventLoop *loop)
    {
        framesOut.clear();
        answersIn.clear();
        editorMs.clear();
        busyMs.clear();
        samePageMs.clear();
        nested = 0;
        runOver = false;
        runLoop = loop;
        recording = true;
    }

    void end()
    {
        recording = false;
        runLoop = nullptr;
    }

    void frameOut()
    {
        if (recording)
            framesOut.push_back(Clock::now());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!recording || watched != editor || event->type() != QEvent::MetaCall)
            return false;
        const Clock::time_point in = Clock::now();
        answersIn.push_back(in);
        const size_t framesBefore = framesOut.size();
        const int rowBefore = groups ? groups->currentRow() : -1;
        if (depth > 0)
            ++nested;
        ++depth;
        // What QCoreApplication would do next: the editor's own event handler places the call.
        editor->event(event);
        --depth;
        const Clock::time_point done = Clock::now();
        if (framesOut.size() > framesBefore) {
            editorMs.push_back(msBetween(in, framesOut[framesBefore]));
            busyMs.push_back(msBetween(in, done));
            if (!groups || groups->currentRow() == rowBefore)
                samePageMs.push_back(editorMs.back());
        } else {
            // No next frame: the run has ended, its closing notice already shown and closed.
            runOver = true;
            if (runLoop)
                runLoop->quit();
        }
        return true;
    }

private:
    QObject *editor;
    QEventLoop *runLoop = nullptr;
    bool recording = false;
    int depth = 0;
};

bool spinUntil(const std::function<bool()> &done, int boundMs)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(boundMs);
    poll.start(5);
    while (!done() && Clock::now() < until)
        loop.exec();
    return done();
}

// The editor wired to the link as the main window wires it, the link open on the
// simulated drive with its watch timer stopped, and the editor on screen.
class EditorBench
{
public:
    SimulatedDrive drive;
    DriveReceipts receipts{drive};
    SerialPort link;
    ParameterEditor editor;
    EditorClock clock{&editor};
    bool ready = false;

    explicit EditorBench(const Setting &setting) : wireRate(setting.wireRate)
    {
        linkFailed = false;
        scopeRunning = false;
        drive.setWireRate(setting.wireRate > 0 ? setting.wireRate : SimulatedDrive::NoPacing);
        QObject::connect(&editor, &ParameterEditor::writeToSerialPort, &clock, [this] { clock.frameOut(); },
                         Qt::DirectConnection);
        QObject::connect(&editor, SIGNAL(writeToSerialPort(QByteArray,QString)), &link, SLOT(writeSlot(QByteArray,QString)));
        QObject::connect(&link, SIGNAL(handleBaseParameter(QByteArray)), &editor, SLOT(handleBaseParameter(QByteArray)));
        QObject::connect(&link, &SerialPort::servoONOFFLine, &clock, [this](bool online) { answered |= online; });
        editor.installEventFilter(&clock);
        editor.show();

        QListWidget *groups = editor.findChild<QListWidget *>();
        if (!groups || !spinUntil([groups] { return groups->currentRow() == 1; }, SetupBoundMs)) {
            std::fprintf(stderr, "bench_editor: the catalogue was not read\n");
            return;
        }
        clock.groups = groups;
        link.getPortName(QStringLiteral("Simulated drive (%1)").arg(drive.portName()), setting.linkRate);
        link.findChild<QTimer *>()->stop();
        if (!spinUntil([this] { return linkOpen && answered; }, SetupBoundMs)) {
            std::fprintf(stderr, "bench_editor: the simulated drive did not answer\n");
            return;
        }
        ready = true;
    }

    ~EditorBench()
    {
        editor.removeEventFilter(&clock);
        link.stopLink();
        if (!link.wait(SetupBoundMs)) {
            std::fprintf(stderr, "bench_editor: link thread did not stop\n");
            std::_Exit(2);
        }
    }

    int parameters()
    {
        int rows = 0;
        auto *pages = editor.findChild<QStackedWidget *>();
        for (int i = 0; pages && i < pages->count(); ++i) {
            if (auto *table = qobject_cast<QTableWidget *>(pages->widget(i)))
                rows += table->rowCount();
        }
        return rows;
    }

    // One page read or write from its start call to the answer that ends it. Returns an
    // empty string on success, else what went wrong.
    std::string run(const char *slot, Figures *into)
    {
        const int bound = RunBoundBaseMs + RunBoundPerParameterMs * std::max(parameterCount, 1);
        const int receiptBase = receipts.count();
        DialogRecorder boxes;
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        // A notice shown outside the handling of an answer comes from the editor's own
        // timeout: the run has ended without its last answer.
        bool timedOut = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
            if (!boxes.messages.isEmpty() && !clock.handling() && !clock.runOver) {
                timedOut = true;
                loop.quit();
            }
        });

        clock.begin(&loop);
        const Clock::time_point start = Clock::now();
        QMetaObject::invokeMethod(&editor, slot);
        if (!clock.runOver) {
            limit.start(bound);
            watch.start(20);
            loop.exec();
        }
        clock.end();

        if (timedOut)
            return "failed: the run ended on the editor's timeout: " + boxes.messages.first().text.toStdString();
        if (!clock.runOver)
            return "the run did not end in time";
        if (boxes.messages.isEmpty())
            return "an answer that made no next frame and no closing notice (the drive saw "
                + std::to_string(receipts.count() - receiptBase) + " frames of " + std::to_string(clock.framesOut.size())
                + " sent: a frame sent again brings a second answer)";
        if (boxes.messages.size() != 1)
            return "expected one closing notice, saw " + std::to_string(boxes.messages.size());
        const std::string message = boxes.messages.first().text.toStdString();
        if (message.find("completed") == std::string::npos)
            return "the run ended with: " + message;
        const int frames = static_cast<int>(clock.framesOut.size());
        if (int(clock.answersIn.size()) != frames)
            return "frames and answers differ in number";
        if (!receipts.waitForCount(receiptBase + frames, ReceiptCatchUpMs) || receipts.count() != receiptBase + frames)
            return "the drive did not see every frame exactly once: " + std::to_string(frames) + " sent, "
                + std::to_string(receipts.count() - receiptBase) + " seen";
        if (!into)
            return {};

        const double seconds = std::chrono::duration<double>(clock.answersIn.back() - start).count();
        into->runs += 1;
        into->exchanges += frames;
        into->seconds += seconds;
        into->runRates.push_back(frames / seconds);
        if (wireRate > 0) {
            const QList<QByteArray> requests = drive.requests();
            double rtuSeconds = 0;
            for (int k = receiptBase; k < receiptBase + frames; ++k) {
                const QByteArray &request = requests.at(k);
                rtuSeconds += BenchFigures::rtuExchangeSeconds(
                    request.size(), BenchFigures::rtuReplyChars(request.constData(), request.size()), wireRate);
            }
            into->rtuRates.push_back(frames / rtuSeconds);
            into->wireSeconds += rtuSeconds - frames * BenchFigures::rtuSilenceSeconds(wireRate);
        }
        into->editorMs.insert(into->editorMs.end(), clock.editorMs.begin(), clock.editorMs.end());
        into->busyMs.insert(into->busyMs.end(), clock.busyMs.begin(), clock.busyMs.end());
        into->samePageMs.insert(into->samePageMs.end(), clock.samePageMs.begin(), clock.samePageMs.end());
        for (int k = 0; k < frames; ++k) {
            const Clock::time_point receipt = receipts.at(receiptBase + k);
            into->linkWaitMs.push_back(msBetween(clock.framesOut[k], receipt));
            into->returnMs.push_back(msBetween(receipt, clock.answersIn[k]));
        }
        into->nestedAnswers += clock.nested;
        into->endMessage = message;
        if (std::string(slot) == "writePageSlt") {
            int writes = 0;
            const QList<QByteArray> requests = drive.requests();
            for (int k = receiptBase; k < receiptBase + frames; ++k)
                writes += requests.at(k).size() > 1 && requests.at(k).at(1) == 0x10;
            writableCount = writes;
        }
        return {};
    }

private:
    bool answered = false;
    int wireRate = 0;
};

// One bench per mode, kept from the page read to the page write, so the write sends
// what the read brought and the first-time costs of the window fall in the warm-up.
std::map<std::string, std::unique_ptr<EditorBench>> benches;

EditorBench *benchFor(const Setting &setting)
{
    auto &bench = benches[setting.label];
    if (!bench) {
        bench = std::make_unique<EditorBench>(setting);
        if (bench->ready && !bench->run("readPageSlt", nullptr).empty())
            bench->ready = false;
    }
    return bench->ready ? bench.get() : nullptr;
}

void pageRun(benchmark::State &state, const Setting &setting, const char *operation, const char *slot)
{
    EditorBench *bench = benchFor(setting);
    if (!bench) {
        state.SkipWithError("the editor could not be set up against the simulated drive");
        return;
    }
    Figures &figures = results[key(operation, setting)];
    long exchangesBefore = figures.exchanges;
    for (auto _ : state) {
        const std::string failure = bench->run(slot, &figures);
        if (!failure.empty()) {
            std::fprintf(stderr, "%s: %s\n", key(operation, setting).c_str(), failure.c_str());
            state.SkipWithError(failure.c_str());
            return;
        }
        if (setting.pingPongs > 0) {
            state.PauseTiming();
            const double pingPong = PtyPingPong::rate(setting.wireRate, setting.pingPongs);
            if (pingPong > 0)
                pingPongRates[setting.label].push_back(pingPong);
            state.ResumeTiming();
        }
    }
    state.counters["exchanges"] = benchmark::Counter(static_cast<double>(figures.exchanges - exchangesBefore),
                                                     benchmark::Counter::kAvgIterations);
    state.counters["exchanges/s"] = benchmark::Counter(static_cast<double>(figures.exchanges - exchangesBefore),
                                                       benchmark::Counter::kIsRate);
}

void pageRead(benchmark::State &state, Setting setting)
{
    pageRun(state, setting, "PageRead", "readPageSlt");
}

void pageWrite(benchmark::State &state, Setting setting)
{
    pageRun(state, setting, "PageWrite", "writePageSlt");
}

double mean(const std::vector<double> &values)
{
    double sum = 0;
    for (double v : values)
        sum += v;
    return values.empty() ? 0 : sum / values.size();
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t rank = static_cast<size_t>(std::ceil(fraction * values.size()));
    return values[std::min(values.size() - 1, rank > 0 ? rank - 1 : 0)];
}

void printSummary()
{
    std::printf("\nParameter Editor against the simulated drive: %d parameters in the English catalogue,"
                " %d written by a page write\n", parameterCount, writableCount);
    std::printf("Run: start call -> last answer delivered (the benchmark's Time also holds closing the notice).\n");
    std::printf("Times in ms. Editor: answer delivered -> next frame handed to the link (target < %.1f ms).\n"
                "Busy: answer delivered -> the editor's handling returned. Link wait: frame handed to the link\n"
                "-> request complete at the drive. Return: request at the drive -> answer delivered (drive,\n"
                "wire pacing, link read and routing).\n\n", TargetEditorWorkMs);
    std::printf("%-18s %5s %6s %9s %9s %9s %8s %8s %8s %8s %8s %8s\n", "run", "runs", "params", "exchanges", "run ms",
                "exch/s", "editor", "ed. p99", "busy", "busy p99", "link", "return");
    for (const Setting &setting : Settings) {
        for (const char *operation : operationsOf(setting)) {
            const Figures *ran = ranFigures(operation, setting);
            if (!ran) {
                std::printf("%-18s  n/a\n", key(operation, setting).c_str());
                continue;
            }
            const Figures &f = *ran;
            std::printf("%-18s %5d %6d %9ld %9.1f %9.1f %8.3f %8.3f %8.3f %8.3f %8.3f %8.3f\n", key(operation, setting).c_str(),
                        f.runs, parameterCount, f.exchanges / f.runs, 1000.0 * f.seconds / f.runs, f.exchanges / f.seconds,
                        mean(f.editorMs), percentile(f.editorMs, 0.99), mean(f.busyMs), percentile(f.busyMs, 0.99),
                        mean(f.linkWaitMs), mean(f.returnMs));
        }
    }
    std::printf("\nEditor work of the answers that leave the shown group page as it is (a page read switches\n"
                "pages once a group; the other runs never do):\n");
    for (const Setting &setting : Settings) {
        const Figures *ran = ranFigures("PageRead", setting);
        if (!ran)
            continue;
        const Figures &f = *ran;
        std::printf("%-18s %5zu of %5zu answers   mean %.3f   p99 %.3f\n", key("PageRead", setting).c_str(),
                    f.samePageMs.size(), f.editorMs.size(), mean(f.samePageMs), percentile(f.samePageMs, 0.99));
    }
    std::printf("\nAgainst a bare pty ping-pong at the same rate, one after every run (exchanges a second,\n"
                "medians of %d interleaved rounds; the ping-pong keeps no silence between frames):\n",
                BenchFigures::Rounds);
    for (const Setting &setting : {Usb, Rs485}) {
        const double raw = BenchFigures::median(pingPongRates[setting.label]);
        std::printf("%-8s ping-pong %8.1f", setting.label, raw);
        for (const char *operation : {"PageRead", "PageWrite"}) {
            const Figures *ran = ranFigures(operation, setting);
            const double target = std::string(operation) == "PageRead" ? setting.readTarget : setting.writeTarget;
            if (!ran || raw <= 0) {
                std::printf("   %s n/a", operation);
                continue;
            }
            const double rate = BenchFigures::median(ran->runRates);
            std::printf("   %s %8.1f = %.2f", operation, rate, rate / raw);
            if (target > 0)
                std::printf(" (target %.2f)", target);
        }
        std::printf("\n");
    }

    bool met = true;
    for (const auto &entry : results)
        met = met && !entry.second.editorMs.empty() && percentile(entry.second.editorMs, 0.99) < TargetEditorWorkMs;
    std::printf("\nEditor work per exchange under %.1f ms (p99, every run): %s\n", TargetEditorWorkMs, met ? "yes" : "no");
    for (const auto &entry : results) {
        if (entry.second.nestedAnswers > 0)
            std::printf("%s: %d answer(s) delivered while the editor was still handling the one before\n", entry.first.c_str(),
                        entry.second.nestedAnswers);
    }
    for (const auto &entry : results)
        std::printf("%s ended with: %s\n", entry.first.c_str(), entry.second.endMessage.c_str());

    std::printf("\nExchanges a second of each run against the RTU limit for its own frames (wire time of\n"
                "request and reply, plus 1.75 ms before each request at 115200, 3.5 characters at 19200\n"
                "and 9600); target %.2f at 115200, %.2f at 19200 and 9600:\n", Rs485.rtuTarget, Rs9600.rtuTarget);
    forEachWireRun([](const Setting &setting, const char *operation, const Figures *f) {
        if (f)
            std::printf("%-18s runs %d, min %.1f/s, median %.1f/s, max %.1f/s\n", key(operation, setting).c_str(),
                        f->runs, BenchFigures::minimum(f->runRates), BenchFigures::median(f->runRates),
                        BenchFigures::maximum(f->runRates));
    });
    for (const Setting &setting : {Usb, Rs485}) {
        const std::vector<double> &raw = pingPongRates[setting.label];
        std::printf("%-18s runs %zu, min %.1f/s, median %.1f/s\n", (std::string("ping-pong/") + setting.label).c_str(),
                    raw.size(), BenchFigures::minimum(raw), BenchFigures::median(raw));
    }
    forEachWireRun([](const Setting &setting, const char *operation, const Figures *f) {
        const char *kind = std::string(operation) == "PageRead" ? "read" : "write";
        if (!f) {
            std::printf("link %s %s: n/a\n", setting.label, kind);
            return;
        }
        const double rate = BenchFigures::median(f->runRates);
        const double limit = BenchFigures::median(f->rtuRates);
        std::printf("link %s %s: %.1f/s, rtu limit %.1f/s, ratio %.3f\n", setting.label, kind, rate, limit,
                    limit > 0 ? rate / limit : 0.0);
    });
    std::printf("\nWhere an exchange's time goes on a wire (means, ms): editor work; link wait less the\n"
                "silence before the request; return less the wire time of request and reply (drive, link\n"
                "read and routing):\n");
    forEachWireRun([](const Setting &setting, const char *operation, const Figures *f) {
        if (!f)
            return;
        const double wireMs = 1000 * f->wireSeconds / f->exchanges;
        const double silenceMs = 1000 * BenchFigures::rtuSilenceSeconds(setting.wireRate);
        std::printf("%-18s exchange %.3f, rtu %.3f: editor %.3f, link wait - silence %.3f, return - wire %.3f"
                    " (wire %.3f)\n", key(operation, setting).c_str(), 1000 * f->seconds / f->exchanges,
                    wireMs + silenceMs, mean(f->editorMs), mean(f->linkWaitMs) - silenceMs,
                    mean(f->returnMs) - wireMs, wireMs);
    });
}

std::atomic<long> watchdogSeconds{120};

// The offscreen platform says this at every dialog shown; everything else goes through.
QtMessageHandler defaultHandler = nullptr;
void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("does not support propagateSizeHints")))
        return;
    defaultHandler(type, context, message);
}

} // namespace

int main(int argc, char **argv)
{
    // Every wait inside is bounded; this only keeps a broken build from stalling a script.
    std::thread([] {
        const Clock::time_point started = Clock::now();
        while (std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started).count() < watchdogSeconds)
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::fprintf(stderr, "bench_editor: gave up after %ld s\n", watchdogSeconds.load());
        std::_Exit(3);
    }).detach();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    defaultHandler = qInstallMessageHandler(quietHandler);
    QApplication app(argc, argv);
    initResources();
    QTemporaryDir workDir;
    if (!workDir.isValid() || !QDir::setCurrent(workDir.path())) {
        std::fprintf(stderr, "bench_editor: no working directory for the settings file\n");
        return 1;
    }
    SettingsFile().setValue(QStringLiteral("Language/Language"), QString::fromLatin1(EnglishLocale));

    {
        // Count what the catalogue holds, then bound the whole program by it.
        ParameterEditor editor;
        QListWidget *groups = editor.findChild<QListWidget *>();
        if (!groups || !spinUntil([groups] { return groups->currentRow() == 1; }, SetupBoundMs)) {
            std::fprintf(stderr, "bench_editor: the catalogue was not read\n");
            return 1;
        }
        auto *pages = editor.findChild<QStackedWidget *>();
        for (int i = 0; pages && i < pages->count(); ++i) {
            if (auto *table = qobject_cast<QTableWidget *>(pages->widget(i)))
                parameterCount += table->rowCount();
        }
    }
    std::printf("English catalogue: %d parameters\n", parameterCount);
    const long runBoundSeconds = (RunBoundBaseMs + RunBoundPerParameterMs * long(parameterCount)) / 1000 + 1;
    // With a warm-up a mode; a run that fails ends at once, so this bound is only for a stall.
    int runs = 0;
    for (const Setting &setting : Settings)
        runs += 1 + BenchFigures::Rounds * (setting.readRuns + setting.writeRuns);
    watchdogSeconds = 120 + runs * runBoundSeconds;
    const std::string startLoad = BenchFigures::loadAverage();

    for (int round = 1; round <= BenchFigures::Rounds; ++round) {
        for (const Setting &setting : Settings) {
            const std::string suffix = "/round:" + std::to_string(round);
            benchmark::RegisterBenchmark((key("PageRead", setting) + suffix).c_str(), pageRead, setting)
                ->Iterations(setting.readRuns)->UseRealTime()->Unit(benchmark::kMillisecond);
            if (setting.writeRuns > 0) {
                benchmark::RegisterBenchmark((key("PageWrite", setting) + suffix).c_str(), pageWrite, setting)
                    ->Iterations(setting.writeRuns)->UseRealTime()->Unit(benchmark::kMillisecond);
            }
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto &entry : benches) {
        if (entry.second && entry.second->parameters() != parameterCount)
            std::fprintf(stderr, "bench_editor: %s editor holds %d parameters\n", entry.first.c_str(), entry.second->parameters());
    }
    benches.clear();
    printSummary();
    std::printf("load average: %s at the start, %s at the end\n", startLoad.c_str(), BenchFigures::loadAverage().c_str());
    return 0;
}
