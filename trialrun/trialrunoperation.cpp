// Step 3: the operation table with its reads and writes, and the position runs.
#include "trialrun.h"

#include "trialrunbuilders.h"
#include "trialrunframes.h"
#include "trialrunlook.h"
#include "trialrunsession.h"
#include "trialruntablewrites.h"
#include "trialrunvalues.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

using namespace TrialRunLook;

namespace {

// The run/pause button's object name is its only record of a running continuous run.
constexpr char RunName[] = "Run";
constexpr char PauseName[] = "Pause";

// Pn-300: position commands from the two-segment run.
constexpr char SegmentCommands[] = "0002";

} // namespace

// Run type ------------------------------------------------------------------------------------

void TrialRun::singleBtnToggledSlt(bool checked)
{
    if (!checked)
        return;
    showRunType(true);
    if (tableNeedsRead)
        session->readOnceTable();
    else
        writeSingleOperationTable();
}

void TrialRun::continuousBtnToggledSlt(bool checked)
{
    if (!checked)
        return;
    showRunType(false);
    if (tableNeedsRead) {
        session->readContinuousTable();
        return;
    }
    writeContinuousOperationTable();
    session->setRequestMode(RequestMode::ServoOffWrite);
    inputs.switchServo(false);
    handInputs();
}

// Once moves with the forward and rollback buttons; Continuous runs and pauses, and only
// it has a wait time.
void TrialRun::showRunType(bool once)
{
    if (QTableWidgetItem *wait = operationTable->item(OperationRow::WaitTime, ValueColumn))
        wait->setFlags(once ? wait->flags() & ~Qt::ItemIsEditable : wait->flags() | Qt::ItemIsEditable);
    // The moves wait for the answer to the limits frame, and look so.
    showMoveButtons(once, session->operationStepReady());
}

void TrialRun::showMoveButtons(bool once, bool ready)
{
    const bool continuous = !once;
    positionRollbackButton->setEnabled(once && ready);
    positionForwardButton->setEnabled(once && ready);
    runPauseButton->setEnabled(continuous && ready);
    positionForwardButton->setStyleSheet(QLatin1String(once && ready ? PositionForwardStyle : PositionForwardPressedStyle));
    positionRollbackButton->setStyleSheet(QLatin1String(once && ready ? PositionRollbackStyle : PositionRollbackPressedStyle));
    runPauseButton->setStyleSheet(QLatin1String(continuous && ready ? RunStyle : RunPressedStyle));
}

// Reading the table ----------------------------------------------------------------------------

void TrialRun::handleSingleOperationValues(quint16 reg, const QByteArray &answer)
{
    const std::optional<OperationCell> cell = onceCellFromReply(reg, answer);
    if (cell && cell->row == OperationRow::MovingDistance)
        movingDistance = cell->value;
    showOperationCell(cell, reg);
}

void TrialRun::handleContinuousOperationValues(quint16 reg, const QByteArray &answer)
{
    showOperationCell(continuousCellFromReply(reg, answer), reg);
}

void TrialRun::showOperationCell(const std::optional<OperationCell> &cell, quint16 reg)
{
    if (!cell)
        return;
    showDriveValue(operationTable, cell->row, cell->text);
    // The last register of either read: the table now holds the drive's values.
    if (reg == TrialRunRegister::DeviationThreshold)
        tableNeedsRead = false;
}

// Writing rows ------------------------------------------------------------------------------------

