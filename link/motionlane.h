#ifndef MOTIONLANE_H
#define MOTIONLANE_H

#include "motioncommand.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

// The commands that move the motor, beside the windows' other requests: the last input word
// written to the drive, and the one command not yet through, with the frames handed over
// with its ticket before it and the time by which it must have reached the drive. A command
// replaces the one before it that is not yet through, so nothing reaches the drive after a
// later command that undoes it.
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
        Kind kind = Kind::Stop;
        Time bound = Never;
        bool wordWritten = false; // the input word has gone on the line
        bool lateTold = false;    // a stop not written by its bound was reported
    };

    // What `frames` would be against the last word written: the input word among them
    // decides; without one, nothing moves.
    Kind kindOf(const QList<QByteArray> &frames) const;
    // Takes a new command; returns the one it replaces, if any.
    std::optional<Command> take(Command command);
    bool pending() const { return current.has_value(); }
    const Command &command() const { return *current; }
    // The first frame still to go, and its fate.
    QByteArray head() const { return pending() && !current->frames.isEmpty() ? current->frames.first() : QByteArray(); }
    void headWritten();
    // Returns true when the command is through.
    bool headAnswered();
    // A stop reported late was written: returns true once, for the report that it reached the drive.
    bool stopReachedAfterLate();
    void markLateTold() { current->lateTold = true; }
    std::optional<Command> drop();
    // Drops the frames matching (all of `window`'s, or `frame` of it, or those of `ticket`).
    bool dropMatching(const QString &window, const QByteArray &frame, quint64 ticket);

    std::optional<quint16> lastWordWritten() const { return lastWord; }

private:
    std::optional<quint16> lastWord;
    std::optional<Command> current;
    bool reachedDue = false;
};

#endif // MOTIONLANE_H
