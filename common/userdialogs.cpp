#include "userdialogs.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QPushButton>
#include <QTimer>

namespace UserDialogs {

namespace {

Presenter *&replaced()
{
    static Presenter *presenter = nullptr;
    return presenter;
}

Presenter &current()
{
    static Presenter toolkit;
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
    case FileRequest::Save:
        choice.fileName = QFileDialog::getSaveFileName(request.parent, request.caption, request.directory,
                                                       request.filter, &choice.selectedFilter);
        break;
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
    return chooseFile({FileRequest::Open, parent, caption, directory, filter}).fileName;
}

QString saveFileName(QWidget *parent, const QString &caption, const QString &directory, const QString &filter,
                     QString *selectedFilter)
{
    const FileChoice choice = chooseFile({FileRequest::Save, parent, caption, directory, filter});
    if (selectedFilter)
        *selectedFilter = choice.selectedFilter;
    return choice.fileName;
}

QString existingFolder(QWidget *parent, const QString &caption, const QString &directory)
{
    return chooseFile({FileRequest::Folder, parent, caption, directory, QString()}).fileName;
}

void setPresenter(Presenter *presenter)
{
    replaced() = presenter;
}

} // namespace UserDialogs
