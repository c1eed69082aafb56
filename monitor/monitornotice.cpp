#include "monitornotice.h"

#include <QMessageBox>

namespace MonitorNotice {

namespace {

Presenter &presenter()
{
    static Presenter replaced;
    return replaced;
}

void messageBox(const Notice &notice)
{
    if (notice.kind == Notice::Warning) {
        QMessageBox::warning(notice.parent, notice.title, notice.text, QMessageBox::Ok);
        return;
    }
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

} // namespace MonitorNotice
