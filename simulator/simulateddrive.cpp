#include "simulateddrive.h"

#include "catalogueregisters.h"
#include "drivecrc.h"

#include <cerrno>
#include <chrono>
#include <algorithm>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr quint8 SlaveAddress = 0x01;
constexpr quint8 ReadHolding = 0x03;
constexpr quint8 WriteSingle = 0x06;
constexpr quint8 WriteMultiple = 0x10;
constexpr quint8 ScopeStream = 0x14;
constexpr int ScopeFrameBytes = 12;
constexpr quint8 IllegalFunction = 0x01;
constexpr quint8 IllegalValue = 0x03;
constexpr int MaxReadCount = 125;
constexpr int MaxWriteCount = 123;
// Silence that ends a frame whose length is not known from its function.
constexpr int FrameSilenceMs = 5;
constexpr int DefaultSplitGapMs = 2;
// Between the two writes of a stream burst cut in two.
constexpr int CutGapMs = 1;
// What a serial adapter hands over at a time: a full-speed USB packet less its two status
// bytes, or less where its latency timer sends what has come so far. A paced burst comes
// in such slices, each once it has crossed the line.
constexpr int SliceBytes = 62;
constexpr int AdapterLatencyMs = 16;
// How long vanish() waits for the server thread to close the pty.
constexpr int VanishBoundMs = 10000;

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

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

using Clock = std::chrono::steady_clock;

// Ten bits a character on an 8N1 wire.
Clock::duration lineTime(int characters, int rate)
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(characters * 10LL * 1000000000LL / rate));
}

// The scheduler overshoots a sleep by tens of microseconds, which matters at these
// character times: sleeps short, then spins.
void waitUntil(Clock::time_point until)
{
    const auto spinFrom = until - std::chrono::microseconds(200);
    if (Clock::now() < spinFrom)
        std::this_thread::sleep_until(spinFrom);
    while (Clock::now() < until) {
    }
}

} // namespace

SimulatedDrive::SimulatedDrive()
    : line([this](const QByteArray &bytes, int connection) { writeBytes(bytes, connection); })
    , flooder([this](const QByteArray &bytes) { send(bytes); })
    , stream(std::make_unique<SimulatedScopeStream>(
          [this](const QByteArray &bytes, int cutAt) { writeBurst(bytes, cutAt); },
          [this](bool take) { take ? line.hold() : line.release(); }))
{
    if (::pipe2(wakePipe, O_CLOEXEC) != 0)
        wakePipe[0] = wakePipe[1] = -1;
    server = std::thread([this] { serve(); });
}

SimulatedDrive::~SimulatedDrive()
{
    // The server may still hand it a frame until it is joined below; the stream itself
    // goes last, as the last member.
    stream->setEnabled(false);
    flooder.stop();
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake();
    if (server.joinable())
        server.join();
    // A burst under way ends at its next slice, and a stream waiting for the line goes on.
    line.close();
    port.close();
    for (int fd : wakePipe) {
        if (fd >= 0)
            ::close(fd);
    }
}

bool SimulatedDrive::isOpen() const
{
    return port.isOpen();
}

QString SimulatedDrive::portName() const
{
    return port.path();
}

void SimulatedDrive::loadCatalogueDefaults(const QString &language)
{
    const QList<CatalogueRegister> values = catalogueDefaults(language);
    std::lock_guard<std::mutex> lock(mutex);
    registers.loadFactoryValues(values);
}

void SimulatedDrive::loadTrialRunValues()
{
    std::lock_guard<std::mutex> lock(mutex);
    registers.loadTrialRunValues();
}

void SimulatedDrive::setRegister(quint16 address, quint16 value)
{
    std::lock_guard<std::mutex> lock(mutex);
    registers.set(address, value);
}

quint16 SimulatedDrive::registerValue(quint16 address) const
{
    std::lock_guard<std::mutex> lock(mutex);
    return registers.value(address);
}

void SimulatedDrive::setLive(bool on)
{
    std::lock_guard<std::mutex> lock(mutex);
    registers.setLive(on);
}

void SimulatedDrive::loadPlausibleSettings()
{
    std::lock_guard<std::mutex> lock(mutex);
    registers.loadPlausibleSettings();
}

