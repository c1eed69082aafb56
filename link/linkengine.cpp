#include "linkengine.h"

#include "modbusframe.h"

#include <algorithm>

namespace {

// Modbus RTU's silence between frames: 3.5 characters of 11 bits, and a fixed 1.75 ms
// above 19200 baud.
constexpr int FixedGapAboveBaud = 19200;
constexpr qint64 FixedInterFrameGapUs = 1750;
// The link's own frames and the replies it waits for are counted at 11 bits a character
// (8N1 sends 10): a margin for adapters that leave a little space between characters.
constexpr int BitsPerCharacter = 11;
// A request unanswered through this many runs that lost the link is given up.
constexpr int LostRunsToDrop = 3;
// The first answers of a run are each followed by a short quiet, so a drive that starts
// repeating its replies shows it before a repeat can be taken for an answer.
constexpr int QuietFirstAnswers = 8;
constexpr int RecentValues = 8;

} // namespace

void LinkEngine::Recent::add(Time value)
{
    values.append(value);
    while (values.size() > RecentValues)
        values.removeFirst();
}

LinkEngine::Time LinkEngine::Recent::largest() const
{
    return values.isEmpty() ? Time::zero() : *std::max_element(values.begin(), values.end());
}

void LinkEngine::startRun(const Setup &newSetup, Time now)
{
    // A copy: the times a run works by do not change under it.
    setup = newSetup;
    events.clear();
    ended = false;
    lostRun = false;
    settling = true;
    runStart = now;
    probing = true;
    drainDone = false;
    request = Ticket();
    request.frame = QByteArray::fromHex(ProbeFrame);
    request.probe = true;
    config = Ticket();
    answered.clear();
    answeredReply.clear();
    earlierOwed.clear();
    answeredWriteEnds.clear();
    owedServed = 0;
    owed = 0;
    holding = false;
    lastArrival = now;
    lastNoise = -Never;
    serveTimes = Recent();
    quietUntil = now;
    answersThisRun = 0;
    repeats = false;
    repeatLags = Recent();
    recentReplies.clear();
    ownLineEnd = -Never;
    stops.restart();
    stopWaitFrom = Never;
    configWaitFrom = Never;
    lastStopWrite = -Never;
    lastStream = now;
    judge.restart();
    carried.clear();
    streamOnlyBytes = 0;
    replyIncomplete = false;
    lastReception = -Never;
    arrivingUntil = -Never;
    frameArriving = false;
    lineFull = false;
    lastFrameEnd = -Never;
    frameEndDue = -Never;
    lastFrameStart = -Never;
    framePeriod = Time::zero();
    frameTime = Time::zero();
}

std::optional<LinkEngine::Request> LinkEngine::endRun()
{
    ended = true;
    std::optional<Request> dropped;
    if (!request.isEmpty() && !request.probe) {
        Ticket back = request;
        if (back.copies > 0) {
            back.owedFromLastRun += std::max(0, back.copies - back.spoiled);
            if (lostRun)
                ++back.lostRuns;
        }
        back.copies = 0;
        back.unanswered = 0;
        back.spoiled = 0;
        back.writeEnds.clear();
        back.gapWaitFrom = Never;
        if (back.lostRuns >= LostRunsToDrop)
            dropped = Request{back.frame, back.window};
        else
            putBack = back;
    }
    request = Ticket();
    return dropped;
}

bool LinkEngine::wantsRequest() const
{
    return !ended && !probing && request.isEmpty() && putBack.isEmpty();
}

void LinkEngine::takeRequest(const QByteArray &frame, const QString &window, quint64 ticket)
{
    request = Ticket();
    request.frame = frame;
    request.window = window;
    request.ticket = ticket;
    request.address = requestRegister(frame);
}

void LinkEngine::takeScopeFrame(const QByteArray &frame)
{
    config = Ticket();
    config.frame = frame;
    configWaitFrom = Never;
    // The scope decodes under the new channel map from now on: frames of the old layout
    // are still cut whole, but never handed over.
    judge.setLayout(streamChannelTypes(frame));
}

void LinkEngine::takeStopFrame()
{
    stops.stopHanded();
}

void LinkEngine::scopeStopped()
{
    config = Ticket();
    stops.scopeStopped();
}

void LinkEngine::setScopeRunning(bool running, Time now)
{
    if (running && !stops.scopeRunning())
        lastStream = now;
    stops.setRunning(running);
}

