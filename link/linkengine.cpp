#include "linkengine.h"

#include "modbusframe.h"

#include <algorithm>

namespace {

// Modbus RTU's silence between frames: 3.5 characters of 11 bits, and a fixed 1.75 ms
// above 19200 baud.
constexpr int FixedGapAboveBaud = 19200;
constexpr qint64 FixedInterFrameGapUs = 1750;
// The drive's frames end with a CRC or with nothing; a checksum of another size is taken
// only once the drive has shown it twice in a row.
constexpr int LongestTrailerOnTrust = 4;
constexpr int TrailerConfirmations = 2;
constexpr int ChecksumPassesToTrust = 4;
constexpr int ChecksumFailuresToForget = 8;
constexpr quint8 ExceptionFlag = 0x80;

const QByteArray &stopFrame()
{
    static const QByteArray frame = QByteArray::fromHex(ScopeStopFrame);
    return frame;
}

} // namespace

void LinkEngine::startRun(const Setup &newSetup, Time now)
{
    setup = newSetup;
    events.clear();
    ended = false;
    probing = true;
    request = Ticket();
    request.frame = QByteArray::fromHex(ProbeFrame);
    request.probe = true;
    config = Ticket();
    answered.clear();
    owed = 0;
    holding = false;
    longestLag = Time::zero();
    quietUntil = now;
    repeats = false;
    repeatLag = Time::zero();
    streamAsked = false;
    configSinceStop = false;
    stopPending = false;
    strayStream = false;
    strayReported = false;
    lastStopWrite = -Never;
    lastStream = now;
    previousKnown = false;
    trailer = -1;
    trailerCandidate = -1;
    trailerSeen = 0;
    checksummed = false;
    checksumPasses = 0;
    checksumFailures = 0;
    carried.clear();
    streamOnlyBytes = 0;
    replyIncomplete = false;
    lastReception = -Never;
}

std::optional<LinkEngine::Request> LinkEngine::endRun()
{
    ended = true;
    // The probe is the link's own, and a frame that used up its writes would only lose
    // the next run too.
    if (request.isEmpty() || request.probe || request.unanswered >= setup.times.lostAfterTimeouts)
        return std::nullopt;
    const Request back{request.frame, request.window};
    request = Ticket();
    return back;
}

bool LinkEngine::wantsRequest() const
{
    return !ended && (request.isEmpty() || (request.probe && request.copies == 0));
}

void LinkEngine::takeRequest(const QByteArray &frame, const QString &window)
{
    request = Ticket();
    request.frame = frame;
    request.window = window;
    request.address = requestRegister(frame);
}

void LinkEngine::takeScopeFrame(const QByteArray &frame)
{
    config = Ticket();
    config.frame = frame;
}

void LinkEngine::takeStopFrame()
{
    stopPending = true;
    dataSinceStopPending = false;
}

void LinkEngine::scopeStopped()
{
    config = Ticket();
    streamAsked = false;
}

void LinkEngine::setScopeRunning(bool running, Time now)
{
    if (running && !scopeRunning)
        lastStream = now;
    scopeRunning = running;
}

QList<LinkEngine::Event> LinkEngine::takeEvents()
{
    QList<Event> taken;
    taken.swap(events);
    return taken;
}

LinkEngine::Time LinkEngine::passWait() const
{
    return ms(setup.baudRate == UsbBaudRate ? setup.times.usbWaitMs : setup.times.rs485WaitMs);
}

LinkEngine::Time LinkEngine::waitAfter(const Ticket &ticket) const
{
    if (&ticket == &config)
        return ms(setup.times.scopeWaitMs);
    return ticket.copies <= 1 ? ms(setup.times.firstWaitMs) : passWait();
}

// When the request in flight is written again or given up; a reply being joined gets
// the gap a split reply may have.
LinkEngine::Time LinkEngine::requestDue() const
{
    Time due = request.lastWrite + waitAfter(request);
    if (replyIncomplete && !carried.isEmpty())
        due = std::max(due, lastReception + ms(setup.times.joinGapMs));
    return due;
}

LinkEngine::Time LinkEngine::holdEnd() const
{
    const Time quietFrom = std::max(lastCopyWrite + longestLag, lastNoise);
    const Time bound = holdStart + passWait() * setup.times.lostAfterTimeouts;
    return std::min(quietFrom + ms(setup.times.firstWaitMs), bound);
}

