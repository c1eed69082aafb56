/*
 * Builds ParameterSettingHelper dialogs from a made-up table row and numbered detail texts, then
 * checks which page a parameter code gets and how its selectors, its notes and the value field
 * drive one another. Cases flow from the _data slots through QFETCH into a freshly built dialog,
 * and results are read back from child widgets found by type, frame style or object name. Whole
 * pages are compared as one line of text, which describePage produces by walking the frame's
 * layouts recursively. No dialog is shared between tests; the one common step is initTestCase,
 * which has to run first. Visibility checks need the dialog shown beforehand, while page
 * descriptions are taken from dialogs that were not shown.
 */
#include "newcombox.h"
#include "parametersettinghelper.h"
#include "resources.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTranslator>
#include <QtTest>

namespace {

// A hexadecimal row of the group table: code, five marks, Value, Unit, Min, Max,
// Default, name.
QStringList row(const QString &code, const QString &value)
{
    // Only the code and the value cell at position 6 vary. The "H" mark and the hexadecimal limits
    // stay the same even for cases whose value is plain decimal, such as "5".
    return {code, "", "", "", "", "H", value, "", "0x0000", "0xFFFF", "0x0000", "Setting"};
}

// Detail texts "d0", "d1", ... so that every caption, item and note names its source.
QStringList details(int count)
{
    // The number in a text equals its list position, so "d19" in an expectation means the text at
    // index 19. A count of zero gives an empty list, which one page case uses.
    QStringList texts;
    for (int k = 0; k < count; ++k)
        texts.append(QStringLiteral("d%1").arg(k));
    return texts;
}

// Returns the first line edit found in a recursive search without a name, so the value field must
// stay the first one the dialog yields. An editable combo box would bring a line edit of its own
// into this search.
QLineEdit *valueEdit(ParameterSettingHelper &dialog)
{
    return dialog.findChild<QLineEdit *>();
}

// Looks up the inner QComboBox, whose object name identifies the selector. The NewCombox around it
// may carry a different name, as "Pn-300_31" does around "Pn-300_3". The result is null for an
// unknown name, and the callers use it unchecked.
QComboBox *combo(ParameterSettingHelper &dialog, const QString &name)
{
    return dialog.findChild<QComboBox *>(name);
}

// Recognises the page area by its sunken panel style alone, so a change of that style in the
// dialog makes this return null and the page tests dereference it.
QFrame *pageFrame(ParameterSettingHelper &dialog)
{
    // The search stays at direct children so that frames inside a page cannot match.
    for (QFrame *frame : dialog.findChildren<QFrame *>(QString(), Qt::FindDirectChildrenOnly)) {
        // QLabel derives from QFrame and would turn up in this search too, so labels are ruled out
        // before the style is compared.
        if (!qobject_cast<QLabel *>(frame) && frame->frameStyle() == (QFrame::Panel | QFrame::Sunken))
            return frame;
    }
    return nullptr;
}

// Gives the texts in index order, so position k is the entry chosen by setCurrentIndex(k). A box
// without entries gives an empty list, which describeWidget has to check for.
QStringList itemTexts(QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts.append(box->itemText(i));
    return texts;
}

// 75 is QFont::Bold on the 0 to 99 weight scale. The comparison is exact, so a demi-bold or
// extra-bold font does not count as bold here.
bool isBold(const QWidget *widget)
{
    return widget->font().weight() == 75;
}

// A page in one line: layouts as V[...] or H[...] (nested ones with their margins),
// selectors as name(caption | first..last #count), notes by their text, "*" for bold,
// "~" for a widget hidden on purpose, named widgets and layouts with their names.
QString describeLayout(QLayout *layout, bool withMargins);

// The order of the casts decides the notation: selectors, labels and groups have their own forms,
// and whatever is left is treated as a plain container. A new kind of page widget needs its own
// branch before that last return.
QString describeWidget(QWidget *widget)
{
    // Children of a dialog that has not been shown report isHidden() as well. The explicit
    // show/hide attribute is set only by a direct call, so both together single out a widget that
    // was hidden by code.
    const bool hidden = widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
    QString text = hidden ? QStringLiteral("~") : QString();
    // Handled first so that a selector is written as one entry instead of being broken down into
    // its inner label and combo box.
    if (auto *selector = qobject_cast<NewCombox *>(widget)) {
        // The wrapper's own name is written only where it has one, which gives
        // "Pn-300_31/Pn-300_3(...)" for the pulse width selector.
        if (!selector->objectName().isEmpty())
            text += selector->objectName() + QLatin1Char('/');
        const QStringList items = itemTexts(selector->combo);
        // first() and last() must not be called on an empty list, hence the separate "#0". Entries
        // with empty texts still count: thirteen of them read ".. #13", which differs from having
        // no entries.
        const QString itemPart = items.isEmpty()
            ? QStringLiteral("#0")
            : QStringLiteral("%1..%2 #%3").arg(items.first(), items.last()).arg(items.size());
        // The four-argument arg() fills all places in one pass, so a percent sign in a caption or
        // an item text is not mistaken for another place marker.
        return text + QStringLiteral("%1(%2%3 | %4)")
                          .arg(selector->combo->objectName(), isBold(selector->label) ? "*" : "",
                               selector->label->text(), itemPart);
    }
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        // A named note reads "name=text", for example "Pn-B02_0=d29". The name matters because the
        // visibility tests find the note by it.
        if (!label->objectName().isEmpty())
            text += label->objectName() + QLatin1Char('=');
        return text + (isBold(label) ? "*" : "") + label->text();
    }
    // The group's layout is read without a null check, so a group box on a page must own one. Its
    // margins are left out of the text.
    if (auto *group = qobject_cast<QGroupBox *>(widget))
        return text + QStringLiteral("group(%1)").arg(group->title()) + describeLayout(group->layout(), false);
    // Any other widget must own a layout too. The note container of Pn-509 comes out as
    // "Pn-509_0:V(10,0,0,0)[d4, d5, stretch]", with the hidden mark in front when it applies.
    return text + widget->objectName() + QLatin1Char(':') + describeLayout(widget->layout(), true);
}

