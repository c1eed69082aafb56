/*
 * Lists the monitor quantities of a catalogue in a table and fills in their values as register
 * bytes arrive. Each catalogue entry adds one table row and one register, so entries, rowRegisters
 * and the table share the same row index. Incoming bytes are matched to rows by register and
 * formatted with that entry's unit and width. Sorting the table or removing a row in only one of
 * the three would put values in the wrong rows.
 */
#include "parameter_status.h"

#include "cataloguewarning.h"
#include "fontsubstitutes.h"
#include "monitortable.h"
#include "monitorvalues.h"
#include "parametercodes.h"
#include "quantitycatalogue.h"

#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int ColumnCount = 4;
constexpr int CodeColumn = 0;
constexpr int NameColumn = 1;
constexpr int UnitColumn = 2;
constexpr int ValueColumn = 3;
constexpr int CodeColumnWidth = 70;
constexpr int RowHeight = 18;

} // namespace

Parameter_Status::Parameter_Status(QWidget *parent)
    : QWidget(parent)
{
    initWidget();
}

void Parameter_Status::initWidget()
{
    auto *group = new QGroupBox(tr("Status Parameter"));
    auto *pageLayout = new QVBoxLayout(this);
    pageLayout->addWidget(group);
    auto *groupLayout = new QVBoxLayout(group);

    table = readOnlyTable(0, ColumnCount);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The rows are lower than the style's smallest section.
    table->verticalHeader()->setMinimumSectionSize(RowHeight);
    table->setHorizontalHeaderLabels({tr("Parameter"), tr("Description"), tr("Unit"), tr("Value")});
    QHeaderView *header = table->horizontalHeader();
    header->setSectionResizeMode(CodeColumn, QHeaderView::Fixed);
    table->setColumnWidth(CodeColumn, CodeColumnWidth);
    header->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(UnitColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(ValueColumn, QHeaderView::ResizeToContents);
    groupLayout->addWidget(table);

    // A code in this list has its value read as 32 bits wide, whatever number of bytes arrives.
    doubleCodes = readDoubleAddressList(QString::fromLatin1(MonitorDoubleAddressPath));
    readXml();
    for (const QStringList &entry : qAsConst(entries))
        addRow(entry);
    // Needs the rows to exist, as it goes through the unit cells already in the table.
    fitUnitFonts();
    // The Monitor gives its pages their font after building them.
    table->installEventFilter(this);
}

// A unit such as "0.1℃" keeps its last character in whatever family the table is given.
void Parameter_Status::fitUnitFonts()
{
    for (int row = 0; row < table->rowCount(); ++row) {
        QTableWidgetItem *unit = table->item(row, UnitColumn);
        const QFont drawing = fontDrawing(table->font(), unit->text());
        // An invalid QVariant clears the cell's own font, so it follows the table again instead of
        // keeping one fitted to an earlier font. Setting it on the item raises no FontChange on
        // the table, so the event filter is not called back.
        unit->setData(Qt::FontRole, drawing == table->font() ? QVariant() : QVariant(drawing));
    }
}

bool Parameter_Status::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only watched and still goes on to the table, because the base class returns
    // false.
    if (watched == table && event->type() == QEvent::FontChange)
        fitUnitFonts();
    return QWidget::eventFilter(watched, event);
}

// The catalogue is read into a local first, so after a failure entries stays empty: the table then
// has its headings but no rows, and arriving values find nothing to fill.
void Parameter_Status::readXml()
{
    QuantityEntries read;
    const CatalogueReadResult result =
        readQuantityCatalogue(quantityCataloguePath(QString::fromLatin1(BuiltInMonitorCatalogue)),
                              monitorQuantityElements(), monitorLeftOutCodes(), &read);
    if (!catalogueRead(this, result, tr("Open Failed"), tr("File does not exist"),
                                      tr("Failed opening parameter XML!")))
        return;
    entries = read.entries;
}

// An entry holds name, code and unit in that order, while the table puts the code first. A missing
// field reads as an empty text.
void Parameter_Status::addRow(const QStringList &entry)
{
    const QString code = entry.value(1);
    const int row = table->rowCount();
    table->insertRow(row);
    table->setRowHeight(row, RowHeight);
    table->setItem(row, CodeColumn, centredItem(code));
    table->setItem(row, NameColumn, centredItem(entry.value(0)));
    table->setItem(row, UnitColumn, centredItem(entry.value(2)));
    table->setItem(row, ValueColumn, centredItem(QString()));
    // Appended for every row without a condition, which keeps the list index equal to the row
    // number.
    rowRegisters.append(codeToRegister(code, false));
}

// The row must come from addRow, which gives it a value cell; the cell is used here without a null
// check.
void Parameter_Status::showValue(int row, const QString &text)
{
    table->item(row, ValueColumn)->setText(text);
    table->item(row, ValueColumn)->setTextAlignment(Qt::AlignCenter);
}

void Parameter_Status::handleParameterMonitorSlot(QByteArray data, int address)
{
    // The state words show as hex, and only in the first row of their register.
    if (address == MonitorRegister::InputStates || address == MonitorRegister::OutputStates) {
        // The result is -1 when the catalogue does not list the register, and the word is then not
        // shown.
        const int row = rowRegisters.indexOf(address);
        if (row >= 0)
            showValue(row, stateWordText(data));
        return;
    }
    // The search goes on after a match, so rows sharing a register are all updated, each by its
    // own unit. For register 9715 the bytes 0C 1C are 3100 and show as "310.00".
    for (int row = 0; row < rowRegisters.size(); ++row) {
        if (rowRegisters.at(row) != address)
            continue;
        const QStringList &entry = entries.at(row);
        showValue(row, quantityValueText(data, address, entry.value(2), doubleCodes.contains(entry.value(1))));
    }
}
