/*
 * Queues the commands that move the motor and works out, from the words the drive may hold, which
 * of them can only switch inputs off. A command enters through take, is classed by judgeHead, has
 * its written words recorded by headWritten and loses its frames one by one in headAnswered. The
 * records answered and writtenSince are what stopsAt judges against, so each write has to be
 * recorded before its answer is handled.
 */
#include "motionlane.h"

#include <algorithm>

namespace {

// True when word sets no bit that other has clear: 0x1 against 0x3 passes, 0x4 against 0x3 does
// not.
bool leavesOffAll(quint16 word, quint16 other)
{
    return (word & ~other) == 0;
}

} // namespace

quint16 MotionLane::inputsSurelyOn(int ahead) const
{
    // With nothing answered the result is 0, so a word that sets any bit is a start and only 0 is
    // a stop.
    if (!answered)
        return 0;
    quint16 on = *answered;
    // Each word can only clear bits: 0x7 answered, 0x5 written since and 0x3 queued ahead leave
    // 0x1.
    for (const quint16 word : writtenSince)
        on &= word;
    for (int i = 0; i < ahead && i < lane.size(); ++i)
        on &= lane.at(i).word.value_or(0);
    return on;
}

bool MotionLane::wordStops(quint16 word, int index) const
{
    return leavesOffAll(word, inputsSurelyOn(index));
}

bool MotionLane::stopsAt(int index) const
{
    const Command &command = lane.at(index);
    // A command without an input word moves nothing.
    return !command.word || wordStops(*command.word, index);
}

QList<MotionLane::Command> MotionLane::take(Command command)
{
    command.id = nextId++;
    for (const QByteArray &frame : std::as_const(command.frames)) {
        if (const std::optional<quint16> word = MotionCommand::inputWordWritten(frame))
            command.word = word;
    }
    // Replacing the last command, it may leave the one before it last: a word stricter
    // than every command waiting replaces them all, so the drive gets the last click first.
    QList<Command> replaced;
    // A command that is not stricter replaces at most one unwritten start, as a filled replaced
    // list ends the loop for it. A stricter one goes on, past begun commands too.
    while (!lane.isEmpty()) {
        const Command &last = lane.last();
        const bool stricter = command.word && last.word && leavesOffAll(*command.word, *last.word);
        if (!stricter && (!replaced.isEmpty() || last.begun || stopsAt(lane.size() - 1)))
            break;
        if (stricter) {
            // Bounds of 900 and 500 give 500, so repeated clicks cannot push a deadline back.
            command.bound = std::min(command.bound, last.bound);
            command.startBound = std::min(command.startBound, last.startBound);
            command.lateTold = last.lateTold && last.window == command.window;
        }
        replaced.append(lane.takeLast());
    }
    lane.append(std::move(command));
    return replaced;
}

MotionLane::Kind MotionLane::judgeHead()
{
    Command &first = lane.first();
    first.kind = stopsAt(0) ? Kind::Stop : Kind::Start;
    first.judged = true;
    return first.kind;
}

void MotionLane::headWritten()
{
    if (!pending() || lane.first().frames.isEmpty())
        return;
    Command &first = lane.first();
    first.begun = true;
    if (const std::optional<quint16> word = MotionCommand::inputWordWritten(first.frames.first())) {
        // A resend of the same word adds no entry.
        if (writtenSince.isEmpty() || writtenSince.last() != *word)
            writtenSince.append(*word);
        first.wordWritten = true;
    }
}

std::optional<MotionLane::Command> MotionLane::headAnswered(quint64 id, bool refused)
{
    if (!pending() || lane.first().id != id || lane.first().frames.isEmpty())
        return std::nullopt;
    Command &first = lane.first();
    const std::optional<quint16> word = MotionCommand::inputWordWritten(first.frames.first());
    if (word && !refused) {
        // The drive holds it, and may hold whatever was written after it.
        const int at = int(writtenSince.indexOf(*word));
        answered = word;
        // With 0x3, 0x1, 0x0 written and 0x1 answered, only 0x0 stays. The first match is used,
        // which keeps the most words when one occurs twice.
        writtenSince = at < 0 ? QList<quint16>() : writtenSince.mid(at + 1);
    }
    first.frames.removeFirst();
    if (!first.frames.isEmpty())
        return std::nullopt;
    return lane.takeFirst();
}

std::optional<MotionLane::Command> MotionLane::dropHead()
{
    if (!pending())
        return std::nullopt;
    return lane.takeFirst();
}

QList<MotionLane::Command> MotionLane::withdraw(const QString &window, const QByteArray &frame, quint64 ticket)
{
    QList<Command> removed;
    // Going backwards, a removal shifts no index still to visit, and stopsAt still sees all the
    // commands ahead.
    for (int i = lane.size() - 1; i >= 0; --i) {
        Command &command = lane[i];
        const bool ours = ticket != 0 ? command.ticket == ticket : command.window == window;
        if (!ours || stopsAt(i))
            continue;
        if (ticket != 0 || frame.isEmpty()) {
            removed.prepend(lane.takeAt(i));
            continue;
        }
        const int index = int(command.frames.indexOf(frame));
        if (index < 0)
            continue;
        command.frames.removeAt(index);
        if (command.frames.isEmpty())
            removed.prepend(lane.takeAt(i));
    }
    return removed;
}

QList<MotionLane::Command> MotionLane::endRun()
{
    QList<Command> voided;
    for (int i = lane.size() - 1; i >= 0; --i) {
        if (!stopsAt(i))
            voided.prepend(lane.takeAt(i));
    }
    // This has to follow the sorting above: without an answered word, stops with a nonzero word
    // would be taken for starts and voided.
    answered.reset();
    writtenSince.clear();
    for (Command &command : lane) {
        command.begun = false;
        command.wordWritten = false;
        command.judged = false;
    }
    return voided;
}
