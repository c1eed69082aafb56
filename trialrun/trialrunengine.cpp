/*
 * Hands request frames to the link and matches the replies to them. Queued frames go one at a
 * time: the head stays in sendQueue while a copy waits in `outstanding`, the two are paired by id,
 * and headOnItsWay says that this is so. Direct frames skip the queue and wait only in
 * `outstanding`. An answer or a drop takes its frame out, tells the listeners, and lets the queue
 * move on if the head was concerned. Listeners may change the queue while they are told, so its
 * state is checked again after the signals.
 */
#include "trialrunengine.h"

#include "modbusframe.h"
#include "motioncommand.h"
#include "trialrunframes.h"

#include <algorithm>
#include <iterator>

// The timer brings sendQueuedFrame back once the gap is over. Being single shot, it is already
// inactive when it fires, which matters because sendQueuedFrame returns while it is active.
TrialRunEngine::TrialRunEngine(int inputRestoreGapMs, QObject *parent)
    : QObject(parent), inputRestoreGapMs(inputRestoreGapMs)
{
    holdTimer.setSingleShot(true);
    // A coarse timer may fire early; the gap is a lower bound.
    holdTimer.setTimerType(Qt::PreciseTimer);
    connect(&holdTimer, &QTimer::timeout, this, &TrialRunEngine::sendQueuedFrame);
}

namespace {

// Tickets name frames to the link, which serves every window: they are never reused.
quint64 newTicket()
{
    // The first ticket is 1, which leaves 0 free to mean no press and no head.
    static quint64 last = 0;
    return ++last;
}

} // namespace

// Shares the counter with the frame ids, so a press number never equals the id of a frame.
quint64 TrialRunEngine::newPress()
{
    return newTicket();
}

// Only appends; sendQueuedFrame has to be called to start the queue. A write queued in a read mode
// gets the Idle decoder, so its answer moves the queue on but is not decoded.
void TrialRunEngine::enqueue(const QByteArray &frame, RequestMode mode, quint64 press)
{
    Frame entry;
    entry.bytes = frame;
    entry.reg = requestRegister(frame);
    const bool readMode = mode == RequestMode::SavingValues || mode == RequestMode::JogRead
        || mode == RequestMode::OnceRead || mode == RequestMode::ContinuousRead;
    entry.decoder = readMode && isReadRequest(frame) ? mode : RequestMode::Idle;
    entry.queuedMode = mode;
    entry.id = newTicket();
    entry.press = press;
    sendQueue.append(entry);
}

bool TrialRunEngine::holdsForInputRestore() const
{
    // hasExpired asks for more than the time given, hence the minus one: with a gap of 50 the hold
    // still stands at 49 ms and ends at 50.
    return sinceInputRestore.isValid() && !sinceInputRestore.hasExpired(inputRestoreGapMs - 1);
}

void TrialRunEngine::sendQueuedFrame()
{
    if (sendQueue.isEmpty() || headOnItsWay || holdTimer.isActive())
        return;
    if (holdsForInputRestore()) {
        holdTimer.start(static_cast<int>(inputRestoreGapMs - sinceInputRestore.elapsed()));
        return;
    }
    sinceInputRestore.invalidate();
    const Frame &head = sendQueue.first();
    // Set before the frame is emitted, so that a listener calling back in here cannot send the
    // head twice.
    headOnItsWay = true;
    // The clock runs from the hand-over of this write, not from its answer; the next queued frame
    // waits for both. Direct frames are not held.
    if (head.queuedMode == RequestMode::WritingBack && head.reg == TrialRunRegister::Pn202)
        sinceInputRestore.start();
    emitFrame(head);
}

// Leaves `outstanding` alone: a late answer to a frame already handed over is still matched and
// decoded, but no longer moves the queue.
void TrialRunEngine::clearQueue()
{
    sendQueue.clear();
    headOnItsWay = false;
    holdTimer.stop();
    sinceInputRestore.invalidate();
}

void TrialRunEngine::clearQueueKeeping(RequestMode kept)
{
    // headOnItsWay implies a queue that is not empty, so first() is valid. A head of the kept mode
    // stays in front, as the erase below keeps the order; otherwise the queue stands still until
    // sendQueuedFrame is called.
    const bool headKept = headOnItsWay && sendQueue.first().queuedMode == kept;
    if (!headKept) {
        headOnItsWay = false;
        holdTimer.stop();
        sinceInputRestore.invalidate();
    }
    sendQueue.erase(std::remove_if(sendQueue.begin(), sendQueue.end(),
                                   [kept](const Frame &frame) { return frame.queuedMode != kept; }),
                    sendQueue.end());
}

