#include "frames.h"
#include "linkengine.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>

// The link's decisions on a virtual clock: a scripted drive answers what the engine
// writes, windows hand over one request per answer as the program's do, and every
// frame written, every block for the scope and every answer is checked.

namespace {

using Time = LinkEngine::Time;

Time ms(double milliseconds)
{
    return Time(qint64(milliseconds * 1000));
}

const QByteArray Probe = QByteArray::fromHex(ProbeFrame);
const QByteArray Stop = QByteArray::fromHex(ScopeStopFrame);
// Four channels, 16-bit or 32-bit.
const QByteArray Config = framed("01141000100110021003");
const QByteArray WideConfig = framed("01142000200120022003");
const QByteArray OtherConfig = framed("01141000100110022003");

// What the drive does, one fault at a time.
struct Script
{
    int baud = UsbBaudRate;
    double lagMs = 2;           // the drive's answer, after each frame it reads
    double everyCopyLateMs = 0; // every frame answered this late instead
    double busyMs = 0;          // one frame at a time, each answered this long after the last
    double busyJitterMs = 0;    // ...plus 0 to this, varying
    int lateRequest = -1;       // the drive's n-th request (from 0) answered lateMs late
    double lateMs = 0;
    double lateCopyMs = 0;      // ...and the one after it this late, on a busy drive
    double lagStepMs = 0;       // the lag grows by this a reply...
    double lagMaxMs = 0;        // ...up to this
    int spoilEvery = 0;         // every n-th reply sent with a spoiled CRC
    int spoilRequest = -1;      // the reply to the drive's n-th request sent spoiled
    int repeatEvery = 0;        // every n-th reply sent again unasked
    double repeatAfterMs = 0;
    int repeatFrom = 0;         // repeats begin with the drive's n-th request
    double splitGapMs = 0;      // replies in two halves this far apart
    int garbageFrom = -1;       // from the drive's n-th request on, garbage instead of replies
    int deafTo = -1;            // requests of this register are never answered
    int deafUntil = -1;         // the drive's requests from 1 to this one (excluded) are not answered
    double silentFromMs = -1;   // the drive answers nothing and streams nothing...
    double silentForMs = 0;     // ...for this long
    double stallFromMs = -1;    // the drive holds its replies...
    double stallForMs = 0;      // ...for this long, then sends them 5 ms apart
    int requests = 3;           // per window; two windows poll one-register reads...
    double windowsFromMs = 1;   // ...from here (after the probe was written)...
    double pollPauseMs = 0;     // ...each handing its next request over this long after an answer
    // Runs: the link is started again a watch interval after a loss, and at restartAtMs
    // as when the port is chosen again.
    double restartAtMs = -1;
    bool failedBefore = false;  // a failure stands: every write is preceded by a drain
    // The scope.
    double configAtMs = -1;     // the scope runs from here and hands its configuration over
    bool wide = false;          // 32-bit channels
    int samples = 4;            // per channel and frame
    double streamEveryMs = 10;  // a frame this often, or back to back when the line is full
    int refuseCode = 0;         // the drive refuses configurations with this exception...
    double refuseUntilMs = 0;   // ...until then
    bool ignoreConfig = false;  // the drive never streams
    bool ignoreStop = false;    // the drive streams on after the stop frame
    int missConfigs = 0;        // configurations the drive misses while streaming
    double switchAtMs = -1;     // a channel switched while the scope runs
    double stopAtMs = -1;       // the user stops the scope
    bool streamAtStart = false; // a stream left running by an earlier session
    bool streamCrc = true;
    bool samplesHoldHeads = false; // sample values 01 14 00 0c
    int loseByteInFrame = -1;      // this stream frame loses a byte of its samples...
    int lostByteAt = 7;            // ...at this position
    int spoilStreamFrame = -1;     // this stream frame has a spoiled CRC
    int trailerFrom = -1;          // from this stream frame on, two bytes more after the samples
    double silenceFromMs = -1;     // the stream pauses...
    double silenceForMs = 0;
    double noiseAtMs = -1;         // unsolicited bytes
    QByteArray noise;
    double endMs = 1000;
};

struct Expected
{
    Expected(const QString &frames = {}, bool lostRun = false) : written(frames), lost(lostRun) {}

    QString written;       // the frames written, in order (see Bench::label); empty: not checked
    bool lost = false;     // a run ends lost
    int refusals = 0;
    int scopeFrames = -1;  // frames handed to the scope; -1: every frame the drive streamed
    int emptyBlocks = 0;   // empty blocks: streams nobody asked for
    bool misroutesBeforeRepeatSeen = false; // a drive repeating only some replies may
    int notices = -1;      // failure notices; -1: not checked
    int answers = -1;      // answers taken; -1: every request
    QStringList dropped;   // requests given up
};

struct Timed
{
    Time at;
    QByteArray bytes;
};

// A frame on the line, for the RS-485 rows' check of the silence between frames.
struct OnLine
{
    Time from;
    Time to;
    QString label;
    bool ours;
};

// The drive, on the virtual clock. On RS-485 every frame takes its time on the line at
// 10 bits a character; the drive acts on a frame once the line has been silent for
// 3.5 characters after it, then after its turnaround.
class Drive
{
public:
    explicit Drive(const Script &script) : s(script)
    {
        if (s.streamAtStart) {
            streamTypes = {0x10, 0x10, 0x10, 0x10};
            streamOnFrom = Time::zero();
            nextFrameAt = streamOnFrom;
        }
    }

    bool rs485() const { return s.baud != UsbBaudRate; }
    Time wire(int bytes) const { return rs485() ? Time(qint64(bytes) * 10 * 1000000 / s.baud) : Time::zero(); }
    Time gap() const
    {
        if (!rs485())
            return Time::zero();
        return s.baud > 19200 ? Time(1750) : Time(qint64(3.5 * 11 * 1000000 / s.baud));
    }

