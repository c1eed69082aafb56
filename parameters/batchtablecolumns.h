#ifndef BATCHTABLECOLUMNS_H
#define BATCHTABLECOLUMNS_H

#include <QtCore/qnamespace.h>

// Columns of the batch modification table. Columns 1 to 11 hold the texts of group table
// columns 0 to 10, one place to the right, after the code in column 0.
namespace BatchColumn {
enum : int { Code = 0, ReadOnly = 1, ServoOff = 2, Repower = 3, Volatile = 4, Hex = 5, Value = 6, Unit = 7, Min = 8,
             Max = 9, Default = 10, Description = 11, Real = 12, Count = 13 };
}

// Group table columns as the batch table, the files and the report read them.
constexpr int GroupTableColumnCount = 11;
constexpr int GroupTableValueColumn = 5;

// On a batch code cell: the code the row's other cells were last filled from or loaded
// with, so that only a new code (and not a ticked check box) refills the row.
constexpr int BatchFilledFromRole = Qt::UserRole + 1;

#endif // BATCHTABLECOLUMNS_H
