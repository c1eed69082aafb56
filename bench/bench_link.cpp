// Throughput of 2-register reads (01 03 20 60 00 02, 9-byte reply) through the link,
// through libmodbus, and through a bare pty ping-pong, over "USB" and a 115200 wire.
#include "linkflags.h"
#include "modbusframe.h"
#include "rawpty.h"
#include "serialport.h"
#include "simulateddrive.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <modbus.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int BatchReads = 200;   // reads per benchmark iteration
constexpr int BoundMs = 10000;    // longest wait for any one batch, start or stop
constexpr int WatchdogSeconds = 300;
constexpr int RequestChars = 8;
constexpr int ReplyChars = 9;

struct Setting {
    const char *label;
    int linkRate;   // what the port dialog passes: 100 for "USB"
    int wireRate;   // the drive's pacing: 0 for none
    int iterations;
};
const Setting Usb{"USB", SerialPort::UsbRate, 0, 50};
const Setting Rs485{"115200", 115200, 115200, 5};

const QByteArray Request = QByteArray::fromHex("010320600002cfd5");

QByteArray replyFrame()
{
    QByteArray reply = QByteArray::fromHex("01030400000000");
    const quint16 crc = crc16(reply);
    reply.append(static_cast<char>(crc & 0xFF));
    reply.append(static_cast<char>(crc >> 8));
    return reply;
}
const QByteArray Reply = replyFrame();

// Reads per second of each run, for the table printed after the benchmarks.
std::map<std::string, double> measured;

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
        measured[name] = reads / seconds;
}

// Answers come from the link thread by queued signal, so the main thread must spin its loop.
class AnswerCounter : public QObject
{
public:
    long answers = 0;

