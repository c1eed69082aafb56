// The digit pages of the setting dialog and the composition that turns each selector
// choice into the value text.

#include "parametersettinghelper.h"

#include "digitcodedvalue.h"
#include "newcombox.h"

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

constexpr Field digit(int k, int base = DigitCodedValue::Decimal)
{
    return DigitCodedValue::digit(k, base);
}

constexpr Field pair(int k)
{
    return DigitCodedValue::pair(k);
}

const char *const OnesCaption = QT_TRANSLATE_NOOP("ParameterSettingHelper", "Uint: ");
const char *const TensCaption = QT_TRANSLATE_NOOP("ParameterSettingHelper", "Ten: ");
const char *const HundredsCaption = QT_TRANSLATE_NOOP("ParameterSettingHelper", "Hundreds: ");
const char *const ThousandsCaption = QT_TRANSLATE_NOOP("ParameterSettingHelper", "Thousands: ");
const char *const MonitoringGroupTitle = QT_TRANSLATE_NOOP("ParameterSettingHelper", "Normal monitoring parameters");

// Selectors whose choice also changes other widgets of the page, and those widgets.
const QString PulseTerminalSelector = QStringLiteral("Pn-300_2");
const QString PulseWidthSelector = QStringLiteral("Pn-300_3");
const QString PulseWidthSelectorWidget = QStringLiteral("Pn-300_31");
const QString SpeedLimitSelector = QStringLiteral("Pn-509");
const QString SpeedLimitNotes = QStringLiteral("Pn-509_0");
const QString GainSwitchSelector = QStringLiteral("Pn-651_0");
const QString GainSwitchLevelNotes = QStringLiteral("Pn-651_2");
const QString GainSwitchFixedNotes = QStringLiteral("Pn-651_3");
const QString TimeUnitSelector = QStringLiteral("Pn-B02");
const QString TimeUnitNote = QStringLiteral("Pn-B02_0");

constexpr int SpeedLimitNotesEntry = 2;
constexpr int TimeUnitNoteEntry = 1;
constexpr int GainSwitchFixedEntry = 0;
constexpr int GainSwitchLevelEntry = 1;
constexpr int NestedIndent = 10;
constexpr int BoldWeight = 75;

QString detail(const QStringList &details, int k)
{
    return details.value(k);
}

// dFirst to dLast; texts the list does not hold are empty but keep their place.
QStringList detailRange(const QStringList &details, int first, int last)
{
    QStringList texts;
    for (int k = first; k <= last; ++k)
        texts.append(detail(details, k));
    return texts;
}

QStringList numberTexts(int first, int last, int base = DigitCodedValue::Decimal)
{
    QStringList texts;
    for (int n = first; n <= last; ++n)
        texts.append(QString::number(n, base).toUpper());
    return texts;
}

// The thousands selector of Pn-300 describes the minimum pulse width of the terminal
// the hundreds digit chose: low-speed (0) or high-speed (any other).
void fillPulseWidthSelector(NewCombox *selector, const QStringList &details, int terminal)
{
    const bool lowSpeed = terminal == 0;
    selector->label->setText(detail(details, lowSpeed ? 13 : 19));
    selector->combo->clear();
    selector->combo->addItems(lowSpeed ? detailRange(details, 14, 18) : detailRange(details, 20, 24));
}

// ---- Composition ----------------------------------------------------------------

enum class Rule { Field, WholeValue, FirstCharacter };

struct Composition
{
    Rule rule;
    Field field;
};

// Which digits each selector writes. A suffix names the field: "_0" ones to "_3"
// thousands, "_01" and "_23" decimal pairs; Pn-003 and Pn-004 spell the digits out.
struct FieldSelectors
{
    const char *stem;
    const char *suffixes;
    int base;
};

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

// The value text after the named selector chose `index`; a name without a rule, and a
// selector left without an entry (-1), keep the text as it is.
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

// ---- Page building --------------------------------------------------------------

