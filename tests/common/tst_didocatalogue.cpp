/*
 * Checks how the catalogue of input and output functions is read from XML into DiDoRows, and which
 * file the language setting selects. The same reader runs with two element lists:
 * diDoFunctionElements() gives rows of [sequence, symbol, function], while diDoEntryElements()
 * adds the effective text and the value texts. Tests on the built-in files compare rows, bytes and
 * value codes with fixed expectations; the codes are gathered by a separate parser, valueCodes().
 * Tests on unusual or cut input write a file made by fixture(), read it back and count the rows of
 * both groups.
 */
#include "didocatalogue.h"
#include "resources.h"
#include "settings.h"

#include <QTemporaryDir>
#include <QXmlStreamReader>
#include "cataloguefixtures.h"

#include <QtTest>

namespace {

const QString English = QStringLiteral(":/parameter/parameter/DIDO_en_US.xml");
const QString Chinese = QStringLiteral(":/parameter/parameter/DIDO_zh_CN.xml");

DiDoRows functionRows(const QString &path)
{
    DiDoRows rows;
    readDiDoCatalogue(path, diDoFunctionElements(), &rows);
    return rows;
}

// The `code` attributes of each function's value list, keyed "DI <symbol>" or "DO <symbol>";
// the reserved entries are keyed by their number as well.
QMap<QString, QStringList> valueCodes(const QString &path)
{
    // The key has three parts for every entry, such as "DI SON 1". The number is needed because
    // several entries share the symbol NULL, and their codes would otherwise run together in one
    // list.
    QMap<QString, QStringList> codes;
    QXmlStreamReader xml(fileBytes(path));
    QString group;
    QString key;
    QString sequence;
    // Order matters: the key is made when the symbol is read, so the group and the sequence must
    // have come before it in the file, and the values must follow it to land under the right key.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("group"))
            group = xml.attributes().value(QLatin1String("name")).left(2).toString();
        else if (xml.name() == QLatin1String("sequence"))
            sequence = xml.readElementText();
        else if (xml.name() == QLatin1String("symbol"))
            key = group + QLatin1Char(' ') + xml.readElementText() + QLatin1Char(' ') + sequence;
        else if (xml.name() == QLatin1String("value"))
            codes[key].append(xml.attributes().value(QLatin1String("code")).toString());
    }
    return codes;
}

// The value codes each function carries, by its symbol.
QStringList expectedCodes(const QString &group, const QString &symbol, int sequence)
{
    // none is a null string, which compares equal to the empty text valueCodes() stores for a
    // value without a code.
    const QString on = QStringLiteral("ON"), off = QStringLiteral("OFF"), tip = QStringLiteral("Tip"), none;
    static const QStringList onOffOnly = {"SON", "EMG", "POT", "NOT"};
    static const QStringList edgeNotes = {"ERCLR", "PTRG", "REF"};
    static const QStringList tips = {"TCCW", "TCW", "ZCLMP", "GAIN", "PECLR", "CINV", "GHOM", "COIN", "NEAR", "ZSP",
                                     "SPA", "TQA", "TIM1", "TIM2", "TIM3", "TIM4", "CNT16", "CNT32"};
    static const QStringList threeNotes = {"GEAR2", "ICMD1", "ICMD2", "ICMD3", "ICMD4", "DIRSEL"};
    // Number 0 of the inputs is the one NULL entry with two values; the other NULL entries have
    // three. The number decides here, whereas the cases below go by symbol alone.
    if (symbol == QLatin1String("NULL"))
        return group == QLatin1String("DI") && sequence == 0 ? QStringList{none, none} : QStringList{none, none, none};
    if (onOffOnly.contains(symbol))
        return {off, on};
    if (edgeNotes.contains(symbol))
        return {none, none, tip};
    if (symbol == QLatin1String("CMOD1"))
        return {off, on, none, none, none, none};
    if (symbol == QLatin1String("GEAR1"))
        return {none, none, none, none, none, none, none};
    if (threeNotes.contains(symbol))
        return {none, none, none};
    // What is left has a value for off, one for on, and a third marked Tip or unmarked: TCCW gives
    // OFF, ON, Tip, and a symbol found in no list gives OFF, ON and a blank.
    return {off, on, tips.contains(symbol) ? tip : none};
}

