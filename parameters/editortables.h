#ifndef EDITORTABLES_H
#define EDITORTABLES_H

#include "parametercodes.h"
#include "parameterfiles.h"

#include <QList>
#include <QStringList>
#include <QVector>

class QTableWidget;

// The editor's tables as the plain values its files, report and write runs take, and
// back: the twelve group tables (index = group digit) and the batch table. Only texts
// and check marks travel; fonts and colours stay with the tables.
namespace EditorTables {

using Tables = QList<QTableWidget *>;

// ---- the group tables -------------------------------------------------------------

QList<ParameterFiles::ScpGroup> scpGroups(const Tables &groupTables);
QList<ParameterFiles::CsvGroup> csvGroups(const Tables &groupTables);
// What readScp checks a file against: each table's row count and first code.
void scpShape(const Tables &groupTables, QVector<int> *rowCounts, QStringList *firstCodes);
// Puts read values into the Value cells, row by row, leaving every other cell as it is.
void showScpValues(const Tables &groupTables, const QVector<QStringList> &values);
// The header of the report and the CSV export: `functionCodeText`, then the group tables' 11.
QStringList reportHeader(const Tables &groupTables, const QString &functionCodeText);

// The rows a page write sends, in table order: all but read-only and reserved ones.
QList<ParameterValueList> pageWrites(const Tables &groupTables, const QString &reservedName);
// Whether the catalogue holds the code as a parameter a run may write.
bool isWritableCode(const Tables &groupTables, const QString &code, const QString &reservedName);

// ---- the batch table --------------------------------------------------------------

QList<ParameterFiles::BatchRow> batchRows(const QTableWidget *batch);
// The codes of every row, in table order: what a batch read asks for.
QStringList batchCodes(const QTableWidget *batch);
// Shows a read reply's data bytes in the row's Real column, formatted by the row's
// "H" flag, unit and limits; a row that is gone by then is left alone.
void showBatchValue(QTableWidget *batch, int row, const QString &dataHex);
// Replaces the batch table's rows with those read from a file.
void showBatchRows(QTableWidget *batch, const QList<ParameterFiles::BatchRow> &rows);

// A batch row that a batch write sends, and whether the catalogue knows its code as writable.
struct BatchWrite
{
    ParameterValueList list;
    bool knownWritable = false;
};
// The checked rows that are neither read-only nor reserved, in table order.
QList<BatchWrite> batchWrites(const QTableWidget *batch, const Tables &groupTables, const QString &reservedName);

} // namespace EditorTables

#endif // EDITORTABLES_H
