#include "linkplanner.h"

#include "modbusframe.h"
#include "receivedbytes.h"

// What may go on the line now, and when to look again: for the stop frame, the
// configuration and the request, when each is ready on its own account and when the line
// lets it start. It reads what the engine filled in and changes nothing.

using Time = LinkPlanner::Time;

// The drive sends no stream frame due after this: it heard the stop frame.
LinkPlanner::Time LinkPlanner::noFramesFrom() const
{
    if (!in.stops->sentSinceConfiguration() || in.stops->lastHeardStopWrite() == -Never)
        return Never;
    return in.stops->lastHeardStopWrite() + in.line->onLine(scopeStopFrame().size()) + in.line->interFrameGap() + passWait();
}

LinkPlanner::Time LinkPlanner::lineFree(Time from, int bytes, Time now, StreamPace::Reading reading) const
{
    return in.line->freeFrom(from, bytes, now, noFramesFrom(), reading);
}

// The configuration waits for room it has not found a pass after it became due: the
// stream it configures is stopped first.
bool LinkPlanner::stopBeforeConfigurationDue(const Slot &configuration) const
{
    return configuration.wanted && in.config.readySince != Never && !in.stops->sentSinceConfiguration()
        && configuration.onLine > Line::later(in.config.readySince, passWait());
}

LinkPlanner::Slot LinkPlanner::stopSlot(Time now) const
{
    Slot slot;
    const Slot configuration = configSlot(now);
    const bool forConfiguration = !in.stops->wanted() && stopBeforeConfigurationDue(configuration);
    if (!in.stops->wanted() && !forConfiguration)
        return slot;
    slot.wanted = true;
    slot.ready = std::max(stopAllowedFrom(), replyDueUntil());
    if (forConfiguration)
        slot.ready = std::max(slot.ready, Line::later(in.config.readySince, passWait()));
    // A stop is bound in time: it reads the next frame's window as the windows show it, not
    // guarded for a fit over few frames, and so does one forced or of the motor's.
    slot.onLine = lineFree(slot.ready, scopeStopFrame().size(), now, StreamPace::Reading::AsShown);
    // A stop frame that finds no room for a pass goes anyway, the line's silence kept after
    // the frame predicted to be on the line then, never into its middle: the stream it stops
    // is what keeps the line busy.
    // A frame on the line when it was fixed still ends first: where its length says while
    // its bytes keep coming, and once they stopped, only when they have all come; one whose
    // last bytes came, with the silence after them.
    if (in.stops->stopForcedAt() != Never) {
        slot.forced = std::max(in.stops->stopForcedAt(), slot.ready);
        if (rs485() && in.line->frameKept() && in.line->frameStart() < slot.forced) {
            const Time kept = afterFrameEnd(in.line->keptFrameEnd(now), now);
            // On a line the stream fills, a stop frame fixed at the latest end the pace gave the
            // frame now on the line goes where that frame's bytes end it, which they bound from
            // above: the next frame begins as this one ends, and the gap between them is all the
            // room there is.
            const bool fixedAtItsEnd = in.line->mayFillLine(now) && kept < slot.forced
                && slot.forced - kept < in.line->pace().frameTime();
            slot.forced = fixedAtItsEnd ? std::max(kept, slot.ready) : std::max(slot.forced, kept);
        } else if (rs485())
            slot.forced = std::max(slot.forced, afterFrameEnd(in.line->frameOnLineEnd(now, StreamPace::Reading::AsShown), now));
        // Forced after the latest end of a frame due where no gap holds it, it goes as that
        // frame ends once it has shown, and never before the silence after the line's last bytes.
        const Time shown = in.stops->stopsMotion() ? Never : in.line->forcedAfterFrameShown(in.stops->stopForcedAt(), scopeStopFrame().size(), now);
        if (shown != Never)
            slot.forced = std::max({slot.ready, shown, afterFrameEnd(in.line->frameOnLineEnd(now, StreamPace::Reading::AsShown), now)});
    } else {
        slot.forced = forcedStop(stopPassEnd(slot, now), now);
    }
    return slot;
}

