#include "trialrun.h"

#include "taskwindow.h"

TrialRun::TrialRun()
{
    setWindowTitle(tr("Trial Run"));
}

void TrialRun::changeEvent(QEvent *event)
{
    reportWindowState(this, event, [this](const QString &title) { emit windowStateChanged(title); });
    QScrollArea::changeEvent(event);
}

void TrialRun::handleTrialRun(QByteArray)
{
}
