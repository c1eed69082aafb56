#include "linkengine.h"

#include "modbusframe.h"

#include <algorithm>

namespace {

// A request unanswered through this many runs that lost the link is given up.
constexpr int LostRunsToDrop = 3;
// The first answers of a run are each followed by a short quiet, so a drive that starts
// repeating its replies shows it before a repeat can be taken for an answer.
constexpr int QuietFirstAnswers = 8;
constexpr int RecentValues = 8;
// A command that moves the motor: a function-0x06 write of the input word.
constexpr int MotionFrameBytes = 8;
// The most bytes a serial adapter's receive buffer gathers before it hands them over.
constexpr int ReceivedPieceBytes = 16;

using Time = LinkEngine::Time;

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

LinkPlanner LinkEngine::planner() const
{
    LinkPlanner::Input in;
    in.times = setup.times;
    in.line = &line;
    in.stops = &stops;
    in.owed = &owed;
    in.request = request;
    in.config = config;
    in.ended = ended;
    in.settling = settling;
    in.motionStopFirst = request.motion && motion.pending() && motion.head().judged && motionHeadStops();
    if (request.motion && motion.pending() && motion.head().judged && !motionHeadStops())
        in.latestStart = startLatest();
    in.replyStillDue = replyStillDue.until(owed);
    in.runStart = runStart;
    in.quietUntil = quietUntil;
    in.recentServe = serveTimes.largest();
    in.longestServe = longestServe;
    in.backlogPace = backlogPace;
    in.replyBeingJoined = receiver.replyJoining();
    return LinkPlanner(std::move(in));
}

// A request out of writes (written and unanswered, or never finding the line silent), a
// configuration out of writes, a stream that outlived its stop frames by the loss bound,
// or a running scope's stream silent as long. The first due wins, in that order.
LinkEngine::Loss LinkEngine::lossDue(Time now) const
{
    const LinkPlanner plans = planner();
    Loss due;
    const auto consider = [&](Time at, Event::Kind kind) {
        if (due.at > now && (at <= now || at < due.at))
            due = {at, kind};
    };
    if (!request.isEmpty() && (request.copies == 0 || plans.requestAwaited())) {
        Time at = plans.passesRunOut(request);
        if (request.unanswered >= plans.writeLimit(request))
            at = request.copies == 0 || request.gapWaitFrom != Never ? -Never : plans.requestDue();
        consider(at, request.probe ? Event::ProbeFailed : Event::LinkLost);
    }
    if (!config.isEmpty()) {
        Time at = plans.passesRunOut(config);
        if (config.unanswered >= plans.writeLimit(config))
            at = config.gapWaitFrom != Never ? -Never : plans.configDue();
        consider(at, Event::LinkLost);
    }
    if (stops.unheededSince() != Never)
        consider(Line::later(stops.unheededSince(), plans.lossBound()), Event::LinkLost);
    // A configuration in flight is watched by its own bounded rewrites.
    if (stops.scopeRunning() && !probing && !settling && config.isEmpty())
        consider(lastStream + plans.lossBound(), Event::LinkLost);
    return due;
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
    request.serial = nextSerial++;
    owed.setLetGoWait(ms(setup.times.letGoWaitMs));
    owed.carryOver(now);
    heldHead = Ticket();
    // A configuration in flight when the last run ended is written again in this one.
    const QByteArray pendingConfig = config.frame;
    config = Ticket();
    config.frame = pendingConfig;
    answered.clear();
    answerAt = now;
    lastReply = -Never;
    lastOwedReply = -Never;
    backlogPace = Time::zero();
    serveTimes = Recent();
    longestServe = Time::zero();
    quietUntil = now;
    answersThisRun = 0;
    repeats = false;
    repeatLags = Recent();
    recentReplies.clear();
    line.restart(setup.baudRate, ms(setup.times.joinGapMs));
    line.attach(&receiver);
    stops.restart();
    lastStream = now;
    judge.restart();
    judgedFront.clear();
    receiver.restart(ms(setup.times.joinGapMs), ms(setup.times.streamFrameGapMs), line.interFrameGap(),
                     [this](int bytes) { return onWire(bytes); }, line.hooks());
}

std::optional<LinkEngine::Request> LinkEngine::endRun()
{
    ended = true;
    std::optional<Request> dropped;
    // A settling read is the link's own: the request it stood in for is the one owed.
    // A command that moves the motor stays in its lane: the request it went before is owed.
    Ticket back = request.motion ? parked : request.settler ? (heldHead.motion ? parked : heldHead) : request;
    parked = Ticket();
    if (!back.isEmpty() && !back.probe) {
        if (back.copies > 0 && lostRun)
            ++back.lostRuns;
        back.copies = 0;
        back.unanswered = 0;
        back.learnedWaits = Time::zero();
        back.gapWaitFrom = Never;
        back.pushStart = -Never;
        back.pushedTo = -Never;
        back.pushedFrameEnd = -Never;
        back.backlogAt = -Never;
        back.previousEnd = -Never;
        back.metFrame = false;
        if (back.lostRuns >= LostRunsToDrop)
            dropped = Request{back.frame, back.window};
        else
            putBack = back;
    }
    request = Ticket();
    heldHead = Ticket();
    // A start does not wait out an outage: it would reach the drive late. A stop waits for
    // the next run, judged again there against a word nobody knows.
    for (const MotionLane::Command &start : motion.endRun())
        motionEvent(Event::MotionVoid, start.window, start.ticket);
    stopWait = StopUnderStream();
    replyStillDue.clear();
    carriedCount = CarriedWrites();
    return dropped;
}

bool LinkEngine::wantsRequest() const
{
    return !ended && !probing && request.isEmpty() && heldHead.isEmpty() && putBack.isEmpty() && !motion.pending()
        && parked.isEmpty();
}

void LinkEngine::takeRequest(const QByteArray &frame, const QString &window, quint64 ticket)
{
    request = Ticket();
    request.frame = frame;
    request.window = window;
    request.ticket = ticket;
    request.address = requestRegister(frame);
    request.serial = nextSerial++;
}

void LinkEngine::motionEvent(Event::Kind kind, const QString &window, quint64 ticket)
{
    Event event{kind, {}, window, 0, 0};
    event.ticket = ticket;
    events.append(event);
}

bool LinkEngine::captureFillsLine(Time now) const
{
    return rs485() && streamExpected() && !line.gapsHold(MotionFrameBytes, now);
}

// A capture's first frames: the stream runs, and its pace, which places the gaps a frame of
// the link's goes in, is not known yet.
bool LinkEngine::paceUnknownYet(Time now) const
{
    return rs485() && streamExpected() && line.pace().seen() && !line.pace().fitted() && now < line.streamQuietFrom();
}

void LinkEngine::takeMotion(const QList<QByteArray> &frames, const QString &window, quint64 ticket, Time handedAt, Time now)
{
    MotionLane::Command command;
    command.frames = frames;
    command.window = window;
    command.ticket = ticket;
    const bool lineFull = captureFillsLine(now);
    // From the click: the drive's frame on the line ends first, and where the capture must
    // end first, the frame it may still send after it. A stop's bound also lets a frame the
    // pace says has begun end, though the adapter still holds its bytes; a start's counts
    // only a frame whose bytes came, for the pace may put a frame on the line that is not.
    // The frame's end is reckoned from reads an adapter may have held back: a start counts
    // from the earliest it may have ended.
    // A frame of the link's own that ran over the frame's head may have spoiled the length
    // it shows: a start counts none of it.
    const Time lineEnd = rs485() ? line.frameOnLineEnd(now) : -Never;
    const Time surelyOnLine = lineEnd > handedAt ? std::max(handedAt, lineEnd - ms(setup.times.joinGapMs)) : handedAt;
    const Time frameEnd = rs485() ? std::max(surelyOnLine, line.dueFrameEnd(now)) : handedAt;
    const bool lengthSpoiled = line.frameArriving() && line.ownEnd() > line.frameStart();
    command.startBound = Line::later(lengthSpoiled ? handedAt : surelyOnLine, ms(setup.times.motionMarginMs));
    command.bound = Line::later(frameEnd, (lineFull ? onWire(streamFrameBytes) : Time::zero()) + ms(setup.times.motionMarginMs));
    // A window's own later command supersedes its earlier one silently; another window
    // whose command was replaced hears that it is void.
    for (const MotionLane::Command &replaced : motion.take(command)) {
        if (replaced.window != window)
            motionEvent(Event::MotionVoid, replaced.window, replaced.ticket);
    }
    admitMotion(now);
}

// A motion request or a held one whose command is no longer the lane's head, or whose
// frame was answered or withdrawn, is not written again; its copies stay owed, nobody's
// answer, and the writes it counted towards a loss go on with whatever takes the line.
void LinkEngine::dropStaleMotion()
{
    const auto stale = [&](const Ticket &held) {
        return held.motion && (!motion.pending() || held.motionId != motion.head().id || held.frame != motion.headFrame());
    };
    if (stale(heldHead)) {
        carriedCount.take(heldHead);
        heldHead = Ticket();
        if (request.settler && request.copies == 0)
            request = Ticket();
    }
    if (stale(request)) {
        // On two wires a frame written while the reply to the one it replaces is due may
        // meet that reply on the line: it waits as a request parked behind a command does.
        if (request.written())
            replyStillDue.await(planner().replyDue(), planner().replyWait(request), request.serial, owed);
        carriedCount.take(request);
        request = Ticket();
    }
}

// A command that moves the motor is judged when it reaches the head of the lane, once the
// run's probe is answered: a start the stream leaves no room for, or past its bound, is
// void; a stop on a full line ends the capture first. It goes before the window's request
// in flight, whose reply already due it waits for; that request's copies stay owed,
// nobody's answer, and it is written afresh once the lane is empty. The probe, a settling
// read and a frame of the command's own ticket go first.
void LinkEngine::admitMotion(Time now)
{
    if (ended)
        return;
    dropStaleMotion();
    while (motion.pending() && !motion.head().judged && !probing) {
        const MotionLane::Kind kind = motion.judgeHead();
        const bool lineFull = captureFillsLine(now);
        if (kind == MotionLane::Kind::Start && (lineFull || now >= motionHeadDue())) {
            const std::optional<MotionLane::Command> start = motion.dropHead();
            motionEvent(Event::MotionVoid, start->window, start->ticket);
            continue;
        }
        if (kind == MotionLane::Kind::Stop && lineFull)
            endCaptureForStop();
        // In a capture's first frames the pace is not known yet: the stop waits for the first
        // gap it measures, which may hold it, a while within its bound.
        else if (kind == MotionLane::Kind::Stop && paceUnknownYet(now))
            stopWait = {motion.head().id, now + ms(setup.times.motionMarginMs) / 2, line.pace().lastFrameStart(), 0, false};
    }
    if (!motion.pending()) {
        if (request.isEmpty() && !parked.isEmpty()) {
            request = parked;
            parked = Ticket();
            carriedCount.giveTo(request);
        }
        return;
    }
    if (probing || motion.headFrame().isEmpty())
        return;
    const quint64 ticket = motion.head().ticket;
    if (request.motion || (!request.isEmpty() && (request.internal() || (ticket != 0 && request.ticket == ticket))))
        return;
    if (heldHead.motion)
        return;
    if (!request.isEmpty()) {
        // Its reply may still come, until a reply's wait after its copy or after the frame that
        // held it back ends as its bytes say.
        if (request.written())
            replyStillDue.await(planner().replyDue(), planner().replyWait(request), request.serial, owed);
        Ticket fresh;
        fresh.frame = request.frame;
        fresh.window = request.window;
        fresh.ticket = request.ticket;
        fresh.address = request.address;
        fresh.lostRuns = request.lostRuns;
        fresh.serial = nextSerial++;
        // The writes it waited through count on: a silent drive is lost whatever was clicked.
        carriedCount.take(request);
        parked = fresh;
    }
    request = Ticket();
    request.frame = motion.headFrame();
    request.window = motion.head().window;
    request.ticket = ticket;
    request.address = requestRegister(request.frame);
    request.serial = nextSerial++;
    request.motion = true;
    request.motionId = motion.head().id;
    carriedCount.giveTo(request);
}

// The drive may not hear a frame that meets its stream: the capture ends, and the stop goes
// once the stream is quiet.
void LinkEngine::endCaptureForStop()
{
    stopWait = StopUnderStream();
    stops.stopHanded();
    stops.stopForMotion();
    scopeStopped();
    motionEvent(Event::CaptureEnded, motion.head().window, motion.head().ticket);
}

// When the head of the lane is due: a stop at its bound, a start not yet written at the
// latest it may start. One written may have been heard: it stands until its bound, and no
// copy of it goes after the latest it may start.
Time LinkEngine::motionHeadDue() const
{
    const MotionLane::Command &head = motion.head();
    if (motionHeadStops())
        return head.bound;
    if (head.wordWritten)
        return head.startBound;
    return startLatest();
}

// The latest a start may start: its frame, with the silence after it, reaches the drive by
// the bound.
Time LinkEngine::startLatest() const
{
    return motion.head().startBound - line.onLine(motion.headFrame().size()) - line.interFrameGap();
}

bool LinkEngine::motionHeadStops() const
{
    return motion.head().judged ? motion.head().kind == MotionLane::Kind::Stop : motion.stopsAt(0);
}

// A start not through by its bound is void: nothing more of it is written. A stop not
// answered by then is reported once, and goes on until it is. A stop waiting for a capture's
// first gap ends the capture once a gap measured shows no room, or its wait is over.
void LinkEngine::motionDue(Time now)
{
    // A stop written but not answered may have met a frame on two wires: it waits as one
    // never written.
    const bool stopWaits = motion.pending() && motion.head().judged && motion.head().kind == MotionLane::Kind::Stop
        && rs485() && streamExpected() && !stops.captureEndedForMotion();
    if (!stopWaits) {
        stopWait = StopUnderStream();
    } else {
        const Time started = line.pace().lastFrameStart();
        if (stopWait.id != motion.head().id)
            stopWait = {motion.head().id, Never, started, 0, !line.pace().seen() && !line.frameArriving()};
        else if (started != stopWait.lastStart) {
            stopWait.lastStart = started;
            ++stopWait.framesBegun;
        }
        // Once the gaps seen no longer hold it (in a capture's first frames, the gap before
        // the next frame's head already shows it), or no pace placed a gap by the end of its
        // wait, the stop would only wait for a frame more.
        const bool noGapShown = captureFillsLine(now) || (paceUnknownYet(now) && stopWait.gapUntil != Never && now >= stopWait.gapUntil);
        // A stop that waited for the configuration's answer meets the capture's first frame
        // with no gap to wait for that it could see in time.
        const bool firstFrameBegun = stopWait.beforeStream && line.frameArriving();
        if (noGapShown || firstFrameBegun || stopWait.framesBegun >= 2)
            endCaptureForStop();
        else if (now >= stopWait.gapUntil)
            stopWait.gapUntil = Never; // the line shows room: the stop waits for it as any frame
    }
    while (motion.pending() && now >= motionHeadDue() && !motion.head().lateTold) {
        if (motionHeadStops()) {
            motion.markLateTold();
            motionEvent(Event::MotionStopLate, motion.head().window, motion.head().ticket);
            // A stream that left it no gap by then ends, whatever its pace was taken for.
            if (rs485() && streamExpected() && !stops.captureEndedForMotion())
                endCaptureForStop();
            break;
        }
        const std::optional<MotionLane::Command> dropped = motion.dropHead();
        motionEvent(Event::MotionVoid, dropped->window, dropped->ticket);
    }
    admitMotion(now);
}

void LinkEngine::takeScopeFrame(const QByteArray &frame)
{
    config = Ticket();
    config.frame = frame;
    stops.runHanded();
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
    // The lane decides for the commands that move the motor.
    const auto matches = [&](const Ticket &ticket) {
        return !ticket.isEmpty() && !ticket.internal() && !ticket.motion && ticket.window == window
            && (frame.isEmpty() || ticket.frame == frame);
    };
    if (matches(putBack))
        putBack = Ticket();
    if (matches(heldHead))
        heldHead = Ticket();
    if (matches(parked))
        parked = Ticket();
    // Replies to its copies may still come: the ledger keeps them owed, nobody's answer.
    if (matches(request))
        request = Ticket();
    if (request.settler && heldHead.isEmpty() && request.copies == 0)
        request = Ticket();
    motion.withdraw(window, frame, 0);
    admitMotion(now);
}

// The engine holds one window request at a time (in flight, held back behind an owed copy,
// or put back for the next run), so the ticket names at most one. Replies to its copies
// may still come: the ledger keeps them owed, nobody's answer.
void LinkEngine::withdrawTicket(quint64 ticket, Time now)
{
    if (ticket == 0)
        return;
    for (Ticket *held : {&putBack, &heldHead, &parked, &request}) {
        if (!held->isEmpty() && !held->internal() && !held->motion && held->ticket == ticket)
            *held = Ticket();
    }
    if (request.settler && heldHead.isEmpty() && request.copies == 0)
        request = Ticket();
    motion.withdraw(QString(), QByteArray(), ticket);
    admitMotion(now);
}

QList<LinkEngine::Event> LinkEngine::takeEvents()
{
    QList<Event> taken;
    taken.swap(events);
    return taken;
}

LinkEngine::Time LinkEngine::interFrameGap() const
{
    return line.interFrameGap();
}

const QByteArray &LinkEngine::scopeStopFrame()
{
    return LinkPlanner::scopeStopFrame();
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

// A lost run's old copies take the replies that fit them, but the probe's: a drive that
// never heard them answers the probe, and one releasing them shows itself alive either way.
bool LinkEngine::oldCopiesTakeReplies() const
{
    return !(request.written() && request.probe);
}

// A frame that finds no silence on the line counts a pass as unanswered only where the
// line has no business being busy: no stream is asked for, or the stop frame went out.
bool LinkEngine::passWithoutGapCounts() const
{
    return !streamExpected() || stops.sentSinceConfiguration();
}

// Judging a whole frame learns its trailer and CRC once: a frame left at the front of
// what is carried, awaiting what follows it, is judged again without learning.
StreamRules LinkEngine::streamRules(bool lineEnded, bool runOver)
{
    StreamRules rules;
    rules.expected = streamExpected();
    rules.fits = [this, runOver](const QByteArray &frame, bool whole) {
        if (whole && !judgedFront.isEmpty() && frame == judgedFront) {
            judgedFront.clear();
            return judge.accepts(frame, whole, false, runOver);
        }
        if (whole)
            lastJudged = QByteArray(frame.constData(), frame.size()); // a deep copy: `frame` may point into what is cut
        return judge.accepts(frame, whole, true, runOver);
    };
    rules.lineUp = judge.lineUpNeeded();
    rules.lineEnded = lineEnded;
    if (!heldAtWrite.isEmpty() && receiver.carried().startsWith(heldAtWrite))
        rules.frontWhole = int(heldAtWrite.size());
    if (runOver)
        rules.showsItselfWhole = [this](const QByteArray &frame) { return judge.endsInCrc(frame); };
    return rules;
}

bool LinkEngine::streamExpected() const
{
    return stops.streamExpected(!config.isEmpty());
}

bool LinkEngine::idle() const
{
    return !settling && request.isEmpty() && heldHead.isEmpty() && config.isEmpty() && putBack.isEmpty()
        && !motion.pending() && parked.isEmpty();
}

void LinkEngine::countPassesWithoutGap(Ticket &ticket, bool waiting, Time from, Time now)
{
    if (waiting && passWithoutGapCounts()) {
        if (ticket.gapWaitFrom == Never)
            ticket.gapWaitFrom = from;
        return;
    }
    ticket.unanswered += planner().passesWaited(ticket, now);
    ticket.gapWaitFrom = Never;
}

// A copy counts a pass towards a loss, one more for every pass the drive's serve times add
// to the wait after it, and the passes it waited for the line's silence.
void LinkEngine::countWrite(Ticket &ticket, Time learned, Time now)
{
    const LinkPlanner plans = planner();
    ticket.learnedWaits += learned;
    const qint64 passes = ticket.learnedWaits / plans.passWait();
    ticket.learnedWaits -= plans.passWait() * passes;
    ticket.unanswered += 1 + int(passes) + plans.passesWaited(ticket, now);
}

void LinkEngine::restoreHeldHead()
{
    if (heldHead.isEmpty())
        return;
    request = heldHead;
    heldHead = Ticket();
}

void LinkEngine::advance(Time now)
{
    if (ended)
        return;
    // An incomplete frame that gets no byte for the join gap is not one: a frame waiting
    // for what follows it is taken now, anything else is cut again from its next byte; a
    // stream frame kept for its whole length only once it is given up.
    const Time lastReception = line.lastReception();
    receiver.advance(now, lastReception, [&](bool dropped) {
        if (dropped)
            judgedFront.clear();
        cut(lastReception, true);
    });
    // A frame whose last byte was due by now has ended, though no byte came since.
    line.watch(now);
    settleBy(now);
    owed.expire(now);
    line.streamCheck(streamExpected(), lossBound());
    // A settling read not yet written stands down once nothing holds the request back; a
    // held request gives way to one once its owed copy is overdue.
    if (request.settler && request.copies == 0 && !owed.holds(heldHead.frame, heldHead.serial))
        restoreHeldHead();
    // No old copy outlives the probe's answer, so a held request always has a settling
    // shape that comes free, or its own.
    const LinkPlanner held = planner(); // reads the ledger live
    if (held.headHeld() && now >= held.settleDue() && !held.settleFrame().isEmpty()) {
        heldHead = request;
        request = Ticket();
        request.frame = held.settleFrame();
        request.settler = true;
        request.serial = nextSerial++;
    }

    Slot stop = planner().stopSlot(now);
    const Slot configuration = planner().configSlot(now);
    const Slot req = planner().requestSlot(now);
    // A request kept from the line counts its passes while bytes that are no stream frame
    // never let the line fall silent, or while a stream outlives its stop frame; waiting
    // for a stream frame to end, or for room between frames, counts nothing.
    const bool noGap = line.gapEnd(now) > now && !line.frameArriving();
    countPassesWithoutGap(request, req.wanted && req.ready <= now && req.onLine > now && (noGap || stops.streamOutlivedStop()),
                          std::max(req.ready, rs485() ? line.frameOnLineEnd(now) : req.ready), now);
    // A stop frame that has waited its pass is forced at a time fixed now, so a stream
    // sending back to back cannot put it off frame after frame.
    if (stop.wanted && stop.ready <= now && stops.stopDueSince() == Never) {
        stops.setDueSince(stop.ready < runStart ? now : stop.ready);
        stop = planner().stopSlot(now);
    }
    if (stop.wanted && stops.stopForcedAt() == Never && stop.forced != Never && now >= planner().stopPassEnd(stop, now))
        stops.forceAt(stop.forced);
    if (!stop.wanted)
        stops.noStopDue();
    // The configuration has waited since it was first found ready.
    if (configuration.wanted && configuration.ready <= now && config.readySince == Never)
        config.readySince = configuration.ready < runStart ? now : configuration.ready;
    if (planner().stopBeforeConfigurationDue(configuration) && now >= Line::later(config.readySince, planner().passWait()))
        stops.stopBeforeConfiguration();
    // Once the stop frame went out, the passes a configuration still waits count towards
    // a loss.
    countPassesWithoutGap(config, configuration.wanted && configuration.ready <= now && configuration.onLine > now
                                      && stops.sentSinceConfiguration() && (noGap || stops.streamOutlivedStop()),
                          std::max(configuration.ready, rs485() ? line.frameOnLineEnd(now) : configuration.ready), now);

    // A stream that goes on long after its stop frames, and never lets the line fall quiet,
    // is a link that no longer listens.
    const bool streamQuiet = now >= line.streamQuietFrom();
    stops.watchStream(streamQuiet);
    const Loss loss = lossDue(now);
    if (loss.at <= now) {
        lose(loss.kind);
        return;
    }
    stops.streamEnded(streamQuiet);
    motionDue(now);
}

bool LinkEngine::drainWanted(Time now) const
{
    if (!linkFailed || drainDone || ended)
        return false;
    return writeDue(now);
}

bool LinkEngine::writeDue(Time now) const
{
    return !ended && planner().plan(now).write.has_value();
}

// The quiet a run begins with ends by the clock, whether advance() or a write sees it
// first: the probe is never written while the engine still counts the line as settling.
void LinkEngine::settleBy(Time now)
{
    if (settling && now >= planner().settleEnd()) {
        // What is left may only become a stream frame.
        settling = false;
        receiver.flush();
    }
}

std::optional<LinkEngine::Write> LinkEngine::nextWrite(Time now)
{
    settleBy(now);
    // Nothing of a start goes past its bound, however late the thread came to write.
    motionDue(now);
    const std::optional<WriteKind> kind = planner().plan(now).write;
    if (!kind)
        return std::nullopt;
    const Write write = *kind == WriteKind::Stop ? Write{scopeStopFrame(), true}
                      : *kind == WriteKind::Configuration ? Write{config.frame, false}
                                                           : Write{request.frame, false};
    drainDone = false;
    // A whole stream frame held for what follows it ended before the silence the link
    // writes into: what follows need not line up, for on two wires the link's own frame
    // spoils it.
    const QByteArray &carried = receiver.carried();
    if (rs485() && !carried.isEmpty() && streamHeadLength(carried) == carried.size())
        heldAtWrite = QByteArray(carried.constData(), carried.size());
    const Time end = line.written(write.bytes.size(), now);

    if (*kind == WriteKind::Stop) {
        if (!stops.wanted())
            stops.stopBeforeConfiguration();
        stops.stopWritten(now);
        return write;
    }
    if (*kind == WriteKind::Configuration) {
        ++config.copies;
        if (config.copies == 1)
            line.layoutWritten(end);
        countWrite(config, planner().learnedConfigWait(), now);
        config.lastWrite = now;
        config.lastEnd = end;
        config.gapWaitFrom = Never;
        config.readySince = Never;
        stops.configurationWritten();
        // The drive's pace is learnt again under the new layout.
        line.relearnPace();
        return write;
    }

    if (request.copies == 0)
        flushBeforeRequest();
    if (request.firstWrite == Never)
        request.firstWrite = now;
    ++request.copies;
    countWrite(request, planner().learnedWait(request), now);
    request.lastWrite = now;
    request.previousEnd = request.copies > 1 ? request.lastEnd : -Never;
    request.lastEnd = end;
    request.pushStart = -Never;
    request.pushedTo = -Never;
    request.pushedFrameEnd = -Never;
    request.backlogAt = -Never;
    request.gapWaitFrom = Never;
    // A stop of the motor's took the line before a stop frame that only ends a capture: the
    // stop frame is due anew once it may follow, and waits its pass for room again, for the
    // time it was forced to may now lie where the stop's answer leaves no room.
    if (request.motion && motionHeadStops() && !stops.stopsMotion())
        stops.noStopDue();
    if (request.motion)
        motion.headWritten();
    replyStillDue.clear();
    // The probe's copies grow old like a window's: a drive that held them answers them
    // after the outage, and a reply nobody owed would pass for a repeat.
    owed.add(request.frame, request.serial, end, planner().giveUpWait(request), !request.settler);
    return write;
}

std::optional<LinkEngine::Write> LinkEngine::closingWrite(bool dataWaiting) const
{
    if (dataWaiting || streamExpected() || stops.strayStreamRunning() || stops.handed() || !receiver.carried().isEmpty())
        return Write{scopeStopFrame(), true};
    return std::nullopt;
}

std::optional<QByteArray> LinkEngine::closingMotionStop() const
{
    if (!motion.pending() || !motion.stopsAt(0))
        return std::nullopt;
    for (const QByteArray &frame : motion.head().frames) {
        if (MotionCommand::inputWordWritten(frame))
            return frame;
    }
    return std::nullopt;
}

LinkEngine::Time LinkEngine::deadline(Time now) const
{
    if (ended)
        return Never;
    const LinkPlanner::Plan planned = planner().plan(now);
    Time next = planned.write ? now : planned.wake;
    const auto consider = [&next](Time t) { next = std::min(next, t); };

    // What is carried is cut again after a join gap without a byte, a frame kept once it is
    // given up.
    const Time kept = receiver.keptUntil(line.lastReception());
    if (kept > now)
        consider(kept);
    else if (!receiver.carried().isEmpty())
        consider(line.lastReception() + ms(setup.times.joinGapMs));
    // The losses, also of frames the line's silence never came for.
    consider(lossDue(now).at);
    // A start void, a stop late.
    if (motion.pending() && !motion.head().lateTold)
        consider(motionHeadDue());
    if (stopWait.gapUntil != Never)
        consider(stopWait.gapUntil);
    return next;
}

void LinkEngine::received(const QByteArray &bytes, Time now)
{
    if (ended || bytes.isEmpty())
        return;
    // A copy past its bound expires before a reply is offered to it.
    owed.expire(now);
    // Bytes that began while the link's own copy was still on the line collided with it:
    // the drive took at least this long to answer the copy before, so the next rewrite
    // waits longer.
    const bool streamHead = bytes.size() >= 2 && streamHeadLength(bytes) >= 0;
    if (rs485() && request.written() && request.previousEnd != -Never && line.lastReception() < request.lastWrite && !streamHead) {
        const Time began = now - onWire(bytes.size());
        if (began < request.lastEnd)
            longestServe = std::max(longestServe, began - request.previousEnd);
    }
    // The bytes of this read came after the read before it was handed over.
    receiver.take(bytes, line.lastReception(), now);
    line.received(bytes.size(), now);
    countFramesAfterStop();
    // Input came after a drain: the next write drains again.
    drainDone = false;
    stops.dataArrived();
    cut(now);
    receiver.readDone();
    events.append({Event::Online, {}, {}, 0, 0});
}

// The request's only copy was on the line while a stream frame that began between `earliest`
// and `end` - `took` surely was, by a byte's time either way: a reply to it shows that the
// drive heard it while sending. A read bounds a frame's start only to an adapter's piece:
// bytes on the line before it may wait for the rest of their piece.
void LinkEngine::frameMetRequest(Time end, Time took, Time earliest)
{
    if (!rs485() || !request.written() || request.copies != 1 || earliest == -Never)
        return;
    const Time latest = end - took;
    const Time surelyFrom = earliest - onWire(ReceivedPieceBytes);
    if (earliest <= latest && latest + onWire(1) < request.lastWrite + onWire(request.frame.size())
        && surelyFrom + took > request.lastWrite + onWire(1))
        request.metFrame = true;
}

// A stream frame held the line after the request's last copy had left it: the request's
// wait counts from the frame's end, once; a later frame moves nothing. The line may keep
// the frame past `frameEnd`, where its bytes say it ends.
void LinkEngine::pushRequest(Time start, Time end, Time frameEnd)
{
    // The frame still held the line when the copy had left it: the reply waits for its end.
    if (!request.written() || end <= request.lastEnd)
        return;
    if (request.pushStart == -Never) {
        request.pushStart = start;
    } else if (std::chrono::abs(start - request.pushStart) > onWire(StreamFrameMinBytes)) {
        return;
    }
    request.pushedTo = end;
    request.pushedFrameEnd = std::min(frameEnd, end);
}

void LinkEngine::cut(Time now, bool lineEnded)
{
    // The awaited requests, in the order a reply is offered to them: copies still owed to
    // another request first (a reply that fits one is that copy's, whatever is in flight),
    // then the request in flight, then repeats of the one answered last, then the
    // configuration (its refusal).
    enum Role { Owed, InFlight, Repeat, Configuration };
    QList<QByteArray> awaited;
    QList<Role> roles;
    const auto await = [&](Role role, const QByteArray &frame) {
        awaited.append(frame);
        roles.append(role);
    };
    const quint64 flight = request.written() ? request.serial : 0;
    for (const QByteArray &frame : owed.awaited(flight, oldCopiesTakeReplies()))
        await(Owed, frame);
    if (!settling) {
        // Its reply is awaited also while a configuration holds it back.
        if (request.written())
            await(InFlight, request.frame);
        if (!answered.isEmpty() && (now - answerAt <= ms(setup.times.firstWaitMs) || repeats))
            await(Repeat, answered);
        if (!config.isEmpty() && config.copies > 0)
            await(Configuration, config.frame);
    }

    // A frame of the link's left the line after the first byte carried may have begun: on
    // two wires it spoiled whatever the drive sent meanwhile.
    const bool runOver = rs485() && line.ownEnd() > receiver.earliestStart(0);
    StreamRules rules = streamRules(lineEnded, runOver);
    rules.streamOnlyBytes = receiver.streamOnly();

    QByteArray &carried = receiver.carried();
    const int before = carried.size();
    const QByteArray uncut = carried;
    const Receiver::InFrame *kept = std::get_if<Receiver::InFrame>(&receiver.state());
    const Time keptFrom = kept ? kept->from : Never;
    lastJudged.clear();
    const CutResult result = cutReceived(carried, awaited, rules);
    if (rules.frontWhole == 0 || before != carried.size())
        heldAtWrite.clear();
    // A head nobody asked for may be the link's stream running on: it is judged the drive's.
    for (int at = 0, piece = 0; piece < result.pieces.size(); at += result.pieces.at(piece++).bytes.size()) {
        if (result.pieces.at(piece).kind == ReceivedPiece::StrayHead && judge.ownHead(uncut.mid(at), streamFrameBytes))
            line.strayFrameJudged(at);
    }
    line.cutBegun(result, uncut, carried);
    receiver.cutMade(result, before - int(carried.size()), rules, now);
    const bool unknownBytes = line.cutMade(result, uncut, carried, rules.expected);
    // A whole frame left at the front awaits what follows it: it has taught the judge.
    judgedFront = !lastJudged.isEmpty() && carried.startsWith(lastJudged) ? lastJudged : QByteArray();
    line.watch(now);
    countFramesAfterStop();
    // Only a frame judged the drive's holds its replies back: a head nobody sent holds none.
    if (line.frameArriving() && line.judgedFrameOnLine(now)) {
        pushRequest(line.frameStart(), line.arrivingUntil(), line.frameOnLineEnd(now));
        replyStillDue.framePassed(line.frameStart(), line.frameOnLineEnd(now), onWire(StreamFrameMinBytes));
    } else if (!rs485() && keptFrom != Never) {
        // Over "USB" the line shows no frame, but the drive still sends one frame at a time: a
        // stream frame arriving after the copy was written holds its reply back until the
        // frame's last bytes have come (pushRequest() keeps to the first such frame).
        pushRequest(keptFrom, now, now);
    }
    receiver.cutDone(before - int(carried.size()), result.replyIncomplete);

    QList<QByteArray> frames;
    QList<Time> frameEnds;
    QList<Time> frameEarliest; // the earliest each can have begun; -Never: not known
    QList<Time> frameFirstRead; // when the read that brought its first byte came
    int pieceAt = 0;
    for (const ReceivedPiece &piece : result.pieces) {
        const int bytesToEnd = int(uncut.size()) - pieceAt;
        const int first = pieceAt; // where the piece begins in what was cut...
        pieceAt += piece.bytes.size();
        const Time pieceEnd = now - onWire(bytesToEnd - int(piece.bytes.size())); // ...and its last byte came by then
        Role role = piece.request >= 0 ? roles.at(piece.request) : Repeat;
        // One read may hold a request's answer and the replies owed to its other copies.
        if (piece.request >= 0 && role == InFlight && request.serial != flight) {
            const quint64 current = request.written() ? request.serial : 0;
            role = owed.awaited(current, oldCopiesTakeReplies()).contains(awaited.at(piece.request)) ? Owed : Repeat;
        }
        // A reply already on the wire before any copy of the request could have left the
        // line answers an earlier frame: no copy owed fits it (those were offered it first),
        // so it is thrown away, and it is no repeat either.
        if (piece.request >= 0 && role == InFlight && beganBeforeWritten(bytesToEnd))
            continue;
        // A drive seen to repeat may send a reply already taken once more: not an owed one.
        if (piece.kind == ReceivedPiece::Reply && role == Owed && repeats && alreadyTaken(piece.bytes))
            role = Repeat;
        // A stream frame due while a reply was on the line waits for the reply's end. The
        // answer to the request in flight began after its last copy had left the line.
        if (piece.kind == ReceivedPiece::Reply && rs485()) {
            Time from = receiver.earliestStart(first);
            if (role == InFlight)
                from = std::max(from, request.lastEnd);
            line.replySeen(from, pieceEnd, int(piece.bytes.size()));
        }
        switch (piece.kind) {
        case ReceivedPiece::StreamFrame:
            frames.append(piece.bytes);
            // The bytes after it in what was read came after its end, and it ended by the read
            // that brought its last byte (one held whole for what follows it, reads before);
            // those before it in the same read, after the read before.
            frameEnds.append(std::min(pieceEnd, receiver.readAt(pieceAt - 1, now)));
            frameEarliest.append(receiver.earliestStart(first));
            frameFirstRead.append(receiver.readAt(first, now));
            frameMetRequest(frameEnds.last(), onWire(piece.bytes.size()), frameEarliest.last());
            break;
        case ReceivedPiece::Dropped:
            // Bytes that are no frame the link knows are counted as the stream's, as the line
            // counts them: frames spoiled on the line (on two wires, under the link's own) or
            // cut short say the stream runs on, not that it fell silent.
            if (piece.request < 0) {
                if (unknownBytes)
                    line.unknownBytes(now);
                lastStream = now;
                // Such bytes under the last stop frame were the drive's, sending as it came: on
                // two wires it did not hear it.
                const Time stopFrom = stops.lastStopWrite();
                if (rs485() && unknownBytes && stopFrom != -Never && pieceEnd > stopFrom
                    && receiver.earliestStart(first) < stopFrom + onLine(scopeStopFrame().size()))
                    stops.stopMetFrame();
            }
            // A reply that came spoiled still came: it counts for the copy it answered.
            if (piece.request >= 0 && role == InFlight)
                owed.spoiled(request.serial);
            else if (piece.request >= 0 && role == Owed)
                owed.settle(awaited.at(piece.request), request.written() ? request.serial : 0, oldCopiesTakeReplies(), now);
            break;
        case ReceivedPiece::StrayHead: {
            // A stray frame known whole teaches the drive's pace on as a frame asked for does:
            // a stream the scope stopped still takes the line.
            if (line.strayFrameKnown(first)) {
                const int length = streamHeadLength(uncut.mid(first));
                const Time took = onWire(length);
                line.wholeFrame(now - onWire(bytesToEnd - length) - took, took, receiver.earliestStart(first));
            }
            // A frame the drive began before it could have heard the last stop frame says
            // nothing of that stop: the next frame due shows whether it went unheard.
            const Time heardBy = planner().noFramesFrom();
            if (rs485() && heardBy != Never && line.frameArriving() && line.frameStart() <= heardBy)
                break;
            // The first of a run is a stream an earlier session left running: the scope
            // learns of it, empty.
            if (stops.strayHead())
                events.append({Event::StreamBlock, {}, {}, 0, 0});
            break;
        }
        case ReceivedPiece::Reply:
            switch (role) {
            case InFlight:
                answer(piece.bytes, now);
                break;
            case Owed:
                owedReply(piece.bytes, awaited.at(piece.request), now);
                break;
            case Repeat:
                otherReply(piece.bytes, now);
                break;
            case Configuration:
                // Two refusals of one configuration are one.
                if (!config.isEmpty()) {
                    events.append({Event::ScopeRefused, {}, {}, 0, quint8(piece.bytes.at(2))});
                    config = Ticket();
                    stops.configurationRefused();
                }
                break;
            }
            break;
        }
    }
    // What a cut again finds was carried from reads before.
    receiver.readDone();
    if (!frames.isEmpty())
        streamFrames(frames, frameEnds, frameEarliest, frameFirstRead, now, runOver);
    line.heldFrameSeen();
    // The frame that taught the judge to trust the drive's CRC waits for nothing more.
    if (rules.lineUp && !judge.lineUpNeeded() && result.streamIncomplete && !ended) {
        cut(now, lineEnded);
        return;
    }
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
                request.learnedWaits = Time::zero();
                connected();
            }
        }
    }
}

