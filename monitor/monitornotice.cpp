/*
 * Sends the pages' notices either to a replaceable presenter or to a modal message box. The
 * catalogue helpers turn a failed read into such a notice and a false result, so a page can simply
 * stop when it gets false.
 */
#include "monitornotice.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace MonitorNotice {

namespace {

Presenter &presenter()
{
    // Starts as an empty function, which tests false, so `show` falls back to the message box
    // until a presenter is set.
    static Presenter replaced;
    return replaced;
}

void messageBox(const Notice &notice)
{
    if (notice.kind == Notice::Warning) {
        QMessageBox::warning(notice.parent, notice.title, notice.text, QMessageBox::Ok);
        return;
    }
    // The static `QMessageBox` helpers bring their own icon, so a plain notice needs a box built
    // by hand.
    QMessageBox box(notice.parent);
    box.setIcon(QMessageBox::NoIcon);
    box.setWindowTitle(notice.title);
    box.setText(notice.text);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

} // namespace

void show(const Notice &notice)
{
    if (presenter())
        presenter()(notice);
    else
        messageBox(notice);
}

void setPresenter(Presenter replacement)
{
    presenter() = std::move(replacement);
}

bool catalogueRead(QWidget *page, CatalogueReadResult result, const QString &title, const QString &missing,
                   const QString &unopenable)
{
    if (result == CatalogueReadResult::Read)
        return true;
    show({Notice::Warning, page, title, result == CatalogueReadResult::Missing ? missing : unopenable});
    return false;
}

bool readDiDoFunctions(QWidget *page, const char *context, DiDoRows *rows)
{
    const CatalogueReadResult result = readDiDoCatalogue(diDoCataloguePath(), diDoFunctionElements(), rows);
    // The context is chosen at run time, so the lookup uses `translate` with the page's context
    // rather than `tr`.
    const auto text = [context](const char *source) { return QCoreApplication::translate(context, source); };
    return catalogueRead(page, result, text("Open Failed"), text("File does not exist"),
                         text("Failed opening DIDOFunction XLM!"));
}

} // namespace MonitorNotice