// Item order is layout order, so swapping two selectors on a page changes the text even if nothing
// else does.
QString describeLayout(QLayout *layout, bool withMargins)
{
    // Whatever is not a QHBoxLayout is written as V, so a grid or form layout would need a letter
    // of its own to be told apart.
    QString text = qobject_cast<QHBoxLayout *>(layout) ? QStringLiteral("H") : QStringLiteral("V");
    if (!layout->objectName().isEmpty())
        text += QLatin1Char('#') + layout->objectName();
    // Margins appear as left, top, right, bottom. The page's own layout and group layouts are
    // described without them; nested layouts and container widgets include them, which pins
    // indents such as (10,0,0,0).
    if (withMargins) {
        const QMargins m = layout->contentsMargins();
        text += QStringLiteral("(%1,%2,%3,%4)").arg(m.left()).arg(m.top()).arg(m.right()).arg(m.bottom());
    }
    QStringList parts;
    // A layout item is a spacer, a widget or a nested layout, and the three accessors return null
    // for the other kinds. The items stay owned by the layout, so nothing is deleted here.
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->spacerItem())
            parts.append(QStringLiteral("stretch"));
        else if (item->widget())
            parts.append(describeWidget(item->widget()));
        else if (item->layout())
            parts.append(describeLayout(item->layout(), true));
    }
    return text + QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// "empty" means the frame exists but has no layout, which is the expected state for codes without
// a page. A missing frame is not covered by this and would crash.
QString describePage(ParameterSettingHelper &dialog)
{
    QFrame *frame = pageFrame(dialog);
    return frame->layout() ? describeLayout(frame->layout(), false) : QStringLiteral("empty");
}

} // namespace

// QtTest runs a slot once per row of the _data slot with the same name, so the two names must
// match exactly. Slots without such a partner run once.
class tst_SettingPages : public QObject
{
    Q_OBJECT

private slots:
    // QtTest recognises this slot by its name. Renaming it would turn it into an ordinary test,
    // with the resource setup no longer guaranteed to come first.
    void initTestCase();

    // The first group covers changes made through a selector after the dialog is open.
    void selectorChoiceComposesTheValue_data();
    void selectorChoiceComposesTheValue();
    void pulseTerminalRefillsThePulseWidthSelector();
    void selectorChoiceShowsItsNotes_data();
    void selectorChoiceShowsItsNotes();

    // The second group covers what the constructor builds from the code, the value and the detail
    // texts, before any selector is touched by the test.
    void codeChoosesThePage_data();
    void codeChoosesThePage();
    void pageOpensOnTheValue_data();
    void pageOpensOnTheValue();
    void pulseWidthSelectorFollowsTheTerminalAtOpening();
    void noteStyles();
    void captionsInSimplifiedChinese();
};

void tst_SettingPages::initTestCase()
{
    initResources();
}

// Each row gives the starting text, the selector's object name, the chosen index and the text
// expected afterwards. The column types must equal those in the QFETCH lines, since QtTest checks
// them at run time.
void tst_SettingPages::selectorChoiceComposesTheValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("selector");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("composed");

    // An empty field counts as 0x0000 before the digit is set, so index 1 in the tens place gives
    // 0x0010.
    QTest::newRow("empty field, tens") << "" << "Pn-912_1" << 1 << "0x0010";
    // A pair selector writes its index as two decimal digits: 7 becomes "07" and turns 0x1234 into
    // 0x1207, while 16 becomes "16", not the hexadecimal 10.
    QTest::newRow("pair below ten") << "0x1234" << "Pn-260-Pn-270_01" << 7 << "0x1207";
    QTest::newRow("pair is decimal") << "0x1234" << "Pn-260-Pn-270_01" << 16 << "0x1216";
    // The "_23" selector fills the two upper digits in the same decimal way: 27 put in front of
    // the kept 16 gives 0x2716.
    QTest::newRow("high pair") << "0x0016" << "Pn-271-Pn-286_23" << 27 << "0x2716";
    QTest::newRow("one pair page") << "0x0000" << "Pn-287-Pn-290_01" << 12 << "0x0012";
    // Single-digit selectors write hexadecimal: index 12 becomes C in the thousands place. Mixing
    // this up with the decimal pairs above would shift or corrupt the neighbouring digits.
    QTest::newRow("trigger is hexadecimal") << "0x0000" << "Pn-211-Pn-226_3" << 12 << "0xC000";
    QTest::newRow("output logic") << "0x0005" << "Pn-231-Pn-246_2" << 1 << "0x0105";
    QTest::newRow("hex digit upper case") << "0x0A50" << "Pn-911_1" << 15 << "0x0AF0";
    QTest::newRow("hex tens of Pn-901") << "0x0003" << "Pn-901_1" << 11 << "0x00B3";
    QTest::newRow("Pn-250 tens") << "0x0001" << "Pn-250_1" << 2 << "0x0021";
    QTest::newRow("Pn-003 ones") << "0x0123" << "Pn-003uint" << 9 << "0x0129";
    QTest::newRow("Pn-004 thousands") << "0x0000" << "Pn-004Thousands" << 1 << "0x1000";
    QTest::newRow("Pn-300 thousands") << "0x0122" << "Pn-300_3" << 1 << "0x1122";
    QTest::newRow("Pn-700 is hexadecimal") << "0x0000" << "Pn-700_0" << 10 << "0x000A";
    QTest::newRow("Pn-952 thousands") << "0x0000" << "Pn-952_3" << 1 << "0x1000";
    QTest::newRow("timer tens") << "0x0000" << "Pn-291-Pn-294_1" << 9 << "0x0090";
    QTest::newRow("counter pair") << "0x0000" << "Pn-295-Pn-296_01" << 16 << "0x0016";
    // Whole-value selectors replace the entire field with the decimal index, so the former text
    // and any 0x prefix are gone.
    QTest::newRow("whole value") << "0" << "Pn-012" << 5 << "5";
    QTest::newRow("whole value replaces a hex text") << "0x0003" << "Pn-913" << 1 << "1";
    QTest::newRow("first character") << "0" << "Pn-320" << 1 << "1";
    // Only the first character is replaced: index 3 turns "12" into "32". With a one-character
    // value this looks the same as replacing the whole text.
    QTest::newRow("first character keeps the rest") << "12" << "Pn-A02" << 3 << "32";
    // A selector without a composition rule adds no digit, yet an empty field is still filled with
    // 0x0000. The next row shows that existing text is left as it was.
    QTest::newRow("Pn-003 thousands has no rule") << "" << "Pn-003Thousands" << 3 << "0x0000";
    QTest::newRow("no rule keeps the text") << "0x0123" << "Pn-003Thousands" << 3 << "0x0123";
    QTest::newRow("unknown selector") << "12" << "Pn-999_0" << 4 << "12";
    QTest::newRow("names are case-sensitive") << "0x0000" << "pn-912_1" << 1 << "0x0000";
    // Counted from 0, the ones digit is character 5 and the tens digit character 4. "12" ends
    // before position 5, so it stays unchanged.
    QTest::newRow("digit beyond a short text") << "12" << "Pn-912_0" << 3 << "12";
    // When the place lies exactly at the end of the text, the digit is appended: "0x00" has four
    // characters, so position 4 yields "0x001". The next row does the same at position 5 of
    // "12345".
    QTest::newRow("digit right after the text") << "0x00" << "Pn-912_1" << 1 << "0x001";
    QTest::newRow("digit at the end of a decimal text") << "12345" << "Pn-912_0" << 3 << "123453";
    // Index -1 means no current entry and must not be written as a digit. An empty field still
    // becomes 0x0000, as the third of these rows shows.
    QTest::newRow("no entry keeps the text") << "0x0003" << "Pn-901_1" << -1 << "0x0003";
    QTest::newRow("no entry, whole value") << "7" << "Pn-103" << -1 << "7";
    QTest::newRow("no entry on an empty field") << "" << "Pn-912_0" << -1 << "0x0000";
    // Without their page the widgets these selectors also change are missing.
    QTest::newRow("Pn-651 without its notes") << "0x0000" << "Pn-651_0" << 10 << "0x0000";
    // On the real Pn-300 page the same choice sets the hundreds digit and gives 0x0100. Here the
    // field must stay unchanged, and the missing widgets must not cause a crash.
    QTest::newRow("Pn-300 without its thousands") << "0x0000" << "Pn-300_2" << 1 << "0x0000";
    QTest::newRow("Pn-509 without its notes") << "0" << "Pn-509" << 2 << "0";
}