// The pass a stop frame waits for room: a stop before a configuration has waited the
// configuration's pass already. One not yet found due counts from when it becomes ready,
// so the link wakes when it would be forced.
LinkPlanner::Time LinkPlanner::stopPassEnd(const Slot &stop, Time now) const
{
    Time since = in.stops->stopDueSince();
    if (since == Never && stop.ready != Never)
        since = stop.ready < in.runStart ? now : stop.ready;
    if (since == Never)
        return Never;
    if (in.stops->stopsMotion())
        return since;
    return !in.stops->wanted() && stop.wanted ? since : Line::later(since, passWait());
}

LinkPlanner::Time LinkPlanner::forcedStop(Time passEnd, Time now) const
{
    if (passEnd == Never || !rs485())
        return passEnd;
    const Time frameEnd = in.line->pacedFrameOnLineEnd(now, StreamPace::Reading::AsShown);
    const Time afterFrame = std::max(passEnd, afterFrameEnd(frameEnd, now));
    // On a line the stream may fill it goes where a frame ends, as the next begins: never
    // into one. Where the schedule still puts the next frame after the silence and the stop
    // frame, it keeps the silence.
    if (in.line->mayFillLine(now)) {
        const Time withSilence = std::max(passEnd, Line::later(frameEnd, in.line->interFrameGap()));
        if (in.line->scheduledGap(withSilence, scopeStopFrame().size(), now, noFramesFrom(), false, StreamPace::Reading::AsShown) == withSilence)
            return withSilence;
        return in.line->scheduledFrameEnd(afterFrame, StreamPace::Reading::AsShown);
    }
    // Otherwise it goes in the first gap the stream's schedule predicts that holds it: a
    // frame a reply held back ends late, but the next comes on schedule.
    // One that stops the motor goes at once, never waiting for a frame due.
    const Time inGap = in.line->scheduledGap(afterFrame, scopeStopFrame().size(), now, noFramesFrom(), !in.stops->stopsMotion(), StreamPace::Reading::AsShown);
    return inGap != Never ? inGap : afterFrame;
}

// Where a forced stop frame may start after a frame on the line that ends at `end`: a stream
// that may fill the line leaves no silence after a frame, so there it starts where the frame
// ends, with the next.
LinkPlanner::Time LinkPlanner::afterFrameEnd(Time end, Time now) const
{
    return Line::later(end, in.line->mayFillLine(now) ? Time::zero() : in.line->interFrameGap());
}

LinkPlanner::Slot LinkPlanner::configSlot(Time now) const
{
    Slot slot;
    // Nothing goes before the probe's answer, nor while the stop frame it asked for waits;
    // a configuration waits for a stop of the motor's not yet written, which the stream it
    // starts would leave no room for.
    if (in.config.isEmpty() || in.settling || in.request.probe || in.stops->waitsForConfiguration()
        || (in.motionStopFirst && !in.request.written())
        || unansweredAt(in.config, now) >= writeLimit(in.config))
        return slot;
    slot.wanted = true;
    slot.ready = std::max(in.config.copies == 0 ? -Never : configDue(), replyDueUntil());
    slot.onLine = lineFree(slot.ready, in.config.frame.size(), now);
    return slot;
}

// The request is a stop of the motor's not yet written, and the stop frame due (if any)
// only ends a capture: it is not the one that makes room for this stop.
bool LinkPlanner::stopsBeforeStopFrame() const
{
    return in.motionStopFirst && !in.request.written() && !in.stops->stopsMotion();
}

