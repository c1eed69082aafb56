/*
 * Shows one parameter row in a dialog, lets the user change its value and passes the result on
 * through two signals. The constructor turns the row's texts into labels, a value field, a digit
 * page and buttons. The value field is the state that everything shares: the selectors of the
 * digit page rewrite its text through NewComboxcurrentIndexChanged, and both write buttons read it
 * back through submitValue. Nothing is written from here directly; whoever is connected to
 * writeDataToServo and setParamValue does the writing and shows the new value.
 */
#include "parametersettinghelper.h"

#include "grouptable.h"
#include "linkflags.h"
#include "parametercodes.h"
#include "settingpagebuilder.h"
#include "settingpages.h"
#include "sunkenlabel.h"
#include "userdialogs.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Positions of the row texts in paramInfo: the code, then the row's cells.
namespace RowText {
constexpr int Code = 0;
constexpr int Hexadecimal = GroupTable::paramInfoIndex(GroupTable::Hex);
constexpr int Value = GroupTable::paramInfoIndex(GroupTable::Value);
constexpr int Unit = GroupTable::paramInfoIndex(GroupTable::Unit);
constexpr int Min = GroupTable::paramInfoIndex(GroupTable::Min);
constexpr int Max = GroupTable::paramInfoIndex(GroupTable::Max);
constexpr int Default = GroupTable::paramInfoIndex(GroupTable::Default);
} // namespace RowText

constexpr int GridColumns = 5;
constexpr int HeaderPointSize = 10;
constexpr int NamePointSize = 15;
constexpr int SymbolPointSize = 15;
constexpr int HexSymbolWeight = 75;
constexpr int LegendGap = 10;
constexpr int ButtonGap = 20;
constexpr int PageRow = 5;
// Counted from PageRow, the page covers grid rows 5 to 13. A larger span must stay clear of
// ButtonRow, which is 15.
constexpr int PageRowSpan = 9;
constexpr int ButtonRow = 15;
constexpr int DialogWidth = 650;
constexpr int DialogHeight = 380;
const QString BlackWeight = QStringLiteral("Black");
const QString NormalWeight = QStringLiteral("NULL");
const QString NoDefaultMark = QStringLiteral("*");

// The dialog's own captions of the attribute marks, in mark order.
struct MarkCaption {
    // Source text only: the macro marks it for translation, and tr() looks it up when the legend
    // is built, so the table itself does not depend on the language.
    const char *caption;
    // Matters only for a mark that is shown; an empty slot is followed by the gap in either case.
    bool gapWhenShown;
};

const MarkCaption MarkCaptions[GroupTable::MarkCount] = {
    {QT_TRANSLATE_NOOP("ParameterSettingHelper", "Read Only"), true},
    {QT_TRANSLATE_NOOP("ParameterSettingHelper", "Set When Servo OFF"), true},
    {QT_TRANSLATE_NOOP("ParameterSettingHelper", "Valid After Re-power on"), true},
    {QT_TRANSLATE_NOOP("ParameterSettingHelper", "Volatile Parameter"), false},
    {QT_TRANSLATE_NOOP("ParameterSettingHelper", "Hex data,modified by bit"), false},
};

// A non-numeric limit, such as a hexadecimal one, counts as 0.
double decimalLimit(const QString &text)
{
    return text.toDouble();
}

// Input errors come in a critical box; range messages in the plain notice.
void showValueRefusal(const ValueCheck &check)
{
    switch (check.result) {
    case ValueCheck::Accepted:
        break;
    case ValueCheck::Unreadable:
        UserDialogs::show(UserDialogs::okBox(QMessageBox::Critical, nullptr, QString(),
                                                 ParameterSettingHelper::tr("Paramter Value Input Error!")));
        break;
    case ValueCheck::AboveMaximum:
        UserDialogs::show(UserDialogs::notice(
            ParameterSettingHelper::tr("Input value execteeds the range!\n \nMax:%1").arg(check.limit)));
        break;
    case ValueCheck::BelowMinimum:
        UserDialogs::show(UserDialogs::notice(
            ParameterSettingHelper::tr("Input value execteeds the range!\n \nMin:%1").arg(check.limit)));
        break;
    }
}

QHBoxLayout *flatRow(QWidget *owner)
{
    auto *row = new QHBoxLayout(owner);
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

void addStretches(QHBoxLayout *row, int count)
{
    for (int i = 0; i < count; ++i)
        row->addStretch();
}

} // namespace