// Pn-001 has an empty page, so the dialog brings no selectors that could interfere. A loose combo
// box with the selector's object name stands in for the real one, which lets one test cover the
// rules of many pages.
void tst_SettingPages::selectorChoiceComposesTheValue()
{
    QFETCH(QString, value);
    QFETCH(QString, selector);
    QFETCH(int, index);
    QFETCH(QString, composed);
    ParameterSettingHelper dialog(row("Pn-001", value), {});
    QComboBox probe;
    probe.setObjectName(selector);
    // A hundred entries are more than any index in the table needs; the largest is 27.
    for (int i = 0; i < 100; ++i)
        probe.addItem(QString::number(i));
    // QComboBox emits currentIndexChanged only on a real change, and adding the first entry has
    // already selected index 0. Starting at 0 for the -1 cases and at -1 for the others makes sure
    // the later call fires. This happens before connect, so the preset does not reach the dialog.
    probe.setCurrentIndex(index < 0 ? 0 : -1);
    // The string form resolves the names at run time, so a renamed slot still compiles and shows
    // up as a warning and failing rows.
    connect(&probe, SIGNAL(currentIndexChanged(int)), &dialog, SLOT(NewComboxcurrentIndexChanged(int)));
    probe.setCurrentIndex(index);
    // setCurrentIndex turns an index out of range into -1, so this catches a row the probe could
    // not really select.
    QCOMPARE(probe.currentIndex(), index);
    QCOMPARE(valueEdit(dialog)->text(), composed);
}

// Choosing the terminal in the hundreds selector swaps the caption and entries of the pulse width
// selector. The lookup uses the wrapper's name, "Pn-300_31", to reach both its label and its combo
// box.
void tst_SettingPages::pulseTerminalRefillsThePulseWidthSelector()
{
    ParameterSettingHelper dialog(row("Pn-300", "0x1000"), details(25));
    auto *pulseWidth = dialog.findChild<NewCombox *>("Pn-300_31");
    QCOMPARE(pulseWidth->combo->currentIndex(), 1);

    // Only the hundreds digit may change, 0x1000 to 0x1100. The refilled selector goes back to
    // index 0 while the thousands digit in the field stays 1, so the refill must not write to the
    // field.
    combo(dialog, "Pn-300_2")->setCurrentIndex(1);
    QCOMPARE(valueEdit(dialog)->text(), QStringLiteral("0x1100"));
    QCOMPARE(pulseWidth->label->text(), QStringLiteral("d19"));
    QCOMPARE(itemTexts(pulseWidth->combo), details(25).mid(20, 5));
    QCOMPARE(pulseWidth->combo->currentIndex(), 0);

    combo(dialog, "Pn-300_2")->setCurrentIndex(0);
    QCOMPARE(valueEdit(dialog)->text(), QStringLiteral("0x1000"));
    QCOMPARE(pulseWidth->label->text(), QStringLiteral("d13"));
    // Terminal 0 uses caption d13 with d14 to d18, and terminal 1 uses d19 with d20 to d24. Going
    // back must restore the first set completely.
    QCOMPARE(itemTexts(pulseWidth->combo), details(25).mid(14, 5));

    // The English catalogue's Pn-300 has nine texts: the refill shows empty ones.
    ParameterSettingHelper english(row("Pn-300", "0x0000"), details(9));
    auto *emptyWidth = english.findChild<NewCombox *>("Pn-300_31");
    combo(english, "Pn-300_2")->setCurrentIndex(1);
    QCOMPARE(emptyWidth->label->text(), QString());
    // Five entries remain even without texts, so each index still stands for a digit.
    QCOMPARE(itemTexts(emptyWidth->combo), QStringList({"", "", "", "", ""}));
    QCOMPARE(valueEdit(english)->text(), QStringLiteral("0x0100"));
}