LinkPlanner::Slot LinkPlanner::requestSlot(Time now) const
{
    Slot slot;
    // A request waits while a configuration is in flight; the probe goes first, once the
    // line has settled.
    // A stop of the motor's does not wait for a configuration in flight, only for its answer
    // once written: on RS-485 the stream's first frame may begin any moment until then.
    const bool beforeConfiguration = in.request.probe || in.motionStopFirst;
    if (in.request.isEmpty() || (in.settling && !in.request.probe) || (!in.config.isEmpty() && !beforeConfiguration))
        return slot;
    int bytes = in.request.frame.size();
    if (in.settling) {
        slot.ready = std::max(settleEnd(), in.quietUntil);
    } else if (in.request.copies == 0) {
        if (headHeld()) {
            slot.ready = settleDue();
            const QByteArray settling = settleFrame();
            if (!settling.isEmpty())
                bytes = settling.size();
        } else {
            slot.ready = std::max(in.quietUntil, in.replyStillDue);
        }
    } else {
        if (unansweredAt(in.request, now) >= writeLimit(in.request))
            return slot;
        slot.ready = requestDue();
    }
    if (in.motionStopFirst && in.config.written() && rs485())
        slot.ready = std::max(slot.ready, configDue());
    // While the stop frame is due, the request takes none of the room it waits for: it
    // follows the stop frame, in the same gap where both fit.
    const Time own = slot.ready;
    const Slot stop = stopSlot(now);
    if (stop.wanted && stop.ready <= now && slot.ready != Never)
        slot.ready = std::max(slot.ready, Line::later(stop.goAt(), in.line->onLine(scopeStopFrame().size()) + in.line->interFrameGap()));
    // A start of the motor's keeps the silence after the read that brought the line's last
    // bytes, though they may have ended sooner: in a gap that holds its frame but not the
    // drive's answer, a stop given after it would wait a frame more for that answer.
    if (in.request.motion && !in.motionStopFirst && rs485() && slot.ready != Never)
        slot.ready = std::max(slot.ready, Line::later(in.line->lastReception(), in.line->interFrameGap()));
    slot.wanted = slot.ready != Never;
    // A command of the motor's is bound in time, as a stop frame is.
    const StreamPace::Reading reading = in.request.motion ? StreamPace::Reading::AsShown : StreamPace::Reading::Guarded;
    slot.onLine = in.line->requestFreeFrom(slot.ready, bytes, now, noFramesFrom(), reading);
    // A stop of the motor's that finds room no later than the stop frame goes first: the stop
    // frame only ends a capture, and taking a gap that holds one of the two it would keep the
    // motor running a frame longer. One the stop frame makes room for it follows.
    if (stopsBeforeStopFrame() && slot.ready != own) {
        const Time first = in.line->requestFreeFrom(own, bytes, now, noFramesFrom(), reading);
        if (first <= stop.goAt()) {
            slot.ready = own;
            slot.onLine = first;
        }
    }
    // A stop of the motor's whose windows cover every gap goes after the frame that has
    // shown, where the fit's narrowest gap holds it.
    if (in.motionStopFirst && rs485() && slot.ready != Never && slot.onLine > now) {
        const Time shown = in.line->afterFrameShown(bytes, now);
        if (shown != Never)
            slot.onLine = std::min(slot.onLine, std::max(slot.ready, shown));
    }
    // Where no frame judged the drive's may be on the line, a stop frame held back by heads
    // nobody sent holds the request no longer than its give-up wait, as a quiet line would.
    if (own != Never && !in.line->judgedFrameOnLine(now))
        slot.onLine = std::min(slot.onLine, in.line->requestFreeFrom(Line::later(own, giveUpWait(in.request)), bytes, now, noFramesFrom(), reading));
    // A start of the motor's the drive would read past its bound is not written again.
    if (slot.onLine > in.latestStart)
        slot.onLine = Never;
    return slot;
}

// The one answer to "what may go now, and if nothing, when to look again".
LinkPlanner::Plan LinkPlanner::plan(Time now) const
{
    Plan result;
    if (in.ended)
        return result;
    const std::pair<WriteKind, Slot> stop{WriteKind::Stop, stopSlot(now)};
    const std::pair<WriteKind, Slot> request{WriteKind::Request, requestSlot(now)};
    // A stop of the motor's that may go now goes before the stop frame (requestSlot).
    const bool requestFirst = stopsBeforeStopFrame() && request.second.goAt() <= now;
    const std::pair<WriteKind, Slot> slots[] = {
        requestFirst ? request : stop,
        {WriteKind::Configuration, configSlot(now)},
        requestFirst ? stop : request,
    };
    for (const auto &[kind, slot] : slots) {
        if (!slot.wanted)
            continue;
        const Time go = slot.goAt();
        if (go <= now && !result.write)
            result.write = kind;
        else if (go > now)
            result.wake = std::min(result.wake, go);
    }
    return result;
}


LinkPlanner::Time LinkPlanner::passWait() const
{
    return ms(rs485() ? in.times.rs485WaitMs : in.times.usbWaitMs);
}

