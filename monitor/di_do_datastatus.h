#ifndef DI_DO_DATASTATUS_H
#define DI_DO_DATASTATUS_H

#include <QByteArray>
#include <QWidget>

// The live state and assigned function of each digital input and output.
class DI_DO_DataStatus : public QWidget
{
    Q_OBJECT

public:
    explicit DI_DO_DataStatus(QWidget *parent = nullptr);

public slots:
    void handleDIDOStatusSlot(QByteArray data, int address);
    void handleDIDOFunctionSlot(QByteArray data, int address);
};

#endif // DI_DO_DATASTATUS_H