void TrialRunEngine::sendDirect(const QByteArray &frame, RequestMode decoder, quint64 press)
{
    Frame entry;
    entry.bytes = frame;
    entry.reg = requestRegister(frame);
    entry.decoder = decoder;
    entry.id = newTicket();
    entry.press = press;
    emitFrame(entry);
}

// Works on a copy, so `outstanding` holds the bytes really handed over, which replies are compared
// with, while the queue keeps its own. The copy is listed before the signal, so a reply that comes
// during it finds its frame.
void TrialRunEngine::emitFrame(Frame frame)
{
    // A release writes servo on: after a void press the servo stays off until the user
    // switches it on again.
    if (inputsForcedOff && isInputWordWrite(frame.bytes))
        frame.bytes = inputWordFrame(InputWord::Off);
    outstanding.append(frame);
    emit frameReady(frame.bytes, frame.ticket());
}

bool TrialRunEngine::pressUnconfirmed() const
{
    const auto ofPress = [](const Frame &frame) { return frame.press != 0; };
    return std::any_of(sendQueue.cbegin(), sendQueue.cend(), ofPress)
        || std::any_of(outstanding.cbegin(), outstanding.cend(), ofPress);
}

bool TrialRunEngine::handedOver(quint64 ticket) const
{
    return std::any_of(outstanding.cbegin(), outstanding.cend(), [ticket](const Frame &frame) { return frame.ticket() == ticket; });
}

// Frames of one press can share a ticket, which is withdrawn once. Callers take the frames out of
// `outstanding` first, so listeners no longer find them there.
void TrialRunEngine::withdrawOutstanding(const QList<Frame> &frames)
{
    QList<quint64> tickets;
    for (const Frame &frame : frames) {
        if (!tickets.contains(frame.ticket()))
            tickets.append(frame.ticket());
    }
    for (const quint64 ticket : qAsConst(tickets))
        emit ticketWithdrawn(ticket);
}

// Withdraws all that was handed over, sends the Off word, then hands the rest over again behind
// it. With head H, direct write W, a poll and a press frame outstanding, the link gets Off, W, H.
// Presses, polls and earlier input words are not repeated.
void TrialRunEngine::switchOffFirst()
{
    inputsForcedOff = true;
    const quint64 headId = headOnItsWay ? sendQueue.first().id : 0;
    QList<Frame> again;
    for (const Frame &frame : qAsConst(outstanding)) {
        if (frame.id != headId && frame.press == 0 && frame.decoder != RequestMode::PositionPoll
            && !isInputWordWrite(frame.bytes))
            again.append(frame);
    }
    const QList<Frame> handedOver = outstanding;
    outstanding.clear();
    sendQueue.erase(std::remove_if(sendQueue.begin(), sendQueue.end(), [](const Frame &frame) { return frame.press != 0; }),
                    sendQueue.end());
    headOnItsWay = false;
    holdTimer.stop();
    sinceInputRestore.invalidate();
    withdrawOutstanding(handedOver);

    sendDirect(inputWordFrame(InputWord::Off));
    for (Frame frame : qAsConst(again)) {
        frame.id = newTicket();
        emitFrame(frame);
    }
    // The head goes again under a ticket of its own: the old one is withdrawn.
    if (!sendQueue.isEmpty()) {
        sendQueue.first().id = newTicket();
        sendQueuedFrame();
    }
}

void TrialRunEngine::dropPresses()
{
    const auto ofPress = [](const Frame &frame) { return frame.press != 0; };
    QList<Frame> handedOver;
    std::copy_if(outstanding.cbegin(), outstanding.cend(), std::back_inserter(handedOver), ofPress);
    // Looked up before the erase, after which first() may be another frame or none.
    const bool headDropped = headOnItsWay && sendQueue.first().press != 0;
    outstanding.erase(std::remove_if(outstanding.begin(), outstanding.end(), ofPress), outstanding.end());
    sendQueue.erase(std::remove_if(sendQueue.begin(), sendQueue.end(), ofPress), sendQueue.end());
    if (headDropped)
        headOnItsWay = false;
    withdrawOutstanding(handedOver);
    if (headDropped)
        sendQueuedFrame();
}

