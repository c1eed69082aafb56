#include "simulateddrive.h"

#include "catalogueregisters.h"
#include "drivecrc.h"
#include "rawpty.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <utility>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr quint8 SlaveAddress = 0x01;
constexpr quint8 ReadHolding = 0x03;
constexpr quint8 WriteSingle = 0x06;
constexpr quint8 WriteMultiple = 0x10;
constexpr quint8 ScopeStream = 0x14;
constexpr int ScopeFrameBytes = 12;
constexpr quint8 IllegalFunction = 0x01;
constexpr quint8 IllegalAddress = 0x02;
constexpr quint8 IllegalValue = 0x03;
constexpr int MaxReadCount = 125;
constexpr int MaxWriteCount = 123;
// Silence that ends a frame whose length is not known from its function.
constexpr int FrameSilenceMs = 5;
constexpr int DefaultSplitGapMs = 2;
// Between the two writes of a stream burst cut in two.
constexpr int CutGapMs = 1;
// How long a write may wait for the program to read before the rest is dropped, as a
// wire would drop it. Far above any scheduling delay of a loaded machine, so a program
// that is reading never loses bytes; only one that has closed the port does.
constexpr int WriteBoundMs = 3000;
// How long vanish() waits for the server thread to close the pty.
constexpr int VanishBoundMs = 10000;
// Parameter codes Pn-000 .. Pn-B99 span 0x2000 + 0 .. 0x2000 + 11*100 + 99.
constexpr int ParameterRegisters = 1200;
// The stored (EEPROM) copy of a parameter lies 0xC000 above its working register.
constexpr quint16 StoredCopyOffset = 0xC000;
// The monitor quantities Pn-F00 to Pn-F99.
constexpr quint16 MonitorFirstRegister = 0x25DC;
constexpr int MonitorRegisters = 100;
// Writing 1 to Pn-800 resets the current fault, whose number Pn-F28 holds.
constexpr quint16 FaultResetRegister = 0x2320;
constexpr quint16 FaultResetCommand = 1;

std::atomic<int> instanceCounter{0};

bool crcIsGood(const QByteArray &frame)
{
    if (frame.size() < 4)
        return false;
    const quint16 crc = driveCrc(frame.left(frame.size() - 2));
    return static_cast<quint8>(frame.at(frame.size() - 2)) == (crc & 0xFF)
        && static_cast<quint8>(frame.at(frame.size() - 1)) == (crc >> 8);
}

quint16 word(const QByteArray &bytes, int offset)
{
    return static_cast<quint16>((static_cast<quint8>(bytes.at(offset)) << 8) | static_cast<quint8>(bytes.at(offset + 1)));
}

void appendWord(QByteArray &bytes, quint16 value)
{
    bytes.append(static_cast<char>(value >> 8));
    bytes.append(static_cast<char>(value & 0xFF));
}

QByteArray exceptionReply(quint8 function, quint8 code)
{
    QByteArray reply;
    reply.append(static_cast<char>(SlaveAddress));
    reply.append(static_cast<char>(function | 0x80));
    reply.append(static_cast<char>(code));
    return withDriveCrc(reply);
}

// Length of the frame at the start of `pending`, when its function tells it;
// 0 when more bytes are needed; -1 when only silence can end it.
int knownFrameLength(const QByteArray &pending)
{
    if (pending.size() < 2)
        return 0;
    switch (static_cast<quint8>(pending.at(1))) {
    case ReadHolding:
    case WriteSingle:
        return 8;
    case WriteMultiple:
        return pending.size() < 7 ? 0 : 9 + static_cast<quint8>(pending.at(6));
    case ScopeStream:
        return ScopeFrameBytes;
    default:
        return -1;
    }
}

qint64 nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

SimulatedDrive::SimulatedDrive()
    : stream(std::make_unique<SimulatedScopeStream>([this](const QByteArray &bytes, int cutAt) {
          if (cutAt > 0)
              pushCut(bytes, cutAt, CutGapMs);
          else
              send(bytes);
      }))
{
    addRegisters(0x2000, ParameterRegisters);
    addRegisters(0xE000, ParameterRegisters);
    addRegisters(MonitorFirstRegister, MonitorRegisters);
    addPositionRegisters();

    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/velmoric-drive-XXXXXX"));
    dir.setAutoRemove(false);
    linkDir = dir.path();
    linkPath = QStringLiteral("%1/ttyHZ%2_%3").arg(linkDir).arg(::getpid()).arg(instanceCounter++);

    if (::pipe2(wakePipe, O_CLOEXEC) != 0)
        wakePipe[0] = wakePipe[1] = -1;
    openPty();
    addGainTuningRegisters();
    server = std::thread([this] { serve(); });
}