LinkEngine::Time LinkEngine::repeatQuiet() const
{
    return std::clamp(2 * repeatLag, ms(setup.times.repeatQuietMinMs), ms(setup.times.firstWaitMs));
}

LinkEngine::Time LinkEngine::interFrameGap() const
{
    if (setup.baudRate == UsbBaudRate)
        return Time::zero();
    if (setup.baudRate > FixedGapAboveBaud)
        return Time(FixedInterFrameGapUs);
    return Time(qint64((3.5 * 11 * 1000000 + setup.baudRate - 1) / setup.baudRate));
}

LinkEngine::Time LinkEngine::gapEnd() const
{
    return lastReception == -Never ? -Never : lastReception + interFrameGap();
}

// A written request whose answer is awaited; while a configuration is in flight the
// request waits for it and is neither written again nor given up.
bool LinkEngine::requestAwaited() const
{
    return !request.isEmpty() && request.copies > 0 && config.isEmpty();
}

bool LinkEngine::replyDue(Time now) const
{
    return requestAwaited() && now < requestDue();
}

int LinkEngine::writeLimit(const Ticket &ticket) const
{
    return ticket.probe ? setup.times.probeTries : setup.times.lostAfterTimeouts;
}

// Judging a whole frame learns its trailer and CRC, so the rules hold on to the engine.
StreamRules LinkEngine::streamRules()
{
    StreamRules rules;
    rules.expected = streamExpected();
    rules.fits = [this](const QByteArray &frame, bool whole) { return acceptsStreamFrame(frame, whole); };
    return rules;
}

bool LinkEngine::streamExpected() const
{
    return scopeRunning || streamAsked || !config.isEmpty();
}

// The scope's stop frame goes once data has come, as ever; and a configuration written
// in this run is followed by a stop frame once the scope has stopped, whatever came.
bool LinkEngine::stopOwed() const
{
    return (stopPending && (dataSinceStopPending || configSinceStop)) || (configSinceStop && !streamAsked && !scopeRunning);
}

bool LinkEngine::stopWanted() const
{
    return stopOwed() || strayStream;
}

// A stream nobody asked for is told to stop at most so often.
LinkEngine::Time LinkEngine::stopAllowedFrom() const
{
    return stopOwed() ? -Never : lastStopWrite + ms(setup.times.strayStopEveryMs);
}

bool LinkEngine::idle() const
{
    return request.isEmpty() && config.isEmpty() && !holding;
}

void LinkEngine::advance(Time now)
{
    if (ended)
        return;
    // An incomplete frame that gets no byte for the join gap is not one: cut again from
    // its next byte.
    while (!carried.isEmpty() && now >= lastReception + ms(setup.times.joinGapMs)) {
        carried.remove(0, 1);
        streamOnlyBytes = std::max(0, streamOnlyBytes - 1);
        cut(lastReception);
    }
    if (holding && (owed == 0 || now >= holdEnd()))
        holding = false;

    if (requestAwaited() && request.unanswered >= writeLimit(request) && now >= requestDue()) {
        lose(request.probe ? Event::ProbeFailed : Event::LinkLost);
        return;
    }
    if (!config.isEmpty() && config.unanswered >= writeLimit(config) && now >= config.lastWrite + waitAfter(config)) {
        lose(Event::LinkLost);
        return;
    }
    if (scopeRunning && !probing && now >= lastStream + passWait() * setup.times.lostAfterTimeouts) {
        lose(Event::LinkLost);
        return;
    }
}

std::optional<LinkEngine::Write> LinkEngine::nextWrite(Time now)
{
    if (ended || now < gapEnd())
        return std::nullopt;

    if (stopWanted() && !replyDue(now) && now >= stopAllowedFrom()) {
        stopPending = false;
        strayStream = false;
        configSinceStop = false;
        lastStopWrite = now;
        return Write{stopFrame(), false, true};
    }

    if (!config.isEmpty() && config.unanswered < writeLimit(config)
        && (config.copies == 0 || now >= config.lastWrite + waitAfter(config))) {
        if (config.copies == 0) {
            if (typesKnown) {
                previousTypes = types;
                previousKnown = true;
            }
            types = streamChannelTypes(config.frame);
            typesKnown = true;
        }
        ++config.copies;
        ++config.unanswered;
        config.lastWrite = now;
        streamAsked = true;
        configSinceStop = true;
        return Write{config.frame, linkFailed, false};
    }
    if (!config.isEmpty() || request.isEmpty())
        return std::nullopt;

    if (request.copies == 0) {
        if (holding || now < quietUntil)
            return std::nullopt;
        flushBeforeRequest(now);
    } else if (now < requestDue() || request.unanswered >= writeLimit(request)) {
        return std::nullopt;
    }
    if (request.copies++ == 0)
        request.firstWrite = now;
    ++request.unanswered;
    request.lastWrite = now;
    return Write{request.frame, linkFailed, false};
}

