/*
 * Holds the built-in parameter catalogues, English and Simplified Chinese, to facts written out as
 * tables here. A reader thread delivers the entries for the language stored in the settings. The
 * tests then compare them with group sizes, flag positions, choice counts and sample rows, pass
 * their values through the register conversions, and feed them to the setting dialog. Helpers at
 * the top expand the short code notation, so the expectation tables stay compact. The language
 * setting is shared state and has to be written before a reader starts. The last test turns to the
 * DI/DO catalogue that the dialog opens itself, and to the warnings shown when that fails.
 */
#include "linkflags.h"
#include "dialogrecorder.h"
#include "parametercodes.h"
#include "parametersettinghelper.h"
#include "parametertable.h"
#include "readxmlthread.h"
#include "resources.h"
#include "settings.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {

// One entry as the reader signals it: the group number, the flat list of texts, and the choice
// texts. The code is text 1, and value() yields an empty string if the list is too short. The
// header is the code's first six characters, so "Pn-652~Pn-653" gives "Pn-652", the form in which
// the expectation tables name entries.
struct Entry {
    int index;
    QStringList values;
    QStringList description;
    QString code() const { return values.value(1); }
    QString header() const { return code().left(6); }
};

QList<Entry> readBuiltInCatalogue(const QString &language)
{
    // The reader is not told a language here, so the setting has to be stored before the thread
    // starts.
    SettingsFile().setValue(QStringLiteral("Language/Language"), language);
    ReadXmlThread reader;
    QList<Entry> entries;
    // Connected without a context object, so the lambda runs directly in whichever thread emits
    // the signal. Appending to the local list needs no lock because this thread only waits until
    // the reader has finished, and touches the list after that.
    QObject::connect(&reader, &ReadXmlThread::readXml, [&](int index, const QStringList &values, const QStringList &description) {
        entries.append({index, values, description});
    });
    reader.start();
    // Returning after a timeout would destroy the list and the reader while the thread could still
    // be using them, so the whole run is aborted instead of failing one test.
    if (!reader.wait(60000))
        qFatal("the catalogue reader did not finish");
    return entries;
}