// Fills one grid from top to bottom: headers in row 0, their values in row 1, the attribute marks,
// the name, the value field, the digit page and the buttons. The texts are fetched with value(),
// which gives an empty string for a missing entry, so a short list leaves labels empty instead of
// failing. In the class, paramCode must stay declared before registers, because members are
// initialised in declaration order and the register count is looked up from the code.
ParameterSettingHelper::ParameterSettingHelper(QStringList paramInfo, QStringList detailInfo,
                                               const QString &diDoCatalogueStem)
    : QDialog(nullptr),
      paramInfo(paramInfo),
      detailInfo(detailInfo),
      valueEdit(new QLineEdit),
      bitFrame(nullptr),
      dialogFont(QStringLiteral("Tahoma"), 10),
      maxValue(decimalLimit(paramInfo.value(RowText::Max))),
      minValue(decimalLimit(paramInfo.value(RowText::Min))),
      paramCode(paramInfo.value(RowText::Code)),
      registers(registerCount(paramCode, readDoubleAddressList(QString::fromLatin1(ParameterDoubleAddressPath)))),
      diDoStem(diDoCatalogueStem)
{
    setWindowIcon(QIcon(QStringLiteral(":/pic/pic/logo.ico")));
    setWindowTitle(tr("Parameter Setting Helper"));
    // The style sheet below selects by this object name, so its background rule applies to the
    // dialog itself and not to every widget inside it. Changing one without the other loses the
    // colour.
    setObjectName(QStringLiteral("widget"));
    setStyleSheet(QStringLiteral("QWidget#widget{background-color: #E1ECEE;}"));

    auto *grid = new QGridLayout(this);
    grid->setSpacing(2);
    grid->setContentsMargins(0, 0, 0, 0);

    const QString range = paramInfo.value(RowText::Min) + QStringLiteral(" ~ ") + paramInfo.value(RowText::Max);
    // Two registers are shown as "32bit", any other count as "16bit".
    const bool doubleWord = registers == 2;
    const QString headers[GridColumns] = {tr("Parameter Name"), tr("Uint"), tr("Minimum ~ Maximum"), tr("Default"),
                                          tr("16/32bit")};
    const QString values[GridColumns] = {paramCode, paramInfo.value(RowText::Unit), range,
                                         paramInfo.value(RowText::Default), doubleWord ? tr("32bit") : tr("16bit")};
    for (int column = 0; column < GridColumns; ++column) {
        grid->addWidget(new SunkenLabel(headers[column], BlackWeight, HeaderPointSize), 0, column);
        grid->addWidget(new SunkenLabel(values[column], column == 0 ? BlackWeight : NormalWeight, HeaderPointSize),
                        1, column);
    }

    auto *legendFrame = new QFrame;
    auto *legend = new QHBoxLayout(legendFrame);
    for (int mark = 0; mark < GroupTable::MarkCount; ++mark) {
        const MarkCaption &entry = MarkCaptions[mark];
        const QString symbolText = GroupTable::markText(mark);
        // The table stores a mark's symbol in the cell when the attribute is set and an empty text
        // when it is not, so comparing with the symbol tells whether the attribute applies.
        const bool shown = paramInfo.value(GroupTable::paramInfoIndex(mark)) == symbolText;
        auto *slotRow = new QHBoxLayout;
        legend->addLayout(slotRow);
        slotRow->setContentsMargins(0, 0, 0, 0);
        slotRow->setSpacing(0);
        if (shown) {
            auto *symbol = new QLabel(symbolText);
            symbol->setStyleSheet(GroupTable::markStyleSheet(mark));
            QFont symbolFont;
            symbolFont.setPointSize(SymbolPointSize);
            if (mark == GroupTable::Hex) {
                symbolFont = QFont(QStringLiteral("Tahoma"), SymbolPointSize, HexSymbolWeight);
                symbol->setTextFormat(Qt::RichText);
            }
            symbol->setFont(symbolFont);
            slotRow->addWidget(symbol, 0);
            slotRow->addWidget(new SunkenLabel(tr(entry.caption), NormalWeight, HeaderPointSize), 1);
        } else {
            // Empty slots keep the other marks in their places.
            slotRow->addWidget(new QLabel, 0);
            slotRow->addWidget(new QLabel, 1);
        }
        if (entry.gapWhenShown || !shown)
            legend->addSpacing(LegendGap);
    }
    grid->addWidget(legendFrame, 2, 0, 1, GridColumns);

    // The name is the last entry of the row's texts, so it is taken from the end of the list and
    // not by a fixed position.
    grid->addWidget(new SunkenLabel(paramInfo.value(paramInfo.size() - 1), BlackWeight, NamePointSize), 3, 0, 1,
                    GridColumns);

    auto *valueFrame = new QFrame;
    valueFrame->setFont(dialogFont);
    QHBoxLayout *valueRow = flatRow(valueFrame);
    addStretches(valueRow, 2);
    valueRow->addWidget(new QLabel(tr("Value")));
    valueRow->addWidget(valueEdit);
    addStretches(valueRow, 2);
    // A parameter whose default is "*" starts with an empty field instead of its current value.
    // The first selector change then starts from the neutral text.
    if (paramInfo.value(RowText::Default) != NoDefaultMark)
        valueEdit->setText(paramInfo.value(RowText::Value));
    grid->addWidget(valueFrame, 4, 0, 1, GridColumns);

    // The page is built while the frame is detached, so that a page widget looked up by
    // name from the dialog is not found yet and loading the selectors changes nothing.
    bitFrame = new QFrame;
    createBitSettingPage();
    bitFrame->setFont(dialogFont);
    bitFrame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Adding the frame to the dialog's grid makes it a child of the dialog, and from here on
    // lookups by name from the dialog reach the page's widgets.
    grid->addWidget(bitFrame, PageRow, 0, PageRowSpan, GridColumns);

    auto *buttonFrame = new QFrame;
    auto *okButton = new QPushButton(tr("OK"), buttonFrame);
    okButton->setToolTip(tr("Write RAM"));
    auto *cancelButton = new QPushButton(tr("Cancel"), buttonFrame);
    auto *writeButton = new QPushButton(tr("Write to Servo"), buttonFrame);
    writeButton->setToolTip(tr("Write EEPROM"));
    for (QPushButton *button : {okButton, cancelButton, writeButton})
        button->setFont(dialogFont);
    connect(okButton, &QPushButton::clicked, this, &ParameterSettingHelper::getParamValue);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::close);
    connect(writeButton, &QPushButton::clicked, this, &ParameterSettingHelper::writeToServo);
    grid->addWidget(buttonFrame, ButtonRow, 0, 1, GridColumns);

    resize(DialogWidth, DialogHeight);

    auto *buttons = new QHBoxLayout(buttonFrame);
    // A row that cannot be edited gets a disabled field and only Cancel and OK. The write button
    // is hidden and stays out of the layout, but still belongs to buttonFrame, which deletes it.
    // Whether OK writes anything is decided separately in submitValue.
    if (!GroupTable::dialogEditsRow(paramInfo, tr("Reserved"))) {
        valueEdit->setEnabled(false);
        writeButton->hide();
        addStretches(buttons, 2);
        buttons->addWidget(cancelButton);
        buttons->addSpacing(ButtonGap);
        buttons->addWidget(okButton);
        addStretches(buttons, 2);
    } else {
        addStretches(buttons, 3);
        buttons->addWidget(cancelButton);
        buttons->addWidget(okButton);
        buttons->addSpacing(ButtonGap);
        buttons->addWidget(writeButton);
        addStretches(buttons, 2);
    }

    // Comes last, so that a warning over this dialog appears when its widgets and connections are
    // already in place.
    readDiDoInformation();
}