LinkEngine::Time LinkEngine::deadline() const
{
    if (ended)
        return Never;
    Time next = Never;
    const auto consider = [&next](Time t) { next = std::min(next, t); };

    if (!carried.isEmpty())
        consider(lastReception + ms(setup.times.joinGapMs));
    if (holding)
        consider(holdEnd());
    if (!config.isEmpty())
        consider(config.copies == 0 ? -Never : config.lastWrite + waitAfter(config));
    else if (!request.isEmpty())
        consider(request.copies == 0 ? std::max(quietUntil, holding ? holdEnd() : -Never) : requestDue());
    if (stopWanted())
        consider(std::max(stopAllowedFrom(), requestAwaited() ? requestDue() : -Never));
    if (scopeRunning && !probing)
        consider(lastStream + passWait() * setup.times.lostAfterTimeouts);
    // Whatever is due must also wait for the line's silence.
    if (next != Never)
        next = std::max(next, gapEnd());
    return next;
}

void LinkEngine::received(const QByteArray &bytes, Time now)
{
    if (ended || bytes.isEmpty())
        return;
    carried += bytes;
    lastReception = now;
    dataSinceStopPending = true;
    cut(now);
    events.append({Event::Online, {}, {}, 0, 0});
}

void LinkEngine::cut(Time now)
{
    // The request in flight first, then the one answered last (its owed replies and
    // repeats), then the configuration (its refusal).
    QList<QByteArray> awaited;
    // Its reply is awaited also while a configuration holds it back.
    awaited.append(!request.isEmpty() && request.copies > 0 ? request.frame : QByteArray());
    const bool answeredAwaited = !answered.isEmpty()
        && (holding || now - answerAt <= ms(setup.times.firstWaitMs) || repeats);
    awaited.append(answeredAwaited ? answered : QByteArray());
    awaited.append(!config.isEmpty() && config.copies > 0 ? config.frame : QByteArray());

    StreamRules rules = streamRules();
    rules.streamOnlyBytes = streamOnlyBytes;

    const int before = carried.size();
    const CutResult result = cutReceived(carried, awaited, rules);
    streamOnlyBytes = std::max(0, streamOnlyBytes - (before - carried.size()));
    replyIncomplete = result.replyIncomplete;

    QByteArray frames;
    for (const ReceivedPiece &piece : result.pieces) {
        switch (piece.kind) {
        case ReceivedPiece::StreamFrame:
            frames += piece.bytes;
            break;
        case ReceivedPiece::Dropped:
            lastNoise = now;
            break;
        case ReceivedPiece::StrayHead:
            lastNoise = now;
            strayStream = true;
            if (!strayReported) {
                // The first of a run is a stream an earlier session left running: the
                // scope learns of it, empty.
                strayReported = true;
                events.append({Event::StreamBlock, {}, {}, 0, 0});
            }
            break;
        case ReceivedPiece::Reply:
            // One read may hold a request's answer and the replies owed to its copies.
            if (piece.request == 0 && !request.isEmpty()) {
                answer(piece.bytes, now);
            } else if (piece.request <= 1) {
                otherReply(now);
            } else if (!config.isEmpty()) {
                events.append({Event::ScopeRefused, {}, {}, 0, quint8(piece.bytes.at(2))});
                config = Ticket();
                streamAsked = scopeRunning;
            }
            break;
        }
    }
    if (!frames.isEmpty())
        streamFrames(frames, now);
}

