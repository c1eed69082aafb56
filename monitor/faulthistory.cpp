/*
 * Lists the stored faults in a table with one merged block of rows per record. initWidget creates
 * every cell, receiveFaultInformation keeps the catalogue, and handleFaultHistorySlot turns
 * register data into codes, looks each one up and passes the result to showRecord. The catalogue
 * has to arrive before the registers for names and remedies to appear.
 */
#include "faulthistory.h"

#include "alarmcatalogue.h"
#include "monitortable.h"
#include "monitorvalues.h"

#include <QDebug>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int ColumnCount = 5;
constexpr int RowsPerRecord = 2;
constexpr int LabelColumn = 0;
constexpr int CodeColumn = 1;

} // namespace

FaultHistory::FaultHistory(QWidget *parent)
    : QWidget(parent)
{
    initWidget();
}

void FaultHistory::initWidget()
{
    group = new QGroupBox(tr("Historical Fault"));
    auto *groupLayout = new QVBoxLayout(group);
    table = readOnlyTable(FaultHistoryRecords * RowsPerRecord, ColumnCount);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->setHorizontalHeaderLabels(
        {tr("Historical Fault"), tr("Code"), tr("Name"), tr("Cauese"), tr("Corrective")});
    QHeaderView *header = table->horizontalHeader();
    header->setSectionResizeMode(LabelColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(CodeColumn, QHeaderView::Fixed);
    table->setColumnWidth(CodeColumn, header->defaultSectionSize());
    for (int column = CodeColumn + 1; column < ColumnCount; ++column)
        header->setSectionResizeMode(column, QHeaderView::Stretch);
    for (int record = 0; record < FaultHistoryRecords; ++record) {
        // Record 3 starts at row 6. Only this first row gets items, and the span below stretches
        // each cell over both rows.
        const int row = record * RowsPerRecord;
        const QString label = record == 0 ? tr("Last Fault") : tr("Historical Fault ") + QString::number(record);
        table->setItem(row, LabelColumn, centredItem(label));
        for (int column = CodeColumn; column < ColumnCount; ++column)
            table->setItem(row, column, centredItem(QString()));
        for (int column = 0; column < ColumnCount; ++column)
            table->setSpan(row, column, RowsPerRecord, 1);
    }
    groupLayout->addWidget(table);
    auto *pageLayout = new QHBoxLayout(this);
    pageLayout->addWidget(group);
}

void FaultHistory::receiveFaultInformation(QList<QStringList> faultInformation)
{
    // Only stored: records already shown keep their texts until the next registers arrive.
    faultCatalogue = faultInformation;
}

void FaultHistory::showRecord(int record, const QStringList &entry)
{
    // Column 1 takes entry 0, column 2 entry 1 and so on. Missing entries become empty text, so an
    // empty list clears the record.
    for (int column = CodeColumn; column < ColumnCount; ++column)
        table->item(record * RowsPerRecord, column)->setText(entry.value(column - CodeColumn));
}

void FaultHistory::handleFaultHistorySlot(QByteArray data)
{
    // Data that gives no registers leaves the table as it is.
    const std::optional<QList<quint16>> registers = faultHistoryRegisters(data);
    if (!registers)
        return;
    QStringList codes;
    for (quint16 number : *registers)
        codes.append(faultCodeText(number));
    qDebug() << "Fault history:" << codes;
    // Record k is always register Pn-850 + k, so "Last Fault" is the newest one even when
    // the catalogue does not know it; a zero register is no fault.
    for (int record = 0; record < FaultHistoryRecords; ++record) {
        // value() gives 0 past the end of the list, so a short answer clears the remaining
        // records. It also means that codes.at(record) below is reached only for an index that
        // exists.
        const quint16 number = registers->value(record);
        if (number == 0) {
            showRecord(record, QStringList());
            continue;
        }
        const QStringList entry = findAlarmCatalogueEntry(faultCatalogue, codes.at(record));
        // A code the catalogue does not know is still shown, with the other columns left empty.
        showRecord(record, entry.isEmpty() ? QStringList{codes.at(record)} : entry);
    }
}
