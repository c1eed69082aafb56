#include "gaintuning.h"

#include "taskwindow.h"

GainTuning::GainTuning(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(tr("Gain Tuning"));
}

void GainTuning::changeEvent(QEvent *event)
{
    reportWindowState(this, event, [this](const QString &title) { emit windowStateChanged(title); });
    QWidget::changeEvent(event);
}

void GainTuning::handleGaintuning(QByteArray, int)
{
}