// Builds one page into the detached frame. Selectors are connected by wire(), so each
// page shows by where it calls wire() whether loading its selectors runs the
// composition (wired, then set) or not (set, then wired). Indexes are always read from
// the value text the page started with.
class PageBuilder
{
public:
    PageBuilder(ParameterSettingHelper *dialog, QFrame *frame, QLineEdit *valueEdit, const QStringList &details,
                const QString &code, const QFont &dialogFont)
        : dialog(dialog), frame(frame), valueEdit(valueEdit), details(details), pageCode(code),
          pageFont(dialogFont), startText(valueEdit->text())
    {
    }

    QString d(int k) const { return detail(details, k); }
    QStringList d(int first, int last) const { return detailRange(details, first, last); }
    int last() const { return details.size() - 1; }
    const QStringList &detailTexts() const { return details; }
    const QString &code() const { return pageCode; }
    const QString &text() const { return startText; }
    const QFont &dialogFont() const { return pageFont; }
    QLineEdit *value() const { return valueEdit; }

    void readOnly() { valueEdit->setReadOnly(true); }

    QBoxLayout *vertical() { return open(new QVBoxLayout(frame)); }
    QBoxLayout *horizontal() { return open(new QHBoxLayout(frame)); }

    // A selector of the items given, or of the digits "0" to "9" in the caption-only form.
    NewCombox *selector(const QString &name, const QString &caption, const QStringList &items)
    {
        return place(new NewCombox(caption, items), name);
    }
    NewCombox *digits(const QString &name, const QString &caption) { return place(new NewCombox(caption), name); }
    NewCombox *boldSelector(const QString &name, const QString &caption, const QStringList &items)
    {
        NewCombox *made = selector(name, caption, items);
        made->label->setFont(boldFont());
        return made;
    }

    QLabel *note(const QString &text)
    {
        auto *label = new QLabel(text);
        layouts.last()->addWidget(label);
        return label;
    }
    QLabel *boldNote(const QString &text)
    {
        QLabel *label = note(text);
        label->setFont(boldFont());
        return label;
    }
    void notes(const QStringList &texts)
    {
        for (const QString &text : texts)
            note(text);
    }
    void stretch() { layouts.last()->addStretch(); }

    void beginGroup(const QString &title, Qt::Orientation orientation)
    {
        auto *group = new QGroupBox(title);
        layouts.last()->addWidget(group);
        layouts.append(orientation == Qt::Vertical ? static_cast<QBoxLayout *>(new QVBoxLayout(group))
                                                   : new QHBoxLayout(group));
    }
    // A named widget of notes that the composition shows or hides.
    QWidget *beginContainer(const QString &name, const QMargins &margins)
    {
        auto *container = new QWidget;
        container->setObjectName(name);
        auto *column = new QVBoxLayout(container);
        column->setContentsMargins(margins);
        layouts.last()->addWidget(container);
        layouts.append(column);
        return container;
    }
    void beginColumn(const QMargins &margins)
    {
        auto *column = new QVBoxLayout;
        column->setContentsMargins(margins);
        layouts.last()->addLayout(column);
        layouts.append(column);
    }
    void end() { layouts.removeLast(); }

    // Connects every selector made so far and not yet connected.
    void wire()
    {
        for (; wired < selectors.size(); ++wired) {
            QObject::connect(selectors.at(wired)->combo, SIGNAL(currentIndexChanged(int)), dialog,
                             SLOT(NewComboxcurrentIndexChanged(int)));
        }
    }

    // Digit rule: nothing for an empty value text.
    void setDigits(const QVector<QPair<QString, Field>> &fields)
    {
        if (!startText.isEmpty())
            setDigitsAlways(fields);
    }
    void setDigitsAlways(const QVector<QPair<QString, Field>> &fields)
    {
        for (const auto &field : fields)
            combo(field.first)->setCurrentIndex(DigitCodedValue::decode(startText, field.second));
    }
    // Whole rule: the value text read as a decimal number, 0 when it is none.
    void setWhole(const QString &name) { combo(name)->setCurrentIndex(wholeValue()); }
    int wholeValue() const { return startText.toInt(); }

private:
    QBoxLayout *open(QBoxLayout *layout)
    {
        layouts.append(layout);
        return layout;
    }