// The shown and hidden columns hold object names of note widgets.
void tst_SettingPages::selectorChoiceShowsItsNotes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<QString>("composed");

    // In each row the starting value selects a different entry from the chosen index; otherwise
    // the selector would emit nothing and the notes would keep their opening state.
    QTest::newRow("Pn-509 at 2") << "Pn-509" << "0" << 2 << QStringList{"Pn-509_0"} << QStringList() << "2";
    QTest::newRow("Pn-509 at 1") << "Pn-509" << "2" << 1 << QStringList() << QStringList{"Pn-509_0"} << "1";
    QTest::newRow("Pn-509 at 0") << "Pn-509" << "2" << 0 << QStringList() << QStringList{"Pn-509_0"} << "0";
    QTest::newRow("Pn-B02 at 1") << "Pn-B02" << "0" << 1 << QStringList{"Pn-B02_0"} << QStringList() << "1";
    QTest::newRow("Pn-B02 at 0") << "Pn-B02" << "1" << 0 << QStringList() << QStringList{"Pn-B02_0"} << "0";
    // Index 0 shows note _3 and index 1 shows note _2. The last row picks index 10, which hides
    // both and is written as the digit A.
    QTest::newRow("Pn-651 at 0") << "Pn-651" << "0x0001" << 0 << QStringList{"Pn-651_3"}
                                 << QStringList{"Pn-651_2"} << "0x0000";
    QTest::newRow("Pn-651 at 1") << "Pn-651" << "0x0000" << 1 << QStringList{"Pn-651_2"}
                                 << QStringList{"Pn-651_3"} << "0x0001";
    QTest::newRow("Pn-651 at 10") << "Pn-651" << "0x0000" << 10 << QStringList()
                                  << QStringList{"Pn-651_2", "Pn-651_3"} << "0x000A";
}

void tst_SettingPages::selectorChoiceShowsItsNotes()
{
    QFETCH(QString, code);
    QFETCH(QString, value);
    QFETCH(int, index);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);
    QFETCH(QString, composed);
    ParameterSettingHelper dialog(row(code, value), details(20));
    // isVisible() is true only when the widget and its ancestors are shown, so without this call
    // the checks for shown notes would fail and those for hidden ones would prove nothing.
    dialog.show();
    // On the Pn-651 page the selector's name has a digit suffix; the other two codes tested here
    // name their selector after the code itself.
    QComboBox *selector = combo(dialog, code == "Pn-651" ? "Pn-651_0" : code);
    selector->setCurrentIndex(index);
    // The search goes by QWidget because a note may be a single label, as for Pn-B02, or a
    // container with several labels, as for Pn-509.
    for (const QString &name : shown)
        QVERIFY2(dialog.findChild<QWidget *>(name)->isVisible(), qPrintable(name));
    for (const QString &name : hidden)
        QVERIFY2(!dialog.findChild<QWidget *>(name)->isVisible(), qPrintable(name));
    QCOMPARE(valueEdit(dialog)->text(), composed);
}

