#include "linknotice.h"

#include <QMessageBox>
#include <QTimer>

namespace LinkNotice {

namespace {

Presenter &presenter()
{
    static Presenter replaced;
    return replaced;
}

// No icon, no parent, no buttons, no title: it needs nobody and goes by itself.
void messageBox(const QString &text, int closeAfterMs)
{
    QMessageBox notice;
    notice.setWindowTitle(QString());
    notice.setIcon(QMessageBox::NoIcon);
    notice.setStandardButtons(QMessageBox::NoButton);
    notice.setText(text);
    QTimer::singleShot(closeAfterMs, &notice, &QMessageBox::accept);
    notice.exec();
}

} // namespace

void show(const QString &text, int closeAfterMs)
{
    if (presenter())
        presenter()(text, closeAfterMs);
    else
        messageBox(text, closeAfterMs);
}

void setPresenter(Presenter replacement)
{
    presenter() = std::move(replacement);
}

} // namespace LinkNotice
