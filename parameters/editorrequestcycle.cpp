// The Parameter Editor's exchanges with the drive: one request in flight at a time,
// its reply decoded by what was asked, a 1000 ms answer timer, and the four runs
// (page read and write, batch read and write) that work through a queue.
#include "parametereditor.h"

#include "catalogue.h"
#include "grouptable.h"
#include "linkflags.h"
#include "modbusframe.h"
#include "notice.h"
#include "parametercodes.h"
#include "parametertable.h"

#include <QListWidget>
#include <QProgressDialog>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int AnswerTimeoutMs = 1000;
// Every code of every group: the page read's way of asking for the whole catalogue.
constexpr int AllGroupsRow = 255;
constexpr int MatchesToPass = 3;
// A drive that keeps answering with another value would otherwise hold the run forever.
constexpr int RefusedReadBackLimit = 10;

using GroupTable::cellText;

// A value a run may write: a number text of its kind (anything else would encode as 0),
// inside its row's Min and Max as the setting dialog keeps them, and small enough for its
// registers (padding would cut it into another value).
bool isWritableValue(const ParameterValueList &list, int registers)
{
    const QString value = list.value(ParameterValueField::Value);
    const bool hex = value.contains(QLatin1String("0x"), Qt::CaseInsensitive)
        || isHexadecimalParameter(list.value(ParameterValueField::HexFlag), list.value(ParameterValueField::Min),
                                  list.value(ParameterValueField::Max));
    return GroupTable::isWrittenValueText(value, hex) && !checkParameterRange(list)
        && !checkRegisterFit(list, registers);
}

quint8 byteAt(const QByteArray &bytes, int index)
{
    return static_cast<quint8>(bytes.at(index));
}

} // namespace

// --- sending ---------------------------------------------------------------------------

int ParameterEditor::registerCountOf(const QString &code) const
{
    return registerCount(code.left(6), doubleWordCodes);
}

void ParameterEditor::send(const QByteArray &frame, const QString &code)
{
    lastRegister = frame.mid(2, 2);
    pendingRequest = frame;
    pendingCode = code;
    emit writeToSerialPort(frame, QStringLiteral("Editor"));
    requestTimer->start(AnswerTimeoutMs);
}

void ParameterEditor::sendRead(const QString &code)
{
    send(readRequest(quint16(codeToRegister(code, false)), registerCountOf(code)), code);
}

void ParameterEditor::writeParameterFrame(const QStringList &list, bool toRam)
{
    const QString code = list.value(ParameterValueField::Code);
    const QByteArray field = toRegisterField(encodeParameterValue(list), registerCountOf(code));
    send(writeRequest(quint16(codeToRegister(code, !toRam)), field), code);
}

// --- replies ---------------------------------------------------------------------------

int ParameterEditor::pendingRegister() const
{
    return lastRegister.size() == 2 ? (byteAt(lastRegister, 0) << 8) | byteAt(lastRegister, 1) : -1;
}

bool ParameterEditor::isException(const QByteArray &reply)
{
    return isExceptionReply(reply);
}

// Replies carry no register: only one that has the shape of an answer to the request in
// flight is used. Anything else (a late answer to an earlier request, a short frame) is
// left alone and the answer timer runs on.
bool ParameterEditor::replyFits(const QByteArray &reply) const
{
    return replyAnswers(reply, pendingRequest);
}

QString ParameterEditor::dataHexOf(const QByteArray &reply)
{
    return QString::fromLatin1(replyData(reply).toHex());
}

