#ifndef HISTORYBUTTONS_H
#define HISTORYBUTTONS_H

#include <QString>

class QToolButton;
class QWidget;
class ViewHistory;

// The trace widget's two view-history buttons, "Revocation" (one view back) and "Recover"
// (one view forward): made hidden, as nothing shows them, kept in the widget's top right
// corner and enabled where the history has a view that way.
struct HistoryButtons
{
    QToolButton *back = nullptr;
    QToolButton *forward = nullptr;

    // Their icons are not among the built-in pictures, so the buttons show none.
    void create(QWidget *parent, const QString &backTip, const QString &forwardTip);
    // Five pixels below the top: the forward button five pixels from the right edge, the
    // back button five pixels left of it.
    void place(int width);
    void enable(const ViewHistory &history);
};

#endif // HISTORYBUTTONS_H
