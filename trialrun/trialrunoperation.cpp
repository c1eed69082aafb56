// Step 3: the operation table with its reads and writes, and the position runs.
#include "trialrun.h"

#include "trialrunframes.h"
#include "trialrunlook.h"
#include "trialrunsession.h"
#include "trialrunvalues.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

#include <cstdlib>
#include <limits>

using namespace TrialRunLook;

namespace {

// The run/pause button's object name is its only record of a running continuous run.
constexpr char RunName[] = "Run";
constexpr char PauseName[] = "Pause";

// Pn-300: position commands from the two-segment run.
constexpr char SegmentCommands[] = "0002";
constexpr char SingleMoveCommand[] = "0001";

} // namespace

QTableWidgetItem *TrialRun::operationValueItem(int row) const
{
    return operationTable->item(row, ValueColumn);
}

// Run type ------------------------------------------------------------------------------------

void TrialRun::singleBtnToggledSlt(bool checked)
{
    if (!checked)
        return;
    if (QTableWidgetItem *wait = operationValueItem(OperationRow::WaitTime))
        wait->setFlags(wait->flags() & ~Qt::ItemIsEditable);
    positionRollbackButton->setEnabled(true);
    positionForwardButton->setEnabled(true);
    runPauseButton->setEnabled(false);
    positionForwardButton->setStyleSheet(QLatin1String(PositionForwardStyle));
    positionRollbackButton->setStyleSheet(QLatin1String(PositionRollbackStyle));
    runPauseButton->setStyleSheet(QLatin1String(RunPressedStyle));
    if (tableNeedsRead)
        readSingleOperationValues();
    else
        writeSingleOperationTable();
}

void TrialRun::continuousBtnToggledSlt(bool checked)
{
    if (!checked)
        return;
    if (QTableWidgetItem *wait = operationValueItem(OperationRow::WaitTime))
        wait->setFlags(wait->flags() | Qt::ItemIsEditable);
    runPauseButton->setEnabled(true);
    positionRollbackButton->setEnabled(false);
    positionForwardButton->setEnabled(false);
    positionForwardButton->setStyleSheet(QLatin1String(PositionForwardPressedStyle));
    positionRollbackButton->setStyleSheet(QLatin1String(PositionRollbackPressedStyle));
    runPauseButton->setStyleSheet(QLatin1String(RunStyle));
    if (tableNeedsRead) {
        readContinuousOperationValues();
        return;
    }
    writeContinuousOperationTable();
    session->setRequestMode(RequestMode::ServoOffWrite);
    session->sendDirect(inputWordFrame(InputWord::Off));
}

// Reading the table ----------------------------------------------------------------------------

void TrialRun::readSingleOperationValues()
{
    session->clearQueue();
    session->queueFrames(RequestMode::OnceRead, onceReadFrames());
}

void TrialRun::readContinuousOperationValues()
{
    session->queueFrames(RequestMode::ContinuousRead, continuousReadFrames());
}

void TrialRun::handleSingleOperationValues(quint16 reg, const QByteArray &answer)
{
    const std::optional<OperationCell> cell = onceCellFromReply(reg, answer);
    if (!cell)
        return;
    if (cell->row == OperationRow::MovingDistance)
        movingDistance = cell->value;
    showOperationValue(cell->row, cell->text);
    if (reg == TrialRunRegister::DeviationThreshold)
        tableNeedsRead = false;
}

void TrialRun::handleContinuousOperationValues(quint16 reg, const QByteArray &answer)
{
    const std::optional<OperationCell> cell = continuousCellFromReply(reg, answer);
    if (!cell)
        return;
    showOperationValue(cell->row, cell->text);
    if (reg == TrialRunRegister::DeviationThreshold)
        tableNeedsRead = false;
}

void TrialRun::showOperationValue(int row, const QString &text)
{
    fillingFromDrive = true;
    if (QTableWidgetItem *item = operationValueItem(row))
        item->setText(text);
    fillingFromDrive = false;
}

// Writing rows ------------------------------------------------------------------------------------

void TrialRun::positionItemChanged(QTableWidgetItem *item)
{
    if (fillingFromDrive || session->operationTableFilling() || item->text().isEmpty())
        return;
    const int row = item->row();
    const QTableWidgetItem *rangeItem = operationTable->item(row, RangeColumn);
    if (!rangeItem)
        return;
    const QString range = rangeItem->text();
    const QString text = item->text();
    if (!checkInputValue(range, text) || !valueInsideRange(range, text.toDouble())) {
        item->setText(QString());
        return;
    }
    if (onceRadio->isChecked()) {
        session->setRequestMode(RequestMode::OnceItemWrite);
        writeSingleOperationItem(item);
    }
    if (continuousRadio->isChecked()) {
        session->setRequestMode(RequestMode::ContinuousItemWrite);
        writeContinuousOperationItem(item);
    }
}

void TrialRun::writeSingleOperationItem(QTableWidgetItem *item)
{
    const int row = item->row();
    const double value = item->text().toDouble();
    const QByteArray frame = onceRowFrame(row, value);
    if (frame.isEmpty())
        return;
    if (row == OperationRow::MovingDistance)
        movingDistance = operationDriveValue(value, OperationEncoding::Whole);
    session->sendDirect(frame);
}

