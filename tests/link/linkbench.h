#pragma once

#include "frames.h"
#include "linkengine.h"
#include "motioncommand.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

// The link on a virtual clock: a scripted drive answers what the engine writes, windows
// hand over one request per answer as the program's do, and the bench keeps every frame
// written, every block for the scope and every answer for the checks.

namespace LinkBench {

using Time = LinkEngine::Time;

inline Time ms(double milliseconds)
{
    return Time(qint64(milliseconds * 1000));
}

const QByteArray Probe = QByteArray::fromHex(ProbeFrame);
const QByteArray Stop = QByteArray::fromHex(ScopeStopFrame);
// Four channels, 16-bit or 32-bit.
const QByteArray Config = framed("01141000100110021003");
const QByteArray WideConfig = framed("01142000200120022003");
const QByteArray OtherConfig = framed("01141000100110022003");
const LinkTimes Times;

// A one-register reply carries its register's tag in its high byte: the window's half of
// the register range and the register's number in it.
inline quint8 registerTag(quint16 address)
{
    return quint8((address & 0x7f) | (address >= 0x2200 ? 0x80 : 0));
}

// What the drive does, one fault at a time.
struct Script
{
    int baud = UsbBaudRate;
    double lagMs = 2;           // the drive's answer, after each frame it reads
    int slowRegister = -1;      // requests of this register answered after slowLagMs instead
    double slowLagMs = 0;
    double everyCopyLateMs = 0; // every frame answered this late instead
    double busyMs = 0;          // one frame at a time, each answered this long after the last
    double busyJitterMs = 0;    // ...plus 0 to this, varying
    int lateRequest = -1;       // the drive's n-th request (from 0) answered lateMs late
    double lateMs = 0;
    double lateCopyMs = 0;      // ...and the one after it this late, on a busy drive
    int exceptionRequest = -1;  // the drive's n-th request refused with exception 06 (busy)
    double lagStepMs = 0;       // the lag grows by this a reply...
    double lagMaxMs = 0;        // ...up to this
    int spoilEvery = 0;         // every n-th reply sent with a spoiled CRC
    int spoilRequest = -1;      // the reply to the drive's n-th request sent spoiled
    int headLostEvery = 0;      // every n-th reply loses its first three bytes on the line
    int repeatEvery = 0;        // every n-th reply sent again unasked
    double repeatAfterMs = 0;
    int repeatFrom = 0;         // repeats begin with the drive's n-th request
    double splitGapMs = 0;      // replies in two halves this far apart
    int garbageFrom = -1;       // from the drive's n-th request on, garbage instead of replies
    int deafTo = -1;            // requests of this register are never answered
    int deafUntil = -1;         // the drive's requests from 1 to this one (excluded) are not answered
    int deafEvery = 0;          // every n-th request frame the drive reads is not heard
    int unheardRequest = -1;    // the drive's n-th request is not heard
    double silentFromMs = -1;   // the drive answers nothing and streams nothing...
    double silentForMs = 0;     // ...for this long
    double stallFromMs = -1;    // the drive holds its replies...
    double stallForMs = 0;      // ...for this long, then sends them one after the other...
    double stallEveryMs = 5;    // ...this far apart, serving what comes after in order
    // Values: every read answers its register with a value that changes with each reply,
    // except this register, held still. The probe reads two registers as ever.
    bool liveValues = true;
    int stillRegister = -1;
    bool headsInData = false;   // reads of four registers answer 01 14 00 20 in their last two
    int crcHeadReply = -1;      // the n-th reply's CRC is 01 14 (its last register chosen so)
    bool outOfOrder = false;    // each reply goes when ready, not after the replies before it
    // The windows: the Monitor and the Trial Run each hand over one read at a time.
    int requests = 3;           // per window; two windows poll one-register reads...
    int monitorRequests = -1;   // ...the Monitor this many instead...
    int registers = 1;          // ...of this many registers...
    int pollCycle = 0;          // ...each a new register, or cycling over this many...
    double windowsFromMs = 1;   // ...from here (after the probe was written)...
    double pollPauseMs = 0;     // ...each handing its next request over this long after an answer
    // A window's request in flight, or the whole window, withdrawn (0 Monitor, 1 Trial Run).
    double withdrawAtMs = -1;
    int withdrawWindow = 0;
    bool withdrawAll = false;
    bool withdrawByTicket = false; // ...the request named by its ticket
    // Runs: the link is started again a watch interval after a loss, and at restartAtMs
    // as when the port is chosen again.
    double restartAtMs = -1;
    bool failedBefore = false;  // a failure stands: every write is preceded by a drain
    // The line.
    bool twoWire = false;       // half duplex: the drive hears nothing while it sends, the
                                // link's frames closer than 3.5 characters merge
    double adapterMs = 0;       // the adapter hands bytes over on this tick, or at 62 bytes...
    double adapterPhaseMs = 0;  // ...its ticks this far past each multiple of it
    // The scope.
    double configAtMs = -1;     // the scope runs from here and hands its configuration over
    bool wide = false;          // 32-bit channels
    int samples = 4;            // per channel and frame
    double streamEveryMs = 10;  // a frame this often, or back to back when the line is full
    double streamJitter = 0;    // each stream frame starts up to this fraction of the gap between frames early or late, varying
    double jitterPattern = 0;   // ...in a sequence of this drive's own, 0 to 2
    int slowStreamFrames = 0;   // the first stream frames arrive one byte a millisecond
    double slicePauseMs = 0;    // stream frames come in slices of 192 bytes, this far apart plus 0 to 35 ms, varying
    int cutShortFrame = -1;     // this stream frame stops after half its bytes
    int pausedFrame = -1;       // this stream frame pauses before its second slice...
    double pausedFrameMs = 0;   // ...this long, longer than a frame is kept
    int refuseCode = 0;         // the drive refuses configurations with this exception...
    double refuseUntilMs = 0;   // ...until then
    bool ignoreConfig = false;  // the drive never streams
    bool ignoreStop = false;    // the drive streams on after the stop frame
    int loseStops = 0;          // the first stop frames never reach the drive
    int missConfigs = 0;        // configurations the drive misses while streaming
    double switchAtMs = -1;     // a channel switched while the scope runs
    double stopAtMs = -1;       // the user stops the scope
    double rerunAtMs = -1;      // ...and runs it again with the same channels
    bool streamAtStart = false; // a stream left running by an earlier session
    bool streamCrc = true;
    bool samplesHoldHeads = false; // sample values 01 14 00 0c
    int loseByteInFrame = -1;      // this stream frame loses a byte of its samples...
    int lostByteAt = 7;            // ...at this position
    int spoilStreamFrame = -1;     // this stream frame has a spoiled CRC
    int spoiledInARow = 1;         // ...and so have as many as this from it
    int garbleHeadFrame = -1;      // this stream frame comes with a garbled head
    int trailerFrom = -1;          // from this stream frame on, two bytes more after the samples
    double silenceFromMs = -1;     // the stream pauses...
    double silenceForMs = 0;
    double noiseAtMs = -1;         // unsolicited bytes
    QByteArray noise;
    // Commands that move the motor: the Trial Run writes these input words (Pn-202) at these
    // times, each with a ticket of its own, beside its reads.
    QList<QPair<double, quint16>> motions;
    double endMs = 1000;
};

// The adapter's first tick at or after `at`, when it hands over what came by then (at once
// without an adapter).
inline Time adapterTickFrom(const Script &s, Time at)
{
    if (s.adapterMs <= 0)
        return at;
    const Time tick = ms(s.adapterMs);
    const Time phase = ms(std::fmod(s.adapterPhaseMs, s.adapterMs));
    return Time(((at - phase).count() + tick.count() - 1) / tick.count() * tick.count()) + phase;
}

struct Timed
{
    Time at;
    QByteArray bytes;
    Time from{}; // when its first byte began on the line
};

// A frame on the line, for the RS-485 rows' check of the silence between frames.
struct OnLine
{
    Time from;
    Time to;
    QString label;
    bool ours;
};

// Frames on the line kept in the order they began, with the longest of them, so that what
// overlaps a span is found without a walk over the whole record.
class LineRecord
{
public:
    void add(const OnLine &frame)
    {
        const auto place = std::upper_bound(frames.begin(), frames.end(), frame.from, [](Time t, const OnLine &f) { return t < f.from; });
        frames.insert(place, frame);
        longest = std::max(longest, frame.to - frame.from);
    }

