#ifndef TRIALRUN_H
#define TRIALRUN_H

#include "trialruntimes.h"

#include <QByteArray>
#include <QList>
#include <QScrollArea>
#include <QSize>

class IndicationLable;
class LabelGrop;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTableWidgetItem;
class QTimer;
class TrialRunEngine;

// The "Trial Run" task window: servo on and off, jog and position runs from the PC. It
// saves the drive parameters it changes once the link is open and writes them back
// before it lets itself be closed.
class TrialRun : public QScrollArea
{
    Q_OBJECT

public:
    explicit TrialRun(const TrialRunTimes &times = TrialRunTimes());
    ~TrialRun() override;

signals:
    void writeToSerialPort(QByteArray data, QString windowName = QString());
    void windowStateChanged(QString windowTitle);
    void closeTrialRunWindow();

public slots:
    void handleTrialRun(QByteArray b);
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
    // Request engine.
    void sendQueuedFrame();
    void queueFrame(const QByteArray &frame);
    // Enters `mode`, queues the frames behind whatever waits and starts sending.
    void queueFrames(int mode, const QList<QByteArray> &frames);
    void sendFrameDirectly(const QByteArray &frame);
    void decodeAnswer(int decoder, quint16 reg, const QByteArray &answer);
    void queueDrained(int mode);

    // Saving and restoring the parameters.
    void saveInitReply(quint16 reg, const QByteArray &answer);
    void onWriteBackTimeout();
    // Every restore frame has its answer: names the ones the drive refused, then closes.
    void finishWriteBack();
    void handleJogValues(quint16 reg, const QByteArray &answer);

    // Servo, jog, position and steps.
    bool checkInputValue(const QString &range, const QString &text);
    // Shows the range message and tells whether the value lies inside the row's range.
    bool valueInsideRange(const QString &range, double value);
    void sendPositionPoll();
    void handleAbsolutePosition(const QByteArray &answer);
    void clearValueColumn(QTableWidget *table);

    // Operation table and position runs.
    void readSingleOperationValues();
    void readContinuousOperationValues();
    void handleSingleOperationValues(quint16 reg, const QByteArray &answer);
    void handleContinuousOperationValues(quint16 reg, const QByteArray &answer);
    void showOperationValue(int row, const QString &text);
    // True while a first read of the table has answers to come: edits then wait for it.
    bool operationTableFilling() const;
    void writeSingleOperationItem(QTableWidgetItem *item);
    void writeContinuousOperationItem(QTableWidgetItem *item);
    void writeSecondSection();
    void writeSingleOperationTable();
    void writeContinuousOperationTable();
    QTableWidgetItem *operationValueItem(int row) const;
    // Queues the distance and then the trigger word, in `mode`.
    void queuePositionMove(int mode);
    void releasePositionButton();

    // Layout.
    void initUi();
    void initJogUi();
    void initPositionInfoUi();
    void initOperationUi();
    QHBoxLayout *stepRow(QLabel *stepLabel, QGroupBox *group);

    void setJogStepEnabled(bool on);
    void setPositionInfoStepEnabled(bool on);
    void setOperationStepEnabled(bool on);
    void setPositionButtonsEnabled(bool on);

    const TrialRunTimes times;
    TrialRunEngine *engine;

    QList<QByteArray> writeBackFrames;
    // Registers whose restore frame the drive answered with an exception, this write-back.
    QList<quint16> refusedRestores;
    bool positionPolling = false;
    bool closeAllowed = false;
    int requestMode = 0;
    int forwardLimit = 0;
    int rollbackLimit = 0;
    int currentPosition = 0;
    int movingDistance = 0;
    bool tableNeedsRead = true;
    int waitTime = 0;
    // Set while a decoder writes table cells, so that no such cell counts as an edit.
    bool fillingFromDrive = false;

    const QSize buttonSize{46, 46};
    QWidget *contentWidget;
    int minContentWidth = 900;
    int minContentHeight = 600;
    QTimer *saveInitTimer;
    QTimer *closeTimer;

    QLabel *jogStepLabel = nullptr;
    QLabel *positionInfoStepLabel = nullptr;
    QLabel *operationStepLabel = nullptr;
    QGroupBox *jogGroup = nullptr;
    QGroupBox *positionInfoGroup = nullptr;
    QGroupBox *operationGroup = nullptr;
    QHBoxLayout *jogStepLayout = nullptr;
    QHBoxLayout *positionInfoStepLayout = nullptr;
    QHBoxLayout *operationStepLayout = nullptr;
    QTableWidget *jogTable = nullptr;
    QTableWidget *operationTable = nullptr;
    QPushButton *servoOnButton = nullptr;
    QPushButton *servoOffButton = nullptr;
    QPushButton *jogForwardButton = nullptr;
    QPushButton *jogRollbackButton = nullptr;
    LabelGrop *forwardLimitGroup = nullptr;
    LabelGrop *currentPositionGroup = nullptr;
    LabelGrop *rollbackLimitGroup = nullptr;
    IndicationLable *positionIndicator = nullptr;
    QRadioButton *onceRadio = nullptr;
    QRadioButton *continuousRadio = nullptr;
    QPushButton *positionForwardButton = nullptr;
    QPushButton *runPauseButton = nullptr;
    QPushButton *positionRollbackButton = nullptr;
    QPushButton *jogRunButton = nullptr;
    QPushButton *positionRunButton = nullptr;
};

#endif // TRIALRUN_H