// The expected page text uses the notation of describeWidget and describeLayout. Thirty texts give
// d0 to d29, while smaller counts check pages whose list ends early. The readOnly column tells
// whether the value can be typed by hand.
void tst_SettingPages::codeChoosesThePage_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("detailCount");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("page");

    QTest::newRow("not in the chain") << "Pn-001" << 30 << false << "empty";
    QTest::newRow("Pn-102 is not in the chain") << "Pn-102" << 30 << false << "empty";
    QTest::newRow("codes are case-sensitive") << "pn-003" << 30 << false << "empty";
    QTest::newRow("Pn-003") << "Pn-003" << 30 << true
                            << "V[Pn-003Thousands(Thousands:  | d5..d5 #1), Pn-003hundreds(Hundreds:  | d3..d4 #2), "
                               "group(Normal monitoring parameters)V[Pn-003ten(Ten:  | 0..9 #10), "
                               "Pn-003uint(Uint:  | 0..9 #10), d1]]";
    // The page runs from thousands down to ones while the texts run the other way: d9 to d11
    // belong to the top group and d0 to d2 to the bottom one.
    QTest::newRow("Pn-004") << "Pn-004" << 30 << true
                            << "V[group(d9)H[Pn-004Thousands(Thousands:  | d10..d11 #2)], "
                               "group(d6)H[Pn-004hundreds(Hundreds:  | d7..d8 #2)], "
                               "group(d3)H[Pn-004ten(Ten:  | d4..d5 #2)], "
                               "group(d0)H[Pn-004uint(Uint:  | d1..d2 #2)]]";
    QTest::newRow("Pn-011") << "Pn-011" << 30 << true << "H[Pn-011(d0 | d1..d2 #2)]";
    QTest::newRow("Pn-012") << "Pn-012" << 30 << true << "H[Pn-012(d0 | d1..d7 #7)]";
    QTest::newRow("Pn-016") << "Pn-016" << 30 << true << "H[Pn-016(d0 | d1..d2 #2)]";
    // Pages made of notes alone leave the value field editable, because no selector could set it.
    QTest::newRow("Pn-050") << "Pn-050" << 30 << false << "V[d1, d2, d3, d4]";
    // A long list tells a fixed number of entries from an open one: Pn-100 stops at d8, whereas
    // Pn-105 takes every text after its caption, up to d29.
    QTest::newRow("Pn-100") << "Pn-100" << 30 << true << "H[Pn-100(d0 | d1..d8 #8)]";
    QTest::newRow("Pn-105") << "Pn-105" << 30 << true << "H[Pn-105(d0 | d1..d29 #29)]";
    QTest::newRow("Pn-101 with one text") << "Pn-101" << 1 << true << "H[Pn-101(d0 | #0)]";
    QTest::newRow("Pn-203") << "Pn-203" << 30 << false << "V[d1, d2, d29]";
    // These pages have selectors for the two upper digits only, and the field stays editable so
    // that the lower two can be entered.
    QTest::newRow("Pn-211") << "Pn-211" << 30 << false
                            << "V[*d1, d2, Pn-211-Pn-226_2(*d3 | d4..d5 #2), Pn-211-Pn-226_3(*d6 | d7..d19 #13), *d20]";
    // Six texts end at d5, so the trigger selector keeps its thirteen entries with empty texts and
    // the closing note is an empty bold label. The number of entries must not depend on the texts.
    QTest::newRow("Pn-226 English") << "Pn-226" << 6 << false
                                    << "V[*d1, d2, Pn-211-Pn-226_2(*d3 | d4..d5 #2), Pn-211-Pn-226_3(* | .. #13), *]";
    QTest::newRow("Pn-231") << "Pn-231" << 30 << false
                            << "V[*d1, d2, Pn-231-Pn-246_2(*d3 | d4..d5 #2), Pn-231-Pn-246_3(*d6 | d7..d19 #13), *d20]";
    // Even with no texts at all the page keeps its full structure, so each text access has to
    // allow for a missing index.
    QTest::newRow("Pn-241 English") << "Pn-241" << 0 << false
                                    << "V[*, , Pn-231-Pn-246_2(* | .. #2), Pn-231-Pn-246_3(* | .. #13), *]";
    QTest::newRow("Pn-250") << "Pn-250" << 30 << true
                            << "V[Pn-250_0(d1 | d2..d4 #3), Pn-250_1(d5 | d6..d8 #3), d9, d10]";
    QTest::newRow("Pn-300") << "Pn-300" << 30 << true
                            << "V[Pn-300_31/Pn-300_3(d13 | d14..d18 #5), Pn-300_2(d9 | d10..d11 #2), "
                               "Pn-300_1(d5 | d6..d8 #3), Pn-300_0(d1 | d2..d4 #3)]";
    QTest::newRow("Pn-300 English") << "Pn-300" << 9 << true
                                    << "V[Pn-300_31/Pn-300_3( | .. #5), Pn-300_2( | .. #2), Pn-300_1(d5 | d6..d8 #3), "
                                       "Pn-300_0(d1 | d2..d4 #3)]";
    QTest::newRow("Pn-318") << "Pn-318" << 30 << true
                            << "V[d8, d7, Pn-318_1(d4 | d5..d6 #2), Pn-318_0(d1 | d2..d3 #2)]";
    QTest::newRow("Pn-320") << "Pn-320" << 4 << true << "H[Pn-320( | d1..d3 #3)]";
    QTest::newRow("Pn-694") << "Pn-694" << 30 << true << "H[Pn-694( | d1..d29 #29)]";
    QTest::newRow("Pn-A02") << "Pn-A02" << 3 << true << "H[Pn-A02( | d1..d2 #2)]";
    QTest::newRow("Pn-321") << "Pn-321" << 30 << true << "V[Pn-321( | d1..d4 #4), d29]";
    QTest::newRow("Pn-324") << "Pn-324" << 30 << true
                            << "V[Pn-324_0(d1 | d2..d3 #2), Pn-324_1(d4 | 0..9 #10), Pn-324_2(d6 | d7..d9 #3), d10]";
    QTest::newRow("Pn-324 English") << "Pn-324" << 4 << true
                                    << "V[Pn-324_0(d1 | d2..d3 #2), Pn-324_1( | 0..9 #10), Pn-324_2( | .. #3), ]";
    QTest::newRow("Pn-336") << "Pn-336" << 30 << true
                            << "V[Pn-336_3(d19 | d20..d22 #3), Pn-336_2(d16 | d17..d18 #2), "
                               "Pn-336_1(d10 | d11..d15 #5), Pn-336_0(d1 | d2..d9 #8)]";
    // The note repeats d4 and d5, which are also entries of the selector. It starts hidden because
    // the empty value opens the page at index 0.
    QTest::newRow("Pn-509") << "Pn-509" << 30 << true
                            << "V#Pn-509_1[Pn-509( | d1..d27 #27), ~Pn-509_0:V(10,0,0,0)[d4, d5, stretch]]";
    // With an empty value the page opens at index 0, so container _3 is left shown and _2 carries
    // the hidden mark.
    QTest::newRow("Pn-651") << "Pn-651" << 30 << true
                            << "V[d19, d18, d15, Pn-651_0(d1 | d2..d12 #11), Pn-651_3:V(0,0,0,0)[d16, d17], "
                               "~Pn-651_2:V(0,0,0,0)[d13, d14]]";
    QTest::newRow("Pn-B02") << "Pn-B02" << 30 << true
                            << "V[Pn-B02( | d1..d28 #28), V(10,0,0,0)[~Pn-B02_0=d29, stretch]]";
    QTest::newRow("Pn-901") << "Pn-901" << 30 << true
                            << "V[d23, d22, Pn-901_1(d9 | d10..d21 #12), Pn-901_0(d1 | d2..d8 #7)]";
    QTest::newRow("Pn-910") << "Pn-910" << 30 << true << "V[d12, d11, d10, Pn-910_0(d1 | d2..d9 #8)]";
    // The entries are the fixed digits 0 to F, so the detail list supplies just the four captions
    // d1, d3, d5 and d7.
    QTest::newRow("Pn-911") << "Pn-911" << 30 << true
                            << "V[Pn-911_3(d7 | 0..F #16), Pn-911_2(d5 | 0..F #16), Pn-911_1(d3 | 0..F #16), "
                               "Pn-911_0(d1 | 0..F #16)]";
    QTest::newRow("Pn-912") << "Pn-912" << 30 << true
                            << "V[d8, d7, Pn-912_1(d4 | d5..d6 #2), Pn-912_0(d1 | d2..d3 #2)]";
    QTest::newRow("Pn-913") << "Pn-913" << 30 << true << "V[Pn-913(d1 | d2..d3 #2)]";
    QTest::newRow("Pn-914") << "Pn-914" << 30 << true
                            << "V[d4, Pn-914_2(d3 | 0..1 #2), Pn-914_1(d2 | 0..1 #2), Pn-914_0(d1 | 0..1 #2)]";
    QTest::newRow("Pn-918") << "Pn-918" << 30 << true
                            << "V[d8, d7, Pn-918_1(d2 | d3..d6 #4), Pn-918_0(d1 | 0..5 #6)]";
    QTest::newRow("Pn-950") << "Pn-950" << 30 << true
                            << "V[d8, d7, Pn-950_1(d4 | d5..d6 #2), Pn-950_0(d1 | d2..d3 #2)]";
    QTest::newRow("Pn-951") << "Pn-951" << 30 << true
                            << "V[d8, d7, Pn-951_1(d4 | d5..d6 #2), Pn-951_0(d1 | d2..d3 #2)]";
    QTest::newRow("Pn-952") << "Pn-952" << 30 << true
                            << "V[Pn-952_3(d10 | d11..d12 #2), Pn-952_2(d7 | d8..d9 #2), Pn-952_1(d4 | d5..d6 #2), "
                               "Pn-952_0(d1 | d2..d3 #2)]";
    QTest::newRow("Pn-953") << "Pn-953" << 30 << false << "V[d1, d2]";
    QTest::newRow("Pn-704") << "Pn-704" << 30 << false << "V[d1, d2]";
    QTest::newRow("Pn-706") << "Pn-706" << 30 << false << "V[d1, d2]";
    QTest::newRow("Pn-800") << "Pn-800" << 30 << true
                            << "V[Pn-800_0(d1 | d2..d3 #2), Pn-800_1(d4 | d5..d6 #2), d7, "
                               "Pn-800_2(d8 | d9..d10 #2), d11]";
    // Ten texts end at d9, so the last selector has d9 as its first entry and an empty second one,
    // written "d9.. #2".
    QTest::newRow("Pn-800 English") << "Pn-800" << 10 << true
                                    << "V[Pn-800_0(d1 | d2..d3 #2), Pn-800_1(d4 | d5..d6 #2), d7, "
                                       "Pn-800_2(d8 | d9.. #2), ]";
    QTest::newRow("Pn-814") << "Pn-814" << 30 << true << "V[Pn-814( | d1..d2 #2), d3]";
    QTest::newRow("Pn-700") << "Pn-700" << 30 << true << "V[Pn-700_1(d4 | d5..d6 #2), Pn-700_0(d1 | d2..d3 #2)]";
    // One page serves the whole range of codes, so the selector names carry the range and not the
    // code that opened it.
    QTest::newRow("Pn-265") << "Pn-265" << 30 << true
                            << "V[Pn-260-Pn-270_01(d1 | d2..d18 #17), Pn-260-Pn-270_2(d19 | d20..d24 #5), "
                               "Pn-260-Pn-270_3(d25 | d26..d27 #2), *d28]";
    // Both pairs offer the same entries d2 to d18, so the second takes just its caption, d19, from
    // further down the list.
    QTest::newRow("Pn-286") << "Pn-286" << 30 << true
                            << "V[Pn-271-Pn-286_01(d1 | d2..d18 #17), Pn-271-Pn-286_23(d19 | d2..d18 #17), *d20, *d21, "
                               "*d22]";
    QTest::newRow("Pn-287") << "Pn-287" << 30 << true << "V[Pn-287-Pn-290_01(d1 | d2..d18 #17), d19, *d20, *d21]";
    QTest::newRow("Pn-294") << "Pn-294" << 30 << true
                            << "V[group(d1)V[Pn-291-Pn-294_0(Uint:  | 0..9 #10), "
                               "Pn-291-Pn-294_1(Ten:  | 0..9 #10), d2, d3], "
                               "Pn-291-Pn-294_2(d4 | d5..d8 #4), Pn-291-Pn-294_3(d9 | d10..d13 #4), *d14]";
    QTest::newRow("Pn-295") << "Pn-295" << 30 << true
                            << "V[Pn-295-Pn-296_01(d1 | 0..16 #17), Pn-295-Pn-296_2(d2 | d3..d10 #8), "
                               "Pn-295-Pn-296_3(d11 | d12..d18 #7), *d19]";
}

