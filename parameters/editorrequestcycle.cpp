/*
 * Works through reads and writes by sending one frame, keeping it as pendingRequest, and letting
 * requestState choose the handler of its reply. A read run keeps the code in flight at the head of
 * readQueue until its answer is handled, then sends the next. A write run alternates between
 * writing the head of paramWriteQueue and reading it back until the value passes or fails. The
 * handlers call the senders again, so a run is driven by replies and has no loop; an answer that
 * fails to come stops it through timeOut().
 */
#include "editorrequestcycle.h"

#include "grouptable.h"
#include "linkflags.h"
#include "modbusframe.h"

namespace {

// Counted per value: with up to nine mismatches allowed besides, a value takes at most twelve
// read-backs.
constexpr int MatchesToPass = 3;
// A drive that keeps answering with another value would otherwise hold the run forever.
constexpr int RefusedReadBackLimit = 10;
// Requests of the editor name their parameter by its six-character code.
constexpr int CodeLength = 6;

// char may be signed: without the cast 0xFF would become -1 and spoil the shift and OR in
// pendingRegister().
quint8 byteAt(const QByteArray &bytes, int index)
{
    return static_cast<quint8>(bytes.at(index));
}

// Two lower-case digits per byte: data 01 2C gives "012c".
QString dataHexOf(const QByteArray &reply)
{
    return QString::fromLatin1(replyData(reply).toHex());
}

} // namespace

// The timer and the code list are kept as references, so both must outlive the cycle.
EditorRequestCycle::EditorRequestCycle(QTimer &answerTimer, const QStringList &doubleWordCodes, QObject *parent)
    : QObject(parent), timer(answerTimer), doubleWordCodes(doubleWordCodes)
{
    connect(&lineLook, &QTimer::timeout, this, &EditorRequestCycle::lookAtLine);
}

// --- sending ---------------------------------------------------------------------------

int EditorRequestCycle::registerCountOf(const QString &code) const
{
    // Text after the sixth character is ignored, so a longer text starting with "Pn-312" is looked
    // up as "Pn-312".
    return registerCount(code.left(CodeLength), doubleWordCodes);
}

// Callers set requestState first, since the reply is decoded by it. The frame and code are stored
// before the signal goes out, so a directly connected slot already finds them. Bytes 2 and 3 of
// the frame are the register, high byte first.
void EditorRequestCycle::send(const QByteArray &frame, const QString &code)
{
    state.lastRegister = frame.mid(2, 2);
    pendingRequest = frame;
    pendingCode = code;
    emit requestReady(frame);
    startAnswerTimer();
}

void EditorRequestCycle::startAnswerTimer()
{
    timer.start(times.answerTimeoutMs);
    lineHeld = false;
    lineLook.start(times.lineLookMs);
    // Looks at once instead of after the first interval, so a request sent into a filled line does
    // not use up answer time.
    lookAtLine();
}

void EditorRequestCycle::stopAnswerTimer()
{
    timer.stop();
    lineLook.stop();
    lineHeld = false;
    setWaiting(false);
}

// A request the capture holds has not reached the drive: counting its wait as the drive's
// silence would call it timed out while it only waits for room.
void EditorRequestCycle::lookAtLine()
{
    if (captureFillsLine) {
        timer.stop();
        lineHeld = true;
        setWaiting(true);
    } else if (lineHeld) {
        // It may only now have been written: the drive has its whole time from here.
        lineHeld = false;
        // The waiting notice is not taken back here; it stays until stopAnswerTimer() ends the
        // request.
        timer.start(times.answerTimeoutMs);
    }
}

// lookAtLine() calls this on every look while the line is full; the signal goes out only on a
// change.
void EditorRequestCycle::setWaiting(bool waiting)
{
    if (waiting == waitTold)
        return;
    waitTold = waiting;
    emit requestWaitingChanged(waiting);
}

void EditorRequestCycle::sendRead(const QString &code)
{
    // false picks the working register, also for the read-back of a value that a run wrote to the
    // stored one.
    send(readRequest(quint16(codeToRegister(code, false)), registerCountOf(code)), code);
}

void EditorRequestCycle::sendWriteFrame(const ParameterValueList &list, bool toRam)
{
    const QString code = list.value(ParameterValueField::Code);
    const QByteArray field = toRegisterField(encodeParameterValue(list), registerCountOf(code));
    // codeToRegister's flag asks for the stored register, hence the negated toRam.
    send(writeRequest(quint16(codeToRegister(code, !toRam)), field), code);
}

// --- replies ---------------------------------------------------------------------------

int EditorRequestCycle::pendingRegister() const
{
    // High byte first: 03 0C gives 0x030C, which is 780. Before any request the field is empty and
    // the result is -1.
    const QByteArray &reg = state.lastRegister;
    return reg.size() == 2 ? (byteAt(reg, 0) << 8) | byteAt(reg, 1) : -1;
}

