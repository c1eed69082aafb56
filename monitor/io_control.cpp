#include "io_control.h"

io_control::io_control(QWidget *parent)
    : QWidget(parent)
{
}

void io_control::handleio_DIDOFuncSlot(QByteArray, int)
{
}

void io_control::handleBtnEnableSlot(int, bool)
{
}
