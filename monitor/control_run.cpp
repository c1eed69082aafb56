/*
 * Builds a page for choosing the control method, editing the settings of each method on its own
 * tab and switching the servo, and reports what the user does by signals. User changes go from a
 * widget through a slot to one signal, while values read back arrive in handleReadFinishSlot and
 * are shown with the widgets' signals blocked, so that showing a value never sends it out again.
 * The method box and the tabs mirror each other in the same way. Text fields are known by a fixed
 * index from 0 to 9, which building, editing and reading back must all use alike.
 */
#include "control_run.h"

#include "comboroom.h"
#include "controlfields.h"
#include "userdialogs.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int ServoButtonSize = 45;
constexpr int TabMinimumSize = 100;
constexpr int TabMargin = 5;
constexpr int TabSpacing = 2;
// The first number that is no input: 0 to 15 can enable the servo, and 16 or a negative number
// means that none is chosen.
constexpr int NoServoEnableInput = 16;
constexpr int LowSpeedTerminal = 0;
constexpr int HighSpeedTerminal = 1;

// The order is that of the method box's items and of the tabs, so one index serves both and also
// selects the case when settings are read back.
enum Method { PositionMethod, SpeedMethod, TorqueMethod, MethodCount };

const char StartPicture[] = ":/pic/pic/start.png";
const char StopPicture[] = ":/pic/pic/stop.png";

using FormRows = QList<QPair<QString, QWidget *>>;

// A tab of captioned settings, one row each.
QWidget *formPage(const FormRows &rows)
{
    // The grid is installed on the page at once, so each label and widget added to it becomes the
    // page's child and is deleted with it.
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(TabMargin, TabMargin, TabMargin, TabMargin);
    grid->setSpacing(TabSpacing);
    for (int row = 0; row < rows.size(); ++row) {
        grid->addWidget(new QLabel(rows.at(row).first), row, 0);
        grid->addWidget(rows.at(row).second, row, 1);
    }
    return page;
}

} // namespace

Control_Run::Control_Run(QWidget *parent)
    : QWidget(parent)
{
    initWidget();
}

QComboBox *Control_Run::settingCombo(int which) const
{
    // The place in this list is the number callers pass: the four position settings first, then
    // the speed source, the torque source and the speed limit source. Number 7 gives null, which
    // is what ends the loops that count upwards from 0.
    const QPointer<QComboBox> combos[] = {positionSource, pulseShape, inputTerminal, pulseWidth,
                                          speedSource, torqueSource, speedLimitSource};
    return which >= 0 && which < int(std::size(combos)) ? combos[which].data() : nullptr;
}

QComboBox *Control_Run::createCombo(const QStringList &items)
{
    auto *combo = new QComboBox;
    combo->addItems(items);
    return combo;
}

QLineEdit *Control_Run::createField(int index, const QString &text)
{
    auto *edit = new QLineEdit(text);
    // LineEditChangedSlot finds a field by its place here and showField writes to it by the same
    // index: 0 to 2 are on the position tab, 3 to 6 on the speed tab and 7 to 9 on the torque tab.
    fields[index] = edit;
    return edit;
}

QWidget *Control_Run::createPositionTab()
{
    positionSource = createCombo({tr("0:Pulse command"), tr("1:Internal number given"),
                                  tr("2:Internal multi-segment position command")});
    pulseShape = createCombo({tr("0:Pulse+Direction"), tr("1:Foward/Reverse pulse"), tr("2:Orthogonal pulse")});
    inputTerminal = createCombo({tr("0:Low speed input terminal"), tr("1:High speed input terminal")});
    // Starts with the low speed list because the terminal box above starts on its first item, the
    // low speed terminal.
    pulseWidth = createCombo(lowSpeedWidths);
    return formPage({
        {tr("Source of position command"), positionSource},
        {tr("Pulse command shape"), pulseShape},
        {tr("Pulse command input terminal selection"), inputTerminal},
        {tr("External pulse minimum pulse width"), pulseWidth},
        {tr("Internal position command set value"), createField(0, QStringLiteral("10000"))},
        {tr("Electronic gear-numerator1"), createField(1, QStringLiteral("131072"))},
        {tr("Electronic gear-denominator"), createField(2, QStringLiteral("10000"))},
    });
}

QWidget *Control_Run::createSpeedTab()
{
    speedSource = createCombo({tr("0:External analog inout(V_REF)"), tr("1:Internal digtal given"),
                               tr("2:Internal multi-speed")});
    return formPage({
        {tr("Source of speed command"), speedSource},
        {tr("Internal speed command set value"), createField(3, QStringLiteral("100.0"))},
        {tr("Speed command accelerates time"), createField(4, QStringLiteral("100"))},
        {tr("Speed command decelerates time"), createField(5, QStringLiteral("100"))},
        {tr("Maximum speed limit"), createField(6, QStringLiteral("5000.0"))},
    });
}

