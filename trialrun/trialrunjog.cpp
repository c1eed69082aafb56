// Step 1 (servo and jog) and step 2 (position information and software limits), and the
// moves between the steps.
#include "trialrun.h"

#include "indicationlable.h"
#include "labelgrop.h"
#include "trialrunengine.h"
#include "trialrunframes.h"
#include "trialrunlook.h"
#include "trialrunmessages.h"
#include "trialrunvalues.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <cmath>

using namespace TrialRunLook;

namespace {

constexpr char StepJogRollbackStyle[] = "border-image:url(:/pic/pic/rollbackPressed.png);";

} // namespace

bool TrialRun::checkInputValue(const QString &range, const QString &text)
{
    if (inputTextAccepted(range, text))
        return true;
    TrialRunMessages::show({QMessageBox::Critical, QString(), tr("Paramter Value Input Error!")});
    return false;
}

bool TrialRun::valueInsideRange(const QString &range, double value)
{
    const ValueCheck check = checkRange(range, value);
    if (!check.refused())
        return true;
    const QString text = check.result == ValueCheck::AboveMaximum ? tr("Input value execteeds the range!\n \nMax:%1")
                                                                   : tr("Input value execteeds the range!\n \nMin:%1");
    TrialRunMessages::show({QMessageBox::NoIcon, QString(), text.arg(check.limit)});
    return false;
}

void TrialRun::clearValueColumn(QTableWidget *table)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        if (QTableWidgetItem *item = table->item(row, ValueColumn))
            item->setText(QString());
    }
}

// Servo and jog ---------------------------------------------------------------------------------

void TrialRun::servoOnSlt()
{
    positionInfoStepLabel->setStyleSheet(QLatin1String(ActiveStepStyle));
    servoOnButton->setEnabled(false);
    servoOffButton->setEnabled(true);
    requestMode = RequestMode::ServoOnWrite;
    sendFrameDirectly(inputWordFrame(InputWord::ServoOn));
    readAbsolutePosition();
    jogForwardButton->setEnabled(true);
    jogRollbackButton->setEnabled(true);
    setPositionInfoStepEnabled(true);
    positionPolling = true;
    jogRollbackButton->setStyleSheet(QLatin1String(JogRollbackStyle));
    jogForwardButton->setStyleSheet(QLatin1String(JogForwardStyle));
}

void TrialRun::servoOFFSlt()
{
    servoOnButton->setEnabled(true);
    servoOffButton->setEnabled(false);
    requestMode = RequestMode::ServoOffWrite;
    sendFrameDirectly(inputWordFrame(InputWord::Off));
    jogForwardButton->setEnabled(false);
    jogRollbackButton->setEnabled(false);
    positionPolling = false;
    jogRollbackButton->setStyleSheet(QLatin1String(JogRollbackPressedStyle));
    jogForwardButton->setStyleSheet(QLatin1String(JogForwardPressedStyle));
}

void TrialRun::jogforewardPressedSlt()
{
    sendFrameDirectly(inputWordFrame(InputWord::ForwardJog));
    QTimer::singleShot(times.jogPollDelayMs, this, &TrialRun::readAbsolutePosition);
    setPositionInfoStepEnabled(true);
    jogForwardButton->setStyleSheet(QLatin1String(JogForwardPressedStyle));
}

void TrialRun::jogforewardReleasedSlt()
{
    sendFrameDirectly(inputWordFrame(InputWord::ServoOn));
    jogForwardButton->setStyleSheet(QLatin1String(JogForwardStyle));
}

void TrialRun::jogrollbackPressedSlt()
{
    sendFrameDirectly(inputWordFrame(InputWord::ReverseJog));
    QTimer::singleShot(times.jogPollDelayMs, this, &TrialRun::readAbsolutePosition);
    setPositionInfoStepEnabled(true);
    jogRollbackButton->setStyleSheet(QLatin1String(JogRollbackPressedStyle));
}

void TrialRun::jogrollbackReleasedSlt()
{
    sendFrameDirectly(inputWordFrame(InputWord::ServoOn));
    jogRollbackButton->setStyleSheet(QLatin1String(JogRollbackStyle));
}

void TrialRun::jogitemChanged(QTableWidgetItem *item)
{
    if (item->text().isEmpty() || requestMode == RequestMode::JogRead || fillingFromDrive)
        return;
    const int row = item->row();
    const QString range = jogTable->item(row, RangeColumn)->text();
    const QString text = item->text();
    if (!checkInputValue(range, text) || !valueInsideRange(range, text.toDouble())) {
        item->setText(QString());
        return;
    }
    sendFrameDirectly(jogWriteFrame(row, jogDriveValue(row, text.toDouble())));
}

// Position ----------------------------------------------------------------------------------------

void TrialRun::readAbsolutePosition()
{
    requestMode = RequestMode::PositionPoll;
    sendPositionPoll();
}

void TrialRun::sendPositionPoll()
{
    // One poll at a time: every press would otherwise start one more chain of them.
    if (!engine->positionPollOutstanding())
        engine->sendDirect(literalFrame(PositionPollFrame), RequestMode::PositionPoll);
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
    positionIndicator->position = p;
    positionIndicator->forwardLimit = f;
    positionIndicator->rollbackLimit = r;
    positionIndicator->range = std::abs(static_cast<double>(f)) + std::abs(static_cast<double>(r));
    positionIndicator->update();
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

void TrialRun::nextStepSlt()
{
    const QByteArray inputsOff = inputWordFrame(InputWord::Off);
    positionPolling = false;
    setOperationStepEnabled(true);
    setJogStepEnabled(false);
    setPositionInfoStepEnabled(false);
    requestMode = RequestMode::OperationEntry;
    positionRunButton->setEnabled(false);
    jogRunButton->setEnabled(true);
    queueFrame(packParameterWrite(QStringLiteral("Pn011"), QStringLiteral("0000")));
    queueFrame(limitsFrame(forwardLimit, rollbackLimit));
    queueFrame(inputsOff);
    sendQueuedFrame();
    jogForwardButton->setStyleSheet(QLatin1String(JogForwardPressedStyle));
    jogRollbackButton->setStyleSheet(QLatin1String(StepJogRollbackStyle));
    operationStepLabel->setStyleSheet(QLatin1String(ActiveStepStyle));
    jogStepLabel->setStyleSheet(QLatin1String(InactiveStepStyle));
    positionInfoStepLabel->setStyleSheet(QLatin1String(InactiveStepStyle));
    clearValueColumn(jogTable);
    tableNeedsRead = true;
}

void TrialRun::previousStepSlt()
{
    sendFrameDirectly(inputWordFrame(InputWord::Off));
    jogStepLabel->setEnabled(true);
    jogRunButton->setEnabled(false);
    positionInfoStepLabel->setEnabled(false);
    operationStepLabel->setEnabled(false);
    positionRunButton->setEnabled(true);
    setJogStepEnabled(true);
    // An exclusive radio button cannot be unchecked while it is checkable.
    for (QRadioButton *radio : {onceRadio, continuousRadio}) {
        radio->setCheckable(false);
        radio->update();
        radio->setCheckable(true);
    }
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
    clearValueColumn(operationTable);
}