// A small catalogue in the built-in layout; `effective` is written into each entry as is.
QByteArray fixture(const QString &secondGroup, const QString &effective)
{
    QString entries;
    for (int i = 0; i < 3; ++i) {
        // Each %1 takes the entry's number, so i = 2 gives 2, S2 and F2; effective then fills %2.
        entries += QStringLiteral("<parameter><sequence>%1</sequence><symbol>S%1</symbol><function>F%1</function>%2"
                                  "<description><value code=\"OFF\">off</value><value code=\"ON\">on</value></description></parameter>")
                       .arg(i)
                       .arg(effective);
    }
    // The same three entries fill all three groups, so the name of the second one decides the
    // counts: "DO Information" gives 3 inputs and 6 outputs, "Other" gives 6 and 3.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<DIInformation>"
                          "<group name=\"DI Information\">%1</group><group name=\"%2\">%1</group>"
                          "<group name=\"DO Information\">%1</group></DIInformation>\r\n")
        .arg(entries, secondGroup)
        .toUtf8();
}

int badlyFormedLogs = 0;
// Replaces the current handler without forwarding, so a test keeps it installed just for the one
// read it counts.
void countBadlyFormed(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (message.startsWith(QLatin1String("Badly formed XML")))
        ++badlyFormedLogs;
}

} // namespace

// A slot with a _data partner runs once per row of it; dir is shared by the tests that write a
// fixture and lasts as long as the test object.
class tst_DiDoCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void builtInFilesHoldEveryFunction_data();
    void builtInFilesHoldEveryFunction();
    void exactRows_data();
    void exactRows();
    void valueListsFollowTheFunction_data();
    void valueListsFollowTheFunction();
    void encodingsAndDeclarations_data();
    void encodingsAndDeclarations();
    void languageChoosesTheFile_data();
    void languageChoosesTheFile();
    void anotherGroupNameAddsToThePreviousGroup();
    void effectiveWithoutTextStillCompletesARow_data();
    void effectiveWithoutTextStillCompletesARow();
    void truncatedFileKeepsCompletedRowsAndLogsOnce();
    void missingOrUnopenableFileIsReported();

private:
    QString writeFixture(const QByteArray &content) { return ::writeFixture(dir, content); }
    QTemporaryDir dir;
};

void tst_DiDoCatalogue::initTestCase()
{
    initResources();
    QVERIFY(dir.isValid());
    QDir::setCurrent(dir.path());
}

void tst_DiDoCatalogue::builtInFilesHoldEveryFunction_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("inputs");
    QTest::addColumn<int>("outputs");
    // Both files have the same number of inputs, but the Chinese one has 43 outputs against 14,
    // which is why exactRows_data() asks for outputs 28 and 41 in Chinese alone.
    QTest::newRow("English") << English << 31 << 14;
    QTest::newRow("Simplified Chinese") << Chinese << 31 << 43;
}

void tst_DiDoCatalogue::builtInFilesHoldEveryFunction()
{
    QFETCH(QString, path);
    QFETCH(int, inputs);
    QFETCH(int, outputs);
    const DiDoRows rows = functionRows(path);
    QCOMPARE(rows.inputs.size(), inputs);
    QCOMPARE(rows.outputs.size(), outputs);
    // Numbered from 0 without gaps, every row [sequence, symbol, function].
    for (const QList<QStringList> *group : {&rows.inputs, &rows.outputs}) {
        for (int i = 0; i < group->size(); ++i) {
            QCOMPARE(group->at(i).size(), 3);
            // Because the number equals the position, exactRows() can use a sequence as an index.
            QCOMPARE(group->at(i).first(), QString::number(i));
        }
    }
    // The dialog's reader walks the same entries, the effective and value texts included.
    DiDoRows entries;
    QCOMPARE(readDiDoCatalogue(path, diDoEntryElements(), &entries), CatalogueReadResult::Read);
    QCOMPARE(entries.inputs.size(), inputs);
    QCOMPARE(entries.outputs.size(), outputs);
}

