#ifndef PARAMETER_STATUS_H
#define PARAMETER_STATUS_H

#include <QByteArray>
#include <QWidget>

// The drive's live monitor quantities, one row each.
class Parameter_Status : public QWidget
{
    Q_OBJECT

public:
    explicit Parameter_Status(QWidget *parent = nullptr);

public slots:
    void handleParameterMonitorSlot(QByteArray data, int address);
};

#endif // PARAMETER_STATUS_H
