#ifndef FAULTHISTORY_H
#define FAULTHISTORY_H

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QWidget>

// The "Fault History" tab: the drive's last ten faults, read once each time the tab is shown.
class FaultHistory : public QWidget
{
    Q_OBJECT

public:
    explicit FaultHistory(QWidget *parent = nullptr);

public slots:
    void receiveFaultInformation(QList<QStringList> faultInformation);
    void handleFaultHistorySlot(QByteArray data);
};

#endif // FAULTHISTORY_H