SimulatedDrive::~SimulatedDrive()
{
    // The server may still hand it a frame until it is joined below; the stream itself
    // goes last, as the last member.
    stream->setEnabled(false);
    {
        std::lock_guard<std::mutex> lock(floodMutex);
        floodStopping = true;
    }
    floodChanged.notify_all();
    if (flooder.joinable())
        flooder.join();
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake();
    if (server.joinable())
        server.join();
    closePty();
    for (int fd : wakePipe) {
        if (fd >= 0)
            ::close(fd);
    }
    QDir(linkDir).removeRecursively();
}

bool SimulatedDrive::openPty()
{
    int newMaster = -1;
    int newSlave = -1;
    if (!openRawPty(&newMaster, &newSlave))
        return false;
    ::fcntl(newMaster, F_SETFL, ::fcntl(newMaster, F_GETFL) | O_NONBLOCK);

    const QString ttyName = QString::fromLocal8Bit(::ttyname(newSlave));
    QFile::remove(linkPath);
    QFile::link(ttyName, linkPath);

    std::lock_guard<std::mutex> lock(writeMutex);
    master = newMaster;
    // Holding the slave open keeps the master from seeing a hang-up between the program's opens.
    slave = newSlave;
    return true;
}

void SimulatedDrive::closePty()
{
    {
        std::lock_guard<std::mutex> lock(writeMutex);
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
        master = slave = -1;
        QFile::remove(linkPath);
    }
    ptyClosed.notify_all();
}

bool SimulatedDrive::isOpen() const
{
    std::lock_guard<std::mutex> lock(writeMutex);
    return master >= 0;
}

QString SimulatedDrive::portName() const
{
    return linkPath;
}

void SimulatedDrive::addRegisters(quint16 first, int count, quint16 value)
{
    std::lock_guard<std::mutex> lock(mutex);
    for (int i = 0; i < count; ++i)
        registers.insert(static_cast<quint16>(first + i), value);
}

// The catalogue tables are compiled into this library; a static library registers its
// resources by hand, and only from outside any namespace.
static void initCatalogueTables()
{
    Q_INIT_RESOURCE(simulator);
}

void SimulatedDrive::loadCatalogueDefaults(const QString &language)
{
    initCatalogueTables();
    const QString table = language == QLatin1String("zh_CN") ? QStringLiteral(":/simulator/parameters_zh_CN.table")
                                                               : QStringLiteral(":/simulator/parameters_en_US.table");
    QFile file(table);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QList<CatalogueRegister> values = catalogueRegisters(QString::fromUtf8(file.readAll()));
    std::lock_guard<std::mutex> lock(mutex);
    for (const CatalogueRegister &entry : values) {
        registers.insert(entry.address, entry.value);
        registers.insert(static_cast<quint16>(entry.address + StoredCopyOffset), entry.value);
    }
}

void SimulatedDrive::setRegister(quint16 address, quint16 value)
{
    std::lock_guard<std::mutex> lock(mutex);
    registers.insert(address, value);
}

quint16 SimulatedDrive::registerValue(quint16 address) const
{
    std::lock_guard<std::mutex> lock(mutex);
    return registers.value(address);
}

void SimulatedDrive::setLive(bool on)
{
    if (on)
        loadPlausibleSettings();
    std::lock_guard<std::mutex> lock(mutex);
    live = on;
    liveSinceUs = nowUs();
}

void SimulatedDrive::loadPlausibleSettings()
{
    std::lock_guard<std::mutex> lock(mutex);
    ::loadPlausibleSettings(registers);
}

void SimulatedDrive::raiseDriveFault(quint16 number)
{
    std::lock_guard<std::mutex> lock(mutex);
    enterFault(registers, number);
}

void SimulatedDrive::setFaultHistory(const QList<quint16> &numbers)
{
    std::lock_guard<std::mutex> lock(mutex);
    for (int i = 0; i < FaultHistoryLength; ++i)
        registers.insert(static_cast<quint16>(LiveRegister::FaultHistory + i), numbers.value(i));
}

