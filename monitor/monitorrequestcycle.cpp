#include "monitorrequestcycle.h"

#include "linkflags.h"
#include "modbusframe.h"
#include "motioncommand.h"

#include <QDebug>
#include <QTimer>

#include <algorithm>

namespace {

// How often the stall watch looks; a stall is seen within a quarter of its time.
constexpr int StallChecksPerPeriod = 4;
constexpr int ControlMethodCount = 3;

} // namespace

MonitorRequestCycle::MonitorRequestCycle(const MonitorTimes &times, QObject *parent)
    : QObject(parent),
      pollList(monitorPollList()),
      pollTimer(new QTimer(this)),
      times(times),
      stallTimer(new QTimer(this))
{
    pollTimer->setSingleShot(true);
    // The first shot and the pause are minimums; a coarse timer may fire up to 5 % early.
    pollTimer->setTimerType(Qt::PreciseTimer);
    connect(pollTimer, &QTimer::timeout, this, &MonitorRequestCycle::pollTimerShot);
    stallTimer->setInterval(std::max(1, times.stallMs / StallChecksPerPeriod));
    connect(stallTimer, &QTimer::timeout, this, &MonitorRequestCycle::checkStall);
}

void MonitorRequestCycle::start()
{
    pollIndex = 0;
    pollTimer->start(times.firstShotMs);
}

void MonitorRequestCycle::packData(const QString &code)
{
    const QByteArray frame = monitorReadFrame(code);
    send(frame, code == QLatin1String(FaultHistoryCode) ? Role::History : Role::Poll);
    lastRegister = frame.mid(2, 2);
}

void MonitorRequestCycle::sendNextPoll()
{
    if (pollIndex < 0 || pollIndex >= pollList.size())
        pollIndex = 0;
    packData(pollList.at(pollIndex));
    ++pollIndex;
}

void MonitorRequestCycle::pollTimerShot()
{
    pollTimer->stop();
    sendNextPoll();
}

void MonitorRequestCycle::showTab(int index)
{
    if (index == 0) {
        faultTabActive = false;
        if (!pollTimer->isActive()) {
            pollTimer->start(times.restartMs);
            pollIndex = 0;
        }
    } else if (index == 1) {
        faultTabActive = true;
        packData(QLatin1String(FaultHistoryCode));
    }
}

void MonitorRequestCycle::send(const QByteArray &frame, Role role, int readStep)
{
    outstanding.append({frame, role, readStep});
    awaitingClock.restart();
    if (!stallTimer->isActive())
        stallTimer->start();
    emit frameReady(frame);
}

void MonitorRequestCycle::handleAnswer(const QByteArray &answer)
{
    // The input word's echo fits no request of the cycle and may come before or after the
    // answer in flight (the link puts a command that moves the motor first): it is taken
    // aside and the cycle goes on as it stood. An exception fits any write of its
    // function; one of the cycle's is served first.
    if (!isExceptionReply(answer) && takeInputWordAnswer(answer))
        return;
    // Answers come back in request order, so the oldest request an answer fits is the one
    // it answers; those before it were never answered.
    int match = -1;
    for (int i = 0; i < outstanding.size(); ++i) {
        if (replyAnswers(answer, outstanding.at(i).frame)) {
            match = i;
            break;
        }
    }
    if (match < 0) {
        if (!takeInputWordAnswer(answer))
            qDebug() << "Monitor: dropped an answer that fits no request:" << answer.toHex();
        return;
    }
    lost += match;
    const SentRequest request = outstanding.at(match);
    outstanding.erase(outstanding.begin(), outstanding.begin() + match + 1);
    const bool newest = outstanding.isEmpty();
    if (newest)
        stallTimer->stop();
    else
        awaitingClock.restart();
    setWaiting(false);

    if (faultTabActive)
        return;

    const bool exception = isExceptionReply(answer);
    switch (request.role) {
    case Role::Poll:
    case Role::History:
        if (!exception)
            emit blockAnswered(requestRegister(request.frame), replyData(answer));
        break;
    case Role::ReadStep:
        handleReadStep(request, answer);
        break;
    case Role::Write:
    case Role::FaultReset:
        break;
    }
    // The reset goes out with the pause and the history read beside the cycle: neither
    // answer may start another request, or two would be in flight. Unless nothing else
    // will go on with the cycle: no request awaited and no shot due.
    const bool besideTheCycle = request.role == Role::FaultReset || request.role == Role::History;
    if (newest && (!besideTheCycle || !pollTimer->isActive()))
        afterAnswer();
}

void MonitorRequestCycle::afterAnswer()
{
    if (pollIndex >= pollList.size()) {
        if (pollTimer->isActive()) {
            pollIndex = 0;
            return;
        }
        if (faultResetPending) {
            send(faultResetFrame(), Role::FaultReset);
            lastRegister.clear();
            faultResetPending = false;
        }
        pollTimer->start(times.cyclePauseMs);
        pollIndex = 0;
        return;
    }
    for (std::optional<QByteArray> &write : pendingWrites) {
        if (write) {
            const QByteArray frame = *write;
            write.reset();
            pollIndex = pollList.size();
            send(frame, Role::Write);
            return;
        }
    }
    if (readSequenceActive) {
        pollIndex = 0;
        const QByteArray frame = readIndex == 0 ? controlMethodReadFrame()
                                                : methodReadFrames(controlMethod).value(readIndex - 1);
        if (frame.isEmpty()) {
            finishReadSequence();
            sendNextPoll();
            return;
        }
        send(frame, Role::ReadStep, readIndex);
        lastRegister = frame.mid(2, 2);
        return;
    }
    sendNextPoll();
}