    // The frame that began first of those sharing some of [from, to), or none.
    const OnLine *overlapping(Time from, Time to) const
    {
        auto it = std::lower_bound(frames.begin(), frames.end(), from - longest, [](const OnLine &f, Time t) { return f.from < t; });
        for (; it != frames.end() && it->from < to; ++it)
            if (it->to > from)
                return &*it;
        return nullptr;
    }

    const QList<OnLine> &all() const { return frames; }

private:
    QList<OnLine> frames;
    Time longest{};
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
            nextSlot = nextFrameAt;
        }
    }

    bool rs485() const { return s.baud != UsbBaudRate; }
    Time wire(int bytes) const { return rs485() ? Time(qint64(bytes) * 10 * 1000000 / s.baud) : Time::zero(); }
    // How long after a frame starts its first bytes reach the link.
    Time firstPieceTime() const { return wire(FifoPiece) + (s.adapterMs > 0 ? ms(s.adapterMs) : Time::zero()); }
    static constexpr int FifoPiece = 8;
    Time gap() const
    {
        if (!rs485())
            return Time::zero();
        return s.baud > 19200 ? Time(1750) : Time(qint64(3.5 * 11 * 1000000 / s.baud));
    }

    void take(const QByteArray &frame, Time at)
    {
        if (!s.twoWire) {
            act(frame, at);
            return;
        }
        // Half duplex: the drive reads a frame once the line has been silent after it; one
        // that follows within the silence merges with it, and the drive hears neither.
        const Time end = at + wire(frame.size());
        streamUntil(end + gap());
        ourFrames.add({at, end, QString(), true});
        if (pendingFrame && at < pendingEnd + gap()) {
            pendingMerged = true;
            pendingEnd = std::max(pendingEnd, end);
            return;
        }
        actPending();
        pendingFrame = true;
        pendingBytes = frame;
        pendingAt = at;
        pendingEnd = end;
        pendingMerged = false;
        // A frame that meets one of the drive's on the line is lost in it.
        pendingUnheard = onLine.overlapping(at, end) != nullptr;
    }

    // The next time the drive sends something, Never when it has nothing to send.
    Time nextAt() const
    {
        int pieces = 0;
        Time next = nextDelivery(&pieces);
        if (streamOnFrom != LinkEngine::Never)
            next = std::min(next, nextFrameAt);
        if (pendingFrame)
            next = std::min(next, pendingEnd + gap());
        return next;
    }

    // Everything due at `now`, as one read.
    QByteArray takeDue(Time now)
    {
        if (pendingFrame && now >= pendingEnd + gap())
            actPending();
        streamUntil(now + Time(1));
        QByteArray bytes;
        for (;;) {
            int pieces = 0;
            if (nextDelivery(&pieces) > now)
                break;
            for (int i = 0; i < pieces; ++i)
                bytes += garbled(line.takeFirst());
        }
        return bytes;
    }

    bool streamingAtEnd() const { return streamOnFrom != LinkEngine::Never && streamOffFrom == LinkEngine::Never; }

    // The frames the drive streamed whole that a frame of the link's ran over on two wires:
    // each as the drive sent it (no link receives it whole) and as the line carried it.
    struct RunOver
    {
        QByteArray sent;
        QByteArray carried;
    };
    QList<RunOver> streamedRunOver() const
    {
        const QSet<QByteArray> whole(framesStreamed.begin(), framesStreamed.end());
        QList<RunOver> runOver;
        for (const QList<Timed> &pieces : streamPieces) {
            RunOver frame;
            for (const Timed &piece : pieces) {
                frame.sent += piece.bytes;
                frame.carried += garbled(piece);
            }
            if (frame.carried != frame.sent && whole.contains(frame.sent))
                runOver.append(frame);
        }
        return runOver;
    }

    // The drive's frames that one of the link's frames of `label` ran over.
    int framesGarbledBy(const QList<OnLine> &links, const QString &label) const
    {
        int garbledFrames = 0;
        for (const OnLine &mine : links)
            for (const OnLine &other : sent)
                if (mine.label == label && mine.from < other.to && other.from < mine.to)
                    ++garbledFrames;
        return garbledFrames;
    }

    QList<QByteArray> framesStreamed; // whole, as the scope should get them
    QList<Time> streamedEnds;         // ...and when each ended on the line
    QList<OnLine> sent;               // the drive's frames on the line
    QList<Time> streamFrameStarts;    // when each stream frame began on the line
    QList<Time> stopsHeard;
    QList<QPair<Time, quint16>> words; // the input words the drive read, and when
    QHash<QString, int> delayed; // frames held behind another of the drive's
    Time firstRepeatAt = LinkEngine::Never;
    // Each live reply and when the frame it answers was written.
    QHash<QByteArray, Time> repliedTo;