// The value is left empty so that the description depends on the code and the detail count alone.
void tst_SettingPages::codeChoosesThePage()
{
    QFETCH(QString, code);
    QFETCH(int, detailCount);
    QFETCH(bool, readOnly);
    QFETCH(QString, page);
    ParameterSettingHelper dialog(row(code, ""), details(detailCount));
    QCOMPARE(describePage(dialog), page);
    QCOMPARE(valueEdit(dialog)->isReadOnly(), readOnly);
    if (page == QLatin1String("empty")) {
        // A code without a page must leave neither a layout nor stray widgets in the frame, and
        // the empty value must not be turned into 0x0000.
        QVERIFY(pageFrame(dialog)->children().isEmpty());
        QCOMPARE(valueEdit(dialog)->text(), QString());
    }
}

// The indexes column holds "selector=index" pairs, and opened is the field text after
// construction, which can differ from the value passed in.
void tst_SettingPages::pageOpensOnTheValue_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("detailCount");
    QTest::addColumn<QStringList>("indexes");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");

    const QStringList none;
    QTest::newRow("not in the chain") << "Pn-001" << "0x0012" << 30 << none << "0x0012" << none << none;
    QTest::newRow("Pn-003") << "Pn-003" << "0x0123" << 30
                            << QStringList{"Pn-003Thousands=0", "Pn-003hundreds=1", "Pn-003ten=2", "Pn-003uint=3"}
                            << "0x0123" << none << none;
    // An empty value opens every selector at 0 here and the field stays empty. Pn-300, Pn-911 and
    // Pn-914 fill it with 0x0000 instead.
    QTest::newRow("Pn-004 empty") << "Pn-004" << "" << 30
                                  << QStringList{"Pn-004Thousands=0", "Pn-004hundreds=0", "Pn-004ten=0",
                                                 "Pn-004uint=0"}
                                  << "" << none << none;
    QTest::newRow("Pn-004") << "Pn-004" << "0x1011" << 30
                            << QStringList{"Pn-004Thousands=1", "Pn-004hundreds=0", "Pn-004ten=1", "Pn-004uint=1"}
                            << "0x1011" << none << none;
    QTest::newRow("Pn-016 whole") << "Pn-016" << "1" << 30 << QStringList{"Pn-016=1"} << "1" << none << none;
    // This page reads its value as a decimal number, so "0x0003" selects entry 0, but the field
    // keeps the original text.
    QTest::newRow("Pn-012 hex text reads 0") << "Pn-012" << "0x0003" << 30 << QStringList{"Pn-012=0"} << "0x0003"
                                             << none << none;
    // Five texts give a caption and four entries, so 7 is out of range. The selector shows no
    // entry and the stored value survives unchanged.
    QTest::newRow("Pn-103 beyond its items") << "Pn-103" << "7" << 5 << QStringList{"Pn-103=-1"} << "7" << none
                                             << none;
    // C in the thousands place selects entry 12 and the 0 after it entry 0. The lower digits 27
    // have no selector and must come through untouched.
    QTest::newRow("Pn-211") << "Pn-211" << "0xC027" << 30
                            << QStringList{"Pn-211-Pn-226_2=0", "Pn-211-Pn-226_3=12"} << "0xC027" << none << none;
    QTest::newRow("Pn-250") << "Pn-250" << "0x0021" << 30 << QStringList{"Pn-250_0=1", "Pn-250_1=2"} << "0x0021"
                            << none << none;
    QTest::newRow("Pn-300 empty") << "Pn-300" << "" << 30
                                  << QStringList{"Pn-300_0=0", "Pn-300_1=0", "Pn-300_2=0", "Pn-300_3=0"} << "0x0000"
                                  << none << none;
    QTest::newRow("Pn-300") << "Pn-300" << "0x1122" << 30
                            << QStringList{"Pn-300_0=2", "Pn-300_1=2", "Pn-300_2=1", "Pn-300_3=1"} << "0x1122"
                            << none << none;
    QTest::newRow("Pn-324") << "Pn-324" << "0x0291" << 30
                            << QStringList{"Pn-324_0=1", "Pn-324_1=9", "Pn-324_2=2"} << "0x0291" << none << none;
    // The last two digits are read as a decimal pair, so 0x1416 gives entry 16, then 4 from the
    // hundreds and 1 from the thousands.
    QTest::newRow("Pn-260") << "Pn-260" << "0x1416" << 30
                            << QStringList{"Pn-260-Pn-270_01=16", "Pn-260-Pn-270_2=4", "Pn-260-Pn-270_3=1"}
                            << "0x1416" << none << none;
    QTest::newRow("Pn-271") << "Pn-271" << "0x1605" << 30
                            << QStringList{"Pn-271-Pn-286_01=5", "Pn-271-Pn-286_23=16"} << "0x1605" << none << none;
    QTest::newRow("Pn-509 at 2") << "Pn-509" << "2" << 8 << QStringList{"Pn-509=2"} << "2"
                                 << QStringList{"Pn-509_0"} << none;
    QTest::newRow("Pn-509 at 1") << "Pn-509" << "1" << 8 << QStringList{"Pn-509=1"} << "1" << none
                                 << QStringList{"Pn-509_0"};
    QTest::newRow("Pn-509 at 0") << "Pn-509" << "0" << 8 << QStringList{"Pn-509=0"} << "0" << none
                                 << QStringList{"Pn-509_0"};
    QTest::newRow("Pn-651 at 1") << "Pn-651" << "0x0001" << 20 << QStringList{"Pn-651_0=1"} << "0x0001"
                                 << QStringList{"Pn-651_2"} << QStringList{"Pn-651_3"};
    QTest::newRow("Pn-651 at 0") << "Pn-651" << "0x0000" << 20 << QStringList{"Pn-651_0=0"} << "0x0000"
                                 << QStringList{"Pn-651_3"} << QStringList{"Pn-651_2"};
    QTest::newRow("Pn-651 empty") << "Pn-651" << "" << 20 << QStringList{"Pn-651_0=0"} << ""
                                  << QStringList{"Pn-651_3"} << QStringList{"Pn-651_2"};
    QTest::newRow("Pn-651 at A") << "Pn-651" << "0x000A" << 20 << QStringList{"Pn-651_0=10"} << "0x000A" << none
                                 << QStringList{"Pn-651_2", "Pn-651_3"};
    // Lower case digits are read as well, and this page leaves the text as it was.
    QTest::newRow("Pn-651 lower case a") << "Pn-651" << "0x000a" << 20 << QStringList{"Pn-651_0=10"} << "0x000a"
                                         << none << QStringList{"Pn-651_2", "Pn-651_3"};
    // B is 11, one past the last of the eleven entries, so nothing is selected and neither note
    // may show.
    QTest::newRow("Pn-651 beyond its items") << "Pn-651" << "0x000B" << 20 << QStringList{"Pn-651_0=-1"}
                                             << "0x000B" << none << QStringList{"Pn-651_2", "Pn-651_3"};
    QTest::newRow("Pn-B02 at 1") << "Pn-B02" << "1" << 5 << QStringList{"Pn-B02=1"} << "1"
                                 << QStringList{"Pn-B02_0"} << none;
    QTest::newRow("Pn-B02 at 0") << "Pn-B02" << "0" << 5 << QStringList{"Pn-B02=0"} << "0" << none
                                 << QStringList{"Pn-B02_0"};
    QTest::newRow("Pn-901") << "Pn-901" << "0x00B3" << 30 << QStringList{"Pn-901_0=3", "Pn-901_1=11"} << "0x00B3"
                            << none << none;
    QTest::newRow("Pn-911 empty") << "Pn-911" << "" << 30
                                  << QStringList{"Pn-911_0=0", "Pn-911_1=0", "Pn-911_2=0", "Pn-911_3=0"} << "0x0000"
                                  << none << none;
    // The digits are spread from the right: F gives 15, 5 gives 5, A gives 10 and 0 gives 0.
    QTest::newRow("Pn-911") << "Pn-911" << "0x0A5F" << 30
                            << QStringList{"Pn-911_0=15", "Pn-911_1=5", "Pn-911_2=10", "Pn-911_3=0"} << "0x0A5F"
                            << none << none;
    // Loading the selectors runs the composition, which writes the digits it sets in upper case.
    QTest::newRow("Pn-911 lower case") << "Pn-911" << "0x0a5f" << 30
                                       << QStringList{"Pn-911_0=15", "Pn-911_1=5", "Pn-911_2=10", "Pn-911_3=0"}
                                       << "0x0A5F" << none << none;
    QTest::newRow("Pn-914 empty") << "Pn-914" << "" << 30
                                  << QStringList{"Pn-914_0=0", "Pn-914_1=0", "Pn-914_2=0"} << "0x0000" << none
                                  << none;
    QTest::newRow("Pn-914") << "Pn-914" << "0x0101" << 30
                            << QStringList{"Pn-914_0=1", "Pn-914_1=0", "Pn-914_2=1"} << "0x0101" << none << none;
    QTest::newRow("Pn-913 empty") << "Pn-913" << "" << 30 << QStringList{"Pn-913=0"} << "" << none << none;
    QTest::newRow("Pn-814 empty") << "Pn-814" << "" << 30 << QStringList{"Pn-814=0"} << "" << none << none;
    QTest::newRow("Pn-952") << "Pn-952" << "0x1010" << 30
                            << QStringList{"Pn-952_0=0", "Pn-952_1=1", "Pn-952_2=0", "Pn-952_3=1"} << "0x1010"
                            << none << none;
    QTest::newRow("Pn-700") << "Pn-700" << "0x0011" << 30 << QStringList{"Pn-700_0=1", "Pn-700_1=1"} << "0x0011"
                            << none << none;
    QTest::newRow("Pn-295") << "Pn-295" << "0x3216" << 30
                            << QStringList{"Pn-295-Pn-296_01=16", "Pn-295-Pn-296_2=2", "Pn-295-Pn-296_3=3"}
                            << "0x3216" << none << none;
}

