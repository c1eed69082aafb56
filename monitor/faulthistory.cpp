#include "faulthistory.h"

FaultHistory::FaultHistory(QWidget *parent)
    : QWidget(parent)
{
}

void FaultHistory::receiveFaultInformation(QList<QStringList>)
{
}

void FaultHistory::handleFaultHistorySlot(QByteArray)
{
}
