#ifndef SCOPE_H
#define SCOPE_H

#include <QScrollArea>

// The "Scope" task window: four channels of the drive's function-0x14 stream.
class Scope : public QScrollArea
{
    Q_OBJECT

public:
    explicit Scope(QWidget *parent = nullptr);

signals:
    void writeToSerialPort(QByteArray data, QString windowName = QString());
    void windowStateChanged(QString windowTitle);
    void scopeRuning(bool isRuning);

public slots:
    void handleParameterScope(QByteArray b);
    void runActSlot();

protected:
    void changeEvent(QEvent *event) override;
};

#endif // SCOPE_H
