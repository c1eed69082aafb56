#ifndef RUNPROGRESS_H
#define RUNPROGRESS_H

#include <QString>

class QProgressDialog;

// The modal progress of the editor's page and batch runs, on the editor's dialog.
class RunProgress
{
public:
    explicit RunProgress(QProgressDialog *dialog) : dialog(dialog) {}

    // Shows the run's progress over total + 1 steps unless a run's progress is showing.
    // A write run shows the dialog before it sets the range, a read run after.
    void start(const QString &label, int total, bool showBeforeRange);
    void advance(int count);
    // Fills the bar and closes the dialog.
    void finish(int total);

    // Whether showing `next` after `shown` changes the whole percent shown: a modal
    // progress dialog handles pending events and repaints on every new value, which a
    // value the user could not tell from the shown one is not worth on every exchange.
    static bool changesPercent(int shown, int next, int minimum, int maximum);

private:
    QProgressDialog *dialog;
};

#endif // RUNPROGRESS_H