QByteArray resourceBytes(const QString &language)
{
    // Opened without text mode, so line ends and a byte-order mark reach the caller unchanged. A
    // failed open gives an empty array, which the caller's search for known text then reports.
    QFile file(parameterCataloguePath(QString::fromLatin1(BuiltInParameterCatalogue), language));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int decimalsOf(const QString &text)
{
    // "0.50" has its point at index 1 and size 4, giving 4 - 1 - 1 = 2 decimals; a text without a
    // point has 0.
    const int point = text.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : text.size() - point - 1;
}

// Codes as the catalogue description lists them: "Pn-020..Pn-035" stands for every number
// between, "group A but Pn-A03" for every entry of group 10 the catalogue holds but that one.
const QString GroupTenButA03 = QStringLiteral("group A but Pn-A03");

QSet<QString> codeSet(const QStringList &items, const QStringList &groupTenCodes = {})
{
    QSet<QString> codes;
    for (const QString &item : items) {
        if (item == GroupTenButA03) {
            for (const QString &code : groupTenCodes) {
                if (code != QLatin1String("Pn-A03"))
                    codes.insert(code);
            }
            continue;
        }
        // A single code splits into one piece that is both first and last, so the loop runs once.
        // For "Pn-020..Pn-035" the numbers run from 20 to 35 and each gets the prefix "Pn-0" with
        // two padded digits. The prefix comes from the first end only, so a range must stay within
        // one group. The two digits are counted in decimal, also behind a letter: "Pn-A00..Pn-A02"
        // gives three codes.
        const QStringList ends = item.split(QStringLiteral(".."));
        const int from = ends.first().mid(4, 2).toInt();
        const int to = ends.last().mid(4, 2).toInt();
        for (int number = from; number <= to; ++number)
            codes.insert(ends.first().left(4) + QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0')));
    }
    return codes;
}

// Lengths of the choice lists, English/Chinese; "-" for none.
const QStringList ChoiceLengths = {
    "Pn-003 6/6", "Pn-004 12/12", "Pn-011 3/3", "Pn-012 8/8", "Pn-016 3/3", "Pn-033 7/-", "Pn-100 9/9",
    "Pn-101 3/3", "Pn-103 5/5", "Pn-104 6/6", "Pn-105 4/4", "Pn-106 4/4", "Pn-200..Pn-205 4/4",
    "Pn-211..Pn-226 6/21", "Pn-231..Pn-240 6/21", "Pn-241..Pn-246 -/21", "Pn-250 11/11", "Pn-260..Pn-270 -/29",
    "Pn-271..Pn-286 -/23", "Pn-287..Pn-290 -/22", "Pn-291..Pn-294 -/15", "Pn-295 -/20", "Pn-296 -/20",
    "Pn-300 9/25", "Pn-318 9/9", "Pn-320 3/3", "Pn-321 6/6", "Pn-323 7/-", "Pn-324 4/11", "Pn-326 -/4",
    "Pn-332 23/-", "Pn-336 -/23", "Pn-338 3/-", "Pn-342 -/3", "Pn-400 4/4", "Pn-408 6/6", "Pn-416 3/3",
    "Pn-500 4/4", "Pn-504 6/6", "Pn-509 6/6", "Pn-600 4/4", "Pn-603 3/3", "Pn-604 3/3", "Pn-636 3/3",
    "Pn-639 3/3", "Pn-651 20/20", "Pn-662 6/6", "Pn-675 4/4", "Pn-686 5/5", "Pn-694 -/3", "Pn-700 7/7",
    "Pn-704 3/3", "Pn-706 3/3", "Pn-719 3/3", "Pn-800 10/12", "Pn-801 3/3", "Pn-803 3/3", "Pn-804 3/3",
    "Pn-806 3/3", "Pn-810 3/3", "Pn-814 4/4", "Pn-817 4/4", "Pn-901 24/24", "Pn-904 3/3", "Pn-910 13/13",
    "Pn-911 9/9", "Pn-912 9/9", "Pn-913 4/4", "Pn-914 5/5", "Pn-918 9/9", "Pn-950 9/-", "Pn-951 9/-",
    "Pn-952 13/-", "Pn-953 3/-", "Pn-A00 4/4", "Pn-A02 3/3", "Pn-B00 4/4", "Pn-B02 4/4",
};

// Looks the header up in the length table; the first line that covers it decides, so no code
// should stand in two lines. For "Pn-211" the line "Pn-211..Pn-226 6/21" matches and gives 6 for
// English, 21 for Chinese. Both "-" and a header found in no line mean that the entry must have no
// choices.
int expectedChoices(const QString &header, bool chinese)
{
    for (const QString &line : ChoiceLengths) {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (!codeSet({parts.first()}).contains(header))
            continue;
        // The part before the slash is the English length, the part after it the Chinese one.
        const QString length = parts.last().section(QLatin1Char('/'), chinese ? 1 : 0, chinese ? 1 : 0);
        return length == QLatin1String("-") ? 0 : length.toInt();
    }
    return 0;
}

// Flag position, the text it holds when set, and the codes that carry it.
struct FlagRule {
    // Counted from the third text of an entry, so position 3 is text 5.
    int position;
    const char *text;
    QStringList english;
    // Counted in entries rather than distinct codes, so a repeated code shows up here.
    // "Pn-600..Pn-608" names nine codes, but the English file has ten such rows because Pn-606
    // occurs twice.
    int englishRows;
    QStringList chinese;
    int chineseRows;
};

const QList<FlagRule> &flagRules()
{
    // Position 0 has two rules because it can hold either "0" or "*". A change to the catalogue's
    // flags needs both the code list and the row count of that language updated.
    static const QList<FlagRule> rules = {
        {0, "0", {"Pn-000", "Pn-020..Pn-035", "Pn-719"}, 18, {"Pn-000", "Pn-850..Pn-864"}, 16},
        {0, "*", {"Pn-600..Pn-608"}, 10, {"Pn-600..Pn-608"}, 9},
        {1, "1",
         {"Pn-001", "Pn-003", "Pn-004", "Pn-013", "Pn-014", "Pn-200..Pn-205", "Pn-211..Pn-226", "Pn-231..Pn-240",
          "Pn-901", "Pn-910..Pn-912", "Pn-914", "Pn-918", "Pn-931..Pn-940", "Pn-950..Pn-953"},
         57,
         {"Pn-001", "Pn-003", "Pn-004", "Pn-013", "Pn-200..Pn-205", "Pn-211..Pn-226", "Pn-231..Pn-246", "Pn-250",
          "Pn-260..Pn-296", "Pn-300", "Pn-318", "Pn-324", "Pn-336", "Pn-651", "Pn-700", "Pn-800", "Pn-815", "Pn-901",
          "Pn-910..Pn-912", "Pn-914", "Pn-918", "Pn-931..Pn-940"},
         104},
        {2, "2",
         {"Pn-100", "Pn-200..Pn-205", "Pn-400", "Pn-404", "Pn-405", "Pn-408", "Pn-416", "Pn-500", "Pn-504", "Pn-506",
          "Pn-508", "Pn-509", "Pn-600..Pn-608"},
         27,
         {"Pn-100", "Pn-200..Pn-205", "Pn-400", "Pn-404", "Pn-405", "Pn-408", "Pn-416", "Pn-500", "Pn-504", "Pn-506",
          "Pn-508", "Pn-509", "Pn-600..Pn-608"},
         26},
        {3, "3",
         {"Pn-004", "Pn-012", "Pn-016", "Pn-100", "Pn-103..Pn-106", "Pn-108..Pn-111", "Pn-200", "Pn-201", "Pn-209",
          "Pn-211..Pn-226", "Pn-231..Pn-240", "Pn-300", "Pn-332", "Pn-400", "Pn-411", "Pn-500", "Pn-504", "Pn-509",
          "Pn-600", "Pn-603..Pn-608", "Pn-636..Pn-644", "Pn-675..Pn-686", "Pn-700", "Pn-719", "Pn-800..Pn-806",
          "Pn-809", "Pn-810", "Pn-817", "Pn-818", "Pn-820", "group A but Pn-A03", "Pn-B00..Pn-B02"},
         161,
         {"Pn-004", "Pn-012", "Pn-016", "Pn-100", "Pn-101", "Pn-103", "Pn-200", "Pn-201", "Pn-211..Pn-226",
          "Pn-231..Pn-246", "Pn-291..Pn-296", "Pn-300", "Pn-302", "Pn-303", "Pn-336", "Pn-400", "Pn-500", "Pn-504",
          "Pn-509", "Pn-600", "Pn-700", "Pn-800", "Pn-A00..Pn-A02", "Pn-B00..Pn-B02"},
         63},
        {5, "5", {"Pn-001", "Pn-300", "Pn-400", "Pn-500", "Pn-700", "Pn-931..Pn-940", "Pn-950"}, 16,
         {"Pn-001", "Pn-002", "Pn-016", "Pn-103..Pn-106", "Pn-209", "Pn-210", "Pn-300", "Pn-318", "Pn-322", "Pn-324",
          "Pn-700", "Pn-900", "Pn-910", "Pn-931..Pn-940"},
         26},
    };
    return rules;
}

// A row with the given flags set: position digits, "*" for the mark at position 0.
QStringList row(const QString &name, const QString &code, const QString &flags, const QStringList &fields)
{
    // Name and code come first, then eleven flag texts, then the value fields. With five fields
    // that makes 2 + 11 + 5 = 18 texts, the size the content test demands of nearly every entry.
    // Flags "15" put "1" into text 3 and "5" into text 7. Each character is one flag, so position
    // 10 cannot be set through this helper.
    QStringList values{name, code};
    for (int position = 0; position < 11; ++position)
        values.append(QString());
    for (const QChar flag : flags) {
        if (flag == QLatin1Char('*'))
            values[2] = flag;
        else
            values[2 + flag.digitValue()] = flag;
    }
    return values + fields;
}

const QStringList SignedSixteenBitCodes = {"Pn-253", "Pn-258", "Pn-501", "Pn-506", "Pn-508",
                                           "Pn-B88", "Pn-B90", "Pn-B92", "Pn-B94"};

// The value texts as the conversions read them: reserved entries hold nothing, "-300"
// marks exactly the signed 16-bit parameters, other negative limits need two registers,
// and every factory value comes back unchanged from its register bytes.
void checkValueForms(const Entry &entry)
{
    using namespace CatalogueField;
    const QString name = entry.values.value(Name);
    const QString value = entry.values.value(Value);
    const QString unit = entry.values.value(Unit);
    const QString min = entry.values.value(Min);
    const QString max = entry.values.value(Max);
    const QByteArray code = entry.code().toLatin1();
    if (name == QLatin1String("Reserved") || name == QLatin1String("Resevred") || name == QStringLiteral("保留"))
        QVERIFY2((value + unit + min + max).isEmpty(), code);
    // Compared as an equivalence: a listed code without the "-300" limit fails just like an
    // unlisted code that has it.
    QVERIFY2((min == QLatin1String("-300")) == SignedSixteenBitCodes.contains(entry.header()), code);
    QVERIFY2((unit == QLatin1String("6.03mv")) == (entry.header() == QLatin1String("Pn-253")), code);
    // Two registers are recognised by the code alone, either by "~" or by a second code after a
    // hyphen, as in "Pn-304-Pn-305". "Pn-0329" has only "9" after its sixth character and stays a
    // single register.
    const bool twoRegisters = entry.code().contains(QLatin1Char('~')) || entry.code().mid(6).startsWith(QLatin1String("-Pn-"));
    if (min.startsWith(QLatin1Char('-')))
        QVERIFY2(twoRegisters || min == QLatin1String("-300"), code);
    if (value.isEmpty())
        return;
    // The flag text "1" in the catalogue is turned into the "H" that the conversions take as their
    // hexadecimal mark.
    const QString hexFlag = entry.values.value(Hexadecimal) == QLatin1String("1") ? QStringLiteral("H") : QString();
    // The value goes to bytes and back through the same pair of conversions, with the width chosen
    // above. Hexadecimal texts must return the same apart from letter case. Decimal texts must
    // return the same number with no fewer decimals, so "0.5" may come back as "0.50", but "0.50"
    // may not come back as "0.5".
    const QByteArray bytes =
        toRegisterField(encodeParameterValue({entry.header(), hexFlag, value, unit, min, max}), twoRegisters ? 2 : 1);
    const QString shown = formatParameterValue(QString::fromLatin1(bytes.toHex()), hexFlag, unit, min, max);
    if (value.startsWith(QLatin1String("0x")))
        QVERIFY2(shown.compare(value, Qt::CaseInsensitive) == 0, code + ' ' + shown.toLatin1());
    else
        QVERIFY2(shown.toDouble() == value.toDouble() && decimalsOf(shown) >= decimalsOf(value), code + ' ' + shown.toLatin1());
}

} // namespace

// Qt Test pairs each slot with the slot of the same name ending in "_data": that one fills the
// table, and the test then runs once per row. The tests do not build on each other's results; each
// sets the language it needs.
class tst_ParameterCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void contentKeepsItsFixedFacts_data();
    void contentKeepsItsFixedFacts();
    void tellingEntries_data();
    void tellingEntries();
    void writableValuesPassTheSettingDialog_data();
    void writableValuesPassTheSettingDialog();
    void diDoCatalogueProblemsWarnOverTheDialog_data();
    void diDoCatalogueProblemsWarnOverTheDialog();

private:
    // Serves as the current directory for the run and holds the folder that stands in for an
    // unopenable file.
    QTemporaryDir workDir;
};

