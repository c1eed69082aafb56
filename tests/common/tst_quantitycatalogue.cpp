/*
 * Exercises the quantity catalogue reader against four built-in XML catalogues and small XML
 * documents written into a temporary directory. One reader call yields two parallel results: rows
 * of strings, whose columns are set by the element list passed in, and display names that combine
 * name and unit. The tests read with either the six-column scope list, which drops nothing here,
 * or the three-column monitor list, which also drops a set of codes. The two results can differ in
 * length, because rows and display names are completed at different points of an entry. Resources
 * and the temporary directory are set up once, before any test reads a file.
 */
#include "quantitycatalogue.h"
#include "resources.h"
#include "settings.h"

#include <QTemporaryDir>
#include "cataloguefixtures.h"

#include <QtTest>

namespace {

const QString MonitorEnglish = QStringLiteral(":/parameter/parameter/ParameterMonitor_en_US.xml");
const QString MonitorChinese = QStringLiteral(":/parameter/parameter/ParameterMonitor_zh_CN.xml");
const QString ScopeEnglish = QStringLiteral(":/parameter/parameter/ParameterScope_en_US.xml");
const QString ScopeChinese = QStringLiteral(":/parameter/parameter/ParameterScope_zh_CN.xml");

// Passes an empty leave-out list, so every complete entry of a file comes back with all its
// columns. The tests therefore use it for the monitor files too whenever they check the file
// itself rather than what the status page shows. The read result is ignored; a failed read shows
// up as wrong counts or rows.
QuantityEntries scopeEntries(const QString &path)
{
    QuantityEntries read;
    readQuantityCatalogue(path, scopeQuantityElements(), QStringList(), &read);
    return read;
}

// Reads with three columns, name, code and unit, and with the leave-out codes applied, so a row's
// index here need not match its position in the file.
QuantityEntries statusEntries(const QString &path)
{
    QuantityEntries read;
    readQuantityCatalogue(path, monitorQuantityElements(), monitorLeftOutCodes(), &read);
    return read;
}

// Description, minimum and maximum are fixed at d, -1 and 1, so fixtures differ only in the parts
// the tests vary. The three-argument arg() fills all places in one pass, so a percent sign inside
// a value, as in the unit 1%, is not taken for another place marker.
QByteArray entryXml(const QString &name, const QString &code, const QString &unit)
{
    return QStringLiteral("<parameter name=\"%1\"><code>%2</code><parameter_description>d</parameter_description>"
                          "<min>-1</min><max>1</max><unit>%3</unit></parameter>\r\n")
        .arg(name, code, unit)
        .toUtf8();
}

// A message handler is a plain function without a context pointer, so the count lives outside it.
// Tests set it to zero before each counted read.
int badlyFormedLogs = 0;
// While installed it replaces the normal handler, so messages that do not match the prefix are
// dropped, not printed. Keep it installed only around the read under test.
void countBadlyFormed(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (message.startsWith(QLatin1String("Badly formed XML")))
        ++badlyFormedLogs;
}

} // namespace

class tst_QuantityCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void entryCounts_data();
    void entryCounts();
    void exactRows_data();
    void exactRows();
    void englishFilesAreIdentical();
    void monitorCodesAscendAndAreUnique_data();
    void monitorCodesAscendAndAreUnique();
    void chineseScopeDescriptionsEndWithThePosition();
    void statusPageLeavesOutReservedCodes();
    void displayNames();
    void encodingsAndDeclarations_data();
    void encodingsAndDeclarations();
    void languageChoosesTheFile_data();
    void languageChoosesTheFile();
    void truncatedFileKeepsCompletedEntriesAndLogsOnce();
    void entryWithoutNameOrCode();
    void missingOrUnopenableFileIsReported();

private:
    // The leading :: is needed because this member hides the free function of the same name; an
    // unqualified call would find only the one-argument member.
    QString writeFixture(const QByteArray &content) { return ::writeFixture(dir, content); }
    // A member, so the directory lasts as long as the test object and is shared by all tests.
    QTemporaryDir dir;
};

// A failed check here makes Qt Test skip all the other test functions, so they can rely on a valid
// directory.
void tst_QuantityCatalogue::initTestCase()
{
    // The catalogue constants are resource paths, so this comes before any test reads them.
    initResources();
    QVERIFY(dir.isValid());
    // From here on relative paths resolve inside the temporary directory instead of wherever the
    // test was started.
    QDir::setCurrent(dir.path());
}

