#ifndef BATCHTABLECELLS_H
#define BATCHTABLECELLS_H

#include <QList>
#include <QString>
#include <QStringList>

class QTableWidget;
class QTableWidgetItem;

// The cells of the batch modification table: a work list of parameters chosen by code,
// each row filled from the group tables, its check box choosing the rows a batch write
// sends. The editor's batch slots work through these.
namespace BatchTableCells {

// Gives a new batch table its look: font, selection, headers. `texts` are the translated
// headers of the code column and of the columns after the five marks, in column order.
void setUpTable(QTableWidget *batch, const QStringList &texts);
// A centred cell; in a mark column, a text that is the column's mark gets its style.
QTableWidgetItem *cell(int column, const QString &text);
// Appends the row a new line starts as: "Pn-000", checked, "default" as its real value.
int appendNewRow(QTableWidget *batch);
void setAllChecked(QTableWidget *batch, bool checked);
// Fills the row's columns 1 to 11 from the group table row of its code, or marks them
// "F" when the catalogue has no such parameter (yet). `groupTables` are the editor's.
void fillRowFromCode(QTableWidget *batch, int row, const QList<QTableWidget *> &groupTables);

} // namespace BatchTableCells

#endif // BATCHTABLECELLS_H