    NewCombox *place(NewCombox *made, const QString &name)
    {
        made->combo->setObjectName(name);
        layouts.last()->addWidget(made);
        selectors.append(made);
        return made;
    }

    QComboBox *combo(const QString &name) const
    {
        for (NewCombox *made : selectors) {
            if (made->combo->objectName() == name)
                return made->combo;
        }
        Q_UNREACHABLE();
        return nullptr;
    }

    static QFont boldFont()
    {
        QFont bold;
        bold.setWeight(BoldWeight);
        return bold;
    }

    ParameterSettingHelper *dialog;
    QFrame *frame;
    QLineEdit *valueEdit;
    const QStringList &details;
    QString pageCode;
    QFont pageFont;
    QString startText;
    QVector<QBoxLayout *> layouts;
    QVector<NewCombox *> selectors;
    int wired = 0;
};

QString tr(const char *text)
{
    return QCoreApplication::translate("ParameterSettingHelper", text);
}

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
void wholeValueRow(PageBuilder &p, const QString &caption, const QStringList &items, Loading loading)
{
    p.readOnly();
    p.horizontal();
    p.selector(p.code(), caption, items);
    if (loading == Loading::WiredThenSet) {
        p.wire();
        p.setWhole(p.code());
    } else {
        p.setWhole(p.code());
        p.wire();
    }
}

// Input or output terminal planning: logic and timer or counter trigger digits, the
// function number itself being typed.
void terminalPlanningPage(PageBuilder &p, const QString &stem)
{
    p.vertical();
    p.boldNote(p.d(1));
    p.note(p.d(2));
    p.boldSelector(stem + QStringLiteral("_2"), p.d(3), p.d(4, 5));
    p.boldSelector(stem + QStringLiteral("_3"), p.d(6), p.d(7, 19));
    p.boldNote(p.d(20));
    p.wire();
    p.setDigits({{stem + QStringLiteral("_2"), digit(2, Hex)}, {stem + QStringLiteral("_3"), digit(3, Hex)}});
}

// Notes, then the tens and ones selectors of two entries each (Pn-912, Pn-950, Pn-951).
void twoSwitchPage(PageBuilder &p)
{
    const QString ones = p.code() + QStringLiteral("_0");
    const QString tens = p.code() + QStringLiteral("_1");
    p.readOnly();
    p.vertical();
    p.notes({p.d(8), p.d(7)});
    p.selector(tens, p.d(4), p.d(5, 6));
    p.selector(ones, p.d(1), p.d(2, 3));
    p.wire();
    p.setDigits({{ones, digit(0)}, {tens, digit(1)}});
}

// Selectors of hexadecimal digits, built before they are connected; an empty value
// becomes the neutral value instead of loading them.
void hexDigitsPage(PageBuilder &p, const QStringList &notesAbove, const QVector<QPair<QString, QStringList>> &selectors,
                   const QVector<QPair<QString, Field>> &fields)
{
    p.readOnly();
    p.vertical();
    p.notes(notesAbove);
    for (const auto &selector : selectors)
        p.selector(selector.first, selector.second.first(), selector.second.mid(1));
    p.wire();
    if (p.text().isEmpty())
        p.value()->setText(DigitCodedValue::neutralText());
    else
        p.setDigitsAlways(fields);
}

struct Page
{
    QStringList codes;
    void (*build)(PageBuilder &);
};

