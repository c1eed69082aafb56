// Throughput of 2-register reads (01 03 20 60 00 02, 9-byte reply) through the link,
// through libmodbus, and through a bare pty ping-pong, over "USB" and a 115200 wire.
// Every side sends one request per answer, as a window does; the link's burst (a batch
// queued at once) is a line of its own. The sides run interleaved, round after round,
// so that a change in the machine's load falls on all of them alike.
#include "benchfigures.h"
#include "linkflags.h"
#include "modbusframe.h"
#include "ptypingpong.h"
#include "serialport.h"
#include "simulateddrive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <map>
#include <modbus.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using BenchFigures::median;
using BenchFigures::maximum;

constexpr int BurstReads = 200;   // reads queued at once in the burst
constexpr int BoundMs = 10000;    // longest wait for any one batch, start or stop
constexpr int WatchdogSeconds = 600;
constexpr int RequestChars = PtyPingPong::RequestChars;
constexpr int ReplyChars = PtyPingPong::ReplyChars;

struct Setting {
    const char *label;
    int linkRate;   // what the port dialog passes: 100 for "USB"
    int wireRate;   // the drive's pacing: 0 for none
    int reads;      // reads a run, a multiple of BurstReads
};
const Setting Usb{"USB", SerialPort::UsbRate, 0, 2000};
const Setting Rs485{"115200", 115200, 115200, 400};

const QByteArray Request = PtyPingPong::request();
// A run's first answers are each followed by a short quiet (link/linkengine.cpp).
constexpr int StartAnswers = 8;
const QByteArray Reply = PtyPingPong::reply();

// Reads per second of every run, by side and setting, for the table printed at the end.
std::map<std::string, std::vector<double>> measured;

using Clock = std::chrono::steady_clock;

// Where an exchange's time goes, per side and setting, in microseconds: from the caller's
// send to the drive's read of the request's last byte, and from there to the answer in
// the caller's hands (drive, wire pacing, the reply's way back).
struct Legs {
    std::vector<double> outUs;
    std::vector<double> backUs;
};
std::map<std::string, Legs> legs;

void noteLegs(const std::string &name, const SimulatedDrive &drive, int base, const std::vector<Clock::time_point> &sent,
              const std::vector<Clock::time_point> &answered)
{
    const QList<qint64> received = drive.requestTimesUs();
    if (received.size() - base != int(sent.size()) || sent.size() != answered.size())
        return;
    Legs &into = legs[name];
    for (size_t k = 0; k < sent.size(); ++k) {
        const Clock::time_point at{std::chrono::microseconds(received.at(base + int(k)))};
        into.outUs.push_back(std::chrono::duration<double, std::micro>(at - sent[k]).count());
        into.backUs.push_back(std::chrono::duration<double, std::micro>(answered[k] - at).count());
    }
}

std::string key(const char *name, const Setting &setting)
{
    return std::string(name) + "/" + setting.label;
}

class Stopwatch
{
public:
    double seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); }

private:
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

void report(benchmark::State &state, const std::string &name, long reads, double seconds)
{
    state.counters["reads/s"] = benchmark::Counter(static_cast<double>(reads), benchmark::Counter::kIsRate);
    if (seconds > 0)
        measured[name].push_back(reads / seconds);
}

// The link on the drive at the setting's rate, without the watch timer, which could
// raise a message box.
void startLink(SerialPort &link, const SimulatedDrive &drive, const Setting &setting)
{
    link.getPortName(QStringLiteral("Sim (%1)").arg(drive.portName()), setting.linkRate);
    link.findChild<QTimer *>()->stop();
}

// A link thread that does not end would hang the whole run: give up at once instead.
void stopLinkOrExit(SerialPort &link)
{
    link.stopLink();
    if (!link.wait(BoundMs)) {
        std::fprintf(stderr, "link thread did not stop\n");
        std::_Exit(2);
    }
}

// Answers come from the link thread by queued signal, so the main thread must spin its
// loop. `next` runs at every answer, before the count is checked: it sends the next
// request where one request goes out per answer.
class AnswerCounter : public QObject
{
public:
    long answers = 0;
    std::function<void()> next;

    void answered()
    {
        ++answers;
        if (next)
            next();
        if (answers >= target)
            loop.quit();
    }

    bool waitFor(long count)
    {
        target = count;
        if (answers >= target)
            return true;
        QTimer bound;
        bound.setSingleShot(true);
        connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
        bound.start(BoundMs);
        loop.exec();
        return answers >= target;
    }

private:
    long target = 0;
    QEventLoop loop;
};

