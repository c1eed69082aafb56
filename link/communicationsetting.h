#ifndef COMMUNICATIONSETTING_H
#define COMMUNICATIONSETTING_H

#include <QDialog>

class QComboBox;

// The port dialog: the user picks the drive's serial port and rate, and "Ok" hands
// them to the link.
class CommunicationSetting : public QDialog
{
    Q_OBJECT

public:
    explicit CommunicationSetting(QWidget *parent = nullptr);

signals:
    void setPortName(QString portName, int baud);

public slots:
    void detecDeviceSlt();
    void getPortSlt();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QComboBox *portCombo;
    QComboBox *baudCombo;
};

#endif // COMMUNICATIONSETTING_H