    void take(const QByteArray &frame, Time at)
    {
        // The drive reads a frame once the line has been silent after it.
        const Time read = at + wire(frame.size()) + gap();
        const bool silent = s.silentFromMs >= 0 && read >= ms(s.silentFromMs) && read < ms(s.silentFromMs + s.silentForMs);
        if (frame == Stop) {
            if (!s.ignoreStop && !silent)
                streamOffFrom = std::min(streamOffFrom, read + ms(s.lagMs));
            return;
        }
        if (silent)
            return;
        if (quint8(frame.at(1)) == 0x14) {
            if (read < ms(s.refuseUntilMs)) {
                send(read + ms(s.lagMs), framed("0194" + QByteArray::number(s.refuseCode, 16).rightJustified(2, '0')));
                return;
            }
            if (s.ignoreConfig)
                return;
            const bool streaming = streamOnFrom != LinkEngine::Never && streamOffFrom == LinkEngine::Never;
            if (streaming && missedConfigs < s.missConfigs) {
                ++missedConfigs;
                return;
            }
            streamTypes = streamChannelTypes(frame);
            if (!streaming) {
                streamOnFrom = read + ms(s.lagMs);
                streamOffFrom = LinkEngine::Never;
                nextFrameAt = std::max(streamOnFrom, lineFreeAt);
            }
            return;
        }
        const int index = received++;
        QByteArray reply = replyTo(frame);
        Time lag = ms(std::min(s.lagMs + index * s.lagStepMs, s.lagMaxMs > 0 ? s.lagMaxMs : 1e9));
        Time delay = ms(s.everyCopyLateMs > 0 ? s.everyCopyLateMs : 0) + (s.everyCopyLateMs > 0 ? Time::zero() : lag);
        if (index == s.lateRequest)
            delay = ms(s.lateMs);
        if (s.busyMs > 0 || s.lateCopyMs > 0) {
            double serve = s.busyMs > 0 ? s.busyMs + (s.busyJitterMs > 0 ? std::fmod(index * 3.7, s.busyJitterMs) : 0) : s.lagMs;
            if (index == s.lateRequest)
                serve = s.lateMs;
            if (index == s.lateRequest + 1 && s.lateCopyMs > 0)
                serve = s.lateCopyMs;
            busyUntil = std::max(busyUntil, read) + ms(serve);
            delay = busyUntil - read;
        }
        if (requestRegister(frame) == s.deafTo || (index >= 1 && index < s.deafUntil))
            return;
        Time at2 = read + delay;
        if (s.stallFromMs >= 0 && at2 >= ms(s.stallFromMs) && at2 < ms(s.stallFromMs + s.stallForMs))
            at2 = ms(s.stallFromMs + s.stallForMs) + ms(5) * stalled++;
        if (s.garbageFrom >= 0 && index >= s.garbageFrom) {
            send(at2, QByteArray::fromHex("5aa5c33c0f"));
            return;
        }
        ++replies;
        if ((s.spoilEvery > 0 && replies % s.spoilEvery == 1 % s.spoilEvery) || index == s.spoilRequest) {
            QByteArray spoiled = reply;
            spoiled[spoiled.size() - 1] = char(spoiled.at(spoiled.size() - 1) ^ 0x5a);
            send(at2, spoiled);
            return;
        }
        if (s.splitGapMs > 0) {
            send(at2, reply.left(3));
            send(at2 + ms(s.splitGapMs), reply.mid(3));
        } else {
            send(at2, reply);
        }
        if (s.repeatEvery > 0 && index >= s.repeatFrom && replies % s.repeatEvery == 0) {
            send(at2 + ms(s.repeatAfterMs), reply);
            firstRepeatAt = std::min(firstRepeatAt, at2 + ms(s.repeatAfterMs));
        }
    }

    // The next time the drive sends something, Never when it has nothing to send.
    Time nextAt() const
    {
        Time next = line.isEmpty() ? LinkEngine::Never : line.first().at;
        if (streamOnFrom != LinkEngine::Never)
            next = std::min(next, nextFrameAt);
        return next;
    }

    // Everything due at `now`, as one read.
    QByteArray takeDue(Time now)
    {
        while (streamOnFrom != LinkEngine::Never && nextFrameAt <= now) {
            const Time at = nextFrameAt;
            if (at >= streamOffFrom) {
                streamOnFrom = LinkEngine::Never;
                break;
            }
            const bool paused = (s.silenceFromMs >= 0 && at >= ms(s.silenceFromMs) && at < ms(s.silenceFromMs + s.silenceForMs))
                || (s.silentFromMs >= 0 && at >= ms(s.silentFromMs) && at < ms(s.silentFromMs + s.silentForMs));
            const Time length = paused ? Time::zero() : sendStreamFrame(at);
            // A stream that fills the line sends its frames back to back.
            nextFrameAt = std::max(at + ms(s.streamEveryMs), at + length);
        }
        QByteArray bytes;
        while (!line.isEmpty() && line.first().at <= now)
            bytes += line.takeFirst().bytes;
        return bytes;
    }

    QList<QByteArray> framesStreamed; // whole, as the scope should get them
    QList<OnLine> sent;               // the drive's frames on the line
    Time firstRepeatAt = LinkEngine::Never;

private:
    // A frame leaves when the line is free and reaches the link in pieces as it arrives.
    Time send(Time at, const QByteArray &bytes, const QString &label = QStringLiteral("reply"))
    {
        // It starts once the line is free of the drive's other frames.
        const Time length = wire(bytes.size());
        Time start = at;
        for (bool moved = rs485(); moved;) {
            moved = false;
            for (const OnLine &other : std::as_const(sent)) {
                if (start < other.to && other.from < start + length) {
                    start = other.to;
                    moved = true;
                }
            }
        }
        lineFreeAt = std::max(lineFreeAt, start + length);
        sent.append({start, start + length, label, false});
        // A UART's receive FIFO hands over a few bytes at a time.
        constexpr int Piece = 8;
        for (int from = 0; from < bytes.size(); from += Piece) {
            const int count = std::min<int>(Piece, bytes.size() - from);
            const Time arrives = start + wire(from + count);
            auto place = std::upper_bound(line.begin(), line.end(), arrives, [](Time t, const Timed &item) { return t < item.at; });
            line.insert(place, {arrives, bytes.mid(from, count)});
        }
        return length;
    }

