/*
 * Shows the scope's message boxes and colour choice through two replaceable functions held in
 * function-local statics; while one is empty, the call falls back to the modal Qt dialog.
 */
#include "scopedialogs.h"

#include <QColorDialog>

namespace ScopeDialogs {

namespace {
// Returned by reference, so the setter assigns the same object that show() tests.
Presenter &presenter()
{
    static Presenter instance;
    return instance;
}

ColorChooser &colorChooser()
{
    static ColorChooser instance;
    return instance;
}
} // namespace

void show(const Message &message)
{
    if (presenter()) {
        presenter()(message);
        return;
    }
    QMessageBox box(message.icon, message.title, message.text, QMessageBox::Ok, message.parent);
    box.exec();
}

QColor chooseColor(QWidget *parent)
{
    if (colorChooser())
        return colorChooser()(parent);
    return QColorDialog::getColor(Qt::white, parent, QString());
}

void setPresenter(Presenter newPresenter)
{
    presenter() = std::move(newPresenter);
}

void setColorChooser(ColorChooser chooser)
{
    colorChooser() = std::move(chooser);
}

} // namespace ScopeDialogs
