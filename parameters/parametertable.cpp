/*
 * Shows a group of parameters as table rows and turns clicks into read and write requests, which
 * leave as signals. Rows come in through addParameterRow, and values read later arrive through
 * setParameterValue. Two remembered positions link an action to its row: the context menu sets
 * clickedCell for readParams and writeParams, and a double click sets currentRow for the value
 * that the setting dialog sends back. Requests from the context menu need an open link; the dialog
 * checks the link itself.
 */
#include "parametertable.h"

#include "catalogue.h"
#include "grouptable.h"
#include "linkflags.h"
#include "parametercodes.h"
#include "parametersettinghelper.h"
#include "userdialogs.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QStyleOptionHeader>
#include <QStylePainter>

namespace {

using namespace GroupTable;

constexpr int RowHeight = 25;
constexpr int HexWidth = 33;
// Marks a value set by setParameterValue that differs from its default.
const QColor ValueFromDrive(0x00, 0x00, 0xFF);
// Marks a value changed through the dialog's OK button; a change written to EEPROM is shown in
// black.
const QColor WrittenToRam(0xFF, 0x00, 0x00);

// An unset mark still gets an item, with empty text, because other methods read the text of a cell
// without checking that an item exists.
QTableWidgetItem *markItem(int column, bool set)
{
    auto *item = new QTableWidgetItem(set ? markText(column) : QString());
    item->setFont(markFont(column));
    item->setForeground(markColour(column));
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

QTableWidgetItem *centredItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

} // namespace

ParameterTable::ParameterTable()
    : currentRow(-1),
      menu(new QMenu),
      // Owned by the table: clearing the menu deletes the actions it owns.
      readAction(new QAction(tr("Read Current Parameter"), this)),
      writeAction(new QAction(tr("Write Current Parameter"), this))
{
    setFont(QFont(QStringLiteral("微软雅黑")));
    setColumnCount(GroupTable::ColumnCount);
    QStringList headers;
    for (int column = 0; column < MarkCount; ++column)
        headers.append(markText(column));
    headers << tr("Value") << tr("Uint") << tr("Min") << tr("Max") << tr("Default") << tr("Description");
    setHorizontalHeaderLabels(headers);
    for (int column = 0; column < MarkCount; ++column) {
        QTableWidgetItem *header = horizontalHeaderItem(column);
        header->setFont(markFont(column));
        header->setForeground(markColour(column));
        header->setTextAlignment(Qt::AlignCenter);
    }

    QHeaderView *header = horizontalHeader();
    header->setFixedHeight(RowHeight);
    header->setDefaultSectionSize(HexWidth);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow the call above, which sets the mode of all columns; in the other order the Hex
    // column would lose its fixed width.
    header->setSectionResizeMode(Hex, QHeaderView::Fixed);
    header->setStretchLastSection(true);
    header->setSectionsClickable(false);
    header->setSectionsMovable(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(RowHeight);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);

    // The corner button carries the column title of the vertical header.
    if (auto *corner = findChild<QAbstractButton *>()) {
        corner->setText(tr("Function Code"));
        fitCorner(corner);
        // The corner button does not draw its text by itself, so eventFilter paints it and keeps
        // the header wide enough.
        corner->installEventFilter(this);
    }

    connect(readAction, &QAction::triggered, this, &ParameterTable::readParams);
    connect(writeAction, &QAction::triggered, this, &ParameterTable::writeParams);
    connect(this, &QTableWidget::cellDoubleClicked, this, &ParameterTable::cellDoubleClickedSlot);
    connect(this, &QTableWidget::cellClicked, this, &ParameterTable::cellClickedSlot);
}

ParameterTable::~ParameterTable()
{
    // The menu has no parent that would delete it. The two actions are children of the table and
    // go with it.
    delete menu;
}

void ParameterTable::appendDetailedDescription(QStringList details)
{
    // Matched to rows by position alone: the first list belongs to row 0, the next to row 1. Lists
    // must therefore be added in row order, with an empty one for a row that has no description.
    detailLists.append(details);
}

// Appends a row and fills all 11 columns. Each attribute has its own code in the catalogue, such
// as "0" for read only or "3" for servo off, and any other text leaves the mark empty.
void ParameterTable::addParameterRow(QStringList values)
{
    namespace Field = CatalogueField;
    const int row = rowCount();
    insertRow(row);
    // The header keeps the first six characters of the code, and setParameterValue finds the row's
    // number in the last two of them.
    setVerticalHeaderItem(row, new QTableWidgetItem(values.value(Field::Code).left(6)));
    setItem(row, ReadOnly, markItem(ReadOnly, values.value(Field::ReadOnly) == QLatin1String("0")));
    setItem(row, ServoOff, markItem(ServoOff, values.value(Field::ServoOff) == QLatin1String("3")));
    setItem(row, Repower, markItem(Repower, values.value(Field::RepowerOn) == QLatin1String("5")));
    setItem(row, Volatile, markItem(Volatile, values.value(Field::Volatile) == QLatin1String("4")));
    setItem(row, Hex, markItem(Hex, values.value(Field::Hexadecimal) == QLatin1String("1")));
    setItem(row, Value, centredItem(values.value(Field::Value)));
    setItem(row, Unit, centredItem(values.value(Field::Unit)));
    setItem(row, Min, centredItem(values.value(Field::Min)));
    setItem(row, Max, centredItem(values.value(Field::Max)));
    // The default comes from the same catalogue field as the value, so a new row starts with both
    // equal.
    setItem(row, Default, centredItem(values.value(Field::Value)));
    setItem(row, Name, centredItem(values.value(Field::Name)));
    setRowHeight(row, RowHeight);
}

// Finds rows by the number in the fifth and sixth characters of their header: "Pn0012" gives 12.
// The search runs through all rows without stopping, so each row with that number is updated, and
// a number that no row has changes nothing.
void ParameterTable::setParameterValue(int number, QString hexText)
{
    for (int row = 0; row < rowCount(); ++row) {
        bool ok = false;
        const int rowNumber = verticalHeaderItem(row)->text().mid(4, 2).toInt(&ok);
        if (!ok || rowNumber != number)
            continue;
        const QString value = formatParameterValue(hexText, item(row, Hex)->text(), item(row, Unit)->text(),
                                                   item(row, Min)->text(), item(row, Max)->text());
        item(row, Value)->setText(value);
        const QString defaultValue = item(row, Default)->text();
        // The comparison is by text, and an empty default never colours the value. An equal value
        // leaves the colour as it was; resetValueColor is what returns all rows to black.
        if (!defaultValue.isEmpty() && defaultValue != value)
            item(row, Value)->setForeground(ValueFromDrive);
    }
}

void ParameterTable::resetValueColor()
{
    for (int row = 0; row < rowCount(); ++row)
        item(row, Value)->setForeground(Qt::black);
}

void ParameterTable::refreshAfterRead()
{
}

void ParameterTable::refreshAfterWrite()
{
}

bool ParameterTable::linkIsOpenOrTell()
{
    if (linkOpen)
        return true;
    UserDialogs::show(UserDialogs::notice(tr("Fail to connect to the device via USB!")));
    return false;
}

void ParameterTable::readParams()
{
    if (!linkIsOpenOrTell())
        return;
    // clickedCell is empty until a context menu has been opened on a row, and the table may have
    // fewer rows by now, so both are checked before the row is used.
    if (!clickedCell.isEmpty() && clickedCell.first() < rowCount())
        emit readCurrentVlue(GroupTable::valueList(this, clickedCell.first()));
}

void ParameterTable::writeParams()
{
    if (!linkIsOpenOrTell())
        return;
    if (clickedCell.isEmpty() || clickedCell.first() >= rowCount())
        return;
    const int row = clickedCell.first();
    // The menu already leaves the write action out for such rows; this check also covers a trigger
    // that does not come through the menu.
    if (!contextMenuWritesRow(item(row, ReadOnly)->text()))
        return;
    const QStringList list = GroupTable::valueList(this, row);
    item(row, Value)->setForeground(Qt::black);
    // False means EEPROM and not RAM, the same flag that the dialog's write signal carries.
    emit writeCurrentValue(list, false);
}

void ParameterTable::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    // The menu's actions work on the cell under the pointer, remembered here, and not on the
    // selected row.
    clickedCell = {index.row(), index.column()};
    menu->clear();
    menu->addAction(readAction);
    if (contextMenuWritesRow(item(index.row(), ReadOnly)->text()))
        menu->addAction(writeAction);
    menu->exec(QCursor::pos());
    event->accept();
}