void tst_ParameterCatalogue::initTestCase()
{
    // Done before the tests because they read catalogues and translations from the program's
    // resources.
    initResources();
    QVERIFY(workDir.isValid());
    QDir::setCurrent(workDir.path());
}

void tst_ParameterCatalogue::contentKeepsItsFixedFacts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QList<int>>("groupSizes");
    QTest::addColumn<QStringList>("irregularCodes");
    // Counts only codes written with "~". The hyphenated pairs such as "Pn-304-Pn-305" also take
    // two registers but are listed as irregular codes instead, and are not part of this number.
    QTest::addColumn<int>("twoRegisterCodes");
    QTest::newRow("English") << "en_US" << QList<int>{50, 20, 60, 34, 21, 19, 88, 18, 19, 45, 68, 78}
                             << QStringList{"Pn-304-Pn-305", "Pn-306-Pn-307", "Pn-308-Pn-309", "Pn-310-Pn-311",
                                            "Pn-312-Pn-313", "Pn-314-Pn-315", "Pn-325-Pn-326", "Pn-327-Pn-328",
                                            "Pn-401-Pn-402", "Pn-0329", "Pn-A56~Pn-57"}
                             << 55;
    QTest::newRow("Simplified Chinese") << "zh_CN" << QList<int>{21, 20, 99, 36, 21, 19, 88, 18, 62, 41, 68, 78}
                                        << QStringList{"Pn-401~Pn-402", "Pn-A56~Pn-57", "Pn-298~Pn-299"} << 66;
}