void SimulatedDrive::raiseDriveFault(quint16 number)
{
    std::lock_guard<std::mutex> lock(mutex);
    registers.raiseDriveFault(number);
}

void SimulatedDrive::setFaultHistory(const QList<quint16> &numbers)
{
    std::lock_guard<std::mutex> lock(mutex);
    registers.setFaultHistory(numbers);
}

void SimulatedDrive::scriptReads(quint16 address, const QList<ScriptedAnswer> &answers)
{
    std::lock_guard<std::mutex> lock(mutex);
    registers.scriptReads(address, answers);
}

void SimulatedDrive::refuseWrites(quint16 address, quint8 exceptionCode)
{
    std::lock_guard<std::mutex> lock(mutex);
    registers.refuseWrites(address, exceptionCode);
}

void SimulatedDrive::setStoredWritesReachWorking(bool reach)
{
    std::lock_guard<std::mutex> lock(mutex);
    registers.setStoredWritesReachWorking(reach);
}

void SimulatedDrive::setFault(Fault fault, int times, int faultMs, quint8 exceptionCode)
{
    std::lock_guard<std::mutex> lock(mutex);
    faults.set({fault, times, faultMs, exceptionCode});
}

void SimulatedDrive::setFaultFor(quint16 address, Fault fault, int times, int faultMs, quint8 exceptionCode)
{
    std::lock_guard<std::mutex> lock(mutex);
    faults.setFor(address, {fault, times, faultMs, exceptionCode});
}

void SimulatedDrive::clearFault()
{
    std::lock_guard<std::mutex> lock(mutex);
    faults.clear();
}

void SimulatedDrive::setStray(const QByteArray &bytes)
{
    std::lock_guard<std::mutex> lock(mutex);
    faults.setStray(bytes);
}

void SimulatedDrive::refuseScopeConfig(quint8 exceptionCode, int times)
{
    std::lock_guard<std::mutex> lock(mutex);
    scopeRefusal = {exceptionCode, times, 0};
}

void SimulatedDrive::refuseScopeConfigFor(quint8 exceptionCode, int forMs)
{
    std::lock_guard<std::mutex> lock(mutex);
    scopeRefusal = {exceptionCode, 0, steadyNowUs() + qint64(forMs) * 1000};
}

void SimulatedDrive::setWireRate(int baud)
{
    std::lock_guard<std::mutex> lock(mutex);
    wireRate = baud;
}

void SimulatedDrive::pushCut(const QByteArray &bytes, int at, int gapMs)
{
    const DriveLine::Held held(line);
    writeCut(bytes, at, gapMs, port.connection());
}

// Called with the line held.
void SimulatedDrive::writeCut(const QByteArray &bytes, int at, int gapMs, int connection, bool streamFrame)
{
    using Part = DrivePort::FramePart;
    writeBytes(bytes.left(at), connection, streamFrame ? Part::First : Part::None);
    sleepMs(gapMs);
    writeBytes(bytes.mid(at), connection, streamFrame ? Part::Last : Part::None);
}

void SimulatedDrive::pushStreamHead(quint16 frameLength)
{
    QByteArray head;
    head.append(static_cast<char>(SlaveAddress));
    head.append(static_cast<char>(ScopeStream));
    appendWord(head, frameLength);
    send(head);
}

void SimulatedDrive::flood(const QByteArray &chunk, int everyMs)
{
    flooder.repeat(chunk, everyMs);
}

void SimulatedDrive::vanish()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        vanishRequested = true;
    }
    wake();
    // The server thread closes the pty; wait until it has.
    port.waitClosed(VanishBoundMs);
}

void SimulatedDrive::reappear()
{
    if (!port.isOpen())
        port.open();
    wake();
}

void SimulatedDrive::fallSilentFor(int ms)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        silentUntilUs = steadyNowUs() + qint64(ms) * 1000;
    }
    stream->pauseFor(ms);
}

void SimulatedDrive::keepSilentFor(int ms)
{
    qint64 until = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        until = silentUntilUs;
    }
    const qint64 now = steadyNowUs();
    if (now < until && now + qint64(ms) * 1000 > until)
        fallSilentFor(ms);
}

void SimulatedDrive::holdBackStreamSlice(int slice, int ms)
{
    std::lock_guard<std::mutex> lock(mutex);
    heldSlice = {slice, ms};
}

