#include "parameter_status.h"

Parameter_Status::Parameter_Status(QWidget *parent)
    : QWidget(parent)
{
}

void Parameter_Status::handleParameterMonitorSlot(QByteArray, int)
{
}