    Time sendStreamFrame(Time at)
    {
        QByteArray frame = QByteArray::fromHex("0114");
        QByteArray body;
        for (quint8 type : streamTypes) {
            body.append(char(type));
            if (type == 0) {
                body.append('\0');
                continue;
            }
            body.append(char(s.samples));
            for (int n = 0; n < s.samples; ++n) {
                const quint16 value = s.samplesHoldHeads ? (n % 2 ? 0x000c : 0x0114) : quint16(streamIndex * 10 + n);
                if (type == 0x20)
                    body.append(QByteArray::fromHex("0000"));
                body.append(char(value >> 8));
                body.append(char(value & 0xff));
            }
        }
        if (s.trailerFrom >= 0 && streamIndex >= s.trailerFrom)
            body.append(QByteArray::fromHex("abcd"));
        const int length = 4 + body.size() + (s.streamCrc ? 2 : 0);
        frame.append(char(length >> 8));
        frame.append(char(length & 0xff));
        frame += body;
        if (s.streamCrc)
            appendCrc(frame);
        const int index = streamIndex++;
        if (index == s.spoilStreamFrame) {
            frame[frame.size() - 1] = char(frame.at(frame.size() - 1) ^ 0x5a);
        } else if (index == s.loseByteInFrame) {
            frame.remove(std::min<int>(s.lostByteAt, frame.size() - 1), 1);
        } else if ((s.trailerFrom < 0 || index < s.trailerFrom)
                   && (s.stopAtMs < 0 || at + wire(frame.size()) < ms(s.stopAtMs))) {
            // What the scope should get: frames whole before the user stopped it.
            framesStreamed.append(frame);
        }
        return send(at, frame, QStringLiteral("stream"));
    }

    static QByteArray replyTo(const QByteArray &request)
    {
        // Every register reads its own address: an answer to another request shows.
        const quint16 address = requestRegister(request);
        const int count = quint8(request.at(5));
        QByteArray hex = "0103" + QByteArray::number(2 * count, 16).rightJustified(2, '0');
        for (int i = 0; i < count; ++i)
            hex += QByteArray::number(address + i, 16).rightJustified(4, '0');
        return framed(hex);
    }

    Script s;
    QList<Timed> line;
    Time lineFreeAt{};
    int received = 0;
    int replies = 0;
    int stalled = 0;
    int missedConfigs = 0;
    Time busyUntil{};
    StreamChannelTypes streamTypes{};
    Time streamOnFrom = LinkEngine::Never;
    Time streamOffFrom = LinkEngine::Never;
    Time nextFrameAt = LinkEngine::Never;
    int streamIndex = 0;
};

// The link thread, its supervision and the windows around the engine.
class Bench
{
public:
    explicit Bench(const Script &script) : s(script), drive(script)
    {
        setup.baudRate = s.baud;
        engine.startRun(setup, Time::zero());
        linkFailed = s.failedBefore;
        engine.setLinkFailed(linkFailed);
        for (int w = 0; w < 2; ++w) {
            windows.append(w == 0 ? QStringLiteral("Monitor") : QStringLiteral("Trial Run"));
            nextOf.append(0);
            handOverAt.append(ms(s.windowsFromMs));
        }
    }

    void run()
    {
        int stalled = 0;
        Time last = -LinkEngine::Never;
        while (now <= ms(s.endMs)) {
            QVERIFY2(stalled < 1000, "the engine asks to be woken without anything to do");
            stalled = now == last ? stalled + 1 : 0;
            last = now;
            timedEvents();
            if (engine.runEnded()) {
                if (now < restartAt) {
                    // Between runs what the drive sends waits in the port.
                    const Time next = std::min(restartAt, ms(s.endMs) + ms(1));
                    now = next;
                    continue;
                }
                engine.startRun(setup, now);
                engine.setLinkFailed(linkFailed);
                restartAt = LinkEngine::Never;
                const QByteArray waiting = pending + drive.takeDue(now);
                pending.clear();
                engine.received(waiting, now);
                handle(engine.takeEvents());
            }
            if (engine.wantsRequest() && !queue.isEmpty()) {
                const auto request = queue.takeFirst();
                engine.takeRequest(request.frame, request.window);
            }
            engine.advance(now);
            if (engine.drainWanted(now)) {
                // The drain reads what is waiting, until the line is quiet.
                const QByteArray drained = drive.takeDue(now);
                if (!drained.isEmpty())
                    trace("drain", drained.toHex());
                engine.received(drained, now);
                engine.drained();
                handle(engine.takeEvents());
            }
            while (const auto write = engine.nextWrite(now)) {
                trace("write", label(write->bytes).toLatin1());
                written.append(label(write->bytes));
                ours.append({now, now + drive.wire(write->bytes.size()), label(write->bytes), true});
                if (write->stopFrame && !engine.runEnded())
                    forcedStops.append(ours.size() - 1);
                drive.take(write->bytes, now);
            }
            handle(engine.takeEvents());
            if (engine.runEnded()) {
                endRun(true);
                continue;
            }
            Time next = std::min(engine.deadline(now), drive.nextAt());
            for (double t : {s.configAtMs, s.stopAtMs, s.noiseAtMs, s.switchAtMs, s.restartAtMs})
                if (t >= 0 && ms(t) > now)
                    next = std::min(next, ms(t));
            for (Time t : handOverAt)
                if (t > now)
                    next = std::min(next, t);
            if (next == LinkEngine::Never || next > ms(s.endMs))
                break;
            now = std::max(now, next);
            if (s.noiseAtMs >= 0 && !noiseSent && now >= ms(s.noiseAtMs)) {
                noiseSent = true;
                engine.received(s.noise, now);
            }
            const QByteArray bytes = drive.takeDue(now);
            if (!bytes.isEmpty())
                trace("read", bytes.toHex());
            engine.received(bytes, now);
            handle(engine.takeEvents());
            if (engine.repeatsSeen() && repeatsSeenAt == LinkEngine::Never)
                repeatsSeenAt = now;
        }
    }