// The selectors are read after the dialog is shown, so the expected indexes and text must also
// survive showing it.
void tst_SettingPages::pageOpensOnTheValue()
{
    QFETCH(QString, code);
    QFETCH(QString, value);
    QFETCH(int, detailCount);
    QFETCH(QStringList, indexes);
    QFETCH(QString, opened);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);
    ParameterSettingHelper dialog(row(code, value), details(detailCount));
    // Showing a page widget before the page joins the dialog would open it as a window.
    for (QWidget *window : QApplication::topLevelWidgets())
        QVERIFY(window == &dialog || window->isHidden());
    dialog.show();
    QStringList actual;
    // Rebuilding each pair from the real selector lets a single comparison cover all of them, and
    // a mismatch reports the selector by name.
    for (const QString &expected : indexes) {
        const QString name = expected.section(QLatin1Char('='), 0, 0);
        actual.append(name + QLatin1Char('=') + QString::number(combo(dialog, name)->currentIndex()));
    }
    QCOMPARE(actual, indexes);
    QCOMPARE(valueEdit(dialog)->text(), opened);
    for (const QString &name : shown)
        QVERIFY2(dialog.findChild<QWidget *>(name)->isVisible(), qPrintable(name));
    for (const QString &name : hidden)
        QVERIFY2(!dialog.findChild<QWidget *>(name)->isVisible(), qPrintable(name));
}