// The counts are for reads that leave nothing out. The Chinese monitor file has six entries more
// than the other three.
void tst_QuantityCatalogue::entryCounts_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("count");
    QTest::newRow("monitor English") << MonitorEnglish << 50;
    QTest::newRow("monitor Chinese") << MonitorChinese << 56;
    QTest::newRow("scope English") << ScopeEnglish << 50;
    QTest::newRow("scope Chinese") << ScopeChinese << 50;
}

void tst_QuantityCatalogue::entryCounts()
{
    QFETCH(QString, path);
    QFETCH(int, count);
    const QuantityEntries read = scopeEntries(path);
    // In a complete file every entry has a unit element, so rows and display names match in
    // number; the truncated fixture below shows them differ.
    QCOMPARE(read.entries.size(), count);
    QCOMPARE(read.displayNames.size(), count);
    for (const QStringList &entry : read.entries)
        QCOMPARE(entry.size(), 6);
    // Every file starts with the motor speed, the speed commands and the torque command.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(read.entries.at(i).at(QuantityCode), QStringLiteral("Pn-F0%1").arg(i));
}

// The index is the zero-based position in the file, not the number in the code: Pn-F15 sits at 11
// because the codes have gaps. Row columns are name, code, description, minimum, maximum and unit.
// All values are compared as text, so -40.0 keeps its decimal and a lone hyphen is a valid
// minimum.
void tst_QuantityCatalogue::exactRows_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("row");
    QTest::newRow("English speed") << ScopeEnglish << 0 << QStringList{"Motor speed", "Pn-F00", "", "-6000", "6000", "1RPM"};
    // The leading blank in the description must survive, so the reader may not trim text. The
    // range is part of the description here, which leaves minimum and maximum empty.
    QTest::newRow("English Pn-F15 keeps its blank")
        << ScopeEnglish << 11
        << QStringList{"System absolute position(PUU value)", "Pn-F15", " -2147483648~2147483647", "", "", "1PUU"};
    QTest::newRow("English Pn-F29") << MonitorEnglish << 22
                                    << QStringList{"Servo running time", "Pn-F29", "Servo factory to current total power-on time",
                                                   "0", "65535", "1H"};
    QTest::newRow("English last") << ScopeEnglish << 49 << QStringList{"Manufacturer parameter 10", "Pn-F73", "", "", "", ""};
    QTest::newRow("English Pn-F71") << MonitorEnglish << 48
                                    << QStringList{"Manufacturer parameter 9", "Pn-F71", "Current feedback(Q-axis)", "", "", ""};
    // The timer and counter ranges belong to the Chinese quantities; the English ones are reserved.
    QTest::newRow("English Pn-F46 reserved") << ScopeEnglish << 36 << QStringList{"Reserved", "Pn-F46", "", "", "", ""};
    QTest::newRow("English Pn-F52 reserved") << MonitorEnglish << 39 << QStringList{"Reserved", "Pn-F52", "", "", "", ""};
    QTest::newRow("Chinese Pn-F46") << MonitorChinese << 35 << QStringList{"定时器1计数值", "Pn-F46", "", "0", "65535", ""};
    QTest::newRow("Chinese Pn-F24") << MonitorChinese << 17
                                    << QStringList{"功率模块温度", "Pn-F24", "", "-40.0", "150.0", "0.1℃"};
    QTest::newRow("Chinese Pn-F29") << MonitorChinese << 22
                                    << QStringList{"伺服运行时间", "Pn-F29", "伺服出厂至目前总上电时间", "0", "65535", "0.01H"};
    QTest::newRow("Chinese Pn-F53") << MonitorChinese << 42
                                    << QStringList{"32位计数器计数值", "Pn-F53", "", "-2147483648", "2147483647", ""};
    QTest::newRow("Chinese last") << MonitorChinese << 55 << QStringList{"电机输出电压", "Pn-F85", "", "", "", "1V"};
    QTest::newRow("Chinese scope 5") << ScopeChinese << 5 << QStringList{"平均转矩", "Pn-F05", "60S内有效转矩(5)", "-", "", "1%"};
    QTest::newRow("Chinese scope 6") << ScopeChinese << 6 << QStringList{"保留", "Pn-F06", "6", "", "", ""};
    // The same code has the range -40.0 to 150.0 in the Chinese monitor file, so the two Chinese
    // files are not interchangeable.
    QTest::newRow("Chinese scope 17") << ScopeChinese << 17
                                      << QStringList{"功率模块温度", "Pn-F24", "17", "-50.0", "120.0", "0.1℃"};
    QTest::newRow("Chinese scope 32") << ScopeChinese << 32 << QStringList{"电机实际位置", "Pn-F80", "32", "", "", ""};
    QTest::newRow("Chinese scope 36") << ScopeChinese << 36
                                      << QStringList{"外部脉冲测量频率", "Pn-F81", "36", "-", "", "0.01KHz"};
    QTest::newRow("Chinese scope 46") << ScopeChinese << 46
                                      << QStringList{"厂家参数 7", "Sn-S46", "电流反馈（D轴）(46)", "-", "", ""};
    QTest::newRow("Chinese scope 49") << ScopeChinese << 49 << QStringList{"厂家参数 10", "Sn-S49", "49", "-", "", ""};
}

