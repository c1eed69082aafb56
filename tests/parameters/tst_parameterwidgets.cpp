/*
 * Checks two small widgets and the parameter dialog by building them from string rows and reading
 * back what they show, emit and report. The helpers at the top make the rows and find the dialog's
 * parts by grid position or text. Tests of the value entry then click a button and compare the
 * emitted signals, the captured message boxes and whether the dialog stays open. The shared flag
 * linkOpen decides whether a click gets as far as checking the entry. It is put back to false
 * after each test, so a test that needs the link sets it before clicking.
 */
#include "linkflags.h"
#include "dialogrecorder.h"
#include "newcombox.h"
#include "parametersettinghelper.h"
#include "resources.h"
#include "sunkenlabel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTranslator>
#include <QtTest>

namespace {

// A writable hexadecimal row of the group table: code, five marks, Value, Unit, Min,
// Max, Default, name.
QStringList plainRow()
{
    // Tests change single fields by index: 0 is the code, 1 to 5 the marks, 6 the value, 7 the
    // unit, 8 and 9 the limits, 10 the default and 11 the name. A changed order here would
    // silently redirect those edits.
    return {"Pn-002", "", "", "", "", "", "0x0012", "", "0x0000", "0x1111", "0x0000", "Display selection"};
}

// The fifth mark stays empty, so entries are checked as decimal numbers. The limits are passed as
// text because their form matters: "0.0" permits a decimal point in the entry, "0" does not.
QStringList decimalRow(const QString &min, const QString &max)
{
    return {"Pn-102", "", "", "", "", "", "10", "ms", min, max, "10", "Filter time"};
}

QGridLayout *grid(ParameterSettingHelper &dialog)
{
    return qobject_cast<QGridLayout *>(dialog.layout());
}

// Gives null for an empty cell. Column 0 is the default because the frames that span the grid
// start there.
QWidget *gridWidget(ParameterSettingHelper &dialog, int row, int column = 0)
{
    QLayoutItem *item = grid(dialog)->itemAtPosition(row, column);
    return item ? item->widget() : nullptr;
}

// The cell must hold a QLabel, as the result of the cast is used directly.
QString gridText(ParameterSettingHelper &dialog, int row, int column)
{
    return qobject_cast<QLabel *>(gridWidget(dialog, row, column))->text();
}

// The search is recursive and returns the first match, so it relies on the value field being the
// first line edit in the dialog.
QLineEdit *valueEdit(ParameterSettingHelper &dialog)
{
    return dialog.findChild<QLineEdit *>();
}

// Matches the text exactly as displayed, so a translated dialog needs the translated caption.
// Hidden buttons are found too, because findChildren ignores visibility.
QPushButton *button(ParameterSettingHelper &dialog, const QString &text)
{
    for (QPushButton *b : dialog.findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// A layout's items in order: "stretch", "gap<width>", a widget's text, or a nested
// layout's texts in brackets.
QStringList describe(QLayout *layout)
{
    QStringList items;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        // Spacers are tested first, as such an item has neither a widget nor a nested layout.
        if (QSpacerItem *spacer = item->spacerItem()) {
            // A stretch can expand horizontally and a fixed gap cannot, so only the gap is
            // reported with its width, for example "gap10".
            items.append(spacer->expandingDirections() & Qt::Horizontal
                             ? QStringLiteral("stretch")
                             : QStringLiteral("gap%1").arg(spacer->sizeHint().width()));
        } else if (auto *label = qobject_cast<QLabel *>(item->widget())) {
            items.append(label->text());
        } else if (auto *push = qobject_cast<QPushButton *>(item->widget())) {
            items.append(push->text());
        } else if (auto *edit = qobject_cast<QLineEdit *>(item->widget())) {
            // A fixed word stands in for the content, which keeps the layout comparison
            // independent of the value being edited.
            items.append(QStringLiteral("edit"));
            Q_UNUSED(edit)
        } else if (item->layout()) {
            // Nested layouts recurse. Two empty labels side by side become "[|]", which still
            // differs from a slot that is absent.
            items.append(QLatin1Char('[') + describe(item->layout()).join(QLatin1Char('|')) + QLatin1Char(']'));
        }
    }
    return items;
}

// Grid rows of the dialog's frames. The page frame starts at row 5 and spans nine rows, so it ends
// at row 13, above the button row.
constexpr int LegendRow = 2;
constexpr int ValueRow = 4;
constexpr int PageRow = 5;
constexpr int ButtonRow = 15;

} // namespace

// A function ending in _data fills a table, and Qt Test runs the test of the same name once for
// each of its rows.
class tst_ParameterWidgets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void sunkenLabelWeight_data();
    void sunkenLabelWeight();
    void digitSelectorOffersTenDigitsInsideTheLayoutMargin();
    void listSelectorIsFlush_data();
    void listSelectorIsFlush();