// A reply that ends a silence longer than a first wait and a pass, with a copy owed all
// along, ends a stall: what the drive held, and what queues behind it, comes out at the pace
// the drive releases it.
bool LinkEngine::endsStall(const QByteArray &frame, Time now)
{
    const Time owedSince = owed.oldestAwaited();
    if (owedSince == Never)
        return false;
    const LinkPlanner plans = planner();
    Ticket copy;
    copy.frame = frame;
    if (now - std::max({lastReply, owedSince, runStart}) <= plans.retryWait(copy, true) + plans.retryWait(copy, false))
        return false;
    owed.stalled();
    return true;
}

// A reply owed to a copy of another request. One that comes on its own shows how long the
// drive takes to serve a frame; one that ends a stall, and replies released in a burst
// after it, teach nothing.
void LinkEngine::owedReply(const QByteArray &reply, const QByteArray &frame, Time now)
{
    const bool stallEnded = endsStall(frame, now);
    const std::optional<OwedReplies::Settled> settled = owed.settle(frame, request.written() ? request.serial : 0, oldCopiesTakeReplies(), now);
    const Time previous = lastReply;
    const bool burst = previous != -Never && now - previous < planner().passWait();
    lastReply = now;
    // A copy let go before the request was first written holds it back no more: its late
    // reply shows no backlog the request waited behind.
    if (settled && settled->letGoAt >= request.firstWrite && request.written() && settled->leftLine < request.lastEnd) {
        backlogPace = lastOwedReply == -Never ? Time::zero() : std::min(now - lastOwedReply, planner().giveUpWait(request));
        request.backlogAt = now;
    }
    if (settled)
        lastOwedReply = now;
    // A copy of an earlier run waited through the outage: its reply says nothing of the pace.
    if (!settled || stallEnded || burst || settled->leftLine < runStart)
        return;
    // A late reply, to a copy let go or held in a stall's backlog, came once the drive was
    // through the reply before it: only the time since then was spent serving its copy.
    Time from = settled->leftLine;
    if (settled->letGoAt != Never || settled->backlog) {
        if (previous == -Never)
            return;
        from = std::max(from, previous);
    }
    const Time served = std::max(Time::zero(), now - from - onWire(reply.size()));
    serveTimes.add(served);
    longestServe = std::max(longestServe, served);
}

