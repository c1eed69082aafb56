/*
 * Routes message boxes, file dialogs and colour dialogs through one replaceable presenter. The
 * free functions hand their request to current(), which gives the presenter set by setPresenter()
 * or else a built-in one that opens real Qt dialogs. The helpers for opening, saving and folders
 * reduce the answer to a file name. mayReplace() asks its question by the same path, so a
 * substituted presenter answers that as well.
 */
#include "userdialogs.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

namespace UserDialogs {

namespace {

// Gives a reference to the pointer itself, so that setPresenter() can assign through it.
Presenter *&replaced()
{
    static Presenter *presenter = nullptr;
    return presenter;
}

Presenter &current()
{
    static Presenter toolkit;
    // Looked up on each call, so a change of presenter takes effect with the next dialog.
    return replaced() ? *replaced() : toolkit;
}

} // namespace

QMessageBox::StandardButton Presenter::show(const Message &message)
{
    QMessageBox box(message.icon, message.title, message.text, QMessageBox::NoButton, message.parent);
    // Set even when empty, or the toolkit adds an OK button of its own.
    box.setStandardButtons(message.buttons);
    if (!message.informativeText.isEmpty())
        box.setInformativeText(message.informativeText);
    if (message.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(message.defaultButton);
    // The box is the timer's context object: if it is closed and destroyed earlier, the pending
    // call is dropped. accept() ends exec() without a button press, so NoButton is returned then.
    if (message.closeAfterMs > 0)
        QTimer::singleShot(message.closeAfterMs, &box, &QMessageBox::accept);
    box.exec();
    // exec() gives a standard button's value, or the dialog code when none was pressed.
    return box.clickedButton() ? box.standardButton(box.clickedButton()) : QMessageBox::NoButton;
}

FileChoice Presenter::chooseFile(const FileRequest &request)
{
    FileChoice choice;
    switch (request.kind) {
    case FileRequest::Folder:
        choice.fileName = QFileDialog::getExistingDirectory(request.parent, request.caption, request.directory,
                                                            QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
        break;
    case FileRequest::Save: {
        // A dialog object is needed here, because the static getSaveFileName() takes no default
        // suffix.
        QFileDialog dialog(request.parent, request.caption, request.directory, request.filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(request.defaultSuffix);
        // Keeps the suffix in step with the filter: choosing "SVG(*.svg)" makes it "svg", while
        // "All(*)" names none and falls back to the request's own. The captured references stay
        // valid because the dialog lives only within this case.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &request](const QString &filter) {
            const QString suffix = filterSuffix(filter);
            dialog.setDefaultSuffix(suffix.isEmpty() ? request.defaultSuffix : suffix);
        });
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            choice.fileName = dialog.selectedFiles().constFirst();
            choice.selectedFilter = dialog.selectedNameFilter();
        }
        break;
    }
    case FileRequest::Open:
        choice.fileName = QFileDialog::getOpenFileName(request.parent, request.caption, request.directory,
                                                       request.filter, &choice.selectedFilter);
        break;
    }
    return choice;
}

QColor Presenter::chooseColor(const ColorRequest &request)
{
    return QColorDialog::getColor(request.initial, request.parent, request.title);
}

QMessageBox::StandardButton show(const Message &message)
{
    return current().show(message);
}

Message okBox(QMessageBox::Icon icon, QWidget *parent, const QString &title, const QString &text)
{
    Message message;
    message.icon = icon;
    message.parent = parent;
    message.title = title;
    message.text = text;
    return message;
}

Message notice(const QString &text, const QString &detail)
{
    Message message;
    message.text = text;
    message.informativeText = detail;
    return message;
}

FileChoice chooseFile(const FileRequest &request)
{
    return current().chooseFile(request);
}

QColor chooseColor(const ColorRequest &request)
{
    return current().chooseColor(request);
}

QString openFileName(QWidget *parent, const QString &caption, const QString &directory, const QString &filter)
{
    // The fields are given by position, so this and the two helpers below depend on the order in
    // which FileRequest declares them.
    return chooseFile({FileRequest::Open, parent, caption, directory, filter}).fileName;
}

QString saveFileName(QWidget *parent, const QString &caption, const QString &directory, const QString &filter,
                     QString *selectedFilter, const QString &defaultSuffix)
{
    const FileChoice choice = chooseFile({FileRequest::Save, parent, caption, directory, filter, defaultSuffix});
    // Written after a cancel, too: the built-in presenter then gives an empty filter along with
    // the empty name.
    if (selectedFilter)
        *selectedFilter = choice.selectedFilter;
    return choice.fileName;
}

QString existingFolder(QWidget *parent, const QString &caption, const QString &directory)
{
    return chooseFile({FileRequest::Folder, parent, caption, directory, QString()}).fileName;
}

QString filterSuffix(const QString &filter)
{
    // Captures the word characters after the first "*.", so "Images(*.png *.jpg)" gives "png" and
    // "*.tar.gz" gives "tar".
    static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
    const QRegularExpressionMatch match = pattern.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

bool mayReplace(QWidget *parent, const QString &title, const QString &chosen, const QString &finalName)
{
    // With "plot" chosen and completed to "plot.svg", the question comes only if "plot.svg"
    // exists.
    if (finalName == chosen || !QFileInfo::exists(finalName))
        return true;
    // The toolkit's own question, in its words and their translation.
    Message question = okBox(QMessageBox::Warning, parent, title,
                             QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?")
                                 .arg(QFileInfo(finalName).fileName()));
    question.buttons = QMessageBox::Yes | QMessageBox::No;
    question.defaultButton = QMessageBox::No;
    // Any other way of closing the box counts as a no.
    return show(question) == QMessageBox::Yes;
}

void setPresenter(Presenter *presenter)
{
    // Only the pointer is stored, so the presenter must live until it is replaced.
    replaced() = presenter;
}

} // namespace UserDialogs