// The selection chain: the first page whose codes hold the parameter's code is built.
const QVector<Page> &pageChain()
{
    static const QVector<Page> chain = {
        {{"Pn-003"},
         [](PageBuilder &p) {
             p.readOnly();
             p.vertical();
             p.selector("Pn-003Thousands", tr(ThousandsCaption), {p.d(5)});
             p.selector("Pn-003hundreds", tr(HundredsCaption), p.d(3, 4));
             p.beginGroup(tr(MonitoringGroupTitle), Qt::Vertical);
             p.digits("Pn-003ten", tr(TensCaption));
             p.digits("Pn-003uint", tr(OnesCaption));
             QLabel *warning = p.note(p.d(1));
             warning->setStyleSheet(QStringLiteral("color:red"));
             warning->setFont(p.dialogFont());
             p.end();
             p.setDigits({{"Pn-003uint", digit(0)}, {"Pn-003ten", digit(1)}, {"Pn-003hundreds", digit(2)}});
             p.wire();
         }},
        {{"Pn-004"},
         [](PageBuilder &p) {
             p.readOnly();
             p.vertical();
             const struct {
                 int box;
                 const char *name;
                 const char *caption;
             } boxes[] = {{9, "Pn-004Thousands", ThousandsCaption},
                          {6, "Pn-004hundreds", HundredsCaption},
                          {3, "Pn-004ten", TensCaption},
                          {0, "Pn-004uint", OnesCaption}};
             for (const auto &box : boxes) {
                 p.beginGroup(p.d(box.box), Qt::Horizontal);
                 p.selector(box.name, tr(box.caption), p.d(box.box + 1, box.box + 2));
                 p.end();
             }
             p.setDigits({{"Pn-004Thousands", digit(3)},
                          {"Pn-004hundreds", digit(2)},
                          {"Pn-004ten", digit(1)},
                          {"Pn-004uint", digit(0)}});
             p.wire();
         }},
        {{"Pn-011"}, [](PageBuilder &p) { wholeValueRow(p, p.d(0), p.d(1, 2), Loading::SetThenWired); }},
        {{"Pn-012"}, [](PageBuilder &p) { wholeValueRow(p, p.d(0), p.d(1, 7), Loading::SetThenWired); }},
        {{"Pn-016"}, [](PageBuilder &p) { wholeValueRow(p, p.d(0), p.d(1, 2), Loading::SetThenWired); }},
        {{"Pn-050"},
         [](PageBuilder &p) {
             p.vertical();
             p.notes(p.d(1, 4));
         }},
        {{"Pn-100"}, [](PageBuilder &p) { wholeValueRow(p, p.d(0), p.d(1, 8), Loading::SetThenWired); }},
        {{"Pn-101", "Pn-103", "Pn-104", "Pn-105", "Pn-106"},
         [](PageBuilder &p) { wholeValueRow(p, p.d(0), p.d(1, p.last()), Loading::WiredThenSet); }},
        {codes(200, 205),
         [](PageBuilder &p) {
             p.vertical();
             p.notes({p.d(1), p.d(2), p.d(p.last())});
         }},
        {codes(211, 226), [](PageBuilder &p) { terminalPlanningPage(p, QStringLiteral("Pn-211-Pn-226")); }},
        {codes(231, 246), [](PageBuilder &p) { terminalPlanningPage(p, QStringLiteral("Pn-231-Pn-246")); }},
        {{"Pn-250"},
         [](PageBuilder &p) {
             p.readOnly();
             p.vertical();
             p.selector("Pn-250_0", p.d(1), p.d(2, 4));
             p.selector("Pn-250_1", p.d(5), p.d(6, 8));
             p.notes({p.d(9), p.d(10)});
             p.wire();
             // Loaded like the other digit pages, so the page opens on the current value.
             p.setDigits({{"Pn-250_0", digit(0)}, {"Pn-250_1", digit(1)}});
         }},
        {{"Pn-300"},
         [](PageBuilder &p) {
             p.readOnly();
             p.vertical();
             NewCombox *pulseWidth = p.selector(PulseWidthSelector, p.d(13), {});
             pulseWidth->setObjectName(PulseWidthSelectorWidget);
             p.selector(PulseTerminalSelector, p.d(9), p.d(10, 11));
             p.selector("Pn-300_1", p.d(5), p.d(6, 8));
             p.selector("Pn-300_0", p.d(1), p.d(2, 4));
             p.wire();
             p.setDigitsAlways({{"Pn-300_0", digit(0)}, {"Pn-300_1", digit(1)}, {PulseTerminalSelector, digit(2)}});
             // The composition cannot reach the detached page, so the builder refills the
             // thousands selector for the terminal itself.
             fillPulseWidthSelector(pulseWidth, p.detailTexts(), DigitCodedValue::decode(p.text(), digit(2)));
             p.setDigitsAlways({{PulseWidthSelector, digit(3)}});
         }},
        {{"Pn-318"},
         [](PageBuilder &p) {
             p.readOnly();
             p.vertical();
             p.notes({p.d(8), p.d(7)});
             p.selector("Pn-318_1", p.d(4), p.d(5, 6));
             p.selector("Pn-318_0", p.d(1), p.d(2, 3));
             p.wire();
             p.setDigits({{"Pn-318_0", digit(0)}, {"Pn-318_1", digit(1)}});
         }},
        {{"Pn-320", "Pn-326", "Pn-342", "Pn-400", "Pn-408", "Pn-416", "Pn-500", "Pn-504", "Pn-600", "Pn-603",
          "Pn-604", "Pn-636", "Pn-662", "Pn-675", "Pn-686", "Pn-639", "Pn-719", "Pn-801", "Pn-803", "Pn-804",
          "Pn-806", "Pn-810", "Pn-817", "Pn-904", "Pn-A00", "Pn-A02", "Pn-B00", "Pn-694"},
         [](PageBuilder &p) { wholeValueRow(p, QString(), p.d(1, p.last()), Loading::WiredThenSet); }},
        {{"Pn-321"},
         [](PageBuilder &p) {
             p.readOnly();
             p.vertical();
             p.selector(p.code(), QString(), p.d(1, 4));
             p.note(p.d(p.last()));
             p.wire();
             p.setWhole(p.code());
         }},
        {{"Pn-324"},
         [](PageBuilder &p) {
             p.readOnly();
             p.vertical();
             p.selector("Pn-324_0", p.d(1), p.d(2, 3));
             p.selector("Pn-324_1", p.d(4), numberTexts(0, 9));
             p.selector("Pn-324_2", p.d(6), p.d(7, 9));
             p.note(p.d(10));
             p.wire();
             p.setDigits({{"Pn-324_0", digit(0)}, {"Pn-324_1", digit(1)}, {"Pn-324_2", digit(2)}});
         }},
        {{"Pn-336"},
         [](PageBuilder &p) {
             p.readOnly();
             p.vertical();
             p.selector("Pn-336_3", p.d(19), p.d(20, 22));
             p.selector("Pn-336_2", p.d(16), p.d(17, 18));
             p.selector("Pn-336_1", p.d(10), p.d(11, 15));
             p.selector("Pn-336_0", p.d(1), p.d(2, 9));
             p.wire();
             p.setDigits({{"Pn-336_0", digit(0)},
                          {"Pn-336_1", digit(1)},
                          {"Pn-336_2", digit(2)},
                          {"Pn-336_3", digit(3)}});
         }},
        {{"Pn-509"},
         [](PageBuilder &p) {
             p.readOnly();
             p.vertical()->setObjectName(QStringLiteral("Pn-509_1"));
             p.selector(p.code(), QString(), p.d(1, p.last() - 2));
             p.setWhole(p.code());
             p.wire();
             QWidget *notes = p.beginContainer(SpeedLimitNotes, QMargins(NestedIndent, 0, 0, 0));
             p.notes({p.d(4), p.d(5)});
             p.stretch();
             p.end();
             notes->setVisible(p.wholeValue() == SpeedLimitNotesEntry);
         }},
        {{"Pn-651"},
         [](PageBuilder &p) {
             p.readOnly();
             p.vertical();
             p.notes({p.d(19), p.d(18), p.d(15)});
             p.selector(GainSwitchSelector, p.d(1), p.d(2, 12));
             p.wire();
             QWidget *fixedNotes = p.beginContainer(GainSwitchFixedNotes, QMargins());
             p.notes({p.d(16), p.d(17)});
             p.end();
             QWidget *levelNotes = p.beginContainer(GainSwitchLevelNotes, QMargins());
             p.notes({p.d(13), p.d(14)});
             p.end();
             // Set here because the composition that loading the selector runs cannot
             // reach the detached page.
             const int entry = DigitCodedValue::decode(p.text(), digit(0, Hex));
             fixedNotes->setVisible(entry == GainSwitchFixedEntry);
             levelNotes->setVisible(entry == GainSwitchLevelEntry);
             p.setDigits({{GainSwitchSelector, digit(0, Hex)}});
         }},
        {{"Pn-B02"},
         [](PageBuilder &p) {
             p.readOnly();
             p.vertical();
             p.selector(p.code(), QString(), p.d(1, p.last() - 1));
             // Loaded like Pn-509, so the page opens on the current value.
             p.setWhole(p.code());
             p.wire();
             p.beginColumn(QMargins(NestedIndent, 0, 0, 0));
             QLabel *note = p.note(p.d(p.last()));
             note->setObjectName(TimeUnitNote);
             note->hide();
             p.stretch();
             p.end();
             note->setVisible(p.wholeValue() == TimeUnitNoteEntry);
         }},
        {{"Pn-901"},
         [](PageBuilder &p) {
             p.readOnly();
             p.vertical();
             p.notes({p.d(23), p.d(22)});
             p.selector("Pn-901_1", p.d(9), p.d(10, 21));
             p.selector("Pn-901_0", p.d(1), p.d(2, 8));
             p.wire();
             p.setDigits({{"Pn-901_0", digit(0)}, {"Pn-901_1", digit(1, Hex)}});
         }},
        {{"Pn-910"},
         [](PageBuilder &p) {
             p.readOnly();
             p.vertical();
             p.notes({p.d(12), p.d(11), p.d(10)});
             p.selector("Pn-910_0", p.d(1), p.d(2, 9));
             p.wire();
             p.setDigits({{"Pn-910_0", digit(0)}});
         }},
        {{"Pn-911"},
         [](PageBuilder &p) {
             const QStringList hexDigits = numberTexts(0, 15, Hex);
             hexDigitsPage(p, {},
                           {{"Pn-911_3", QStringList(p.d(7)) + hexDigits},
                            {"Pn-911_2", QStringList(p.d(5)) + hexDigits},
                            {"Pn-911_1", QStringList(p.d(3)) + hexDigits},
                            {"Pn-911_0", QStringList(p.d(1)) + hexDigits}},
                           {{"Pn-911_0", digit(0, Hex)},
                            {"Pn-911_1", digit(1, Hex)},
                            {"Pn-911_2", digit(2, Hex)},
                            {"Pn-911_3", digit(3, Hex)}});
         }},
        {{"Pn-912"}, twoSwitchPage},
        {{"Pn-913"},
         [](PageBuilder &p) {
             p.readOnly();
             p.vertical();
             p.selector(p.code(), p.d(1), p.d(2, 3));
             p.wire();
             p.setWhole(p.code());
         }},
        {{"Pn-914"},
         [](PageBuilder &p) {
             const QStringList bits = numberTexts(0, 1);
             hexDigitsPage(p, {p.d(4)},
                           {{"Pn-914_2", QStringList(p.d(3)) + bits},
                            {"Pn-914_1", QStringList(p.d(2)) + bits},
                            {"Pn-914_0", QStringList(p.d(1)) + bits}},
                           {{"Pn-914_0", digit(0, Hex)}, {"Pn-914_1", digit(1, Hex)}, {"Pn-914_2", digit(2, Hex)}});
         }},
        {{"Pn-918"},
         [](PageBuilder &p) {
             p.readOnly();
             p.vertical();
             p.notes({p.d(8), p.d(7)});
             p.selector("Pn-918_1", p.d(2), p.d(3, 6));
             p.selector("Pn-918_0", p.d(1), numberTexts(0, 5));
             p.wire();
             p.setDigits({{"Pn-918_0", digit(0)}, {"Pn-918_1", digit(1)}});
         }},
        {{"Pn-950"}, twoSwitchPage},
        {{"Pn-951"}, twoSwitchPage},
        {{"Pn-952"},
         [](PageBuilder &p) {
             p.readOnly();
             p.vertical();
             p.selector("Pn-952_3", p.d(10), p.d(11, 12));
             p.selector("Pn-952_2", p.d(7), p.d(8, 9));
             p.selector("Pn-952_1", p.d(4), p.d(5, 6));
             p.selector("Pn-952_0", p.d(1), p.d(2, 3));
             p.wire();
             p.setDigits({{"Pn-952_0", digit(0)},
                          {"Pn-952_1", digit(1)},
                          {"Pn-952_2", digit(2)},
                          {"Pn-952_3", digit(3)}});
         }},
        {{"Pn-953", "Pn-704", "Pn-706"},
         [](PageBuilder &p) {
             p.vertical();
             p.note(p.d(1));
             p.note(p.d(2).trimmed())->setAlignment(Qt::AlignLeft);
         }},
        {{"Pn-800"},
         [](PageBuilder &p) {
             p.readOnly();
             p.vertical();
             p.selector("Pn-800_0", p.d(1), p.d(2, 3));
             p.selector("Pn-800_1", p.d(4), p.d(5, 6));
             p.note(p.d(7));
             p.selector("Pn-800_2", p.d(8), p.d(9, 10));
             p.note(p.d(11));
             p.wire();
             p.setDigits({{"Pn-800_0", digit(0)}, {"Pn-800_1", digit(1)}, {"Pn-800_2", digit(2)}});
         }},
        {{"Pn-814"},
         [](PageBuilder &p) {
             p.readOnly();
             p.vertical();
             p.selector(p.code(), QString(), p.d(1, 2));
             p.note(p.d(3));
             p.wire();
             p.setWhole(p.code());
         }},
        {{"Pn-700"},
         [](PageBuilder &p) {
             p.readOnly();
             p.vertical();
             p.selector("Pn-700_1", p.d(4), p.d(5, 6));
             p.selector("Pn-700_0", p.d(1), p.d(2, 3));
             p.wire();
             p.setDigits({{"Pn-700_0", digit(0, Hex)}, {"Pn-700_1", digit(1, Hex)}});
         }},
        {codes(260, 270),
         [](PageBuilder &p) {
             p.readOnly();
             p.vertical();
             p.selector("Pn-260-Pn-270_01", p.d(1), p.d(2, 18));
             p.selector("Pn-260-Pn-270_2", p.d(19), p.d(20, 24));
             p.selector("Pn-260-Pn-270_3", p.d(25), p.d(26, 27));
             p.boldNote(p.d(28));
             p.wire();
             p.setDigits({{"Pn-260-Pn-270_01", pair(0)},
                          {"Pn-260-Pn-270_2", digit(2)},
                          {"Pn-260-Pn-270_3", digit(3)}});
         }},
        {codes(271, 286),
         [](PageBuilder &p) {
             p.readOnly();
             p.vertical();
             p.selector("Pn-271-Pn-286_01", p.d(1), p.d(2, 18));
             p.selector("Pn-271-Pn-286_23", p.d(19), p.d(2, 18));
             for (int k = 20; k <= 22; ++k)
                 p.boldNote(p.d(k));
             p.wire();
             p.setDigits({{"Pn-271-Pn-286_01", pair(0)}, {"Pn-271-Pn-286_23", pair(2)}});
         }},
        {codes(287, 290),
         [](PageBuilder &p) {
             p.readOnly();
             p.vertical();
             p.selector("Pn-287-Pn-290_01", p.d(1), p.d(2, 18));
             p.note(p.d(19));
             p.boldNote(p.d(20));
             p.boldNote(p.d(21));
             p.wire();
             p.setDigits({{"Pn-287-Pn-290_01", pair(0)}});
         }},
        {codes(291, 294),
         [](PageBuilder &p) {
             p.readOnly();
             p.vertical();
             p.beginGroup(p.d(1), Qt::Vertical);
             p.selector("Pn-291-Pn-294_0", tr(OnesCaption), numberTexts(0, 9));
             p.selector("Pn-291-Pn-294_1", tr(TensCaption), numberTexts(0, 9));
             p.notes({p.d(2), p.d(3)});
             p.end();
             p.selector("Pn-291-Pn-294_2", p.d(4), p.d(5, 8));
             p.selector("Pn-291-Pn-294_3", p.d(9), p.d(10, 13));
             p.boldNote(p.d(14));
             p.wire();
             p.setDigits({{"Pn-291-Pn-294_0", digit(0)},
                          {"Pn-291-Pn-294_1", digit(1)},
                          {"Pn-291-Pn-294_2", digit(2)},
                          {"Pn-291-Pn-294_3", digit(3)}});
         }},
        {codes(295, 296),
         [](PageBuilder &p) {
             p.readOnly();
             p.vertical();
             p.selector("Pn-295-Pn-296_01", p.d(1), numberTexts(0, 16));
             p.selector("Pn-295-Pn-296_2", p.d(2), p.d(3, 10));
             p.selector("Pn-295-Pn-296_3", p.d(11), p.d(12, 18));
             p.boldNote(p.d(19));
             p.wire();
             p.setDigits({{"Pn-295-Pn-296_01", pair(0)},
                          {"Pn-295-Pn-296_2", digit(2)},
                          {"Pn-295-Pn-296_3", digit(3)}});
         }},
    };
    return chain;
}

} // namespace

