#ifndef ALARM_ERROR_H
#define ALARM_ERROR_H

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QWidget>

class FaultHistory;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The current alarm and fault, with the fault reset. It hands the fault catalogue to the
// history page, so that page must exist first.
class Alarm_Error : public QWidget
{
    Q_OBJECT

public:
    explicit Alarm_Error(FaultHistory *faultHistory, QWidget *parent = nullptr);

    // The code, name, cause and corrective fields of the alarm (false) or the fault (true).
    QList<QLineEdit *> fields(bool fault) const;
    QPushButton *faultResetButton() const { return resetButton; }

signals:
    void sendFaultClearSignal();
    void sendFaultInformation(QList<QStringList> faultInformation);

public slots:
    void handAlarmErrorSlot(QByteArray data, int address);
    void faultResetBntClicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    void initWidget();
    void fitNameFields();
    QGridLayout *createBlock(const QStringList &captions, QLabel **labels, QLineEdit **fields);
    void readXml();
    void showEntry(QLineEdit **fields, const QStringList &entry);
    void followFaultField();

    QLabel *alarmLabels[4];
    QLineEdit *alarmFields[4];
    QLabel *faultLabels[4];
    QLineEdit *faultFields[4];
    QPushButton *resetButton;
    QVBoxLayout *groupLayout;
    QGridLayout *alarmGrid;
    QGridLayout *faultGrid;
    QList<QStringList> alarmCatalogue;
    QList<QStringList> faultCatalogue;
};

#endif // ALARM_ERROR_H