void LinkEngine::withdraw(const QString &window, const QByteArray &frame, Time now)
{
    const auto matches = [&](const Ticket &ticket) {
        return !ticket.isEmpty() && !ticket.probe && ticket.window == window && (frame.isEmpty() || ticket.frame == frame);
    };
    if (matches(putBack))
        putBack = Ticket();
    if (matches(request)) {
        const Ticket gone = request;
        request = Ticket();
        // Replies to its copies may still come: they are owed, not anybody's answer.
        if (gone.copies > 0)
            retire(gone, QByteArray(), gone.copies - gone.spoiled, now);
    }
}

// The engine holds one window request at a time, in flight or put back for the next run,
// so the ticket names at most one, which goes as withdraw() drops it.
void LinkEngine::withdrawTicket(quint64 ticket, Time now)
{
    for (const Ticket *held : {&putBack, &request}) {
        if (ticket != 0 && !held->isEmpty() && !held->probe && held->ticket == ticket) {
            const QString window = held->window;
            const QByteArray frame = held->frame;
            withdraw(window, frame, now);
            return;
        }
    }
}

QList<LinkEngine::Event> LinkEngine::takeEvents()
{
    QList<Event> taken;
    taken.swap(events);
    return taken;
}

LinkEngine::Time LinkEngine::onLine(int bytes) const
{
    if (!rs485())
        return Time::zero();
    return Time((qint64(bytes) * BitsPerCharacter * 1000000 + setup.baudRate - 1) / setup.baudRate);
}

// The drive's frames at the 10 bits a character they take on an 8N1 line.
LinkEngine::Time LinkEngine::onWire(int bytes) const
{
    return Time(onLine(bytes).count() * 10 / BitsPerCharacter);
}

LinkEngine::Time LinkEngine::passWait() const
{
    return ms(rs485() ? setup.times.rs485WaitMs : setup.times.usbWaitMs);
}

LinkEngine::Time LinkEngine::interFrameGap() const
{
    if (!rs485())
        return Time::zero();
    if (setup.baudRate > FixedGapAboveBaud)
        return Time(FixedInterFrameGapUs);
    return Time(qint64((3.5 * BitsPerCharacter * 1000000 + setup.baudRate - 1) / setup.baudRate));
}

// The silence after the last frame on the line, the drive's or the link's own; a stream
// frame still arriving keeps the line busy until its last byte is due.
LinkEngine::Time LinkEngine::gapEnd() const
{
    const Time last = std::max({lastReception, ownLineEnd, arrivingUntil});
    if (last == -Never)
        return -Never;
    const Time silence = lineFull ? std::max(interFrameGap(), ms(setup.times.joinGapMs)) : interFrameGap();
    return std::max(last + interFrameGap(), lastReception + silence);
}

// What arrives first in a run is cut and thrown away until the line has been quiet for
// a first wait, at most for as long as the probe is given.
LinkEngine::Time LinkEngine::settleEnd() const
{
    const Time quiet = std::max(runStart, lastReception) + ms(setup.times.settleQuietMs);
    return std::min(quiet, runStart + ms(setup.times.settleQuietMs) * setup.times.probeTries);
}

// When the request in flight is written again or given up. On RS-485 the wait begins
// when the frame has left the line and leaves room for the reply to come whole; a reply
// being joined gets the gap a split reply may have.
LinkEngine::Time LinkEngine::requestDue() const
{
    const bool first = request.copies <= 1 || request.probe;
    // A copy written while the drive still serves the last only lengthens its queue: the
    // waits are never shorter than the drive has lately taken to serve a frame.
    Time wait = std::max(first ? ms(setup.times.firstWaitMs) : passWait(), request.probe ? Time::zero() : serveTimes.largest());
    Time from = request.lastWrite;
    if (rs485()) {
        from = request.writeEnds.isEmpty() ? request.lastWrite : request.writeEnds.last();
        wait += interFrameGap() + onLine(replyLength(request.frame));
    }
    Time due = from + wait;
    // The drive answers once a stream frame that took the line after the request has ended.
    const Time streamEnd = std::max(lastFrameEnd, frameArriving ? frameEndDue : -Never);
    if (rs485() && streamEnd > from)
        due = std::max(due, streamEnd + interFrameGap() + onLine(replyLength(request.frame)) + passWait());
    if (replyIncomplete && !carried.isEmpty())
        due = std::max(due, lastReception + ms(setup.times.joinGapMs));
    return due;
}