// Replaces the base class's handling, so only the left button counts and the signal is emitted
// here. A double click outside the cells sends -1 for both positions, which cellDoubleClickedSlot
// ignores.
void ParameterTable::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->pos());
    emit cellDoubleClicked(index.isValid() ? index.row() : -1, index.isValid() ? index.column() : -1);
}

void ParameterTable::cellDoubleClickedSlot(int row, int col)
{
    if (col < 0 || col >= GroupTable::ColumnCount || row < 0 || row >= rowCount())
        return;
    currentRow = row;
    // The dialog expects the code first and then the 11 cells in column order, so column n is
    // entry n + 1 of 12.
    QStringList paramInfo{verticalHeaderItem(row)->text()};
    for (int column = 0; column < GroupTable::ColumnCount; ++column)
        paramInfo.append(item(row, column)->text());

    auto *dialog = new ParameterSettingHelper(paramInfo, detailLists.value(row));
    // Each double click makes a dialog of its own; it goes once it has closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ParameterSettingHelper::setParamValue, this, &ParameterTable::setParamValueSlot);
    connect(dialog, &ParameterSettingHelper::writeDataToServo, this, &ParameterTable::writeCurrentValue);
    // While the dialog is open no other row can be double-clicked, so currentRow still names its
    // row when setParamValue arrives.
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
}

