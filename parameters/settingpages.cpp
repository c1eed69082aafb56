// The digit pages of the setting dialog and the composition that turns each selector
// choice into the value text.

#include "settingpages.h"

#include "digitcodedvalue.h"
#include "newcombox.h"
#include "settingpagebuilder.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QVector>

namespace {

using Field = DigitCodedValue::Field;
constexpr int Hex = DigitCodedValue::Hexadecimal;

constexpr Field digit(int digitIndex, int base = DigitCodedValue::Decimal)
{
    return DigitCodedValue::digit(digitIndex, base);
}

// Takes the lower of two neighbouring digits: 0 covers ones and tens, 2 covers hundreds and
// thousands. There is no base to pass, unlike with digit().
constexpr Field pair(int lowerDigitIndex)
{
    return DigitCodedValue::pair(lowerDigitIndex);
}

// QT_TRANSLATE_NOOP only marks the texts for extraction; tr() below translates them when a page is
// built. Text and context together are the lookup key, so changing even a space here loses the
// existing translations.
const char *const OnesCaption = QT_TRANSLATE_NOOP("ParameterSettingHelper", "Uint: ");
const char *const TensCaption = QT_TRANSLATE_NOOP("ParameterSettingHelper", "Ten: ");
const char *const HundredsCaption = QT_TRANSLATE_NOOP("ParameterSettingHelper", "Hundreds: ");
const char *const ThousandsCaption = QT_TRANSLATE_NOOP("ParameterSettingHelper", "Thousands: ");
const char *const MonitoringGroupTitle = QT_TRANSLATE_NOOP("ParameterSettingHelper", "Normal monitoring parameters");

// Selectors whose choice also changes other widgets of the page, and those widgets.
const QString PulseTerminalSelector = QStringLiteral("Pn-300_2");
const QString PulseWidthSelector = QStringLiteral("Pn-300_3");
// Names the NewCombox around the combo box, not the combo box itself: a terminal change must
// replace the caption as well as the entries, and the caption label belongs to the outer widget.
const QString PulseWidthSelectorWidget = QStringLiteral("Pn-300_31");
const QString SpeedLimitSelector = QStringLiteral("Pn-509");
const QString SpeedLimitNotes = QStringLiteral("Pn-509_0");
const QString GainSwitchSelector = QStringLiteral("Pn-651_0");
const QString GainSwitchLevelNotes = QStringLiteral("Pn-651_2");
const QString GainSwitchFixedNotes = QStringLiteral("Pn-651_3");
const QString TimeUnitSelector = QStringLiteral("Pn-B02");
const QString TimeUnitNote = QStringLiteral("Pn-B02_0");

// Entry numbers count from 0 and follow the order of the detail texts: on Pn-509, entry 2 is the
// third choice, text 3, since the entries start at text 1. Reordering those texts would tie the
// notes to another choice.
constexpr int SpeedLimitNotesEntry = 2;
constexpr int TimeUnitNoteEntry = 1;
constexpr int GainSwitchFixedEntry = 0;
constexpr int GainSwitchLevelEntry = 1;
constexpr int NestedIndent = 10;

// Gives the numbers from `first` to `last`, both included, in upper case: 0 to 15 in base 16 ends
// in "F". Callers start at 0, so that an entry's index is also the number it shows.
QStringList numberTexts(int first, int last, int base = DigitCodedValue::Decimal)
{
    QStringList texts;
    for (int number = first; number <= last; ++number)
        texts.append(QString::number(number, base).toUpper());
    return texts;
}

// The thousands selector of Pn-300 describes the minimum pulse width of the terminal
// the hundreds digit chose: low-speed (0) or high-speed (any other).
void fillPulseWidthSelector(NewCombox *selector, const QStringList &details, int terminal)
{
    const bool lowSpeed = terminal == 0;
    selector->label->setText(details.value(lowSpeed ? 13 : 19));
    // Once the selector is connected, clearing it reports index -1, which composedText() ignores,
    // and adding the entries then reports 0. The earlier choice is lost, so a caller that wants a
    // particular entry must set it afterwards.
    selector->combo->clear();
    selector->combo->addItems(lowSpeed ? SettingPageBuilder::detailRange(details, 14, 18)
                                       : SettingPageBuilder::detailRange(details, 20, 24));
}

// ---- Composition ----------------------------------------------------------------

enum class Rule { Field, WholeValue, FirstCharacter };

// How a selector's entry index becomes value text. WholeValue ignores `field`; the other two rules
// hand it to DigitCodedValue::compose().
struct Composition
{
    Rule rule;
    Field field;
};

// Which digits each selector writes. A suffix names the field: "_0" ones to "_3"
// thousands, "_01" and "_23" decimal pairs; Pn-003 and Pn-004 spell the digits out.
struct FieldSelectors
{
    // Joined with each suffix to give the selector's object name, so it must match what the page
    // passes to selector(): "Pn-211-Pn-226_" and "2" give "Pn-211-Pn-226_2".
    const char *stem;
    const char *suffixes;
    // Applies to single digits; fieldOfSuffix() leaves it out for the pairs.
    int base;
};

// A selector with more than ten entries on one digit needs base 16: Pn-651_0 has eleven, so entry
// 10 has to fit in the single digit A. A stem takes two rows when its digits differ in base, as
// Pn-901 does.
const FieldSelectors FieldSelectorTable[] = {
    {"Pn-003", "uint ten hundreds", 10}, // its thousands selector writes nothing
    {"Pn-004", "uint ten hundreds Thousands", 10},
    {"Pn-211-Pn-226_", "2", 10},
    {"Pn-211-Pn-226_", "3", 16},
    {"Pn-231-Pn-246_", "2", 10},
    {"Pn-231-Pn-246_", "3", 16},
    {"Pn-250_", "0 1", 10},
    {"Pn-300_", "0 1 2 3", 10},
    {"Pn-318_", "0 1", 10},
    {"Pn-324_", "0 1 2", 10},
    {"Pn-336_", "0 1 2 3", 10},
    {"Pn-651_", "0", 16},
    {"Pn-700_", "0 1", 16},
    {"Pn-800_", "0 1 2", 10},
    {"Pn-901_", "0", 10},
    {"Pn-901_", "1", 16},
    {"Pn-910_", "0", 10},
    {"Pn-911_", "0 1 2 3", 16},
    {"Pn-912_", "0 1", 10},
    {"Pn-918_", "0 1", 10},
    {"Pn-950_", "0 1", 10},
    {"Pn-951_", "0 1", 10},
    {"Pn-914_", "0 1 2", 16},
    {"Pn-952_", "0 1 2 3", 16},
    {"Pn-260-Pn-270_", "01 2 3", 10},
    {"Pn-271-Pn-286_", "01 23", 10},
    {"Pn-287-Pn-290_", "01", 10},
    {"Pn-291-Pn-294_", "0 1 2 3", 10},
    {"Pn-295-Pn-296_", "01 2 3", 10},
};

// Selectors of a plain decimal value: the entry index is the value.
const char *const WholeValueSelectors[] = {
    "Pn-011", "Pn-012", "Pn-016", "Pn-100", "Pn-101", "Pn-103", "Pn-104", "Pn-105",
    "Pn-106", "Pn-639", "Pn-662", "Pn-719", "Pn-814", "Pn-913",
};

// Single-digit values; writing the first character gives the same as the whole rule.
const char *const FirstCharacterSelectors[] = {
    "Pn-320", "Pn-321", "Pn-326", "Pn-342", "Pn-400", "Pn-408", "Pn-416", "Pn-500", "Pn-504", "Pn-600",
    "Pn-603", "Pn-604", "Pn-636", "Pn-675", "Pn-686", "Pn-694", "Pn-801", "Pn-803", "Pn-804", "Pn-806",
    "Pn-810", "Pn-817", "Pn-904", "Pn-A00", "Pn-A02", "Pn-B00", "Pn-509", "Pn-B02",
};

Field fieldOfSuffix(const QString &suffix, int base)
{
    // A suffix missing from this hash comes out as digit 0, the ones digit, without any message,
    // so a new spelling used in the table has to be added here too. Letter case counts:
    // "Thousands" has a capital, "hundreds" has none.
    static const QHash<QString, int> digits = {
        {QStringLiteral("0"), 0},     {QStringLiteral("uint"), 0},     {QStringLiteral("1"), 1},
        {QStringLiteral("ten"), 1},   {QStringLiteral("2"), 2},        {QStringLiteral("hundreds"), 2},
        {QStringLiteral("3"), 3},     {QStringLiteral("Thousands"), 3},
    };
    if (suffix == QLatin1String("01"))
        return pair(0);
    if (suffix == QLatin1String("23"))
        return pair(2);
    return digit(digits.value(suffix), base);
}

const QHash<QString, Composition> &compositionTable()
{
    // Built on first use and kept, so a selector change costs a hash lookup instead of a search.
    // Each suffix becomes its own row: the first Pn-260-Pn-270_ suffix, 01, yields pair(0), and 2
    // and 3 yield single digits. A name listed twice would keep the row inserted last.
    static const QHash<QString, Composition> table = [] {
        QHash<QString, Composition> rows;
        for (const FieldSelectors &group : FieldSelectorTable) {
            const QStringList suffixes = QString::fromLatin1(group.suffixes).split(QLatin1Char(' '));
            for (const QString &suffix : suffixes) {
                rows.insert(QString::fromLatin1(group.stem) + suffix,
                            {Rule::Field, fieldOfSuffix(suffix, group.base)});
            }
        }
        for (const char *name : WholeValueSelectors)
            rows.insert(QString::fromLatin1(name), {Rule::WholeValue, {}});
        for (const char *name : FirstCharacterSelectors)
            rows.insert(QString::fromLatin1(name), {Rule::FirstCharacter, {0, 1, DigitCodedValue::Decimal}});
        return rows;
    }();
    return table;
}

// ---- Page building --------------------------------------------------------------

QString tr(const char *text)
{
    return QCoreApplication::translate("ParameterSettingHelper", text);
}

// Both ends are included, and numbers are padded to three digits: codes(200, 205) gives six codes,
// and 5 would give "Pn-005". Codes with a letter, such as Pn-A00, have to be listed by hand.
QStringList codes(int first, int last)
{
    QStringList list;
    for (int number = first; number <= last; ++number)
        list.append(QStringLiteral("Pn-%1").arg(number, 3, 10, QLatin1Char('0')));
    return list;
}

// ---- Shared page shapes ---------------------------------------------------------

enum class Loading { SetThenWired, WiredThenSet };

// One selector of the whole value, beside nothing.
void wholeValueRow(SettingPageBuilder &page, const QString &caption, const QStringList &items, Loading loading)
{
    page.readOnly();
    page.horizontal();
    // The parameter's code doubles as the selector's object name, which composedText() later looks
    // up, so each code using this row needs an entry among the whole-value or first-character
    // selectors.
    page.selector(page.code(), caption, items);
    // Connected first, a load that changes the entry runs the composition; set first, opening the
    // page leaves the value text as it was. setWhole() reads the starting text in both cases, and
    // text that is no decimal number selects entry 0.
    if (loading == Loading::WiredThenSet) {
        page.wire();
        page.setWhole(page.code());
    } else {
        page.setWhole(page.code());
        page.wire();
    }
}

// Input or output terminal planning: logic and timer or counter trigger digits, the
// function number itself being typed.
void terminalPlanningPage(SettingPageBuilder &page, const QString &stem)
{
    // The value edit is not made read-only here, because digits 0 and 1 have no selector on this
    // page.
    page.vertical();
    page.boldNote(page.detail(1));
    page.note(page.detail(2));
    page.boldSelector(stem + QStringLiteral("_2"), page.detail(3), page.details(4, 5));
    // Thirteen entries, 0 to 12, must fit in one digit, so this digit is hexadecimal: entry 12 is
    // C.
    page.boldSelector(stem + QStringLiteral("_3"), page.detail(6), page.details(7, 19));
    page.boldNote(page.detail(20));
    page.wire();
    page.setDigits({{stem + QStringLiteral("_2"), digit(2, Hex)}, {stem + QStringLiteral("_3"), digit(3, Hex)}});
}

// Notes, then one selector per digit from the top digit down, each connected as it comes;
// loaded last, ones digit first, and only from a value that is there.
struct DigitSelector
{
    QString name;
    QString caption;
    QStringList items;
    // Read when the page loads. Writing uses the field that compositionTable() holds for `name`,
    // so the two have to point at the same digit.
    Field field;
};

void digitSelectorsPage(SettingPageBuilder &page, const QStringList &notesAbove, const QVector<DigitSelector> &selectors)
{
    page.readOnly();
    page.vertical();
    page.notes(notesAbove);
    QVector<QPair<QString, Field>> fields;
    for (const DigitSelector &selector : selectors) {
        page.selector(selector.name, selector.caption, selector.items);
        // Prepending reverses the order of the widgets: Pn-336 creates its selectors as 3, 2, 1, 0
        // and loads them as 0, 1, 2, 3.
        fields.prepend({selector.name, selector.field});
    }
    // The selectors are filled by now, so filling them cannot reach the composition, while loading
    // them can. Each digit is decoded from the starting text, not from the value edit, so what the
    // composition writes between two loads does not disturb the next one.
    page.wire();
    page.setDigits(fields);
}

// Notes, then the tens and ones selectors of two entries each (Pn-912, Pn-950, Pn-951).
void twoSwitchPage(SettingPageBuilder &page)
{
    // The object names come from the page's own code, so one function serves several parameters
    // whose detail texts share this layout: 1 to 3 for the ones digit, 4 to 6 for the tens digit,
    // 7 and 8 as notes.
    digitSelectorsPage(page, {page.detail(8), page.detail(7)},
                       {{page.code() + QStringLiteral("_1"), page.detail(4), page.details(5, 6), digit(1)},
                        {page.code() + QStringLiteral("_0"), page.detail(1), page.details(2, 3), digit(0)}});
}

// Selectors of hexadecimal digits, built before they are connected; an empty value
// becomes the neutral value instead of loading them.
void hexDigitsPage(SettingPageBuilder &page, const QStringList &notesAbove, const QVector<QPair<QString, QStringList>> &selectors,
                   const QVector<QPair<QString, Field>> &fields)
{
    page.readOnly();
    page.vertical();
    page.notes(notesAbove);
    // The first text of each list is the caption and the rest are the entries, so a list may not
    // be empty: first() needs an element.
    for (const auto &selector : selectors)
        page.selector(selector.first, selector.second.first(), selector.second.mid(1));
    page.wire();
    // The neutral value goes straight into the value edit and no selector is loaded. With the
    // empty case dealt with here, the other branch can use setDigitsAlways(), which does no check
    // of its own.
    if (page.text().isEmpty())
        page.value()->setText(DigitCodedValue::neutralText());
    else
        page.setDigitsAlways(fields);
}

struct Page
{
    QStringList codes;
    // A plain function pointer, so the lambdas in the chain cannot capture anything; whatever
    // differs between parameters sharing a page has to come from the builder, such as code() or
    // lastDetail().
    void (*build)(SettingPageBuilder &);
};

// The selection chain: the first page whose codes hold the parameter's code is built.
const QVector<Page> &pageChain()
{
    // Built once, but the lambdas run anew for each page, so detail texts and translations are
    // fetched at build time. The code lists do not overlap; if a code were added to a second page,
    // the later one would never be built for it.
    static const QVector<Page> chain = {
        {{"Pn-003"},
         [](SettingPageBuilder &page) {
             page.readOnly();
             page.vertical();
             // This selector has a single entry and no row in the composition table, so
             // composedText() returns the text unchanged for it; the digit is also left out of the
             // loading below.
             page.selector("Pn-003Thousands", tr(ThousandsCaption), {page.detail(5)});
             page.selector("Pn-003hundreds", tr(HundredsCaption), page.details(3, 4));
             page.beginGroup(tr(MonitoringGroupTitle), Qt::Vertical);
             page.digits("Pn-003ten", tr(TensCaption));
             page.digits("Pn-003uint", tr(OnesCaption));
             QLabel *warning = page.note(page.detail(1));
             warning->setStyleSheet(QStringLiteral("color:red"));
             warning->setFont(page.dialogFont());
             page.end();
             // Loaded before wire(), so opening the page does not rewrite the value text.
             page.setDigits({{"Pn-003uint", digit(0)}, {"Pn-003ten", digit(1)}, {"Pn-003hundreds", digit(2)}});
             page.wire();
         }},
        {{"Pn-004"},
         [](SettingPageBuilder &page) {
             page.readOnly();
             page.vertical();
             const struct {
                 // Index of the group's title; the two entries follow it. For the tens digit, box
                 // 3 takes title 3 and entries 4 and 5.
                 int box;
                 const char *name;
                 const char *caption;
             } boxes[] = {{9, "Pn-004Thousands", ThousandsCaption},
                          {6, "Pn-004hundreds", HundredsCaption},
                          {3, "Pn-004ten", TensCaption},
                          {0, "Pn-004uint", OnesCaption}};
             for (const auto &box : boxes) {
                 page.beginGroup(page.detail(box.box), Qt::Horizontal);
                 page.selector(box.name, tr(box.caption), page.details(box.box + 1, box.box + 2));
                 page.end();
             }
             page.setDigits({{"Pn-004Thousands", digit(3)},
                          {"Pn-004hundreds", digit(2)},
                          {"Pn-004ten", digit(1)},
                          {"Pn-004uint", digit(0)}});
             page.wire();
         }},
        {{"Pn-011"}, [](SettingPageBuilder &page) { wholeValueRow(page, page.detail(0), page.details(1, 2), Loading::SetThenWired); }},
        {{"Pn-012"}, [](SettingPageBuilder &page) { wholeValueRow(page, page.detail(0), page.details(1, 7), Loading::SetThenWired); }},
        {{"Pn-016"}, [](SettingPageBuilder &page) { wholeValueRow(page, page.detail(0), page.details(1, 2), Loading::SetThenWired); }},
        {{"Pn-050"},
         [](SettingPageBuilder &page) {
             // Notes only: there is no selector to connect, and the value edit is not made
             // read-only.
             page.vertical();
             page.notes(page.details(1, 4));
         }},
        {{"Pn-100"}, [](SettingPageBuilder &page) { wholeValueRow(page, page.detail(0), page.details(1, 8), Loading::SetThenWired); }},
        {{"Pn-101", "Pn-103", "Pn-104", "Pn-105", "Pn-106"},
         [](SettingPageBuilder &page) { wholeValueRow(page, page.detail(0), page.details(1, page.lastDetail()), Loading::WiredThenSet); }},
        {codes(200, 205),
         [](SettingPageBuilder &page) {
             page.vertical();
             page.notes({page.detail(1), page.detail(2), page.detail(page.lastDetail())});
         }},
        {codes(211, 226), [](SettingPageBuilder &page) { terminalPlanningPage(page, QStringLiteral("Pn-211-Pn-226")); }},
        {codes(231, 246), [](SettingPageBuilder &page) { terminalPlanningPage(page, QStringLiteral("Pn-231-Pn-246")); }},
        {{"Pn-250"},
         [](SettingPageBuilder &page) {
             page.readOnly();
             page.vertical();
             page.selector("Pn-250_0", page.detail(1), page.details(2, 4));
             page.selector("Pn-250_1", page.detail(5), page.details(6, 8));
             page.notes({page.detail(9), page.detail(10)});
             page.wire();
             // Loaded like the other digit pages, so the page opens on the current value.
             page.setDigits({{"Pn-250_0", digit(0)}, {"Pn-250_1", digit(1)}});
         }},
        {{"Pn-300"},
         [](SettingPageBuilder &page) {
             page.readOnly();
             page.vertical();
             // Starts without entries, since which five belong here depends on the terminal digit;
             // they are added further down, once that digit has been decoded.
             NewCombox *pulseWidth = page.selector(PulseWidthSelector, page.detail(13), {});
             pulseWidth->setObjectName(PulseWidthSelectorWidget);
             page.selector(PulseTerminalSelector, page.detail(9), page.details(10, 11));
             page.selector("Pn-300_1", page.detail(5), page.details(6, 8));
             page.selector("Pn-300_0", page.detail(1), page.details(2, 4));
             page.wire();
             // The thousands digit has to wait, because its selector has no entries yet that an
             // index could select.
             page.setDigitsAlways({{"Pn-300_0", digit(0)}, {"Pn-300_1", digit(1)}, {PulseTerminalSelector, digit(2)}});
             // The composition cannot reach the detached page, so the builder refills the
             // thousands selector for the terminal itself.
             fillPulseWidthSelector(pulseWidth, page.detailTexts(), DigitCodedValue::decode(page.text(), digit(2)));
             // Has to follow the refill, which resets the choice. With hundreds 1 and thousands 3,
             // the selector now holds texts 20 to 24 and is set to entry 3, text 23. The digit
             // still comes from the starting text, whatever the refill made the composition write.
             page.setDigitsAlways({{PulseWidthSelector, digit(3)}});
         }},
        {{"Pn-318"},
         [](SettingPageBuilder &page) {
             digitSelectorsPage(page, {page.detail(8), page.detail(7)},
                                {{"Pn-318_1", page.detail(4), page.details(5, 6), digit(1)},
                                 {"Pn-318_0", page.detail(1), page.details(2, 3), digit(0)}});
         }},
        {{"Pn-320", "Pn-326", "Pn-342", "Pn-400", "Pn-408", "Pn-416", "Pn-500", "Pn-504", "Pn-600", "Pn-603",
          "Pn-604", "Pn-636", "Pn-662", "Pn-675", "Pn-686", "Pn-639", "Pn-719", "Pn-801", "Pn-803", "Pn-804",
          "Pn-806", "Pn-810", "Pn-817", "Pn-904", "Pn-A00", "Pn-A02", "Pn-B00", "Pn-694"},
         [](SettingPageBuilder &page) { wholeValueRow(page, QString(), page.details(1, page.lastDetail()), Loading::WiredThenSet); }},
        {{"Pn-321"},
         [](SettingPageBuilder &page) {
             page.readOnly();
             page.vertical();
             page.selector(page.code(), QString(), page.details(1, 4));
             page.note(page.detail(page.lastDetail()));
             page.wire();
             page.setWhole(page.code());
         }},
        {{"Pn-324"},
         [](SettingPageBuilder &page) {
             page.readOnly();
             page.vertical();
             page.selector("Pn-324_0", page.detail(1), page.details(2, 3));
             page.selector("Pn-324_1", page.detail(4), numberTexts(0, 9));
             page.selector("Pn-324_2", page.detail(6), page.details(7, 9));
             page.note(page.detail(10));
             page.wire();
             page.setDigits({{"Pn-324_0", digit(0)}, {"Pn-324_1", digit(1)}, {"Pn-324_2", digit(2)}});
         }},
        {{"Pn-336"},
         [](SettingPageBuilder &page) {
             // Detail texts run upward from the ones digit while the widgets run downward: text 1
             // captions the ones selector and text 19 the thousands one. The eight entries for
             // ones, texts 2 to 9, stand for digits 0 to 7.
             digitSelectorsPage(page, {},
                                {{"Pn-336_3", page.detail(19), page.details(20, 22), digit(3)},
                                 {"Pn-336_2", page.detail(16), page.details(17, 18), digit(2)},
                                 {"Pn-336_1", page.detail(10), page.details(11, 15), digit(1)},
                                 {"Pn-336_0", page.detail(1), page.details(2, 9), digit(0)}});
         }},
        {{"Pn-509"},
         [](SettingPageBuilder &page) {
             page.readOnly();
             page.vertical()->setObjectName(QStringLiteral("Pn-509_1"));
             // The last two texts are notes, not choices. With a last index of 5, the entries are
             // texts 1 to 3 and the notes texts 4 and 5.
             page.selector(page.code(), QString(), page.details(1, page.lastDetail() - 2));
             page.setWhole(page.code());
             page.wire();
             QWidget *notes = page.beginContainer(SpeedLimitNotes, QMargins(NestedIndent, 0, 0, 0));
             page.notes({page.detail(4), page.detail(5)});
             page.stretch();
             page.end();
             // The selector was loaded before it was connected, so no change was reported and the
             // first state of the notes has to be set here. Later choices go through
             // applySelectorEffect(), which tests the same entry number.
             notes->setVisible(page.wholeValue() == SpeedLimitNotesEntry);
         }},
        {{"Pn-651"},
         [](SettingPageBuilder &page) {
             page.readOnly();
             page.vertical();
             page.notes({page.detail(19), page.detail(18), page.detail(15)});
             page.selector(GainSwitchSelector, page.detail(1), page.details(2, 12));
             page.wire();
             QWidget *fixedNotes = page.beginContainer(GainSwitchFixedNotes, QMargins());
             page.notes({page.detail(16), page.detail(17)});
             page.end();
             QWidget *levelNotes = page.beginContainer(GainSwitchLevelNotes, QMargins());
             page.notes({page.detail(13), page.detail(14)});
             page.end();
             // Set here because the composition that loading the selector runs cannot
             // reach the detached page.
             const int entry = DigitCodedValue::decode(page.text(), digit(0, Hex));
             // At most one of the two is shown: entry 0 shows texts 16 and 17, entry 1 shows texts
             // 13 and 14, and from entry 2 on both stay hidden.
             fixedNotes->setVisible(entry == GainSwitchFixedEntry);
             levelNotes->setVisible(entry == GainSwitchLevelEntry);
             page.setDigits({{GainSwitchSelector, digit(0, Hex)}});
         }},
        {{"Pn-B02"},
         [](SettingPageBuilder &page) {
             page.readOnly();
             page.vertical();
             // The last text is the note below the selector, so the entries end one earlier: a
             // last index of 4 gives three entries, texts 1 to 3.
             page.selector(page.code(), QString(), page.details(1, page.lastDetail() - 1));
             // Loaded like Pn-509, so the page opens on the current value.
             page.setWhole(page.code());
             page.wire();
             page.beginColumn(QMargins(NestedIndent, 0, 0, 0));
             QLabel *note = page.note(page.detail(page.lastDetail()));
             // applySelectorEffect() looks this label up by name and by type, so it has to stay a
             // QLabel.
             note->setObjectName(TimeUnitNote);
             note->hide();
             page.stretch();
             page.end();
             note->setVisible(page.wholeValue() == TimeUnitNoteEntry);
         }},
        {{"Pn-901"},
         [](SettingPageBuilder &page) {
             digitSelectorsPage(page, {page.detail(23), page.detail(22)},
                                {{"Pn-901_1", page.detail(9), page.details(10, 21), digit(1, Hex)},
                                 {"Pn-901_0", page.detail(1), page.details(2, 8), digit(0)}});
         }},
        {{"Pn-910"},
         [](SettingPageBuilder &page) {
             digitSelectorsPage(page, {page.detail(12), page.detail(11), page.detail(10)},
                                {{"Pn-910_0", page.detail(1), page.details(2, 9), digit(0)}});
         }},
        {{"Pn-911"},
         [](SettingPageBuilder &page) {
             const QStringList hexDigits = numberTexts(0, 15, Hex);
             hexDigitsPage(page, {},
                           {{"Pn-911_3", QStringList(page.detail(7)) + hexDigits},
                            {"Pn-911_2", QStringList(page.detail(5)) + hexDigits},
                            {"Pn-911_1", QStringList(page.detail(3)) + hexDigits},
                            {"Pn-911_0", QStringList(page.detail(1)) + hexDigits}},
                           {{"Pn-911_0", digit(0, Hex)},
                            {"Pn-911_1", digit(1, Hex)},
                            {"Pn-911_2", digit(2, Hex)},
                            {"Pn-911_3", digit(3, Hex)}});
         }},
        {{"Pn-912"}, twoSwitchPage},
        {{"Pn-913"},
         [](SettingPageBuilder &page) {
             page.readOnly();
             page.vertical();
             page.selector(page.code(), page.detail(1), page.details(2, 3));
             page.wire();
             page.setWhole(page.code());
         }},
        {{"Pn-914"},
         [](SettingPageBuilder &page) {
             const QStringList bits = numberTexts(0, 1);
             hexDigitsPage(page, {page.detail(4)},
                           {{"Pn-914_2", QStringList(page.detail(3)) + bits},
                            {"Pn-914_1", QStringList(page.detail(2)) + bits},
                            {"Pn-914_0", QStringList(page.detail(1)) + bits}},
                           {{"Pn-914_0", digit(0, Hex)}, {"Pn-914_1", digit(1, Hex)}, {"Pn-914_2", digit(2, Hex)}});
         }},
        {{"Pn-918"},
         [](SettingPageBuilder &page) {
             // The ones digit offers six plain numbers, 0 to 5, so detail text 2 is already the
             // caption of the tens digit.
             digitSelectorsPage(page, {page.detail(8), page.detail(7)},
                                {{"Pn-918_1", page.detail(2), page.details(3, 6), digit(1)},
                                 {"Pn-918_0", page.detail(1), numberTexts(0, 5), digit(0)}});
         }},
        {{"Pn-950"}, twoSwitchPage},
        {{"Pn-951"}, twoSwitchPage},
        {{"Pn-952"},
         [](SettingPageBuilder &page) {
             // Each digit takes three texts, a caption and two entries, so digit n starts at text
             // 3n + 1: the thousands digit at 10.
             digitSelectorsPage(page, {},
                                {{"Pn-952_3", page.detail(10), page.details(11, 12), digit(3)},
                                 {"Pn-952_2", page.detail(7), page.details(8, 9), digit(2)},
                                 {"Pn-952_1", page.detail(4), page.details(5, 6), digit(1)},
                                 {"Pn-952_0", page.detail(1), page.details(2, 3), digit(0)}});
         }},
        {{"Pn-953", "Pn-704", "Pn-706"},
         [](SettingPageBuilder &page) {
             page.vertical();
             page.note(page.detail(1));
             page.note(page.detail(2).trimmed())->setAlignment(Qt::AlignLeft);
         }},
        {{"Pn-800"},
         [](SettingPageBuilder &page) {
             page.readOnly();
             page.vertical();
             page.selector("Pn-800_0", page.detail(1), page.details(2, 3));
             page.selector("Pn-800_1", page.detail(4), page.details(5, 6));
             page.note(page.detail(7));
             page.selector("Pn-800_2", page.detail(8), page.details(9, 10));
             page.note(page.detail(11));
             page.wire();
             page.setDigits({{"Pn-800_0", digit(0)}, {"Pn-800_1", digit(1)}, {"Pn-800_2", digit(2)}});
         }},
        {{"Pn-814"},
         [](SettingPageBuilder &page) {
             page.readOnly();
             page.vertical();
             page.selector(page.code(), QString(), page.details(1, 2));
             page.note(page.detail(3));
             page.wire();
             page.setWhole(page.code());
         }},
        {{"Pn-700"},
         [](SettingPageBuilder &page) {
             digitSelectorsPage(page, {},
                                {{"Pn-700_1", page.detail(4), page.details(5, 6), digit(1, Hex)},
                                 {"Pn-700_0", page.detail(1), page.details(2, 3), digit(0, Hex)}});
         }},
        {codes(260, 270),
         [](SettingPageBuilder &page) {
             page.readOnly();
             page.vertical();
             // Seventeen entries, 0 to 16, do not fit in one decimal digit, so this selector takes
             // ones and tens together. The other two selectors start at digit 2, past the pair.
             page.selector("Pn-260-Pn-270_01", page.detail(1), page.details(2, 18));
             page.selector("Pn-260-Pn-270_2", page.detail(19), page.details(20, 24));
             page.selector("Pn-260-Pn-270_3", page.detail(25), page.details(26, 27));
             page.boldNote(page.detail(28));
             page.wire();
             page.setDigits({{"Pn-260-Pn-270_01", pair(0)},
                          {"Pn-260-Pn-270_2", digit(2)},
                          {"Pn-260-Pn-270_3", digit(3)}});
         }},
        {codes(271, 286),
         [](SettingPageBuilder &page) {
             page.readOnly();
             page.vertical();
             page.selector("Pn-271-Pn-286_01", page.detail(1), page.details(2, 18));
             // Shares the entries of the lower pair, texts 2 to 18, and differs in caption and
             // digits only, so a change to those texts shows in both selectors.
             page.selector("Pn-271-Pn-286_23", page.detail(19), page.details(2, 18));
             for (int index = 20; index <= 22; ++index)
                 page.boldNote(page.detail(index));
             page.wire();
             page.setDigits({{"Pn-271-Pn-286_01", pair(0)}, {"Pn-271-Pn-286_23", pair(2)}});
         }},
        {codes(287, 290),
         [](SettingPageBuilder &page) {
             page.readOnly();
             page.vertical();
             page.selector("Pn-287-Pn-290_01", page.detail(1), page.details(2, 18));
             page.note(page.detail(19));
             page.boldNote(page.detail(20));
             page.boldNote(page.detail(21));
             page.wire();
             page.setDigits({{"Pn-287-Pn-290_01", pair(0)}});
         }},
        {codes(291, 294),
         [](SettingPageBuilder &page) {
             page.readOnly();
             page.vertical();
             page.beginGroup(page.detail(1), Qt::Vertical);
             // Ones and tens are separate digits here, not a pair, so each selector offers 0 to 9
             // and the group box holds them together.
             page.selector("Pn-291-Pn-294_0", tr(OnesCaption), numberTexts(0, 9));
             page.selector("Pn-291-Pn-294_1", tr(TensCaption), numberTexts(0, 9));
             page.notes({page.detail(2), page.detail(3)});
             page.end();
             page.selector("Pn-291-Pn-294_2", page.detail(4), page.details(5, 8));
             page.selector("Pn-291-Pn-294_3", page.detail(9), page.details(10, 13));
             page.boldNote(page.detail(14));
             page.wire();
             page.setDigits({{"Pn-291-Pn-294_0", digit(0)},
                          {"Pn-291-Pn-294_1", digit(1)},
                          {"Pn-291-Pn-294_2", digit(2)},
                          {"Pn-291-Pn-294_3", digit(3)}});
         }},
        {codes(295, 296),
         [](SettingPageBuilder &page) {
             page.readOnly();
             page.vertical();
             page.selector("Pn-295-Pn-296_01", page.detail(1), numberTexts(0, 16));
             page.selector("Pn-295-Pn-296_2", page.detail(2), page.details(3, 10));
             page.selector("Pn-295-Pn-296_3", page.detail(11), page.details(12, 18));
             page.boldNote(page.detail(19));
             page.wire();
             page.setDigits({{"Pn-295-Pn-296_01", pair(0)},
                          {"Pn-295-Pn-296_2", digit(2)},
                          {"Pn-295-Pn-296_3", digit(3)}});
         }},
    };
    return chain;
}

} // namespace

