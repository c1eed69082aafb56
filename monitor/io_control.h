#ifndef IO_CONTROL_H
#define IO_CONTROL_H

#include <QByteArray>
#include <QWidget>

// Source, function and forcing of the digital inputs and outputs.
class io_control : public QWidget
{
    Q_OBJECT

public:
    explicit io_control(QWidget *parent = nullptr);

signals:
    void DIsourceChangedSignal(int index);
    void DOsourceChangedSignal(int index);
    void DIfunctionChangedSignal(int num, int index);
    void DOfunctionChangedSignal(int num, int index);
    void DIBtnclickedSignal(int DIstatus);
    void DOBtnclickedSignal(int DOstatus);
    void DIEnableSignal(bool status);
    void DIEnableNumSignal(int num);

public slots:
    void handleio_DIDOFuncSlot(QByteArray data, int address);
    void handleBtnEnableSlot(int index, bool status);
};

#endif // IO_CONTROL_H