int SimulatedDrive::silencedRequests() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return unansweredWhileSilent;
}

SimulatedScopeStream &SimulatedDrive::scopeStream()
{
    return *stream;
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

QList<DrivePort::Sent> SimulatedDrive::writes() const
{
    return port.sent();
}

int SimulatedDrive::streamFramesWritten() const
{
    const qint64 ended = port.streamLine().framesEnded;
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<int>(ended - streamStartedAfter);
}

int SimulatedDrive::streamFramesBeforeStop() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return streamStoppedAfter < 0 ? -1 : static_cast<int>(streamStoppedAfter - streamStartedAfter);
}

QList<SimulatedDrive::RequestInFrame> SimulatedDrive::requestsBegunInStreamFrames() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return readInStreamFrames;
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
    DrivePort::StreamLine lineAtFirstByte;
    for (;;) {
        bool vanishNow = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (stopping)
                return;
            std::swap(vanishNow, vanishRequested);
        }
        if (vanishNow) {
            port.close();
            line.dropQueued();
            pending.clear();
        }

        const int fd = port.fd();
        if (fd < 0)
            lateReplies.clear(); // they were for the pty that is gone
        pollfd fds[2] = {{wakePipe[0], POLLIN, 0}, {fd, POLLIN, 0}};
        const int ready = ::poll(fds, fd >= 0 ? 2 : 1, pollTimeoutMs(!pending.isEmpty(), lastReadUs));
        if (ready < 0 && errno != EINTR)
            return;
        sendDueReplies();
        if (ready == 0) {
            // Silence: a frame of unknown length ends here; an incomplete one is dropped.
            if (!pending.isEmpty() && steadyNowUs() - lastReadUs >= FrameSilenceMs * 1000) {
                if (knownFrameLength(pending) < 0)
                    handleFrame(pending, lastReadUs, lineAtFirstByte);
                pending.clear();
            }
            continue;
        }
        if (fds[0].revents & POLLIN) {
            char sink[64];
            [[maybe_unused]] ssize_t n = ::read(wakePipe[0], sink, sizeof sink);
        }
        if (fd >= 0 && (fds[1].revents & POLLIN)) {
            // As near to the bytes' coming as the drive can tell: after poll saw them, before
            // the read.
            const DrivePort::StreamLine onTheLine = port.streamLine();
            char buffer[512];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                lastReadUs = steadyNowUs();
                if (pending.isEmpty()) {
                    firstByteUs = lastReadUs;
                    lineAtFirstByte = onTheLine;
                }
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
                // Read before the drive's lock: a long write holds the port's lock, and the
                // tests' calls wait on the drive's.
                const qint64 lastSentUs = port.lastSentUs();
                std::lock_guard<std::mutex> lock(mutex);
                if (lastSentUs > 0)
                    silences.append(firstByteUs - lastSentUs);
            }
            // A frame read together with the one before it has no arrival time of its own.
            firstByteUs = 0;
            handleFrame(frame, lastReadUs, lineAtFirstByte);
        }
    }
}

int SimulatedDrive::pollTimeoutMs(bool framePending, qint64 lastReadUs) const
{
    qint64 untilUs = -1;
    if (framePending)
        untilUs = lastReadUs + FrameSilenceMs * 1000;
    if (!lateReplies.isEmpty() && (untilUs < 0 || lateReplies.first().dueUs < untilUs))
        untilUs = lateReplies.first().dueUs;
    if (untilUs < 0)
        return -1;
    // Rounded up, so that a wake-up never comes just before the time it waits for.
    return static_cast<int>(std::max<qint64>(0, (untilUs - steadyNowUs() + 999) / 1000));
}

void SimulatedDrive::sendDueReplies()
{
    while (!lateReplies.isEmpty() && lateReplies.first().dueUs <= steadyNowUs()) {
        const LateReply late = lateReplies.takeFirst();
        line.queueReply({{late.bytes}}, late.connection);
    }
}

