#ifndef REPLYSTILLDUE_H
#define REPLYSTILLDUE_H

#include <QtGlobal>

#include <chrono>

class OwedReplies;

// A reply that may still come to a frame a command of the lane's took the line from, or to
// one of its own replaced: on two wires a frame of the link's would meet it, so none is
// written before. A stream frame begun while the reply was due, and not ended before the
// copy left the line, holds it back: the reply's wait counts again from that frame's end,
// once, as a request's does. It is over once the reply came (no copy of its request is
// owed any more) or a request was written.
class ReplyStillDue
{
public:
    using Time = std::chrono::microseconds;

    // The last copy of `request` (the ledger's name for it) may be answered until `until`,
    // its reply's wait `replyWait` counted from the copy's end. One still due is kept
    // beside it.
    void await(Time until, Time replyWait, quint64 request, const OwedReplies &owed);
    // A stream frame from `start` to `end`; frames that begin within `sameFrame` of each
    // other are one.
    void framePassed(Time start, Time end, Time sameFrame);
    // Until when nothing of the link's own goes; -Time::max() while nothing is due.
    Time until(const OwedReplies &owed) const;
    // A request was written, or the run ended.
    void clear() { *this = ReplyStillDue(); }

private:
    Time due = -Time::max();
    Time wait{};                    // the reply's wait, from its copy's end
    quint64 owner = 0;              // the request whose copy it answers...
    Time leftLine = -Time::max();   // ...when that copy had left the line
    Time frameStart = -Time::max(); // the stream frame that held it back
};

#endif // REPLYSTILLDUE_H
