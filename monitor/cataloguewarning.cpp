/*
 * Turns the result of reading a catalogue into a yes or no for the page, with a warning box when
 * it is no; the DI/DO reader passes its result through the same function.
 */
#include "cataloguewarning.h"

#include "userdialogs.h"

#include <QCoreApplication>

bool catalogueRead(QWidget *page, CatalogueReadResult result, const QString &title, const QString &missing,
                   const QString &unopenable)
{
    if (result == CatalogueReadResult::Read)
        return true;
    UserDialogs::show(UserDialogs::okBox(QMessageBox::Warning, page, title,
                                         result == CatalogueReadResult::Missing ? missing : unopenable));
    return false;
}

bool readDiDoFunctions(QWidget *page, const char *context, DiDoRows *rows)
{
    const CatalogueReadResult result = readDiDoCatalogue(diDoCataloguePath(), diDoFunctionElements(), rows);
    // The English texts are lookup keys within the given context, so a changed letter here loses
    // the translation and shows the English text.
    const auto text = [context](const char *source) { return QCoreApplication::translate(context, source); };
    return catalogueRead(page, result, text("Open Failed"), text("File does not exist"),
                         text("Failed opening DIDOFunction XLM!"));
}
