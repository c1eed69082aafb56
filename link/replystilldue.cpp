#include "replystilldue.h"

#include "line.h"
#include "owedreplies.h"

#include <algorithm>

void ReplyStillDue::await(Time until, Time replyWait, quint64 request, const OwedReplies &owed)
{
    if (this->until(owed) == -Time::max())
        clear();
    if (until >= due) {
        owner = request;
        leftLine = Line::later(until, -replyWait);
    }
    due = std::max(due, until);
    wait = std::max(wait, replyWait);
}

void ReplyStillDue::framePassed(Time start, Time end, Time sameFrame)
{
    // A frame that ended before the copy left the line held nothing back.
    if (due == -Time::max() || start >= due || end <= leftLine)
        return;
    if (frameStart == -Time::max())
        frameStart = start;
    else if (std::chrono::abs(start - frameStart) >= sameFrame)
        return;
    due = std::max(due, Line::later(end, wait));
}

// Nothing is due once no copy of that request is owed: its reply, or one to a later frame,
// came.
ReplyStillDue::Time ReplyStillDue::until(const OwedReplies &owed) const
{
    return owed.count(owner) > 0 ? due : -Time::max();
}