// A configuration is written again after a scope wait over "USB"; on RS-485 only once the
// line has been silent for the gap and a first wait, so a rewrite never runs into a frame
// still arriving.
LinkEngine::Time LinkEngine::configDue() const
{
    if (!rs485())
        return config.lastWrite + ms(setup.times.scopeWaitMs);
    const Time from = std::max({config.lastWrite + onLine(config.frame.size()), lastReception, ownLineEnd});
    return from + interFrameGap() + ms(setup.times.firstWaitMs);
}

// While replies are owed to the copies of the request answered last, the next request
// waits until they have come, or the line has been quiet for as long as the drive has
// taken to serve a frame.
LinkEngine::Time LinkEngine::holdEnd() const
{
    const Time quiet = std::max(ms(setup.times.firstWaitMs), serveTimes.largest());
    return std::min(std::max(lastArrival, lastNoise) + quiet, holdStart + lossBound());
}

// Replies still owed once the hold has ended go to their request, not to the next one,
// for as long as the drive would take to serve them at its pace.
LinkEngine::Time LinkEngine::owedUntil() const
{
    const Time pace = std::max(ms(setup.times.firstWaitMs), serveTimes.largest());
    return std::max(holdStart + lossBound(), lastArrival + pace * (owed + 1));
}

const QByteArray &LinkEngine::scopeStopFrame()
{
    static const QByteArray frame = QByteArray::fromHex(ScopeStopFrame);
    return frame;
}

// Once the drive was seen repeating a reply, the line is kept quiet after every answer,
// long enough for the repeats it has shown lately.
void LinkEngine::keepRepeatQuiet(Time now)
{
    if (repeats)
        quietUntil = std::max(quietUntil, now + repeatQuiet());
}

LinkEngine::Time LinkEngine::repeatQuiet() const
{
    const Time floor = ms(setup.times.repeatQuietMinMs);
    return std::clamp(2 * repeatLags.largest(), floor, std::max(floor, ms(setup.times.firstWaitMs)));
}

bool LinkEngine::requestWritten() const
{
    return !request.isEmpty() && request.copies > 0;
}

// A written request whose answer is awaited; while a configuration is in flight the
// request waits for it and is neither written again nor given up.
bool LinkEngine::requestAwaited() const
{
    return requestWritten() && (config.isEmpty() || request.probe);
}

// The request's reply may still be on its way: nothing of the link's own may go out.
bool LinkEngine::replyDue(Time now) const
{
    return requestWritten() && now < requestDue();
}

bool LinkEngine::requestWriteDue(Time now) const
{
    if (request.isEmpty() || (!config.isEmpty() && !request.probe) || settling)
        return false;
    if (request.copies == 0)
        return !holding && now >= quietUntil;
    return now >= requestDue() && request.unanswered < writeLimit(request);
}

bool LinkEngine::configWriteDue(Time now) const
{
    // Nothing goes before the probe.
    if (config.isEmpty() || settling || request.probe || config.unanswered >= writeLimit(config) || replyDue(now))
        return false;
    return config.copies == 0 || now >= configDue();
}

// A frame that finds no silence on the line counts a pass as unanswered only where the
// line has no business being busy: no stream is asked for, or the stop frame went out.
bool LinkEngine::passWithoutGapCounts() const
{
    return !streamExpected() || stops.sentSinceConfiguration();
}

int LinkEngine::writeLimit(const Ticket &ticket) const
{
    return ticket.probe ? setup.times.probeTries : setup.times.lostAfterTimeouts;
}

// Judging a whole frame learns its trailer and CRC, so the rules hold on to the engine.
StreamRules LinkEngine::streamRules(bool lineEnded)
{
    StreamRules rules;
    rules.expected = streamExpected();
    rules.fits = [this](const QByteArray &frame, bool whole) { return judge.accepts(frame, whole); };
    rules.lineUp = judge.lineUpNeeded();
    rules.lineEnded = lineEnded;
    return rules;
}

bool LinkEngine::streamExpected() const
{
    return stops.streamExpected(!config.isEmpty());
}

// A stream nobody asked for is told to stop at most so often.
LinkEngine::Time LinkEngine::stopAllowedFrom() const
{
    return stops.owed() ? -Never : lastStopWrite + ms(setup.times.strayStopEveryMs);
}

