#ifndef MOTIONLANE_H
#define MOTIONLANE_H

#include "motioncommand.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

// The commands that move the motor, beside the windows' other requests, in the order they
// were given, and what the drive may hold of the input word.
//
// What the drive may hold: the last word it answered and every word written since; none
// is known when a run begins. A command is a stop when it switches on no input that is off
// in any of those words, nor in any word of a command ahead of it; anything else is a
// start. The head is judged when it reaches the line.
//
// No stop is ever dropped. A later command replaces the last one waiting only when it
// leaves off every input that one leaves off (it keeps the earlier bound), or when that
// one is a start not yet written; otherwise it waits behind it. A stop leaves the lane
// only when answered; a withdrawal removes starts only; a run's end voids the starts.
class MotionLane
{
public:
    using Time = std::chrono::microseconds;
    static constexpr Time Never = Time::max();
    using Kind = MotionCommand::Kind;

    struct Command
    {
        QList<QByteArray> frames; // still to be answered, in order
        QString window;
        quint64 ticket = 0;
        quint64 id = 0;           // the lane's own name for it
        std::optional<quint16> word; // the input word among its frames
        Time bound = Never;
        // A start's bound: it never waits for a capture to end, so the stream frame a stop's
        // bound leaves room for after the capture's end is not in it, nor a frame only the
        // pace puts on the line.
        Time startBound = Never;
        bool begun = false;       // a frame of it went on the line in this run
        bool wordWritten = false; // the input word went on the line in this run
        bool judged = false;      // judged at the head in this run
        Kind kind = Kind::Stop;   // as judged
        bool lateTold = false;    // a stop not through by its bound was reported
    };

    // Takes a new command (its id is given here); returns those it replaced, the last first.
    QList<Command> take(Command command);
    bool pending() const { return !lane.isEmpty(); }
    const Command &head() const { return lane.first(); }
    // The head judged against what the drive may hold; returns its kind.
    Kind judgeHead();
    // The first frame of the head still to go.
    QByteArray headFrame() const { return pending() && !head().frames.isEmpty() ? head().frames.first() : QByteArray(); }
    void headWritten();
    // The answer to the head's first frame came (`id` names the command the copy was of;
    // `refused`: an exception, which leaves the drive's word as it was); returns the command
    // when that finished it.
    std::optional<Command> headAnswered(quint64 id, bool refused);
    std::optional<Command> dropHead();
    void markLateTold() { lane.first().lateTold = true; }
    // Removes the starts matching (all of `window`'s, or `frame` of it, or those of `ticket`);
    // returns those removed whole. A stop stays.
    QList<Command> withdraw(const QString &window, const QByteArray &frame, quint64 ticket);
    // A run ended: its starts are void and returned; the stops wait for the next run, where
    // they are judged again; nothing is known of the drive's word any more.
    QList<Command> endRun();

    // The inputs on in every word the drive may hold and in the words of the first `ahead`
    // commands: a word behind them that switches on nothing else is a stop. 0 while
    // nothing is known.
    quint16 inputsSurelyOn(int ahead = 0) const;
    // What a command given now would be judged against, behind every command waiting.
    quint16 inputsSurelyOnBehindLane() const { return inputsSurelyOn(int(lane.size())); }
    // Whether the command at `index` is a stop against the words the drive may hold and
    // those of the commands ahead of it.
    bool stopsAt(int index) const;

private:
    bool wordStops(quint16 word, int index) const;

    QList<Command> lane;
    std::optional<quint16> answered;
    QList<quint16> writtenSince; // words written since the last answered
    quint64 nextId = 1;
};

#endif // MOTIONLANE_H
