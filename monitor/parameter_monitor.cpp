#include "parameter_monitor.h"

#include "taskwindow.h"

Parameter_Monitor::Parameter_Monitor(SerialPort *, QWidget *parent)
    : QScrollArea(parent)
{
    setWindowTitle(tr("Monitor"));
}

void Parameter_Monitor::changeEvent(QEvent *event)
{
    reportWindowState(this, event, [this](const QString &title) { emit windowStateChanged(title); });
    QScrollArea::changeEvent(event);
}

void Parameter_Monitor::handleParameterMonitor(QByteArray)
{
}

void Parameter_Monitor::handleFalutHistory(QByteArray)
{
}