    // With TRACE set, a failing row shows what went over the line.
    void trace(const char *what, const QByteArray &detail) const
    {
        if (qEnvironmentVariableIsSet("TRACE"))
            qInfo("%9.3f ms %s %s", now.count() / 1000.0, what, detail.constData());
    }

    QString label(const QByteArray &frame) const
    {
        if (frame == Probe)
            return QStringLiteral("P");
        if (frame == Stop)
            return QStringLiteral("S");
        if (frame == Config || frame == WideConfig)
            return QStringLiteral("C");
        if (frame == OtherConfig)
            return QStringLiteral("D");
        const quint16 address = requestRegister(frame);
        return QStringLiteral("%1%2").arg(address >= 0x2200 ? 'B' : 'A').arg(address & 0xff);
    }

    // Frames on the line that overlap, or follow another within 3.5 characters.
    QStringList crowdedFrames() const
    {
        QList<OnLine> all = drive.sent;
        all += ours;
        QStringList crowded;
        for (int i = 0; i < ours.size(); ++i) {
            if (forcedStops.contains(i))
                continue;
            const OnLine &mine = ours.at(i);
            for (const OnLine &other : all) {
                if (&other == &mine || (other.from == mine.from && other.label == mine.label && other.ours))
                    continue;
                if (mine.from < other.to + drive.gap() && other.from < mine.to + (other.ours ? drive.gap() : Time::zero()))
                    crowded.append(QStringLiteral("%1 at %2 ms near %3 at %4 ms")
                                       .arg(mine.label)
                                       .arg(mine.from.count() / 1000.0)
                                       .arg(other.label)
                                       .arg(other.from.count() / 1000.0));
            }
        }
        return crowded;
    }

    Script s;
    Drive drive;
    LinkEngine::Setup setup;
    LinkEngine engine;
    Time now = Time::zero();
    QStringList written;
    QList<QByteArray> scopeFrames;
    int emptyBlocks = 0;
    int refusals = 0;
    bool lost = false;
    int notices = 0;
    int answers = 0;
    QStringList dropped;
    QStringList wrong; // answers that reached a request they do not answer, after repeats were seen
    QStringList wrongBefore; // the same, before
    Time repeatsSeenAt = LinkEngine::Never;
    QList<OnLine> ours;
    QList<int> forcedStops;
    QStringList oldLayoutAfterSwitch;
    Time connectedAt = LinkEngine::Never;

private:
    struct Queued
    {
        QByteArray frame;
        QString window;
    };

    void handOver(int w)
    {
        handOverAt[w] = LinkEngine::Never;
        if (nextOf[w] >= s.requests)
            return;
        const quint16 address = quint16((w == 0 ? 0x2100 : 0x2200) + nextOf[w]++);
        queue.append({readRequest(address, 1), windows[w]});
    }

    // As the supervision does: a lost run is reported once a failure episode and the link
    // started again at the next look.
    void endRun(bool lostOrFailed)
    {
        const auto given = engine.endRun();
        if (given) {
            dropped.append(label(given->frame));
            // The window goes on with its next request.
            handOverAt[given->window == windows[0] ? 0 : 1] = now;
        }
        if (lostOrFailed) {
            if (!linkFailed)
                ++notices;
            linkFailed = true;
            restartAt = now + ms(1000);
        } else {
            restartAt = now;
        }
    }

    void timedEvents()
    {
        for (int w = 0; w < windows.size(); ++w)
            if (handOverAt[w] <= now)
                handOver(w);
        if (s.configAtMs >= 0 && !configGiven && now >= ms(s.configAtMs)) {
            configGiven = true;
            engine.setScopeRunning(true, now);
            engine.takeScopeFrame(s.wide ? WideConfig : Config);
        }
        if (s.switchAtMs >= 0 && !switchGiven && now >= ms(s.switchAtMs)) {
            switchGiven = true;
            engine.takeScopeFrame(OtherConfig);
        }
        if (s.stopAtMs >= 0 && !stopGiven && now >= ms(s.stopAtMs)) {
            stopGiven = true;
            // As the scope's Stop does: it reports that it stopped, then hands its stop frame over.
            engine.setScopeRunning(false, now);
            engine.scopeStopped();
            engine.takeStopFrame();
        }
        if (s.restartAtMs >= 0 && !restartGiven && now >= ms(s.restartAtMs) && !engine.runEnded()) {
            restartGiven = true;
            endRun(false);
        }
    }