// A stop frame that has waited a pass for the line's silence goes anyway: the stream it
// stops is what keeps the line busy.
bool LinkEngine::stopForcedAt(Time now) const
{
    return stopWaitFrom != Never && now >= stopWaitFrom + passWait();
}

bool LinkEngine::idle() const
{
    return !settling && request.isEmpty() && config.isEmpty() && !holding && putBack.isEmpty();
}

void LinkEngine::countPassesWithoutGap(Ticket &ticket, bool waiting, Time now)
{
    if (!waiting || !passWithoutGapCounts()) {
        ticket.gapWaitFrom = Never;
        return;
    }
    if (ticket.gapWaitFrom == Never)
        ticket.gapWaitFrom = now;
    while (now >= ticket.gapWaitFrom + passWait()) {
        ++ticket.unanswered;
        ticket.gapWaitFrom += passWait();
    }
}

void LinkEngine::advance(Time now)
{
    if (ended)
        return;
    // An incomplete frame that gets no byte for the join gap is not one: a frame waiting
    // for what follows it is taken now, anything else is cut again from its next byte.
    if (!carried.isEmpty() && now >= lastReception + ms(setup.times.joinGapMs))
        cut(lastReception, true);
    while (!carried.isEmpty() && now >= lastReception + ms(setup.times.joinGapMs)) {
        carried.remove(0, 1);
        streamOnlyBytes = std::max(0, streamOnlyBytes - 1);
        cut(lastReception, true);
    }
    if (settling && now >= settleEnd()) {
        // What is left may only become a stream frame.
        settling = false;
        streamOnlyBytes = carried.size();
        replyIncomplete = false;
    }
    if (holding && (owed == 0 || now >= holdEnd()))
        endHold();

    // Frames due that find no silence on the line.
    const bool noGap = !gapNow(now);
    const bool noRoom = noGap || !roomBeforeNextFrame(now, request.frame.size());
    countPassesWithoutGap(request, noRoom && requestWriteDue(now), now);
    if (stops.wanted() && now >= stopAllowedFrom() && !replyDue(now) && noGap) {
        if (stopWaitFrom == Never)
            stopWaitFrom = now;
    } else if (!stops.wanted()) {
        stopWaitFrom = Never;
    }
    // A configuration that finds no silence for a pass stops the stream first; once the
    // stop frame went out, the passes it still waits count towards a loss.
    if (!config.isEmpty() && !stops.waitsForConfiguration() && configWriteDue(now)
        && (noGap || !roomBeforeNextFrame(now, config.frame.size()))) {
        if (configWaitFrom == Never)
            configWaitFrom = now;
        if (!stops.sentSinceConfiguration() && now >= configWaitFrom + passWait())
            stops.stopBeforeConfiguration();
        countPassesWithoutGap(config, stops.sentSinceConfiguration(), now);
    } else {
        configWaitFrom = Never;
        config.gapWaitFrom = Never;
    }

    // A request out of writes: written and unanswered, or never finding the line silent.
    if (!request.isEmpty() && request.unanswered >= writeLimit(request)
        && (request.copies == 0 || (requestAwaited() && (now >= requestDue() || request.gapWaitFrom != Never)))) {
        lose(request.probe ? Event::ProbeFailed : Event::LinkLost);
        return;
    }
    if (!config.isEmpty() && config.unanswered >= writeLimit(config)
        && (now >= configDue() || config.gapWaitFrom != Never)) {
        lose(Event::LinkLost);
        return;
    }
    // A configuration in flight is watched by its own bounded rewrites.
    if (stops.scopeRunning() && !probing && !settling && config.isEmpty() && now >= lastStream + lossBound()) {
        lose(Event::LinkLost);
        return;
    }
}

bool LinkEngine::drainWanted(Time now) const
{
    if (!linkFailed || drainDone || ended)
        return false;
    return decideWrite(now).has_value();
}

std::optional<LinkEngine::WriteKind> LinkEngine::decideWrite(Time now) const
{
    if (ended)
        return std::nullopt;
    const bool gap = gapNow(now);
    if (stops.wanted() && !replyDue(now) && now >= stopAllowedFrom() && (gap || stopForcedAt(now)))
        return WriteKind::Stop;
    if (!gap)
        return std::nullopt;
    if (!stops.waitsForConfiguration() && configWriteDue(now))
        return roomBeforeNextFrame(now, config.frame.size()) ? std::optional(WriteKind::Configuration) : std::nullopt;
    if (requestWriteDue(now) && roomBeforeNextFrame(now, request.frame.size()))
        return WriteKind::Request;
    return std::nullopt;
}

