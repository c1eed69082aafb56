#include "di_do_datastatus.h"

DI_DO_DataStatus::DI_DO_DataStatus(QWidget *parent)
    : QWidget(parent)
{
}

void DI_DO_DataStatus::handleDIDOStatusSlot(QByteArray, int)
{
}

void DI_DO_DataStatus::handleDIDOFunctionSlot(QByteArray, int)
{
}