void tst_ParameterCatalogue::contentKeepsItsFixedFacts()
{
    QFETCH(QString, language);
    QFETCH(QList<int>, groupSizes);
    QFETCH(QStringList, irregularCodes);
    QFETCH(int, twoRegisterCodes);
    const bool chinese = language == QLatin1String("zh_CN");
    const QList<Entry> entries = readBuiltInCatalogue(language);

    QList<int> sizes;
    // One counter for each of the twelve groups; an entry's index is used directly as the
    // position, so it has to lie between 0 and 11.
    for (int group = 0; group < 12; ++group)
        sizes.append(0);
    QStringList codes;
    int tildeCodes = 0;
    for (const Entry &entry : entries) {
        ++sizes[entry.index];
        codes.append(entry.code());
        tildeCodes += entry.code().contains(QLatin1Char('~'));
        QCOMPARE(entry.values.size(), entry.code() == QLatin1String("Pn-951") ? 19 : 18);
        // Every code in the group of its digit ("Pn-0329" reads as Pn-032); positions 4 and
        // 6 to 10 never set.
        const QString digit = entry.code() == QLatin1String("Pn-0329") ? QStringLiteral("3") : entry.header().mid(3, 1);
        // The group number is written as one hexadecimal digit to match the code: index 10 becomes
        // "A", as in "Pn-A03".
        QCOMPARE(digit, QString::number(entry.index, 16).toUpper());
        for (int position : {4, 6, 7, 8, 9, 10})
            QVERIFY2(entry.values.at(2 + position).isEmpty(), qPrintable(entry.code()));
        QVERIFY2(entry.description.size() == expectedChoices(entry.header(), chinese),
                 qPrintable(QStringLiteral("%1 holds %2 choices").arg(entry.code()).arg(entry.description.size())));
        checkValueForms(entry);
        // A failed check inside the helper only returns from the helper. Without this test the
        // loop would go on and report failures for later entries too.
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(sizes, groupSizes);
    QCOMPARE(tildeCodes, twoRegisterCodes);
    // A count of exactly one catches both a code that was tidied into the regular form and one
    // that was entered twice.
    for (const QString &code : irregularCodes)
        QVERIFY2(codes.count(code) == 1, qPrintable(code));

    // Collected from the catalogue itself, since "group A but Pn-A03" can only be expanded against
    // the codes that are really there.
    QStringList groupTenCodes;
    for (const Entry &entry : entries) {
        if (entry.index == 10)
            groupTenCodes.append(entry.header());
    }
    for (const FlagRule &rule : flagRules()) {
        // The set shows which codes carry the flag but hides repeats; the row counter beside it
        // catches those. Both comparisons are needed.
        QSet<QString> flagged;
        int rows = 0;
        for (const Entry &entry : entries) {
            if (entry.values.at(2 + rule.position) == QLatin1String(rule.text)) {
                flagged.insert(entry.header());
                ++rows;
            }
        }
        QCOMPARE(flagged, codeSet(chinese ? rule.chinese : rule.english, groupTenCodes));
        QCOMPARE(rows, chinese ? rule.chineseRows : rule.englishRows);
    }

    // Ascending within each group, apart from "Pn-0329" and the repeated Pn-606.
    for (int i = 1; i < entries.size(); ++i) {
        const Entry &entry = entries.at(i);
        // Both pairs that include "Pn-0329" are skipped, the one where it comes second and the one
        // where it comes first. For Pn-606 only a later occurrence is skipped, recognised by the
        // code already standing among the first i codes.
        if (entry.code() == QLatin1String("Pn-0329") || entries.at(i - 1).code() == QLatin1String("Pn-0329")
            || (entry.code() == QLatin1String("Pn-606") && codes.mid(0, i).contains(entry.code())))
            continue;
        // Plain text order is enough because headers have the same length and prefix within a
        // group. The comparison is strict, so a repeated neighbour fails.
        if (entries.at(i - 1).index == entry.index)
            QVERIFY2(entries.at(i - 1).header() < entry.header(), qPrintable(entry.code()));
    }
    QCOMPARE(codes.count(QStringLiteral("Pn-606")), chinese ? 1 : 2);
    if (!chinese) {
        // The table shows a code's first six characters: "Pn-0329" heads its row as "Pn-032".
        const Entry &odd = entries.at(codes.indexOf(QStringLiteral("Pn-0329")));
        QCOMPARE(odd.index, 3);
        ParameterTable table;
        table.addParameterRow(odd.values);
        QCOMPARE(table.verticalHeaderItem(0)->text(), QStringLiteral("Pn-032"));
    }

    // The braking-resistor entries and two texts of Pn-651 stand in comments and are not read.
    const QByteArray bytes = resourceBytes(language);
    const QString braking = chinese ? QStringLiteral("制动电阻设置") : QStringLiteral("Braking resistor setting");
    // The text must be in the raw file while the reader delivers Pn-112 to Pn-118 as reserved,
    // each once. Together this shows that commented entries do not reach the parsed list.
    QVERIFY(bytes.contains(braking.toUtf8()));
    for (int number = 112; number <= 118; ++number) {
        const QString code = QStringLiteral("Pn-%1").arg(number);
        QCOMPARE(codes.count(code), 1);
        QCOMPARE(entries.at(codes.indexOf(code)).values.first(), chinese ? QStringLiteral("保留") : QStringLiteral("Reserved"));
    }
    // Cuts the raw text from the code up to the end of its parameter element. It holds 22 choice
    // elements, while the length table expects 20 parsed choices; the other two sit inside the
    // single comment.
    const int pn651 = bytes.indexOf("<code>Pn-651</code>");
    const QByteArray pn651Entry = bytes.mid(pn651, bytes.indexOf("</parameter>", pn651) - pn651);
    QCOMPARE(pn651Entry.count("<detailed_description_value "), 22);
    QCOMPARE(pn651Entry.count("<!--"), 1);

    // English without a byte-order mark, Chinese with one; CR LF throughout.
    const QByteArray declaration("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<parameters>\r\n");
    QVERIFY(bytes.startsWith(chinese ? QByteArray("\xEF\xBB\xBF") + declaration : declaration));
    // Equal counts mean that no line feed stands without a carriage return before it.
    QCOMPARE(bytes.count("\n"), bytes.count("\r\n"));
    QVERIFY(bytes.endsWith("</parameters>\r\n"));
}

void tst_ParameterCatalogue::tellingEntries_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<int>("choices");

    const QStringList pn000 = {"", "", "", "", "V000B00~V999B99"};
    const QStringList pn001 = {"", "", "0x1000", "0x5000", "1000~5000"};
    const QStringList pn253 = {"0", "6.03mv", "-300", "300", "Simulate the speed per volt"};
    const QStringList pn602 = {"3.0", "", "1.0", "120.0", "Ratio of load equivalent inertia to motor empty shaft inertia"};
    const QString feedforward = QStringLiteral("Coordination adjust smooth speed feedforward quantity and speed feedforward gain ");
    const QStringList pn652 = {"50", "", "0", "30000", "Level at gain switching"};
    for (const bool chinese : {false, true}) {
        const QString language = chinese ? QStringLiteral("zh_CN") : QStringLiteral("en_US");
        // Prefixes the language to the tag, so the same entry gets a distinct row name in each
        // language.
        auto add = [&](const char *tag, const QStringList &values, int choices) {
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(language, QLatin1String(tag)))) << language << values << choices;
        };
        // The name is compared where the catalogue fixes it: in the English file, and for Pn-850.
        const auto name = [&](const char *english) { return chinese ? QString() : QString::fromUtf8(english); };
        add("Pn-000", row(name("CPU VERSION"), "Pn-000", "0", pn000), 0);
        add("Pn-001", row(name("Motor Coding"), "Pn-001", "15", pn001), 0);
        add("Pn-211", row(name("DI1 terminal function planning"), "Pn-211", "13",
                          {"0x0001", "", "0x0000", chinese ? "0xC139" : "0x0139", ""}),
            chinese ? 21 : 6);
        add("Pn-253", row(name("Speed simulation command zero offset"), "Pn-253", "", pn253), 0);
        add("Pn-300", row(name("Position command source and pulse shape"), "Pn-300", chinese ? "135" : "35",
                          chinese ? QStringList{"0x0000", "", "0x0000", "0x4122", "Set Control Method"}
                                  : QStringList{"0", "*", "0", "7", "Set Control Method"}),
            chinese ? 25 : 9);
        add("Pn-602", row(name("Load inertia ratio"), "Pn-602", "*2", pn602), 0);
        add("Pn-638", row(name("Velocity feedforward smoothing filter constant"), "Pn-638", chinese ? "" : "3",
                          {chinese ? "0.50" : "0.5", "0.01ms", "0.10", "100.00", feedforward}),
            0);
        add("Pn-652~Pn-653", row(name("Gain switching threshold"), "Pn-652~Pn-653", "", pn652), 0);
        // Added for Chinese only, and with its real name, so this row does compare the name.
        if (chinese)
            add("Pn-850", row(QStringLiteral("最后一次故障记录"), "Pn-850", "0", {"", "", "", "", "最后一次故障记录"}), 0);
    }
}

