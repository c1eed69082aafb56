/*
 * Copies cell texts out of QTableWidget grids into value lists and, in the other direction, writes
 * loaded or received values into cells. The group side hands rows to the scp and CSV writers and
 * gathers the page write; the batch side does the same for its own grid, whose columns sit one
 * place further right because the code fills column 0. The two sides meet in batchWrites, which
 * looks the chosen batch codes up in the group tables through isWritableCode. The functions keep
 * no state of their own: they work on the tables passed in, and a missing item reads as an empty
 * text.
 */
#include "editortables.h"

#include "batchtablecells.h"
#include "grouptable.h"

#include <QTableWidget>

namespace EditorTables {

using GroupTable::cellText;
using GroupTable::headerText;
using GroupTable::rowCode;

QList<ParameterFiles::ScpGroup> scpGroups(const Tables &groupTables)
{
    QList<ParameterFiles::ScpGroup> groups;
    for (const QTableWidget *table : groupTables) {
        // A group is identified by the code of its first row; a table without rows gives an empty
        // first code and no values.
        ParameterFiles::ScpGroup group{rowCode(table, 0), {}};
        for (int row = 0; row < table->rowCount(); ++row)
            group.values.append(cellText(table, row, GroupTable::Value));
        groups.append(group);
    }
    return groups;
}

QList<ParameterFiles::CsvGroup> csvGroups(const Tables &groupTables)
{
    QList<ParameterFiles::CsvGroup> groups;
    for (const QTableWidget *table : groupTables) {
        ParameterFiles::CsvGroup group;
        for (int column = 0; column < GroupTable::ColumnCount; ++column)
            group.header.append(headerText(table, column));
        for (int row = 0; row < table->rowCount(); ++row) {
            // A row carries 12 texts, its code followed by the 11 cells, while the header list
            // above holds just the 11 column titles.
            QStringList texts{rowCode(table, row)};
            for (int column = 0; column < GroupTable::ColumnCount; ++column)
                texts.append(cellText(table, row, column));
            group.rows.append(texts);
        }
        groups.append(group);
    }
    return groups;
}

void scpShape(const Tables &groupTables, QVector<int> *rowCounts, QStringList *firstCodes)
{
    // The results are appended, so both lists must come in empty for index n to mean group n.
    for (const QTableWidget *table : groupTables) {
        rowCounts->append(table->rowCount());
        firstCodes->append(rowCode(table, 0));
    }
}

void showScpValues(const Tables &groupTables, const QVector<QStringList> &values)
{
    // Stops at the shorter of the two lists, so surplus values or surplus tables are passed over.
    for (int group = 0; group < groupTables.size() && group < values.size(); ++group) {
        QTableWidget *table = groupTables.at(group);
        for (int row = 0; row < values.at(group).size(); ++row) {
            if (QTableWidgetItem *item = table->item(row, GroupTable::Value)) {
                item->setText(values.at(group).at(row));
            } else {
                // An empty cell has no item to change; the new one is centred here because it has
                // no alignment yet, and setItem hands it to the table.
                auto *created = new QTableWidgetItem(values.at(group).at(row));
                created->setTextAlignment(Qt::AlignCenter);
                table->setItem(row, GroupTable::Value, created);
            }
        }
    }
}

QStringList reportHeader(const Tables &groupTables, const QString &functionCodeText)
{
    // The header row follows the language of the group tables' headers.
    QStringList header{functionCodeText};
    for (int column = 0; !groupTables.isEmpty() && column < GroupTable::ColumnCount; ++column)
        header.append(headerText(groupTables.first(), column));
    return header;
}

QList<ParameterValueList> pageWrites(const Tables &groupTables, const QString &reservedName)
{
    QList<ParameterValueList> writes;
    for (const QTableWidget *table : groupTables) {
        for (int row = 0; row < table->rowCount(); ++row) {
            if (GroupTable::runWritesRow(cellText(table, row, GroupTable::ReadOnly),
                                         cellText(table, row, GroupTable::Name), reservedName))
                writes.append(GroupTable::valueList(table, row));
        }
    }
    return writes;
}

bool isWritableCode(const Tables &groupTables, const QString &code, const QString &reservedName)
{
    for (const QTableWidget *table : groupTables) {
        for (int row = 0; row < table->rowCount(); ++row) {
            // The first row with this code decides; later duplicates are not looked at, and an
            // unknown code ends as false.
            if (rowCode(table, row) == code)
                return GroupTable::runWritesRow(cellText(table, row, GroupTable::ReadOnly),
                                                cellText(table, row, GroupTable::Name), reservedName);
        }
    }
    return false;
}

QList<ParameterFiles::BatchRow> batchRows(const QTableWidget *batch)
{
    QList<ParameterFiles::BatchRow> rows;
    for (int row = 0; row < batch->rowCount(); ++row) {
        const QTableWidgetItem *code = batch->item(row, BatchColumn::Code);
        ParameterFiles::BatchRow batchRow;
        batchRow.code = cellText(batch, row, BatchColumn::Code);
        batchRow.checked = code && code->checkState() == Qt::Checked;
        // Cell n holds batch column n + 1: columns 1 to 12 give 12 texts, from the read-only mark
        // at 0 to Real at 11.
        for (int column = BatchColumn::Code + 1; column < BatchColumn::Count; ++column)
            batchRow.cells.append(cellText(batch, row, column));
        rows.append(batchRow);
    }
    return rows;
}

QStringList batchCodes(const QTableWidget *batch)
{
    QStringList codes;
    // Rows without a code keep their place as empty texts, so an index in this list is also the
    // row number showBatchValue takes.
    for (int row = 0; row < batch->rowCount(); ++row)
        codes.append(cellText(batch, row, BatchColumn::Code));
    return codes;
}

void showBatchValue(QTableWidget *batch, int row, const QString &dataHex)
{
    if (row >= batch->rowCount())
        return;
    const QString text = formatParameterValue(dataHex, cellText(batch, row, BatchColumn::Hex),
                                              cellText(batch, row, BatchColumn::Unit),
                                              cellText(batch, row, BatchColumn::Min),
                                              cellText(batch, row, BatchColumn::Max));
    QTableWidgetItem *real = batch->item(row, BatchColumn::Real);
    if (!real) {
        real = new QTableWidgetItem;
        batch->setItem(row, BatchColumn::Real, real);
    }
    real->setTextAlignment(Qt::AlignCenter);
    real->setText(text);
}

void showBatchRows(QTableWidget *batch, const QList<ParameterFiles::BatchRow> &rows)
{
    batch->setRowCount(0);
    for (int row = 0; row < rows.size(); ++row) {
        const ParameterFiles::BatchRow &loaded = rows.at(row);
        batch->insertRow(row);
        auto *codeItem = new QTableWidgetItem;
        // A row without a check box gets a code cell with neither text nor check state, which
        // batchWrites reads as unchecked and skips.
        if (loaded.hasCheckBox) {
            codeItem->setText(loaded.code);
            codeItem->setCheckState(loaded.checked ? Qt::Checked : Qt::Unchecked);
            codeItem->setData(BatchFilledFromRole, loaded.code);
        }
        codeItem->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        batch->setItem(row, BatchColumn::Code, codeItem);
        // The same shift as in batchRows; value() yields an empty text when the file's row was
        // shorter than the table.
        for (int column = BatchColumn::Code + 1; column < BatchColumn::Count; ++column)
            batch->setItem(row, column, BatchTableCells::cell(column, loaded.cells.value(column - 1)));
    }
}

QList<BatchWrite> batchWrites(const QTableWidget *batch, const Tables &groupTables, const QString &reservedName)
{
    QList<BatchWrite> writes;
    for (int row = 0; row < batch->rowCount(); ++row) {
        const QTableWidgetItem *codeItem = batch->item(row, BatchColumn::Code);
        if (!codeItem || codeItem->checkState() != Qt::Checked)
            continue;
        if (!GroupTable::runWritesRow(cellText(batch, row, BatchColumn::ReadOnly),
                                      cellText(batch, row, BatchColumn::Description), reservedName))
            continue;
        // The texts below follow the order of GroupTable::valueList, so page and batch writes
        // queue lists of one shape.
        const QString code = codeItem->text();
        // Only a code the catalogue knows as writable has a register to go to.
        writes.append({{code, cellText(batch, row, BatchColumn::Hex), cellText(batch, row, BatchColumn::Value),
                        cellText(batch, row, BatchColumn::Unit), cellText(batch, row, BatchColumn::Min),
                        cellText(batch, row, BatchColumn::Max)},
                       isWritableCode(groupTables, code, reservedName)});
    }
    return writes;
}

} // namespace EditorTables