void TrialRun::positionItemChanged(QTableWidgetItem *item)
{
    if (session->operationTableFilling() || item->text().isEmpty())
        return;
    const int row = item->row();
    const QTableWidgetItem *rangeItem = operationTable->item(row, RangeColumn);
    if (!rangeItem)
        return;
    const QString range = rangeItem->text();
    const QString text = item->text();
    if (!checkInputValue(range, text) || !rangeAccepted(range, text.toDouble())) {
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
    session->queueInCurrentMode(frames);
}

void TrialRun::writeSecondSection()
{
    session->queueFrames(RequestMode::SectionTwoWrite, sectionTwoFrames(valueColumnTexts(operationTable)));
}

void TrialRun::writeSingleOperationTable()
{
    // A single move has no wait time.
    if (QTableWidgetItem *wait = operationTable->item(OperationRow::WaitTime, ValueColumn))
        wait->setText(QString());
    const QStringList values = valueColumnTexts(operationTable);
    movingDistance = operationDriveValue(values.value(OperationRow::MovingDistance).toDouble(), OperationEncoding::Whole);
    session->queueFrames(RequestMode::OnceTableWrite, onceTableFrames(values));
}

void TrialRun::writeContinuousOperationTable()
{
    session->setRequestMode(RequestMode::ContinuousTableWrite);
    // A changed cell is an edit like any other and writes its row at once.
    if (QTableWidgetItem *wait = operationTable->item(OperationRow::WaitTime, ValueColumn))
        wait->setText(QString::number(session->waitTime()));
    session->queueInCurrentMode(continuousTableFrames(valueColumnTexts(operationTable)));
}

// Position runs -------------------------------------------------------------------------------

void TrialRun::positionforewardPressedSlt()
{
    const quint64 press = session->beginPositionMove();
    if (press == 0)
        return;
    positionMoveHeld = true;
    inputs.press(ShownInputs::Held::PositionTrigger);
    continuousRadio->setEnabled(false);
    movingDistance = forwardDistance(movingDistance);
    session->queueFrames(RequestMode::PositionForwardWrite, positionMoveFrames(movingDistance), press);
    positionForwardButton->setStyleSheet(QLatin1String(PositionForwardPressedStyle));
}

void TrialRun::positionrollbackPressedSlt()
{
    const quint64 press = session->beginPositionMove();
    if (press == 0)
        return;
    positionMoveHeld = true;
    inputs.press(ShownInputs::Held::PositionTrigger);
    continuousRadio->setEnabled(false);
    movingDistance = rollbackDistance(movingDistance);
    session->queueFrames(RequestMode::PositionRollbackWrite, positionMoveFrames(movingDistance), press);
    positionRollbackButton->setStyleSheet(QLatin1String(PositionRollbackPressedStyle));
}

void TrialRun::positionforewardReleasedSlt()
{
    if (releasePositionButton())
        positionForwardButton->setStyleSheet(QLatin1String(PositionForwardStyle));
}

void TrialRun::positionrollbackReleasedSlt()
{
    if (releasePositionButton())
        positionRollbackButton->setStyleSheet(QLatin1String(PositionRollbackStyle));
}

// A refused press handed nothing over, so its release has nothing to end.
bool TrialRun::releasePositionButton()
{
    if (!positionMoveHeld)
        return false;
    positionMoveHeld = false;
    continuousRadio->setEnabled(true);
    session->setRequestMode(RequestMode::Idle);
    if (!inputs.release(ShownInputs::Held::PositionTrigger) || session->switchedOffForLoss())
        return true;
    // Behind its press's frames while they wait, so that the trigger input ends switched off.
    session->sendBehindQueue(inputWordFrame(inputs.word()));
    return true;
}

void TrialRun::positionPauseBtnSlt()
{
    const bool run = runPauseButton->objectName() == QLatin1String(RunName);
    const quint64 press = run ? session->beginPositionMove() : 0;
    if (run && press == 0)
        return;
    session->sendDirect(packParameterWrite(QStringLiteral("Pn300"), QLatin1String(SegmentCommands)), press);
    // While the run goes on, neither the run type nor the step can change.
    onceRadio->setEnabled(!run);
    jogRunButton->setEnabled(!run);
    session->setRequestMode(run ? RequestMode::RunWrite : RequestMode::PauseWrite);
    runPauseButton->setObjectName(QLatin1String(run ? PauseName : RunName));
    inputs.switchServo(run);
    handInputs(press);
    runPauseButton->setStyleSheet(QLatin1String(run ? PauseStyle : RunStyle));
}

// A void press leaves no run going and no move button held.
void TrialRun::showMovesStopped()
{
    if (runPauseButton->objectName() == QLatin1String(PauseName)) {
        runPauseButton->setObjectName(QLatin1String(RunName));
        runPauseButton->setStyleSheet(QLatin1String(RunStyle));
        onceRadio->setEnabled(true);
        jogRunButton->setEnabled(true);
    }
    continuousRadio->setEnabled(true);
}

// The limits frame of step 3 has its answer: the chosen run type's moves may start.
void TrialRun::enableMoves()
{
    if (onceRadio->isChecked() || continuousRadio->isChecked())
        showMoveButtons(onceRadio->isChecked(), true);
}