// The link's reads: one request per answer, or `burst` requests queued at once.
void serialPortRun(benchmark::State &state, const Setting &setting, bool burst)
{
    linkFailed = false;
    scopeRunning = false;
    SimulatedDrive drive;
    drive.setWireRate(setting.wireRate > 0 ? setting.wireRate : SimulatedDrive::NoPacing);
    SerialPort link;
    AnswerCounter counter;
    std::vector<Clock::time_point> sentAt;
    std::vector<Clock::time_point> answeredAt;
    bool stamping = false;
    QObject::connect(&link, &SerialPort::handleBaseParameter, &counter, [&](const QByteArray &) {
        if (stamping)
            answeredAt.push_back(Clock::now());
        counter.answered();
    });
    startLink(link, drive, setting);

    // Untimed: the run's start, whose first answers each keep the line quiet a moment, so
    // that a drive repeating its replies shows it early.
    const QString editor = QStringLiteral("Editor");
    bool ok = true;
    for (int i = 1; ok && i <= StartAnswers; ++i) {
        link.writeSlot(Request, editor);
        ok = counter.waitFor(i);
    }
    if (!ok)
        state.SkipWithError("the link never answered");

    long reads = 0;
    long sent = 0;
    long wanted = 0;
    counter.next = [&] {
        if (!burst && sent < wanted) {
            ++sent;
            sentAt.push_back(Clock::now());
            link.writeSlot(Request, editor);
        }
    };
    const int base = drive.requestCount();
    Stopwatch watch;
    for (auto _ : state) {
        if (!ok)
            break;
        const long target = counter.answers + setting.reads;
        if (burst) {
            for (long done = 0; ok && done < setting.reads; done += BurstReads) {
                for (int i = 0; i < BurstReads; ++i)
                    link.writeSlot(Request, editor);
                ok = counter.waitFor(counter.answers + BurstReads);
            }
        } else {
            sent = 1;
            wanted = setting.reads;
            stamping = true;
            sentAt.push_back(Clock::now());
            link.writeSlot(Request, editor);
            ok = counter.waitFor(target);
            stamping = false;
        }
        if (!ok) {
            state.SkipWithError("the reads were not answered in time");
            break;
        }
        reads += setting.reads;
    }
    const double seconds = watch.seconds();
    counter.next = nullptr;

    stopLinkOrExit(link);
    if (ok)
        report(state, key(burst ? "SerialPort_burst" : "SerialPort", setting), reads, seconds);
    if (ok && !burst)
        noteLegs(key("SerialPort", setting), drive, base, sentAt, answeredAt);
}

void serialPortReads(benchmark::State &state, Setting setting)
{
    serialPortRun(state, setting, false);
}

void serialPortBurst(benchmark::State &state, Setting setting)
{
    serialPortRun(state, setting, true);
}

void libmodbusReads(benchmark::State &state, Setting setting)
{
    SimulatedDrive drive;
    drive.setWireRate(setting.wireRate > 0 ? setting.wireRate : SimulatedDrive::NoPacing);
    const QByteArray path = drive.portName().toLocal8Bit();
    modbus_t *ctx = modbus_new_rtu(path.constData(), 115200, 'N', 8, 1);
    modbus_set_slave(ctx, 1);
    modbus_set_response_timeout(ctx, 1, 0);
    const bool ok = modbus_connect(ctx) == 0;
    if (!ok)
        state.SkipWithError("modbus_connect failed");

    uint16_t dest[2];
    long reads = 0;
    bool failed = false;
    const int base = drive.requestCount();
    std::vector<Clock::time_point> sentAt;
    std::vector<Clock::time_point> answeredAt;
    Stopwatch watch;
    for (auto _ : state) {
        if (!ok)
            break;
        for (int i = 0; i < setting.reads; ++i) {
            sentAt.push_back(Clock::now());
            if (modbus_read_registers(ctx, 0x2060, 2, dest) != 2) {
                failed = true;
                break;
            }
            answeredAt.push_back(Clock::now());
        }
        if (failed) {
            state.SkipWithError(modbus_strerror(errno));
            break;
        }
        reads += setting.reads;
    }
    const double seconds = watch.seconds();

    if (ok)
        modbus_close(ctx);
    modbus_free(ctx);
    if (ok && !failed) {
        report(state, key("libmodbus", setting), reads, seconds);
        noteLegs(key("libmodbus", setting), drive, base, sentAt, answeredAt);
    }
}