void ParameterSettingHelper::createBitSettingPage()
{
    const QString code = paramInfo.value(0);
    for (const Page &page : pageChain()) {
        if (page.codes.contains(code)) {
            PageBuilder builder(this, bitFrame, valueEdit, detailInfo, paramCode, dialogFont);
            page.build(builder);
            return;
        }
    }
}

// Page widgets are looked up from the dialog, so while a page is being built (its
// frame still detached) a selector with a further effect changes nothing at all.
void ParameterSettingHelper::NewComboxcurrentIndexChanged(int index)
{
    QString text = valueEdit->text();
    if (text.isEmpty())
        text = DigitCodedValue::neutralText();
    const QString name = sender() ? sender()->objectName() : QString();
    text = composedText(text, name, index);

    if (name == PulseTerminalSelector) {
        auto *pulseWidth = findChild<NewCombox *>(PulseWidthSelectorWidget);
        if (!pulseWidth)
            return;
        // Refilling reports changes of the thousands selector; this run's text wins.
        fillPulseWidthSelector(pulseWidth, detailInfo, index);
    } else if (name == SpeedLimitSelector) {
        auto *notes = findChild<QWidget *>(SpeedLimitNotes);
        if (!notes)
            return;
        notes->setVisible(index == SpeedLimitNotesEntry);
    } else if (name == GainSwitchSelector) {
        auto *levelNotes = findChild<QWidget *>(GainSwitchLevelNotes);
        auto *fixedNotes = findChild<QWidget *>(GainSwitchFixedNotes);
        if (!levelNotes || !fixedNotes)
            return;
        fixedNotes->setVisible(index == GainSwitchFixedEntry);
        levelNotes->setVisible(index == GainSwitchLevelEntry);
    } else if (name == TimeUnitSelector) {
        auto *note = findChild<QLabel *>(TimeUnitNote);
        if (!note)
            return;
        note->setVisible(index == TimeUnitNoteEntry);
    }
    valueEdit->setText(text);
}
