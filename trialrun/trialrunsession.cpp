#include "trialrunsession.h"

#include "linkflags.h"
#include "parametercodes.h"
#include "trialrunframes.h"

#include <QTimer>

TrialRunSession::TrialRunSession(const TrialRunTimes &times, QObject *parent)
    : QObject(parent), times(times), engine(new TrialRunEngine(times.inputRestoreGapMs, this)),
      shownLost(!linkOpen || linkFailed), saveInitTimer(new QTimer(this)), closeTimer(new QTimer(this)),
      positionWaitTimer(new QTimer(this)), positionRetryTimer(new QTimer(this))
{
    connect(engine, &TrialRunEngine::frameReady, this, [this](const QByteArray &frame, quint64 ticket) {
        // The restore frames put back what was there; every other write is the trial run's.
        if (!closing() && !isReadRequest(frame))
            handedOver = true;
        emit frameReady(frame, ticket);
    });
    connect(engine, &TrialRunEngine::ticketWithdrawn, this, &TrialRunSession::withdrawTicket);
    connect(engine, &TrialRunEngine::queuedFrameAnswered, this, [this](RequestMode queuedIn, quint16 reg) {
        if (queuedIn == RequestMode::OperationEntry && reg == TrialRunRegister::SoftwareLimits && !limitsAnswered) {
            limitsAnswered = true;
            emit operationStepReadied();
        }
    });
    connect(engine, &TrialRunEngine::answerForDecoder, this, &TrialRunSession::decodeAnswer);
    connect(engine, &TrialRunEngine::queueDrained, this, &TrialRunSession::queueDrained);
    connect(engine, &TrialRunEngine::queuedFrameRefused, this, [this](RequestMode queuedIn, quint16 reg) {
        if (queuedIn == RequestMode::WritingBack)
            refusedRestores.append(reg);
    });
    connect(engine, &TrialRunEngine::queuedFrameDropped, this, &TrialRunSession::queuedFrameDropped);
    connect(engine, &TrialRunEngine::directFrameDropped, this, [this](RequestMode decoder) {
        // The chain of polls lives on its answers: one given up is replaced.
        if (decoder == RequestMode::PositionPoll && positionPolling && !closing())
            sendPositionPoll();
    });

    connect(saveInitTimer, &QTimer::timeout, this, &TrialRunSession::saveInitValue);
    saveInitTimer->start(times.linkCheckMs);

    closeTimer->setInterval(times.closeTimeoutMs);
    // The write-back gets its whole time: a coarse timer may fire up to 5 % early.
    closeTimer->setTimerType(Qt::PreciseTimer);
    connect(closeTimer, &QTimer::timeout, this, &TrialRunSession::onWriteBackTimeout);

    positionWaitTimer->setSingleShot(true);
    connect(positionWaitTimer, &QTimer::timeout, this, &TrialRunSession::updatePositionWait);
    positionRetryTimer->setSingleShot(true);
    connect(positionRetryTimer, &QTimer::timeout, this, [this] {
        if (positionPolling && !closing())
            sendPositionPoll();
        updatePositionWait();
    });
}

// Sending -----------------------------------------------------------------------------------

void TrialRunSession::queueFrame(const QByteArray &frame)
{
    engine->enqueue(frame, mode);
}

void TrialRunSession::setRequestMode(RequestMode newMode)
{
    if (!closing())
        mode = newMode;
}

void TrialRunSession::queueFrames(RequestMode newMode, const QList<QByteArray> &frames, quint64 press)
{
    if (closing())
        return;
    mode = newMode;
    for (const QByteArray &frame : frames)
        engine->enqueue(frame, mode, press);
    sendQueuedFrame();
}

void TrialRunSession::queueInCurrentMode(const QList<QByteArray> &frames)
{
    if (closing())
        return;
    for (const QByteArray &frame : frames)
        queueFrame(frame);
    sendQueuedFrame();
}

void TrialRunSession::sendQueuedFrame()
{
    engine->sendQueuedFrame();
}

void TrialRunSession::clearQueue()
{
    engine->clearQueue();
}

void TrialRunSession::sendDirect(const QByteArray &frame, quint64 press)
{
    if (!closing())
        engine->sendDirect(frame, RequestMode::Idle, press);
}

// Motion and the link --------------------------------------------------------------------------

quint64 TrialRunSession::beginMotionPress()
{
    if (closing())
        return 0;
    if (shownLost) {
        // The user is told the servo was switched off: so it must be, once the drive is back.
        switchOff();
        return 0;
    }
    if (captureFillsLine) {
        emit refusedForCapture();
        return 0;
    }
    return TrialRunEngine::newPress();
}

bool TrialRunSession::switchedOffForLoss()
{
    if (closing() || !shownLost)
        return false;
    switchOff();
    return true;
}

