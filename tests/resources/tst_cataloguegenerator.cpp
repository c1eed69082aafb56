/*
 * Runs both catalogue generators on table text and compares the bytes or the error text they give
 * back, character for character. The built-in tables are read from disk and checked against the
 * stored documents, while the other tests write small tables inline, one broken rule at a time. A
 * call's result carries both an error and a document, so the tests look at the error before they
 * trust the document. No state is shared between the tests, and they can run in any order.
 */
#include "cataloguegenerator.h"

#include <QFile>
#include <QtTest>

class tst_CatalogueGenerator : public QObject
{
    Q_OBJECT

private slots:
    void checkedInFilesMatchTheirTables_data();
    void checkedInFilesMatchTheirTables();
    void malformedTablesAreRefusedByLine_data();
    void malformedTablesAreRefusedByLine();
    void choicesAndOptionsShapeTheEntry();
    void diDoEntriesNeedFiveFieldsAndCodedValues();
};

void tst_CatalogueGenerator::checkedInFilesMatchTheirTables_data()
{
    // Rows carry an index rather than the entry itself, so the entry type needs no metatype
    // registration.
    QTest::addColumn<int>("source");
    for (int i = 0; i < catalogueSources().size(); ++i)
        QTest::newRow(qPrintable(catalogueSources().at(i).document)) << i;
}

// The built-in files are generated, never edited: a change to a table must be followed
// by running velmoric-catalogue.
void tst_CatalogueGenerator::checkedInFilesMatchTheirTables()
{
    QFETCH(int, source);
    const CatalogueSource &entry = catalogueSources().at(source);
    const GeneratedCatalogue generated = generateCatalogueFile(QStringLiteral(CATALOGUE_TABLES), entry);
    // Checked before the comparison, so a table that cannot be generated is reported with the
    // generator's own message and not as a difference at byte 0.
    QVERIFY2(generated.error.isEmpty(), qPrintable(generated.error));

    // The "/" is joined by literal concatenation, which compiles only while CATALOGUE_FILES
    // expands to a string literal.
    QFile checkedIn(QStringLiteral(CATALOGUE_FILES "/") + entry.document);
    // Opened without the Text flag: line ends are part of the comparison and must not be converted
    // on reading.
    QVERIFY(checkedIn.open(QIODevice::ReadOnly));
    const QByteArray expected = checkedIn.readAll();
    if (generated.document != expected) {
        // Stops at the first differing byte or at the end of the shorter text. When "abc" is
        // compared with "abcd", the reported offset is 3, the shorter length.
        int at = 0;
        while (at < expected.size() && at < generated.document.size() && expected.at(at) == generated.document.at(at))
            ++at;
        QFAIL(qPrintable(QStringLiteral("%1 differs from its table at byte %2; regenerate it with velmoric-catalogue")
                             .arg(entry.document)
                             .arg(at)));
    }
}

void tst_CatalogueGenerator::malformedTablesAreRefusedByLine_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("error");
    const QString head = QStringLiteral("%declaration <?xml version=\"1.0\"?>\n%labels a;b;c;d;e;f;g;h;i;j;k\n");
    QTest::newRow("entry before a group") << head + "Pn-000|Name" << "line 3: an entry before %group or %labels";
    // Ten bars make eleven fields, one over the upper bound; the bare code in the next row is one
    // under the lower bound.
    QTest::newRow("too many fields") << head + "%group G\nPn-000|a|||||||||x" << "line 4: 11 fields, 2 to 10 expected";
    QTest::newRow("one field") << head + "%group G\nPn-000" << "line 4: 1 fields, 2 to 10 expected";
    QTest::newRow("unknown list") << head + "%group G\nPn-000|a|||||||@NONE" << "line 4: no list named NONE";
    QTest::newRow("lists in a loop") << head + "@A=@B\n@B=@A\n%group G\nPn-000|a|||||||@A"
                                     << "line 6: lists name each other in a loop";
    QTest::newRow("unknown flag") << head + "%group G\nPn-000|a|7x" << "line 4: unknown flag x";
    QTest::newRow("unknown option") << head + "%group G\nPn-000|a||||||||later" << "line 4: unknown option later";
    QTest::newRow("dashes in a comment") << head + "%group G\nPn-000|a--b||||||||commented"
                                         << "line 4: \"--\" cannot stand inside an XML comment";
    // "%groups" begins with a valid directive, so matching by prefix would let it through.
    QTest::newRow("unknown directive") << head + "%groups G" << "line 3: unknown directive";
}