void SimulatedDrive::handleFrame(const QByteArray &frame, qint64 readUs, const DrivePort::StreamLine &lineAtFirstByte)
{
    if (!crcIsGood(frame))
        return; // a real drive ignores a corrupted request
    // The pty the frame came on: its answer never reaches one opened after it.
    const int connection = port.connection();
    bool silent = false;
    FaultPlans::Plan fault;
    {
        // Whether the drive answers is settled when it reads the frame, in one step: a
        // test that falls silent and then clears a fault must never find a frame read
        // before the silence answered as if the fault had never been.
        std::lock_guard<std::mutex> lock(mutex);
        received.append(frame);
        receivedUs.append(readUs);
        if (lineAtFirstByte.frameGoingOut)
            readInStreamFrames.append({frame, static_cast<int>(lineAtFirstByte.framesEnded - streamStartedAfter + 1)});
        silent = steadyNowUs() < silentUntilUs;
        if (silent)
            ++unansweredWhileSilent;
        else
            fault = faults.take(frame.size() >= 4 ? word(frame, 2) : 0);
    }
    requestArrived.notify_all();
    if (silent)
        return;
    // From here until its reply is queued, no burst begins: a stop frame stops the stream
    // before another burst, and a reply goes before it.
    line.expectReply();
    pace(frame.size());
    // The moment the drive acts on the frame, among its writes.
    const qint64 streamFramesEnded = port.streamLine().framesEnded;
    const QByteArray reply = replyTo(frame, streamFramesEnded);
    const quint8 function = static_cast<quint8>(frame.at(1));
    QList<DriveLine::Piece> pieces;
    switch (fault.fault) {
    case Fault::None:
        pieces = {{reply}};
        break;
    case Fault::Silent:
        break;
    case Fault::BadCrc: {
        QByteArray spoiled = reply;
        if (!spoiled.isEmpty())
            spoiled[spoiled.size() - 1] = static_cast<char>(spoiled.at(spoiled.size() - 1) ^ 0x5A);
        pieces = {{spoiled}};
        break;
    }
    case Fault::SplitReply: {
        const int half = reply.size() / 2;
        pieces = {{reply.left(half)}, {reply.mid(half), fault.faultMs > 0 ? fault.faultMs : DefaultSplitGapMs}};
        break;
    }
    case Fault::DelayReply:
        // Busy with the request: the stream goes on meanwhile.
        line.queueReply({}, connection);
        sleepMs(fault.faultMs);
        pieces = {{reply}};
        break;
    case Fault::DelayEachCopy: {
        const LateReply late{readUs + qint64(fault.faultMs) * 1000, reply, connection};
        const auto after = std::upper_bound(lateReplies.begin(), lateReplies.end(), late,
                                            [](const LateReply &a, const LateReply &b) { return a.dueUs < b.dueUs; });
        lateReplies.insert(after, late);
        break;
    }
    case Fault::Garbage:
        pieces = {{QByteArray::fromHex("5aa5c33c0f")}};
        break;
    case Fault::ExceptionReply:
        pieces = {{exceptionReply(function, fault.exceptionCode)}};
        break;
    case Fault::ScopeChunk:
        pieces = {{QByteArray::fromHex("0114000c1002000100000000")}};
        break;
    case Fault::Vanish:
        port.close();
        line.dropQueued();
        break;
    case Fault::Duplicate:
        pieces = {{reply}, {reply, fault.faultMs > 0 ? fault.faultMs : DefaultSplitGapMs}};
        break;
    case Fault::StrayFirst: {
        QByteArray bytes;
        {
            std::lock_guard<std::mutex> lock(mutex);
            bytes = faults.stray();
        }
        pieces = {{bytes}, {reply, fault.faultMs}};
        break;
    }
    }
    line.queueReply(pieces, connection);
}

