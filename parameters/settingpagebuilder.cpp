/*
 * Looks up detail texts and selectors for a page under construction and connects the selectors to
 * the dialog in the order they were made.
 */
#include "settingpagebuilder.h"

#include "parametersettinghelper.h"

namespace {

constexpr int BoldWeight = 75;

} // namespace

QString SettingPageBuilder::detail(int index) const
{
    return detailList.value(index);
}

QStringList SettingPageBuilder::detailRange(const QStringList &details, int first, int last)
{
    QStringList texts;
    for (int index = first; index <= last; ++index)
        texts.append(details.value(index));
    return texts;
}

void SettingPageBuilder::wire()
{
    // The position is kept between calls, so a second wire() connects just the selectors made
    // since.
    for (; wired < selectors.size(); ++wired) {
        QObject::connect(selectors.at(wired)->combo, qOverload<int>(&QComboBox::currentIndexChanged), dialog,
                         &ParameterSettingHelper::NewComboxcurrentIndexChanged);
    }
}

QComboBox *SettingPageBuilder::combo(const QString &name) const
{
    for (NewCombox *made : selectors) {
        if (made->combo->objectName() == name)
            return made->combo;
    }
    // Callers must pass the name of a selector already placed; any other name is undefined
    // behaviour.
    Q_UNREACHABLE();
    return nullptr;
}

QFont SettingPageBuilder::boldFont()
{
    QFont bold;
    bold.setWeight(BoldWeight);
    return bold;
}
