#ifndef MONITORTABLE_H
#define MONITORTABLE_H

#include <QString>

class QTableWidget;
class QTableWidgetItem;

// The tables of the Monitor pages: frameless, without row numbers, and showing only, with
// nothing to select or edit.
QTableWidget *readOnlyTable(int rows, int columns);

// A cell whose text is centred.
QTableWidgetItem *centredItem(const QString &text);

#endif // MONITORTABLE_H
