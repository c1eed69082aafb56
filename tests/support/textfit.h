#ifndef TEXTFIT_H
#define TEXTFIT_H

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTableWidget>
#include <QTextDocument>
#include <QToolButton>

// Every text the window shows that does not fit the room its widget gives it: labels,
// buttons, radio buttons, check boxes, each combo box's current item, each header
// section and each list entry. A text fits when its widest line's advance is within the widget's contents
// rectangle (a combo's edit field, a header's section) as far as its parents leave it
// visible. Each entry names the widget, the text and both widths.
namespace textfit {

// Trailing blanks and tabs draw nothing.
inline int widestLine(const QFontMetrics &metrics, const QString &text)
{
    int widest = 0;
    for (QString line : text.split(QLatin1Char('\n'))) {
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    return widest;
}

inline QString unfit(const QWidget *w, const QString &text, int needed, int room)
{
    return QStringLiteral("%1 %2 \"%3\": needs %4, has %5")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text)
        .arg(needed)
        .arg(room);
}

// The part of a widget, in its own coordinates, that its parents up to the window leave
// visible. What lies in a scroll area's content can be scrolled into view: there the
// content widget clips, the viewport only along an axis that cannot scroll.
inline QRect visibleRect(const QWidget *w, const QWidget *window)
{
    QRect visible = w->rect();
    QPoint offset; // w's origin in the coordinates of the widget reached
    for (const QWidget *child = w; child != window && child->parentWidget(); child = child->parentWidget()) {
        const QWidget *parent = child->parentWidget();
        offset += child->pos();
        const auto *area = parent->parentWidget() ? qobject_cast<const QAbstractScrollArea *>(parent->parentWidget())
                                                  : nullptr;
        if (area && area->viewport() == parent) {
            // Nothing above the viewport clips what scrolling brings into view.
            QRect kept = parent->rect().translated(-offset);
            if (area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) {
                kept.setLeft(visible.left());
                kept.setRight(visible.right());
            }
            if (area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) {
                kept.setTop(visible.top());
                kept.setBottom(visible.bottom());
            }
            return visible & kept;
        }
        visible &= parent->rect().translated(-offset);
    }
    return visible;
}

// A text that fits its room but whose drawn lines its parents cut.
inline void checkVisible(const QWidget *w, const QString &text, const QRect &room, Qt::Alignment alignment,
                         int needed, int lineHeight, const QRect &visible, QStringList &problems)
{
    if (needed <= 0)
        return;
    const QSize drawn(std::min(needed, room.width()), std::min(lineHeight, room.height()));
    const QRect lines = QStyle::alignedRect(w->layoutDirection(), alignment, drawn, room);
    const QRect seen = lines & visible;
    if (seen.width() < lines.width())
        problems.append(unfit(w, text + QStringLiteral(" (cut by a parent)"), lines.width(), seen.width()));
    else if (seen.height() < lines.height())
        problems.append(unfit(w, text + QStringLiteral(" (height cut by a parent)"), lines.height(), seen.height()));
}

// Text without mnemonics, as a button or label draws it.
inline QString shownText(QString text)
{
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    return text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

inline void checkLabel(const QLabel *label, const QRect &visible, QStringList &problems)
{
    QString text = label->text();
    if (text.isEmpty() || label->wordWrap())
        return;
    if (Qt::mightBeRichText(text)) {
        QTextDocument document;
        document.setHtml(text);
        text = document.toPlainText();
    }
    const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    const int indent = label->indent() > 0 ? label->indent() : 0;
    const int needed = widestLine(label->fontMetrics(), shownText(text)) + indent;
    if (needed > room.width())
        problems.append(unfit(label, text, needed, room.width()));
    else
        checkVisible(label, text, room, label->alignment(), needed,
                     label->fontMetrics().height() * (text.count(QLatin1Char('\n')) + 1), visible, problems);
}

inline void checkButton(const QAbstractButton *button, const QRect &visible, QStringList &problems)
{
    const QString text = shownText(button->text());
    const auto *tool = qobject_cast<const QToolButton *>(button);
    if (text.isEmpty() || (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly))
        return;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QStyle::SubElement element = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QRadioButton *>(button))
        element = QStyle::SE_RadioButtonContents;
    else if (qobject_cast<const QCheckBox *>(button))
        element = QStyle::SE_CheckBoxContents;
    QRect room = button->style()->subElementRect(element, &option, button);
    int needed = widestLine(button->fontMetrics(), text);
    if (!button->icon().isNull())
        needed += button->iconSize().width() + 4;
    if (element == QStyle::SE_PushButtonContents)
        room.adjust(0, 0, -2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button) / 2, 0);
    if (needed > room.width())
        problems.append(unfit(button, text, needed, room.width()));
    else
        checkVisible(button, text, room,
                     element == QStyle::SE_PushButtonContents ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter,
                     needed, button->fontMetrics().height(), visible, problems);
    // A radio button or check box squashed below its text's height cuts it through.
    if (element != QStyle::SE_PushButtonContents && button->fontMetrics().height() > room.height())
        problems.append(unfit(button, text + QStringLiteral(" (height)"), button->fontMetrics().height(), room.height()));
}