void tst_QuantityCatalogue::exactRows()
{
    QFETCH(QString, path);
    QFETCH(int, index);
    QFETCH(QStringList, row);
    // value() gives an empty list for an index past the end, so a short read fails the comparison
    // instead of stopping the program on an assertion.
    QCOMPARE(scopeEntries(path).entries.value(index), row);
}

void tst_QuantityCatalogue::englishFilesAreIdentical()
{
    const QByteArray monitor = fileBytes(MonitorEnglish);
    // Without this check, two empty results would compare equal and the test would pass without
    // having compared any content.
    QVERIFY(!monitor.isEmpty());
    QCOMPARE(monitor, fileBytes(ScopeEnglish));
}

void tst_QuantityCatalogue::monitorCodesAscendAndAreUnique_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("English") << MonitorEnglish;
    QTest::newRow("Chinese") << MonitorChinese;
}

// Reads without leaving codes out, so reserved entries are checked as well.
void tst_QuantityCatalogue::monitorCodesAscendAndAreUnique()
{
    QFETCH(QString, path);
    const QuantityEntries read = scopeEntries(path);
    QString previous;
    for (const QStringList &entry : read.entries) {
        const QString code = entry.at(QuantityCode);
        // The fixed length of six makes plain string comparison follow the numeric order, as in
        // Pn-F09 before Pn-F10.
        QVERIFY2(code.startsWith(QLatin1String("Pn-F")) && code.size() == 6, qPrintable(code));
        // Strictly greater covers both order and uniqueness, since a repeated code would equal its
        // predecessor. The first code passes because any text sorts after the null string.
        QVERIFY2(code > previous, qPrintable(code));
        previous = code;
    }
}

// Ties each description to the entry's place in the file: it is either the bare position, such as
// 17, or text ending in it, such as (5). Inserting or moving an entry means renumbering the ones
// after it.
void tst_QuantityCatalogue::chineseScopeDescriptionsEndWithThePosition()
{
    const QuantityEntries read = scopeEntries(ScopeChinese);
    QCOMPARE(read.entries.size(), 50);
    for (int i = 0; i < read.entries.size(); ++i) {
        const QStringList &entry = read.entries.at(i);
        const QString description = entry.at(QuantityDescription);
        const QString position = QString::number(i);
        // The opening bracket is part of the match, so position 5 does not accept a description
        // ending in (15).
        QVERIFY2(description == position || description.endsWith(QLatin1Char('(') + position + QLatin1Char(')')),
                 qPrintable(description));
        // Codes of this form carry the position too, for example Sn-S46 at 46; Pn-F codes do not
        // and are skipped.
        if (entry.at(QuantityCode).startsWith(QLatin1String("Sn-S")))
            QCOMPARE(entry.at(QuantityCode), QStringLiteral("Sn-S%1").arg(i));
    }
}

void tst_QuantityCatalogue::statusPageLeavesOutReservedCodes()
{
    const QuantityEntries chinese = statusEntries(MonitorChinese);
    // Two of the 56 entries are dropped; the English file below loses three of its 50.
    QCOMPARE(chinese.entries.size(), 54);
    QCOMPARE(chinese.entries.first(), QStringList({"电机转速", "Pn-F00", "1RPM"}));
    // Pn-F61 is reserved as well but stays.
    bool f61 = false;
    for (const QStringList &entry : chinese.entries) {
        QCOMPARE(entry.size(), 3);
        QVERIFY(!monitorLeftOutCodes().contains(entry.at(1)));
        // Latches once the row is seen. It shows that entries are left out by code and not by the
        // name that marks them as reserved.
        f61 = f61 || entry == QStringList({"保留", "Pn-F61", ""});
    }
    QVERIFY(f61);

    const QuantityEntries english = statusEntries(MonitorEnglish);
    QCOMPARE(english.entries.size(), 47);
    QCOMPARE(english.entries.last(), QStringList({"Manufacturer parameter 10", "Pn-F73", ""}));
}