void ParameterEditor::handleBaseParameter(QByteArray b)
{
    if (requestState == Idle || !replyFits(b))
        return;
    requestTimer->stop();
    switch (requestState) {
    case SingleRead:
        handleReadCurrentParameter(b);
        break;
    case PageRead:
        handleReadPageAnswer(b);
        break;
    case RunWrite:
        handleWriteAnswer(b);
        break;
    case SingleWrite:
        if (isException(b)) {
            // The drive kept its value: show it again instead of the one it refused.
            showNotice(tr("The drive refused to write %1 (exception %2).").arg(pendingCode).arg(byteAt(b, 2)));
            readCurrentParameter({pendingCode});
        }
        break;
    case ReadBack:
        handleWriteVerifyAnswer(b);
        break;
    case BatchRead:
        handleReadCsvAnswer(b);
        break;
    default:
        break;
    }
}

void ParameterEditor::readWriteTimeout()
{
    requestTimer->stop();
    requestProgress->close();
    switch (requestState) {
    case SingleRead:
    case PageRead:
    case BatchRead:
        showNotice(tr("Request Timeout!"));
        break;
    case RunWrite:
    case SingleWrite:
    case ReadBack:
        showNotice(tr("Write Timeout!"));
        break;
    default:
        break;
    }
}

// --- single read and write -------------------------------------------------------------

void ParameterEditor::readCurrentParameter(QStringList dataList)
{
    requestState = SingleRead;
    sendRead(dataList.value(ParameterValueField::Code));
}

void ParameterEditor::handleReadCurrentParameter(const QByteArray &b)
{
    if (isException(b)) {
        showNotice(tr("The drive refused to read %1 (exception %2).").arg(pendingCode).arg(byteAt(b, 2)));
        return;
    }
    if (const auto position = registerToGroup(pendingRegister()))
        groupTables.at(position->group)->setParameterValue(position->number, dataHexOf(b));
}

void ParameterEditor::writeCurrentParameterToServo(QStringList dataList, bool isWriteRAM)
{
    requestState = SingleWrite;
    writeParameterFrame(dataList, isWriteRAM);
}

// --- page and batch reads --------------------------------------------------------------

void ParameterEditor::showRunProgress(const QString &label, int total)
{
    if (requestProgress->isHidden()) {
        requestProgress->setLabelText(label);
        requestProgress->setRange(0, total + 1);
        requestProgress->show();
    }
}

// A modal progress dialog handles pending events on every new value and repaints; a value
// the user could not tell from the shown one is not worth that on every exchange.
void ParameterEditor::advanceProgress()
{
    ++progressCount;
    const int span = std::max(1, requestProgress->maximum() - requestProgress->minimum());
    const int shownPercent = (requestProgress->value() - requestProgress->minimum()) * 100 / span;
    const int newPercent = (progressCount - requestProgress->minimum()) * 100 / span;
    if (requestProgress->value() < 0 || newPercent != shownPercent)
        requestProgress->setValue(progressCount);
}

void ParameterEditor::readPageSlt()
{
    if (groupList)
        showParameterPage(AllGroupsRow);
}

void ParameterEditor::showParameterPage(int row)
{
    if (row >= 1 && row <= EditorGroupCount)
        groupPages->setCurrentIndex(row - 1);
    if (row != AllGroupsRow || !linkOpen)
        return;
    readQueue.clear();
    for (const QStringList &codes : qAsConst(groupCodes))
        readQueue += codes;
    pageReadTotal = readQueue.size();
    progressCount = 0;
    runProblems.clear();
    requestState = PageRead;
    readNextParameter();
}

void ParameterEditor::finishReadRun()
{
    requestTimer->stop();
    requestProgress->close();
    QString text = tr("Parameters reading completed");
    if (!runProblems.isEmpty())
        text += QLatin1Char('\n') + tr("Not read: %1").arg(runProblems.join(QStringLiteral(", ")));
    progressCount = 0;
    showNotice(text);
}

void ParameterEditor::readNextParameter()
{
    if (readQueue.isEmpty()) {
        finishReadRun();
        return;
    }
    showRunProgress(tr("Reading..."), pageReadTotal);
    advanceProgress();
    sendRead(readQueue.first());
}

void ParameterEditor::skipReadHead()
{
    runProblems.append(readQueue.first());
}

