/*
 * Keeps the written copies of requests in write order and matches each reply to the oldest copy
 * that could have caused it. A copy starts as Owed in add; expire moves it on to LetGo and
 * Expired, or to Old if a lost run wrote it, and settle, answered or spoiled remove it when a
 * reply comes. List position stands for write order, so the searches take the first match as the
 * oldest. In a new run carryOver comes first, and forgetOld follows once the probe is answered.
 */
#include "owedreplies.h"

#include "modbusframe.h"

#include <algorithm>

namespace {

// Guards the bound's arithmetic: times near the clock's ends never overflow.
OwedReplies::Time saturatedAdd(OwedReplies::Time a, OwedReplies::Time b)
{
    constexpr auto Max = OwedReplies::Time::max();
    // With a at Max - 5 and b at 10, a exceeds Max - 10 and the sum stays at Max.
    if (b > OwedReplies::Time::zero() && a > Max - b)
        return Max;
    return a + b;
}

} // namespace

bool OwedReplies::owedTo(const Copy &copy, quint64 except, bool old, const QByteArray &probe)
{
    switch (copy.state) {
    case State::Owed:
        // A lost run's copy still in its bound whose reply would pass for the probe's is a
        // guess too: it leaves the probe its answer.
        return copy.owner != except && (old || !fromLostRun(copy) || !sameAnswerShape(copy.frame, probe));
    case State::LetGo:
        // A guess, as an old copy is: it leaves the probe its answer.
        return old && copy.owner != except;
    case State::Old:
        // The owner is not compared here, so an old copy holds back even the request that wrote
        // it.
        return old;
    case State::Expired:
        break;
    }
    return false;
}

bool OwedReplies::fromLostRun(const Copy &copy)
{
    // A recalled copy counts as an ordinary owed one, so forgetUpTo drops it even when told to
    // keep the old ones.
    return copy.state == State::Old || (copy.state == State::Owed && copy.carried && !copy.recalled);
}

bool OwedReplies::holdsBack(const Copy &copy, const QByteArray &request, quint64 except)
{
    return owedTo(copy, except, true) && sameAnswerShape(copy.frame, request);
}

void OwedReplies::add(const QByteArray &frame, quint64 owner, Time leftLine, Time giveUpWait, bool mayGrowOld)
{
    Copy copy;
    copy.frame = frame;
    copy.owner = owner;
    copy.leftLine = leftLine;
    copy.expires = saturatedAdd(leftLine, giveUpWait);
    copy.giveUpWait = giveUpWait;
    copy.mayGrowOld = mayGrowOld;
    // The drive serves in order: this copy waits behind a stall's backlog.
    copy.backlog = backlogAwaited();
    copies.append(copy);
}

QList<QByteArray> OwedReplies::awaited(quint64 except, bool old) const
{
    const QByteArray probe = old ? QByteArray() : frameOf(except);
    QList<QByteArray> frames;
    for (const Copy &copy : copies)
        if (owedTo(copy, except, old, probe) && !frames.contains(copy.frame))
            frames.append(copy.frame);
    return frames;
}

std::optional<OwedReplies::Settled> OwedReplies::settle(const QByteArray &frame, quint64 except, bool old, Time now)
{
    const QByteArray probe = old ? QByteArray() : frameOf(except);
    for (int i = 0; i < copies.size(); ++i) {
        const Copy &copy = copies.at(i);
        // The comparison is with the request's bytes as written, not with the reply.
        if (owedTo(copy, except, old, probe) && copy.frame == frame) {
            // These values are copied out first because forgetUpTo removes the element that copy
            // refers to.
            const Settled settled{copy.leftLine, copy.state == State::Old,
                                  copy.state == State::LetGo ? copy.letGoAt : Time::max(),
                                  copy.backlog};
            // While the probe is in flight (old is false), the lost run's copies written earlier
            // survive for forgetOld to judge.
            forgetUpTo(i, !old);
            // A backlog being released: the rest of it comes at the drive's pace, and a reply
            // of a shape let go may be followed by more of them.
            for (Copy &rest : copies) {
                if (rest.recalled && rest.state == State::Owed)
                    rest.expires = std::max(rest.expires, saturatedAdd(now, rest.giveUpWait));
                if (rest.state == State::LetGo && sameAnswerShape(rest.frame, frame))
                    rest.expires = std::max(rest.expires, saturatedAdd(now, letGoWait));
            }
            return settled;
        }
    }
    return std::nullopt;
}

