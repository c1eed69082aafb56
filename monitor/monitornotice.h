#ifndef MONITORNOTICE_H
#define MONITORNOTICE_H

#include "didocatalogue.h"

#include <QString>

#include <functional>

class QWidget;

// The Monitor pages' message boxes come through here, so that a test (or a scripted run)
// can take them instead of a modal box appearing.
namespace MonitorNotice {

struct Notice
{
    enum Kind { Warning, Plain };
    Kind kind = Plain;
    QWidget *parent = nullptr;
    QString title;
    QString text;
};

using Presenter = std::function<void(const Notice &notice)>;

// Shows the notice modally with one OK button; returns once it has been closed.
void show(const Notice &notice);

// Replaces the message box; an empty presenter brings it back.
void setPresenter(Presenter presenter);

// Warns with `missing` or `unopenable` when a catalogue was not read, and returns whether
// it was.
bool catalogueRead(QWidget *page, CatalogueReadResult result, const QString &title, const QString &missing,
                   const QString &unopenable);

// Reads the DI/DO function catalogue of the current language into `rows`; when it is
// missing or cannot be opened, warns with the texts of the page's own translation
// context and returns false.
bool readDiDoFunctions(QWidget *page, const char *context, DiDoRows *rows);

} // namespace MonitorNotice

#endif // MONITORNOTICE_H
