#ifndef TRIALRUN_H
#define TRIALRUN_H

#include "trialrunengine.h"
#include "trialrunframes.h"
#include "trialruntimes.h"

#include <QByteArray>
#include <QScrollArea>
#include <QSize>
#include <QStringList>

class IndicationLable;
class LabelGrop;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTableWidgetItem;
class TrialRunSession;

// The "Trial Run" task window: servo on and off, jog and position runs from the PC. Its
// session with the drive saves the parameters a trial run changes once the link is open
// and writes them back before the window lets itself be closed.
class TrialRun : public QScrollArea
{
    Q_OBJECT

public:
    explicit TrialRun(const TrialRunTimes &times = TrialRunTimes());
    ~TrialRun() override;

signals:
    // `ticket` names the frame, or the press that starts motion it belongs to, so that the
    // link can drop it again (withdrawTicket).
    void writeToSerialPort(QByteArray data, QString windowName = QString(), quint64 ticket = 0);
    void withdrawTicket(quint64 ticket);
    void windowStateChanged(QString windowTitle);
    void closeTrialRunWindow();

public slots:
    void handleTrialRun(QByteArray b);
    // The link gave up one of this window's frames.
    void requestDropped(QByteArray frame);
    // What the main window's online indicator shows of the link.
    void linkStateChanged(bool online);
    // The link's word on a command of this window that moves the motor: a start it did not
    // write in time, and never will; a stop it has not yet got to the drive.
    void motionCommandVoid(quint64 ticket);
    void motionStopLate(quint64 ticket);
    void motionStopReached(quint64 ticket);
    void saveInitValue();
    void initWrite();
    void readJogValues();
    void jogTableWidgetCellClicked(int row, int column);
    void operationTableWidgetCellClicked(int row, int column);
    void servoOnSlt();
    void servoOFFSlt();
    void jogforewardPressedSlt();
    void jogforewardReleasedSlt();
    void jogrollbackPressedSlt();
    void jogrollbackReleasedSlt();
    void jogitemChanged(QTableWidgetItem *item);
    void readAbsolutePosition();
    void nextStepSlt();
    void previousStepSlt();
    void singleBtnToggledSlt(bool checked);
    void continuousBtnToggledSlt(bool checked);
    void positionforewardPressedSlt();
    void positionforewardReleasedSlt();
    void positionrollbackPressedSlt();
    void positionrollbackReleasedSlt();
    void positionPauseBtnSlt();
    void positionItemChanged(QTableWidgetItem *item);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void writeBackEnded(const QStringList &refusedCodes);
    void writeBackAbandoned();
    // The drive keeps its trial-run settings; the window goes once the user has been told.
    void reportWriteBackFailure();
    void tellOpeningFailed();
    void showServoSwitchedOff();
    void tellServoSwitchedOff();
    void tellMoveNeedsServoOn();
    void tellRefusedForCapture();
    void enableServoOnWhenLinkIsBack();
    void enableMoves();
    void handleJogValues(quint16 reg, const QByteArray &answer);

    // Servo, jog, position and steps.
    bool checkInputValue(const QString &range, const QString &text);
    void handleAbsolutePosition(const QByteArray &answer);

    // Operation table and position runs.
    void showRunType(bool once);
    void handleSingleOperationValues(quint16 reg, const QByteArray &answer);
    void handleContinuousOperationValues(quint16 reg, const QByteArray &answer);
    void showOperationCell(const std::optional<OperationCell> &cell, quint16 reg);
    void writeSingleOperationItem(QTableWidgetItem *item);
    void writeContinuousOperationItem(QTableWidgetItem *item);
    void writeSecondSection();
    void writeSingleOperationTable();
    void writeContinuousOperationTable();
    void showMoveButtons(bool once, bool ready);
    bool releasePositionButton();
    void showMovesStopped();
    void servoOFFLook();
    // Hands the input word the window shows.
    void handInputs(quint64 press = 0);
    bool pressJog(ShownInputs::Held arrow);
    bool releaseJog(ShownInputs::Held arrow);

    // Layout.
    void initUi();
    void initJogUi();
    void initPositionInfoUi();
    void initOperationUi();

    void setJogStepEnabled(bool on);
    void setPositionInfoStepEnabled(bool on);
    void setOperationStepEnabled(bool on);
    void setPositionButtonsEnabled(bool on);

    const TrialRunTimes times;
    TrialRunSession *session;

    int forwardLimit = 0;
    int rollbackLimit = 0;
    int currentPosition = 0;
    int movingDistance = 0;
    bool tableNeedsRead = true;
    // Servo ON waits for the link that was down when the window opened.
    bool servoOnWaitsForLink = false;
    // A move button's press was handed over: its release drops the trigger.
    bool positionMoveHeld = false;
    // The virtual inputs as shown: the one source of every input word handed over.
    ShownInputs inputs;
    // The switch-off box is queued or up: further notices of the same switch-off add none.
    bool switchedOffBoxDue = false;

    const QSize buttonSize{46, 46};
    QWidget *contentWidget;
    int minContentWidth = 900;
    int minContentHeight = 600;

    // The widgets, each built once by the layout.
    QLabel *jogStepLabel = nullptr, *positionInfoStepLabel = nullptr, *operationStepLabel = nullptr;
    QGroupBox *jogGroup = nullptr, *positionInfoGroup = nullptr, *operationGroup = nullptr;
    QHBoxLayout *jogStepLayout = nullptr, *positionInfoStepLayout = nullptr, *operationStepLayout = nullptr;
    QTableWidget *jogTable = nullptr;
    QTableWidget *operationTable = nullptr;
    QPushButton *servoOnButton = nullptr, *servoOffButton = nullptr;
    QPushButton *jogForwardButton = nullptr, *jogRollbackButton = nullptr;
    LabelGrop *forwardLimitGroup = nullptr, *currentPositionGroup = nullptr, *rollbackLimitGroup = nullptr;
    IndicationLable *positionIndicator = nullptr;
    // Under the position, shown while the poll waits for the drive.
    QLabel *positionWaitNote = nullptr;
    QRadioButton *onceRadio = nullptr, *continuousRadio = nullptr;
    QPushButton *positionForwardButton = nullptr, *runPauseButton = nullptr, *positionRollbackButton = nullptr;
    QPushButton *jogRunButton = nullptr, *positionRunButton = nullptr;
    // Beside the step buttons, on a line that is always there: a late stop is told without
    // moving anything under the pointer.
    QLabel *stopLateNote = nullptr;
};

#endif // TRIALRUN_H