QWidget *Control_Run::createTorqueTab()
{
    torqueSource = createCombo({tr("0:External analog input(T_REF)"), tr("1:Internal digital given"),
                                tr("2:Internal multi-torque")});
    speedLimitSource = createCombo({tr("0:Internal positive and negative speed limit"),
                                    tr("1:Analog input V_REF for control"),
                                    tr("2:Select the first or second speed limit input with DI function")});
    return formPage({
        {tr("Source of torque command"), torqueSource},
        {tr("Internal torque command set value"), createField(7, QStringLiteral("100"))},
        {tr("Torque mode speed limit source"), speedLimitSource},
        {tr("Torque control forward speed limit value"), createField(8, QStringLiteral("3000.0"))},
        {tr("Torque control reverse speed limit value"), createField(9, QStringLiteral("3000.0"))},
    });
}

void Control_Run::initWidget()
{
    // Both lists must be filled before createPositionTab, which takes its first items from the low
    // speed one. They have five entries each, so an index valid in one is valid in the other.
    lowSpeedWidths = QStringList{QStringLiteral("0:600ns(830K)"), QStringLiteral("1:2.4us(208K)"),
                                 QStringLiteral("2:4.8us(104K)"), QStringLiteral("3:9.6us(52K)"), tr("4:No filtering")};
    highSpeedWidths = QStringList{QStringLiteral("0:150ns(3.33M)"), QStringLiteral("1:600ns(0.83M)"),
                                  QStringLiteral("2:1.2us(416K)"), QStringLiteral("3:2.4us(208K)"), tr("4:No filtering")};

    auto *pageLayout = new QVBoxLayout(this);
    auto *group = new QGroupBox(tr("Control and Run"));
    pageLayout->addWidget(group);
    auto *grid = new QGridLayout(group);

    auto *topRow = new QHBoxLayout;
    methodBox = createCombo({tr("0:Position Mode"), tr("1:Speed Mode"), tr("2:Torque Mode")});
    readBtn = new QPushButton(tr("Read"));
    enableButton = new QPushButton;
    // Being checkable, the button flips its own state on a click, and clicked carries the new
    // state to EnableBtnclickedSlot.
    enableButton->setCheckable(true);
    enableButton->setIcon(QIcon(QLatin1String(StartPicture)));
    enableButton->setIconSize(QSize(ServoButtonSize, ServoButtonSize));
    enableButton->setFixedSize(ServoButtonSize, ServoButtonSize);
    enableButton->setStyleSheet(QStringLiteral("border-radius:22px;"));
    // Stays disabled until DIDOsourceChangedSlot is called with 1.
    enableButton->setEnabled(false);
    topRow->addWidget(new QLabel(tr("Control Method:")));
    topRow->addWidget(methodBox);
    topRow->addWidget(readBtn);
    topRow->addStretch();
    topRow->addWidget(enableButton);
    grid->addLayout(topRow, 0, 0);

    tabs = new QTabWidget;
    tabs->addTab(createPositionTab(), tr("Position Mode"));
    tabs->addTab(createSpeedTab(), tr("Speed Mode"));
    tabs->addTab(createTorqueTab(), tr("Torque Mode"));
    fitTabs();
    grid->addWidget(tabs, 1, 0);

    // Connected once items and texts are in place, so building sends nothing.
    connect(enableButton, &QPushButton::clicked, this, &Control_Run::EnableBtnclickedSlot);
    connect(methodBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &Control_Run::methodComboBoxChangedSlot);
    connect(readBtn, &QPushButton::clicked, this, &Control_Run::readBtnclickedSlot);
    for (QComboBox *combo : {positionSource.data(), pulseShape.data(), inputTerminal.data(), pulseWidth.data()})
        connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this, &Control_Run::positionComboBoxChangedSlot);
    for (QComboBox *combo : {speedSource.data(), torqueSource.data(), speedLimitSource.data()})
        connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this, &Control_Run::otherComboBoxChangedSlot);
    for (const QPointer<QLineEdit> &edit : fields) {
        connect(edit, &QLineEdit::textChanged, this, &Control_Run::LineEditChangedSlot);
        connect(edit, &QLineEdit::editingFinished, this, &Control_Run::LineEditeditingFinishSlot);
    }
    connect(tabs, &QTabWidget::currentChanged, this, &Control_Run::methodtabChangedSlot);
    // Connected after the slots above, so a user's change is reported first and the tabs are
    // fitted afterwards. The loop ends at the null that settingCombo gives past its last entry.
    for (int which = 0; settingCombo(which); ++which)
        connect(settingCombo(which), qOverload<int>(&QComboBox::currentIndexChanged), this, &Control_Run::fitTabs);
}