    void dialogFrame();
    void headerShowsTheRow_data();
    void headerShowsTheRow();
    void legendKeepsFiveSlots_data();
    void legendKeepsFiveSlots();
    void valueRowAndPageFrame();
    void unwritableRowHasNoServoWrite_data();
    void unwritableRowHasNoServoWrite();
    void writableRowButtonOrder();
    void starDefaultLeavesValueEmpty();
    void textsInSimplifiedChinese();

    void entryIsCheckedBeforeWriting_data();
    void entryIsCheckedBeforeWriting();
    void acceptedEntryIsWrittenThenShown_data();
    void acceptedEntryIsWrittenThenShown();
    void unwritableRowOnlyCloses();
    void linkDownIsReportedFirst();
    void deleteOnCloseReleasesTheDialog();
};

void tst_ParameterWidgets::initTestCase()
{
    // Runs once before the first test. The translation test later loads its file from the :/
    // resource path.
    initResources();
}

void tst_ParameterWidgets::cleanup()
{
    // Runs after each test and each data row, even when a check has failed, so an open link cannot
    // leak into the tests that expect it to be down.
    linkOpen = false;
}

void tst_ParameterWidgets::sunkenLabelWeight_data()
{
    QTest::addColumn<QString>("weightName");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<int>("weight");
    // The weight name is case sensitive: "Black" gives 95, while "black" falls back to the normal
    // weight.
    QTest::newRow("Black") << "Black" << 10 << 95;
    QTest::newRow("black") << "black" << 15 << int(QFont::Normal);
    // "NULL" is an ordinary string here and ends at the normal weight like any name that is not
    // matched.
    QTest::newRow("NULL") << "NULL" << 10 << int(QFont::Normal);
}