inline void checkCombo(const QComboBox *combo, const QRect &visible, QStringList &problems)
{
    const QString text = combo->currentText();
    if (text.isEmpty())
        return;
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.currentText = text;
    option.frame = combo->hasFrame();
    const QRect room = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    int needed = combo->fontMetrics().horizontalAdvance(text);
    if (!combo->itemIcon(combo->currentIndex()).isNull())
        needed += combo->iconSize().width() + 4;
    if (needed > room.width())
        problems.append(unfit(combo, text, needed, room.width()));
    else
        checkVisible(combo, text, room, Qt::AlignLeft | Qt::AlignVCenter, needed, combo->fontMetrics().height(), visible,
                     problems);
}

inline void checkHeader(const QHeaderView *header, QStringList &problems)
{
    const QAbstractItemModel *model = header->model();
    if (!model)
        return;
    const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int count = header->orientation() == Qt::Horizontal ? model->columnCount(header->rootIndex())
                                                               : model->rowCount(header->rootIndex());
    for (int section = 0; section < count; ++section) {
        if (header->isSectionHidden(section) || header->sectionSize(section) == 0)
            continue;
        const QString text = model->headerData(section, header->orientation(), Qt::DisplayRole).toString();
        if (text.isEmpty())
            continue;
        const QVariant fontData = model->headerData(section, header->orientation(), Qt::FontRole);
        const QFont font = fontData.isValid() ? fontData.value<QFont>() : header->font();
        const int needed = widestLine(QFontMetrics(font), text) + margin;
        const int room = header->orientation() == Qt::Horizontal ? header->sectionSize(section) : header->width();
        if (needed > room)
            problems.append(unfit(header, text, needed, room));
    }
}

// A table's corner button draws its text as a header section does, within the header's margins.
inline void checkCorner(const QAbstractButton *corner, QStringList &problems)
{
    const QString text = corner->text();
    if (text.isEmpty())
        return;
    const int margin = 2 * corner->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, corner);
    const int needed = widestLine(corner->fontMetrics(), text) + margin;
    if (needed > corner->width())
        problems.append(unfit(corner, text, needed, corner->width()));
}

// What an item view's item keeps on both sides of its text.
inline int itemTextMargins(const QWidget *view)
{
    return 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
}

// A list's entries against its viewport, less the item's own text margins.
inline void checkList(const QListWidget *list, QStringList &problems)
{
    const int margin = itemTextMargins(list);
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem *item = list->item(row);
        if (item->isHidden())
            continue;
        const int needed = widestLine(list->fontMetrics(), item->text()) + margin;
        if (needed > list->viewport()->width())
            problems.append(unfit(list, item->text(), needed, list->viewport()->width()));
    }
}