    void handle(const QList<LinkEngine::Event> &events)
    {
        for (const LinkEngine::Event &event : events) {
            switch (event.kind) {
            case LinkEngine::Event::Answer: {
                ++answers;
                trace("answer", QByteArray::number(event.address, 16) + ' ' + event.window.toLatin1());
                const QByteArray expected = framed("010302" + QByteArray::number(event.address, 16).rightJustified(4, '0'));
                const int w = event.address >= 0x2200 ? 1 : 0;
                if (event.bytes != expected || event.window != windows[w])
                    (repeatsSeenAt == LinkEngine::Never ? wrongBefore : wrong)
                        .append(QStringLiteral("%1 at %2 ms").arg(event.address, 0, 16).arg(now.count() / 1000.0));
                handOverAt[w] = now + ms(s.pollPauseMs);
                break;
            }
            case LinkEngine::Event::StreamBlock:
                trace("scope", QByteArray::number(event.bytes.size()) + " bytes");
                if (event.bytes.isEmpty())
                    ++emptyBlocks;
                for (int at = 0; at + 4 <= event.bytes.size();) {
                    const int length = (quint8(event.bytes.at(at + 2)) << 8) | quint8(event.bytes.at(at + 3));
                    const QByteArray frame = event.bytes.mid(at, length);
                    scopeFrames.append(frame);
                    // Once the scope decodes under the new channel map, only its frames may come.
                    if (switchGiven && streamFrameTrailer(frame, streamChannelTypes(OtherConfig), true) < 0)
                        oldLayoutAfterSwitch.append(frame.toHex());
                    at += std::max(length, 1);
                }
                break;
            case LinkEngine::Event::ScopeRefused:
                ++refusals;
                // As the program's scope does: it stops.
                engine.setScopeRunning(false, now);
                engine.scopeStopped();
                engine.takeStopFrame();
                break;
            case LinkEngine::Event::LinkLost:
            case LinkEngine::Event::ProbeFailed:
                lost = true;
                trace("lost", event.kind == LinkEngine::Event::LinkLost ? "link" : "probe");
                break;
            case LinkEngine::Event::Connected:
                linkFailed = false;
                if (connectedAt == LinkEngine::Never)
                    connectedAt = now;
                break;
            case LinkEngine::Event::Online:
                break;
            }
        }
    }

    QStringList windows;
    QList<int> nextOf;
    QList<Time> handOverAt;
    QList<Queued> queue;
    QByteArray pending;
    bool linkFailed = false;
    Time restartAt = LinkEngine::Never;
    bool configGiven = false;
    bool switchGiven = false;
    bool stopGiven = false;
    bool restartGiven = false;
    bool noiseSent = false;
};

} // namespace

Q_DECLARE_METATYPE(Script)
Q_DECLARE_METATYPE(Expected)

class tst_LinkEngine : public QObject
{
    Q_OBJECT

private slots:
    void timedScripts_data();
    void timedScripts();
    void spoiledReplyCostsOnePass();
    void retriesAfterOneLongLagReturnToTheirWait();
    void lostByteWithoutCrcNeverReachesTheScope();
};