// The wait for one copy's reply: a first wait or a pass, never shorter than the drive has
// lately taken to serve a frame (on RS-485 the longest this run, with its collisions), so
// a copy written while the drive still serves the last only lengthens its queue. On
// RS-485 it also holds the silence and the reply's time on the line.
LinkPlanner::Time LinkPlanner::retryWait(const LinkTicket &ticket, bool first, bool learned) const
{
    Time wait = first ? ms(in.times.firstWaitMs) : passWait();
    if (learned)
        wait = std::max(wait, in.recentServe);
    if (rs485())
        wait = std::max(wait, learned ? in.longestServe : Time::zero()) + in.line->interFrameGap()
             + in.line->onLine(replyLength(ticket.frame));
    return wait;
}

// Counted as passes towards a loss, so that a dead drive is found within the passes' bound
// whatever it taught before it died.
LinkPlanner::Time LinkPlanner::learnedWait(const LinkTicket &ticket) const
{
    const bool first = (ticket.copies <= 1 && !ticket.carriesWrites) || ticket.probe;
    return retryWait(ticket, first) - retryWait(ticket, first, false);
}

LinkPlanner::Time LinkPlanner::learnedConfigWait() const
{
    return rs485() ? configTurnaround() - ms(in.times.firstWaitMs) : Time::zero();
}

// How long a copy stays owed: its request's whole give-up wait at the waits now in force.
LinkPlanner::Time LinkPlanner::giveUpWait(const LinkTicket &ticket) const
{
    const int passes = std::max(1, writeLimit(ticket));
    return retryWait(ticket, true) + retryWait(ticket, false) * (passes - 1);
}

LinkPlanner::Time LinkPlanner::replyWait(const LinkTicket &ticket) const
{
    return retryWait(ticket, (ticket.copies <= 1 && !ticket.carriesWrites) || ticket.probe);
}

// When the request in flight is written again or given up: its wait counts from when its
// last copy left the line, pushed once to the end of a stream frame that took the line
// after it (as long as the line keeps it, for one spoiled or cut short until it would be
// given up); a reply being joined gets the gap a split reply may have.
LinkPlanner::Time LinkPlanner::requestDue() const
{
    // A stop of the motor's goes again as soon as its reply can no longer come.
    return in.motionStopFirst ? replyDue() : dueAfterFrame(in.request.pushedTo);
}

LinkPlanner::Time LinkPlanner::replyDue() const
{
    return dueAfterFrame(in.request.pushedFrameEnd);
}

LinkPlanner::Time LinkPlanner::dueAfterFrame(Time pushedTo) const
{
    const LinkTicket &request = in.request;
    const Time wait = replyWait(request);
    Time due = Line::later(request.lastEnd, wait);
    if (pushedTo != -Never)
        due = std::max(due, Line::later(pushedTo, wait));
    // The drive serves in order: while it answers frames written before this one's last
    // copy, that copy waits behind them, at the pace they come.
    if (request.backlogAt != -Never)
        due = std::max(due, Line::later(request.backlogAt, wait + in.backlogPace));
    if (in.replyBeingJoined)
        due = std::max(due, in.line->lastReception() + ms(in.times.joinGapMs));
    return due;
}

// A configuration is written again after a scope wait over "USB"; on RS-485 only once the
// line has been silent for the gap and a first wait after its own end and the last byte
// received, so a rewrite never runs into a frame still arriving.
LinkPlanner::Time LinkPlanner::configDue() const
{
    if (!rs485())
        return in.config.lastWrite + ms(in.times.scopeWaitMs);
    // Its answer is a stream head: the wait holds the drive's turnaround and the time a
    // head takes to arrive, as a request's holds its reply's.
    const Time from = std::max(in.config.lastEnd, in.line->busyEnd());
    return from + in.line->interFrameGap() + configTurnaround() + in.line->onLine(StreamFrameMinBytes);
}

LinkPlanner::Time LinkPlanner::configTurnaround() const
{
    return std::max({ms(in.times.firstWaitMs), in.recentServe, in.longestServe});
}

// Until then a written request's reply may still come, or one to a frame a command took
// the line from: nothing of the link's own goes.
LinkPlanner::Time LinkPlanner::replyDueUntil() const
{
    return std::max(in.request.written() ? requestDue() : -Never, in.replyStillDue);
}

