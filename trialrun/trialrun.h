#ifndef TRIALRUN_H
#define TRIALRUN_H

#include <QScrollArea>

// The "Trial Run" task window: servo on and off, jog and position runs from the PC.
class TrialRun : public QScrollArea
{
    Q_OBJECT

public:
    TrialRun();

signals:
    void writeToSerialPort(QByteArray data, QString windowName = QString());
    void windowStateChanged(QString windowTitle);
    void closeTrialRunWindow();

public slots:
    void handleTrialRun(QByteArray b);

protected:
    void changeEvent(QEvent *event) override;
};

#endif // TRIALRUN_H