void SimulatedDrive::scriptReads(quint16 address, const QList<ScriptedAnswer> &answers)
{
    std::lock_guard<std::mutex> lock(mutex);
    scripted[address] += answers;
}

void SimulatedDrive::refuseWrites(quint16 address, quint8 exceptionCode)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (exceptionCode)
        refusedWrites.insert(address, exceptionCode);
    else
        refusedWrites.remove(address);
}

void SimulatedDrive::setStoredWritesReachWorking(bool reach)
{
    std::lock_guard<std::mutex> lock(mutex);
    storedWritesReachWorking = reach;
}

void SimulatedDrive::setFault(Fault fault, int times, int faultMs, quint8 exceptionCode)
{
    std::lock_guard<std::mutex> lock(mutex);
    plan = {fault, times, faultMs, exceptionCode};
}

void SimulatedDrive::setFaultFor(quint16 address, Fault fault, int times, int faultMs, quint8 exceptionCode)
{
    std::lock_guard<std::mutex> lock(mutex);
    addressPlans.insert(address, {fault, times, faultMs, exceptionCode});
}

void SimulatedDrive::clearFault()
{
    std::lock_guard<std::mutex> lock(mutex);
    plan = {};
    addressPlans.clear();
}

void SimulatedDrive::setStray(const QByteArray &bytes)
{
    std::lock_guard<std::mutex> lock(mutex);
    stray = bytes;
}

void SimulatedDrive::flood(const QByteArray &chunk, int everyMs)
{
    {
        std::lock_guard<std::mutex> lock(floodMutex);
        floodChunk = chunk;
        floodEveryMs = std::max(1, everyMs);
        // Started by the first flood: most drives never flood.
        if (!chunk.isEmpty() && !flooder.joinable())
            flooder = std::thread([this] { floodLoop(); });
    }
    floodChanged.notify_all();
}

void SimulatedDrive::floodLoop()
{
    std::unique_lock<std::mutex> lock(floodMutex);
    while (!floodStopping) {
        if (floodChunk.isEmpty()) {
            floodChanged.wait(lock);
            continue;
        }
        const QByteArray chunk = floodChunk;
        const int everyMs = floodEveryMs;
        lock.unlock();
        send(chunk);
        lock.lock();
        floodChanged.wait_for(lock, std::chrono::milliseconds(everyMs), [this] { return floodStopping; });
    }
}

QList<qint64> SimulatedDrive::silenceBeforeRequestsUs() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return silences;
}

QList<qint64> SimulatedDrive::requestTimesUs() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return receivedUs;
}

void SimulatedDrive::setWireRate(int baud)
{
    std::lock_guard<std::mutex> lock(mutex);
    wireRate = baud;
}

SimulatedScopeStream &SimulatedDrive::scopeStream()
{
    return *stream;
}

void SimulatedDrive::pushChunk(const QByteArray &bytes)
{
    send(bytes);
}

void SimulatedDrive::pushCut(const QByteArray &bytes, int at, int gapMs)
{
    std::lock_guard<std::mutex> line(lineMutex);
    writeBytes(bytes.left(at));
    sleepMs(gapMs);
    writeBytes(bytes.mid(at));
}

void SimulatedDrive::vanish()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        vanishRequested = true;
    }
    wake();
    // The server thread closes the pty; wait until it has.
    std::unique_lock<std::mutex> lock(writeMutex);
    ptyClosed.wait_for(lock, std::chrono::milliseconds(VanishBoundMs), [this] { return master < 0; });
}

void SimulatedDrive::reappear()
{
    if (!isOpen())
        openPty();
    wake();
}

QList<QByteArray> SimulatedDrive::requests() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return received;
}

int SimulatedDrive::requestCount() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return received.size();
}

int SimulatedDrive::countOf(const QByteArray &frame) const
{
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<int>(received.count(frame));
}

bool SimulatedDrive::waitForRequests(int count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(mutex);
    return requestArrived.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [&] { return received.size() >= count; });
}

void SimulatedDrive::clearRequests()
{
    std::lock_guard<std::mutex> lock(mutex);
    received.clear();
    receivedUs.clear();
}

void SimulatedDrive::wake()
{
    if (wakePipe[1] >= 0) {
        const char byte = 0;
        [[maybe_unused]] ssize_t n = ::write(wakePipe[1], &byte, 1);
    }
}

