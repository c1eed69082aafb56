/*
 * Lets the user assign a function to each digital input and output and force terminals on or off.
 * Combo boxes and buttons report through signals, with the forced terminals kept as one bit mask
 * per side. Data from the drive takes the opposite path: it updates the widgets with their signals
 * blocked, so showing a value does not send it out again. The input whose function is the servo
 * enable ties this page to the servo button, through its row number and its forced state.
 */
#include "io_control.h"

#include "comboroom.h"
#include "didocatalogue.h"
#include "cataloguewarning.h"
#include "monitorvalues.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int GridColumns = 6;
constexpr int ComboPointSize = 9;
// Compared with a combo's current index, so it is a position in the input function list.
constexpr int ServoEnableFunction = 1; // "SON"
// One past the last input row, so it can never be taken for a real input.
constexpr int NoServoEnableInput = 16;
const QSize ButtonSize(24, 22);
const QSize ButtonIconSize(22, 22);

// Without a slash after the colon: looked up from the resource root.
const char OnPicture[] = ":pic/pic/on.png";
const char OffPicture[] = ":pic/pic/off.png";

// Items keep the list's order, so a combo index equals the position that functionPosition returns;
// the number in front, as in "1:", is that same index.
QStringList functionItems(const QList<QStringList> &functions)
{
    QStringList items;
    for (int i = 0; i < functions.size(); ++i)
        items.append(QString::number(i) + QLatin1Char(':') + functions.at(i).value(2));
    return items;
}

// Finds which row's widget sent a signal, or -1. Empty pointers are skipped first, as otherwise a
// null sender would match one of them.
template <typename Widget>
int rowOf(const std::array<QPointer<Widget>, io_control::Terminals> &widgets, const QObject *sender)
{
    for (int row = 0; row < io_control::Terminals; ++row) {
        if (widgets.at(row) && widgets.at(row) == sender)
            return row;
    }
    return -1;
}

} // namespace

io_control::io_control(QWidget *parent)
    : QWidget(parent)
{
    // The lists must be loaded before the widgets are built, since the combos are filled from
    // them. If reading fails they stay empty, and so do the function combos.
    readXml();
    initWidget();
}

io_control::~io_control() = default;

void io_control::readXml()
{
    DiDoRows rows;
    if (!readDiDoFunctions(this, "io_control", &rows))
        return;
    diFunctionList = rows.inputs;
    doFunctionList = rows.outputs;
}

QComboBox *io_control::createCombo(const QStringList &items)
{
    auto *combo = new QComboBox;
    QFont font = QApplication::font();
    font.setPointSize(ComboPointSize);
    combo->setFont(font);
    combo->addItems(items);
    return combo;
}

QPushButton *io_control::createForcingButton()
{
    auto *button = new QPushButton;
    button->setCheckable(true);
    button->setFixedSize(ButtonSize);
    button->setIconSize(ButtonIconSize);
    button->setStyleSheet(QStringLiteral("border-radius: 5px;"));
    button->setIcon(QIcon(QLatin1String(OffPicture)));
    // Stays disabled until ComboBoxChangedSlot sees source 1 chosen for its side.
    button->setEnabled(false);
    return button;
}