void tst_ParameterCatalogue::tellingEntries()
{
    QFETCH(QString, language);
    QFETCH(QStringList, values);
    QFETCH(int, choices);
    const QList<Entry> entries = readBuiltInCatalogue(language);
    for (const Entry &entry : entries) {
        if (entry.code() != values.at(1))
            continue;
        // An empty expected name means that the name is not checked; the code, flags and fields
        // after it are compared in full either way.
        if (!values.first().isEmpty())
            QCOMPARE(entry.values.first(), values.first());
        QCOMPARE(entry.values.mid(1), values.mid(1));
        QCOMPARE(entry.description.size(), choices);
        // Stops at the first entry with the code, so falling out of the loop can only mean that it
        // was not found.
        return;
    }
    QFAIL("the entry is missing");
}

void tst_ParameterCatalogue::writableValuesPassTheSettingDialog_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "en_US";
    QTest::newRow("Simplified Chinese") << "zh_CN";
}

// Authored data the user could not write back unchanged would be refused by the dialog;
// every writable entry's factory value must pass its checks as it stands.
void tst_ParameterCatalogue::writableValuesPassTheSettingDialog()
{
    QFETCH(QString, language);
    const QList<Entry> entries = readBuiltInCatalogue(language);
    ParameterTable table;
    QList<QStringList> details;
    for (const Entry &entry : entries) {
        // Rows and choice lists are added in the same order, so that row r of the table belongs to
        // details.at(r) below.
        table.addParameterRow(entry.values);
        details.append(entry.description);
    }

    // A shared flag, held true while the dialogs are asked to write and put back to false after
    // the loop.
    linkOpen = true;
    const QRegularExpression hexValue(QStringLiteral("^0x[0-9A-Fa-f]{4}$"));
    QStringList refused;
    int checked = 0;
    for (int r = 0; r < table.rowCount(); ++r) {
        // The dialog's texts as the table hands them over on a double click.
        QStringList paramInfo{table.verticalHeaderItem(r)->text()};
        // The header text takes place 0, so each column lands one place further on: place 1 is
        // column 0 with the "★" mark, place 5 the "H" mark and place 6 the value.
        for (int column = 0; column < table.columnCount(); ++column)
            paramInfo.append(table.item(r, column)->text());
        const QString value = paramInfo.at(6);
        // Stands before the skip below, so starred rows that cannot be written still have the form
        // of their hexadecimal values checked.
        if (paramInfo.at(5) == QLatin1String("H") && !value.isEmpty() && !hexValue.match(value).hasMatch())
            refused.append(paramInfo.first() + QStringLiteral(": not 0x and four hex digits"));
        if (value.isEmpty() || paramInfo.at(1) == QStringLiteral("★") || paramInfo.contains(QStringLiteral("Reserved")))
            continue;

        // Lives for one row only, so a message found in it belongs to the value being tried.
        DialogRecorder boxes;
        ParameterSettingHelper dialog(paramInfo, details.at(r));
        dialog.findChild<QLineEdit *>()->setText(value);
        QSignalSpy written(&dialog, SIGNAL(writeDataToServo(QStringList,bool)));
        // Called by name through the meta-object; the check fails if no such slot or invokable
        // method can be reached.
        QVERIFY(QMetaObject::invokeMethod(&dialog, "getParamValue"));
        ++checked;
        // A value counts as accepted only if the dialog signals exactly one write. Refusals are
        // collected with the first message shown, so one run lists all of them instead of stopping
        // at the first.
        if (written.count() != 1)
            refused.append(QStringLiteral("%1 %2: %3").arg(paramInfo.first(), value,
                                                             boxes.messages.isEmpty() ? QString() : boxes.messages.first().text));
        else
            QCOMPARE(written.first().first().toStringList().value(2), value);
    }
    linkOpen = false;
    QVERIFY2(refused.isEmpty(), qPrintable(refused.join(QLatin1Char('\n'))));
    // Guards against passing with nothing tested, for example if the skip condition came to match
    // nearly every row.
    QVERIFY(checked > 300);
}

