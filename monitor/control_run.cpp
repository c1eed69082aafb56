#include "control_run.h"

Control_Run::Control_Run(QWidget *parent)
    : QWidget(parent)
{
}

void Control_Run::DIDOsourceChangedSlot(int)
{
}

void Control_Run::DIEnableSlot(bool)
{
}

void Control_Run::DIEnableNumSlot(int)
{
}

void Control_Run::handleReadFinishSlot(int, QStringList)
{
}