void tst_DiDoCatalogue::exactRows_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("output");
    QTest::addColumn<int>("sequence");
    QTest::addColumn<QStringList>("row");
    QTest::newRow("English input 1") << English << false << 1 << QStringList{"1", "SON", "Enabled Servo"};
    QTest::newRow("English input 18") << English << false << 18 << QStringList{"18", "PECLR", "Position deviation to clear"};
    QTest::newRow("English output 13") << English << true << 13 << QStringList{"13", "HOM", "Origin return finish"};
    QTest::newRow("Chinese input 1") << Chinese << false << 1 << QStringList{"1", "SON", "伺服使能"};
    QTest::newRow("Chinese output 3 keeps its blank") << Chinese << true << 3 << QStringList{"3", "BRK", "电磁抱闸 "};
    QTest::newRow("Chinese output 28") << Chinese << true << 28 << QStringList{"28", "XOR4", "逻辑异或4"};
    QTest::newRow("Chinese output 41") << Chinese << true << 41 << QStringList{"41", "CNT16", "16位计数器"};
}

void tst_DiDoCatalogue::exactRows()
{
    QFETCH(QString, path);
    QFETCH(bool, output);
    QFETCH(int, sequence);
    QFETCH(QStringList, row);
    const DiDoRows rows = functionRows(path);
    QCOMPARE((output ? rows.outputs : rows.inputs).value(sequence), row);
}

void tst_DiDoCatalogue::valueListsFollowTheFunction_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("English") << English;
    QTest::newRow("Simplified Chinese") << Chinese;
}

void tst_DiDoCatalogue::valueListsFollowTheFunction()
{
    QFETCH(QString, path);
    const QMap<QString, QStringList> codes = valueCodes(path);
    const DiDoRows rows = functionRows(path);
    // One key per row: a function without values would have no key, and two entries sharing a key
    // would count once, so either makes the sizes differ.
    QCOMPARE(codes.size(), rows.inputs.size() + rows.outputs.size());
    for (auto it = codes.begin(); it != codes.end(); ++it) {
        const QStringList key = it.key().split(QLatin1Char(' '));
        QCOMPARE(key.size(), 3);
        QVERIFY2(it.value() == expectedCodes(key.at(0), key.at(1), key.at(2).toInt()), qPrintable(it.key()));
    }
    // Inputs and outputs with a function are active by a condition; number 0 and the
    // reserved numbers are not.
    DiDoRows entries;
    readDiDoCatalogue(path, diDoEntryElements(), &entries);
    for (const QList<QStringList> *group : {&entries.inputs, &entries.outputs}) {
        // The fourth text is the effective one; it must be empty for NULL and filled for every
        // other symbol, and the == checks both ways.
        for (const QStringList &entry : *group)
            QVERIFY2(entry.value(3).isEmpty() == (entry.value(1) == QLatin1String("NULL")), qPrintable(entry.join('|')));
    }
    QCOMPARE(entries.inputs.value(29).value(3), path == English ? QStringLiteral("Rising/Falling edge") : QStringLiteral("上升/下降沿"));
    QCOMPARE(entries.inputs.value(18).value(3), path == English ? QStringLiteral("Electrical level/Edge") : QStringLiteral("电平/沿"));
}

void tst_DiDoCatalogue::encodingsAndDeclarations_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("start");
    // The two files start differently: the Chinese one has a byte order mark and writes utf-8 in
    // small letters, so the expected start is given per row.
    QTest::newRow("English") << English << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<DIInformation>");
    QTest::newRow("Simplified Chinese") << Chinese
                                        << QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<DIInformation>");
}

void tst_DiDoCatalogue::encodingsAndDeclarations()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, start);
    const QByteArray bytes = fileBytes(path);
    QVERIFY(bytes.startsWith(start));
    QCOMPARE(bytes.count("\n"), bytes.count("\r\n"));
    QVERIFY(bytes.endsWith("</DIInformation>\r\n"));
}

void tst_DiDoCatalogue::languageChoosesTheFile_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("path");
    QTest::newRow("zh_CN") << "zh_CN" << Chinese;
    QTest::newRow("en_US") << "en_US" << English;
    QTest::newRow("another Chinese locale") << "zh_TW" << English;
    // An empty setting must lead to the English file as well, not to an empty path.
    QTest::newRow("empty") << "" << English;
}

