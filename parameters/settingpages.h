#ifndef SETTINGPAGES_H
#define SETTINGPAGES_H

#include <QString>
#include <QStringList>

class QObject;
class SettingPageBuilder;

// The digit pages of the setting dialog, chosen by parameter code, and the composition
// that turns each selector choice into the value text.
namespace SettingPages {

// Builds the page of `code` with the builder; false when the code has none.
bool build(const QString &code, SettingPageBuilder &page);

// The value text after the named selector chose `index`; a name without a rule, and a
// selector left without an entry (-1), keep the text as it is.
QString composedText(const QString &text, const QString &selectorName, int index);

// Shows, hides or refills the page widgets that the named selector's choice governs,
// found among the dialog's descendants. False when such a widget is not (yet) there,
// as while the page is built: then the choice changes nothing.
bool applySelectorEffect(QObject *dialog, const QStringList &details, const QString &selectorName, int index);

} // namespace SettingPages

#endif // SETTINGPAGES_H
