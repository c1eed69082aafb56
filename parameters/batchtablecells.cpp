/*
 * Turns the code in a batch row into the texts of that parameter's row in a group table. The code
 * yields a group, which picks the table from the list, and a number, which is looked up in that
 * table's vertical header; the cells found are rebuilt one column to the right, marks styled. A
 * filled row's code cell remembers under BatchFilledFromRole which code it was filled from, and a
 * later call with the same code leaves the row alone.
 */
#include "batchtablecells.h"

#include "grouptable.h"
#include "parametercodes.h"

#include <QFont>
#include <QHeaderView>
#include <QTableWidget>

#include <optional>

namespace BatchTableCells {

namespace {

constexpr char NewRowCode[] = "Pn-000";
constexpr char NewRowReal[] = "default";
constexpr char UnknownCodeText[] = "F";

// Group and number of a typed code: the group digit at index 3 and the two decimal
// digits after it, whatever stands before them (so "pn-312" and "xx-312" name Pn-312).
std::optional<ParameterPosition> positionOfCode(const QString &code)
{
    // The first three characters are dropped unread and a fixed prefix takes their place: "xx-312"
    // leaves "312" and becomes "Pn-312".
    return registerToGroup(codeToRegister(QStringLiteral("Pn-") + code.mid(3), false));
}

int rowNumber(const QTableWidget *table, int row)
{
    const QTableWidgetItem *header = table->verticalHeaderItem(row);
    const auto position = header ? positionOfCode(header->text()) : std::nullopt;
    return position ? position->number : -1;
}

// The group table row of a code, or -1 when the catalogue has no such parameter (yet).
int sourceRow(const QTableWidget *table, int number)
{
    // Relies on rows standing in ascending order of number: if the last row is 47, a search for 60
    // ends here without a scan.
    if (table->rowCount() == 0 || number > rowNumber(table, table->rowCount() - 1))
        return -1;
    for (int row = 0; row < table->rowCount(); ++row) {
        // Compares header numbers instead of using the number as row index, so gaps in the
        // numbering do no harm.
        if (rowNumber(table, row) == number)
            return row;
    }
    return -1;
}

} // namespace

// The table must already have its columns: labels are set only for existing ones, and the loop at
// the end uses the header items without a null check.
void setUpTable(QTableWidget *batch, const QStringList &texts)
{
    batch->setFont(QFont(QStringLiteral("微软雅黑"), 9));
    batch->setSelectionBehavior(QAbstractItemView::SelectRows);
    batch->setSelectionMode(QAbstractItemView::SingleSelection);
    batch->setEditTriggers(QAbstractItemView::NoEditTriggers);
    batch->setAlternatingRowColors(true);
    batch->verticalHeader()->hide();
    batch->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView *header = batch->horizontalHeader();
    header->setSectionsClickable(false);
    header->setDefaultSectionSize(33);
    header->setStretchLastSection(true);
    // Without a column this sets the mode of all sections, so the setting for Volatile has to come
    // after it.
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(BatchColumn::Volatile, QHeaderView::Fixed);

    // Label order is the code, the marks, then the rest of `texts`, so texts[1] lands on the Value
    // column.
    QStringList headers{texts.value(0)};
    for (int column = 0; column < GroupTable::MarkCount; ++column)
        headers.append(GroupTable::markText(column));
    headers += texts.mid(1);
    batch->setHorizontalHeaderLabels(headers);
    // The header items exist only once the labels are set, so their styling comes last.
    for (int column = 0; column < GroupTable::MarkCount; ++column) {
        QTableWidgetItem *item = batch->horizontalHeaderItem(BatchColumn::fromGroupColumn(column));
        item->setFont(GroupTable::markFont(column));
        item->setForeground(GroupTable::markColour(column));
        // The "H" header keeps the header's own alignment.
        if (column != GroupTable::Hex)
            item->setTextAlignment(Qt::AlignCenter);
    }
}

QTableWidgetItem *cell(int column, const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    // Undoes the shift to the right: Hex, column 5, gives 4, while Code gives -1, which is no
    // group column.
    const int groupColumn = column - BatchColumn::fromGroupColumn(0);
    if (GroupTable::isMarkColumn(groupColumn) && text == GroupTable::markText(groupColumn)) {
        // Every mark of a batch cell is fully hinted, the "H" too.
        QFont font = GroupTable::markFont(groupColumn);
        font.setHintingPreference(QFont::PreferFullHinting);
        item->setFont(font);
        item->setForeground(GroupTable::markColour(groupColumn));
    }
    return item;
}

// Columns 1 to 11 get no items here, and the code cell carries no BatchFilledFromRole, so the
// first fillRowFromCode call fills the row.
int appendNewRow(QTableWidget *batch)
{
    const int row = batch->rowCount();
    batch->insertRow(row);
    auto *code = new QTableWidgetItem(QLatin1String(NewRowCode));
    code->setCheckState(Qt::Checked);
    code->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    batch->setItem(row, BatchColumn::Code, code);
    batch->setItem(row, BatchColumn::Real, cell(BatchColumn::Real, QLatin1String(NewRowReal)));
    return row;
}

void setAllChecked(QTableWidget *batch, bool checked)
{
    for (int row = 0; row < batch->rowCount(); ++row) {
        // item() is null for a cell never set; an empty code cell is made to carry the check box.
        if (!batch->item(row, BatchColumn::Code))
            batch->setItem(row, BatchColumn::Code, new QTableWidgetItem);
        batch->item(row, BatchColumn::Code)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

void fillRowFromCode(QTableWidget *batch, int row, const QList<QTableWidget *> &groupTables)
{
    QTableWidgetItem *codeItem = batch->item(row, BatchColumn::Code);
    if (!codeItem)
        return;
    const QString code = codeItem->text();
    // A check box ticked or a row loaded leaves the code as it was: the row keeps its
    // values (typed or loaded) instead of getting the group table's again.
    const QVariant filledFrom = codeItem->data(BatchFilledFromRole);
    // isValid() tells a row never filled from one filled for an empty code; both would compare
    // equal to "" as strings.
    if (filledFrom.isValid() && filledFrom.toString() == code)
        return;

    const auto position = positionOfCode(code);
    const QTableWidget *table = position ? groupTables.value(position->group) : nullptr;
    const int source = table ? sourceRow(table, position->number) : -1;
    for (int column = 0; column < GroupTable::ColumnCount; ++column) {
        const int batchColumn = BatchColumn::fromGroupColumn(column);
        if (source >= 0) {
            // setItem deletes the cell it replaces, so pointers to old cells of these columns die
            // here; codeItem, in column 0, is untouched.
            batch->setItem(row, batchColumn, cell(batchColumn, GroupTable::cellText(table, source, column)));
        } else if (QTableWidgetItem *item = batch->item(row, batchColumn)) {
            item->setText(QLatin1String(UnknownCodeText));
            item->setTextAlignment(Qt::AlignCenter);
        } else {
            auto *unknown = new QTableWidgetItem(QLatin1String(UnknownCodeText));
            unknown->setTextAlignment(Qt::AlignCenter);
            batch->setItem(row, batchColumn, unknown);
        }
    }
    // Remembered for an unknown code too. Setting it signals an item change, and a call made in
    // response ends at the comparison above.
    codeItem->setData(BatchFilledFromRole, code);
}

} // namespace BatchTableCells
