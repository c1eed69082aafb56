#ifndef NOTICE_H
#define NOTICE_H

#include <QString>

// The program's plain notice: a modal message box without parent, title or icon, with
// an OK button, and the detail (when given) as its informative text. Returns once the
// user has closed it.
void showNotice(const QString &text, const QString &detail = QString());

#endif // NOTICE_H