// A unit is appended in square brackets, and an empty unit leaves the name alone without empty
// brackets.
void tst_QuantityCatalogue::displayNames()
{
    const QuantityEntries english = scopeEntries(ScopeEnglish);
    QCOMPARE(english.displayNames.first(), QStringLiteral("Motor speed[1RPM]"));
    QCOMPARE(english.displayNames.last(), QStringLiteral("Manufacturer parameter 10"));
    const QuantityEntries chinese = scopeEntries(ScopeChinese);
    QCOMPARE(chinese.displayNames.at(17), QStringLiteral("功率模块温度[0.1℃]"));
    QCOMPARE(chinese.displayNames.at(18), QStringLiteral("DI状态"));
    QCOMPARE(quantityDisplayName(QStringLiteral("a"), QString()), QStringLiteral("a"));
}

void tst_QuantityCatalogue::encodingsAndDeclarations_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("start");
    const QByteArray english("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<parameters>\r\n");
    // The Chinese files begin with the three-byte UTF-8 byte order mark and spell the encoding in
    // lower case; the English ones have neither. The hex escape ends at the angle bracket because
    // that is not a hex digit.
    const QByteArray chinese("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<parameters>\r\n");
    QTest::newRow("monitor English") << MonitorEnglish << english;
    QTest::newRow("monitor Chinese") << MonitorChinese << chinese;
    QTest::newRow("scope English") << ScopeEnglish << english;
    QTest::newRow("scope Chinese") << ScopeChinese << chinese;
}

void tst_QuantityCatalogue::encodingsAndDeclarations()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, start);
    const QByteArray bytes = fileBytes(path);
    QVERIFY(bytes.startsWith(start));
    // Equal counts mean that each line feed is preceded by a carriage return, so an editor that
    // converts even one line ending makes this fail.
    QCOMPARE(bytes.count("\n"), bytes.count("\r\n"));
    QVERIFY(bytes.endsWith("</parameters>\r\n"));
    // For the Chinese files the mark at the start already uses up the one allowed, so none may
    // appear further in.
    QVERIFY(bytes.count("\xEF\xBB\xBF") <= 1);
}

// The whole locale name has to match: zh_TW shares the language with zh_CN but still gets the
// English files, as does an empty setting.
void tst_QuantityCatalogue::languageChoosesTheFile_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("monitor");
    QTest::addColumn<QString>("scope");
    QTest::newRow("zh_CN") << "zh_CN" << MonitorChinese << ScopeChinese;
    QTest::newRow("en_US") << "en_US" << MonitorEnglish << ScopeEnglish;
    QTest::newRow("another Chinese locale") << "zh_TW" << MonitorEnglish << ScopeEnglish;
    QTest::newRow("empty") << "" << MonitorEnglish << ScopeEnglish;
}

void tst_QuantityCatalogue::languageChoosesTheFile()
{
    QFETCH(QString, language);
    QFETCH(QString, monitor);
    QFETCH(QString, scope);
    // Written before the paths are asked for, as the choice depends on the stored language. The
    // last row's value stays stored, which does not affect the other tests because they pass full
    // paths.
    SettingsFile().setValue(QStringLiteral("Language/Language"), language);
    QCOMPARE(quantityCataloguePath(QString::fromLatin1(BuiltInMonitorCatalogue)), monitor);
    QCOMPARE(quantityCataloguePath(QString::fromLatin1(BuiltInScopeCatalogue)), scope);
}