void tst_LinkEngine::timedScripts_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<Expected>("expected");

    Script s;
    QTest::newRow("a healthy drive") << s << Expected{"P A0 B0 A1 B1 A2 B2"};

    s = Script();
    s.everyCopyLateMs = 60;
    // The first wait grows to what the drive takes: no copy after the probe's.
    QTest::newRow("every copy answered after 60 ms, USB") << s << Expected{"P P A0 B0 A1 B1 A2 B2"};
    s.baud = 115200;
    QTest::newRow("every copy answered after 60 ms, 115200") << s << Expected{"P P A0 B0 A1 B1 A2 B2"};

    s = Script();
    s.busyMs = 60;
    QTest::newRow("a drive answering one frame at a time, 60 ms each") << s << Expected{"P P A0 B0 A1 B1 A2 B2"};

    s = Script();
    s.baud = 115200;
    s.lateRequest = 2;
    s.lateMs = 55;
    QTest::newRow("one 55 ms answer between windows polling same-shape reads")
        << s << Expected{"P A0 B0 B0 A1 B1 A2 B2"};

    s = Script();
    s.lateRequest = 0;
    s.lateMs = 60;
    QTest::newRow("the probe answered slowly") << s << Expected{"P P A0 B0 A1 B1 A2 B2"};

    s = Script();
    s.spoilEvery = 4;
    QTest::newRow("a spoiled reply, each copy answered 2 ms later")
        << s << Expected{"P P A0 B0 A1 A1 B1 A2 B2 B2"};

    s = Script();
    s.repeatEvery = 1;
    s.repeatAfterMs = 2;
    QTest::newRow("every reply repeated 2 ms later") << s << Expected{"P A0 B0 A1 B1 A2 B2"};

    s = Script();
    s.repeatEvery = 4;
    s.repeatAfterMs = 30;
    s.requests = 12;
    s.pollPauseMs = 3;
    s.endMs = 3000;
    Expected some{"P A0 B0 A1 B1 A2 B2 A3 B3 A4 B4 A5 B5 A6 B6 A7 B7 A8 B8 A9 B9 A10 B10 A11 B11"};
    some.misroutesBeforeRepeatSeen = true;
    QTest::newRow("every 4th reply repeated 30 ms later") << s << some;

    s = Script();
    s.garbageFrom = 1;
    Expected garbage{"P" + QString(" A0").repeated(20), true};
    garbage.answers = 0;
    QTest::newRow("garbage only: the request is written 20 times") << s << garbage;

    s = Script();
    s.splitGapMs = 5;
    QTest::newRow("split replies") << s << Expected{"P A0 B0 A1 B1 A2 B2"};
    s.stopAtMs = 4;
    QTest::newRow("the scope stops while a reply is joined") << s << Expected{"P S A0 B0 A1 B1 A2 B2"};

    s = Script();
    s.requests = 1;
    s.configAtMs = 10;
    s.refuseCode = 6;
    s.refuseUntilMs = 10000;
    Expected refused{"P C S A0 B0"};
    refused.refusals = 1;
    refused.scopeFrames = 0;
    QTest::newRow("a refused configuration") << s << refused;

    s = Script();
    s.requests = 1;
    s.lagMs = 20;
    s.configAtMs = 100;
    s.refuseCode = 6;
    s.refuseUntilMs = 110;
    Expected late{"P C C S A0 B0 S"};
    late.refusals = 1;
    late.scopeFrames = 0;
    late.emptyBlocks = 1;
    QTest::newRow("a busy refusal, the scope stops, a late acceptance") << s << late;

    s = Script();
    s.requests = 1;
    s.lagMs = 20;
    s.configAtMs = 100;
    s.refuseCode = 6;
    s.refuseUntilMs = 10000;
    s.stopAtMs = 110;
    Expected afterStop{"P C S A0 B0"};
    afterStop.scopeFrames = 0;
    QTest::newRow("a refusal arriving after Stop") << s << afterStop;

    s = Script();
    s.streamAtStart = true;
    Expected leftRunning{"S P A0 B0 A1 B1 A2 B2"};
    leftRunning.scopeFrames = 0;
    leftRunning.emptyBlocks = 1;
    QTest::newRow("a stream left running at the start of a run") << s << leftRunning;

    s = Script();
    s.noiseAtMs = 103;
    s.noise = QByteArray::fromHex("01141000");
    Expected falseHead{"P A0 S B0 A1 B1 A2 B2"};
    falseHead.emptyBlocks = 1;
    QTest::newRow("a false head with no stream") << s << falseHead;
    // A head that promises 4 KB holds the line only while bytes come.
    s.baud = 9600;
    s.noiseAtMs = 200;
    s.endMs = 2000;
    Expected falseHeadSlow;
    falseHeadSlow.emptyBlocks = 1;
    QTest::newRow("a false head with no stream at 9600") << s << falseHeadSlow;

    s = Script();
    s.requests = 2;
    s.configAtMs = 10;
    s.samplesHoldHeads = true;
    s.loseByteInFrame = 6;
    s.endMs = 200;
    QTest::newRow("a lost byte in a stream holding 01 14, with CRC") << s << Expected{"P C A0 B0 A1 B1"};
    s.streamCrc = false;
    QTest::newRow("a lost byte in a stream holding 01 14, no CRC") << s << Expected{"P C A0 B0 A1 B1"};

    s = Script();
    s.requests = 1;
    s.configAtMs = 10;
    s.silenceFromMs = 100;
    s.silenceForMs = 300;
    s.endMs = 600;
    QTest::newRow("300 ms of stream silence over USB") << s << Expected{"P C A0 B0"};
    s.silenceForMs = 400;
    Expected silent{"P C A0 B0", true};
    QTest::newRow("400 ms of stream silence over USB") << s << silent;

    // Outages and restarts.
    s = Script();
    s.requests = 2;
    s.silentFromMs = 90;
    s.silentForMs = 1500;
    s.endMs = 4000;
    Expected outage;
    outage.lost = true;
    outage.notices = 1;
    QTest::newRow("1.5 s of silence with a request in flight") << s << outage;

    s = Script();
    s.requests = 1;
    s.deafTo = 0x2100;
    s.endMs = 8000;
    Expected never;
    never.lost = true;
    never.notices = 3; // each run connected before it lost the link
    never.answers = 1;
    never.dropped = QStringList{"A0"};
    QTest::newRow("a request never answered in three runs") << s << never;

    for (const double lag : {2.0, 60.0}) {
        s = Script();
        s.requests = 2;
        s.everyCopyLateMs = lag;
        s.restartAtMs = 105;
        s.endMs = 2000;
        QTest::newRow(qPrintable(QStringLiteral("a restart with a request in flight, old copy answered after %1 ms").arg(lag)))
            << s << Expected();
    }
    s = Script();
    s.requests = 2;
    s.stallFromMs = 100;
    s.stallForMs = 500;
    s.restartAtMs = 420;
    s.endMs = 4000;
    Expected backlog;
    backlog.lost = true;
    QTest::newRow("a restart with a request in flight, a backlog after a 0.5 s stall") << s << backlog;

    s = Script();
    s.repeatEvery = 1;
    s.repeatAfterMs = 3;
    s.repeatFrom = 1;
    QTest::newRow("a drive that starts repeating after the probe") << s << Expected();

    for (const int baud : {int(UsbBaudRate), 19200}) {
        s = Script();
        s.baud = baud;
        s.streamAtStart = true;
        s.failedBefore = true;
        Expected strayFailed{"S P A0 B0 A1 B1 A2 B2"};
        strayFailed.scopeFrames = 0;
        strayFailed.emptyBlocks = 1;
        QTest::newRow(qPrintable(QStringLiteral("a failure with a stray stream still running at %1").arg(baud)))
            << s << strayFailed;
    }

    // RS-485: the wire's time.
    for (const int baud : {9600, 19200}) {
        s = Script();
        s.baud = baud;
        s.requests = 4;
        s.pollPauseMs = 600; // requests go out while the stream runs, between its frames
        s.configAtMs = 300;
        s.samples = 80;
        s.streamEveryMs = 700;
        s.stopAtMs = 2500;
        s.endMs = 6000;
        Expected run;
        run.emptyBlocks = 1; // the rest of the frame on the line when Stop goes out
        QTest::newRow(qPrintable(QStringLiteral("Run with four 16-bit channels x 80 at %1").arg(baud))) << s << run;
    }
    // Gaps of 9 ms between frames hold no request with its silences: they wait for Stop.
    s.baud = 9600;
    s.streamEveryMs = 690;
    Expected narrow;
    narrow.emptyBlocks = 1;
    QTest::newRow("requests between the frames of a stream leaving 9 ms at 9600") << s << narrow;

    s = Script();
    s.baud = 9600;
    s.requests = 1;
    s.configAtMs = 300;
    s.wide = true;
    s.samples = 80;
    s.streamEveryMs = 1400;
    s.stopAtMs = 4000;
    s.endMs = 6000;
    Expected wide;
    wide.emptyBlocks = 1;
    QTest::newRow("Run with four 32-bit channels x 80 at 9600") << s << wide;

    s = Script();
    s.baud = 9600;
    s.requests = 1;
    s.configAtMs = 300;
    s.ignoreConfig = true;
    s.endMs = 2500;
    Expected ignored{"P A0 B0" + QString(" C").repeated(20), true};
    ignored.scopeFrames = 0;
    ignored.notices = 1;
    QTest::newRow("a drive that ignores 0x14 at 9600") << s << ignored;

    for (const bool ignoreStop : {false, true}) {
        s = Script();
        s.baud = 115200;
        s.requests = 3;
        s.windowsFromMs = 1;
        s.pollPauseMs = 300;
        s.configAtMs = 100;
        s.samples = 80;
        s.streamEveryMs = 0.1;
        s.stopAtMs = 800;
        s.ignoreStop = ignoreStop;
        s.endMs = 3000;
        Expected full;
        full.scopeFrames = std::numeric_limits<int>::max();
        full.emptyBlocks = 1;
        if (ignoreStop) {
            // Reported once; the next run meets the stream again and tells it to stop.
            full.lost = true;
            full.notices = 1;
            full.answers = 0;
            full.emptyBlocks = 2;
        }
        QTest::newRow(ignoreStop ? "a stream that fills the line, a drive that ignores the stop frame"
                                 : "a stream that fills the line, a Monitor request waiting")
            << s << full;
    }

    s = Script();
    s.baud = 115200;
    s.requests = 1;
    s.configAtMs = 100;
    s.samples = 80;
    s.streamEveryMs = 0.1;
    s.switchAtMs = 400;
    s.stopAtMs = 900;
    s.endMs = 2000;
    Expected switched;
    switched.scopeFrames = std::numeric_limits<int>::max();
    switched.emptyBlocks = 1; // the frame on the line when Stop goes out
    QTest::newRow("a channel switched while the stream fills the line") << s << switched;

    s = Script();
    s.requests = 1;
    s.configAtMs = 100;
    s.switchAtMs = 300;
    s.missConfigs = 3;
    s.stopAtMs = 900;
    s.endMs = 1500;
    Expected missed;
    missed.scopeFrames = std::numeric_limits<int>::max();
    QTest::newRow("a reconfiguration the drive misses") << s << missed;

    s = Script();
    s.requests = 1;
    s.configAtMs = 100;
    s.spoilStreamFrame = 6;
    s.stopAtMs = 400;
    QTest::newRow("a CRC-spoiled stream frame after four good ones") << s << Expected();

    s = Script();
    s.requests = 1;
    s.configAtMs = 100;
    s.trailerFrom = 10;
    s.streamCrc = false;
    s.stopAtMs = 400;
    QTest::newRow("a trailer that changes") << s << Expected();

    // A slow drive's reply on the half-duplex line: the wait starts when the request has
    // left the line and leaves room for the reply.
    s = Script();
    s.baud = 9600;
    s.lagMs = 42;
    QTest::newRow("a drive answering in 42 ms at 9600") << s << Expected{"P A0 B0 A1 B1 A2 B2"};

    // Replies and their copies.
    s = Script();
    s.requests = 2;
    s.lateRequest = 3;
    s.lateMs = 75;
    s.lateCopyMs = 2; // one frame at a time: the copies are answered after it
    QTest::newRow("three copies of one request") << s << Expected{"P A0 B0 A1 A1 A1 B1"};

    s = Script();
    s.baud = 19200;
    s.splitGapMs = 15;
    s.lagMs = 45;
    QTest::newRow("a split reply across its due time at 19200") << s << Expected{"P A0 B0 A1 B1 A2 B2"};

    s = Script();
    s.noiseAtMs = 101;
    s.noise = framed("0103029999"); // a reply in A0's shape, with a value of its own
    QTest::newRow("stale bytes before a request") << s << Expected{"P A0 B0 A1 B1 A2 B2"};

    s = Script();
    s.lateRequest = 1;
    s.lateMs = 50;
    QTest::newRow("a reply arriving with the first wait's deadline") << s << Expected{"P A0 B0 A1 B1 A2 B2"};

    s = Script();
    s.deafUntil = 20;
    s.requests = 1;
    s.lateRequest = 20;
    s.lateMs = 16;
    QTest::newRow("a reply arriving with the last copy's deadline") << s << Expected{"P" + QString(" A0").repeated(20) + " B0"};

    s = Script();
    s.baud = 115200;
    s.lateRequest = 2;
    s.lateMs = 300;
    s.requests = 12;
    s.endMs = 3000;
    QTest::newRow("retries after one 300 ms lag") << s << Expected();

    for (const int baud : {int(UsbBaudRate), 115200}) {
        s = Script();
        s.baud = baud;
        s.requests = 6;
        s.lateRequest = 3;
        s.lateMs = 60;
        s.lateCopyMs = 200;
        s.endMs = 3000;
        QTest::newRow(qPrintable(QStringLiteral("a busy drive whose frame takes 60 ms and its copy 200 ms at %1").arg(baud)))
            << s << Expected();
    }
    s = Script();
    s.requests = 6;
    s.busyMs = 70;
    s.busyJitterMs = 10;
    s.endMs = 5000;
    QTest::newRow("a busy drive taking 70-80 ms for every frame") << s << Expected();

    s = Script();
    s.requests = 20;
    s.lagStepMs = 4;
    s.lagMaxMs = 150;
    s.endMs = 20000;
    QTest::newRow("a lag drifting up to 150 ms") << s << Expected();

    s = Script();
    s.repeatEvery = 4;
    s.repeatAfterMs = 30;
    s.requests = 12;
    s.pollPauseMs = 2;
    s.endMs = 3000;
    Expected atOnce;
    atOnce.misroutesBeforeRepeatSeen = true;
    QTest::newRow("every 4th reply repeated 30 ms later, windows handing over at once") << s << atOnce;

    s = Script();
    s.lateRequest = 0;
    s.lateMs = 100;
    QTest::newRow("a drive answering the probe in 100 ms") << s << Expected{"P P A0 B0 A1 B1 A2 B2"};
}