// On RS-485 the link sees the wire: a piece whose first byte came before the request's
// first copy could have left the line cannot be its reply. The byte's time is counted
// back at 10 bits a character from the stamp of the last read, which came after it.
bool LinkEngine::beganBeforeWritten(int bytesToEnd) const
{
    if (!rs485() || request.firstWrite == Never)
        return false;
    return line.lastReception() - onWire(bytesToEnd) < request.firstWrite + onWire(request.frame.size());
}

bool LinkEngine::alreadyTaken(const QByteArray &reply) const
{
    return std::any_of(recentReplies.begin(), recentReplies.end(), [&](const Reply &taken) { return taken.bytes == reply; });
}

void LinkEngine::answer(const QByteArray &reply, Time now)
{
    const Ticket ticket = request;
    request = Ticket();
    connected();
    if (!ticket.internal())
        events.append({Event::Answer, reply, ticket.window, ticket.address, 0});
    // The waits learn from the last copy written to its reply: a spoiled or lost reply
    // before it does not lengthen them.
    endsStall(ticket.frame, now);
    if (ticket.metFrame && ticket.copies == 1)
        line.fullDuplexShown();
    const Time from = std::max(rs485() ? ticket.lastEnd + onWire(reply.size()) : ticket.lastWrite, lastReply);
    const Time served = std::max(Time::zero(), now - from);
    serveTimes.add(served);
    longestServe = std::max(longestServe, served);
    // Its other copies stay owed; every copy written before the one answered is settled,
    // but a lost run's old copies when this is the probe: its answer may be theirs, and
    // only those of its shape and after them may still be answered.
    owed.answered(ticket.serial, ticket.probe);
    if (ticket.probe)
        owed.forgetOld(ticket.frame, now);
    lastReply = now;
    answered = ticket.frame;
    answerAt = now;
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
    if (ticket.settler)
        restoreHeldHead();
    // The drive is there: what waited behind the silence starts its count again.
    carriedCount = CarriedWrites();
    stops.driveAnswered(ticket.lastWrite);
    if (ticket.motion) {
        const std::optional<MotionLane::Command> through = motion.headAnswered(ticket.motionId, isExceptionReply(reply));
        if (through && through->lateTold)
            motionEvent(Event::MotionStopReached, ticket.window, ticket.ticket);
    }
    admitMotion(now);
    if (answersThisRun <= QuietFirstAnswers)
        quietUntil = std::max(quietUntil, now + ms(setup.times.repeatQuietMinMs));
    keepRepeatQuiet(now);
}