    void answered()
    {
        if (++answers >= target)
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

void serialPortReads(benchmark::State &state, Setting setting)
{
    linkFailed = false;
    scopeRunning = false;
    SimulatedDrive drive;
    drive.setWireRate(setting.wireRate);
    SerialPort link;
    AnswerCounter counter;
    QObject::connect(&link, &SerialPort::handleBaseParameter, &counter, [&counter](const QByteArray &) { counter.answered(); });
    link.getPortName(QStringLiteral("Sim (%1)").arg(drive.portName()), setting.linkRate);
    link.findChild<QTimer *>()->stop();

    const QString editor = QStringLiteral("Editor");
    link.writeSlot(Request, editor);
    bool ok = counter.waitFor(1);
    if (!ok)
        state.SkipWithError("the link never answered");

    long reads = 0;
    Stopwatch watch;
    for (auto _ : state) {
        if (!ok)
            break;
        const long target = counter.answers + BatchReads;
        for (int i = 0; i < BatchReads; ++i)
            link.writeSlot(Request, editor);
        if (!counter.waitFor(target)) {
            state.SkipWithError("a batch was not answered in time");
            break;
        }
        reads += BatchReads;
    }
    const double seconds = watch.seconds();

    link.stopLink();
    if (!link.wait(BoundMs)) {
        std::fprintf(stderr, "link thread did not stop\n");
        std::_Exit(2);
    }
    if (ok)
        report(state, key("SerialPort", setting), reads, seconds);
}

void libmodbusReads(benchmark::State &state, Setting setting)
{
    SimulatedDrive drive;
    drive.setWireRate(setting.wireRate);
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
    Stopwatch watch;
    for (auto _ : state) {
        if (!ok)
            break;
        for (int i = 0; i < BatchReads; ++i) {
            if (modbus_read_registers(ctx, 0x2060, 2, dest) != 2) {
                failed = true;
                break;
            }
        }
        if (failed) {
            state.SkipWithError(modbus_strerror(errno));
            break;
        }
        reads += BatchReads;
    }
    const double seconds = watch.seconds();

    if (ok)
        modbus_close(ctx);
    modbus_free(ctx);
    if (ok && !failed)
        report(state, key("libmodbus", setting), reads, seconds);
}

// The other end of a bare pty: answers every 8 bytes with the reply, after the wire time
// of request and reply when paced. The limit of this machine, with no protocol stack.
class PtyEcho
{
public:
    explicit PtyEcho(int wireRate)
        : wireTime(wireRate > 0 ? std::chrono::nanoseconds((RequestChars + ReplyChars) * 10LL * 1000000000LL / wireRate)
                                : std::chrono::nanoseconds(0))
    {
        if (!openRawPty(&master, &slave))
            return;
        server = std::thread([this] { serve(); });
    }

    ~PtyEcho()
    {
        stop = true;
        if (server.joinable())
            server.join();
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
    }

    int port() const { return slave; }

private:
    void serve()
    {
        char pending[64];
        int have = 0;
        while (!stop) {
            pollfd in{master, POLLIN, 0};
            if (::poll(&in, 1, 100) <= 0)
                continue;
            const ssize_t n = ::read(master, pending + have, sizeof pending - have);
            if (n <= 0)
                continue;
            have += static_cast<int>(n);
            while (have >= RequestChars) {
                have -= RequestChars;
                std::memmove(pending, pending + RequestChars, have);
                if (wireTime.count() > 0)
                    std::this_thread::sleep_for(wireTime);
                [[maybe_unused]] ssize_t w = ::write(master, Reply.constData(), Reply.size());
            }
        }
    }

    const std::chrono::nanoseconds wireTime;
    int master = -1;
    int slave = -1;
    std::atomic<bool> stop{false};
    std::thread server;
};

bool pingPong(int fd)
{
    if (::write(fd, Request.constData(), Request.size()) != Request.size())
        return false;
    char answer[32];
    int got = 0;
    while (got < Reply.size()) {
        pollfd in{fd, POLLIN, 0};
        if (::poll(&in, 1, 1000) <= 0)
            return false;
        const ssize_t n = ::read(fd, answer + got, sizeof answer - got);
        if (n <= 0)
            return false;
        got += static_cast<int>(n);
    }
    return got == Reply.size() && std::memcmp(answer, Reply.constData(), got) == 0;
}

void rawPtyReads(benchmark::State &state, Setting setting)
{
    PtyEcho echo(setting.wireRate);
    const bool ok = echo.port() >= 0;
    if (!ok)
        state.SkipWithError("openpty failed");

    long reads = 0;
    bool failed = false;
    Stopwatch watch;
    for (auto _ : state) {
        if (!ok)
            break;
        for (int i = 0; i < BatchReads && !failed; ++i)
            failed = !pingPong(echo.port());
        if (failed) {
            state.SkipWithError("ping-pong lost a reply");
            break;
        }
        reads += BatchReads;
    }
    const double seconds = watch.seconds();
    if (ok && !failed)
        report(state, key("raw_pty", setting), reads, seconds);
}

std::string figure(const std::string &name)
{
    const auto found = measured.find(name);
    if (found == measured.end())
        return "n/a";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", found->second);
    return text;
}

std::string ratio(const std::string &over, const std::string &under, double underValue = 0)
{
    const auto a = measured.find(over);
    double b = underValue;
    if (b <= 0) {
        const auto found = measured.find(under);
        b = found == measured.end() ? 0 : found->second;
    }
    if (a == measured.end() || b <= 0)
        return "n/a";
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", a->second / b);
    return text;
}

void printSummary()
{
    const double wireLimit = Rs485.wireRate / 10.0 / (RequestChars + ReplyChars);
    std::printf("\nReads per second, %d reads a batch (2 registers: 8-byte request, 9-byte reply)\n", BatchReads);
    std::printf("%-26s %12s %12s\n", "", Usb.label, Rs485.label);
    for (const char *name : {"SerialPort", "libmodbus", "raw_pty"})
        std::printf("%-26s %12s %12s\n", name, figure(key(name, Usb)).c_str(), figure(key(name, Rs485)).c_str());
    std::printf("%-26s %12s %12.1f\n", "wire limit", "-", wireLimit);
    std::printf("%-26s %12s %12s\n", "SerialPort / libmodbus",
                ratio(key("SerialPort", Usb), key("libmodbus", Usb)).c_str(),
                ratio(key("SerialPort", Rs485), key("libmodbus", Rs485)).c_str());
    std::printf("%-26s %12s %12s\n", "SerialPort / wire limit", "-",
                ratio(key("SerialPort", Rs485), "", wireLimit).c_str());
    std::printf("%-26s %12s %12s\n", "raw_pty / wire limit", "-",
                ratio(key("raw_pty", Rs485), "", wireLimit).c_str());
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

    for (const Setting &setting : {Usb, Rs485}) {
        benchmark::RegisterBenchmark(key("SerialPort", setting).c_str(), serialPortReads, setting)
            ->Iterations(setting.iterations)->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(key("libmodbus", setting).c_str(), libmodbusReads, setting)
            ->Iterations(setting.iterations)->UseRealTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(key("raw_pty", setting).c_str(), rawPtyReads, setting)
            ->Iterations(setting.iterations)->UseRealTime()->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    return 0;
}