void ParameterEditor::handleReadPageAnswer(const QByteArray &b)
{
    if (isException(b)) {
        if (!readQueue.isEmpty())
            skipReadHead();
    } else if (const auto position = registerToGroup(pendingRegister())) {
        groupList->setCurrentRow(position->group + 1);
        groupTables.at(position->group)->setParameterValue(position->number, dataHexOf(b));
    }
    if (readQueue.isEmpty()) {
        requestState = Idle;
        return;
    }
    readQueue.removeFirst();
    readNextParameter();
}

void ParameterEditor::readParaCsvSlot()
{
    readQueue.clear();
    for (int row = 0; row < batchTable->rowCount(); ++row)
        readQueue.append(cellText(batchTable, row, BatchColumn::Code));
    batchReadTotal = readQueue.size();
    progressCount = 0;
    runProblems.clear();
    requestState = BatchRead;
    readNextCsvParameter();
}

void ParameterEditor::readNextCsvParameter()
{
    if (readQueue.isEmpty()) {
        finishReadRun();
        return;
    }
    showRunProgress(tr("Reading..."), batchReadTotal);
    advanceProgress();
    sendRead(readQueue.first());
}

void ParameterEditor::handleReadCsvAnswer(const QByteArray &b)
{
    if (readQueue.isEmpty()) {
        requestState = Idle;
        return;
    }
    const int row = batchReadTotal - readQueue.size();
    if (isException(b)) {
        skipReadHead();
    } else if (row >= 0 && row < batchTable->rowCount()) {
        const QString text = formatParameterValue(dataHexOf(b), cellText(batchTable, row, BatchColumn::Hex),
                                                  cellText(batchTable, row, BatchColumn::Unit), cellText(batchTable, row, BatchColumn::Min),
                                                  cellText(batchTable, row, BatchColumn::Max));
        QTableWidgetItem *real = batchTable->item(row, BatchColumn::Real);
        if (!real) {
            real = new QTableWidgetItem;
            batchTable->setItem(row, BatchColumn::Real, real);
        }
        real->setTextAlignment(Qt::AlignCenter);
        real->setText(text);
    }
    readQueue.removeFirst();
    readNextCsvParameter();
}

// --- page and batch writes -------------------------------------------------------------

bool ParameterEditor::isWritableGroupRow(const QString &code) const
{
    for (const ParameterTable *table : groupTables) {
        for (int row = 0; row < table->rowCount(); ++row) {
            if (table->verticalHeaderItem(row)->text() != code)
                continue;
            return GroupTable::runWritesRow(cellText(table, row, GroupTable::ReadOnly),
                                            cellText(table, row, GroupTable::Name), tr("Reserved"));
        }
    }
    return false;
}

void ParameterEditor::writePageSlt()
{
    batchWriteRun = false;
    paramWriteQueue.clear();
    runProblems.clear();
    for (const ParameterTable *table : qAsConst(groupTables)) {
        for (int row = 0; row < table->rowCount(); ++row) {
            if (!GroupTable::runWritesRow(cellText(table, row, GroupTable::ReadOnly),
                                          cellText(table, row, GroupTable::Name), tr("Reserved")))
                continue;
            const QString code = table->verticalHeaderItem(row)->text();
            const ParameterValueList value = {code, cellText(table, row, GroupTable::Hex),
                                              cellText(table, row, GroupTable::Value), cellText(table, row, GroupTable::Unit),
                                              cellText(table, row, GroupTable::Min), cellText(table, row, GroupTable::Max)};
            if (!isWritableValue(value, registerCountOf(code))) {
                runProblems.append(code);
                continue;
            }
            paramWriteQueue.append(value);
        }
    }
    startWriteRun();
}