std::optional<LinkEngine::Write> LinkEngine::nextWrite(Time now)
{
    const std::optional<WriteKind> kind = decideWrite(now);
    if (!kind)
        return std::nullopt;
    const Write write = *kind == WriteKind::Stop ? Write{scopeStopFrame(), true}
                      : *kind == WriteKind::Configuration ? Write{config.frame, false}
                                                           : Write{request.frame, false};
    drainDone = false;
    const Time end = now + onLine(write.bytes.size());
    ownLineEnd = end;

    if (*kind == WriteKind::Stop) {
        stops.stopWritten();
        stopWaitFrom = Never;
        configWaitFrom = Never;
        lastStopWrite = now;
        return write;
    }
    if (*kind == WriteKind::Configuration) {
        ++config.copies;
        ++config.unanswered;
        config.lastWrite = now;
        configWaitFrom = Never;
        config.gapWaitFrom = Never;
        stops.configurationWritten();
        return write;
    }

    if (request.copies == 0)
        flushBeforeRequest();
    if (request.copies++ == 0)
        request.firstWrite = now;
    ++request.unanswered;
    request.lastWrite = now;
    request.writeEnds.append(end);
    request.gapWaitFrom = Never;
    return write;
}

std::optional<LinkEngine::Write> LinkEngine::closingWrite(bool dataWaiting) const
{
    if (dataWaiting || streamExpected() || stops.strayStreamRunning() || stops.handed() || !carried.isEmpty())
        return Write{scopeStopFrame(), true};
    return std::nullopt;
}

LinkEngine::Time LinkEngine::deadline(Time now) const
{
    if (ended)
        return Never;
    Time next = Never;
    const auto consider = [&next](Time t) { next = std::min(next, t); };

    if (settling)
        consider(settleEnd());
    if (!carried.isEmpty())
        consider(lastReception + ms(setup.times.joinGapMs));
    if (holding)
        consider(holdEnd());
    if (settling) {
        // Nothing but the stop frame is written before the line has settled.
    } else if (!config.isEmpty() && !request.probe) {
        consider(roomFrom(std::max(now, config.copies == 0 ? now : configDue()), config.frame.size()));
        if (requestWritten())
            consider(requestDue());
    } else if (!request.isEmpty()) {
        const Time due = request.copies == 0 ? std::max(quietUntil, holding ? holdEnd() : -Never) : requestDue();
        consider(roomFrom(std::max(now, due), request.frame.size()));
    }
    if (stops.wanted())
        consider(std::max(stopAllowedFrom(), requestWritten() ? requestDue() : -Never));
    if (stops.scopeRunning() && !probing && !settling && config.isEmpty())
        consider(lastStream + lossBound());
    // Whatever is due must also wait for the line's silence...
    if (next != Never)
        next = std::max(next, gapEnd());
    // ...except what is counted, or forced, when the silence never comes.
    if (request.gapWaitFrom != Never)
        consider(request.gapWaitFrom + passWait());
    if (stopWaitFrom != Never)
        consider(stopWaitFrom + passWait());
    if (configWaitFrom != Never && !stops.waitsForConfiguration() && !stops.sentSinceConfiguration())
        consider(configWaitFrom + passWait());
    if (config.gapWaitFrom != Never)
        consider(config.gapWaitFrom + passWait());
    // Due at once is due now: never a time whose distance from now would overflow.
    return next == Never ? Never : std::max(next, runStart);
}

void LinkEngine::received(const QByteArray &bytes, Time now)
{
    if (ended || bytes.isEmpty())
        return;
    carried += bytes;
    lastReception = now;
    // Input came after a drain: the next write drains again.
    drainDone = false;
    stops.dataArrived();
    cut(now);
    events.append({Event::Online, {}, {}, 0, 0});
}

// A drive streaming at its own pace does not listen before it sends: a frame of the
// link's own goes between two stream frames only where it ends, with the line's silence,
// before the next is due. Until the stream's pace is known, one frame's time of silence
// shows there is room.
bool LinkEngine::roomBeforeNextFrame(Time now, int bytes) const
{
    if (!rs485() || lastFrameStart == -Never || !streamExpected() || now >= streamQuietFrom())
        return true;
    if (framePeriod <= Time::zero())
        return false;
    // A frame due that has not shown yet may begin any moment.
    Time next = lastFrameStart + framePeriod;
    if (next <= now + interFrameGap())
        return false;
    return now + onLine(bytes) + interFrameGap() <= next;
}