private:
    void actPending()
    {
        if (!pendingFrame)
            return;
        pendingFrame = false;
        if (!pendingMerged && !pendingUnheard)
            act(pendingBytes, pendingAt);
    }

    void act(const QByteArray &frame, Time at)
    {
        // The drive reads a frame once the line has been silent after it.
        const Time read = at + wire(frame.size()) + gap();
        const bool silent = s.silentFromMs >= 0 && read >= ms(s.silentFromMs) && read < ms(s.silentFromMs + s.silentForMs);
        if (frame == Stop) {
            if (stopsLost < s.loseStops) {
                ++stopsLost;
                return;
            }
            if (!s.ignoreStop && !silent) {
                stopsHeard.append(read);
                streamOffFrom = std::min(streamOffFrom, read + ms(s.lagMs));
            }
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
            configHeardAt = read;
            if (!streaming) {
                streamOnFrom = read + ms(s.lagMs);
                streamOffFrom = LinkEngine::Never;
                nextFrameAt = std::max(streamOnFrom, lineFreeAt);
                nextSlot = nextFrameAt;
            }
            return;
        }
        const int heard = ++framesHeard;
        if ((s.deafEvery > 0 && heard % s.deafEvery == 0))
            return;
        if (const std::optional<quint16> word = MotionCommand::inputWordWritten(frame))
            words.append({read, *word});
        const int index = received++;
        if (index == s.unheardRequest)
            return;
        QByteArray reply = index == s.exceptionRequest ? framed("018306") : replyTo(frame);
        if (s.liveValues && reply.size() > 5)
            repliedTo.insert(reply, at);
        double turnaround = std::min(s.lagMs + index * s.lagStepMs, s.lagMaxMs > 0 ? s.lagMaxMs : 1e9);
        if (requestRegister(frame) == s.slowRegister)
            turnaround = s.slowLagMs;
        Time lag = ms(turnaround);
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
        // A drive answers the frames it heard in their order: a slow one holds the next.
        Time at2 = s.outOfOrder ? read + delay : std::max(read + delay, lastReplyAt);
        lastReplyAt = std::max(lastReplyAt, at2);
        if (s.stallFromMs >= 0 && at2 >= ms(s.stallFromMs) && at2 < ms(s.stallFromMs + s.stallForMs)) {
            at2 = ms(s.stallFromMs + s.stallForMs) + ms(s.stallEveryMs) * stalled++;
            backlogUntil = at2;
        } else if (at2 <= backlogUntil) {
            // Served in order: after the backlog.
            at2 = backlogUntil + ms(s.stallEveryMs);
            backlogUntil = at2;
        }
        // Stream frames the drive begins before its reply is ready take the line first.
        streamUntil(at2);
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
        if (s.headLostEvery > 0 && replies % s.headLostEvery == 0) {
            send(at2, reply.mid(3));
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

    // The stream's frames that begin before `until`, on the drive's own schedule.
    void streamUntil(Time until)
    {
        while (streamOnFrom != LinkEngine::Never && nextFrameAt < until) {
            const Time at = nextFrameAt;
            if (at >= streamOffFrom) {
                streamOnFrom = LinkEngine::Never;
                break;
            }
            const bool paused = (s.silenceFromMs >= 0 && at >= ms(s.silenceFromMs) && at < ms(s.silenceFromMs + s.silenceForMs))
                || (s.silentFromMs >= 0 && at >= ms(s.silentFromMs) && at < ms(s.silentFromMs + s.silentForMs));
            const Time length = paused ? Time::zero() : sendStreamFrame(at);
            // A stream that fills the line sends its frames back to back; a frame held
            // behind a reply does not move the schedule, nor does a frame's jitter.
            nextSlot = std::max(nextSlot + ms(s.streamEveryMs), at + length);
            nextFrameAt = std::max(nextSlot + streamFrameJitter(), at + length);
        }
    }

    // How far from its slot the next stream frame starts: a varying part of the gap the
    // schedule leaves between frames, early or late.
    Time streamFrameJitter()
    {
        const double k = jitteredFrames++;
        const double swing = std::fmod(k * k * 0.37 + k * s.jitterPattern, 2.0) - 1;
        const Time gap = ms(s.streamEveryMs) - wire(streamFrameBytes());
        return s.streamJitter > 0 && gap > Time::zero() ? Time(qint64(swing * s.streamJitter * gap.count())) : Time::zero();
    }

    int streamFrameBytes() const
    {
        int bytes = 4 + (s.streamCrc ? 2 : 0);
        for (quint8 type : streamTypes)
            bytes += 2 + (type == 0 ? 0 : s.samples * (type == 0x20 ? 4 : 2));
        return bytes;
    }

    // When the adapter next hands bytes over, and how many pieces then.
    Time nextDelivery(int *pieces) const
    {
        *pieces = 0;
        if (line.isEmpty())
            return LinkEngine::Never;
        if (s.adapterMs <= 0) {
            *pieces = 1;
            return line.first().at;
        }
        constexpr int AdapterPacket = 62;
        const Time flush = adapterTickFrom(s, line.first().at);
        int bytes = 0;
        for (int i = 0; i < line.size() && line.at(i).at <= flush; ++i) {
            bytes += line.at(i).bytes.size();
            *pieces = i + 1;
            if (bytes >= AdapterPacket)
                return line.at(i).at;
        }
        return flush;
    }

    // On a half-duplex line, the drive's bytes under a frame of the link's arrive garbled.
    QByteArray garbled(const Timed &piece) const
    {
        QByteArray bytes = piece.bytes;
        if (!s.twoWire)
            return bytes;
        const Time byteTime = (piece.at - piece.from) / std::max(1, int(bytes.size()));
        for (int i = 0; i < bytes.size(); ++i) {
            const Time from = piece.from + byteTime * i;
            const Time to = from + byteTime;
            if (ourFrames.overlapping(from, to))
                bytes[i] = char(bytes.at(i) ^ 0xa5);
        }
        return bytes;
    }

    // A frame leaves when the line is free and reaches the link in pieces as it arrives;
    // a slow one a byte at a time, `byteTime` apart.
    Time send(Time at, const QByteArray &bytes, const QString &label = QStringLiteral("reply"), Time byteTime = Time::zero(),
              Time slicePause = Time::zero(), Time secondSlicePause = Time::zero())
    {
        const bool slow = byteTime > Time::zero();
        // A drive that sends a frame in slices pauses before each but the first, for a
        // varying time, and once more before the second: the pauses before the byte at `index`.
        constexpr int SliceBytes = 192;
        const auto pausedBefore = [&](int index) {
            Time pause = index >= SliceBytes ? secondSlicePause : Time::zero();
            for (int slice = 1; slicePause > Time::zero() && slice * SliceBytes <= index; ++slice)
                pause += slicePause + ms(std::fmod(slice * 13.7, 35));
            return pause;
        };
        const auto span = [&](int count) { return (slow ? byteTime * count : wire(count)) + pausedBefore(count - 1); };
        const auto begins = [&](int index) { return (slow ? byteTime * index : wire(index)) + pausedBefore(index); };
        // It starts once the line is free of the drive's other frames: its transmitter
        // sends one frame at a time, so a reply never lands inside a slow frame's bytes.
        const Time length = span(bytes.size());
        Time start = at;
        while (const OnLine *other = onLine.overlapping(start, start + length))
            start = other->to;
        lineFreeAt = std::max(lineFreeAt, start + length);
        if (start > at)
            ++delayed[label];
        sent.append({start, start + length, label, false});
        onLine.add(sent.last());
        if (label == QLatin1String("stream")) {
            streamFrameStarts.append(start);
            streamPieces.append(QList<Timed>());
        }
        // A UART's receive FIFO hands over a few bytes at a time.
        const int piece = slow ? 1 : FifoPiece;
        for (int from = 0; from < bytes.size(); from += piece) {
            const int count = std::min<int>(piece, bytes.size() - from);
            const Time arrives = start + span(from + count);
            auto place = std::upper_bound(line.begin(), line.end(), arrives, [](Time t, const Timed &item) { return t < item.at; });
            const Timed arriving{arrives, bytes.mid(from, count), start + begins(from)};
            line.insert(place, arriving);
            if (label == QLatin1String("stream"))
                streamPieces.last().append(arriving);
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
        bool whole = false;
        if (index >= s.spoilStreamFrame && index < s.spoilStreamFrame + s.spoiledInARow) {
            frame[frame.size() - 1] = char(frame.at(frame.size() - 1) ^ 0x5a);
        } else if (index == s.garbleHeadFrame) {
            frame[0] = char(0x55);
            frame[1] = char(0x55);
        } else if (index == s.loseByteInFrame) {
            frame.remove(std::min<int>(s.lostByteAt, frame.size() - 1), 1);
        } else if (index == s.cutShortFrame) {
            frame.truncate(frame.size() / 2);
        } else if (index == s.pausedFrame) {
            return send(at, frame, QStringLiteral("stream"), Time::zero(), ms(s.slicePauseMs), ms(s.pausedFrameMs));
        } else {
            whole = s.trailerFrom < 0 || index < s.trailerFrom;
        }
        const Time onLineFor = send(at, frame, QStringLiteral("stream"), index < s.slowStreamFrames ? ms(1) : Time::zero(), ms(s.slicePauseMs));
        // What the scope should get: frames whole before the user stopped it, and after
        // the drive took the configuration of a new Run. A frame ends with its last byte on
        // the line, however slowly it came or long it waited behind a reply.
        const Time end = sent.last().to;
        const bool wanted = s.stopAtMs < 0 || end < ms(s.stopAtMs)
            || (s.rerunAtMs >= 0 && configHeardAt >= ms(s.rerunAtMs) && at >= configHeardAt);
        if (whole && wanted) {
            framesStreamed.append(frame);
            streamedEnds.append(end);
        }
        return onLineFor;
    }

    QByteArray replyTo(const QByteArray &request)
    {
        // Every register reads its own tag: an answer to another request shows. A live
        // value changes with every reply, so a copy's reply differs from the answer's.
        // A write is answered with its echo.
        if (quint8(request.at(1)) == 0x06)
            return request;
        const quint16 address = requestRegister(request);
        const int count = quint8(request.at(5));
        const bool live = s.liveValues && address != s.stillRegister;
        const quint16 counter = quint16(replyCounter++);
        QByteArray hex = "0103" + QByteArray::number(2 * count, 16).rightJustified(2, '0');
        const auto word = [&hex](int value) { hex += QByteArray::number(value & 0xffff, 16).rightJustified(4, '0'); };
        if (count == 1) {
            word(registerTag(address) << 8 | (live ? (counter & 0xff) : 0));
        } else {
            for (int i = 0; i < count; ++i) {
                if (s.headsInData && count == 4 && i >= 2)
                    word(i == 2 ? 0x0114 : 0x0020);
                else if (s.crcHeadReply == counter && count == 4 && i == 3)
                    break;
                else
                    word(i == 1 && live ? counter : address + i);
            }
        }
        if (s.crcHeadReply == counter && count == 4) {
            // The last register is the one value whose CRC reads 01 14.
            const QByteArray body = QByteArray::fromHex(hex);
            for (int value = 0; value <= 0xffff; ++value) {
                QByteArray reply = body + char(value >> 8) + char(value & 0xff);
                appendCrc(reply);
                if (reply.endsWith(QByteArray::fromHex("0114")))
                    return reply;
            }
        }
        return framed(hex);
    }

    Script s;
    QList<Timed> line;
    LineRecord ourFrames;
    LineRecord onLine; // the drive's frames, as `sent`
    QList<QList<Timed>> streamPieces; // each stream frame's pieces, as they left the drive
    Time lineFreeAt{};
    int received = 0;
    int framesHeard = 0;
    int replies = 0;
    int replyCounter = 0;
    int stalled = 0;
    Time backlogUntil = -LinkEngine::Never;
    int missedConfigs = 0;
    int stopsLost = 0;
    Time busyUntil{};
    Time lastReplyAt{};
    StreamChannelTypes streamTypes{};
    Time streamOnFrom = LinkEngine::Never;
    Time streamOffFrom = LinkEngine::Never;
    Time nextFrameAt = LinkEngine::Never;
    Time nextSlot = LinkEngine::Never; // ...on the schedule, before its jitter
    int jitteredFrames = 0;
    Time configHeardAt = -LinkEngine::Never;
    int streamIndex = 0;
    bool pendingFrame = false;
    QByteArray pendingBytes;
    Time pendingAt{};
    Time pendingEnd{};
    bool pendingMerged = false;
    bool pendingUnheard = false;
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
            asked.append({QByteArray(), Time::zero(), 0});
            answerTimes.append(QList<Time>());
        }
    }

    void run()
    {
        int stalled = 0;
        Time last = -LinkEngine::Never;
        Time lastDelivery = -LinkEngine::Never;
        bool engineWoke = false;
        int activityAtWake = 0;
        while (now <= ms(s.endMs)) {
            stalled = now == last ? stalled + 1 : 0;
            if (stalled >= 100) {
                // The link thread spins with a zero wait while the clock goes on.
                spins.append(now);
                now += ms(1);
                stalled = 0;
            }
            last = now;
            timedEvents();
            if (engine.runEnded()) {
                if (now < restartAt) {
                    // Between runs what the drive sends waits in the port.
                    Time next = std::min(restartAt, ms(s.endMs) + ms(1));
                    // The windows' clicks come at their times, run or not.
                    if (motionsGiven < s.motions.size())
                        next = std::min(next, std::max(now + Time(1), ms(s.motions.at(motionsGiven).first)));
                    now = next;
                    engineWoke = false;
                    continue;
                }
                ++activity;
                engine.startRun(setup, now);
                runStarts.append(now);
                engine.setLinkFailed(linkFailed);
                restartAt = LinkEngine::Never;
                const QByteArray waiting = pending + drive.takeDue(now);
                pending.clear();
                engine.received(waiting, now);
                handle(engine.takeEvents());
            }
            if (engine.wantsRequest() && !queue.isEmpty()) {
                const auto request = queue.takeFirst();
                engine.takeRequest(request.frame, request.window, request.ticket);
                ++activity;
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
                ++activity;
                trace("write", label(write->bytes).toLatin1());
                written.append(label(write->bytes));
                for (int w = 0; w < windows.size(); ++w)
                    if (write->bytes == asked[w].frame)
                        countCopy(w);
                ours.append({now, now + drive.wire(write->bytes.size()), label(write->bytes), true});
                drive.take(write->bytes, now);
            }
            handle(engine.takeEvents());
            // A wake-up the engine asked for at which nothing came of it.
            if (engineWoke && activity == activityAtWake) {
                trace("idle wake-up", QByteArray());
                emptyWakeUps.append(now);
            }
            if (engine.runEnded()) {
                endRun(true);
                engineWoke = false;
                continue;
            }
            const Time engineNext = engine.deadline(now);
            Time next = std::min(engineNext, drive.nextAt());
            for (double t : {s.configAtMs, s.stopAtMs, s.noiseAtMs, s.switchAtMs, s.restartAtMs, s.withdrawAtMs, s.rerunAtMs})
                if (t >= 0 && ms(t) > now)
                    next = std::min(next, ms(t));
            for (Time t : handOverAt)
                if (t > now)
                    next = std::min(next, t);
            if (motionsGiven < s.motions.size())
                next = std::min(next, std::max(now, ms(s.motions.at(motionsGiven).first)));
            if (next == LinkEngine::Never || next > ms(s.endMs))
                break;
            // The join gap after the last bytes is the engine's to wait for: what it then
            // cuts (a frame of an old layout, noise) may show nothing. So is the gap that gives
            // up a stream frame kept.
            engineWoke = std::max(now, next) == std::max(now, engineNext) && next < drive.nextAt()
                && next != lastDelivery + ms(setup.times.joinGapMs) && next != lastDelivery + ms(setup.times.streamFrameGapMs);
            for (double t : {s.configAtMs, s.stopAtMs, s.noiseAtMs, s.switchAtMs, s.restartAtMs, s.withdrawAtMs, s.rerunAtMs})
                if (t >= 0 && ms(t) == next)
                    engineWoke = false;
            for (Time t : handOverAt)
                if (t == next)
                    engineWoke = false;
            if (motionsGiven < s.motions.size() && ms(s.motions.at(motionsGiven).first) == next)
                engineWoke = false;
            activityAtWake = activity;
            now = std::max(now, next);
            if (s.noiseAtMs >= 0 && !noiseSent && now >= ms(s.noiseAtMs)) {
                noiseSent = true;
                // Noise is bytes delivered like any others: the gaps after it are the engine's too.
                lastDelivery = now;
                engine.received(s.noise, now);
            }
            const QByteArray bytes = drive.takeDue(now);
            if (!bytes.isEmpty()) {
                lastDelivery = now;
                ++activity;
                trace("read", bytes.toHex());
            }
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

    // Whether the line left room for a stop frame, with its silences, in the pass before
    // `at`: a stop frame forced after a pass without one may crowd the frame after it.
    bool noRoomForStopBefore(Time at) const
    {
        const Time pass = ms(Times.rs485WaitMs);
        if (s.stopAtMs >= 0 && at >= ms(s.stopAtMs) && at < ms(s.stopAtMs) + pass)
            return false;
        QList<OnLine> busy = drive.sent;
        for (const OnLine &frame : ours)
            if (frame.from < at)
                busy.append(frame);
        std::sort(busy.begin(), busy.end(), [](const OnLine &a, const OnLine &b) { return a.from < b.from; });
        const Time needed = 2 * drive.gap() + drive.wire(Stop.size());
        Time free = at - pass;
        for (const OnLine &frame : std::as_const(busy)) {
            if (frame.to <= free)
                continue;
            if (frame.from >= at)
                break;
            if (frame.from - free >= needed)
                return false;
            free = std::max(free, frame.to);
        }
        return at - free < needed;
    }

    // Frames of the link's that start on another frame or within 3.5 characters of its end,
    // or run into one; the drive's replies that start under a frame of the link's are
    // collisions, counted apart.
    QStringList crowdedFrames(Time from = -LinkEngine::Never)
    {
        QList<OnLine> all = drive.sent;
        all += ours;
        std::sort(all.begin(), all.end(), [](const OnLine &a, const OnLine &b) { return a.from < b.from; });
        Time longest{};
        for (const OnLine &frame : std::as_const(all))
            longest = std::max(longest, frame.to - frame.from);
        QStringList crowded;
        collisions.clear();
        for (const OnLine &mine : std::as_const(ours)) {
            if (mine.from < from)
                continue;
            const bool forcedStop = mine.label == QLatin1String("S") && noRoomForStopBefore(mine.from);
            auto other = std::lower_bound(all.begin(), all.end(), mine.from - longest - drive.gap(),
                                          [](const OnLine &a, Time t) { return a.from < t; });
            for (; other != all.end() && other->from < mine.to + drive.gap(); ++other) {
                if (other->from == mine.from && other->label == mine.label && other->ours)
                    continue;
                // A forced stop may start where a frame of a stream that fills the line ends
                // (to the microseconds the engine predicts that end in: its pace is known to
                // a microsecond, and it misses by as much for each frame it is fitted over),
                // never inside one.
                constexpr Time Boundary{20};
                const bool startsOnIt = forcedStop ? mine.from > other->from + Boundary && mine.from < other->to - Boundary
                                                   : mine.from >= other->from && mine.from < other->to + drive.gap();
                const bool runsIntoIt = other->from >= mine.from && other->from < mine.to + (other->ours ? drive.gap() : Time::zero());
                if (!startsOnIt && !runsIntoIt)
                    continue;
                const QString what = QStringLiteral("%1 at %2 ms near %3 at %4 ms")
                                         .arg(mine.label)
                                         .arg(mine.from.count() / 1000.0)
                                         .arg(other->label)
                                         .arg(other->from.count() / 1000.0);
                // A reply that began before the link's frame but had not reached it yet is a
                // collision too: the engine could not have seen it.
                const bool unseenReply = startsOnIt && other->from + drive.firstPieceTime() > mine.from;
                if ((!startsOnIt || unseenReply) && !other->ours && other->label == QLatin1String("reply"))
                    collisions.append(what);
                else if (!startsOnIt && forcedStop)
                    continue;
                else
                    crowded.append(what);
            }
        }
        return crowded;
    }

    int answersOf(int w, Time from, Time to) const
    {
        return int(std::count_if(answerTimes[w].begin(), answerTimes[w].end(), [&](Time t) { return t >= from && t < to; }));
    }

    Script s;
    Drive drive;
    int motionsGiven = 0;
    QList<quint64> motionsVoid; // by their index in the script
    QList<quint64> motionsLate;
    Time captureEndedAt = LinkEngine::Never;
    LinkEngine::Setup setup;
    LinkEngine engine;
    Time now = Time::zero();
    QStringList written;
    QList<QByteArray> scopeFrames;
    QList<Time> scopeFrameTimes;
    int emptyBlocks = 0;
    int refusals = 0;
    bool lost = false;
    QList<Time> lossTimes;
    QList<Time> runStarts; // of the runs after the first
    QList<Time> runEnds;   // of each run that ended, the first included
    int notices = 0;
    int answers = 0;
    QStringList dropped;
    QStringList wrong; // answers that reached a request they do not answer, after repeats were seen
    QStringList wrongBefore; // the same, before
    Time repeatsSeenAt = LinkEngine::Never;
    QList<OnLine> ours;
    QStringList collisions;
    QStringList oldLayoutAfterSwitch;
    int newLayoutFrames = 0;
    Time connectedAt = LinkEngine::Never;
    QList<Time> connectedTimes;
    QList<QList<Time>> answerTimes;
    QList<Time> emptyWakeUps;
    QList<Time> spins; // where the engine asked to be woken at once, again and again
    struct HandedOver
    {
        int window;
        Time at;
        Time answered = LinkEngine::Never;
        int copies = 0; // written
    };
    QList<HandedOver> handedOver;

private:
    struct Queued
    {
        QByteArray frame;
        QString window;
        quint64 ticket;
    };
    struct Asked
    {
        QByteArray frame;
        Time at;
        quint64 ticket;
    };

    void handOver(int w)
    {
        handOverAt[w] = LinkEngine::Never;
        const int requests = w == 0 && s.monitorRequests >= 0 ? s.monitorRequests : s.requests;
        if (nextOf[w] >= requests || closed.contains(w))
            return;
        const int n = nextOf[w]++;
        const quint16 address = quint16((w == 0 ? 0x2100 : 0x2200) + (s.pollCycle > 0 ? n % s.pollCycle : n));
        const QByteArray frame = readRequest(address, s.registers);
        asked[w] = {frame, now, ++tickets};
        handedOver.append({w, now});
        queue.append({frame, windows[w], tickets});
        ++activity;
    }

    // As the supervision does: a lost run is reported once a failure episode and the link
    // started again at the next look.
    void endRun(bool lostOrFailed)
    {
        runEnds.append(now);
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
            restartAt = now + ms(Times.watchIntervalMs);
        } else {
            restartAt = now;
        }
    }

    void timedEvents()
    {
        for (int w = 0; w < windows.size(); ++w)
            if (handOverAt[w] <= now)
                handOver(w);
        for (int m = motionsGiven; m < s.motions.size() && now >= ms(s.motions.at(m).first); m = ++motionsGiven) {
            ++activity;
            trace("motion", QByteArray::number(s.motions.at(m).second, 16) + (engine.captureFillsLine(now) ? " full" : " room"));
            engine.takeMotion({writeSingleRequest(MotionCommand::InputWordRegister, s.motions.at(m).second)},
                              QStringLiteral("Trial Run"), quint64(1000 + m), ms(s.motions.at(m).first), now);
        }
        if (s.configAtMs >= 0 && !configGiven && now >= ms(s.configAtMs)) {
            configGiven = true;
            ++activity;
            engine.setScopeRunning(true, now);
            engine.takeScopeFrame(s.wide ? WideConfig : Config);
        }
        if (s.switchAtMs >= 0 && !switchGiven && now >= ms(s.switchAtMs)) {
            switchGiven = true;
            ++activity;
            engine.takeScopeFrame(OtherConfig);
        }
        if (s.stopAtMs >= 0 && !stopGiven && now >= ms(s.stopAtMs)) {
            stopGiven = true;
            ++activity;
            // As the scope's Stop does: it reports that it stopped, then hands its stop frame over.
            engine.setScopeRunning(false, now);
            engine.scopeStopped();
            engine.takeStopFrame();
        }
        if (s.rerunAtMs >= 0 && !rerunGiven && now >= ms(s.rerunAtMs)) {
            rerunGiven = true;
            ++activity;
            engine.setScopeRunning(true, now);
            engine.takeScopeFrame(s.wide ? WideConfig : Config);
        }
        if (s.withdrawAtMs >= 0 && !withdrawGiven && now >= ms(s.withdrawAtMs)) {
            withdrawGiven = true;
            ++activity;
            // As a window does that closes, or gives up waiting for one request.
            const int w = s.withdrawWindow;
            const QByteArray frame = s.withdrawAll ? QByteArray() : asked[w].frame;
            if (s.withdrawByTicket)
                engine.withdrawTicket(asked[w].ticket, now);
            else
                engine.withdraw(windows[w], frame, now);
            queue.erase(std::remove_if(queue.begin(), queue.end(),
                                       [&](const Queued &q) { return q.window == windows[w] && (frame.isEmpty() || q.frame == frame); }),
                        queue.end());
            if (s.withdrawAll)
                closed.insert(w);
            else
                handOverAt[w] = now;
            asked[w] = {QByteArray(), now, 0};
        }
        if (s.restartAtMs >= 0 && !restartGiven && now >= ms(s.restartAtMs) && !engine.runEnded()) {
            restartGiven = true;
            ++activity;
            endRun(false);
        }
    }

    // Whether `reply` answers the window's request in flight: its register's tag, and for
    // a live value a reply the drive gave to a write of it since it was handed over.
    QString misfit(const LinkEngine::Event &event, int w) const
    {
        if (event.window != windows[w] || closed.contains(w))
            return QStringLiteral("window");
        const QByteArray &reply = event.bytes;
        const int count = s.registers;
        if (reply.size() != 5 + 2 * count || quint8(reply.at(1)) != 0x03 || quint8(reply.at(2)) != 2 * count)
            return QStringLiteral("shape %1").arg(QString::fromLatin1(reply.toHex()));
        const quint16 first = quint16(quint8(reply.at(3)) << 8 | quint8(reply.at(4)));
        if (count == 1 ? quint8(reply.at(3)) != registerTag(event.address) : first != event.address)
            return QStringLiteral("value %1").arg(QString::fromLatin1(reply.toHex()));
        if (asked[w].frame.isEmpty() || requestRegister(asked[w].frame) != event.address)
            return QStringLiteral("not asked");
        const auto repliedTo = drive.repliedTo.constFind(reply);
        if (repliedTo != drive.repliedTo.constEnd() && *repliedTo < asked[w].at)
            return QStringLiteral("an earlier request's copy");
        return QString();
    }

    void handle(const QList<LinkEngine::Event> &events)
    {
        for (const LinkEngine::Event &event : events) {
            if (event.kind != LinkEngine::Event::Online)
                ++activity;
            switch (event.kind) {
            case LinkEngine::Event::Answer: {
                if (event.address == MotionCommand::InputWordRegister) {
                    // The echo of a motion command: the Trial Run's reads go on beside it.
                    trace("motion answered", event.bytes.toHex());
                    break;
                }
                ++answers;
                trace("answer", QByteArray::number(event.address, 16) + ' ' + event.window.toLatin1() + ' ' + event.bytes.toHex());
                const int w = event.address >= 0x2200 ? 1 : 0;
                const QString why = misfit(event, w);
                if (!why.isEmpty())
                    (repeatsSeenAt == LinkEngine::Never ? wrongBefore : wrong)
                        .append(QStringLiteral("%1 at %2 ms (%3)").arg(event.address, 0, 16).arg(now.count() / 1000.0).arg(why));
                answerTimes[w].append(now);
                if (HandedOver *request = inFlight(w))
                    request->answered = now;
                asked[w] = {QByteArray(), now, 0};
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
                    scopeFrameTimes.append(now);
                    // Once the scope decodes under the new channel map, only its frames may come.
                    if (switchGiven) {
                        if (streamFrameTrailer(frame, streamChannelTypes(OtherConfig), true) < 0)
                            oldLayoutAfterSwitch.append(frame.toHex());
                        else
                            ++newLayoutFrames;
                    }
                    at += std::max(length, 1);
                }
                break;
            case LinkEngine::Event::MotionVoid:
                motionsVoid.append(event.ticket - 1000);
                break;
            case LinkEngine::Event::MotionStopLate:
                trace("stop late", QByteArray::number(event.ticket - 1000));
                motionsLate.append(event.ticket - 1000);
                break;
            case LinkEngine::Event::MotionStopReached:
                break;
            case LinkEngine::Event::CaptureEnded:
                trace("capture ended", QByteArray());
                captureEndedAt = now;
                // As the program's scope does: it stops.
                engine.setScopeRunning(false, now);
                engine.scopeStopped();
                engine.takeStopFrame();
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
                if (event.kind == LinkEngine::Event::LinkLost)
                    lossTimes.append(now);
                trace("lost", event.kind == LinkEngine::Event::LinkLost ? "link" : "probe");
                break;
            case LinkEngine::Event::Connected:
                linkFailed = false;
                connectedTimes.append(now);
                if (connectedAt == LinkEngine::Never)
                    connectedAt = now;
                break;
            case LinkEngine::Event::Online:
                break;
            }
        }
    }

    HandedOver *inFlight(int w)
    {
        for (int i = handedOver.size() - 1; i >= 0; --i)
            if (handedOver[i].window == w)
                return handedOver[i].answered == LinkEngine::Never ? &handedOver[i] : nullptr;
        return nullptr;
    }

    void countCopy(int w)
    {
        if (HandedOver *request = inFlight(w))
            ++request->copies;
    }

    QStringList windows;
    QList<int> nextOf;
    QList<Time> handOverAt;
    QList<Asked> asked; // each window's request in flight, and when it was handed over
    QSet<int> closed;
    QList<Queued> queue;
    QByteArray pending;
    bool linkFailed = false;
    Time restartAt = LinkEngine::Never;
    int activity = 0;
    bool configGiven = false;
    bool switchGiven = false;
    bool stopGiven = false;
    bool rerunGiven = false;
    bool withdrawGiven = false;
    quint64 tickets = 0;
    bool restartGiven = false;
    bool noiseSent = false;
};

} // namespace LinkBench
