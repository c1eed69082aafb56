#include "motionlane.h"

MotionLane::Kind MotionLane::kindOf(const QList<QByteArray> &frames) const
{
    for (const QByteArray &frame : frames) {
        if (const std::optional<quint16> word = MotionCommand::inputWordWritten(frame))
            return MotionCommand::kindOf(*word, lastWord);
    }
    return Kind::Stop;
}

std::optional<MotionLane::Command> MotionLane::take(Command command)
{
    std::optional<Command> replaced = drop();
    current = std::move(command);
    return replaced;
}

void MotionLane::headWritten()
{
    if (!pending() || current->frames.isEmpty())
        return;
    if (const std::optional<quint16> word = MotionCommand::inputWordWritten(current->frames.first())) {
        lastWord = word;
        if (!current->wordWritten && current->lateTold)
            reachedDue = true;
        current->wordWritten = true;
    }
}

bool MotionLane::headAnswered()
{
    if (!pending() || current->frames.isEmpty())
        return false;
    current->frames.removeFirst();
    if (!current->frames.isEmpty())
        return false;
    current.reset();
    return true;
}

bool MotionLane::stopReachedAfterLate()
{
    const bool due = reachedDue;
    reachedDue = false;
    return due;
}

std::optional<MotionLane::Command> MotionLane::drop()
{
    std::optional<Command> dropped;
    dropped.swap(current);
    return dropped;
}

bool MotionLane::dropMatching(const QString &window, const QByteArray &frame, quint64 ticket)
{
    if (!pending())
        return false;
    if (ticket != 0 ? current->ticket == ticket : current->window == window && frame.isEmpty()) {
        current.reset();
        return true;
    }
    if (ticket != 0 || current->window != window)
        return false;
    const int index = current->frames.indexOf(frame);
    if (index < 0)
        return false;
    current->frames.removeAt(index);
    if (current->frames.isEmpty())
        current.reset();
    return true;
}
