/*
 * Sends each request for a file or folder name to the installed chooser, or to Qt's dialogs when
 * none is set. The public functions differ only in the Request they fill and the part of the
 * Choice they return.
 */
#include "filedialogs.h"

#include <QFileDialog>

namespace FileDialogs {

namespace {

// A function-local static is built on first use, so the chooser can be set or asked even during
// static initialisation.
Chooser &chooser()
{
    static Chooser replaced;
    return replaced;
}

Choice toolkitDialog(const Request &request)
{
    Choice choice;
    if (request.folder)
        choice.fileName = QFileDialog::getExistingDirectory(request.parent, request.caption, request.directory,
                                                            QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    else if (request.save)
        choice.fileName = QFileDialog::getSaveFileName(request.parent, request.caption, request.directory, request.filter,
                                                       &choice.selectedFilter);
    else
        choice.fileName = QFileDialog::getOpenFileName(request.parent, request.caption, request.directory, request.filter,
                                                       &choice.selectedFilter);
    return choice;
}

Choice ask(const Request &request)
{
    // An empty std::function tests false, which is how an empty replacement brings the toolkit's
    // dialogs back.
    return chooser() ? chooser()(request) : toolkitDialog(request);
}

} // namespace

QString getOpenFileName(QWidget *parent, const QString &caption, const QString &directory, const QString &filter)
{
    return ask({false, parent, caption, directory, filter}).fileName;
}

QString getSaveFileName(QWidget *parent, const QString &caption, const QString &directory, const QString &filter,
                        QString *selectedFilter)
{
    const Choice choice = ask({true, parent, caption, directory, filter});
    // Written on a cancelled dialog too, so callers should test the returned name first.
    if (selectedFilter)
        *selectedFilter = choice.selectedFilter;
    return choice.fileName;
}

QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &directory)
{
    Request request{false, parent, caption, directory, QString()};
    // The folder flag is tested before the save flag, so the filter stays unused here.
    request.folder = true;
    return ask(request).fileName;
}

void setChooser(Chooser replacement)
{
    chooser() = std::move(replacement);
}

} // namespace FileDialogs
