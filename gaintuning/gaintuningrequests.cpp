#include "gaintuningrequests.h"

#include "gaintuningframes.h"
#include "modbusframe.h"

#include <QTimer>

namespace {

constexpr char ReadFunction = 0x03;
constexpr char SlaveAddress = 0x01;
// An exception reply: slave, function, then the code.
constexpr int ExceptionCodeAt = 2;

bool isReadAnswer(const QByteArray &data)
{
    return data.size() >= 2 && data.at(0) == SlaveAddress && data.at(1) == ReadFunction;
}

} // namespace

GainTuningRequests::GainTuningRequests(const GainTuningTimes &times, QObject *parent)
    : QObject(parent)
    , fixedTimes(times)
    , pollTimer(new QTimer(this))
    , notchWriteTimer(new QTimer(this))
    , writeWaitTimer(new QTimer(this))
    , readWaitTimer(new QTimer(this))
{
    clock.start();
    // The pauses are minimums the drive relies on; a coarse timer may fire early.
    pollTimer->setTimerType(Qt::PreciseTimer);
    pollTimer->setSingleShot(true);
    notchWriteTimer->setTimerType(Qt::PreciseTimer);
    // Restarted from each frame, so that a late tick never brings the next one closer.
    notchWriteTimer->setSingleShot(true);
    connect(pollTimer, &QTimer::timeout, this, &GainTuningRequests::startPollCycle);
    connect(notchWriteTimer, &QTimer::timeout, this, &GainTuningRequests::writeNotchQueued);
    writeWaitTimer->setSingleShot(true);
    connect(writeWaitTimer, &QTimer::timeout, this, &GainTuningRequests::updateWriteWait);
    readWaitTimer->setSingleShot(true);
    connect(readWaitTimer, &QTimer::timeout, this, &GainTuningRequests::updateReadWait);
}

bool GainTuningRequests::pollPauseRunning() const
{
    return pollTimer->isActive();
}

bool GainTuningRequests::notchTimerRunning() const
{
    return notchWriteTimer->isActive();
}

int GainTuningRequests::requestState() const
{
    if (gainBlock)
        return GainBlock;
    if (notchBlock)
        return NotchBlock;
    return readState;
}

void GainTuningRequests::startLoad(const QList<QByteArray> &loadFrames, const QList<QByteArray> &pollCycle)
{
    sendQueue = loadFrames;
    pollFrames = pollCycle;
    sendHead();
    updateWriteWait();
    updateReadWait();
}

void GainTuningRequests::sendSingleWrite(const QByteArray &frame)
{
    readState = SingleWrite;
    sendWrite(singleWritesSent, frame);
    updateWriteWait();
}

void GainTuningRequests::queueGainWrite(const QByteArray &frame)
{
    gainWriteQueue.append(frame);
}

void GainTuningRequests::dropGainWrites()
{
    gainWriteQueue.clear();
    updateWriteWait();
}

void GainTuningRequests::startGainBlock()
{
    gainBlock = true;
    // Frames of an earlier block whose answers never came are not waited for.
    gainWritesSent.clear();
    forgetReadBacks();
    updateWriteWait();
}

void GainTuningRequests::queueNotchWrite(const QByteArray &frame)
{
    notchWriteQueue.append(frame);
}

void GainTuningRequests::startNotchBlock()
{
    notchBlock = true;
    notchWritesSent.clear();
    forgetReadBacks();
    updateWriteWait();
}

void GainTuningRequests::forgetReadBacks()
{
    // A block writes afresh: what an earlier one left to read back is not waited for, so a
    // read-back whose answer never came holds none of the new block's read-backs.
    readBackQueue.clear();
    readBackInFlight = false;
}

void GainTuningRequests::handleAnswer(const QByteArray &data, int address)
{
    lastAnswerAddress = address;
    if (!takeBlockAnswer(gainWritesSent, gainRefusals, data, address)
        && !takeBlockAnswer(notchWritesSent, notchRefusals, data, address)) {
        const int refusals = singleRefusals.size();
        if (takeBlockAnswer(singleWritesSent, singleRefusals, data, address))
            emit singleWriteSettled(address, singleRefusals.size() == refusals);
    }

    const bool readBack = answersReadBack(data, address);
    if (!readBack)
        takeReadAnswer(data, address);
    if (readBack) {
        // Paired by its register, it leaves the read list and the read state alone.
        readBackQueue.removeFirst();
        readBackInFlight = false;
        if (isReadAnswer(data))
            emit readBackAnswer(data, address);
    } else if (isReadAnswer(data)) {
        // While a write is on its way the readings are left alone.
        if (!gainBlock && !notchBlock) {
            if (readState == Load)
                emit loadAnswer(data, address);
            else if (readState == Polling)
                emit pollAnswer(data, address);
        }
    } else {
        // A write's echo or an exception: the load or cycle in hand is given up.
        readState = Polling;
        sendQueue.clear();
    }

    // A read answer of another register (a read-back no longer waited for) moves no read on.
    const bool answersHead = !sendQueue.isEmpty() && requestRegister(sendQueue.first()) == address;
    if (!readBack && answersHead) {
        if (readState == SingleWrite) {
            sendQueue.clear();
        } else {
            sendQueue.removeFirst();
            sendHead();
        }
    }
    advance();
    updateWriteWait();
    updateReadWait();
}

