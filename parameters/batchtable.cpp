// The batch modification table: a work list of parameters chosen by code, each row
// filled from the group tables, its check box choosing the rows a batch write sends.
#include "parametereditor.h"

#include "grouptable.h"
#include "parametercodes.h"
#include "parametertable.h"

#include <QFont>
#include <QTableWidget>

#include <optional>

namespace {

constexpr char NewRowCode[] = "Pn-000";
constexpr char NewRowReal[] = "default";
constexpr char UnknownCodeText[] = "F";

// Group and number of a typed code: the group digit at index 3 and the two decimal
// digits after it, whatever stands before them (so "pn-312" and "xx-312" name Pn-312).
std::optional<ParameterPosition> positionOfCode(const QString &code)
{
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
    if (table->rowCount() == 0 || number > rowNumber(table, table->rowCount() - 1))
        return -1;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (rowNumber(table, row) == number)
            return row;
    }
    return -1;
}

} // namespace

QTableWidgetItem *ParameterEditor::batchCell(int column, const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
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

void ParameterEditor::newRowSlot()
{
    const int row = batchTable->rowCount();
    batchTable->insertRow(row);
    auto *code = new QTableWidgetItem(QLatin1String(NewRowCode));
    code->setCheckState(Qt::Checked);
    code->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    batchTable->setItem(row, BatchColumn::Code, code);
    batchTable->setItem(row, BatchColumn::Real, batchCell(BatchColumn::Real, QLatin1String(NewRowReal)));
    Csv_ValueChangedSlot(row, BatchColumn::Code);
}

void ParameterEditor::deleteRowSlot()
{
    if (batchTable->rowCount() > 0)
        batchTable->removeRow(batchTable->rowCount() - 1);
}

void ParameterEditor::editParaSlot()
{
    bringBatchWindowToFront();
}

void ParameterEditor::bringBatchWindowToFront()
{
    batchWindow->hide();
    batchWindow->show();
}

void ParameterEditor::selectAllSlot()
{
    for (int row = 0; row < batchTable->rowCount(); ++row) {
        if (!batchTable->item(row, BatchColumn::Code))
            batchTable->setItem(row, BatchColumn::Code, new QTableWidgetItem);
        batchTable->item(row, BatchColumn::Code)->setCheckState(Qt::Checked);
    }
}

void ParameterEditor::deselectAllSlot()
{
    for (int row = 0; row < batchTable->rowCount(); ++row) {
        if (!batchTable->item(row, BatchColumn::Code))
            batchTable->setItem(row, BatchColumn::Code, new QTableWidgetItem);
        batchTable->item(row, BatchColumn::Code)->setCheckState(Qt::Unchecked);
    }
}

// Runs before the table decides whether this double-click opens an editor, so only the
// code and the value can be edited, and only by double-click.
void ParameterEditor::Csv_DoubleClickedSlot(int row, int col)
{
    Q_UNUSED(row)
    const bool editable = col == BatchColumn::Code || col == BatchColumn::Value;
    batchTable->setEditTriggers(editable ? QAbstractItemView::DoubleClicked : QAbstractItemView::NoEditTriggers);
    disarmBatchCodeFill();
    connect(batchTable, SIGNAL(cellChanged(int,int)), this, SLOT(Csv_ValueChangedSlot(int,int)));
}

void ParameterEditor::disarmBatchCodeFill()
{
    disconnect(batchTable, SIGNAL(cellChanged(int,int)), this, SLOT(Csv_ValueChangedSlot(int,int)));
}

// Reacts to one cell change after a double-click; the changes the fill makes itself
// must not call it again.
void ParameterEditor::Csv_ValueChangedSlot(int row, int col)
{
    disarmBatchCodeFill();
    if (col == BatchColumn::Code)
        fillBatchRowFromCode(row);
}

void ParameterEditor::fillBatchRowFromCode(int row)
{
    QTableWidgetItem *codeItem = batchTable->item(row, BatchColumn::Code);
    if (!codeItem)
        return;
    const QString code = codeItem->text();
    // A check box ticked or a row loaded leaves the code as it was: the row keeps its
    // values (typed or loaded) instead of getting the group table's again.
    const QVariant filledFrom = codeItem->data(BatchFilledFromRole);
    if (filledFrom.isValid() && filledFrom.toString() == code)
        return;

    const auto position = positionOfCode(code);
    const ParameterTable *table = position ? groupTables.value(position->group) : nullptr;
    const int source = table ? sourceRow(table, position->number) : -1;
    for (int column = 0; column < GroupTable::ColumnCount; ++column) {
        const int batchColumn = BatchColumn::fromGroupColumn(column);
        if (source >= 0) {
            const QTableWidgetItem *groupItem = table->item(source, column);
            batchTable->setItem(row, batchColumn, batchCell(batchColumn, groupItem ? groupItem->text() : QString()));
        } else if (QTableWidgetItem *item = batchTable->item(row, batchColumn)) {
            item->setText(QLatin1String(UnknownCodeText));
            item->setTextAlignment(Qt::AlignCenter);
        } else {
            auto *unknown = new QTableWidgetItem(QLatin1String(UnknownCodeText));
            unknown->setTextAlignment(Qt::AlignCenter);
            batchTable->setItem(row, batchColumn, unknown);
        }
    }
    codeItem->setData(BatchFilledFromRole, code);
}
