/*
 * Keeps a single presenter for the whole process, empty until one is set, and hands it each
 * message in place of the modal box.
 */
#include "trialrunmessages.h"

namespace TrialRunMessages {

namespace {

Presenter &presenter()
{
    static Presenter current;
    return current;
}

} // namespace

void show(const Message &message)
{
    if (presenter()) {
        presenter()(message);
        return;
    }
    QMessageBox box(message.icon, message.title, message.text, QMessageBox::Ok);
    box.exec();
}

void setPresenter(Presenter newPresenter)
{
    presenter() = std::move(newPresenter);
}

} // namespace TrialRunMessages