void tst_LinkEngine::timedScripts()
{
    QFETCH(Script, script);
    QFETCH(Expected, expected);

    Bench bench(script);
    bench.run();
    if (QTest::currentTestFailed())
        return;

    if (!expected.written.isEmpty())
        QCOMPARE(bench.written.join(QLatin1Char(' ')), expected.written);
    QCOMPARE(bench.lost, expected.lost);
    QCOMPARE(bench.refusals, expected.refusals);
    QCOMPARE(bench.emptyBlocks, expected.emptyBlocks);
    if (expected.scopeFrames < 0) {
        // A frame without a CRC waits for what follows it: the last may still wait.
        const QList<QByteArray> &streamed = bench.drive.framesStreamed;
        QVERIFY2(streamed.size() - bench.scopeFrames.size() <= 1,
                 qPrintable(QStringLiteral("%1 of %2 frames").arg(bench.scopeFrames.size()).arg(streamed.size())));
        QCOMPARE(bench.scopeFrames, streamed.mid(0, bench.scopeFrames.size()));
    } else if (expected.scopeFrames != std::numeric_limits<int>::max()) {
        QCOMPARE(bench.scopeFrames.size(), expected.scopeFrames);
    }
    // Whatever reached the scope is what the drive streamed while the scope ran, in its layout.
    for (const QByteArray &frame : std::as_const(bench.scopeFrames))
        QVERIFY2(bench.drive.framesStreamed.contains(frame), frame.toHex().constData());
    if (expected.notices >= 0)
        QCOMPARE(bench.notices, expected.notices);
    QCOMPARE(bench.dropped, expected.dropped);
    QCOMPARE(bench.answers, expected.answers >= 0 ? expected.answers : 2 * script.requests);
    QVERIFY2(bench.wrong.isEmpty(), qPrintable(bench.wrong.join(QStringLiteral(", "))));
    QVERIFY2(bench.oldLayoutAfterSwitch.isEmpty(), qPrintable(bench.oldLayoutAfterSwitch.join(QStringLiteral(", "))));
    if (script.failedBefore)
        QVERIFY2(bench.connectedAt <= ms(1000), qPrintable(QString::number(bench.connectedAt.count())));
    if (!expected.misroutesBeforeRepeatSeen)
        QVERIFY2(bench.wrongBefore.isEmpty(), qPrintable(bench.wrongBefore.join(QStringLiteral(", "))));
    else if (!bench.wrongBefore.isEmpty())
        qInfo("answers misrouted before the first repeat was seen: %s", qPrintable(bench.wrongBefore.join(QStringLiteral(", "))));
    if (script.baud != UsbBaudRate) {
        const QStringList crowded = bench.crowdedFrames();
        QVERIFY2(crowded.isEmpty(), qPrintable(crowded.join(QStringLiteral("; "))));
    }
}