void GainTuningRequests::handleDropped(const QByteArray &frame)
{
    if (readBackInFlight && readBackQueue.first() == frame) {
        readBackQueue.removeFirst();
        readBackInFlight = false;
        advance();
        updateWriteWait();
        return;
    }
    bool readGivenUp = false;
    for (int i = 0; i < readsSent.size() && !readGivenUp; ++i) {
        if (readsSent.at(i).frame == frame) {
            readsSent.removeAt(i);
            readGivenUp = true;
        }
    }
    if (!sendQueue.isEmpty() && sendQueue.first() == frame) {
        // The load or the cycle in hand ends here; polling goes on from the next cycle.
        sendQueue.clear();
        readState = Polling;
    } else if (takeDroppedWrite(singleWritesSent, singleRefusals, frame)) {
        emit singleWriteSettled(requestRegister(frame), false);
        // As its echo would have: the load or cycle in hand is given up.
        if (readState == SingleWrite) {
            readState = Polling;
            sendQueue.clear();
        }
    } else if (!takeDroppedWrite(gainWritesSent, gainRefusals, frame)
               && !takeDroppedWrite(notchWritesSent, notchRefusals, frame) && !readGivenUp) {
        return;
    }
    advance();
    updateWriteWait();
    updateReadWait();
}

void GainTuningRequests::advance()
{
    if (gainBlock) {
        if (gainWriteQueue.isEmpty())
            finishGainBlock();
        else
            emitGainWrite();
    }
    if (notchBlock) {
        if (notchWriteQueue.isEmpty())
            finishNotchBlock();
        else if (!notchWriteTimer->isActive())
            notchWriteTimer->start(fixedTimes.notchWriteIntervalMs);
    }

    if (sendQueue.isEmpty() && readState == Load)
        readState = Polling;
    // The next cycle waits for this one to end, for every block to end, and for the link to be
    // done with every read handed over: a read the line holds would otherwise have a new
    // cycle queued behind it at every pause.
    if (!gainBlock && !notchBlock && readState == Polling && sendQueue.isEmpty() && readsSent.isEmpty()
        && !pollTimer->isActive())
        pollTimer->start(fixedTimes.pollPauseMs);

    // A refusal is told when its block is over, also when its answer comes after the end;
    // a single write's at once.
    if (!gainBlock)
        reportRefusals(gainRefusals);
    if (!notchBlock)
        reportRefusals(notchRefusals);
    reportRefusals(singleRefusals);
    sendNextReadBack();
}

bool GainTuningRequests::takeBlockAnswer(QList<SentFrame> &sent, QList<RefusedWrite> &refusals,
                                         const QByteArray &data, int address)
{
    for (int i = 0; i < sent.size(); ++i) {
        if (requestRegister(sent.at(i).frame) == address && replyAnswers(data, sent.at(i).frame)) {
            const QByteArray frame = sent.takeAt(i).frame;
            if (isExceptionReply(data))
                refusals.append({frame, static_cast<quint8>(data.at(ExceptionCodeAt))});
            return true;
        }
    }
    return false;
}

bool GainTuningRequests::takeDroppedWrite(QList<SentFrame> &sent, QList<RefusedWrite> &refusals,
                                          const QByteArray &frame)
{
    for (int i = 0; i < sent.size(); ++i) {
        if (sent.at(i).frame == frame) {
            refusals.append({sent.takeAt(i).frame, Unanswered});
            return true;
        }
    }
    return false;
}

void GainTuningRequests::reportRefusals(QList<RefusedWrite> &refusals)
{
    for (const RefusedWrite &refusal : qAsConst(refusals)) {
        const QList<int> registers = readRegistersOfWrite(refusal.frame);
        if (refusal.exceptionCode == Unanswered)
            emit writeUnanswered(parameterCodesOf(registers));
        else
            emit writeRefused(parameterCodesOf(registers), refusal.exceptionCode);
        // The drive kept its own values: the current column shows them again.
        for (const int reg : registers)
            readBackQueue.append(readFrame(reg));
    }
    refusals.clear();
}

bool GainTuningRequests::answersReadBack(const QByteArray &data, int address) const
{
    return readBackInFlight && requestRegister(readBackQueue.first()) == address
        && replyAnswers(data, readBackQueue.first());
}

void GainTuningRequests::sendNextReadBack()
{
    if (readBackInFlight || readBackQueue.isEmpty())
        return;
    readBackInFlight = true;
    readBackHandedAtMs = clock.elapsed();
    emit frameReady(readBackQueue.first());
}