quint64 TrialRunSession::pressServoOn()
{
    const quint64 press = beginMotionPress();
    if (press != 0)
        engine->setInputsForcedOff(false);
    return press;
}

quint64 TrialRunSession::beginPositionMove()
{
    if (closing())
        return 0;
    if (!shownLost && engine->inputsAreForcedOff()) {
        emit moveNeedsServoOn();
        return 0;
    }
    return beginMotionPress();
}

void TrialRunSession::linkReported(bool online)
{
    if (online) {
        if (shownLost) {
            shownLost = false;
            emit linkBack();
        }
        return;
    }
    if (shownLost)
        return;
    shownLost = true;
    if (!engine->pressUnconfirmed())
        return;
    // The write-back still goes when the drive is back; only the presses are void.
    if (closing())
        engine->dropPresses();
    else
        switchOff();
}

void TrialRunSession::motionVoid(quint64 ticket)
{
    // The write-back is bounded by its own timer; anything else void switches the servo off,
    // once: a notice for a frame a switch-off already withdrew changes nothing.
    if (!closing() && engine->handedOver(ticket))
        switchOff();
}

void TrialRunSession::switchOff()
{
    positionPolling = false;
    engine->switchOffFirst();
    if (engine->queueIsEmpty())
        mode = RequestMode::Idle;
    updatePositionWait();
    emit servoSwitchedOff();
}

void TrialRunSession::enterOperationStep(const QList<QByteArray> &frames)
{
    if (closing())
        return;
    limitsAnswered = false;
    queueFrames(RequestMode::OperationEntry, frames);
}

void TrialRunSession::sendBehindQueue(const QByteArray &frame)
{
    if (closing())
        return;
    if (engine->queueIsEmpty()) {
        sendDirect(frame);
        return;
    }
    queueFrame(frame);
    sendQueuedFrame();
}

void TrialRunSession::handleTrialRun(const QByteArray &answer)
{
    const bool pollOnItsWay = engine->positionPollOutstanding();
    engine->handleAnswer(answer);
    // A position brings the next poll at once; a poll that ended without one would end the chain.
    if (pollOnItsWay && !engine->positionPollOutstanding())
        pollAgainAfterRefusal();
    updatePositionWait();
}

void TrialRunSession::requestDropped(const QByteArray &frame)
{
    engine->handleDropped(frame);
    updatePositionWait();
}

void TrialRunSession::queuedFrameDropped(RequestMode queuedIn, quint16 reg)
{
    switch (queuedIn) {
    case RequestMode::SavingValues:
        // Without every value saved the drive could not be put back as it was found: the
        // trial run does not start, and the close writes back only what was saved.
        clearQueue();
        if (mode == RequestMode::SavingValues)
            mode = RequestMode::Idle;
        openingUnread = true;
        emit openingReadsFailed();
        break;
    case RequestMode::WritingBack:
        refusedRestores.append(reg);
        break;
    default:
        break;
    }
}

void TrialRunSession::decodeAnswer(RequestMode decoder, quint16 reg, const QByteArray &answer)
{
    switch (decoder) {
    case RequestMode::SavingValues:
        saveInitReply(reg, answer);
        break;
    case RequestMode::JogRead:
        emit jogAnswer(reg, answer);
        break;
    case RequestMode::OnceRead:
        emit onceAnswer(reg, answer);
        break;
    case RequestMode::ContinuousRead:
        emit continuousAnswer(reg, answer);
        break;
    case RequestMode::PositionPoll:
        positionRefused = false;
        // The chain of polls goes on for as long as the servo is on, whatever else was done.
        if (positionPolling) {
            emit positionAnswer(answer);
            sendPositionPoll();
        }
        break;
    default:
        break;
    }
}

// After the last queued answer, a read mode gives way to idle unless an action has
// already chosen another mode.
void TrialRunSession::queueDrained(RequestMode drained)
{
    switch (drained) {
    case RequestMode::SavingValues:
        initWrite();
        return;
    case RequestMode::WritingBack:
        finishWriteBack();
        return;
    case RequestMode::InitialWrites:
    case RequestMode::JogRead:
    case RequestMode::OnceRead:
    case RequestMode::ContinuousRead:
        if (mode == drained)
            mode = RequestMode::Idle;
        break;
    default:
        return;
    }
    if (drained == RequestMode::InitialWrites)
        QTimer::singleShot(times.jogReadDelayMs, this, &TrialRunSession::readJogValues);
    else if (drained == RequestMode::ContinuousRead)
        emit continuousReadDrained();
}

// Position ------------------------------------------------------------------------------------

void TrialRunSession::setPositionPolling(bool on)
{
    if (!closing())
        positionPolling = on;
    updatePositionWait();
}

void TrialRunSession::readAbsolutePosition()
{
    if (closing())
        return;
    mode = RequestMode::PositionPoll;
    sendPositionPoll();
    updatePositionWait();
}

