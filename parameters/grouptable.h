#ifndef GROUPTABLE_H
#define GROUPTABLE_H

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

class QTableWidget;

// What every part of the editor knows about a parameter group table: its columns, the
// five attribute marks, which rows may be written, and which texts are numbers. The
// group tables, the batch table, the files, the report and the setting dialog all read
// the tables through these names.
namespace GroupTable {

// A group table row: the code is the row's header, then these cells.
enum Column : int { ReadOnly, ServoOff, Repower, Volatile, Hex, Value, Unit, Min, Max, Default, Name, ColumnCount };

// The setting dialog's texts of a row (paramInfo) are its code and then its cells.
constexpr int paramInfoIndex(int column)
{
    return column + 1;
}

// ---- attribute marks --------------------------------------------------------------

// The mark columns are the first five, one mark each.
constexpr int MarkCount = Hex + 1;
// Point sizes of the symbol marks in the tables and in the editor's legend; the "H"
// mark keeps its own size.
constexpr int TableMarkPointSize = 17;
constexpr int LegendMarkPointSize = 18;

bool isMarkColumn(int column);
// The mark of a column ("★", "■", "●", "▲", "H") and its colour; empty for other columns.
QString markText(int column);
QColor markColour(int column);
// "color:#008080": the colour as the legends set it.
QString markStyleSheet(int column);
// "Helvetica" with full hinting for the symbols; "Tahoma" 15, bold, for "H".
QFont markFont(int column, int symbolPointSize = TableMarkPointSize);

// ---- rows that may be written -----------------------------------------------------

// `reservedName` is the translated name the catalogues give reserved parameters; each
// caller translates it in its own context.

// The context menu offers "Write Current Parameter" (and writes) only off read-only rows.
bool contextMenuWritesRow(const QString &readOnlyCell);
// The setting dialog keeps its value field and "Write to Servo" only when no text of
// the row is the read-only mark or the reserved name.
bool dialogEditsRow(const QStringList &paramInfo, const QString &reservedName);
// Its buttons write only when the read-only cell is empty of the mark and no text of the
// row is the reserved name.
bool dialogWritesRow(const QStringList &paramInfo, const QString &reservedName);
// Page and batch writes send a row unless it is read-only or reserved.
bool runWritesRow(const QString &readOnlyCell, const QString &nameCell, const QString &reservedName);

// ---- texts that are numbers -------------------------------------------------------

// The setting dialog's decimal entry: optional sign, digits, optionally a point and
// digits, with no more decimals than the limits show (none when neither has a point).
bool isTypedDecimalText(const QString &text, const QString &min, const QString &max);
// The setting dialog's hexadecimal entry: "0x" (either case) and at most four digits.
bool isTypedHexText(const QString &text);
// A value a page or batch write sends: "0x" (either case) and one to eight digits, two
// registers' worth, for a hexadecimal one; a decimal number as the dialog takes it
// otherwise, its decimals left to the range check.
bool isWrittenValueText(const QString &text, bool hexadecimal);
// What a Value cell may hold when a file brings it: nothing (reserved parameters), a
// decimal number (a bare point allowed), or "0x" digits; blanks around it.
bool isStoredValueText(const QString &text);

// ---- cells ------------------------------------------------------------------------

// The text of a cell, a row header or a column header; empty where there is no item.
QString cellText(const QTableWidget *table, int row, int column);
QString rowCode(const QTableWidget *table, int row);
QString headerText(const QTableWidget *table, int column);
// A group table row as a value to read or write: its code, then its Hex, Value, Unit,
// Min and Max texts (ParameterValueField order).
QStringList valueList(const QTableWidget *table, int row);

} // namespace GroupTable

// Columns of the batch modification table: the code with its check box, then the group
// table's columns one place to the right, then the value read from the drive.
namespace BatchColumn {
enum : int {
    Code = 0,
    ReadOnly = GroupTable::ReadOnly + 1,
    ServoOff = GroupTable::ServoOff + 1,
    Repower = GroupTable::Repower + 1,
    Volatile = GroupTable::Volatile + 1,
    Hex = GroupTable::Hex + 1,
    Value = GroupTable::Value + 1,
    Unit = GroupTable::Unit + 1,
    Min = GroupTable::Min + 1,
    Max = GroupTable::Max + 1,
    Default = GroupTable::Default + 1,
    Description = GroupTable::Name + 1,
    Real,
    Count
};
// The batch column that holds a group table column's text.
constexpr int fromGroupColumn(int column)
{
    return column + 1;
}
} // namespace BatchColumn

// On a batch code cell: the code the row's other cells were last filled from or loaded
// with, so that only a new code (and not a ticked check box) refills the row.
constexpr int BatchFilledFromRole = Qt::UserRole + 1;

#endif // GROUPTABLE_H