void tst_QuantityCatalogue::truncatedFileKeepsCompletedEntriesAndLogsOnce()
{
    const QByteArray whole = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<parameters>\r\n"
                             + entryXml("A", "Pn-F00", "1RPM") + entryXml("B", "Pn-F30", "") + entryXml("C", "Pn-F01", "1%")
                             + entryXml("D", "Pn-F02", "0.01V");
    // The last entry loses its end tag.
    const QByteArray cut = whole.left(whole.lastIndexOf("</parameter>"));
    const QString path = writeFixture(cut);

    badlyFormedLogs = 0;
    const QtMessageHandler previous = qInstallMessageHandler(countBadlyFormed);
    QuantityEntries scope;
    const CatalogueReadResult result = readQuantityCatalogue(path, scopeQuantityElements(), QStringList(), &scope);
    // The earlier handler is put back before any comparison, because a failing QCOMPARE returns at
    // once and would leave the counting handler installed.
    qInstallMessageHandler(previous);
    QCOMPARE(result, CatalogueReadResult::Read);
    QCOMPARE(badlyFormedLogs, 1);
    QCOMPARE(scope.entries.size(), 3);
    QCOMPARE(scope.entries.last(), QStringList({"C", "Pn-F01", "d", "-1", "1", "1%"}));
    // The channel lists still offer the cut entry, whose unit was read.
    QCOMPARE(scope.displayNames, QStringList({"A[1RPM]", "B", "C[1%]", "D[0.01V]"}));

    badlyFormedLogs = 0;
    qInstallMessageHandler(countBadlyFormed);
    // Same cut file with the monitor list: B goes because Pn-F30 is among the left-out codes, D
    // because it never ended, which leaves A and C.
    const QuantityEntries status = statusEntries(path);
    qInstallMessageHandler(previous);
    QCOMPARE(badlyFormedLogs, 1);
    QCOMPARE(status.entries, QList<QStringList>({{"A", "Pn-F00", "1RPM"}, {"C", "Pn-F01", "1%"}}));

    // Cut inside a text: nothing of the unfinished entry is kept, nor its display name.
    const QByteArray inText = whole.left(whole.indexOf("<unit>0.01V") + 8);
    QuantityEntries partial;
    qInstallMessageHandler(countBadlyFormed);
    readQuantityCatalogue(writeFixture(inText), scopeQuantityElements(), QStringList(), &partial);
    qInstallMessageHandler(previous);
    QCOMPARE(partial.entries.size(), 3);
    QCOMPARE(partial.displayNames.size(), 3);
}

// Three entries show how rows and display names part ways. The first has no children, so its row
// holds just the name and it gets no display name, since that is made when a unit is read. The
// second has no name and gives [1V]. The third loses its row to the leave-out codes but still
// offers x, its empty unit adding no brackets.
void tst_QuantityCatalogue::entryWithoutNameOrCode()
{
    const QByteArray content = "<parameters><parameter name=\"n\"/><parameter><code>Pn-F01</code><unit>1V</unit></parameter>"
                               "<parameter name=\"x\" other=\"y\"><code>Pn-F39</code><extra>z</extra><unit/></parameter>"
                               "</parameters>";
    const QString path = writeFixture(content);
    QuantityEntries status;
    QCOMPARE(readQuantityCatalogue(path, monitorQuantityElements(), monitorLeftOutCodes(), &status),
             CatalogueReadResult::Read);
    // An entry without a code counts as having an empty one; Pn-F39 is left out.
    QCOMPARE(status.entries, QList<QStringList>({{"n"}, {"", "Pn-F01", "1V"}}));
    QCOMPARE(status.displayNames, QStringList({"[1V]", "x"}));
}

void tst_QuantityCatalogue::missingOrUnopenableFileIsReported()
{
    QuantityEntries read;
    QCOMPARE(readQuantityCatalogue(dir.filePath(QStringLiteral("none.xml")), scopeQuantityElements(), QStringList(), &read),
             CatalogueReadResult::Missing);
    // A directory exists but cannot be opened as a file, which separates Unopenable from Missing
    // without depending on file permissions.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.xml")));
    QCOMPARE(readQuantityCatalogue(dir.filePath(QStringLiteral("folder.xml")), scopeQuantityElements(), QStringList(), &read),
             CatalogueReadResult::Unopenable);
    // Neither failed read may add anything to the result passed in.
    QVERIFY(read.entries.isEmpty() && read.displayNames.isEmpty());
    // The result pointer can be omitted, and the outcome is still reported.
    QCOMPARE(readQuantityCatalogue(dir.filePath(QStringLiteral("none.xml")), scopeQuantityElements(), QStringList()),
             CatalogueReadResult::Missing);
}

// Runs with a core application only, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_QuantityCatalogue)
#include "tst_quantitycatalogue.moc"
