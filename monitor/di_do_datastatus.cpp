/*
 * Shows two read-only tables, one for inputs and one for outputs, with a row per terminal giving
 * its name, symbol, function and a coloured state dot. The constructor builds both tables with
 * placeholder texts and then loads the function lists. After that, incoming data drives the page:
 * the register address selects the table or row, the status slot recolours dots and the function
 * slot looks up texts in the loaded lists. Nothing is sent back from here.
 */
#include "di_do_datastatus.h"

#include "didocatalogue.h"
#include "cataloguewarning.h"
#include "monitortable.h"
#include "monitorvalues.h"

#include <QEvent>
#include <QGroupBox>
#include <QScrollBar>
#include <algorithm>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int ColumnCount = 4;
constexpr int NameColumn = 0;
constexpr int SymbolColumn = 1;
constexpr int FunctionColumn = 2;
constexpr int StatusColumn = 3;
constexpr int NameColumnWidth = 60;
constexpr int SymbolColumnWidth = 60;
constexpr int StatusColumnWidth = 80;
constexpr int RowHeight = 18;
constexpr int GroupSpacing = 15;
constexpr int DotPointSize = 11;

const char ActiveColour[] = "#00FF00";
const char InactiveColour[] = "#969696";

} // namespace

DI_DO_DataStatus::DI_DO_DataStatus(QWidget *parent)
    : QWidget(parent)
{
    pageLayout = new QVBoxLayout(this);
    auto *diGroup = new QGroupBox(tr("Data Input"));
    auto *diLayout = new QVBoxLayout(diGroup);
    diTable = createTable(QStringLiteral("DI"), false);
    diLayout->addWidget(diTable);
    auto *doGroup = new QGroupBox(tr("Data Output"));
    auto *doLayout = new QVBoxLayout(doGroup);
    doTable = createTable(QStringLiteral("DO"), true);
    doLayout->addWidget(doTable);
    // Fitted only after createTable has set the header labels, as the width is measured from them.
    fitTable(diTable);
    fitTable(doTable);
    pageLayout->addWidget(diGroup);
    pageLayout->addSpacing(GroupSpacing);
    pageLayout->addWidget(doGroup);
    readXml();
}

void DI_DO_DataStatus::changeEvent(QEvent *event)
{
    // A new font or style alters the header's size hints, so the minimum widths are worked out
    // again after the base class has handled the event.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        fitTable(diTable);
        fitTable(doTable);
    }
}

// A table never so narrow that its stretching column cuts its header text.
void DI_DO_DataStatus::fitTable(QTableWidget *table)
{
    // The table pointers start as null, so an event that comes before the tables are built is
    // ignored.
    if (!table)
        return;
    const QHeaderView *header = table->horizontalHeader();
    // Room for the frame on both sides and for a vertical scroll bar, counted even while the bar
    // is hidden.
    int width = 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width();
    // The status column counts with its fixed width; each other column needs its header's size
    // hint, but at least the header's minimum section size.
    for (int column = 0; column < ColumnCount; ++column)
        width += column == StatusColumn ? StatusColumnWidth : std::max(header->sectionSizeHint(column), header->minimumSectionSize());
    table->setMinimumWidth(width);
}

QTableWidget *DI_DO_DataStatus::createTable(const QString &terminalPrefix, bool output)
{
    QTableWidget *table = readOnlyTable(TerminalCount, ColumnCount);
    table->setWindowFlags(table->windowFlags() | Qt::FramelessWindowHint);
    // The rows are lower than the style's smallest section.
    table->verticalHeader()->setMinimumSectionSize(RowHeight);
    table->setHorizontalHeaderLabels({tr("Sequence"), tr("Symbol"), tr("Function Description"), tr("Status")});
    QHeaderView *header = table->horizontalHeader();
    // The two narrow columns keep their width unless a wider font would cut their texts.
    header->setMinimumSectionSize(std::min(NameColumnWidth, SymbolColumnWidth));
    header->setSectionResizeMode(NameColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(SymbolColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(FunctionColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(StatusColumn, QHeaderView::Fixed);
    table->setColumnWidth(StatusColumn, StatusColumnWidth);

    const QFont dotFont(QStringLiteral("黑体"), DotPointSize);
    const QFont outputFont(QStringLiteral("微软雅黑"));
    // Every cell gets its item here. The two data slots call item() without a null check and rely
    // on that.
    for (int row = 0; row < TerminalCount; ++row) {
        table->setRowHeight(row, RowHeight);
        const QString texts[] = {terminalPrefix + QString::number(row + 1), tr("Null "), tr("NO fuction")};
        for (int column = NameColumn; column <= FunctionColumn; ++column) {
            QTableWidgetItem *item = centredItem(texts[column]);
            if (output)
                item->setFont(outputFont);
            table->setItem(row, column, item);
        }
        // The dot's text stays the same; only its foreground colour tells the state, and it starts
        // as inactive.
        QTableWidgetItem *dot = centredItem(tr("●"));
        dot->setForeground(QColor(QLatin1String(InactiveColour)));
        dot->setFont(dotFont);
        table->setItem(row, StatusColumn, dot);
    }
    return table;
}

void DI_DO_DataStatus::readXml()
{
    // Read into a local first, so a failed read leaves both member lists empty and the tables with
    // their placeholder texts.
    DiDoRows rows;
    if (!readDiDoFunctions(this, "DI_DO_DataStatus", &rows))
        return;
    diFunctions = rows.inputs;
    doFunctions = rows.outputs;
}

void DI_DO_DataStatus::handleDIDOStatusSlot(QByteArray data, int address)
{
    // The address alone decides which table the data belongs to; any other address is ignored.
    QTableWidget *table = address == MonitorRegister::InputStates    ? diTable
                          : address == MonitorRegister::OutputStates ? doTable
                                                                     : nullptr;
    if (!table)
        return;
    // The loop follows the number of flags returned, so an empty list leaves the dots as they
    // were.
    const QList<bool> flags = terminalFlags(data, table->rowCount());
    for (int row = 0; row < flags.size(); ++row)
        table->item(row, StatusColumn)->setForeground(QColor(QLatin1String(flags.at(row) ? ActiveColour : InactiveColour)));
}

void DI_DO_DataStatus::handleDIDOFunctionSlot(QByteArray data, int address)
{
    // An address that belongs to no terminal changes nothing; otherwise the result tells both the
    // side and the row.
    const std::optional<TerminalRow> terminal = terminalRowOf(address);
    if (!terminal)
        return;
    const QList<QStringList> &functions = terminal->output ? doFunctions : diFunctions;
    QTableWidget *table = terminal->output ? doTable : diTable;
    // value() gives an empty entry for a position outside the list, and then an empty string for
    // each text. An unknown function, or a list that was never loaded, therefore clears both cells
    // instead of failing.
    const QStringList entry = functions.value(functionPosition(functions, functionKey(data)));
    table->item(terminal->row, SymbolColumn)->setText(entry.value(1));
    table->item(terminal->row, FunctionColumn)->setText(entry.value(2));
}
