#ifndef CATALOGUEWARNING_H
#define CATALOGUEWARNING_H

#include "didocatalogue.h"

#include <QString>

class QWidget;

// Warns with `missing` or `unopenable` (a warning box over `page` with one OK button)
// when a catalogue was not read, and returns whether it was.
bool catalogueRead(QWidget *page, CatalogueReadResult result, const QString &title, const QString &missing,
                   const QString &unopenable);

// Reads the DI/DO function catalogue of the current language into `rows`; when it is
// missing or cannot be opened, warns with the texts of the page's own translation
// context and returns false.
bool readDiDoFunctions(QWidget *page, const char *context, DiDoRows *rows);

#endif // CATALOGUEWARNING_H