namespace SettingPages {

// Fills the page for `code` from the first chain entry that lists it. A code on no list gives
// false and leaves the page untouched, without even a layout.
bool build(const QString &code, SettingPageBuilder &page)
{
    for (const Page &candidate : pageChain()) {
        if (candidate.codes.contains(code)) {
            candidate.build(page);
            return true;
        }
    }
    return false;
}

// Gives the value text after a selector has moved to `index`. A name without a table row, or the
// index -1 of a cleared combo box, gives the text back as it is. Whole-value selectors discard the
// old text: entry 7 gives "7". The other rules pass it on, because one selector knows just its own
// digits.
QString composedText(const QString &text, const QString &selectorName, int index)
{
    const auto row = compositionTable().constFind(selectorName);
    if (row == compositionTable().constEnd() || index < 0)
        return text;
    switch (row->rule) {
    case Rule::WholeValue:
        return QString::number(index);
    case Rule::FirstCharacter:
    case Rule::Field:
        return DigitCodedValue::compose(text, row->field, index);
    }
    return text;
}

// Page widgets are looked up from the dialog, so while a page is being built (its
// frame still detached) a selector with a further effect changes nothing at all.
bool applySelectorEffect(QObject *dialog, const QStringList &details, const QString &selectorName, int index)
{
    // The result says whether the page's widgets were in reach, not whether anything changed: a
    // selector with no further effect also gives true.
    if (selectorName == PulseTerminalSelector) {
        auto *pulseWidth = dialog->findChild<NewCombox *>(PulseWidthSelectorWidget);
        if (!pulseWidth)
            return false;
        // Refilling reports changes of the thousands selector; this run's text wins.
        fillPulseWidthSelector(pulseWidth, details, index);
    } else if (selectorName == SpeedLimitSelector) {
        auto *notes = dialog->findChild<QWidget *>(SpeedLimitNotes);
        if (!notes)
            return false;
        notes->setVisible(index == SpeedLimitNotesEntry);
    } else if (selectorName == GainSwitchSelector) {
        // Both widgets are looked up before either is touched, so a missing one cannot leave the
        // page half changed.
        auto *levelNotes = dialog->findChild<QWidget *>(GainSwitchLevelNotes);
        auto *fixedNotes = dialog->findChild<QWidget *>(GainSwitchFixedNotes);
        if (!levelNotes || !fixedNotes)
            return false;
        fixedNotes->setVisible(index == GainSwitchFixedEntry);
        levelNotes->setVisible(index == GainSwitchLevelEntry);
    } else if (selectorName == TimeUnitSelector) {
        auto *note = dialog->findChild<QLabel *>(TimeUnitNote);
        if (!note)
            return false;
        note->setVisible(index == TimeUnitNoteEntry);
    }
    return true;
}

} // namespace SettingPages