void OwedReplies::answered(quint64 owner, bool keepOld)
{
    for (int i = 0; i < copies.size(); ++i) {
        // With copies A, B, A in the list, an answer to A removes the first one only; B and the
        // second A stay owed.
        if (copies.at(i).owner == owner && copies.at(i).state != State::Old) {
            forgetUpTo(i, keepOld);
            return;
        }
    }
}

OwedReplies::Time OwedReplies::oldestAwaited() const
{
    for (const Copy &copy : copies)
        if (copy.state == State::Owed || copy.state == State::LetGo)
            return copy.leftLine;
    return Time::max();
}

void OwedReplies::stalled()
{
    for (Copy &copy : copies)
        copy.backlog = true;
}

bool OwedReplies::backlogAwaited() const
{
    return std::any_of(copies.begin(), copies.end(), [](const Copy &copy) {
        // Since add takes its flag from here, the backlog passes from copy to copy until none
        // flagged is Owed or LetGo.
        return copy.backlog && (copy.state == State::Owed || copy.state == State::LetGo);
    });
}

void OwedReplies::spoiled(quint64 owner)
{
    for (int i = 0; i < copies.size(); ++i) {
        if (copies.at(i).owner == owner && copies.at(i).state != State::Old) {
            // Unlike in answered, the copies written before this one stay.
            copies.removeAt(i);
            return;
        }
    }
}

bool OwedReplies::holds(const QByteArray &request, quint64 except) const
{
    return std::any_of(copies.begin(), copies.end(), [&](const Copy &copy) { return holdsBack(copy, request, except); });
}

OwedReplies::Time OwedReplies::heldUntil(const QByteArray &request, quint64 except) const
{
    Time until = Time::min();
    for (const Copy &copy : copies) {
        if (!holdsBack(copy, request, except))
            continue;
        // Time alone never frees an old copy, so the bounds of the others no longer matter.
        if (copy.state == State::Old)
            return Time::max();
        // The latest bound counts: 300 and 500 give 500. An Owed copy reaching it may turn LetGo
        // or Old and hold the request longer, so the value is good only for the present state.
        until = std::max(until, copy.expires);
    }
    return until;
}

OwedReplies::Time OwedReplies::oldestHolding(const QByteArray &request, quint64 except) const
{
    for (const Copy &copy : copies)
        if (holdsBack(copy, request, except))
            return copy.leftLine;
    return Time::max();
}

QByteArray OwedReplies::frameOf(quint64 owner) const
{
    const auto copy = std::find_if(copies.begin(), copies.end(), [owner](const Copy &c) { return c.owner == owner; });
    return copy != copies.end() ? copy->frame : QByteArray();
}

int OwedReplies::count(quint64 owner) const
{
    return int(std::count_if(copies.begin(), copies.end(), [owner](const Copy &copy) { return copy.owner == owner; }));
}

void OwedReplies::streamFrame(Time end)
{
    for (Copy &copy : copies) {
        if (copy.state == State::Owed && !copy.pushed && end > copy.leftLine) {
            copy.pushed = true;
            // A copy that left at 100 with a wait of 50 expires at 150; a stream frame ending at
            // 130 moves that to 180. The maximum keeps a bound from moving earlier.
            copy.expires = std::max(copy.expires, saturatedAdd(end, copy.giveUpWait));
        }
    }
}

