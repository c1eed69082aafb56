#include "linkplanner.h"

#include "linkengine.h"

// What may go on the line now, and when to look again: for the stop frame, the
// configuration and the request, when each is ready on its own account and when the line
// lets it start. It reads the engine's state and changes nothing.

using Time = LinkPlanner::Time;

// The drive sends no stream frame due after this: it heard the stop frame.
LinkPlanner::Time LinkPlanner::noFramesFrom() const
{
    if (!e.stops.sentSinceConfiguration() || e.stops.lastStopWrite() == -Never)
        return Never;
    return e.stops.lastStopWrite() + e.onLine(e.scopeStopFrame().size()) + e.interFrameGap() + e.passWait();
}

LinkPlanner::Time LinkPlanner::lineFree(Time from, int bytes, Time now) const
{
    return e.line.freeFrom(from, bytes, now, noFramesFrom());
}

// The configuration waits for room it has not found a pass after it became due: the
// stream it configures is stopped first.
bool LinkPlanner::stopBeforeConfigurationDue(const Slot &configuration) const
{
    return configuration.wanted && e.config.readySince != Never && !e.stops.sentSinceConfiguration()
        && configuration.onLine > Line::later(e.config.readySince, e.passWait());
}

LinkPlanner::Slot LinkPlanner::stopSlot(Time now) const
{
    Slot slot;
    const Slot configuration = configSlot(now);
    const bool forConfiguration = !e.stops.wanted() && stopBeforeConfigurationDue(configuration);
    if (!e.stops.wanted() && !forConfiguration)
        return slot;
    slot.wanted = true;
    slot.ready = std::max(e.stopAllowedFrom(), e.replyDueUntil());
    if (forConfiguration)
        slot.ready = std::max(slot.ready, Line::later(e.config.readySince, e.passWait()));
    slot.onLine = lineFree(slot.ready, e.scopeStopFrame().size(), now);
    // A stop frame that finds no room for a pass goes anyway, the line's silence kept after
    // the frame predicted to be on the line then, never into its middle: the stream it stops
    // is what keeps the line busy.
    if (e.stops.stopForcedAt() != Never)
        slot.forced = std::max(e.stops.stopForcedAt(), slot.ready);
    else if (e.stops.stopDueSince() != Never)
        slot.forced = forcedStop(stopPassEnd(slot), now);
    return slot;
}

// The pass a stop frame waits for room: a stop before a configuration has waited the
// configuration's pass already.
LinkPlanner::Time LinkPlanner::stopPassEnd(const Slot &stop) const
{
    const Time since = e.stops.stopDueSince();
    if (since == Never)
        return Never;
    return !e.stops.wanted() && stop.wanted ? since : Line::later(since, e.passWait());
}

LinkPlanner::Time LinkPlanner::forcedStop(Time passEnd, Time now) const
{
    if (passEnd == Never || !e.rs485())
        return passEnd;
    // A stream that fills the line leaves no silence after a frame: the stop frame starts
    // where the frame ends, with the next.
    const Time afterFrame
        = std::max(passEnd, Line::later(e.line.frameOnLineEnd(now), e.line.streamFillsLine() ? Time::zero() : e.interFrameGap()));
    if (e.line.streamFillsLine())
        return afterFrame;
    // Otherwise it goes in the first gap the stream's schedule predicts that holds it: a
    // frame a reply held back ends late, but the next comes on schedule.
    const Time inGap = e.line.scheduledGap(afterFrame, e.scopeStopFrame().size(), now, noFramesFrom());
    return inGap != Never ? inGap : afterFrame;
}

LinkPlanner::Slot LinkPlanner::configSlot(Time now) const
{
    Slot slot;
    // Nothing goes before the probe's answer, nor while the stop frame it asked for waits.
    if (e.config.isEmpty() || e.settling || e.request.probe || e.stops.waitsForConfiguration()
        || e.unansweredAt(e.config, now) >= e.writeLimit(e.config))
        return slot;
    slot.wanted = true;
    slot.ready = std::max(e.config.copies == 0 ? -Never : e.configDue(), e.replyDueUntil());
    slot.onLine = lineFree(slot.ready, e.config.frame.size(), now);
    return slot;
}

LinkPlanner::Slot LinkPlanner::requestSlot(Time now) const
{
    Slot slot;
    // A request waits while a configuration is in flight; the probe goes first, once the
    // line has settled.
    if (e.request.isEmpty() || (e.settling && !e.request.probe) || (!e.config.isEmpty() && !e.request.probe))
        return slot;
    int bytes = e.request.frame.size();
    if (e.settling) {
        slot.ready = std::max(e.settleEnd(), e.quietUntil);
    } else if (e.request.copies == 0) {
        if (e.headHeld()) {
            slot.ready = e.settleDue();
            const QByteArray settling = e.settleFrame();
            if (!settling.isEmpty())
                bytes = settling.size();
        } else {
            slot.ready = e.quietUntil;
        }
    } else {
        if (e.unansweredAt(e.request, now) >= e.writeLimit(e.request))
            return slot;
        slot.ready = e.requestDue();
    }
    // While the stop frame is due, the request takes none of the room it waits for: it
    // follows the stop frame, in the same gap where both fit.
    const Slot stop = stopSlot(now);
    if (stop.wanted && stop.ready <= now && slot.ready != Never)
        slot.ready = std::max(slot.ready, Line::later(stop.goAt(), e.onLine(e.scopeStopFrame().size()) + e.interFrameGap()));
    slot.wanted = slot.ready != Never;
    slot.onLine = lineFree(slot.ready, bytes, now);
    return slot;
}

// The one answer to "what may go now, and if nothing, when to look again".
LinkPlanner::Plan LinkPlanner::plan(Time now) const
{
    Plan result;
    if (e.ended)
        return result;
    const std::pair<WriteKind, Slot> slots[] = {
        {WriteKind::Stop, stopSlot(now)},
        {WriteKind::Configuration, configSlot(now)},
        {WriteKind::Request, requestSlot(now)},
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