// The characters of `text` that `font` draws as nothing: a font may map a character to a
// blank glyph, and the toolkit then looks no further for one that draws it.
inline QString blankCharacters(const QFont &font, const QString &text)
{
    QString blank;
    const QFontMetrics metrics(font);
    for (const uint character : text.toUcs4()) {
        const QString one = QString::fromUcs4(&character, 1);
        if (QChar::isSpace(character) || blank.contains(one))
            continue;
        QImage image(QSize(metrics.horizontalAdvance(one), metrics.height()) + QSize(8, 8), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(4, 4 + metrics.ascent(), one);
        painter.end();
        bool ink = false;
        for (int y = 0; y < image.height() && !ink; ++y) {
            for (int x = 0; x < image.width() && !ink; ++x)
                ink = image.pixel(x, y) != qRgb(255, 255, 255);
        }
        if (!ink)
            blank += one;
    }
    return blank;
}

inline void checkDrawn(const QWidget *w, const QFont &font, const QString &text, QStringList &problems)
{
    const QString blank = blankCharacters(font, text);
    if (!blank.isEmpty())
        problems.append(QStringLiteral("%1 %2 \"%3\": \"%4\" drawn blank in %5")
                            .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text, blank,
                                 QFontInfo(font).family()));
}

// A line edit's whole text against its text area (the frame, the text margins and the
// edit's own margin of 2 taken off), as if scrolled to its start, every character drawn.
inline void checkLineEdit(const QLineEdit *edit, QStringList &problems)
{
    const QString text = edit->text();
    if (text.isEmpty())
        return;
    constexpr int EditMargin = 2;
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->contentsRect();
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QRect area = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                           .marginsRemoved(edit->textMargins());
    const int room = area.width() - 2 * EditMargin;
    const int needed = edit->fontMetrics().horizontalAdvance(text);
    if (needed > room)
        problems.append(unfit(edit, text, needed, room));
    checkDrawn(edit, edit->font(), text, problems);
}

// Each cell of a table column against the column's width, less the item's own text margins,
// every character drawn.
inline void checkColumn(const QTableWidget *table, int column, QStringList &problems)
{
    const int margin = itemTextMargins(table);
    const int room = table->columnWidth(column);
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *item = table->item(row, column);
        if (!item || item->text().isEmpty())
            continue;
        const QVariant fontData = item->data(Qt::FontRole);
        const QFont font = fontData.isValid() ? fontData.value<QFont>() : table->font();
        const int needed = widestLine(QFontMetrics(font), item->text()) + margin;
        if (needed > room)
            problems.append(unfit(table, item->text(), needed, room));
        checkDrawn(table, font, item->text(), problems);
    }
}

// The font a desktop without its own settings gives the program: the offscreen platform
// has no desktop theme and falls back to a 12-point font no user sees.
inline void useDesktopFont()
{
    QApplication::setFont(QFont(QStringLiteral("Sans Serif"), 9));
}

} // namespace textfit

inline QStringList unfitTexts(const QWidget *window)
{
    QStringList problems;
    for (const QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window) || w->width() <= 0)
            continue;
        const QRect visible = textfit::visibleRect(w, window);
        if (auto *label = qobject_cast<const QLabel *>(w))
            textfit::checkLabel(label, visible, problems);
        else if (w->inherits("QTableCornerButton"))
            textfit::checkCorner(static_cast<const QAbstractButton *>(w), problems);
        else if (auto *button = qobject_cast<const QAbstractButton *>(w))
            textfit::checkButton(button, visible, problems);
        else if (auto *combo = qobject_cast<const QComboBox *>(w))
            textfit::checkCombo(combo, visible, problems);
        else if (auto *header = qobject_cast<const QHeaderView *>(w))
            textfit::checkHeader(header, problems);
        else if (auto *list = qobject_cast<const QListWidget *>(w))
            textfit::checkList(list, problems);
    }
    return problems;
}

#endif // TEXTFIT_H
