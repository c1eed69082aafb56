/*
 * Sets a combo box's minimum width to what its style needs for the current text and icon. The
 * width is computed once, so call it again after the item or font changes.
 */
#include "comboroom.h"

#include <QComboBox>
#include <QStyle>
#include <QStyleOptionComboBox>

void fitComboToCurrentItem(QComboBox *combo)
{
    if (!combo)
        return;
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    const QFontMetrics metrics = combo->fontMetrics();
    QSize text(metrics.horizontalAdvance(combo->currentText()), metrics.height());
    if (!combo->itemIcon(combo->currentIndex()).isNull())
        text.rwidth() += combo->iconSize().width() + 4;
    combo->setMinimumWidth(combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, combo).width());
}