// A spoiled reply is a reply: the next request waits no longer than after a good one.
void tst_LinkEngine::spoiledReplyCostsOnePass()
{
    const auto lastAnswerAt = [](int spoilEvery) {
        Script s;
        s.requests = 1;
        s.spoilEvery = spoilEvery;
        Bench bench(s);
        bench.run();
        return bench.now;
    };
    // Every other reply spoiled: the probe's, A0's and B0's each cost one first wait.
    const Time good = lastAnswerAt(0);
    const Time spoiled = lastAnswerAt(2);
    QVERIFY2(spoiled - good <= 3 * ms(50 + 2 + 1), qPrintable(QString::number((spoiled - good).count())));
}

// One 300 ms answer stretches the waits for eight exchanges, not for the rest of the run.
void tst_LinkEngine::retriesAfterOneLongLagReturnToTheirWait()
{
    Script s;
    s.baud = 115200;
    s.requests = 12;
    s.lateRequest = 2;
    s.lateMs = 300;
    s.spoilRequest = 20;
    s.endMs = 3000;
    Bench bench(s);
    bench.run();
    QVERIFY2(bench.wrong.isEmpty() && bench.wrongBefore.isEmpty(), qPrintable((bench.wrong + bench.wrongBefore).join(QStringLiteral(", "))));
    // The spoiled reply's request, the last one written twice: a first wait and the
    // line's time apart, no longer the 300 ms the lag once took.
    QString spoiled;
    for (const OnLine &frame : std::as_const(bench.ours)) {
        const auto copies = std::count_if(bench.ours.begin(), bench.ours.end(), [&](const OnLine &f) { return f.label == frame.label; });
        if (copies == 2 && frame.label != QLatin1String("P"))
            spoiled = frame.label;
    }
    QList<Time> writes;
    for (const OnLine &frame : std::as_const(bench.ours))
        if (frame.label == spoiled)
            writes.append(frame.from);
    QCOMPARE(writes.size(), 2);
    QVERIFY2(writes.at(1) - writes.at(0) < ms(60), qPrintable(QString::number((writes.at(1) - writes.at(0)).count())));
}

void tst_LinkEngine::lostByteWithoutCrcNeverReachesTheScope()
{
    for (int at = 0; at < 44; ++at) {
        Script s;
        s.requests = 1;
        s.configAtMs = 100;
        s.streamCrc = false;
        s.loseByteInFrame = 5;
        s.lostByteAt = at;
        s.stopAtMs = 300;
        s.endMs = 500;
        Bench bench(s);
        bench.run();
        for (const QByteArray &frame : std::as_const(bench.scopeFrames))
            QVERIFY2(bench.drive.framesStreamed.contains(frame), qPrintable(QStringLiteral("byte %1: %2").arg(at).arg(QString::fromLatin1(frame.toHex()))));
        QVERIFY2(bench.scopeFrames.size() >= bench.drive.framesStreamed.size() - 2, qPrintable(QString::number(at)));
    }
}

QTEST_APPLESS_MAIN(tst_LinkEngine)
#include "tst_linkengine.moc"
