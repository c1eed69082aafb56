#include "parametertable.h"

#include "catalogue.h"
#include "linkflags.h"
#include "parametercodes.h"
#include "parametersettinghelper.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QStyleOptionHeader>
#include <QStylePainter>

namespace {

enum Column { ReadOnlyColumn, ServoOffColumn, RepowerColumn, VolatileColumn, HexColumn,
              ValueColumn, UnitColumn, MinColumn, MaxColumn, DefaultColumn, NameColumn, ColumnCount };

constexpr int RowHeight = 25;
constexpr int HexColumnWidth = 33;
const QColor ValueFromDrive(0x00, 0x00, 0xFF);
const QColor WrittenToRam(0xFF, 0x00, 0x00);

struct Symbol {
    const char *text;
    const char *color;
    bool hexFont;
};
const Symbol Symbols[] = {
    {"★", "#008080", false}, {"■", "#0000FF", false}, {"●", "#FF0000", false}, {"▲", "#000000", false}, {"H", "#BC00F3", true},
};

QFont symbolFont(bool hexFont)
{
    if (hexFont) {
        QFont font(QStringLiteral("Tahoma"), 15);
        font.setWeight(75);
        return font;
    }
    QFont font(QStringLiteral("Helvetica"), 17);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

QTableWidgetItem *symbolItem(int column, bool set)
{
    const Symbol &symbol = Symbols[column];
    auto *item = new QTableWidgetItem(set ? QString::fromUtf8(symbol.text) : QString());
    item->setFont(symbolFont(symbol.hexFont));
    item->setForeground(QColor(QLatin1String(symbol.color)));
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
    setColumnCount(ColumnCount);
    QStringList headers;
    for (const Symbol &symbol : Symbols)
        headers.append(QString::fromUtf8(symbol.text));
    headers << tr("Value") << tr("Uint") << tr("Min") << tr("Max") << tr("Default") << tr("Description");
    setHorizontalHeaderLabels(headers);
    for (int column = ReadOnlyColumn; column <= HexColumn; ++column) {
        QTableWidgetItem *header = horizontalHeaderItem(column);
        header->setFont(symbolFont(Symbols[column].hexFont));
        header->setForeground(QColor(QLatin1String(Symbols[column].color)));
        header->setTextAlignment(Qt::AlignCenter);
    }

    QHeaderView *header = horizontalHeader();
    header->setFixedHeight(RowHeight);
    header->setDefaultSectionSize(HexColumnWidth);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(HexColumn, QHeaderView::Fixed);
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
        QStyleOptionHeader option;
        option.text = corner->text();
        const QSize size = style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), corner);
        verticalHeader()->setMinimumWidth(size.width());
        corner->installEventFilter(this);
    }

    connect(readAction, SIGNAL(triggered()), this, SLOT(readParams()));
    connect(writeAction, SIGNAL(triggered()), this, SLOT(writeParams()));
    connect(this, SIGNAL(cellDoubleClicked(int,int)), this, SLOT(cellDoubleClickedSlot(int,int)));
    connect(this, SIGNAL(cellClicked(int,int)), this, SLOT(cellClickedSlot(int,int)));
}

ParameterTable::~ParameterTable()
{
    delete menu;
}

void ParameterTable::appendDetailedDescription(QStringList details)
{
    detailLists.append(details);
}

void ParameterTable::addParameterRow(QStringList values)
{
    using namespace CatalogueField;
    const int row = rowCount();
    insertRow(row);
    setVerticalHeaderItem(row, new QTableWidgetItem(values.value(Code).left(6)));
    setItem(row, ReadOnlyColumn, symbolItem(ReadOnlyColumn, values.value(ReadOnly) == QLatin1String("0")));
    setItem(row, ServoOffColumn, symbolItem(ServoOffColumn, values.value(ServoOff) == QLatin1String("3")));
    setItem(row, RepowerColumn, symbolItem(RepowerColumn, values.value(RepowerOn) == QLatin1String("5")));
    setItem(row, VolatileColumn, symbolItem(VolatileColumn, values.value(Volatile) == QLatin1String("4")));
    setItem(row, HexColumn, symbolItem(HexColumn, values.value(Hexadecimal) == QLatin1String("1")));
    setItem(row, ValueColumn, centredItem(values.value(Value)));
    setItem(row, UnitColumn, centredItem(values.value(Unit)));
    setItem(row, MinColumn, centredItem(values.value(Min)));
    setItem(row, MaxColumn, centredItem(values.value(Max)));
    setItem(row, DefaultColumn, centredItem(values.value(Value)));
    setItem(row, NameColumn, centredItem(values.value(Name)));
    setRowHeight(row, RowHeight);
}