bool TrialRunEngine::positionPollOutstanding() const
{
    // Polls are only ever sent directly, so none waits in the queue.
    return decoderPending(RequestMode::PositionPoll);
}

bool TrialRunEngine::decoderPending(RequestMode decoder) const
{
    const auto waitsFor = [decoder](const Frame &frame) { return frame.decoder == decoder; };
    return std::any_of(sendQueue.cbegin(), sendQueue.cend(), waitsFor)
        || std::any_of(outstanding.cbegin(), outstanding.cend(), waitsFor);
}

void TrialRunEngine::handleAnswer(const QByteArray &answer)
{
    // Takes the oldest frame the reply fits; a reply that fits none is ignored. With A, B and C
    // outstanding, an answer to B also discards A and leaves C. If A is a read and B an input
    // word, A is kept as overtaken.
    int index = 0;
    while (index < outstanding.size() && !replyAnswers(answer, outstanding.at(index).bytes))
        ++index;
    if (index == outstanding.size())
        return;
    const Frame answered = outstanding.at(index);
    const quint64 headId = headOnItsWay ? sendQueue.first().id : 0;
    bool headLost = false;
    // Answers come in emission order: frames passed over will never be answered. But the
    // link writes a command that moves the motor, with its press's frames, before what it
    // holds of the others: its answer passes over only the earlier commands it replaced.
    QList<Frame> overtaken;
    for (int i = 0; i < index; ++i) {
        if (goesAhead(answered) && !goesAhead(outstanding.at(i)))
            overtaken.append(outstanding.at(i));
        else
            headLost = headLost || outstanding.at(i).id == headId;
    }
    outstanding.erase(outstanding.begin(), outstanding.begin() + index + 1);
    outstanding = overtaken + outstanding;

    const bool refused = isExceptionReply(answer);
    if (answered.decoder != RequestMode::Idle && !refused)
        emit answerForDecoder(answered.decoder, answered.reg, answer);
    // Only the head still waiting counts: a frame dropped from the queue answers nothing.
    if (refused && headOnItsWay && answered.id == headId)
        emit queuedFrameRefused(answered.queuedMode, answered.reg);
    // A refused head is reported here as well, after queuedFrameRefused, so a listener to both
    // hears of it twice.
    if (headOnItsWay && answered.id == headId)
        emit queuedFrameAnswered(answered.queuedMode, answered.reg);

    // The decoder may have changed the queue; only the head still waiting moves on.
    if (!headOnItsWay || sendQueue.isEmpty() || sendQueue.first().id != headId)
        return;
    // The head is removed and the flag cleared before queueDrained, so a listener can queue and
    // start the next batch at once.
    if (answered.id == headId) {
        sendQueue.removeFirst();
        headOnItsWay = false;
        if (sendQueue.isEmpty())
            emit queueDrained(answered.queuedMode);
        else
            sendQueuedFrame();
    } else if (headLost) {
        // The head was passed over without an answer. It is still first in the queue, so it is
        // sent again under the same id.
        headOnItsWay = false;
        sendQueuedFrame();
    }
}

bool TrialRunEngine::goesAhead(const Frame &frame)
{
    return frame.press != 0 || MotionCommand::inputWordWritten(frame.bytes).has_value();
}

// Only the first frame with these bytes is taken out; earlier ones keep waiting, unlike after an
// answer. A dropped head is not sent again: once reported it leaves the queue and the next frame
// goes.
void TrialRunEngine::handleDropped(const QByteArray &frame)
{
    const auto given = std::find_if(outstanding.begin(), outstanding.end(),
                                    [&frame](const Frame &sent) { return sent.bytes == frame; });
    if (given == outstanding.end())
        return;
    const Frame dropped = *given;
    outstanding.erase(given);
    if (!headOnItsWay || sendQueue.first().id != dropped.id) {
        emit directFrameDropped(dropped.decoder);
        return;
    }
    emit queuedFrameDropped(dropped.queuedMode, dropped.reg);
    // As after an answer: the one told may have changed the queue; only the head still
    // waiting moves on.
    if (!headOnItsWay || sendQueue.isEmpty() || sendQueue.first().id != dropped.id)
        return;
    sendQueue.removeFirst();
    headOnItsWay = false;
    if (sendQueue.isEmpty())
        emit queueDrained(dropped.queuedMode);
    else
        sendQueuedFrame();
}