void ParameterTable::cellClickedSlot(int, int)
{
}

void ParameterTable::setParamValueSlot(QString value, bool setColor)
{
    if (currentRow < 0 || currentRow >= rowCount())
        return;
    QTableWidgetItem *valueItem = item(currentRow, Value);
    // An unchanged text returns early and leaves the colour as it is.
    if (value == valueItem->text())
        return;
    valueItem->setForeground(setColor ? WrittenToRam : QColor(Qt::black));
    // Short hexadecimal values are filled up to four digits after the prefix: "0x1F" has 4
    // characters, so 2 zeros go in at position 2 and give "0x001F".
    if (value.contains(QLatin1String("0x"), Qt::CaseInsensitive) && value.size() < 6)
        value.insert(2, QString(6 - value.size(), QLatin1Char('0')));
    valueItem->setText(value);
    setCurrentCell(-1, -1);
}

// The vertical header is never narrower than the corner's title, in the font it is drawn in.
void ParameterTable::fitCorner(QAbstractButton *corner)
{
    QStyleOptionHeader option;
    option.initFrom(corner);
    option.text = corner->text();
    const QSize size = style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), corner);
    verticalHeader()->setMinimumWidth(size.width());
}

bool ParameterTable::eventFilter(QObject *watched, QEvent *event)
{
    auto *corner = qobject_cast<QAbstractButton *>(watched);
    // The needed width depends on style and font, so it is measured again on these events, which
    // then go on to the base class.
    if (corner && (event->type() == QEvent::Polish || event->type() == QEvent::FontChange))
        fitCorner(corner);
    if (corner && event->type() == QEvent::Paint) {
        // Draws the button as a raised header section with its title. Returning true stops the
        // event here, so the button does not paint itself over it.
        QStyleOptionHeader option;
        option.initFrom(corner);
        option.state = QStyle::State_Raised;
        option.rect = corner->rect();
        option.text = corner->text();
        option.textAlignment = Qt::AlignCenter;
        QStylePainter painter(corner);
        painter.drawControl(QStyle::CE_Header, option);
        return true;
    }
    return QTableWidget::eventFilter(watched, event);
}
