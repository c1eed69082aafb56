#ifndef PARAMETERMESSAGES_H
#define PARAMETERMESSAGES_H

#include "userdialogs.h"

// The message boxes of the parameter windows, as the dialog seam takes them.
namespace ParameterMessages {

// The plain notice: no parent, title or icon, one OK button, `detail` as informative text.
inline UserDialogs::Message notice(const QString &text, const QString &detail = QString())
{
    UserDialogs::Message message;
    message.text = text;
    message.informativeText = detail;
    return message;
}

} // namespace ParameterMessages

#endif // PARAMETERMESSAGES_H
