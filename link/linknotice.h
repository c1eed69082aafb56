#ifndef LINKNOTICE_H
#define LINKNOTICE_H

#include <QString>

#include <functional>

// The link's connection-failure notice comes through here, so that a test (or a
// scripted run) can take it instead of a message box appearing.
namespace LinkNotice {

// Shows `text` modally and closes it after `closeAfterMs`; returns once it has closed.
using Presenter = std::function<void(const QString &text, int closeAfterMs)>;

void show(const QString &text, int closeAfterMs);

// Replaces the message box; an empty presenter brings it back.
void setPresenter(Presenter presenter);

} // namespace LinkNotice

#endif // LINKNOTICE_H