void OwedReplies::carryOver(Time now)
{
    // Once: a copy is not kept owed through run after run of a silent drive's probe.
    for (Copy &copy : copies) {
        if (copy.carried)
            continue;
        copy.carried = true;
        if (copy.state == State::Expired || copy.state == State::LetGo)
            copy.state = State::Old;
        else
            copy.expires = std::max(copy.expires, saturatedAdd(now, copy.giveUpWait));
    }
    // Copies just turned Old that may not grow old are dropped here, before capOld counts.
    forgetExpired();
    capOld();
}

void OwedReplies::expire(Time now)
{
    for (Copy &copy : copies) {
        if (copy.state == State::Owed && now >= copy.expires) {
            // Only a carried copy turns Old directly; one written in this run goes through LetGo
            // first.
            if (copy.carried && copy.mayGrowOld) {
                copy.state = State::Old;
                continue;
            }
            // Its reply may still come late; the guess that it never will expires in turn.
            copy.state = State::LetGo;
            copy.letGoAt = now;
            copy.expires = saturatedAdd(now, letGoWait);
        }
        // This also sees copies let go just above, so a letGoWait of zero takes them from Owed to
        // Expired in one pass.
        if (copy.state == State::LetGo && now >= copy.expires)
            copy.state = State::Expired;
    }
    forgetExpired();
    capOld();
}

// The settling read's copies and those recalled by the probe's answer never grow old.
void OwedReplies::forgetExpired()
{
    // An Expired copy that may grow old stays listed: it takes no reply and holds nothing back,
    // but carryOver can still make it Old.
    copies.erase(std::remove_if(copies.begin(), copies.end(),
                                [](const Copy &copy) {
                                    return (copy.state == State::Expired || copy.state == State::Old) && !copy.mayGrowOld;
                                }),
                 copies.end());
}

void OwedReplies::forgetOld(const QByteArray &probe, Time now)
{
    const auto oldestOfItsShape = std::find_if(copies.begin(), copies.end(), [&](const Copy &copy) {
        return fromLostRun(copy) && sameAnswerShape(copy.frame, probe);
    });
    // With lost copies X, P, Y and a probe of P's shape, X is dropped while P and Y are recalled
    // below. Without a match the iterator is the end, and all lost copies go. This run's own
    // copies stay in either case.
    copies.erase(std::remove_if(copies.begin(), oldestOfItsShape, fromLostRun), oldestOfItsShape);
    for (Copy &copy : copies) {
        if (!fromLostRun(copy))
            continue;
        copy.state = State::Owed;
        // As Nobody is no request's serial, these copies count as owed to another request
        // whichever one is asking.
        copy.owner = Nobody;
        copy.recalled = true;
        // Without this, expire would turn the carried copy Old again instead of letting it go.
        copy.mayGrowOld = false;
        copy.expires = saturatedAdd(now, copy.giveUpWait);
    }
}

void OwedReplies::capOld()
{
    // The first Old copy in the list is the oldest; 66 of them lose the first two. The count
    // ensures that the search finds one.
    for (int extra = oldCount() - MostOld; extra > 0; --extra)
        copies.erase(std::find_if(copies.begin(), copies.end(), [](const Copy &copy) { return copy.state == State::Old; }));
}

int OwedReplies::oldCount() const
{
    return int(std::count_if(copies.begin(), copies.end(), [](const Copy &copy) { return copy.state == State::Old; }));
}

void OwedReplies::forgetUpTo(int index, bool keepOld)
{
    // The iterator is taken after the removal, which could invalidate it. For index 2, the range
    // up to last then holds copies 0 and 1, those written earlier.
    copies.removeAt(index);
    const auto last = copies.begin() + index;
    if (!keepOld) {
        copies.erase(copies.begin(), last);
        return;
    }
    copies.erase(std::remove_if(copies.begin(), last, [](const Copy &copy) { return !fromLostRun(copy); }), last);
}
