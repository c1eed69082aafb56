#ifndef TASKWINDOW_H
#define TASKWINDOW_H

#include <QEvent>
#include <QString>
#include <QWidget>

// How every task window tells the main window about its state on a change event: its
// title when a window-state change leaves it maximized, an empty text on any other
// window-state change, and an empty text on any change while it is hidden.
template <typename Report>
void reportWindowState(const QWidget *window, const QEvent *event, Report report)
{
    if (event->type() == QEvent::WindowStateChange)
        report(window->isMaximized() ? window->windowTitle() : QString());
    if (window->isHidden())
        report(QString());
}

#endif // TASKWINDOW_H