void rawPtyReads(benchmark::State &state, Setting setting)
{
    PtyPingPong::Echo echo(setting.wireRate);
    const bool ok = echo.port() >= 0;
    if (!ok)
        state.SkipWithError("openpty failed");

    long reads = 0;
    bool failed = false;
    Stopwatch watch;
    for (auto _ : state) {
        if (!ok)
            break;
        for (int i = 0; i < setting.reads && !failed; ++i)
            failed = !PtyPingPong::exchange(echo.port());
        if (failed) {
            state.SkipWithError("ping-pong lost a reply");
            break;
        }
        reads += setting.reads;
    }
    const double seconds = watch.seconds();
    if (ok && !failed)
        report(state, key("raw_pty", setting), reads, seconds);
}

constexpr int IdleSeconds = 10;
// Milliseconds of CPU the link thread used while idle and connected, per setting.
std::map<std::string, double> idleCpuMs;

// CPU seconds the link thread has used so far, or -1 when it is not found. Qt names a
// QThread's system thread after its class.
double linkThreadCpuSeconds()
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "SerialPort")
            continue;
        QFile stat(tasks.filePath(task + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray line = stat.readAll();
        // The fields after the name: state is the 3rd of the line, utime the 14th, stime the 15th.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 13)
            return -1;
        const double ticks = fields.at(11).toDouble() + fields.at(12).toDouble();
        return ticks / double(::sysconf(_SC_CLK_TCK));
    }
    return -1;
}

// The link connected to a silent-but-present drive with nothing queued and no stream:
// over RS-485 its waits should cost about nothing; over "USB" it polls every millisecond.
void measureIdleCpu(const Setting &setting)
{
    linkFailed = false;
    scopeRunning = false;
    SimulatedDrive drive;
    drive.setWireRate(setting.wireRate > 0 ? setting.wireRate : SimulatedDrive::NoPacing);
    SerialPort link;
    QEventLoop loop;
    bool online = false;
    QObject::connect(&link, &SerialPort::servoONOFFLine, &loop, [&](bool state) {
        if (state) {
            online = true;
            loop.quit();
        }
    });
    startLink(link, drive, setting);
    QTimer::singleShot(BoundMs, &loop, &QEventLoop::quit);
    loop.exec();

    if (online) {
        const double before = linkThreadCpuSeconds();
        QEventLoop idle;
        QTimer::singleShot(IdleSeconds * 1000, &idle, &QEventLoop::quit);
        idle.exec();
        const double after = linkThreadCpuSeconds();
        if (before >= 0 && after >= 0)
            idleCpuMs[setting.label] = 1000 * (after - before);
    }
    stopLinkOrExit(link);
}

const char *const Sides[] = {"SerialPort", "libmodbus", "raw_pty", "SerialPort_burst"};

double medianOf(const std::string &name)
{
    const auto found = measured.find(name);
    return found == measured.end() ? 0 : median(found->second);
}

// A rate's text: the median of the runs, and the best run (the shortest time).
std::string figure(const std::string &name)
{
    const auto found = measured.find(name);
    if (found == measured.end() || found->second.empty())
        return "n/a";
    char text[48];
    std::snprintf(text, sizeof text, "%.1f (%.1f)", median(found->second), maximum(found->second));
    return text;
}

std::string ratio(double over, double under)
{
    if (over <= 0 || under <= 0)
        return "n/a";
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", over / under);
    return text;
}

std::string ratio(const std::string &over, const std::string &under)
{
    return ratio(medianOf(over), medianOf(under));
}

