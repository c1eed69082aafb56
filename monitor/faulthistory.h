#ifndef FAULTHISTORY_H
#define FAULTHISTORY_H

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QWidget>

class QGroupBox;
class QTableWidget;

// The "Fault History" tab: the drive's last ten faults, read once each time the tab is shown.
class FaultHistory : public QWidget
{
    Q_OBJECT

public:
    explicit FaultHistory(QWidget *parent = nullptr);

    QTableWidget *historyTable() const { return table; }

public slots:
    void receiveFaultInformation(QList<QStringList> faultInformation);
    void handleFaultHistorySlot(QByteArray data);

private:
    void initWidget();
    void showRecord(int record, const QStringList &entry);

    QGroupBox *group;
    QTableWidget *table;
    QList<QStringList> faultCatalogue;
};

#endif // FAULTHISTORY_H