void ParameterEditor::writeCsvSlot()
{
    batchWriteRun = true;
    paramWriteQueue.clear();
    runProblems.clear();
    for (int row = 0; row < batchTable->rowCount(); ++row) {
        const QTableWidgetItem *codeItem = batchTable->item(row, BatchColumn::Code);
        if (!codeItem || codeItem->checkState() != Qt::Checked)
            continue;
        const QString code = codeItem->text();
        if (!GroupTable::runWritesRow(cellText(batchTable, row, BatchColumn::ReadOnly),
                                      cellText(batchTable, row, BatchColumn::Description), tr("Reserved")))
            continue;
        const ParameterValueList value = {code, cellText(batchTable, row, BatchColumn::Hex),
                                          cellText(batchTable, row, BatchColumn::Value),
                                          cellText(batchTable, row, BatchColumn::Unit),
                                          cellText(batchTable, row, BatchColumn::Min),
                                          cellText(batchTable, row, BatchColumn::Max)};
        // Only a code the catalogue knows as writable has a register to go to.
        if (!isWritableGroupRow(code) || !isWritableValue(value, registerCountOf(code))) {
            runProblems.append(code);
            continue;
        }
        paramWriteQueue.append(value);
    }
    startWriteRun();
}

void ParameterEditor::startWriteRun()
{
    writeTotal = paramWriteQueue.size();
    requestState = RunWrite;
    progressCount = 0;
    matchCount = 0;
    refusedReadBacks = 0;
    writeNextParameter();
}

void ParameterEditor::writeNextParameter()
{
    requestTimer->start(AnswerTimeoutMs);
    if (requestProgress->isHidden()) {
        requestProgress->setLabelText(tr("Writing..."));
        requestProgress->show();
        requestProgress->setRange(0, writeTotal + 1);
    }
    if (!paramWriteQueue.isEmpty()) {
        requestState = RunWrite;
        writeParameterFrame(paramWriteQueue.first(), false);
        advanceProgress();
        return;
    }
    requestTimer->stop();
    requestProgress->setValue(writeTotal);
    requestProgress->close();
    if (!batchWriteRun) {
        for (ParameterTable *table : qAsConst(groupTables))
            table->resetValueColor();
    }
    batchWriteRun = false;
    requestState = Idle;
    QString text = tr("Parameters writing completed");
    if (!runProblems.isEmpty())
        text += QLatin1Char('\n') + tr("Not written: %1").arg(runProblems.join(QStringLiteral(", ")));
    progressCount = 0;
    showNotice(text);
}

void ParameterEditor::failWriteHead()
{
    runProblems.append(paramWriteQueue.first().value(ParameterValueField::Code));
    paramWriteQueue.removeFirst();
    matchCount = 0;
    refusedReadBacks = 0;
    writeNextParameter();
}

void ParameterEditor::handleWriteAnswer(const QByteArray &b)
{
    if (paramWriteQueue.isEmpty())
        return;
    if (isException(b)) {
        failWriteHead();
        return;
    }
    readRAM();
}

void ParameterEditor::readRAM(QByteArray)
{
    if (paramWriteQueue.isEmpty())
        return;
    requestState = ReadBack;
    sendRead(paramWriteQueue.first().value(ParameterValueField::Code));
}

void ParameterEditor::handleWriteVerifyAnswer(const QByteArray &b)
{
    if (paramWriteQueue.isEmpty())
        return;
    const QStringList &head = paramWriteQueue.first();
    const QByteArray expected = toRegisterField(encodeParameterValue(head), registerCountOf(head.first()));
    const bool matches = !isException(b) && b.mid(3, byteAt(b, 2)) == expected;
    if (!matches) {
        if (++refusedReadBacks >= RefusedReadBackLimit)
            failWriteHead();
        else
            readRAM();
        return;
    }
    if (++matchCount < MatchesToPass) {
        readRAM();
        return;
    }
    matchCount = 0;
    refusedReadBacks = 0;
    paramWriteQueue.removeFirst();
    writeNextParameter();
}