QByteArray SimulatedDrive::replyTo(const QByteArray &frame, qint64 streamFramesEnded)
{
    const quint8 function = static_cast<quint8>(frame.at(1));
    std::lock_guard<std::mutex> lock(mutex);
    registers.advanceMotion();
    switch (function) {
    case ReadHolding: {
        const quint16 count = word(frame, 4);
        if (count < 1 || count > MaxReadCount)
            return exceptionReply(function, IllegalValue);
        const ScriptedAnswer answer = registers.read(word(frame, 2), count);
        if (answer.values.isEmpty())
            return exceptionReply(function, answer.exceptionCode);
        QByteArray reply;
        reply.append(static_cast<char>(SlaveAddress));
        reply.append(static_cast<char>(function));
        reply.append(static_cast<char>(answer.values.size() * 2));
        for (quint16 value : answer.values)
            appendWord(reply, value);
        return withDriveCrc(reply);
    }
    case WriteSingle:
    case WriteMultiple: {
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
        if (const quint8 refused = registers.write(word(frame, 2), values))
            return exceptionReply(function, refused);
        return function == WriteSingle ? frame : withDriveCrc(frame.left(6));
    }
    case ScopeStream: {
        if (scopeConfigRefused(frame))
            return exceptionReply(function, scopeRefusal.exceptionCode);
        const bool wasStreaming = stream->isStreaming();
        stream->configure(frame);
        if (!wasStreaming && stream->isStreaming()) {
            streamStartedAfter = streamFramesEnded;
            streamStoppedAfter = -1;
        } else if (wasStreaming && !stream->isStreaming()) {
            streamStoppedAfter = streamFramesEnded;
        }
        return {}; // the stream is the answer; a stop frame needs none
    }
    default:
        return exceptionReply(function, IllegalFunction);
    }
}

// Called with the lock held.
bool SimulatedDrive::scopeConfigRefused(const QByteArray &frame)
{
    bool turnsChannelOn = false;
    for (int type = 2; type < std::min(10, static_cast<int>(frame.size())); type += 2)
        turnsChannelOn = turnsChannelOn || frame.at(type) != 0;
    if (!turnsChannelOn)
        return false;
    if (scopeRefusal.times != 0) {
        if (scopeRefusal.times > 0)
            --scopeRefusal.times;
        return true;
    }
    return scopeRefusal.untilUs > 0 && steadyNowUs() < scopeRefusal.untilUs;
}

int SimulatedDrive::pacedRate() const
{
    int rate;
    {
        std::lock_guard<std::mutex> lock(mutex);
        rate = wireRate;
    }
    // Unless told otherwise, the drive keeps the time of the RS-485 line the program chose:
    // no reply of a real line comes before its request has left it.
    if (rate == 0)
        rate = port.lineRate();
    return std::max(rate, 0);
}

void SimulatedDrive::pace(int characters) const
{
    const int rate = pacedRate();
    if (rate > 0 && characters > 0)
        waitUntil(Clock::now() + lineTime(characters, rate));
}

void SimulatedDrive::send(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    const DriveLine::Held held(line);
    writeBytes(bytes, port.connection());
}

// Called by the stream's thread, which holds the line for the whole burst. A burst is
// written onto the pty it began on, or not at all.
void SimulatedDrive::writeBurst(const QByteArray &bytes, int cutAt)
{
    const int connection = port.connection();
    if (const int rate = pacedRate(); rate > 0) {
        HeldSlice held;
        {
            std::lock_guard<std::mutex> lock(mutex);
            std::swap(held, heldSlice);
        }
        // Ten bits a character. Each slice is handed over once its last byte has crossed
        // the line, on the burst's own clock, as a UART keeps it: a late wake-up delays
        // that slice, never the ones after it.
        const int slice = std::clamp(rate / 10 * AdapterLatencyMs / 1000, 1, SliceBytes);
        const auto start = Clock::now();
        for (int at = 0, n = 0; at < bytes.size() && !line.isClosed(); at += slice, ++n) {
            const int end = std::min<int>(at + slice, bytes.size());
            auto due = start + lineTime(end, rate);
            if (n == held.slice)
                due += std::chrono::milliseconds(held.ms);
            waitUntil(due);
            using Part = DrivePort::FramePart;
            const bool last = end == bytes.size();
            const Part part = at == 0 ? (last ? Part::Whole : Part::First) : (last ? Part::Last : Part::Middle);
            port.write(bytes.mid(at, end - at), connection, part);
        }
        return;
    }
    if (cutAt > 0)
        writeCut(bytes, cutAt, CutGapMs, connection, true);
    else
        writeBytes(bytes, connection, DrivePort::FramePart::Whole);
}

void SimulatedDrive::writeBytes(const QByteArray &bytes, int connection, DrivePort::FramePart part)
{
    if (bytes.isEmpty())
        return;
    pace(bytes.size());
    port.write(bytes, connection, part);
}