void LinkEngine::answer(const QByteArray &reply, Time now)
{
    const Ticket ticket = request;
    request = Ticket();
    connected();
    if (!ticket.probe)
        events.append({Event::Answer, reply, ticket.window, ticket.address, 0});
    // Which copy was answered is not known: the lag counted from the first is the one a
    // drive that answers its requests one after the other may show.
    longestLag = std::max(longestLag, now - ticket.firstWrite);
    answered = ticket.frame;
    answerAt = now;
    owed = ticket.copies - 1;
    holding = owed > 0;
    holdStart = now;
    lastCopyWrite = ticket.lastWrite;
    lastNoise = now;
    // After the probe the line stays quiet for a first wait, so a drive that repeats its
    // replies shows it before any window's answer can be taken for a repeat.
    if (ticket.probe)
        quietUntil = std::max(quietUntil, now + ms(setup.times.probeQuietMs));
    if (repeats)
        quietUntil = std::max(quietUntil, now + repeatQuiet());
}

// A reply in the shape of the request answered last: owed to one of its copies, or a sign
// that the drive sends some replies twice.
void LinkEngine::otherReply(Time now)
{
    lastNoise = now;
    if (owed > 0) {
        if (--owed == 0) {
            longestLag = std::max(longestLag, now - lastCopyWrite);
            holding = false;
            if (repeats)
                quietUntil = std::max(quietUntil, now + repeatQuiet());
        }
        return;
    }
    // A second reply to a request written once: the drive repeats itself, whichever of
    // the two was the repeat.
    if (now - answerAt <= ms(setup.times.firstWaitMs)) {
        repeats = true;
        repeatLag = std::max(repeatLag, now - answerAt);
        quietUntil = std::max(quietUntil, now + repeatQuiet());
    }
}

void LinkEngine::streamFrames(const QByteArray &frames, Time now)
{
    lastStream = now;
    connected();
    if (!config.isEmpty()) {
        // The stream is the configuration's answer; the request it held back starts its
        // count again.
        config = Ticket();
        request.unanswered = 0;
    }
    events.append({Event::StreamBlock, frames, {}, 0, 0});
}

bool LinkEngine::acceptsStreamFrame(const QByteArray &bytes, bool whole)
{
    if (!typesKnown)
        return true;
    int walked = streamFrameTrailer(bytes, types, whole);
    bool underPrevious = false;
    if (walked < 0 && previousKnown) {
        walked = streamFrameTrailer(bytes, previousTypes, whole);
        underPrevious = walked >= 0;
    }
    if (walked < 0)
        return false;
    if (!whole)
        return true;
    if (!trailerFits(walked) || !checksumFits(bytes, walked))
        return false;
    // The drive has taken the new configuration: frames of the old one are over.
    if (!underPrevious)
        previousKnown = false;
    return true;
}

bool LinkEngine::trailerFits(int trailing)
{
    if (trailer >= 0)
        return trailing == trailer;
    if (trailing > LongestTrailerOnTrust)
        return false;
    if (trailing == trailerCandidate) {
        if (++trailerSeen >= TrailerConfirmations)
            trailer = trailing;
    } else {
        trailerCandidate = trailing;
        trailerSeen = 1;
    }
    return true;
}

bool LinkEngine::checksumFits(const QByteArray &frame, int trailing)
{
    const bool good = trailing >= 2 && hasValidCrc(frame);
    if (checksummed) {
        if (good) {
            checksumFailures = 0;
            return true;
        }
        if (++checksumFailures >= ChecksumFailuresToForget) {
            checksummed = false;
            checksumPasses = 0;
        }
        return false;
    }
    checksumPasses = good ? checksumPasses + 1 : 0;
    if (checksumPasses >= ChecksumPassesToTrust) {
        checksummed = true;
        checksumFailures = 0;
    }
    return true;
}

// Just before a new request is written, nothing read so far can be its answer: whole
// stream frames go to the scope, replies and noise are dropped, and a head kept may only
// become a stream frame.
void LinkEngine::flushBeforeRequest(Time now)
{
    if (carried.isEmpty())
        return;
    const CutResult result = cutReceived(carried, {}, streamRules());
    QByteArray frames;
    for (const ReceivedPiece &piece : result.pieces) {
        if (piece.kind == ReceivedPiece::StreamFrame)
            frames += piece.bytes;
        else if (piece.kind == ReceivedPiece::StrayHead)
            strayStream = true;
    }
    if (!frames.isEmpty())
        streamFrames(frames, now);
    streamOnlyBytes = carried.size();
    replyIncomplete = false;
}

void LinkEngine::connected()
{
    if (probing || linkFailed)
        events.append({Event::Connected, {}, {}, 0, 0});
    probing = false;
    linkFailed = false;
}

void LinkEngine::lose(Event::Kind kind)
{
    ended = true;
    events.append({kind, {}, {}, 0, 0});
}