void tst_DiDoCatalogue::languageChoosesTheFile()
{
    QFETCH(QString, language);
    QFETCH(QString, path);
    SettingsFile().setValue(QStringLiteral("Language/Language"), language);
    QCOMPARE(diDoCataloguePath(), path);
}

void tst_DiDoCatalogue::anotherGroupNameAddsToThePreviousGroup()
{
    DiDoRows rows;
    QCOMPARE(readDiDoCatalogue(writeFixture(fixture(QStringLiteral("Other"), QStringLiteral("<effective>e</effective>"))),
                               diDoFunctionElements(), &rows),
             CatalogueReadResult::Read);
    // Three rows of the DI group and three of "Other", which are added after them: position 3 is
    // the first row of "Other", numbered 0 again.
    QCOMPARE(rows.inputs.size(), 6);
    QCOMPARE(rows.outputs.size(), 3);
    QCOMPARE(rows.inputs.at(3), QStringList({"0", "S0", "F0"}));
}

void tst_DiDoCatalogue::effectiveWithoutTextStillCompletesARow_data()
{
    QTest::addColumn<QString>("effective");
    QTest::newRow("start and end tag") << "<effective></effective>";
    QTest::newRow("self-closing") << "<effective/>";
}

void tst_DiDoCatalogue::effectiveWithoutTextStillCompletesARow()
{
    QFETCH(QString, effective);
    const QString path = writeFixture(fixture(QStringLiteral("DO Information"), effective));
    DiDoRows rows;
    readDiDoCatalogue(path, diDoFunctionElements(), &rows);
    QCOMPARE(rows.inputs.size(), 3);
    QCOMPARE(rows.outputs.size(), 6);
    QCOMPARE(rows.outputs.last(), QStringList({"2", "S2", "F2"}));
    // The dialog's reader reads the empty text and completes its row at the description's end.
    DiDoRows entries;
    readDiDoCatalogue(path, diDoEntryElements(), &entries);
    // The empty effective text keeps its place as the fourth text; dropping it would move off and
    // on forward by one.
    QCOMPARE(entries.inputs.first(), QStringList({"0", "S0", "F0", "", "off", "on"}));
}

void tst_DiDoCatalogue::truncatedFileKeepsCompletedRowsAndLogsOnce()
{
    const QByteArray whole = fixture(QStringLiteral("DO Information"), QStringLiteral("<effective>e</effective>"));
    // Cut inside the third entry of the first group.
    const QByteArray cut = whole.left(whole.indexOf("<symbol>S2</symbol>") + 5);
    badlyFormedLogs = 0;
    const QtMessageHandler previous = qInstallMessageHandler(countBadlyFormed);
    DiDoRows rows;
    const CatalogueReadResult result = readDiDoCatalogue(writeFixture(cut), diDoFunctionElements(), &rows);
    // Restored ahead of the checks, which return from the test when they fail.
    qInstallMessageHandler(previous);
    // Malformed XML does not change the result; it is reported through the log.
    QCOMPARE(result, CatalogueReadResult::Read);
    QCOMPARE(badlyFormedLogs, 1);
    // The bytes end in "<symb": entries 0 and 1 are complete, and the third has given its number
    // alone.
    QCOMPARE(rows.inputs.size(), 2);
    QVERIFY(rows.outputs.isEmpty());
}

void tst_DiDoCatalogue::missingOrUnopenableFileIsReported()
{
    DiDoRows rows;
    QCOMPARE(readDiDoCatalogue(dir.filePath(QStringLiteral("none.xml")), diDoFunctionElements(), &rows),
             CatalogueReadResult::Missing);
    // A folder with a file's name exists but cannot be opened as a file.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.xml")));
    QCOMPARE(readDiDoCatalogue(dir.filePath(QStringLiteral("folder.xml")), diDoFunctionElements(), &rows),
             CatalogueReadResult::Unopenable);
    QVERIFY(rows.inputs.isEmpty() && rows.outputs.isEmpty());
}

QTEST_GUILESS_MAIN(tst_DiDoCatalogue)
#include "tst_didocatalogue.moc"