void ParameterTable::setParameterValue(int number, QString hexText)
{
    for (int row = 0; row < rowCount(); ++row) {
        bool ok = false;
        const int rowNumber = verticalHeaderItem(row)->text().mid(4, 2).toInt(&ok);
        if (!ok || rowNumber != number)
            continue;
        const QString value = formatParameterValue(hexText, item(row, HexColumn)->text(), item(row, UnitColumn)->text(),
                                                   item(row, MinColumn)->text(), item(row, MaxColumn)->text());
        item(row, ValueColumn)->setText(value);
        const QString defaultValue = item(row, DefaultColumn)->text();
        if (!defaultValue.isEmpty() && defaultValue != value)
            item(row, ValueColumn)->setForeground(ValueFromDrive);
    }
}

void ParameterTable::resetValueColor()
{
    for (int row = 0; row < rowCount(); ++row)
        item(row, ValueColumn)->setForeground(Qt::black);
}

void ParameterTable::refreshAfterRead()
{
}

void ParameterTable::refreshAfterWrite()
{
}

QStringList ParameterTable::valueList(int row) const
{
    return {verticalHeaderItem(row)->text(), item(row, HexColumn)->text(), item(row, ValueColumn)->text(),
            item(row, UnitColumn)->text(), item(row, MinColumn)->text(), item(row, MaxColumn)->text()};
}

bool ParameterTable::linkIsOpenOrTell()
{
    if (linkOpen)
        return true;
    QMessageBox box;
    box.setText(tr("Fail to connect to the device via USB!"));
    box.exec();
    return false;
}

void ParameterTable::readParams()
{
    if (!linkIsOpenOrTell())
        return;
    if (!clickedCell.isEmpty() && clickedCell.first() < rowCount())
        emit readCurrentVlue(valueList(clickedCell.first()));
}

void ParameterTable::writeParams()
{
    if (!linkIsOpenOrTell())
        return;
    if (clickedCell.isEmpty() || clickedCell.first() >= rowCount())
        return;
    const int row = clickedCell.first();
    if (item(row, ReadOnlyColumn)->text() == QString::fromUtf8(Symbols[ReadOnlyColumn].text))
        return;
    const QStringList list = valueList(row);
    item(row, ValueColumn)->setForeground(Qt::black);
    emit writeCurrentValue(list, false);
}

void ParameterTable::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    clickedCell = {index.row(), index.column()};
    menu->clear();
    menu->addAction(readAction);
    if (item(index.row(), ReadOnlyColumn)->text() != QString::fromUtf8(Symbols[ReadOnlyColumn].text))
        menu->addAction(writeAction);
    menu->exec(QCursor::pos());
    event->accept();
}

void ParameterTable::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->pos());
    emit cellDoubleClicked(index.isValid() ? index.row() : -1, index.isValid() ? index.column() : -1);
}

void ParameterTable::cellDoubleClickedSlot(int row, int col)
{
    if (col < 0 || col >= ColumnCount || row < 0 || row >= rowCount())
        return;
    currentRow = row;
    QStringList paramInfo{verticalHeaderItem(row)->text()};
    for (int column = 0; column < ColumnCount; ++column)
        paramInfo.append(item(row, column)->text());

    auto *dialog = new ParameterSettingHelper(paramInfo, detailLists.value(row));
    // Each double click makes a dialog of its own; it goes once it has closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, SIGNAL(setParamValue(QString,bool)), this, SLOT(setParamValueSlot(QString,bool)));
    connect(dialog, SIGNAL(writeDataToServo(QStringList,bool)), this, SIGNAL(writeCurrentValue(QStringList,bool)));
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
    QTableWidgetItem *valueItem = item(currentRow, ValueColumn);
    if (value == valueItem->text())
        return;
    valueItem->setForeground(setColor ? WrittenToRam : QColor(Qt::black));
    if (value.contains(QLatin1String("0x"), Qt::CaseInsensitive) && value.size() < 6)
        value.insert(2, QString(6 - value.size(), QLatin1Char('0')));
    valueItem->setText(value);
    setCurrentCell(-1, -1);
}

bool ParameterTable::eventFilter(QObject *watched, QEvent *event)
{
    auto *corner = qobject_cast<QAbstractButton *>(watched);
    if (corner && event->type() == QEvent::Paint) {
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
