/*
 * Makes the widgets, rows and tables of a trial-run window and checks what is typed into them. The
 * functions keep no state: each works on what it is handed, and the widgets and layouts it makes
 * have no parent, so the caller has to place them. Both tables come from one template with
 * read-only text columns and an editable value column, which later helpers read, empty or write by
 * row. inputAccepted judges a typed text and rangeAccepted a number, and each shows a box when it
 * refuses.
 */
#include "trialrunbuilders.h"

#include "indicationlable.h"

#include "trialrunlook.h"
#include "trialrunvalues.h"
#include "userdialogs.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

using TrialRunLook::ValueColumn;

namespace {

// Fixed pixel sizes: they do not grow with the window or the font.
constexpr int RowHeight = 20;
constexpr int StepLeftMargin = 100;
constexpr int StepLabelToGroup = 50;
constexpr int RunTypeSpacing = 50;

// Only `parameter` is translated; `range` and `unit` are shown as written, so they look the same
// in every language.
struct TableRow
{
    const char *parameter;
    const char *range;
    const char *unit;
};

// QT_TRANSLATE_NOOP only marks the names; fillTable looks them up at run time, so both must name
// the same context. The place in the array is the row number callers of showDriveValue and
// valueColumnTexts work with, so moving a line moves its values too.
const TableRow JogRows[] = {
    {QT_TRANSLATE_NOOP("TrialRun", "JOG speed value"), "0.0~6000.0", "0.1RPM"},
    {QT_TRANSLATE_NOOP("TrialRun", "JOG acceleration time"), "0~60000", "1MS"},
    {QT_TRANSLATE_NOOP("TrialRun", "JOG deceleration time"), "0~60000", "1MS"},
    {QT_TRANSLATE_NOOP("TrialRun", "JOG torque limit"), "0~300", "1%"},
};

const TableRow OperationRows[] = {
    {QT_TRANSLATE_NOOP("TrialRun", "Moving Distance"), "0~2147483647", "PUU"},
    {QT_TRANSLATE_NOOP("TrialRun", "Maximum running Speed"), "0.0~6000.0", "0.1RPM"},
    {QT_TRANSLATE_NOOP("TrialRun", "Acceleration Time"), "0~60000", "1MS"},
    {QT_TRANSLATE_NOOP("TrialRun", "Wait Time"), "0~3600000", "1ms"},
    {QT_TRANSLATE_NOOP("TrialRun", "Overload protection gain"), "50~300", "1%"},
    {QT_TRANSLATE_NOOP("TrialRun", "Overspeed protection threshold"), "1.0~3.0", "0.1"},
    {QT_TRANSLATE_NOOP("TrialRun", "Position deviation excessive threshold"), "0~13107200", "PULSE"},
};

// N is deduced from the array, so the row count follows the data: four for JogRows, seven for
// OperationRows. Filling a table again replaces its items, value cells included, so texts still
// needed must be read first.
template <int N>
void fillTable(QTableWidget *table, const TableRow (&rows)[N])
{
    table->setRowCount(N);
    table->setColumnCount(4);
    table->setHorizontalHeaderLabels({QCoreApplication::translate("TrialRun", "Parameters"),
                                      QCoreApplication::translate("TrialRun", "Range"),
                                      QCoreApplication::translate("TrialRun", "Uint"),
                                      QCoreApplication::translate("TrialRun", "Value")});
    table->verticalHeader()->hide();
    table->setShowGrid(true);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    for (QHeaderView *header : {table->horizontalHeader(), table->verticalHeader()}) {
        header->setSectionsClickable(false);
        header->setSectionsMovable(false);
    }
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int row = 0; row < N; ++row) {
        const QString texts[] = {QCoreApplication::translate("TrialRun", rows[row].parameter),
                                 QString::fromLatin1(rows[row].range), QString::fromLatin1(rows[row].unit)};
        // `texts` has three entries, so ValueColumn must not exceed 3.
        for (int column = 0; column < ValueColumn; ++column) {
            auto *item = new QTableWidgetItem(texts[column]);
            // With the flag gone these cells stay read-only whichever edit triggers
            // editOnlyValueColumn sets.
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            if (column > 0)
                item->setTextAlignment(Qt::AlignCenter);
            table->setItem(row, column, item);
        }
        auto *value = new QTableWidgetItem;
        value->setTextAlignment(Qt::AlignCenter);
        table->setItem(row, ValueColumn, value);
        table->setRowHeight(row, RowHeight);
    }
    // Lines up with the first column's cells, the only ones not centred.
    if (QTableWidgetItem *header = table->horizontalHeaderItem(0))
        header->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

} // namespace

QLabel *stepLabel(const QString &text, const char *style)
{
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QLatin1String(style));
    return label;
}

QPushButton *imageButton(QSize size, const char *style)
{
    auto *button = new QPushButton;
    // Without focus the space key cannot press the button, and a click leaves the keyboard focus
    // where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFlat(true);
    button->setFixedSize(size);
    button->setStyleSheet(QLatin1String(style));
    return button;
}

