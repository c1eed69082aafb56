/*
 * Builds the display-only tables and their centred cells; both are returned without a Qt parent,
 * so the layout or table they are placed in takes ownership.
 */
#include "monitortable.h"

#include <QHeaderView>
#include <QTableWidget>

QTableWidget *readOnlyTable(int rows, int columns)
{
    auto *table = new QTableWidget(rows, columns);
    table->setFrameShape(QFrame::NoFrame);
    table->verticalHeader()->setVisible(false);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return table;
}

QTableWidgetItem *centredItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}