// When a frame of `bytes` due at `from` may go: at once where the stream leaves room;
// otherwise the stream's next frame shows by its bytes, which wake the link, and without
// them the stream has gone quiet.
LinkEngine::Time LinkEngine::roomFrom(Time from, int bytes) const
{
    return roomBeforeNextFrame(from, bytes) ? from : streamQuietFrom();
}

// When the stream counts as no longer running: a period after its last frame ended, or,
// before its pace is known, twice a frame's time.
LinkEngine::Time LinkEngine::streamQuietFrom() const
{
    if (lastFrameStart == -Never)
        return -Never;
    const Time end = std::max(lastFrameEnd, frameEndDue);
    const Time pace = framePeriod > Time::zero() ? framePeriod : 2 * frameTime;
    return end + pace + ms(setup.times.joinGapMs);
}

// Where a stream frame (asked for or not) is still arriving, the line is busy until its
// last byte is due; and a drive that sends its frames back to back leaves no silence
// after one either, until its next frame would have shown.
void LinkEngine::watchLine(Time now, const QByteArray &bytes)
{
    arrivingUntil = -Never;
    if (!rs485())
        return;
    if (frameArriving && now >= frameEndDue) {
        frameArriving = false;
        lastFrameEnd = frameEndDue;
    }
    for (int i = 0; i + 4 <= bytes.size(); ++i) {
        if (quint8(bytes.at(i)) != 0x01 || quint8(bytes.at(i + 1)) != 0x14)
            continue;
        const int length = (quint8(bytes.at(i + 2)) << 8) | quint8(bytes.at(i + 3));
        if (length < StreamFrameMinBytes || length > StreamFrameMaxBytes || i + length <= bytes.size())
            continue;
        const Time started = now - onWire(bytes.size() - i);
        const Time due = now + onWire(i + length - bytes.size());
        if (frameArriving && started >= frameEndDue - onWire(StreamFrameMinBytes)) {
            // The head of the next frame while the last was thought to be arriving still.
            frameArriving = false;
            lastFrameEnd = std::min(frameEndDue, started);
        }
        if (!frameArriving) {
            frameArriving = true;
            // Until a silence between two frames has shown, the stream may fill the line.
            lineFull = lastFrameEnd == -Never || started < lastFrameEnd + interFrameGap();
        }
        frameEndDue = due;
        break;
    }
    // A frame is arriving only while its bytes keep coming.
    if (frameArriving)
        arrivingUntil = std::min(frameEndDue, now + ms(setup.times.joinGapMs));
}

