#include "scope.h"

#include "taskwindow.h"

Scope::Scope(QWidget *parent)
    : QScrollArea(parent)
{
    setWindowTitle(tr("Scope"));
}

void Scope::changeEvent(QEvent *event)
{
    reportWindowState(this, event, [this](const QString &title) { emit windowStateChanged(title); });
    QScrollArea::changeEvent(event);
}

void Scope::handleParameterScope(QByteArray)
{
}

void Scope::runActSlot()
{
}
