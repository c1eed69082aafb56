/*
 * Makes two hidden tool buttons, positions them and enables them from a view history. create must
 * run first, since the other methods use the pointers it sets.
 */
#include "historybuttons.h"

#include "viewhistory.h"

#include <QIcon>
#include <QToolButton>

namespace {

QToolButton *hiddenButton(QWidget *parent, const QString &icon, const QString &tip)
{
    auto *button = new QToolButton(parent);
    button->setIcon(QIcon(icon));
    button->setToolTip(tip);
    // Sized now, while still hidden, because place works out positions from the widths.
    button->adjustSize();
    button->hide();
    return button;
}

} // namespace

void HistoryButtons::create(QWidget *parent, const QString &backTip, const QString &forwardTip)
{
    back = hiddenButton(parent, QStringLiteral(":/pic/pic/撤销.png"), backTip);
    forward = hiddenButton(parent, QStringLiteral(":/pic/pic/重做.png"), forwardTip);
}

void HistoryButtons::place(int width)
{
    back->move(width - forward->width() - back->width() - 10, 5);
    forward->move(width - back->width() - 5, 5);
}

void HistoryButtons::enable(const ViewHistory &history)
{
    forward->setEnabled(history.canGoForward());
    back->setEnabled(history.canGoBack());
}