void SimulatedDrive::serve()
{
    QByteArray pending;
    qint64 firstByteUs = 0;
    qint64 lastReadUs = 0;
    for (;;) {
        bool vanishNow = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stopping)
                return;
            std::swap(vanishNow, vanishRequested);
        }
        if (vanishNow) {
            closePty();
            pending.clear();
        }

        int fd;
        {
            std::lock_guard<std::mutex> lock(writeMutex);
            fd = master;
        }
        pollfd fds[2] = {{wakePipe[0], POLLIN, 0}, {fd, POLLIN, 0}};
        const int timeout = pending.isEmpty() ? -1 : FrameSilenceMs;
        const int ready = ::poll(fds, fd >= 0 ? 2 : 1, timeout);
        if (ready < 0 && errno != EINTR)
            return;
        if (ready == 0) {
            // Silence: a frame of unknown length ends here; an incomplete one is dropped.
            if (knownFrameLength(pending) < 0)
                handleFrame(pending, lastReadUs);
            pending.clear();
            continue;
        }
        if (fds[0].revents & POLLIN) {
            char sink[64];
            [[maybe_unused]] ssize_t n = ::read(wakePipe[0], sink, sizeof sink);
        }
        if (fd >= 0 && (fds[1].revents & POLLIN)) {
            char buffer[512];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                lastReadUs = nowUs();
                if (pending.isEmpty())
                    firstByteUs = lastReadUs;
                pending.append(buffer, static_cast<int>(n));
            }
        }
        while (!pending.isEmpty()) {
            if (static_cast<quint8>(pending.at(0)) != SlaveAddress) {
                pending.remove(0, 1); // not for this drive: resynchronise on the next byte
                continue;
            }
            const int length = knownFrameLength(pending);
            if (length <= 0 || pending.size() < length)
                break;
            const QByteArray frame = pending.left(length);
            pending.remove(0, length);
            if (firstByteUs > 0) {
                std::lock_guard<std::mutex> lock(mutex);
                std::lock_guard<std::mutex> sent(writeMutex);
                if (lastSentUs > 0)
                    silences.append(firstByteUs - lastSentUs);
            }
            // A frame read together with the one before it has no arrival time of its own.
            firstByteUs = 0;
            handleFrame(frame, lastReadUs);
        }
    }
}

SimulatedDrive::FaultPlan SimulatedDrive::takeFault(quint16 address)
{
    std::lock_guard<std::mutex> lock(mutex);
    auto forAddress = addressPlans.find(address);
    if (forAddress != addressPlans.end()) {
        const FaultPlan current = *forAddress;
        if (forAddress->times > 0 && --forAddress->times == 0)
            addressPlans.erase(forAddress);
        return current;
    }
    FaultPlan current = plan;
    if (plan.times > 0 && --plan.times == 0)
        plan = {};
    return current;
}

void SimulatedDrive::handleFrame(const QByteArray &frame, qint64 readUs)
{
    if (!crcIsGood(frame))
        return; // a real drive ignores a corrupted request
    {
        std::lock_guard<std::mutex> lock(mutex);
        received.append(frame);
        receivedUs.append(readUs);
    }
    requestArrived.notify_all();
    pace(frame.size());

    const FaultPlan fault = takeFault(frame.size() >= 4 ? word(frame, 2) : 0);
    const QByteArray reply = replyTo(frame);
    const quint8 function = static_cast<quint8>(frame.at(1));
    switch (fault.fault) {
    case Fault::None:
        send(reply);
        break;
    case Fault::Silent:
        break;
    case Fault::BadCrc: {
        QByteArray spoiled = reply;
        if (!spoiled.isEmpty())
            spoiled[spoiled.size() - 1] = static_cast<char>(spoiled.at(spoiled.size() - 1) ^ 0x5A);
        send(spoiled);
        break;
    }
    case Fault::SplitReply: {
        const int half = reply.size() / 2;
        send(reply.left(half));
        sleepMs(fault.faultMs > 0 ? fault.faultMs : DefaultSplitGapMs);
        send(reply.mid(half));
        break;
    }
    case Fault::DelayReply:
        sleepMs(fault.faultMs);
        send(reply);
        break;
    case Fault::Garbage:
        send(QByteArray::fromHex("5aa5c33c0f"));
        break;
    case Fault::ExceptionReply:
        send(exceptionReply(function, fault.exceptionCode));
        break;
    case Fault::ScopeChunk:
        send(QByteArray::fromHex("0114000c1002000100000000"));
        break;
    case Fault::Vanish:
        closePty();
        break;
    case Fault::Duplicate:
        send(reply);
        sleepMs(fault.faultMs > 0 ? fault.faultMs : DefaultSplitGapMs);
        send(reply);
        break;
    case Fault::StrayFirst: {
        QByteArray bytes;
        {
            std::lock_guard<std::mutex> lock(mutex);
            bytes = stray;
        }
        send(bytes);
        sleepMs(fault.faultMs);
        send(reply);
        break;
    }
    }
}

