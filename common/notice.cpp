/*
 * Runs a message box in a nested event loop, so other events still arrive.
 */
#include "notice.h"

#include <QMessageBox>

void showNotice(const QString &text, const QString &detail)
{
    QMessageBox box;
    box.setText(text);
    if (!detail.isEmpty())
        box.setInformativeText(detail);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}