void tst_ParameterWidgets::sunkenLabelWeight()
{
    QFETCH(QString, weightName);
    QFETCH(int, pointSize);
    QFETCH(int, weight);
    SunkenLabel label("Pn-003", weightName, pointSize);
    QCOMPARE(label.text(), QStringLiteral("Pn-003"));
    QCOMPARE(label.font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(label.font().pointSize(), pointSize);
    QCOMPARE(label.font().weight(), weight);
    QCOMPARE(label.frameStyle(), int(QFrame::Panel | QFrame::Sunken));
    QCOMPARE(label.alignment(), Qt::AlignCenter);
    // Built without a parent, the label belongs to this scope alone.
    QVERIFY(!label.parent());
}

void tst_ParameterWidgets::digitSelectorOffersTenDigitsInsideTheLayoutMargin()
{
    // The constructor without an item list fills in the digits itself and starts at the first one.
    NewCombox selector("Ones");
    QStringList items;
    for (int i = 0; i < selector.combo->count(); ++i)
        items.append(selector.combo->itemText(i));
    QCOMPARE(items, QStringList({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    QCOMPARE(selector.combo->currentIndex(), 0);
    QCOMPARE(selector.label->text(), QStringLiteral("Ones"));
    QCOMPARE(selector.font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(selector.font().pointSize(), 10);
    // The widget's own margins are zero, so the space checked below comes from the layout.
    QCOMPARE(selector.contentsMargins(), QMargins());
    // The margin depends on the platform style, so it is asked for instead of written as a number.
    // It must be above zero, or the comparison could not tell this selector from the flush one.
    const int styleMargin = selector.style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, &selector);
    QVERIFY(styleMargin > 0);
    QCOMPARE(selector.layout()->contentsMargins().left(), styleMargin);
    QCOMPARE(selector.layout()->indexOf(selector.label), 0);
    QCOMPARE(selector.layout()->indexOf(selector.combo), 1);
    auto *row = qobject_cast<QHBoxLayout *>(selector.layout());
    // With stretch 0 for the label and 1 for the box, extra width goes to the box.
    QCOMPARE(row->stretch(0), 0);
    QCOMPARE(row->stretch(1), 1);
}

void tst_ParameterWidgets::listSelectorIsFlush_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("index");
    QTest::newRow("two items") << QStringList({"Position", "Speed"}) << 0;
    // An empty list is accepted and leaves no current item, which QComboBox reports as -1.
    QTest::newRow("empty") << QStringList() << -1;
}

void tst_ParameterWidgets::listSelectorIsFlush()
{
    QFETCH(QStringList, items);
    QFETCH(int, index);
    NewCombox selector("Mode", items);
    QStringList shown;
    for (int i = 0; i < selector.combo->count(); ++i)
        shown.append(selector.combo->itemText(i));
    QCOMPARE(shown, items);
    QCOMPARE(selector.combo->currentIndex(), index);
    // Unlike the digit selector, the variant with its own list has no layout margin.
    QCOMPARE(selector.layout()->contentsMargins(), QMargins());
    QCOMPARE(selector.combo->font().family(), QStringLiteral("Tahoma"));
}

void tst_ParameterWidgets::dialogFrame()
{
    ParameterSettingHelper dialog(plainRow(), {});
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Parameter Setting Helper"));
    // The size is compared before the dialog is shown, so it is the one set during construction.
    QCOMPARE(dialog.size(), QSize(650, 380));
    QVERIFY(!dialog.windowIcon().isNull());
    QVERIFY(!dialog.parent());
    // The style sheet selects by object name, so this name and the selector below must change
    // together or the background colour is lost.
    QCOMPARE(dialog.objectName(), QStringLiteral("widget"));
    QCOMPARE(dialog.styleSheet(), QStringLiteral("QWidget#widget{background-color: #E1ECEE;}"));
    QCOMPARE(grid(dialog)->spacing(), 2);
    QCOMPARE(grid(dialog)->contentsMargins(), QMargins());

    // Row 3 shows field 11 of the row, the parameter's name.
    auto *name = qobject_cast<QLabel *>(gridWidget(dialog, 3));
    QCOMPARE(name->text(), QStringLiteral("Display selection"));
    QCOMPARE(name->font().pointSize(), 15);
    QCOMPARE(name->font().weight(), 95);
}

void tst_ParameterWidgets::headerShowsTheRow_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("min");
    QTest::addColumn<QString>("max");
    QTest::addColumn<QString>("range");
    QTest::addColumn<QString>("width");
    // Limits of 1073741824 in either direction do not fit in 16 bits, and the row is reported as
    // 32bit.
    QTest::newRow("two registers") << "Pn-304" << "-1073741824" << "1073741824" << "-1073741824 ~ 1073741824"
                                   << "32bit";
    QTest::newRow("one register") << "Pn-003" << "0x0000" << "0x1111" << "0x0000 ~ 0x1111" << "16bit";
    // The range is always minimum, " ~ " and maximum joined, so two empty limits leave just the
    // separator with its spaces.
    QTest::newRow("no limits") << "Pn-305" << "" << "" << " ~ " << "16bit";
}

void tst_ParameterWidgets::headerShowsTheRow()
{
    QFETCH(QString, code);
    QFETCH(QString, min);
    QFETCH(QString, max);
    QFETCH(QString, range);
    QFETCH(QString, width);
    QStringList info = plainRow();
    info[0] = code;
    info[7] = "r/min";
    info[8] = min;
    info[9] = max;
    info[10] = "100";
    ParameterSettingHelper dialog(info, {});

    QStringList headers;
    QStringList values;
    // Row 0 holds the headings and row 1 the values, in the same five columns.
    for (int column = 0; column < 5; ++column) {
        headers.append(gridText(dialog, 0, column));
        values.append(gridText(dialog, 1, column));
        QCOMPARE(gridWidget(dialog, 0, column)->font().weight(), 95);
        // Among the values only the code in column 0 is heavy; the other four use the normal
        // weight.
        QCOMPARE(gridWidget(dialog, 1, column)->font().weight(), column == 0 ? 95 : int(QFont::Normal));
        QCOMPARE(gridWidget(dialog, 1, column)->font().pointSize(), 10);
    }
    QCOMPARE(headers, QStringList({"Parameter Name", "Uint", "Minimum ~ Maximum", "Default", "16/32bit"}));
    QCOMPARE(values, QStringList({code, "r/min", range, "100", width}));
}

void tst_ParameterWidgets::legendKeepsFiveSlots_data()
{
    QTest::addColumn<QStringList>("marks");
    QTest::addColumn<QStringList>("legend");
    // A slot without its mark keeps both labels, the symbol and the caption, with empty texts.
    const QString empty = QStringLiteral("[|]");
    // The first three slots are followed by a gap whether filled or not. The fourth and fifth are
    // followed by one only when empty. That gives ten items with no marks, eight with all of them
    // and nine with the volatile mark alone.
    QTest::newRow("none") << QStringList({"", "", "", "", ""})
                          << QStringList({empty, "gap10", empty, "gap10", empty, "gap10", empty, "gap10", empty,
                                          "gap10"});
    QTest::newRow("all") << QStringList({"★", "■", "●", "▲", "H"})
                         << QStringList({"[★|Read Only]", "gap10", "[■|Set When Servo OFF]", "gap10",
                                         "[●|Valid After Re-power on]", "gap10", "[▲|Volatile Parameter]",
                                         "[H|Hex data,modified by bit]"});
    QTest::newRow("volatile only") << QStringList({"", "", "", "▲", ""})
                                   << QStringList({empty, "gap10", empty, "gap10", empty, "gap10",
                                                   "[▲|Volatile Parameter]", empty, "gap10"});
}

void tst_ParameterWidgets::legendKeepsFiveSlots()
{
    QFETCH(QStringList, marks);
    QFETCH(QStringList, legend);
    QStringList info = plainRow();
    // The marks go into fields 1 to 5, right after the code.
    for (int i = 0; i < marks.size(); ++i)
        info[1 + i] = marks.at(i);
    ParameterSettingHelper dialog(info, {});

    int row, column, rowSpan, columnSpan;
    QWidget *legendFrame = gridWidget(dialog, LegendRow);
    // The position comes back through the four variables; the legend must cover all five header
    // columns.
    grid(dialog)->getItemPosition(grid(dialog)->indexOf(legendFrame), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(columnSpan, 5);
    QCOMPARE(describe(legendFrame->layout()), legend);

    for (QLabel *label : legendFrame->findChildren<QLabel *>()) {
        // Compares the whole text, so the caption beginning with "Hex" does not match. In rows
        // without these marks neither branch runs, and only the layout is checked.
        if (label->text() == "H") {
            QCOMPARE(label->font().family(), QStringLiteral("Tahoma"));
            QCOMPARE(label->font().weight(), 75);
            QCOMPARE(label->textFormat(), Qt::RichText);
            QCOMPARE(label->styleSheet(), QStringLiteral("color:#BC00F3"));
        } else if (label->text() == "★") {
            QCOMPARE(label->font().pointSize(), 15);
            QCOMPARE(label->styleSheet(), QStringLiteral("color:#008080"));
        }
    }
}

void tst_ParameterWidgets::valueRowAndPageFrame()
{
    ParameterSettingHelper dialog(plainRow(), {});
    QWidget *valueFrame = gridWidget(dialog, ValueRow);
    // Two stretches on each side keep the caption and the field centred at any dialog width.
    QCOMPARE(describe(valueFrame->layout()), QStringList({"stretch", "stretch", "Value", "edit", "stretch", "stretch"}));
    QCOMPARE(valueFrame->font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(valueEdit(dialog)->text(), QStringLiteral("0x0012"));
    QVERIFY(valueEdit(dialog)->isEnabled());

    auto *page = qobject_cast<QFrame *>(gridWidget(dialog, PageRow));
    int row, column, rowSpan, columnSpan;
    grid(dialog)->getItemPosition(grid(dialog)->indexOf(page), &row, &column, &rowSpan, &columnSpan);
    // Row 5, column 0, nine rows high and five columns wide.
    QCOMPARE(QList<int>({row, column, rowSpan, columnSpan}), QList<int>({5, 0, 9, 5}));
    QCOMPARE(page->frameStyle(), int(QFrame::Panel | QFrame::Sunken));
    QCOMPARE(page->font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(page->font().pointSize(), 10);
    // A layout would also count as a child object, so the frame has neither widgets nor a layout
    // for this row.
    QVERIFY(page->children().isEmpty());
    QVERIFY(gridWidget(dialog, ButtonRow));
}

void tst_ParameterWidgets::unwritableRowHasNoServoWrite_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    // Either of two things makes a row unwritable: the star in the first mark field, or the name
    // "Reserved" in field 11.
    QTest::newRow("read-only") << 1 << "★";
    QTest::newRow("reserved") << 11 << "Reserved";
}

void tst_ParameterWidgets::unwritableRowHasNoServoWrite()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    QStringList info = plainRow();
    info[field] = text;
    ParameterSettingHelper dialog(info, {});
    QVERIFY(!valueEdit(dialog)->isEnabled());
    // The dialog is never shown here, so isVisible() would be false for any button. isHidden()
    // tells a button that was hidden on purpose from one merely waiting for its dialog.
    QVERIFY(button(dialog, "Write to Servo")->isHidden());
    // The hidden button is left out of the row's layout below, yet it still belongs to the dialog
    // and does not become a window of its own.
    QCOMPARE(button(dialog, "Write to Servo")->window(), &dialog);
    QCOMPARE(describe(gridWidget(dialog, ButtonRow)->layout()),
             QStringList({"stretch", "stretch", "Cancel", "gap20", "OK", "stretch", "stretch"}));
}

void tst_ParameterWidgets::writableRowButtonOrder()
{
    ParameterSettingHelper dialog(plainRow(), {});
    // A writable row has three stretches in front, and the fixed gap moves from between Cancel and
    // OK to between OK and the servo button.
    QCOMPARE(describe(gridWidget(dialog, ButtonRow)->layout()),
             QStringList({"stretch", "stretch", "stretch", "Cancel", "OK", "gap20", "Write to Servo", "stretch",
                          "stretch"}));
    QVERIFY(!button(dialog, "Write to Servo")->isHidden());
    // The tooltips name the two targets: OK writes to RAM and the other button to EEPROM. The
    // write signal carries the same choice as a bool.
    QCOMPARE(button(dialog, "OK")->toolTip(), QStringLiteral("Write RAM"));
    QCOMPARE(button(dialog, "Write to Servo")->toolTip(), QStringLiteral("Write EEPROM"));
    QCOMPARE(button(dialog, "Cancel")->toolTip(), QString());
    QCOMPARE(button(dialog, "OK")->font().family(), QStringLiteral("Tahoma"));
}

void tst_ParameterWidgets::starDefaultLeavesValueEmpty()
{
    QStringList info = plainRow();
    // A "*" as default suppresses the current value: field 6 still holds "0x0012", but the edit
    // starts empty. It stays enabled, and the header shows the "*" unchanged.
    info[10] = "*";
    ParameterSettingHelper dialog(info, {});
    QCOMPARE(valueEdit(dialog)->text(), QString());
    QVERIFY(valueEdit(dialog)->isEnabled());
    QCOMPARE(gridText(dialog, 1, 3), QStringLiteral("*"));
}

void tst_ParameterWidgets::textsInSimplifiedChinese()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/lan/kt_zh_CN.qm")));
    // The translator is installed only while the dialog is constructed. The checks run after its
    // removal, so they depend on the texts having been set in the constructor.
    QCoreApplication::installTranslator(&translator);
    QStringList info = plainRow();
    // The Chinese word for "Reserved" must make the row unwritable too, as the last two checks
    // show.
    info[11] = "保留";
    ParameterSettingHelper dialog(info, {});
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(dialog.windowTitle(), QStringLiteral("参数设置助手"));
    QCOMPARE(gridText(dialog, 0, 1), QStringLiteral("单位"));
    QVERIFY(button(dialog, "确定"));
    QVERIFY(button(dialog, "取消"));
    QCOMPARE(button(dialog, "发送到伺服")->toolTip(), QStringLiteral("写EEPROM"));
    QVERIFY(button(dialog, "发送到伺服")->isHidden());
    QVERIFY(!valueEdit(dialog)->isEnabled());
}

void tst_ParameterWidgets::entryIsCheckedBeforeWriting_data()
{
    QTest::addColumn<QStringList>("info");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("icon");
    const int plain = QMessageBox::NoIcon;
    const int critical = QMessageBox::Critical;
    const QString inputError = QStringLiteral("Paramter Value Input Error!");
    QStringList hexRow = plainRow();
    // The fifth mark switches the entry check to hexadecimal. The limits 0x0001 and 0x0022 leave
    // room for a value on either side.
    hexRow[5] = "H";
    hexRow[8] = "0x0001";
    hexRow[9] = "0x0022";
    QTest::newRow("hex without prefix") << hexRow << "12" << inputError << critical;
    // Five digits are one too many. The value is also above the maximum, but the format is judged
    // first, so the input error is reported and not the range.
    QTest::newRow("hex too long") << hexRow << "0x12345" << inputError << critical;
    QTest::newRow("hex digit") << hexRow << "0x1G" << inputError << critical;
    // 0x0030 is 48 and the maximum 0x0022 is 34. The message shows the limit without its 0x
    // prefix.
    QTest::newRow("hex above") << hexRow << "0x0030" << "Input value execteeds the range!\n \nMax:0022" << plain;
    QTest::newRow("hex below") << hexRow << "0x0000" << "Input value execteeds the range!\n \nMin:0001" << plain;
    const QStringList whole = decimalRow("0", "100");
    // The limits have no decimal point, so 5.0 is refused although it lies between 0 and 100.
    QTest::newRow("fraction") << whole << "5.0" << inputError << critical;
    QTest::newRow("trailing point") << whole << "5." << inputError << critical;
    QTest::newRow("exponent") << whole << "1e3" << inputError << critical;
    // An empty entry is a format error; it is not read as 0, which would be in range.
    QTest::newRow("empty") << whole << "" << inputError << critical;
    QTest::newRow("above") << whole << "150" << "Input value execteeds the range!\n \nMax:100" << plain;
    QTest::newRow("below") << whole << "-5" << "Input value execteeds the range!\n \nMin:0" << plain;
    // 2147483648 is one more than a signed 32-bit integer can hold. It is below the maximum, so
    // the input error comes from the size of the number and not from the range check.
    QTest::newRow("beyond 32 bits") << decimalRow("0", "9999999999") << "2147483648" << inputError << critical;
    // Limits with one decimal place allow one in the entry; 5.25 has two.
    QTest::newRow("decimals") << decimalRow("0.0", "100.0") << "5.25" << inputError << critical;
    // Empty limits count as 0, so 5 is above the maximum. A limit that is not a number is treated
    // the same way in the next row.
    QTest::newRow("no limits read as 0") << decimalRow("", "") << "5" << "Input value execteeds the range!\n \nMax:0"
                                         << plain;
    QTest::newRow("word max read as 0") << decimalRow("-1", "abc") << "3" << "Input value execteeds the range!\n \nMax:0"
                               << plain;
}

void tst_ParameterWidgets::entryIsCheckedBeforeWriting()
{
    QFETCH(QStringList, info);
    QFETCH(QString, value);
    QFETCH(QString, message);
    QFETCH(int, icon);
    // Without the link the click would stop at the connection message and never reach the entry
    // check.
    linkOpen = true;
    ParameterSettingHelper dialog(info, {});
    dialog.show();
    valueEdit(dialog)->setText(value);
    QSignalSpy writes(&dialog, &ParameterSettingHelper::writeDataToServo);
    QSignalSpy shows(&dialog, &ParameterSettingHelper::setParamValue);
    // Must exist before the click so that the box opened by it is captured.
    DialogRecorder boxes;
    button(dialog, "OK")->click();

    // One message only: checking stops at the first failure.
    QCOMPARE(boxes.messages.size(), 1);
    QCOMPARE(boxes.messages.at(0).text, message);
    QCOMPARE(int(boxes.messages.at(0).icon), icon);
    QCOMPARE(boxes.messages.at(0).title, QString());
    QCOMPARE(boxes.messages.at(0).buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(writes.count(), 0);
    QCOMPARE(shows.count(), 0);
    // A refused entry leaves the dialog open with the typed text intact, so the user can correct
    // it.
    QVERIFY(dialog.isVisible());
    QCOMPARE(valueEdit(dialog)->text(), value);
}

void tst_ParameterWidgets::acceptedEntryIsWrittenThenShown_data()
{
    QTest::addColumn<QStringList>("info");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("toRam");
    QTest::addColumn<QString>("shown");
    QStringList hexRow = plainRow();
    hexRow[5] = "H";
    // The prefix alone passes, with no digit after it, and is shown as typed.
    QTest::newRow("hex prefix only") << hexRow << "0x" << true << "0x";
    QTest::newRow("hex upper prefix") << hexRow << "0X12" << false << "0X12";
    // 0x0A3f is 2623, below the maximum 0x1111, which is 4369. Mixed case is accepted and kept.
    QTest::newRow("hex mixed digits") << hexRow << "0x0A3f" << true << "0x0A3f";
    // The hexadecimal mark is empty in this row, yet the entry with the prefix is accepted and
    // shown unchanged.
    QTest::newRow("hex limits count 0") << QStringList({"Pn-003", "", "", "", "", "", "0x0005", "", "0x0001",
                                                        "0x1000", "0x0000", "Display selection"})
                                        << "0x0005" << true << "0x0005";
    const QStringList tenths = decimalRow("0.0", "100.0");
    // The shown text takes the decimal places of the limits, so 5 becomes 5.0.
    QTest::newRow("point added") << tenths << "5" << true << "5.0";
    // The same entry is shown differently by target: the plus sign is dropped for RAM and kept for
    // EEPROM.
    QTest::newRow("plus dropped in RAM") << tenths << "+5" << true << "5.0";
    QTest::newRow("plus kept in EEPROM") << tenths << "+5" << false << "+5.0";
    QTest::newRow("minus zero") << decimalRow("-10", "10") << "-0" << true << "0";
    QTest::newRow("minus kept") << decimalRow("-10", "10") << "-1" << true << "-1";
}

void tst_ParameterWidgets::acceptedEntryIsWrittenThenShown()
{
    QFETCH(QStringList, info);
    QFETCH(QString, value);
    QFETCH(bool, toRam);
    QFETCH(QString, shown);
    linkOpen = true;
    ParameterSettingHelper dialog(info, {});
    dialog.show();
    valueEdit(dialog)->setText(value);
    QStringList order;
    // Both handlers append to one list, which records the order between the two signals; separate
    // spies could not show it.
    connect(&dialog, &ParameterSettingHelper::writeDataToServo, this, [&] { order.append("write"); });
    connect(&dialog, &ParameterSettingHelper::setParamValue, this, [&] { order.append("show"); });
    QSignalSpy writes(&dialog, &ParameterSettingHelper::writeDataToServo);
    QSignalSpy shows(&dialog, &ParameterSettingHelper::setParamValue);
    button(dialog, toRam ? "OK" : "Write to Servo")->click();

    // This also proves that each signal came exactly once, so the indexed reads below have an
    // entry to look at.
    QCOMPARE(order, QStringList({"write", "show"}));
    // The signal carries the text as typed, not as shown. For "point added" it is Pn-102, an empty
    // mark, 5, ms, 0.0 and 100.0, while the shown text is 5.0.
    QCOMPARE(writes.at(0).at(0).toStringList(), QStringList({info[0], info[5], value, info[7], info[8], info[9]}));
    QCOMPARE(writes.at(0).at(1).toBool(), toRam);
    QCOMPARE(shows.at(0).at(0).toString(), shown);
    QCOMPARE(shows.at(0).at(1).toBool(), toRam);
    QVERIFY(!dialog.isVisible());
}

void tst_ParameterWidgets::unwritableRowOnlyCloses()
{
    QStringList info = plainRow();
    info[1] = "★";
    ParameterSettingHelper dialog(info, {});
    dialog.show();
    QSignalSpy writes(&dialog, &ParameterSettingHelper::writeDataToServo);
    DialogRecorder boxes;
    // The link is down here, yet no message appears: for an unwritable row OK just closes the
    // dialog, without reaching the connection check.
    button(dialog, "OK")->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(writes.count(), 0);
    QVERIFY(boxes.messages.isEmpty());
}

void tst_ParameterWidgets::linkDownIsReportedFirst()
{
    QStringList info = plainRow();
    info[5] = "H";
    ParameterSettingHelper dialog(info, {});
    dialog.show();
    // The text is no valid hexadecimal entry, but the single message is about the connection, so
    // the link is checked before the value.
    valueEdit(dialog)->setText("not a value");
    QSignalSpy writes(&dialog, &ParameterSettingHelper::writeDataToServo);
    DialogRecorder boxes;
    button(dialog, "Write to Servo")->click();
    QCOMPARE(boxes.messages.size(), 1);
    QCOMPARE(boxes.messages.at(0).text, QStringLiteral("Fail to connect to the device via USB!"));
    QCOMPARE(boxes.messages.at(0).icon, QMessageBox::NoIcon);
    QCOMPARE(writes.count(), 0);
    QVERIFY(dialog.isVisible());
}

void tst_ParameterWidgets::deleteOnCloseReleasesTheDialog()
{
    linkOpen = true;
    // Allocated on the heap because the dialog deletes itself on closing. The QPointer becomes
    // null when that happens.
    QPointer<ParameterSettingHelper> dialog = new ParameterSettingHelper(decimalRow("0", "100"), {});
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    QSignalSpy shows(dialog.data(), &ParameterSettingHelper::setParamValue);
    // The value 10 from the row is within 0 to 100, so the click writes, shows and closes.
    button(*dialog, "OK")->click();
    QCOMPARE(shows.count(), 1);
    // Deletion on close is deferred to the event loop, which this macro keeps running while it
    // waits, for up to 30 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), 30000);
}

// Creates the QApplication that widgets need. The .moc include has to follow because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(tst_ParameterWidgets)
#include "tst_parameterwidgets.moc"