void printSummary()
{
    const double wireLimit = Rs485.wireRate / 10.0 / (RequestChars + ReplyChars);
    const double rtuLimit = 1 / BenchFigures::rtuExchangeSeconds(RequestChars, ReplyChars, Rs485.wireRate);
    std::printf("\nReads per second, median of %d interleaved runs (best run in brackets); %d reads a run over USB,"
                " %d at 115200\n(2 registers: 8-byte request, 9-byte reply). One request per answer on every"
                " side but the burst,\nwhich queues %d at once.\n",
                BenchFigures::Rounds, Usb.reads, Rs485.reads, BurstReads);
    std::printf("%-30s %20s %20s\n", "", Usb.label, Rs485.label);
    for (const char *name : Sides)
        std::printf("%-30s %20s %20s\n", name, figure(key(name, Usb)).c_str(), figure(key(name, Rs485)).c_str());
    std::printf("%-30s %20s %20.1f\n", "wire limit", "-", wireLimit);
    std::printf("%-30s %20s %20.1f\n", "rtu limit (wire + t3.5)", "-", rtuLimit);
    std::printf("%-30s %20s %20s\n", "SerialPort / libmodbus",
                ratio(key("SerialPort", Usb), key("libmodbus", Usb)).c_str(),
                ratio(key("SerialPort", Rs485), key("libmodbus", Rs485)).c_str());
    std::printf("%-30s %20s %20s\n", "burst / libmodbus",
                ratio(key("SerialPort_burst", Usb), key("libmodbus", Usb)).c_str(),
                ratio(key("SerialPort_burst", Rs485), key("libmodbus", Rs485)).c_str());
    std::printf("%-30s %20s %20s\n", "SerialPort / wire limit", "-",
                ratio(medianOf(key("SerialPort", Rs485)), wireLimit).c_str());
    std::printf("%-30s %20s %20s\n", "raw_pty / wire limit", "-",
                ratio(medianOf(key("raw_pty", Rs485)), wireLimit).c_str());
    for (const char *name : Sides)
        std::printf("%-30s %20s %20s\n", (std::string(name) + " / rtu limit").c_str(), "-",
                    ratio(medianOf(key(name, Rs485)), rtuLimit).c_str());
    std::printf("\nWhere an exchange's time goes, one request per answer (us, median / mean): send -> the drive"
                " read the\nrequest; the drive read it -> the answer in the caller's hands (drive, wire pacing, the way"
                " back).\n");
    for (const Setting &setting : {Usb, Rs485})
        for (const char *name : {"SerialPort", "libmodbus"}) {
            const Legs &l = legs[key(name, setting)];
            const auto mean = [](const std::vector<double> &v) {
                double sum = 0;
                for (double x : v)
                    sum += x;
                return v.empty() ? 0 : sum / v.size();
            };
            std::printf("%-30s to the drive %7.1f / %7.1f   back %7.1f / %7.1f\n", key(name, setting).c_str(),
                        median(l.outUs), mean(l.outUs), median(l.backUs), mean(l.backUs));
        }
    std::printf("\nLink thread CPU over %d s idle and connected (nothing queued, no stream):\n", IdleSeconds);
    for (const Setting &setting : {Usb, Rs485}) {
        const auto found = idleCpuMs.find(setting.label);
        if (found == idleCpuMs.end())
            std::printf("%-26s n/a\n", setting.label);
        else
            std::printf("%-26s %9.0f ms  (%.2f %% of one core)\n", setting.label, found->second,
                        found->second / (10.0 * IdleSeconds));
    }
    std::printf("\nlink usb: serialport %.1f/s, libmodbus %.1f/s, ratio %s\n", medianOf(key("SerialPort", Usb)),
                medianOf(key("libmodbus", Usb)), ratio(key("SerialPort", Usb), key("libmodbus", Usb)).c_str());
    std::printf("link usb burst: serialport %.1f/s, libmodbus %.1f/s, ratio %s\n", medianOf(key("SerialPort_burst", Usb)),
                medianOf(key("libmodbus", Usb)), ratio(key("SerialPort_burst", Usb), key("libmodbus", Usb)).c_str());
    std::printf("link 115200 2-register read: %.1f/s, rtu limit %.1f/s, ratio %s\n", medianOf(key("SerialPort", Rs485)),
                rtuLimit, ratio(medianOf(key("SerialPort", Rs485)), rtuLimit).c_str());
}

} // namespace

int main(int argc, char **argv)
{
    // Every wait inside is bounded; this only keeps a broken build from stalling a script.
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::seconds(WatchdogSeconds));
        std::fprintf(stderr, "bench_link: gave up after %d s\n", WatchdogSeconds);
        std::_Exit(3);
    }).detach();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The link's watch timer, which could raise a message box, is stopped in every run.
    QCoreApplication app(argc, argv);
    if (!hasValidCrc(Request) || !hasValidCrc(Reply)) {
        std::fprintf(stderr, "bad frame constants\n");
        return 1;
    }

    const std::string startLoad = BenchFigures::loadAverage();
    // Round after round, every side once at each setting: A, B, C, D, A, B, C, D ...
    using Run = void (*)(benchmark::State &, Setting);
    const std::pair<const char *, Run> runs[] = {{"SerialPort", serialPortReads}, {"libmodbus", libmodbusReads},
                                                 {"raw_pty", rawPtyReads}, {"SerialPort_burst", serialPortBurst}};
    for (int round = 1; round <= BenchFigures::Rounds; ++round) {
        for (const Setting &setting : {Usb, Rs485}) {
            for (const auto &run : runs) {
                const std::string name = key(run.first, setting) + "/round:" + std::to_string(round);
                benchmark::RegisterBenchmark(name.c_str(), run.second, setting)
                    ->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
            }
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const Setting &setting : {Usb, Rs485})
        measureIdleCpu(setting);
    printSummary();
    std::printf("load average: %s at the start, %s at the end\n", startLoad.c_str(), BenchFigures::loadAverage().c_str());
    return 0;
}