QByteArray SimulatedDrive::replyTo(const QByteArray &frame)
{
    const quint8 function = static_cast<quint8>(frame.at(1));
    std::lock_guard<std::mutex> lock(mutex);
    advanceMotion();
    switch (function) {
    case ReadHolding: {
        const quint16 first = word(frame, 2);
        const quint16 count = word(frame, 4);
        if (count < 1 || count > MaxReadCount)
            return exceptionReply(function, IllegalValue);
        QByteArray reply;
        auto script = scripted.find(first);
        if (script != scripted.end() && !script->isEmpty()) {
            const ScriptedAnswer answer = script->takeFirst();
            if (answer.values.isEmpty())
                return exceptionReply(function, answer.exceptionCode);
            reply.append(static_cast<char>(SlaveAddress));
            reply.append(static_cast<char>(function));
            reply.append(static_cast<char>(answer.values.size() * 2));
            for (quint16 value : answer.values)
                appendWord(reply, value);
            return withDriveCrc(reply);
        }
        if (live)
            liveQuantities.advance(registers, (nowUs() - liveSinceUs) / 1000);
        reply.append(static_cast<char>(SlaveAddress));
        reply.append(static_cast<char>(function));
        reply.append(static_cast<char>(count * 2));
        for (int i = 0; i < count; ++i) {
            const quint16 address = static_cast<quint16>(first + i);
            if (!registers.contains(address))
                return exceptionReply(function, IllegalAddress);
            appendWord(reply, shownRegister(registers, address));
            // Gain tuning polls its readings one register at a time; the Monitor's block
            // reads of the same registers must see values that hold still.
            if (count == 1)
                driftReading(address);
        }
        return withDriveCrc(reply);
    }
    case WriteSingle:
    case WriteMultiple: {
        const quint16 first = word(frame, 2);
        QList<quint16> values;
        if (function == WriteSingle) {
            values.append(word(frame, 4));
        } else {
            const quint16 count = word(frame, 4);
            const int byteCount = static_cast<quint8>(frame.at(6));
            if (count < 1 || count > MaxWriteCount || byteCount != count * 2)
                return exceptionReply(function, IllegalValue);
            for (int i = 0; i < count; ++i)
                values.append(word(frame, 7 + 2 * i));
        }
        if (refusedWrites.contains(first))
            return exceptionReply(function, refusedWrites.value(first));
        for (int i = 0; i < values.size(); ++i) {
            if (!registers.contains(static_cast<quint16>(first + i)))
                return exceptionReply(function, IllegalAddress);
        }
        for (int i = 0; i < values.size(); ++i) {
            const quint16 address = static_cast<quint16>(first + i);
            registers.insert(address, values.at(i));
            if (address == FaultResetRegister && values.at(i) == FaultResetCommand) {
                registers.insert(LiveRegister::FaultNumber, 0);
                registers.insert(address, 0); // a command, not a setting
            }
            // A stored parameter is also the one the drive works with.
            if (storedWritesReachWorking && address >= 0xE000 && registers.contains(static_cast<quint16>(address - 0xC000)))
                registers.insert(static_cast<quint16>(address - 0xC000), values.at(i));
        }
        advanceMotion();
        return function == WriteSingle ? frame : withDriveCrc(frame.left(6));
    }
    case ScopeStream:
        stream->configure(frame);
        return {}; // the stream is the answer; a stop frame needs none
    default:
        return exceptionReply(function, IllegalFunction);
    }
}