void TrialRunSession::sendPositionPoll()
{
    // One poll at a time: every press would otherwise start one more chain of them, and a
    // poll the line holds would have the next ones queued behind it.
    if (engine->positionPollOutstanding())
        return;
    // A press during the pause after a refusal polls at once; the pause has nothing left to do.
    positionRetryTimer->stop();
    positionPollClock.start();
    engine->sendDirect(literalFrame(PositionPollFrame), RequestMode::PositionPoll);
}

void TrialRunSession::pollAgainAfterRefusal()
{
    if (!positionPolling || closing())
        return;
    positionRefused = true;
    positionRetryTimer->start(times.positionRetryPauseMs);
}

void TrialRunSession::updatePositionWait()
{
    const bool polling = positionPolling && !closing();
    if (!polling) {
        // A chain that has ended retries nothing; the next one starts afresh.
        positionRetryTimer->stop();
        positionRefused = false;
    }
    // Only one poll is ever on its way, so the clock of the last one sent is its own.
    const bool polled = polling && engine->positionPollOutstanding();
    const qint64 due = polled ? times.positionWaitNoticeMs - positionPollClock.elapsed() : 0;
    const bool waiting = (polled && due <= 0) || positionRefused;
    if (polled && !waiting)
        positionWaitTimer->start(int(due));
    else
        positionWaitTimer->stop();
    if (waiting != positionWaitTold) {
        positionWaitTold = waiting;
        emit positionWaitingChanged(waiting);
    }
}

bool TrialRunSession::operationTableFilling() const
{
    return mode == RequestMode::OnceRead || mode == RequestMode::ContinuousRead
        || engine->decoderPending(RequestMode::OnceRead) || engine->decoderPending(RequestMode::ContinuousRead);
}

// Saving and restoring ---------------------------------------------------------------------------

void TrialRunSession::saveInitValue()
{
    if (!linkOpen)
        return;
    saveInitTimer->stop();
    queueFrames(RequestMode::SavingValues, openingReadFrames());
}

void TrialRunSession::saveInitReply(quint16 reg, const QByteArray &answer)
{
    if (reg == TrialRunRegister::WaitTime) {
        if (const std::optional<int> saved = waitTimeFromReply(answer))
            savedWaitTime = *saved;
    }
    const QByteArray frame = restoreFrame(reg, answer);
    if (!frame.isEmpty())
        writeBackFrames.append(frame);
}

void TrialRunSession::initWrite()
{
    if (closing() || openingUnread)
        return;
    clearQueue();
    queueFrames(RequestMode::InitialWrites, initialWriteFrames());
}

void TrialRunSession::readJogValues()
{
    if (closing())
        return;
    clearQueue();
    queueFrames(RequestMode::JogRead, jogReadFrames());
}

void TrialRunSession::readOnceTable()
{
    if (closing())
        return;
    // The limits of step 3 still go: the moves wait for their answer.
    engine->clearQueueKeeping(RequestMode::OperationEntry);
    queueFrames(RequestMode::OnceRead, onceReadFrames());
}

void TrialRunSession::readContinuousTable()
{
    queueFrames(RequestMode::ContinuousRead, continuousReadFrames());
}

TrialRunSession::CloseDecision TrialRunSession::closeRequested()
{
    if (closeAllowed)
        return CloseDecision::CloseNow;
    saveInitTimer->stop();
    // The position is not read again, whatever the close leads to.
    positionPolling = false;
    updatePositionWait();
    // Only what the trial run handed to the link can have changed the drive.
    const CloseDecision unrestored = handedOver ? CloseDecision::CloseUnrestored : CloseDecision::CloseNow;
    if (!linkOpen) {
        closeTimer->stop();
        clearQueue();
        closeAllowed = true;
        return unrestored;
    }
    clearQueue();
    mode = RequestMode::WritingBack;
    refusedRestores.clear();
    for (const QByteArray &frame : qAsConst(writeBackFrames))
        queueFrame(frame);
    if (engine->queueIsEmpty()) {
        closeAllowed = true;
        return unrestored;
    }
    // Every write-back is bounded, whatever the queue held: a drive that falls silent must
    // end in the failure message, not in a window that never closes. A write-back started
    // again keeps the bound of the first.
    if (!closeTimer->isActive())
        closeTimer->start();
    sendQueuedFrame();
    return CloseDecision::AwaitWriteBack;
}

void TrialRunSession::finishWriteBack()
{
    closeTimer->stop();
    closeAllowed = true;
    QStringList codes;
    for (const quint16 reg : qAsConst(refusedRestores))
        codes.append(parameterCodeOf(reg));
    emit writeBackEnded(codes);
}

void TrialRunSession::onWriteBackTimeout()
{
    if (engine->queueIsEmpty())
        return;
    closeTimer->stop();
    // What is left of the write-back is given up, not sent behind the user's back.
    clearQueue();
    closeAllowed = true;
    emit writeBackAbandoned();
}