void io_control::initWidget()
{
    auto *pageLayout = new QVBoxLayout(this);
    auto *outerGroup = new QGroupBox(tr("I/O Control"));
    pageLayout->addWidget(outerGroup);
    auto *outerLayout = new QHBoxLayout(outerGroup);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outerLayout->addWidget(scroll);
    auto *inner = new QGroupBox;
    auto *grid = new QGridLayout(inner);
    for (int column = 0; column < GridColumns; ++column)
        grid->setColumnStretch(column, 1);
    // Empty cells on the right keep the controls in the left half.
    for (int column = 3; column < GridColumns; ++column)
        grid->addWidget(new QWidget, 0, column);

    diSource = createCombo({tr("0:External hardware terminal control"), tr("1:Auxiliary input control")});
    doSource = createCombo({tr("0:Internal program control"), tr("1:Auxiliary output control")});
    const QStringList diItems = functionItems(diFunctionList);
    const QStringList doItems = functionItems(doFunctionList);
    // Both sides share this code. Inputs have their heading in grid row 0 and terminals in rows 1
    // to 16; outputs start at row 17 with terminals in rows 18 to 33.
    for (int side = 0; side < 2; ++side) {
        const bool output = side == 1;
        const int top = output ? Terminals + 1 : 0;
        grid->addWidget(new QLabel(output ? tr("DO control") : tr("DI control")), top, 0);
        grid->addWidget(output ? doSource : diSource, top, 1, 1, 2);
        for (int row = 0; row < Terminals; ++row) {
            auto *label = new QLabel(QLatin1String(output ? "DO" : "DI") + QString::number(row + 1));
            label->setAlignment(Qt::AlignCenter);
            QComboBox *combo = createCombo(output ? doItems : diItems);
            combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
            QPushButton *button = createForcingButton();
            (output ? doFunctions : diFunctions)[row] = combo;
            (output ? doButtons : diButtons)[row] = button;
            grid->addWidget(label, top + 1 + row, 0);
            grid->addWidget(combo, top + 1 + row, 1);
            grid->addWidget(button, top + 1 + row, 2, Qt::AlignCenter);
            // clicked reports the user's press and is not raised by setChecked, so states set from
            // code do not come back through these slots.
            connect(button, &QPushButton::clicked, this, output ? &io_control::DOBtnclickedSlot : &io_control::DIBtnclickedSlot);
        }
    }
    scroll->setWidget(inner);
    scroll->adjustSize();
    rowsScroll = scroll;
    fitRows();

    // Connected once every item is in place, so building sends nothing.
    QList<QComboBox *> combos{diSource, doSource};
    for (int row = 0; row < Terminals; ++row)
        combos << diFunctions.at(row) << doFunctions.at(row);
    for (QComboBox *combo : combos) {
        connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this, &io_control::ComboBoxChangedSlot);
        // A user's choice can change the width the row needs, so it refits the rows as well as
        // being reported.
        connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this, &io_control::fitRows);
    }
}

// Short of room a function combo narrows to its current item; the rows, which scroll only
// up and down, are never narrower than that.
void io_control::fitRows()
{
    for (int row = 0; row < Terminals; ++row) {
        fitComboToCurrentItem(diFunctions.at(row));
        fitComboToCurrentItem(doFunctions.at(row));
    }
    // The horizontal scroll bar is switched off, so anything wider than the viewport would be out
    // of reach. The minimum is therefore the content's own minimum width plus both frame edges and
    // the vertical scroll bar.
    if (rowsScroll && rowsScroll->widget())
        rowsScroll->setMinimumWidth(rowsScroll->widget()->minimumSizeHint().width() + 2 * rowsScroll->frameWidth()
                                    + rowsScroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, rowsScroll));
}

void io_control::handleio_DIDOFuncSlot(QByteArray data, int address)
{
    const std::optional<TerminalRow> terminal = terminalRowOf(address);
    if (!terminal)
        return;
    QComboBox *combo = terminal->output ? doFunctions.at(terminal->row) : diFunctions.at(terminal->row);
    if (!combo)
        return;
    const int index = functionPosition(terminal->output ? doFunctionList : diFunctionList, functionKey(data));
    // The drive's own assignment is shown, never written back; the rows are fitted again
    // only when it changed, not on every poll.
    if (combo->currentIndex() != index) {
        // With the signals blocked, neither ComboBoxChangedSlot nor the connected fitRows runs,
        // which is why fitRows is called by hand below.
        const QSignalBlocker quiet(combo);
        combo->setCurrentIndex(index);
        fitRows();
    }
    // Waiting for the last input means that a pass over the inputs in row order ends in one search
    // that sees all sixteen assignments, instead of one search per input.
    if (!terminal->output && terminal->row == Terminals - 1)
        searchServoEnable();
}

