#ifndef GAINTUNING_H
#define GAINTUNING_H

#include <QWidget>

// The "Gain Tuning" task window: gain mode, rigidity grade and notch filters.
class GainTuning : public QWidget
{
    Q_OBJECT

public:
    explicit GainTuning(QWidget *parent = nullptr);

signals:
    void writeToSerialPort(QByteArray data, QString windowName = QString());
    void windowStateChanged(QString windowTitle);

public slots:
    void handleGaintuning(QByteArray data, int address);

protected:
    void changeEvent(QEvent *event) override;
};

#endif // GAINTUNING_H