void tst_ParameterCatalogue::diDoCatalogueProblemsWarnOverTheDialog_data()
{
    QTest::addColumn<QString>("problem");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("built-in catalogue") << "none" << false << "" << "";
    QTest::newRow("missing file") << "missing" << false << "Open Failed" << "File does not exist";
    QTest::newRow("unopenable file") << "unopenable" << false << "Open Failed" << "Failed opening parameter XML!";
    QTest::newRow("missing file, Chinese") << "missing" << true << "打开失败" << "文件不存在";
    QTest::newRow("unopenable file, Chinese") << "unopenable" << true << "打开失败" << "打开参数XML文件失败！";
}

void tst_ParameterCatalogue::diDoCatalogueProblemsWarnOverTheDialog()
{
    QFETCH(QString, problem);
    QFETCH(bool, chinese);
    QFETCH(QString, title);
    QFETCH(QString, text);
    // Stays English in the Chinese rows as well: there only the installed translator changes the
    // messages, while the file name still ends in "_en_US.xml".
    SettingsFile().setValue(QStringLiteral("Language/Language"), QStringLiteral("en_US"));
    QString stem = QString::fromLatin1(BuiltInDiDoCatalogue);
    if (problem != QLatin1String("none")) {
        // The stem is a path without language and extension. For "missing" nothing is created, so
        // the path built from it leads to no file.
        stem = workDir.filePath(problem);
        // A folder of the file's name exists but cannot be read as a file.
        if (problem == QLatin1String("unopenable"))
            QVERIFY(QDir().mkpath(stem + QStringLiteral("_en_US.xml")));
    }
    QTranslator translator;
    if (chinese) {
        QVERIFY(translator.load(QStringLiteral(":/lan/kt_zh_CN.qm")));
        QCoreApplication::installTranslator(&translator);
    }

    // Has to exist before the dialog, because the warning is expected during construction.
    DialogRecorder boxes;
    auto *dialog = new ParameterSettingHelper({"Pn-007", "", "", "", "", "", "100", "rpm", "0", "6000", "100", "JOG"}, {},
                                              stem);
    // Removed before the comparisons, since a failing one returns at once and would leave the
    // translator installed for the following rows.
    QCoreApplication::removeTranslator(&translator);
    if (title.isEmpty()) {
        QVERIFY(boxes.messages.isEmpty());
    } else {
        QCOMPARE(boxes.messages.size(), 1);
        const DialogRecorder::Message &box = boxes.messages.first();
        QCOMPARE(box.title, title);
        QCOMPARE(box.text, text);
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // The box must belong to the dialog under construction, not merely appear on its own.
        QCOMPARE(box.parent, static_cast<QWidget *>(dialog));
    }
    // The dialog is built as usual.
    QCOMPARE(dialog->findChild<QLineEdit *>()->text(), QStringLiteral("100"));
    delete dialog;
}

QTEST_MAIN(tst_ParameterCatalogue)
#include "tst_parametercatalogue.moc"