QPushButton *textButton(const QString &text)
{
    auto *button = new QPushButton(text);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Measures the text as it is now, so text, font and style must be set before the call. With a
// width of 100 and a margin of 6 there is room for 88: a text 90 wide makes the button as wide as
// its size hint, while the height stays as given.
void fixTextButtonSize(QPushButton *button, QSize size)
{
    const int room = size.width() - 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    const bool fits = button->fontMetrics().horizontalAdvance(button->text()) <= room;
    button->setFixedSize(fits ? size : QSize(button->sizeHint().width(), size.height()));
}

QHBoxLayout *tightRow(std::initializer_list<QWidget *> widgets)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    for (QWidget *widget : widgets)
        row->addWidget(widget);
    return row;
}

QHBoxLayout *stepRow(QLabel *label, QGroupBox *group)
{
    // The stretches give the label 15 of 21 parts of the height and keep it centred; across the
    // row the label column and the group share the width 1 to 15.
    auto *labelColumn = new QVBoxLayout;
    labelColumn->addStretch(3);
    labelColumn->addWidget(label, 15);
    labelColumn->addStretch(3);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(StepLeftMargin, 0, 0, 0);
    row->addLayout(labelColumn, 1);
    row->addSpacing(StepLabelToGroup);
    row->addWidget(group, 15);
    return row;
}

QHBoxLayout *runTypeRow(QRadioButton *once, QRadioButton *continuous)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(once);
    // Two stretches here against one at each end: of 200 spare pixels, 50 go to each side and 100
    // between the buttons, on top of the fixed spacing.
    row->addStretch();
    row->addStretch();
    row->addSpacing(RunTypeSpacing);
    row->addWidget(continuous);
    row->addStretch();
    return row;
}

void fillJogTable(QTableWidget *table)
{
    fillTable(table, JogRows);
}

void fillOperationTable(QTableWidget *table)
{
    fillTable(table, OperationRows);
}

void editOnlyValueColumn(QTableWidget *table, int clickedColumn)
{
    // Edit triggers belong to the whole table, not to a cell, so this has to run on each click. In
    // a table of four columns a click on column 3 allows editing, one on column 0 turns it off.
    table->setEditTriggers(clickedColumn == table->columnCount() - 1
                               ? QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                               : QAbstractItemView::NoEditTriggers);
}

// Signals stay on here, unlike in showDriveValue: the table reports the changed cells, and a
// caller that does not want that has to block them.
void emptyValueColumn(QTableWidget *table)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        if (QTableWidgetItem *item = table->item(row, ValueColumn))
            item->setText(QString());
    }
}

void clearRunTypeChoice(QRadioButton *once, QRadioButton *continuous)
{
    for (QRadioButton *radio : {once, continuous}) {
        // Losing the checkable state also loses the check, so the button comes back selectable but
        // unchecked.
        radio->setCheckable(false);
        radio->update();
        radio->setCheckable(true);
    }
}

void showPositionMarker(IndicationLable *indicator, int position, int forwardLimit, int rollbackLimit)
{
    indicator->position = position;
    indicator->forwardLimit = forwardLimit;
    indicator->rollbackLimit = rollbackLimit;
    // Added as doubles because the sum of two int limits can exceed an int, and so can the
    // absolute value of the lowest int. Limits of 5000 and -3000 give 8000.
    indicator->range = std::abs(static_cast<double>(forwardLimit)) + std::abs(static_cast<double>(rollbackLimit));
    indicator->update();
}

QStringList valueColumnTexts(const QTableWidget *table)
{
    QStringList values;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *item = table->item(row, ValueColumn);
        // A missing cell still adds an entry, so that an index in the list stays equal to its row.
        values.append(item ? item->text() : QString());
    }
    return values;
}

void showDriveValue(QTableWidget *table, int row, const QString &text)
{
    // Blocks only the table's own signals, until the function returns; the model still tells the
    // view, so the new text is painted. A row outside the table has no item and changes nothing.
    const QSignalBlocker blocker(table);
    if (QTableWidgetItem *item = table->item(row, ValueColumn))
        item->setText(text);
}

bool inputAccepted(const QString &range, const QString &text)
{
    if (inputTextAccepted(range, text))
        return true;
    UserDialogs::show(UserDialogs::okBox(QMessageBox::Critical, nullptr, QString(), QCoreApplication::translate("TrialRun", "Paramter Value Input Error!")));
    return false;
}

bool rangeAccepted(const QString &range, double value)
{
    // The box names the one limit that was crossed; a refusal other than AboveMaximum is told as
    // the minimum.
    const ValueCheck check = checkRange(range, value);
    if (!check.refused())
        return true;
    const QString text = check.result == ValueCheck::AboveMaximum
                             ? QCoreApplication::translate("TrialRun", "Input value execteeds the range!\n \nMax:%1")
                             : QCoreApplication::translate("TrialRun", "Input value execteeds the range!\n \nMin:%1");
    UserDialogs::show(UserDialogs::notice(text.arg(check.limit)));
    return false;
}