void EditorRequestCycle::takeReply(const QByteArray &reply)
{
    // Replies carry no register: a late answer to an earlier request or a short frame is
    // left alone and the answer timer runs on.
    if (state.requestState == Idle || !replyAnswers(reply, pendingRequest))
        return;
    // Has to come before the handlers: they may send the next request, and stopping later would
    // stop that request's timer.
    stopAnswerTimer();
    switch (state.requestState) {
    case SingleRead:
        handleReadCurrentParameter(reply);
        break;
    case PageRead:
        handleReadPageAnswer(reply);
        break;
    case RunWrite:
        handleWriteAnswer(reply);
        break;
    case SingleWrite:
        // An accepted single write needs no further step. In a Modbus exception reply byte 2 is
        // the exception code.
        if (isExceptionReply(reply)) {
            // The drive kept its value: show it again instead of the one it refused.
            emit writeRefused(pendingCode, byteAt(reply, 2));
            readParameter(pendingCode);
        }
        break;
    case ReadBack:
        handleWriteVerifyAnswer(reply);
        break;
    case BatchRead:
        handleReadCsvAnswer(reply);
        break;
    default:
        break;
    }
}

// A read-back belongs to a write run, so its silence gives the write message. Idle gives None and
// gives nothing up.
EditorRequestCycle::TimeoutMessage EditorRequestCycle::timeOut()
{
    stopAnswerTimer();
    TimeoutMessage message = TimeoutMessage::None;
    switch (state.requestState) {
    case SingleRead:
    case PageRead:
    case BatchRead:
        message = TimeoutMessage::Request;
        break;
    case RunWrite:
    case SingleWrite:
    case ReadBack:
        message = TimeoutMessage::Write;
        break;
    default:
        break;
    }
    // A request still held by the link would otherwise reach the drive long after the user
    // was told it timed out, a write among them.
    if (message != TimeoutMessage::None && !pendingRequest.isEmpty())
        emit requestGivenUp(pendingRequest);
    return message;
}

bool EditorRequestCycle::awaits(const QByteArray &frame) const
{
    // While the link holds the request the timer is stopped, so lineHeld has to stand in for it.
    return (timer.isActive() || lineHeld) && frame == pendingRequest;
}

// --- single read and write -------------------------------------------------------------

void EditorRequestCycle::readParameter(const QString &code)
{
    state.requestState = SingleRead;
    sendRead(code);
}

void EditorRequestCycle::handleReadCurrentParameter(const QByteArray &reply)
{
    if (isExceptionReply(reply)) {
        emit readRefused(pendingCode, byteAt(reply, 2));
        return;
    }
    if (const auto position = registerToGroup(pendingRegister()))
        emit parameterRead(position->group, position->number, dataHexOf(reply), false);
}

void EditorRequestCycle::writeParameter(const ParameterValueList &list, bool toRam)
{
    state.requestState = SingleWrite;
    sendWriteFrame(list, toRam);
}

// --- page and batch reads --------------------------------------------------------------

void EditorRequestCycle::startPageRead(const QStringList &codes)
{
    startReadRun(codes, PageRead, state.pageReadTotal);
}

void EditorRequestCycle::startBatchRead(const QStringList &codes)
{
    startReadRun(codes, BatchRead, state.batchReadTotal);
}

// `total` refers to the page or batch total in `state`, which the later steps of the run read
// again. An empty list finishes at once, with no problems to report.
void EditorRequestCycle::startReadRun(const QStringList &codes, RequestState run, int &total)
{
    state.readQueue = codes;
    total = state.readQueue.size();
    state.progressCount = 0;
    runProblems.clear();
    state.requestState = run;
    readNextOf(total);
}

void EditorRequestCycle::readNextParameter()
{
    readNextOf(state.pageReadTotal);
}

void EditorRequestCycle::readNextCsvParameter()
{
    readNextOf(state.batchReadTotal);
}

// The head stays queued while its request is in flight; the answer handlers remove it. Progress
// therefore counts requests sent: three codes give 1, 2, 3.
void EditorRequestCycle::readNextOf(int total)
{
    if (state.readQueue.isEmpty()) {
        stopAnswerTimer();
        state.progressCount = 0;
        emit readRunFinished(runProblems);
        return;
    }
    emit readProgressStarted(total);
    emit progressAdvanced(++state.progressCount);
    sendRead(state.readQueue.first());
}

// Only notes the code; the caller removes the head, and must have checked that there is one.
void EditorRequestCycle::skipReadHead()
{
    runProblems.append(state.readQueue.first());
}

void EditorRequestCycle::handleReadPageAnswer(const QByteArray &reply)
{
    if (isExceptionReply(reply)) {
        if (!state.readQueue.isEmpty())
            skipReadHead();
    } else if (const auto position = registerToGroup(pendingRegister())) {
        emit parameterRead(position->group, position->number, dataHexOf(reply), true);
    }
    if (state.readQueue.isEmpty()) {
        state.requestState = Idle;
        return;
    }
    // A refused code is removed like an answered one, so one exception does not stop the run.
    state.readQueue.removeFirst();
    readNextParameter();
}

