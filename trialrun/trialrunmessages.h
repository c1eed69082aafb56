#ifndef TRIALRUNMESSAGES_H
#define TRIALRUNMESSAGES_H

#include <QMessageBox>
#include <QString>

#include <functional>

// Every message box of the "Trial Run" window comes through here, so that a test can
// read what would be shown instead of answering a modal box.
namespace TrialRunMessages {

struct Message
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
};

using Presenter = std::function<void(const Message &)>;

// Shows a modal box without parent and with one OK button; returns when it is dismissed.
void show(const Message &message);

// Replaces the modal box; an empty presenter brings it back.
void setPresenter(Presenter presenter);

} // namespace TrialRunMessages

#endif // TRIALRUNMESSAGES_H