void LinkEngine::cut(Time now, bool lineEnded)
{
    // The awaited requests, in the order a reply is offered to them: replies still owed
    // to an earlier request first, then the request in flight, then repeats of the one
    // answered last, then the configuration (its refusal).
    enum Role { OwedToAnswered, OwedToPutBack, InFlight, Repeat, Configuration };
    QList<QByteArray> awaited;
    QList<Role> roles;
    const auto await = [&](Role role, const QByteArray &frame) {
        awaited.append(frame);
        roles.append(role);
    };
    if (settling) {
        // Nothing of this run was written: only replies owed to the request put back
        // are told apart, to be counted.
        if (!putBack.isEmpty() && putBack.owedFromLastRun > 0)
            await(OwedToPutBack, putBack.frame);
    } else {
        // While the next request waits, a reply in the shape is owed; once it went out, only
        // a reply identical to an answer is taken for an owed one (takeEarlierOwed).
        if (holding && !answered.isEmpty())
            await(OwedToAnswered, answered);
        if (!putBack.isEmpty() && putBack.owedFromLastRun > 0 && !request.probe)
            await(OwedToPutBack, putBack.frame);
        // Its reply is awaited also while a configuration holds it back.
        if (requestWritten())
            await(InFlight, request.frame);
        if (!holding && !answered.isEmpty() && (now - answerAt <= ms(setup.times.firstWaitMs) || repeats))
            await(Repeat, answered);
        if (!config.isEmpty() && config.copies > 0)
            await(Configuration, config.frame);
    }

    StreamRules rules = streamRules(lineEnded);
    rules.streamOnlyBytes = streamOnlyBytes;

    const QByteArray uncut = carried;
    const int before = carried.size();
    const CutResult result = cutReceived(carried, awaited, rules);
    // What is left holds a frame still arriving; a stream nobody asked for is cut away at
    // once, so its head is looked for in what came.
    const bool stray = std::any_of(result.pieces.begin(), result.pieces.end(),
                                   [](const ReceivedPiece &piece) { return piece.kind == ReceivedPiece::StrayHead; });
    watchLine(now, stray ? uncut : carried);
    streamOnlyBytes = std::max(0, streamOnlyBytes - (before - carried.size()));
    replyIncomplete = result.replyIncomplete;

    QList<QByteArray> frames;
    for (const ReceivedPiece &piece : result.pieces) {
        // One read may hold a request's answer and the replies owed to its copies.
        if (piece.request >= 0 && roles.at(piece.request) == InFlight && !requestWritten())
            roles[piece.request] = OwedToAnswered;
        if (piece.kind == ReceivedPiece::Reply && (roles.at(piece.request) == InFlight || roles.at(piece.request) == Repeat)
            && takeEarlierOwed(piece.bytes, now))
            continue;
        switch (piece.kind) {
        case ReceivedPiece::StreamFrame:
            frames.append(piece.bytes);
            break;
        case ReceivedPiece::Dropped:
            lastNoise = now;
            // A reply that came spoiled still came: it counts for the copy it answered.
            if (piece.request >= 0 && roles.at(piece.request) == InFlight)
                request.spoiled = std::min(request.copies, request.spoiled + 1);
            else if (piece.request >= 0 && roles.at(piece.request) == OwedToAnswered)
                owedReply(now);
            break;
        case ReceivedPiece::StrayHead:
            lastNoise = now;
            // The first of a run is a stream an earlier session left running: the scope
            // learns of it, empty.
            if (stops.strayHead())
                events.append({Event::StreamBlock, {}, {}, 0, 0});
            break;
        case ReceivedPiece::Reply:
            switch (roles.at(piece.request)) {
            case InFlight:
                answer(piece.bytes, now);
                break;
            case OwedToAnswered:
                owedReply(now);
                break;
            case OwedToPutBack:
                lastNoise = now;
                putBack.owedFromLastRun = std::max(0, putBack.owedFromLastRun - 1);
                break;
            case Repeat:
                otherReply(piece.bytes, now);
                break;
            case Configuration:
                events.append({Event::ScopeRefused, {}, {}, 0, quint8(piece.bytes.at(2))});
                config = Ticket();
                stops.configurationRefused();
                break;
            }
            break;
        }
    }
    if (!frames.isEmpty())
        streamFrames(frames, now);
    // A frame still arriving that walks under the configuration keeps the stream alive,
    // so a frame longer than the watch loses nothing.
    if (result.streamIncomplete) {
        const int blocks = judge.blocksWalked(carried);
        if (blocks > 0) {
            lastStream = now;
            if (!config.isEmpty() && config.copies > 0 && blocks == int(StreamChannelTypes().size())) {
                // Its head walked under the configuration written last: the drive took it.
                config = Ticket();
                request.unanswered = 0;
                connected();
            }
        }
    }
}

void LinkEngine::answer(const QByteArray &reply, Time now)
{
    const Ticket ticket = request;
    request = Ticket();
    connected();
    if (!ticket.probe)
        events.append({Event::Answer, reply, ticket.window, ticket.address, 0});
    // Which copy was answered is not known: the first, for a drive that serves its
    // requests one after the other.
    const Time startable = std::max(ticket.writeEnds.isEmpty() ? ticket.firstWrite : ticket.writeEnds.first(),
                                    std::min(lastArrival, now));
    serveTimes.add(now - std::min(now, startable));
    retire(ticket, reply, ticket.copies - 1 - ticket.spoiled + ticket.owedFromLastRun, now);
    recentReplies.append({reply, now});
    while (recentReplies.size() > RecentValues)
        recentReplies.removeFirst();
    ++answersThisRun;
    // After the probe the line stays quiet for a first wait, so a drive that repeats its
    // replies shows it before any window's request can be taken for a repeat; the first
    // answers after it keep a short quiet for a drive that starts repeating later.
    if (ticket.probe) {
        quietUntil = std::max(quietUntil, now + ms(setup.times.probeQuietMs));
        if (!putBack.isEmpty()) {
            request = putBack;
            putBack = Ticket();
        }
    }
    if (answersThisRun <= QuietFirstAnswers)
        quietUntil = std::max(quietUntil, now + ms(setup.times.repeatQuietMinMs));
    keepRepeatQuiet(now);
}