// The tabs are never so small that a caption or a setting's current item is cut, whatever
// the font; a setting may narrow to its current item when room is short.
void Control_Run::fitTabs()
{
    // A change event can come before the tabs are built.
    if (!tabs)
        return;
    for (int which = 0;; ++which) {
        QComboBox *combo = settingCombo(which);
        if (!combo)
            break;
        fitComboToCurrentItem(combo);
    }
    tabs->setMinimumSize(tabs->minimumSizeHint().expandedTo(QSize(TabMinimumSize, TabMinimumSize)));
}

void Control_Run::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The style counts as well as the font, because it sets the frames and arrows around the text.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitTabs();
}

void Control_Run::showIndex(QComboBox *combo, int index)
{
    if (!combo)
        return;
    {
        const QSignalBlocker quiet(combo);
        // An index the combo does not have leaves it without a current item rather than on a wrong
        // one: with three items, 2 is shown as it is, while 3 or -1 gives -1.
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    }
    // The blocked signal would have called this, so it is called by hand.
    fitTabs();
}

void Control_Run::methodComboBoxChangedSlot(int index)
{
    if (tabs) {
        // Without this the tabs would report the change to methodtabChangedSlot and the method
        // would be sent twice.
        const QSignalBlocker quiet(tabs);
        tabs->setCurrentIndex(index);
    }
    emit methodComboBoxchangedSignal(index);
}

void Control_Run::methodtabChangedSlot(int index)
{
    // showIndex keeps the box silent, so the signal below is the only one for this change.
    showIndex(methodBox, index);
    emit methodComboBoxchangedSignal(index);
}

void Control_Run::showWidthList(int terminal)
{
    if (!pulseWidth)
        return;
    const QSignalBlocker quiet(pulseWidth);
    // The choice is kept by number, not by text: item 1 is 2.4us in the low speed list and 600ns
    // in the high speed one. Refilling an empty box selects its first item, so the noted index has
    // to be set again, even when it was -1.
    const int noted = pulseWidth->currentIndex();
    pulseWidth->clear();
    pulseWidth->addItems(terminal == HighSpeedTerminal ? highSpeedWidths : lowSpeedWidths);
    pulseWidth->setCurrentIndex(noted);
    fitTabs();
}

void Control_Run::positionComboBoxChangedSlot(int index)
{
    // sender() tells which of the four boxes changed, so this slot has to be reached through their
    // signals. The width list is swapped before the settings are gathered below, and as it keeps
    // its index silently, one change of terminal still gives one signal.
    if (sender() == inputTerminal && (index == LowSpeedTerminal || index == HighSpeedTerminal))
        showWidthList(index);
    if (!positionSource || !pulseShape || !inputTerminal || !pulseWidth)
        return;
    // A combo without an item would lend its -1 to the next digit up.
    for (QComboBox *combo : {positionSource.data(), pulseShape.data(), inputTerminal.data(), pulseWidth.data()}) {
        if (combo->currentIndex() < 0)
            return;
    }
    // The four settings share one value, so a change to one of them sends all four as they now
    // stand.
    emit Pn300ComboBoxChangedSignal(composePn300(pulseWidth->currentIndex(), inputTerminal->currentIndex(),
                                                 pulseShape->currentIndex(), positionSource->currentIndex()));
}

void Control_Run::otherComboBoxChangedSlot(int index)
{
    const QObject *from = sender();
    // The receiver gets 0 for the speed source, 1 for the torque source and 2 for the speed limit
    // source; another sender gives -1 and nothing is sent.
    const int which = from == speedSource ? 0 : from == torqueSource ? 1 : from == speedLimitSource ? 2 : -1;
    if (which >= 0)
        emit otherComboBoxChangedSignal(which, index);
}

void Control_Run::LineEditChangedSlot(const QString &LineStr)
{
    const QObject *from = sender();
    for (int index = 0; index < FieldCount; ++index) {
        if (fields.at(index) && fields.at(index) == from) {
            // Each change of text overwrites the note of the last one, and nothing is sent yet. A
            // text that gives no value is noted as not fitting, with 0 only as a filler that
            // LineEditeditingFinishSlot does not send.
            editPending = true;
            editedField = index;
            const std::optional<int> value = typedFieldValue(index, LineStr);
            editFits = value.has_value();
            editedValue = value.value_or(0);
            return;
        }
    }
}