void GainTuningRequests::emitGainWrite()
{
    sendWrite(gainWritesSent, gainWriteQueue.takeFirst());
}

void GainTuningRequests::sendWrite(QList<SentFrame> &sent, const QByteArray &frame)
{
    sent.append({frame, clock.elapsed()});
    emit frameReady(frame);
}

void GainTuningRequests::finishGainBlock()
{
    gainBlock = false;
    sendQueue.clear();
    emit gainBlockFinished();
}

void GainTuningRequests::finishNotchBlock()
{
    notchWriteTimer->stop();
    notchBlock = false;
    sendQueue.clear();
    emit notchBlockFinished();
}

void GainTuningRequests::startPollCycle()
{
    pollTimer->stop();
    const bool readInFlight = !sendQueue.isEmpty();
    sendQueue += pollFrames;
    if (!readInFlight)
        sendHead();
    updateWriteWait();
    updateReadWait();
}

void GainTuningRequests::sendHead()
{
    if (sendQueue.isEmpty())
        return;
    headHandedAtMs = clock.elapsed();
    readsSent.append({sendQueue.first(), headHandedAtMs});
    emit frameReady(sendQueue.first());
}

void GainTuningRequests::writeNotchQueued()
{
    if (!notchWriteQueue.isEmpty())
        sendWrite(notchWritesSent, notchWriteQueue.takeFirst());
    // It keeps ticking until an answer finds the queue empty.
    if (notchBlock)
        notchWriteTimer->start(fixedTimes.notchWriteIntervalMs);
    updateWriteWait();
}

qint64 GainTuningRequests::writeWaitStart() const
{
    qint64 start = -1;
    const auto earliest = [&start](qint64 at) {
        if (start < 0 || at < start)
            start = at;
    };
    for (const QList<SentFrame> *sent : {&singleWritesSent, &gainWritesSent, &notchWritesSent}) {
        for (const SentFrame &write : *sent)
            earliest(write.handedAtMs);
    }
    // The next gain frame leaves with the next answer, so it waits as long as the frame in
    // flight: a poll read the line holds holds it too. A notch frame waits for its tick only.
    if (gainBlock && !gainWriteQueue.isEmpty()) {
        if (!sendQueue.isEmpty())
            earliest(headHandedAtMs);
        if (readBackInFlight)
            earliest(readBackHandedAtMs);
    }
    return start;
}

qint64 GainTuningRequests::writeWaitingMs() const
{
    const qint64 start = writeWaitStart();
    return start < 0 ? -1 : clock.elapsed() - start;
}

bool GainTuningRequests::writesLeft() const
{
    return !singleWritesSent.isEmpty() || !gainWritesSent.isEmpty() || !notchWritesSent.isEmpty()
        || (gainBlock && !gainWriteQueue.isEmpty()) || (notchBlock && !notchWriteQueue.isEmpty());
}

void GainTuningRequests::updateWriteWait()
{
    const qint64 start = writeWaitStart();
    // Once told, the notice stays until the last write is settled, so that a block's frames,
    // each answered in its turn, do not make it flicker.
    bool waiting = writeWaitTold && writesLeft();
    const qint64 due = start < 0 ? 0 : start + fixedTimes.writeWaitNoticeMs - clock.elapsed();
    if (start >= 0 && due <= 0)
        waiting = true;
    if (!waiting && start >= 0)
        writeWaitTimer->start(int(due));
    else
        writeWaitTimer->stop();
    if (waiting != writeWaitTold) {
        writeWaitTold = waiting;
        emit writeWaitingChanged(waiting);
    }
}

void GainTuningRequests::takeReadAnswer(const QByteArray &data, int address)
{
    for (int i = 0; i < readsSent.size(); ++i) {
        if (requestRegister(readsSent.at(i).frame) == address && replyAnswers(data, readsSent.at(i).frame)) {
            readsSent.removeAt(i);
            return;
        }
    }
}

qint64 GainTuningRequests::readWaitStart() const
{
    // Handed over in order, so the first waits longest.
    return readsSent.isEmpty() ? -1 : readsSent.first().handedAtMs;
}

qint64 GainTuningRequests::readWaitingMs() const
{
    const qint64 start = readWaitStart();
    return start < 0 ? -1 : clock.elapsed() - start;
}

void GainTuningRequests::updateReadWait()
{
    const qint64 start = readWaitStart();
    const qint64 due = start < 0 ? 0 : start + fixedTimes.readWaitNoticeMs - clock.elapsed();
    const bool waiting = start >= 0 && due <= 0;
    if (start >= 0 && !waiting)
        readWaitTimer->start(int(due));
    else
        readWaitTimer->stop();
    if (waiting != readWaitTold) {
        readWaitTold = waiting;
        emit readWaitingChanged(waiting);
    }
}