// A request answered (with `reply`), or given up with copies written: the replies still
// to come to its copies are owed.
void LinkEngine::retire(const Ticket &ticket, const QByteArray &reply, int owedReplies, Time now)
{
    if (holding)
        endHold();
    answered = ticket.frame;
    answeredReply = reply;
    answerAt = now;
    answeredWriteEnds = ticket.writeEnds;
    owedServed = 0;
    owed = std::max(0, owedReplies);
    holding = owed > 0;
    holdStart = now;
    lastArrival = now;
}

// The hold ends: replies still owed from here on are known by their bytes, for as long as
// the drive would take to serve them.
void LinkEngine::endHold()
{
    holding = false;
    if (owed > 0 && !answeredReply.isEmpty())
        earlierOwed.append({answeredReply, owed, owedUntil()});
    while (earlierOwed.size() > RecentValues)
        earlierOwed.removeFirst();
    owed = 0;
}

// A reply identical to the answer of a request whose hold has ended with replies still
// owed to its copies: it is one of those, served at the drive's pace.
bool LinkEngine::takeEarlierOwed(const QByteArray &reply, Time now)
{
    for (int i = 0; i < earlierOwed.size(); ++i) {
        EarlierOwed &entry = earlierOwed[i];
        if (now >= entry.until || entry.reply != reply)
            continue;
        serveTimes.add(now - std::min(now, lastArrival));
        lastArrival = now;
        lastNoise = now;
        if (--entry.count <= 0)
            earlierOwed.removeAt(i);
        return true;
    }
    return false;
}

// A reply owed to a copy of the request answered last.
void LinkEngine::owedReply(Time now)
{
    // The copies are served in order, each once the drive could start on it.
    const int copy = std::min<int>(owedServed + 1, answeredWriteEnds.size() - 1);
    const Time startable = std::max(copy >= 0 ? answeredWriteEnds.value(copy) : answerAt, lastArrival);
    serveTimes.add(now - std::min(now, startable));
    ++owedServed;
    lastArrival = now;
    if (--owed <= 0) {
        owed = 0;
        endHold();
        keepRepeatQuiet(now);
    }
}

// A reply in the shape of the request answered last with nothing owed: the drive sends
// some replies twice, whichever of the two was the repeat.
void LinkEngine::otherReply(const QByteArray &reply, Time now)
{
    lastNoise = now;
    // The lag runs from the reply repeated, when it is known by its bytes.
    Time from = answerAt;
    for (int i = recentReplies.size() - 1; i >= 0; --i) {
        if (recentReplies.at(i).bytes == reply) {
            from = recentReplies.at(i).at;
            break;
        }
    }
    if (now - answerAt > ms(setup.times.firstWaitMs))
        return;
    repeats = true;
    repeatLags.add(now - std::min(now, from));
    keepRepeatQuiet(now);
}

void LinkEngine::streamFrames(const QList<QByteArray> &frames, Time now)
{
    QByteArray block;
    for (const QByteArray &frame : frames) {
        // The drive's pace, from its whole frames: when each began and how long it took.
        if (rs485()) {
            const Time took = onWire(frame.size());
            const Time started = now - took;
            if (lastFrameStart != -Never && started > lastFrameStart)
                framePeriod = started - lastFrameStart;
            lastFrameStart = started;
            frameTime = took;
        }
        // A frame of the layout before the configuration written last is not decoded under
        // the new channel map, and does not answer the configuration.
        if (!judge.newestLayout(frame))
            continue;
        block += frame;
    }
    if (block.isEmpty())
        return;
    lastStream = now;
    connected();
    if (!config.isEmpty()) {
        // The stream is the configuration's answer; the request it held back starts its
        // count again.
        config = Ticket();
        request.unanswered = 0;
    }
    events.append({Event::StreamBlock, block, {}, 0, 0});
}

// Just before a new request is written, nothing read so far can be its answer: what is
// whole was cut as it came, and the tail kept may only become a stream frame.
void LinkEngine::flushBeforeRequest()
{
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
    if (kind == Event::LinkLost)
        lostRun = true;
    events.append({kind, {}, {}, 0, 0});
}