void EditorRequestCycle::handleReadCsvAnswer(const QByteArray &reply)
{
    if (state.readQueue.isEmpty()) {
        state.requestState = Idle;
        return;
    }
    // Taken before the head is removed: of 5 codes with 2 still queued, the answer is for row 3.
    // The codes must therefore have been given in row order.
    const int row = state.batchReadTotal - state.readQueue.size();
    if (isExceptionReply(reply))
        skipReadHead();
    else if (row >= 0)
        emit batchParameterRead(row, dataHexOf(reply));
    state.readQueue.removeFirst();
    readNextCsvParameter();
}

// --- page and batch writes -------------------------------------------------------------

bool EditorRequestCycle::isWritableValue(const ParameterValueList &list) const
{
    const QString value = list.value(ParameterValueField::Value);
    // A "0x" in the text makes it hexadecimal whatever the row's flag and limits say.
    const bool hex = value.contains(QLatin1String("0x"), Qt::CaseInsensitive)
        || isHexadecimalParameter(list.value(ParameterValueField::HexFlag), list.value(ParameterValueField::Min),
                                  list.value(ParameterValueField::Max));
    return GroupTable::isWrittenValueText(value, hex) && !checkParameterRange(list).refused()
        && !checkRegisterFit(list, registerCountOf(list.value(ParameterValueField::Code))).refused();
}

// Comes before the queueWrite() calls, with startWriteRun() last. Clearing the queue keeps values
// left by a run that timed out from being written now.
void EditorRequestCycle::beginWriteRun(bool batch)
{
    state.batchWriteRun = batch;
    state.paramWriteQueue.clear();
    runProblems.clear();
}

void EditorRequestCycle::queueWrite(const ParameterValueList &list, bool knownWritable)
{
    if (!knownWritable || !isWritableValue(list))
        runProblems.append(list.value(ParameterValueField::Code));
    else
        state.paramWriteQueue.append(list);
}

void EditorRequestCycle::startWriteRun()
{
    // Rows turned down by queueWrite() are not in this total. If none is left, the run closes at
    // once and still names them.
    state.writeTotal = state.paramWriteQueue.size();
    state.requestState = RunWrite;
    state.progressCount = 0;
    state.matchCount = 0;
    refusedReadBacks = 0;
    writeNextParameter();
}

void EditorRequestCycle::writeNextParameter()
{
    timer.start(times.answerTimeoutMs);
    emit writeProgressStarted(state.writeTotal);
    if (!state.paramWriteQueue.isEmpty()) {
        // After a value has passed, the state is still ReadBack; the answer to this write would go
        // to the wrong handler.
        state.requestState = RunWrite;
        sendWriteFrame(state.paramWriteQueue.first(), false);
        emit progressAdvanced(++state.progressCount);
        return;
    }
    stopAnswerTimer();
    // Sent before batchWriteRun is cleared, as it tells which kind of run ends. The resets then
    // precede writeRunFinished, so a run started from that signal is not undone.
    emit writeRunClosing(!state.batchWriteRun, state.writeTotal);
    state.batchWriteRun = false;
    state.requestState = Idle;
    state.progressCount = 0;
    emit writeRunFinished(runProblems);
}

// Needs a non-empty queue. Both counters belong to the head, so they restart for the next value.
void EditorRequestCycle::failWriteHead()
{
    runProblems.append(state.paramWriteQueue.first().value(ParameterValueField::Code));
    state.paramWriteQueue.removeFirst();
    state.matchCount = 0;
    refusedReadBacks = 0;
    writeNextParameter();
}

void EditorRequestCycle::handleWriteAnswer(const QByteArray &reply)
{
    if (state.paramWriteQueue.isEmpty())
        return;
    if (isExceptionReply(reply)) {
        failWriteHead();
        return;
    }
    readBack();
}

void EditorRequestCycle::readBack()
{
    if (state.paramWriteQueue.isEmpty())
        return;
    state.requestState = ReadBack;
    sendRead(state.paramWriteQueue.first().value(ParameterValueField::Code));
}

// A value passes on its third matching read-back; a mismatch neither counts nor resets.
void EditorRequestCycle::handleWriteVerifyAnswer(const QByteArray &reply)
{
    if (state.paramWriteQueue.isEmpty())
        return;
    const QStringList &head = state.paramWriteQueue.first();
    const QByteArray expected = toRegisterField(encodeParameterValue(head), registerCountOf(head.first()));
    // Byte 2 of a read reply is its byte count and the data starts at byte 3. The exception test
    // comes first because there byte 2 means something else; an exception counts as a mismatch.
    const bool matches = !isExceptionReply(reply) && reply.mid(3, byteAt(reply, 2)) == expected;
    if (!matches) {
        // The tenth mismatch gives the value up, even if one or two read-backs matched in between.
        if (++refusedReadBacks >= RefusedReadBackLimit)
            failWriteHead();
        else
            readBack();
        return;
    }
    // The first and second match only ask again; the third falls through and removes the head.
    if (++state.matchCount < MatchesToPass) {
        readBack();
        return;
    }
    state.matchCount = 0;
    refusedReadBacks = 0;
    state.paramWriteQueue.removeFirst();
    writeNextParameter();
}