ParameterSettingHelper::~ParameterSettingHelper() = default;

void ParameterSettingHelper::getParamValue()
{
    // The flag reaches both signals: it selects the RAM write, and the table uses it to colour the
    // value as written to RAM.
    submitValue(true);
}

void ParameterSettingHelper::writeToServo()
{
    // False selects the EEPROM write, and the table then shows a changed value in black.
    submitValue(false);
}

void ParameterSettingHelper::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
}

// Walks the DI/DO function catalogue and keeps nothing; only a missing or unreadable
// file shows, as a warning over this dialog.
void ParameterSettingHelper::readDiDoInformation()
{
    switch (readDiDoCatalogue(diDoCataloguePath(diDoStem), diDoEntryElements())) {
    case CatalogueReadResult::Missing:
        UserDialogs::show(UserDialogs::okBox(QMessageBox::Warning, this, tr("Open Failed"), tr("File does not exist")));
        break;
    case CatalogueReadResult::Unopenable:
        UserDialogs::show(
            UserDialogs::okBox(QMessageBox::Warning, this, tr("Open Failed"), tr("Failed opening parameter XML!")));
        break;
    case CatalogueReadResult::Read:
        break;
    }
}

// Checks the link and the value text, then hands the value to the table: first the
// write, then the text to show, then the dialog closes. Any failure leaves it open.
void ParameterSettingHelper::submitValue(bool isWriteRAM)
{
    // A row that is not to be written just closes the dialog. This comes before the link check, so
    // OK works on such a row without a connection.
    if (!GroupTable::dialogWritesRow(paramInfo, tr("Reserved"))) {
        close();
        return;
    }
    // Checked before the value, so without a link the user hears only about the link; the dialog
    // stays open with the typed text.
    if (!linkOpen) {
        UserDialogs::show(UserDialogs::notice(tr("Fail to connect to the device via USB!")));
        return;
    }

    const QString value = valueEdit->text();
    const QString minText = paramInfo.value(RowText::Min);
    const QString maxText = paramInfo.value(RowText::Max);
    // The typed form is tested first, and which form is wanted depends on the parameter:
    // hexadecimal parameters need hexadecimal text, the others decimal text that suits their
    // limits.
    const bool typedForm = isHexadecimalParameter(paramInfo.value(RowText::Hexadecimal), minText, maxText)
        ? GroupTable::isTypedHexText(value)
        : GroupTable::isTypedDecimalText(value, minText, maxText);
    // These six texts, in this order, serve both the check and the write signal. They hold the
    // value exactly as typed; the tidying further down changes only what the table shows.
    const QStringList dataList = {paramCode, paramInfo.value(RowText::Hexadecimal), value,
                                  paramInfo.value(RowText::Unit), minText, maxText};
    // Text of the wrong form never reaches the range check. It counts as unreadable and brings up
    // the input error box instead of a range message.
    const ValueCheck check = typedForm ? checkSettingDialogValue(dataList, registers)
                                       : ValueCheck(ValueCheck::Unreadable);
    if (check.refused()) {
        showValueRefusal(check);
        return;
    }
    emit writeDataToServo(dataList, isWriteRAM);

    // For a RAM write the shown text loses a plus sign, and a minus sign in front of zero: "+12"
    // becomes "12" and "-0.0" becomes "0.0", while "-5" stays. An EEPROM write keeps the sign as
    // typed.
    QString display = value;
    if (isWriteRAM) {
        if (display.startsWith(QLatin1Char('+')))
            display.remove(0, 1);
        else if (display.startsWith(QLatin1Char('-')) && display.toDouble() == 0)
            display.remove(0, 1);
    }
    // When either limit has a decimal point, a whole number is shown with one too: with a minimum
    // of "0.0", a typed "12" is shown as "12.0".
    const QChar point(QLatin1Char('.'));
    if ((minText.contains(point) || maxText.contains(point)) && !display.contains(point))
        display += QStringLiteral(".0");
    emit setParamValue(display, isWriteRAM);

    close();
}

void ParameterSettingHelper::createBitSettingPage()
{
    // Uses bitFrame and valueEdit, so both must exist before this is called; the parameter code
    // decides which page is built.
    SettingPageBuilder builder(this, bitFrame, valueEdit, detailInfo, paramCode, dialogFont);
    SettingPages::build(paramInfo.value(0), builder);
}

// Works out the new value text from the present one, the name of the selector that changed and its
// new index. The field takes that text only when applySelectorEffect returns true; otherwise it
// keeps what it had.
void ParameterSettingHelper::NewComboxcurrentIndexChanged(int index)
{
    QString text = valueEdit->text();
    // An empty field has no digits to change, so the neutral text stands in for it.
    if (text.isEmpty())
        text = DigitCodedValue::neutralText();
    // The name comes from the object that sent the signal, so selectors need distinct object
    // names. When the slot is called directly there is no sender, and the name is empty.
    const QString name = sender() ? sender()->objectName() : QString();
    text = SettingPages::composedText(text, name, index);
    if (SettingPages::applySelectorEffect(this, detailInfo, name, index))
        valueEdit->setText(text);
}
