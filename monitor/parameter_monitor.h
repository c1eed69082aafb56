#ifndef PARAMETER_MONITOR_H
#define PARAMETER_MONITOR_H

#include "monitorrequestcycle.h"

#include <QByteArray>
#include <QPointer>
#include <QScrollArea>
#include <QStringList>

class Alarm_Error;
class Control_Run;
class DI_DO_DataStatus;
class FaultHistory;
class Parameter_Status;
class QGridLayout;
class QLabel;
class QTabWidget;
class SerialPort;
class io_control;

// The "Monitor" task window: the drive's live quantities, inputs, outputs, alarms and
// faults on five pages, and the fault history on a second tab. It alone talks to the
// link; its request cycle decides what is sent and which request an answer belongs to.
class Parameter_Monitor : public QScrollArea
{
    Q_OBJECT

public:
    Parameter_Monitor(SerialPort *serial, QWidget *parent = nullptr, const MonitorTimes &times = MonitorTimes());

    MonitorRequestCycle *requestCycle() const { return cycle; }
    QTabWidget *tabWidget() const { return tabs; }
    // Notes under the pages: a stop the drive has not heard yet, values that are not live.
    QLabel *stopLateNote() const { return stopLateLabel; }
    QLabel *waitingNote() const { return waitingLabel; }

signals:
    void writeToSerialPort(QByteArray data, QString windowName = QString());
    void DIDOStatusSignal(QByteArray data, int address);
    void DIDOFunctionSignal(QByteArray data, int address);
    void AlarmErrorSignal(QByteArray data, int address);
    void ParameterSignal(QByteArray data, int address);
    void FaultHistorySignal(QByteArray data);
    void windowStateChanged(QString windowTitle);
    void io_DIDOFuncSignal(QByteArray data, int address);
    void readFinishSignal(int index, QStringList paraList);

public slots:
    void packData(QString startAddress1);
    void handleParameterMonitor(QByteArray b);
    void handleFalutHistory(QByteArray b);
    void HandleUpDataTimer();
    void tabWidgetChangeSlot();
    void handleFalutClearSlot();
    void handleDISourceChangeSlot(int index);
    void handleDOSourceChangeSlot(int index);
    void handleDIfunctionChangeSlot(int num, int index);
    void handleDOfunctionChangeSlot(int num, int index);
    void handleDIBtnclickdSlot(int DIstatus);
    void handleDOBtnclickdSlot(int DOstatus);
    void handlemethodComboBoxChangedSlot(int index);
    void handlePn300ComboBoxChangedSlot(int value);
    void handleLineEditChangedSlot(int index, int value);
    void handleotherComboBoxChangedSlot(int index, int value);
    void handlereadBtnclickedSlot();
    // The link gave up one of this window's frames.
    void requestDropped(QByteArray frame);
    // The link's notices about this window's input word writes (its frames carry no
    // ticket): a start it will never write, a stop the drive has not heard within its
    // bound, and that stop heard since.
    void motionCommandVoid(quint64 ticket);
    void motionStopLate(quint64 ticket);
    void motionStopReached(quint64 ticket);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void initWidget();
    void routeBlock(quint16 firstRegister, const QByteArray &data);
    void showInputWord();
    void tellStartNotConfirmed();

    QTabWidget *tabs;
    QWidget *monitorPage;
    Alarm_Error *alarmPage;
    DI_DO_DataStatus *statusPage;
    Parameter_Status *quantitiesPage;
    FaultHistory *historyPage;
    QGridLayout *grid;
    QPointer<Control_Run> controlPage;
    QPointer<io_control> ioPage;
    QLabel *stopLateLabel = nullptr;
    QLabel *waitingLabel = nullptr;
    int minimumWidth;
    int minimumHeight;
    MonitorRequestCycle *cycle;
};

#endif // PARAMETER_MONITOR_H
