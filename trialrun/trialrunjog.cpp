// Step 1 (servo and jog) and step 2 (position information and software limits), and the
// moves between the steps.
#include "trialrun.h"

#include "indicationlable.h"
#include "labelgrop.h"
#include "trialrunbuilders.h"
#include "trialrunframes.h"
#include "trialrunlook.h"
#include "trialrunsession.h"
#include "trialrunvalues.h"
#include "userdialogs.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>

using namespace TrialRunLook;

namespace {

constexpr char StepJogRollbackStyle[] = "border-image:url(:/pic/pic/rollbackPressed.png);";

} // namespace

bool TrialRun::checkInputValue(const QString &range, const QString &text)
{
    return inputAccepted(range, text);
}

// Servo and jog ---------------------------------------------------------------------------------

void TrialRun::handInputs(quint64 press)
{
    session->sendDirect(inputWordFrame(inputs.word()), press);
}

void TrialRun::servoOnSlt()
{
    const quint64 press = session->pressServoOn();
    if (press == 0)
        return;
    positionInfoStepLabel->setStyleSheet(QLatin1String(ActiveStepStyle));
    servoOnButton->setEnabled(false);
    servoOffButton->setEnabled(true);
    session->setRequestMode(RequestMode::ServoOnWrite);
    inputs.switchServo(true);
    handInputs(press);
    readAbsolutePosition();
    jogForwardButton->setEnabled(true);
    jogRollbackButton->setEnabled(true);
    setPositionInfoStepEnabled(true);
    session->setPositionPolling(true);
    jogRollbackButton->setStyleSheet(QLatin1String(JogRollbackStyle));
    jogForwardButton->setStyleSheet(QLatin1String(JogForwardStyle));
}

void TrialRun::servoOFFSlt()
{
    session->setRequestMode(RequestMode::ServoOffWrite);
    inputs.switchServo(false);
    handInputs();
    session->setPositionPolling(false);
    servoOFFLook();
}

void TrialRun::servoOFFLook()
{
    servoOnButton->setEnabled(true);
    servoOffButton->setEnabled(false);
    jogForwardButton->setEnabled(false);
    jogRollbackButton->setEnabled(false);
    jogRollbackButton->setStyleSheet(QLatin1String(JogRollbackPressedStyle));
    jogForwardButton->setStyleSheet(QLatin1String(JogForwardPressedStyle));
}

bool TrialRun::pressJog(ShownInputs::Held arrow)
{
    // Only an arrow the servo is on for: a press the window shows as nothing sends nothing.
    if (!inputs.servoOn())
        return false;
    const quint64 press = session->beginMotionPress();
    if (press == 0) {
        // The box that says why opens next: it must not leave the arrow down beneath it.
        (arrow == ShownInputs::Held::ForwardJog ? jogForwardButton : jogRollbackButton)->setDown(false);
        return false;
    }
    inputs.press(arrow);
    handInputs(press);
    QTimer::singleShot(times.jogPollDelayMs, this, &TrialRun::readAbsolutePosition);
    setPositionInfoStepEnabled(true);
    return true;
}

// A release lets go only of the arrow the window shows held: after Servo OFF, after a
// refused or void press, it hands nothing. After a loss the inputs go off instead.
bool TrialRun::releaseJog(ShownInputs::Held arrow)
{
    if (!inputs.release(arrow))
        return false;
    if (session->switchedOffForLoss())
        return false;
    handInputs();
    return true;
}

void TrialRun::jogforewardPressedSlt()
{
    if (pressJog(ShownInputs::Held::ForwardJog))
        jogForwardButton->setStyleSheet(QLatin1String(JogForwardPressedStyle));
}

void TrialRun::jogforewardReleasedSlt()
{
    if (releaseJog(ShownInputs::Held::ForwardJog))
        jogForwardButton->setStyleSheet(QLatin1String(JogForwardStyle));
}

void TrialRun::jogrollbackPressedSlt()
{
    if (pressJog(ShownInputs::Held::ReverseJog))
        jogRollbackButton->setStyleSheet(QLatin1String(JogRollbackPressedStyle));
}

void TrialRun::jogrollbackReleasedSlt()
{
    if (releaseJog(ShownInputs::Held::ReverseJog))
        jogRollbackButton->setStyleSheet(QLatin1String(JogRollbackStyle));
}

void TrialRun::jogitemChanged(QTableWidgetItem *item)
{
    if (item->text().isEmpty() || session->requestMode() == RequestMode::JogRead)
        return;
    const int row = item->row();
    const QString range = jogTable->item(row, RangeColumn)->text();
    const QString text = item->text();
    if (!checkInputValue(range, text) || !rangeAccepted(range, text.toDouble())) {
        item->setText(QString());
        return;
    }
    session->sendDirect(jogWriteFrame(row, jogDriveValue(row, text.toDouble())));
}

// Position ----------------------------------------------------------------------------------------

void TrialRun::readAbsolutePosition()
{
    session->readAbsolutePosition();
}

