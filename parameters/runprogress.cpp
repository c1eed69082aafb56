/*
 * Keeps its state in the dialog itself: hidden means no run, and a negative value means no step
 * shown yet.
 */
#include "runprogress.h"

#include <QProgressDialog>

#include <algorithm>

void RunProgress::start(const QString &label, int total, bool showBeforeRange)
{
    if (!dialog->isHidden())
        return;
    dialog->setLabelText(label);
    if (showBeforeRange)
        dialog->show();
    dialog->setRange(0, total + 1);
    if (!showBeforeRange)
        dialog->show();
}

void RunProgress::advance(int count)
{
    if (dialog->value() < 0 || changesPercent(dialog->value(), count, dialog->minimum(), dialog->maximum()))
        dialog->setValue(count);
}

void RunProgress::finish(int total)
{
    dialog->setValue(total);
    dialog->close();
}

bool RunProgress::changesPercent(int shown, int next, int minimum, int maximum)
{
    const int span = std::max(1, maximum - minimum);
    // Over 0 to 201, going from 1 to 2 stays at 0 percent, while 2 to 3 gives 300 / 201 = 1.
    return (next - minimum) * 100 / span != (shown - minimum) * 100 / span;
}
