#include "alarm_error.h"

#include "faulthistory.h"

Alarm_Error::Alarm_Error(FaultHistory *faultHistory, QWidget *parent)
    : QWidget(parent)
{
    if (faultHistory)
        connect(this, &Alarm_Error::sendFaultInformation, faultHistory, &FaultHistory::receiveFaultInformation);
}

void Alarm_Error::handAlarmErrorSlot(QByteArray, int)
{
}

void Alarm_Error::faultResetBntClicked()
{
    emit sendFaultClearSignal();
}