void TrialRun::handleAbsolutePosition(const QByteArray &answer)
{
    const std::optional<qint32> decoded = positionFromReply(answer);
    if (!decoded)
        return;
    const int p = *decoded;
    const int f = forwardLimitGroup->valueLabel->text().toInt();
    const int r = rollbackLimitGroup->valueLabel->text().toInt();
    // The marker follows the limits shown before this answer.
    showPositionMarker(positionIndicator, p, f, r);
    if (p > 0)
        forwardLimit = std::max(forwardLimit, p);
    if (p < 0)
        rollbackLimit = std::min(rollbackLimit, p);
    currentPosition = p;
    forwardLimitGroup->valueLabel->setText(QString::number(forwardLimit));
    currentPositionGroup->valueLabel->setText(QString::number(p));
    rollbackLimitGroup->valueLabel->setText(QString::number(rollbackLimit));
}

// Steps -------------------------------------------------------------------------------------------

// The servo is shown off after a press the drive never confirmed; nothing more of the
// press will reach it.
void TrialRun::showServoSwitchedOff()
{
    inputs.switchServo(false);
    servoOFFLook();
    showMovesStopped();
    // One box for one switch-off, however many notices the link gives for the press.
    if (switchedOffBoxDue)
        return;
    switchedOffBoxDue = true;
    // Queued: the box waits in its own loop, which must not run inside the link's report.
    QMetaObject::invokeMethod(this, &TrialRun::tellServoSwitchedOff, Qt::QueuedConnection);
}

void TrialRun::tellServoSwitchedOff()
{
    UserDialogs::show(UserDialogs::okBox(QMessageBox::Warning, this, tr("Trial Run"),
                                         tr("The drive did not confirm the command: the servo has been switched off.")));
    switchedOffBoxDue = false;
}

void TrialRun::tellRefusedForCapture()
{
    UserDialogs::show(UserDialogs::okBox(QMessageBox::Warning, this, tr("Trial Run"),
                                         tr("The capture fills the RS-485 line: stop the Scope to move the motor.")));
}

void TrialRun::tellMoveNeedsServoOn()
{
    UserDialogs::show(UserDialogs::okBox(
        QMessageBox::Warning, this, tr("Trial Run"),
        tr("The servo was switched off when the link was lost. To move, press JOG RUN, then Servo ON, then Position RUN.")));
}

void TrialRun::enableServoOnWhenLinkIsBack()
{
    if (!servoOnWaitsForLink)
        return;
    servoOnWaitsForLink = false;
    servoOnButton->setEnabled(true);
}

void TrialRun::nextStepSlt()
{
    // Its frames must reach the drive before a move may start.
    if (session->linkShownLost()) {
        UserDialogs::show(UserDialogs::notice(tr("Fail to connect to the device via USB!")));
        return;
    }
    session->setPositionPolling(false);
    // The step's entry frames end with the inputs off.
    inputs.switchServo(false);
    setOperationStepEnabled(true);
    setJogStepEnabled(false);
    setPositionInfoStepEnabled(false);
    positionRunButton->setEnabled(false);
    jogRunButton->setEnabled(true);
    session->enterOperationStep(operationEntryFrames(forwardLimit, rollbackLimit));
    jogForwardButton->setStyleSheet(QLatin1String(JogForwardPressedStyle));
    jogRollbackButton->setStyleSheet(QLatin1String(StepJogRollbackStyle));
    operationStepLabel->setStyleSheet(QLatin1String(ActiveStepStyle));
    jogStepLabel->setStyleSheet(QLatin1String(InactiveStepStyle));
    positionInfoStepLabel->setStyleSheet(QLatin1String(InactiveStepStyle));
    emptyValueColumn(jogTable);
    tableNeedsRead = true;
}

void TrialRun::previousStepSlt()
{
    inputs.switchServo(false);
    handInputs();
    jogStepLabel->setEnabled(true);
    jogRunButton->setEnabled(false);
    positionInfoStepLabel->setEnabled(false);
    operationStepLabel->setEnabled(false);
    positionRunButton->setEnabled(true);
    setJogStepEnabled(true);
    clearRunTypeChoice(onceRadio, continuousRadio);
    setOperationStepEnabled(false);
    setPositionButtonsEnabled(false);
    initWrite();
    servoOnButton->setEnabled(true);
    positionForwardButton->setStyleSheet(QLatin1String(PositionForwardPressedStyle));
    positionRollbackButton->setStyleSheet(QLatin1String(PositionRollbackPressedStyle));
    runPauseButton->setStyleSheet(QLatin1String(RunPressedStyle));
    jogStepLabel->setStyleSheet(QLatin1String(ActiveStepStyle));
    positionInfoStepLabel->setStyleSheet(QLatin1String(InactiveStepStyle));
    operationStepLabel->setStyleSheet(QLatin1String(InactiveStepStyle));
    emptyValueColumn(operationTable);
}