// The entry set must already match the hundreds digit when the page opens: 0x1122 takes d19 to d24
// and 0x1022 takes d13 to d18. Unlike a later change of terminal, opening must keep the thousands
// digit as the selected index, here 1.
void tst_SettingPages::pulseWidthSelectorFollowsTheTerminalAtOpening()
{
    ParameterSettingHelper highSpeed(row("Pn-300", "0x1122"), details(25));
    auto *pulseWidth = highSpeed.findChild<NewCombox *>("Pn-300_31");
    QCOMPARE(pulseWidth->label->text(), QStringLiteral("d19"));
    QCOMPARE(itemTexts(pulseWidth->combo), details(25).mid(20, 5));

    ParameterSettingHelper lowSpeed(row("Pn-300", "0x1022"), details(25));
    pulseWidth = lowSpeed.findChild<NewCombox *>("Pn-300_31");
    QCOMPARE(pulseWidth->label->text(), QStringLiteral("d13"));
    QCOMPARE(itemTexts(pulseWidth->combo), details(25).mid(14, 5));
    QCOMPARE(pulseWidth->combo->currentIndex(), 1);
}

void tst_SettingPages::noteStyles()
{
    ParameterSettingHelper display(row("Pn-003", ""), details(6));
    auto *group = pageFrame(display)->findChild<QGroupBox *>();
    // Restricting the search to direct children skips the caption labels inside the group's
    // selectors, leaving the note itself.
    auto *warning = group->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(warning->text(), QStringLiteral("d1"));
    QCOMPARE(warning->styleSheet(), QStringLiteral("color:red"));
    // family() returns the requested name, so this holds even on a system without that font
    // installed.
    QCOMPARE(warning->font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(warning->font().pointSize(), 10);

    // The last text checks trimming: blanks and line ends at both ends go away, while the line
    // break and the blank in the middle stay.
    ParameterSettingHelper notes(row("Pn-953", "5"), {"d0", "d1", "  first line\n second line \r\n"});
    const QList<QLabel *> labels = pageFrame(notes)->findChildren<QLabel *>();
    QCOMPARE(labels.size(), 2);
    QCOMPARE(labels.at(1)->text(), QStringLiteral("first line\n second line"));
    // The alignment also contains vertical flags, so only the horizontal part is compared.
    QCOMPARE(labels.at(1)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    QCOMPARE(valueEdit(notes)->text(), QStringLiteral("5"));
    QVERIFY(!valueEdit(notes)->isReadOnly());
}

void tst_SettingPages::captionsInSimplifiedChinese()
{
    QTranslator translator;
    // A failed load must stop the test here, or the captions would stay English and the mismatch
    // further down would hide the cause.
    QVERIFY(translator.load(QStringLiteral(":/lan/kt_zh_CN.qm")));
    // The translator is installed only while the two dialogs are built. The comparisons come after
    // its removal because a failing QCOMPARE leaves the function at once.
    QCoreApplication::installTranslator(&translator);
    ParameterSettingHelper display(row("Pn-003", ""), details(6));
    ParameterSettingHelper timers(row("Pn-291", ""), details(15));
    QCoreApplication::removeTranslator(&translator);

    // The built-in captions and the group title are translated, whereas d1, d3, d4 and d5 come
    // from the detail list and pass through unchanged.
    QCOMPARE(describePage(display),
             QStringLiteral("V[Pn-003Thousands(千位： | d5..d5 #1), Pn-003hundreds(百位： | d3..d4 #2), "
                            "group(个位+十位：常态监控参数)V[Pn-003ten(十位： | 0..9 #10), "
                            "Pn-003uint(个位： | 0..9 #10), d1]]"));
    // The selectors' wrappers are reached through the parent of the combo box, so the box must
    // remain a direct child of its NewCombox.
    auto caption = [&timers](const char *name) {
        return qobject_cast<NewCombox *>(combo(timers, name)->parentWidget())->label->text();
    };
    QCOMPARE(caption("Pn-291-Pn-294_0"), QStringLiteral("个位："));
    QCOMPARE(caption("Pn-291-Pn-294_1"), QStringLiteral("十位："));
}

// Creates the QApplication that widgets need before any test runs. The moc include below is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(tst_SettingPages)
#include "tst_settingpages.moc"