// A reply in the shape of the request answered last with nothing owed: the drive sends
// some replies twice, whichever of the two was the repeat.
void LinkEngine::otherReply(const QByteArray &reply, Time now)
{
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

// The frames that taught the drive's pace: one begun well after the drive heard the stop
// frame shows the stop went unheard.
void LinkEngine::countFramesAfterStop()
{
    for (const Time started : line.takeFramesLearnt()) {
        // A frame the drive had lined up before it heard the stop and a reply held back
        // starts as that reply ends: no sign that the stop went unheard.
        const bool heldByReply = lastReply != -Never && started >= lastReply && started <= lastReply + 2 * interFrameGap();
        if (stops.firstStopWrite() != -Never && !heldByReply
            && started > stops.firstStopWrite() + onLine(scopeStopFrame().size()) + interFrameGap() + planner().passWait())
            stops.frameAfterStop();
    }
}

void LinkEngine::streamFrames(const QList<QByteArray> &frames, const QList<Time> &ends, const QList<Time> &earliest,
                              const QList<Time> &firstReads, Time now, bool runOver)
{
    QByteArray block;
    for (int i = 0; i < frames.size(); ++i) {
        const QByteArray &frame = frames.at(i);
        streamFrameBytes = frame.size();
        if (rs485()) {
            const Time took = onWire(frame.size());
            // A frame of the layout the configuration written last set began once the drive had
            // read the configuration's first copy.
            Time from = earliest.at(i);
            if (from != -Never && ends.at(i) - took >= line.layoutFrom() && judge.newestLayout(frame))
                from = std::max(from, line.layoutFrom());
            line.wholeFrame(ends.at(i) - took, took, from, firstReads.at(i));
            countFramesAfterStop();
            pushRequest(now - took, now, now);
            replyStillDue.framePassed(ends.at(i) - took, ends.at(i), onWire(StreamFrameMinBytes));
            owed.streamFrame(now);
        }
        // A frame of the layout before the configuration written last is not decoded under
        // the new channel map, and does not answer the configuration. One a frame of the
        // link's spoiled was on the line all the same.
        if (!judge.newestLayout(frame) || (runOver && judge.spoiled(frame)))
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
        request.learnedWaits = Time::zero();
    }
    events.append({Event::StreamBlock, block, {}, 0, 0});
}

// Just before a new request is written, nothing read so far can be its answer: what is
// whole was cut as it came, and the tail kept may only become a stream frame.
void LinkEngine::flushBeforeRequest()
{
    receiver.flush();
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