void tst_CatalogueGenerator::malformedTablesAreRefusedByLine()
{
    QFETCH(QString, table);
    QFETCH(QString, error);
    const GeneratedCatalogue generated = generateParameterCatalogue(table);
    QCOMPARE(generated.error, error);
    // A refused table must not leave a partial document behind.
    QVERIFY(generated.document.isEmpty());
}

void tst_CatalogueGenerator::choicesAndOptionsShapeTheEntry()
{
    const QString table = QStringLiteral("%declaration <?xml version=\"1.0\" encoding=\"UTF-8\"?>\n%bom yes\n"
                                         "%labels a;b;c;d;e;f;g;h;i;j;k\n@PAIR=x & y;!hidden\n%group G\n"
                                         "Pn-001|n \"1\"|*15|0x0001||0x0000|0x0011|d|first;@PAIR;last|details-first two-descriptions\n");
    const GeneratedCatalogue generated = generateParameterCatalogue(table);
    QVERIFY2(generated.error.isEmpty(), qPrintable(generated.error));
    // In "*15" the star marks label a and a digit marks the label at that index counted from 0: 1
    // is b, 5 is f. @PAIR expands in place, so the choices number 0 to 3, and the one with "!"
    // keeps its number 2 inside an XML comment.
    const QByteArray expected(
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<parameters>\r\n  <group name=\"G\">\r\n"
        "    <parameter name=\"n &quot;1&quot;\" default=\"\">\r\n      <code>Pn-001</code>\r\n      <function>\r\n"
        "        <function_value code=\"*\">a</function_value>\r\n        <function_value code=\"1\">b</function_value>\r\n"
        "        <function_value code=\"\">c</function_value>\r\n        <function_value code=\"\">d</function_value>\r\n"
        "        <function_value code=\"\">e</function_value>\r\n        <function_value code=\"5\">f</function_value>\r\n"
        "        <function_value code=\"\">g</function_value>\r\n        <function_value code=\"\">h</function_value>\r\n"
        "        <function_value code=\"\">i</function_value>\r\n        <function_value code=\"\">j</function_value>\r\n"
        "        <function_value code=\"\">k</function_value>\r\n      </function>\r\n      <value>0x0001</value>\r\n"
        "      <unit></unit>\r\n      <min>0x0000</min>\r\n      <max>0x0011</max>\r\n      <detailed_description>\r\n"
        "        <detailed_description_value code=\"0\">first</detailed_description_value>\r\n"
        "        <detailed_description_value code=\"1\">x &amp; y</detailed_description_value>\r\n        <!--\r\n"
        "        <detailed_description_value code=\"2\">hidden</detailed_description_value>\r\n        -->\r\n"
        "        <detailed_description_value code=\"3\">last</detailed_description_value>\r\n"
        "      </detailed_description>\r\n      <parameter_description>d</parameter_description>\r\n"
        "      <parameter_description></parameter_description>\r\n    </parameter>\r\n  </group>\r\n</parameters>\r\n");
    QCOMPARE(generated.document, expected);
}

void tst_CatalogueGenerator::diDoEntriesNeedFiveFieldsAndCodedValues()
{
    const QString head = QStringLiteral("%declaration <?xml version=\"1.0\"?>\n%group DI Information\n");
    QCOMPARE(generateDiDoCatalogue(head + "0|NULL|none|").error, QStringLiteral("line 3: 5 fields after a %group expected"));
    // Five fields this time, so the count passes and the missing "=" in "off" is what gets
    // reported.
    QCOMPARE(generateDiDoCatalogue(head + "1|SON|on||off").error, QStringLiteral("line 3: a value needs \"code=\" before its text"));
    // The space after "Servo" must survive, and "=b" is accepted: the sign is required, but the
    // code before it may be empty.
    const GeneratedCatalogue generated = generateDiDoCatalogue(head + "1|SON|Servo |level|OFF=a;=b");
    QVERIFY(generated.error.isEmpty());
    QVERIFY(generated.document.contains("      <function>Servo </function>\r\n"));
    QVERIFY(generated.document.contains("        <value code=\"OFF\">a</value>\r\n        <value code=\"\">b</value>\r\n"));
}

QTEST_GUILESS_MAIN(tst_CatalogueGenerator)
#include "tst_cataloguegenerator.moc"