// What arrives first in a run is cut and thrown away until the line has been quiet for
// a first wait, at most for as long as the probe is given.
LinkPlanner::Time LinkPlanner::settleEnd() const
{
    const Time quiet = std::max(in.runStart, in.line->lastReception()) + ms(in.times.settleQuietMs);
    return std::min(quiet, in.runStart + ms(in.times.settleQuietMs) * in.times.probeTries);
}

// A stream nobody asked for is told to stop at most so often.
LinkPlanner::Time LinkPlanner::stopAllowedFrom() const
{
    const ScopeStops &stops = *in.stops;
    return stops.owed() || stops.lastStopWrite() == -Never ? -Never : stops.lastStopWrite() + ms(in.times.strayStopEveryMs);
}

// A written request whose answer is awaited; while a configuration is in flight the
// request waits for it and is neither written again nor given up, but for a stop of the
// motor's, which goes first and is given up as any request.
bool LinkPlanner::requestAwaited() const
{
    return in.request.written() && (in.config.isEmpty() || in.request.probe || in.motionStopFirst);
}

// A window's request not yet written whose reply could be taken for a copy still owed.
bool LinkPlanner::headHeld() const
{
    const LinkTicket &request = in.request;
    return !request.isEmpty() && !request.internal() && request.copies == 0 && in.owed->holds(request.frame, request.serial);
}

// A held request's owed copy is settled sooner by a read of another shape: the drive
// serves in order, so its answer shows the copy's reply will not come. It goes once the
// oldest copy's reply is overdue as a copy of its own would be, unless the request itself
// may go sooner, once what holds it back expires.
LinkPlanner::Time LinkPlanner::settleDue() const
{
    const LinkTicket &request = in.request;
    const Time oldest = in.owed->oldestHolding(request.frame, request.serial);
    if (oldest == Never)
        return Never;
    Time due = std::max(in.quietUntil, Line::later(oldest, retryWait(request, false)));
    // No settling read goes in a shape still owed: it waits for one to come free.
    if (settleFrame().isEmpty())
        due = std::max(due, settleShapeFreeAt());
    return std::min(due, in.owed->heldUntil(request.frame, request.serial));
}

// When the first of the settling shapes comes free; Never while only replies can free them.
LinkPlanner::Time LinkPlanner::settleShapeFreeAt() const
{
    const auto [one, probe] = settleShapes();
    return std::min(in.owed->heldUntil(one, 0), in.owed->heldUntil(probe, 0));
}

// A one-register read of the probe's register, or the probe's own frame.
std::pair<QByteArray, QByteArray> LinkPlanner::settleShapes()
{
    const QByteArray probe = QByteArray::fromHex(ProbeFrame);
    return {readRequest(requestRegister(probe), 1), probe};
}

// The settling read in a shape no copy holds; none while both shapes are held.
QByteArray LinkPlanner::settleFrame() const
{
    const auto [one, probe] = settleShapes();
    if (!in.owed->holds(one, 0))
        return one;
    return in.owed->holds(probe, 0) ? QByteArray() : probe;
}

int LinkPlanner::writeLimit(const LinkTicket &ticket) const
{
    return ticket.probe ? in.times.probeTries : in.times.lostAfterTimeouts;
}

// A frame due that finds no silence on the line counts a pass unanswered for every pass it
// waits, from when it became due; the count is read when needed, so no wake-up is spent
// on it, and folded in when the wait ends.
int LinkPlanner::passesWaited(const LinkTicket &ticket, Time now) const
{
    if (ticket.gapWaitFrom == Never || now < ticket.gapWaitFrom)
        return 0;
    return int(std::min<qint64>((now - ticket.gapWaitFrom) / passWait(), in.times.lostAfterTimeouts));
}

int LinkPlanner::unansweredAt(const LinkTicket &ticket, Time now) const
{
    return ticket.unanswered + passesWaited(ticket, now);
}

// When a frame kept from the line runs out of writes.
LinkPlanner::Time LinkPlanner::passesRunOut(const LinkTicket &ticket) const
{
    if (ticket.gapWaitFrom == Never)
        return Never;
    return Line::later(ticket.gapWaitFrom, passWait() * std::max(1, writeLimit(ticket) - ticket.unanswered));
}

const QByteArray &LinkPlanner::scopeStopFrame()
{
    static const QByteArray frame = QByteArray::fromHex(ScopeStopFrame);
    return frame;
}
