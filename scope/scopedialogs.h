#ifndef SCOPEDIALOGS_H
#define SCOPEDIALOGS_H

#include <QColor>
#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

// The scope's message boxes and its background colour choice come through here, so that a
// test reads what would be shown, or hands a colour, instead of answering a modal dialog.
namespace ScopeDialogs {

struct Message
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget *parent = nullptr;
    QString title;
    QString text;
};

using Presenter = std::function<void(const Message &)>;
using ColorChooser = std::function<QColor(QWidget *parent)>;

// A modal box with one OK button; returns when it is dismissed.
void show(const Message &message);
// The standard modal colour dialog, white at first and without title; invalid when cancelled.
QColor chooseColor(QWidget *parent);

// Replace the toolkit's dialogs; an empty function brings them back.
void setPresenter(Presenter presenter);
void setColorChooser(ColorChooser chooser);

} // namespace ScopeDialogs

#endif // SCOPEDIALOGS_H