namespace {

// A drive settled in manual gain mode at rigidity grade 12 with notch filters off, in
// the drive's units (0.1 or 0.01 steps where the parameter has them).
constexpr std::pair<quint16, quint16> GainTuningSettings[] = {
    {0x2259, 12},   // Pn-601 rigidity grade
    {0x225A, 30},   // Pn-602 inertia ratio 3.0
    {0x2262, 390},  // Pn-610 position loop gain 39.0
    {0x2263, 220},  // Pn-611 speed loop gain 22.0
    {0x2264, 250},  // Pn-612 speed loop integral time 25.0
    {0x21F6, 103},  // Pn-502 torque filter time 1.03
    {0x227D, 300},  // Pn-637 speed feed-forward gain 30.0
    {0x227E, 50},   // Pn-638 speed feed-forward filter time 0.50
    {0x2258, 0},    // Pn-600 manual adjustment
    {0x225C, 0},    // Pn-604 offline identification: triangular wave
    {0x225D, 800},  // Pn-605 maximum speed
    {0x225E, 125},  // Pn-606 acceleration time
    {0x225F, 2},    // Pn-607 motor stroke
    {0x2260, 1000}, // Pn-608 interval time
    {0x22AE, 0},    // Pn-686 online identification off
    {0x2296, 0},    // Pn-662 notches set by hand
    {0x2297, 5000}, {0x2298, 2}, {0x2299, 0}, // Pn-663 to Pn-674: four notches, all off
    {0x229A, 5000}, {0x229B, 2}, {0x229C, 0},
    {0x229D, 5000}, {0x229E, 2}, {0x229F, 0},
    {0x22A0, 5000}, {0x22A1, 2}, {0x22A2, 0},
};

// Readings that wander between two bounds, one step per read.
struct DriftingReading
{
    quint16 address;
    quint16 low;
    quint16 high;
};
constexpr DriftingReading DriftingReadings[] = {
    {0x2618, 290, 330},   // calculated inertia ratio 2.90 to 3.30
    {0x2600, 980, 1020},  // resonance frequencies in Hz
    {0x2601, 1480, 1520},
    {0x2602, 2380, 2420},
};

} // namespace

void SimulatedDrive::addGainTuningRegisters()
{
    std::lock_guard<std::mutex> lock(mutex);
    for (const auto &[address, value] : GainTuningSettings) {
        registers.insert(address, value);
        registers.insert(static_cast<quint16>(address + StoredCopyOffset), value);
    }
    for (const DriftingReading &reading : DriftingReadings)
        registers.insert(reading.address, reading.low);
}

void SimulatedDrive::driftReading(quint16 address)
{
    for (const DriftingReading &reading : DriftingReadings) {
        if (reading.address != address)
            continue;
        const int span = reading.high - reading.low;
        const int phase = ++driftReads[address] % (2 * span);
        registers.insert(address, static_cast<quint16>(reading.low + (phase <= span ? phase : 2 * span - phase)));
        return;
    }
}

void SimulatedDrive::pace(int characters) const
{
    int rate;
    {
        std::lock_guard<std::mutex> lock(mutex);
        rate = wireRate;
    }
    if (rate <= 0 || characters <= 0)
        return;
    // Ten bits a character on an 8N1 wire. The scheduler overshoots a sleep by tens of
    // microseconds, which matters at these character times: sleep short, then spin.
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::nanoseconds(characters * 10LL * 1000000000LL / rate);
    const auto spinFrom = until - std::chrono::microseconds(200);
    if (Clock::now() < spinFrom)
        std::this_thread::sleep_until(spinFrom);
    while (Clock::now() < until) {
    }
}

void SimulatedDrive::send(const QByteArray &bytes)
{
    std::lock_guard<std::mutex> line(lineMutex);
    writeBytes(bytes);
}

void SimulatedDrive::writeBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    pace(bytes.size());
    std::lock_guard<std::mutex> lock(writeMutex);
    int offset = 0;
    while (master >= 0 && offset < bytes.size()) {
        // Taken before the write: the program may read the bytes before write() returns,
        // and a silence must never be measured shorter than it was.
        const qint64 writeStartUs = nowUs();
        const ssize_t n = ::write(master, bytes.constData() + offset, static_cast<size_t>(bytes.size() - offset));
        if (n > 0) {
            offset += static_cast<int>(n);
            lastSentUs = writeStartUs;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd out{master, POLLOUT, 0};
            if (::poll(&out, 1, WriteBoundMs) <= 0)
                return; // nobody reads: drop the rest, as a wire would
        } else {
            return;
        }
    }
}