void TrialRun::writeContinuousOperationItem(QTableWidgetItem *item)
{
    const int row = item->row();
    const double value = item->text().toDouble();
    const QList<QByteArray> frames = continuousRowFrames(row, value);
    if (frames.isEmpty())
        return;
    if (row == OperationRow::WaitTime)
        session->setWaitTime(operationDriveValue(value, OperationEncoding::Whole));
    for (const QByteArray &frame : frames)
        session->queueFrame(frame);
    session->sendQueuedFrame();
}

// An empty cell is skipped by the writes below: sent as 0 it would put values such as
// an overload gain of 0 into the drive, outside their range.

void TrialRun::writeSecondSection()
{
    session->setRequestMode(RequestMode::SectionTwoWrite);
    for (int row = 0; row < OperationRow::SegmentRows; ++row) {
        const QTableWidgetItem *item = operationValueItem(row);
        if (item && !item->text().isEmpty())
            session->queueFrame(sectionTwoFrame(row, item->text().toDouble()));
    }
    session->sendQueuedFrame();
}

void TrialRun::writeSingleOperationTable()
{
    session->setRequestMode(RequestMode::OnceTableWrite);
    for (int row = 0; row < OperationRow::Count; ++row) {
        QTableWidgetItem *item = operationValueItem(row);
        if (!item)
            continue;
        if (row == OperationRow::WaitTime) {
            item->setText(QString());
            continue;
        }
        const QString text = item->text();
        if (row == OperationRow::MovingDistance)
            movingDistance = operationDriveValue(text.toDouble(), OperationEncoding::Whole);
        if (!text.isEmpty())
            session->queueFrame(onceRowFrame(row, text.toDouble()));
    }
    session->queueFrame(packParameterWrite(QStringLiteral("Pn300"), QLatin1String(SingleMoveCommand)));
    session->sendQueuedFrame();
}

void TrialRun::writeContinuousOperationTable()
{
    session->setRequestMode(RequestMode::ContinuousTableWrite);
    // A changed cell is an edit like any other and writes its row at once.
    if (QTableWidgetItem *wait = operationValueItem(OperationRow::WaitTime))
        wait->setText(QString::number(session->waitTime()));
    for (int row = 0; row < OperationRow::Count; ++row) {
        const QTableWidgetItem *item = operationValueItem(row);
        if (!item || item->text().isEmpty())
            continue;
        for (const QByteArray &frame : continuousRowFrames(row, item->text().toDouble()))
            session->queueFrame(frame);
    }
    session->queueFrame(packParameterWrite(QStringLiteral("PnA00"), QStringLiteral("0001")));
    session->queueFrame(packParameterWrite(QStringLiteral("PnA01"), QStringLiteral("0002")));
    session->sendQueuedFrame();
}

// Position runs -------------------------------------------------------------------------------

void TrialRun::positionforewardPressedSlt()
{
    continuousRadio->setEnabled(false);
    // The smallest 32-bit number has no positive counterpart; the largest stands in for it.
    movingDistance = movingDistance == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max()
                                                                        : std::abs(movingDistance);
    queuePositionMove(RequestMode::PositionForwardWrite);
    positionForwardButton->setStyleSheet(QLatin1String(PositionForwardPressedStyle));
}

void TrialRun::positionrollbackPressedSlt()
{
    continuousRadio->setEnabled(false);
    if (movingDistance > 0)
        movingDistance = -movingDistance;
    queuePositionMove(RequestMode::PositionRollbackWrite);
    positionRollbackButton->setStyleSheet(QLatin1String(PositionRollbackPressedStyle));
}

void TrialRun::queuePositionMove(RequestMode mode)
{
    session->queueFrames(mode, {operationWriteFrame(TrialRunRegister::MovingDistance, 2, movingDistance),
                       inputWordFrame(InputWord::PositionTrigger)});
}

void TrialRun::positionforewardReleasedSlt()
{
    releasePositionButton();
    positionForwardButton->setStyleSheet(QLatin1String(PositionForwardStyle));
}

void TrialRun::positionrollbackReleasedSlt()
{
    releasePositionButton();
    positionRollbackButton->setStyleSheet(QLatin1String(PositionRollbackStyle));
}

void TrialRun::releasePositionButton()
{
    continuousRadio->setEnabled(true);
    session->setRequestMode(RequestMode::Idle);
    // Behind its press's frames while they wait, so that the trigger input ends switched off.
    session->sendBehindQueue(inputWordFrame(InputWord::ServoOn));
}

void TrialRun::positionPauseBtnSlt()
{
    session->sendDirect(packParameterWrite(QStringLiteral("Pn300"), QLatin1String(SegmentCommands)));
    if (runPauseButton->objectName() == QLatin1String(RunName)) {
        onceRadio->setEnabled(false);
        jogRunButton->setEnabled(false);
        session->setRequestMode(RequestMode::RunWrite);
        runPauseButton->setObjectName(QLatin1String(PauseName));
        session->sendDirect(inputWordFrame(InputWord::ServoOn));
        runPauseButton->setStyleSheet(QLatin1String(PauseStyle));
    } else {
        onceRadio->setEnabled(true);
        jogRunButton->setEnabled(true);
        session->setRequestMode(RequestMode::PauseWrite);
        runPauseButton->setObjectName(QLatin1String(RunName));
        session->sendDirect(inputWordFrame(InputWord::Off));
        runPauseButton->setStyleSheet(QLatin1String(RunStyle));
    }
}
