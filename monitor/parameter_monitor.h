#ifndef PARAMETER_MONITOR_H
#define PARAMETER_MONITOR_H

#include <QScrollArea>

class SerialPort;

// The "Monitor" task window: the drive's live quantities, inputs, outputs, alarms and faults.
class Parameter_Monitor : public QScrollArea
{
    Q_OBJECT

public:
    Parameter_Monitor(SerialPort *serial, QWidget *parent = nullptr);

signals:
    void writeToSerialPort(QByteArray data, QString windowName = QString());
    void windowStateChanged(QString windowTitle);

public slots:
    void handleParameterMonitor(QByteArray data);
    void handleFalutHistory(QByteArray b);

protected:
    void changeEvent(QEvent *event) override;
};

#endif // PARAMETER_MONITOR_H