void Control_Run::LineEditeditingFinishSlot()
{
    // editingFinished also comes when a field is left untouched, and again on leaving it after
    // Return. The flag is set by a change of text and cleared here, so an edit is sent at most
    // once.
    if (!editPending)
        return;
    editPending = false;
    if (editFits)
        emit LineEditChangedSignal(editedField, editedValue);
}

void Control_Run::showServo(bool on)
{
    // The picture shows what a click would do next: stop while the servo is on, start while it is
    // off.
    enableButton->setIcon(QIcon(QLatin1String(on ? StopPicture : StartPicture)));
}

void Control_Run::EnableBtnclickedSlot(bool status)
{
    if (servoEnableInput < 0 || servoEnableInput >= NoServoEnableInput) {
        {
            const QSignalBlocker quiet(enableButton);
            // The click has already flipped the button, so a refused one has to be undone here;
            // the picture was not changed yet.
            enableButton->setChecked(false);
        }
        UserDialogs::show(UserDialogs::okBox(QMessageBox::NoIcon, this, QString(),
                                             tr("Failed to enable the servo \nPlease select a DI to Enabled Servo")));
        return;
    }
    showServo(status);
    emit BtnEnableSignal(servoEnableInput, status);
}

void Control_Run::readBtnclickedSlot()
{
    // handleReadFinishSlot enables the button again, which keeps a second read from being asked
    // for while one is under way.
    readBtn->setEnabled(false);
    emit readBtnclickedSignal();
}

void Control_Run::DIDOsourceChangedSlot(int index)
{
    enableButton->setEnabled(index == 1);
}

void Control_Run::DIEnableSlot(bool status)
{
    {
        const QSignalBlocker quiet(enableButton);
        // Shows a state that came from elsewhere; BtnEnableSignal is emitted only from the click
        // slot, so it does not go out from here.
        enableButton->setChecked(status);
    }
    showServo(status);
}

void Control_Run::DIEnableNumSlot(int num)
{
    servoEnableInput = num;
}

void Control_Run::showField(int index, const QString &hex)
{
    QLineEdit *edit = fields.at(index);
    if (!edit)
        return;
    // Otherwise LineEditChangedSlot would take the value read for one the user typed, and send it
    // when the field is next left.
    const QSignalBlocker quiet(edit);
    edit->setText(readFieldText(index, hex));
}

void Control_Run::handleReadFinishSlot(int index, QStringList paraList)
{
    // An index that is no method leaves the box without an item, the tabs where they were and the
    // settings as they are, yet the read button is still enabled at the end.
    showIndex(methodBox, index);
    if (tabs && index >= 0 && index < MethodCount) {
        const QSignalBlocker quiet(tabs);
        tabs->setCurrentIndex(index);
    }
    auto entry = [&paraList](int position) -> std::optional<QString> {
        // A list shorter than the method needs is allowed: each setting without an entry keeps
        // what it shows.
        if (position < paraList.size())
            return paraList.at(position);
        return std::nullopt;
    };
    // The first number is the place in the list read, the second the field's index; the two differ
    // because each method's list starts again at 0.
    auto fill = [&](int position, int fieldIndex) {
        if (const auto hex = entry(position))
            showField(fieldIndex, *hex);
    };
    auto choose = [&](int position, QComboBox *combo) {
        if (const auto hex = entry(position))
            showIndex(combo, decimalDigitsValue(*hex));
    };
    switch (index) {
    case PositionMethod:
        if (const auto hex = entry(0)) {
            const Pn300Settings pn300 = splitPn300(decimalDigitsValue(*hex));
            showIndex(positionSource, pn300.positionSource);
            showIndex(pulseShape, pn300.pulseShape);
            showIndex(inputTerminal, pn300.inputTerminal);
            // The terminal was set silently, so positionComboBoxChangedSlot does not swap the
            // width list and it is done here. For another terminal number the present list stays.
            if (pn300.inputTerminal == LowSpeedTerminal || pn300.inputTerminal == HighSpeedTerminal)
                showWidthList(pn300.inputTerminal);
            showIndex(pulseWidth, pn300.pulseWidth);
        }
        fill(1, 0);
        fill(2, 1);
        fill(3, 2);
        break;
    case SpeedMethod:
        choose(0, speedSource);
        for (int position = 1; position <= 4; ++position)
            fill(position, position + 2);
        break;
    case TorqueMethod:
        choose(0, torqueSource);
        fill(1, 7);
        // The speed limit source sits between the text fields in the list, so the entries after it
        // are one further on: entry 3 goes to field 8 and entry 4 to field 9.
        choose(2, speedLimitSource);
        fill(3, 8);
        fill(4, 9);
        break;
    default:
        break;
    }
    if (readBtn)
        readBtn->setEnabled(true);
}