void io_control::searchServoEnable()
{
    // The lowest row wins when several inputs have the function. With none, 16 is sent, so the
    // receiver always gets an answer.
    for (int row = 0; row < Terminals; ++row) {
        if (diFunctions.at(row) && diFunctions.at(row)->currentIndex() == ServoEnableFunction) {
            emit DIEnableNumSignal(row);
            return;
        }
    }
    emit DIEnableNumSignal(NoServoEnableInput);
}

// Keeps icon and mask in step. With rows 0 and 3 on the mask is 1 + 8 = 9; switching row 0 off
// leaves 8. The button's checked state is left to the caller, since a click has already changed
// it.
void io_control::showForcing(QPushButton *button, int *mask, int row, bool on)
{
    button->setIcon(QIcon(QLatin1String(on ? OnPicture : OffPicture)));
    if (on)
        *mask |= 1 << row;
    else
        *mask &= ~(1 << row);
}

void io_control::DIBtnclickedSlot(bool status)
{
    const int row = rowOf(diButtons, sender());
    if (row < 0)
        return;
    showForcing(diButtons.at(row), &diMask, row, status);
    // Forcing the servo input by hand also reports its new state, before the whole mask goes out.
    if (diFunctions.at(row) && diFunctions.at(row)->currentIndex() == ServoEnableFunction)
        emit DIEnableSignal(status);
    emit DIBtnclickedSignal(diMask);
}

void io_control::DOBtnclickedSlot(bool status)
{
    const int row = rowOf(doButtons, sender());
    if (row < 0)
        return;
    showForcing(doButtons.at(row), &doMask, row, status);
    emit DOBtnclickedSignal(doMask);
}

void io_control::handleBtnEnableSlot(int index, bool status)
{
    // Only the sixteen inputs exist; any other row asks for nothing.
    if (index < 0 || index >= Terminals || !diButtons.at(index))
        return;
    QPushButton *button = diButtons.at(index);
    // Does for a request from outside what a click does, but without DIEnableSignal, so the
    // request is not echoed to whoever listens to that signal.
    showForcing(button, &diMask, index, status);
    {
        const QSignalBlocker quiet(button);
        button->setChecked(status);
    }
    emit DIBtnclickedSignal(diMask);
}

// Takes over a mask from outside: 5 switches rows 0 and 2 on and the others off. Unlike the click
// slots it does not emit DIBtnclickedSignal, so the mask just received is not sent out again. Bits
// above the sixteen rows are ignored.
void io_control::showInputForcing(int mask)
{
    for (int row = 0; row < Terminals; ++row) {
        QPushButton *button = diButtons.at(row);
        if (!button)
            continue;
        const bool on = (mask & (1 << row)) != 0;
        showForcing(button, &diMask, row, on);
        const QSignalBlocker quiet(button);
        button->setChecked(on);
    }
    // The servo button shows the first input that enables the servo, as it is found.
    for (int row = 0; row < Terminals; ++row) {
        // When no input has the servo function the loop ends without a signal, and listeners keep
        // their last state.
        if (diFunctions.at(row) && diFunctions.at(row)->currentIndex() == ServoEnableFunction) {
            emit DIEnableSignal((mask & (1 << row)) != 0);
            return;
        }
    }
}

void io_control::ComboBoxChangedSlot(int index)
{
    const QObject *from = sender();
    // The null test keeps a direct call, which has no sender, from being taken for a source combo
    // that no longer exists.
    if (from && (from == diSource || from == doSource)) {
        const bool output = from == doSource;
        for (const QPointer<QPushButton> &button : output ? doButtons : diButtons) {
            // Forcing by button is possible only with the auxiliary source, index 1; the hardware
            // or program source disables the buttons.
            if (button)
                button->setEnabled(index == 1);
        }
        if (output)
            emit DOsourceChangedSignal(index);
        else
            emit DIsourceChangedSignal(index);
        return;
    }
    // The remaining senders are function combos. Inputs are searched first, and a sender found on
    // neither side emits nothing.
    const int diRow = rowOf(diFunctions, from);
    if (diRow >= 0) {
        emit DIfunctionChangedSignal(diRow, index);
        return;
    }
    const int doRow = rowOf(doFunctions, from);
    if (doRow >= 0)
        emit DOfunctionChangedSignal(doRow, index);
}