void MonitorRequestCycle::handleReadStep(const SentRequest &request, const QByteArray &answer)
{
    // A step sent before the sequence was started again answers nothing it still asks.
    if (!readSequenceActive || request.readStep != readIndex)
        return;
    if (isExceptionReply(answer)) {
        // The drive refused a read: end the sequence with what it has, or with no method
        // at all when Pn-100 itself was refused.
        if (readIndex == 0) {
            controlMethod = -1;
            readValues.clear();
        }
        finishReadSequence();
        return;
    }
    const QByteArray data = replyData(answer);
    if (readIndex == 0) {
        controlMethod = static_cast<int>(bigEndianValue(data));
        readValues.clear();
        if (controlMethod >= 0 && controlMethod < ControlMethodCount)
            readIndex = 1;
        else
            finishReadSequence();
        return;
    }
    const int listSize = methodReadFrames(controlMethod).size();
    if (listSize >= readIndex) {
        readValues.append(QString::fromLatin1(data.toHex()));
        ++readIndex;
    }
    if (listSize < readIndex)
        finishReadSequence();
}

void MonitorRequestCycle::finishReadSequence()
{
    readSequenceActive = false;
    emit readFinished(controlMethod, readValues);
}

MonitorRequestCycle::WriteOutcome MonitorRequestCycle::requestWrite(MonitorWrite kind, int first, int second)
{
    const std::optional<QByteArray> frame = monitorWriteFrame(kind, first, second);
    if (frame) {
        if (const std::optional<quint16> word = MotionCommand::inputWordWritten(*frame)) {
            // A start held behind the capture could only move the motor after Stop, long
            // after the click; a stop is never held back.
            // Judged as the link judges it: against every word the drive may hold, and the
            // commands still waiting, not against this window's own last word.
            if (captureFillsLine && MotionCommand::kindOf(*word, quint16(driveInputsSurelyOn)) == MotionCommand::Kind::Start)
                return WriteOutcome::Refused;
            handInputWord(*frame, *word);
            return WriteOutcome::Handed;
        }
    }
    std::optional<QByteArray> &pending = pendingWrites.at(static_cast<size_t>(kind));
    pending = frame;
    if (!pending) {
        qWarning() << "Monitor: request" << static_cast<int>(kind) << "with" << first << second
                   << "does not fit its field and is not sent";
        return WriteOutcome::DoesNotFit;
    }
    return WriteOutcome::Pending;
}

void MonitorRequestCycle::handInputWord(const QByteArray &frame, quint16 word)
{
    inputWrite = frame;
    lastInputWord = word;
    emit frameReady(frame);
}

bool MonitorRequestCycle::takeInputWordAnswer(const QByteArray &answer)
{
    if (inputWrite && replyAnswers(answer, *inputWrite)) {
        inputWrite.reset();
        if (const std::optional<quint16> word = MotionCommand::inputWordWritten(answer))
            emit inputWordTaken(*word);
        return true;
    }
    // The echo of a word handed before the last, which the drive heard before the link
    // let it go: no request of the cycle writes the input word.
    return !isExceptionReply(answer) && MotionCommand::inputWordWritten(answer).has_value();
}

void MonitorRequestCycle::inputCommandVoid()
{
    // Whatever the word was, the drive may hold any word handed before it, or part of the
    // way to it: every forced input goes off, a stop the link never holds back, so the
    // drive ends holding what the window shows.
    inputWrite.reset();
    if (lastInputWord && *lastInputWord == 0)
        return;
    if (const std::optional<QByteArray> frame = monitorWriteFrame(MonitorWrite::DIForcing, 0))
        handInputWord(*frame, 0);
}

void MonitorRequestCycle::requestFaultReset()
{
    faultResetPending = true;
}

void MonitorRequestCycle::requestReadSequence()
{
    readSequenceActive = true;
    readIndex = 0;
}

void MonitorRequestCycle::checkStall()
{
    if (outstanding.isEmpty()) {
        stallTimer->stop();
        return;
    }
    // Only time that the drive could have answered in counts: a closed link keeps the
    // request queued, and the second tab sends nothing after it.
    if (faultTabActive || !linkOpen) {
        awaitingClock.restart();
        return;
    }
    if (waiting || awaitingClock.elapsed() < times.stallMs)
        return;
    // No new poll: the link still holds the one awaited (a capture that fills the line
    // holds it until Stop), and a poll handed every stall would all go out after it.
    qDebug() << "Monitor: no answer for" << times.stallMs << "ms; waiting for the drive";
    setWaiting(true);
}

void MonitorRequestCycle::setWaiting(bool on)
{
    if (waiting == on)
        return;
    waiting = on;
    emit waitingForDriveChanged(on);
}

void MonitorRequestCycle::restartCycle()
{
    stallTimer->stop();
    if (!pollTimer->isActive()) {
        pollIndex = 0;
        sendNextPoll();
    }
}

void MonitorRequestCycle::handleDropped(const QByteArray &frame)
{
    // An input word given up is done with, whatever the drive made of it; the cycle is
    // not concerned.
    if (MotionCommand::inputWordWritten(frame)) {
        if (inputWrite == frame)
            inputWrite.reset();
        return;
    }
    const auto given = std::find_if(outstanding.begin(), outstanding.end(),
                                    [&frame](const SentRequest &sent) { return sent.frame == frame; });
    if (given == outstanding.end())
        return;
    const SentRequest request = *given;
    lost += int(given - outstanding.begin()) + 1;
    outstanding.erase(outstanding.begin(), given + 1);
    if (request.role == Role::ReadStep && readSequenceActive && request.readStep == readIndex)
        finishReadSequence();
    // Requests still awaited go on with the cycle; the second tab polls nothing.
    if (outstanding.isEmpty() && !faultTabActive)
        restartCycle();
}
