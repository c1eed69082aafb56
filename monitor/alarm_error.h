#ifndef ALARM_ERROR_H
#define ALARM_ERROR_H

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QWidget>

class FaultHistory;

// The current alarm and fault, with the fault reset. It hands the fault catalogue to the
// history page, so that page must exist first.
class Alarm_Error : public QWidget
{
    Q_OBJECT

public:
    explicit Alarm_Error(FaultHistory *faultHistory, QWidget *parent = nullptr);

signals:
    void sendFaultClearSignal();
    void sendFaultInformation(QList<QStringList> faultInformation);

public slots:
    void handAlarmErrorSlot(QByteArray data, int address);
    void faultResetBntClicked();
};

#endif // ALARM_ERROR_H
