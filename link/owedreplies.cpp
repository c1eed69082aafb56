#include "owedreplies.h"

#include "modbusframe.h"

#include <algorithm>

namespace {

// Guards the bound's arithmetic: times near the clock's ends never overflow.
OwedReplies::Time saturatedAdd(OwedReplies::Time a, OwedReplies::Time b)
{
    constexpr auto Max = OwedReplies::Time::max();
    if (b > OwedReplies::Time::zero() && a > Max - b)
        return Max;
    return a + b;
}

} // namespace

void OwedReplies::add(const QByteArray &frame, quint64 owner, Time leftLine, Time giveUpWait)
{
    copies.append({frame, owner, leftLine, saturatedAdd(leftLine, giveUpWait), giveUpWait, false, false});
}

QList<QByteArray> OwedReplies::awaited(quint64 except) const
{
    QList<QByteArray> frames;
    for (const Copy &copy : copies)
        if (copy.owner != except && !frames.contains(copy.frame))
            frames.append(copy.frame);
    return frames;
}

std::optional<OwedReplies::Time> OwedReplies::settle(const QByteArray &frame, quint64 except)
{
    for (int i = 0; i < copies.size(); ++i) {
        if (copies.at(i).owner != except && copies.at(i).frame == frame) {
            const Time leftLine = copies.at(i).leftLine;
            forgetUpTo(i);
            return leftLine;
        }
    }
    return std::nullopt;
}

void OwedReplies::answered(quint64 owner)
{
    for (int i = 0; i < copies.size(); ++i) {
        if (copies.at(i).owner == owner) {
            forgetUpTo(i);
            return;
        }
    }
}

void OwedReplies::spoiled(quint64 owner)
{
    for (int i = 0; i < copies.size(); ++i) {
        if (copies.at(i).owner == owner) {
            copies.removeAt(i);
            return;
        }
    }
}

bool OwedReplies::holds(const QByteArray &request, quint64 except) const
{
    return std::any_of(copies.begin(), copies.end(), [&](const Copy &copy) {
        return copy.owner != except && sameAnswerShape(copy.frame, request);
    });
}

OwedReplies::Time OwedReplies::oldestHolding(const QByteArray &request, quint64 except) const
{
    for (const Copy &copy : copies)
        if (copy.owner != except && sameAnswerShape(copy.frame, request))
            return copy.leftLine;
    return Time::max();
}

int OwedReplies::count(quint64 owner) const
{
    return int(std::count_if(copies.begin(), copies.end(), [owner](const Copy &copy) { return copy.owner == owner; }));
}

void OwedReplies::streamFrame(Time end)
{
    for (Copy &copy : copies) {
        if (!copy.pushed && end > copy.leftLine) {
            copy.pushed = true;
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
        copy.expires = std::max(copy.expires, saturatedAdd(now, copy.giveUpWait));
    }
}

void OwedReplies::expire(Time now)
{
    copies.erase(std::remove_if(copies.begin(), copies.end(), [now](const Copy &copy) { return now >= copy.expires; }),
                 copies.end());
}

OwedReplies::Time OwedReplies::nextExpiry() const
{
    Time next = Time::max();
    for (const Copy &copy : copies)
        next = std::min(next, copy.expires);
    return next;
}

void OwedReplies::forgetUpTo(int index)
{
    copies.erase(copies.begin(), copies.begin() + index + 1);
}
