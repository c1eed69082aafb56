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
{
    // The pauses are minimums the drive relies on; a coarse timer may fire early.
    pollTimer->setTimerType(Qt::PreciseTimer);
    pollTimer->setSingleShot(true);
    notchWriteTimer->setTimerType(Qt::PreciseTimer);
    // Restarted from each frame, so that a late tick never brings the next one closer.
    notchWriteTimer->setSingleShot(true);
    connect(pollTimer, &QTimer::timeout, this, &GainTuningRequests::startPollCycle);
    connect(notchWriteTimer, &QTimer::timeout, this, &GainTuningRequests::writeNotchQueued);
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
}

void GainTuningRequests::sendSingleWrite(const QByteArray &frame)
{
    readState = SingleWrite;
    singleWritesSent.append(frame);
    emit frameReady(frame);
}

void GainTuningRequests::queueGainWrite(const QByteArray &frame)
{
    gainWriteQueue.append(frame);
}

void GainTuningRequests::dropGainWrites()
{
    gainWriteQueue.clear();
}

void GainTuningRequests::startGainBlock()
{
    gainBlock = true;
    // Frames of an earlier block whose answers never came are not waited for.
    gainWritesSent.clear();
    forgetReadBacks();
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
}

void GainTuningRequests::handleDropped(const QByteArray &frame)
{
    if (readBackInFlight && readBackQueue.first() == frame) {
        readBackQueue.removeFirst();
        readBackInFlight = false;
    } else if (!sendQueue.isEmpty() && sendQueue.first() == frame) {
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
               && !takeDroppedWrite(notchWritesSent, notchRefusals, frame)) {
        return;
    }
    advance();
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
    // The next cycle waits for this one to end and for every block to end.
    if (!gainBlock && !notchBlock && readState == Polling && sendQueue.isEmpty() && !pollTimer->isActive())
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

bool GainTuningRequests::takeBlockAnswer(QList<QByteArray> &sent, QList<RefusedWrite> &refusals,
                                         const QByteArray &data, int address)
{
    for (int i = 0; i < sent.size(); ++i) {
        if (requestRegister(sent.at(i)) == address && replyAnswers(data, sent.at(i))) {
            const QByteArray frame = sent.takeAt(i);
            if (isExceptionReply(data))
                refusals.append({frame, static_cast<quint8>(data.at(ExceptionCodeAt))});
            return true;
        }
    }
    return false;
}

bool GainTuningRequests::takeDroppedWrite(QList<QByteArray> &sent, QList<RefusedWrite> &refusals,
                                          const QByteArray &frame)
{
    const int at = sent.indexOf(frame);
    if (at < 0)
        return false;
    refusals.append({sent.takeAt(at), Unanswered});
    return true;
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
    emit frameReady(readBackQueue.first());
}

void GainTuningRequests::emitGainWrite()
{
    gainWritesSent.append(gainWriteQueue.first());
    emit frameReady(gainWriteQueue.takeFirst());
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
}

void GainTuningRequests::sendHead()
{
    if (!sendQueue.isEmpty())
        emit frameReady(sendQueue.first());
}

void GainTuningRequests::writeNotchQueued()
{
    if (!notchWriteQueue.isEmpty()) {
        notchWritesSent.append(notchWriteQueue.first());
        emit frameReady(notchWriteQueue.takeFirst());
    }
    // It keeps ticking until an answer finds the queue empty.
    if (notchBlock)
        notchWriteTimer->start(fixedTimes.notchWriteIntervalMs);
}
