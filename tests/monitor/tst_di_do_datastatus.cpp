/*
 * Drives the digital input and output status page through its two slots and reads the result back
 * from its two tables. A state word recolours the sixteen dots of one table, while a function word
 * rewrites the symbol and description of one row. The register address passed with each word
 * selects the table and, for function words, the row. Each test builds a fresh page under a chosen
 * language, and the helpers reduce a table to a list of green rows or of cell texts so that a
 * whole table is compared at once.
 */
#include "di_do_datastatus.h"
#include "monitorlanguage.h"

#include <QGroupBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Column of the dot, whose text stays the same; its foreground colour carries the state.
constexpr int StatusColumn = 3;

// The rows whose dot is green.
QList<int> greenRows(QTableWidget *table)
{
    QList<int> rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        // A dot is either green or grey. Any other colour ends the scan with {-1}, a row number
        // that no expected list holds, so a wrong colour fails the comparison instead of passing
        // as unlit. An empty result therefore means that every dot is grey.
        const QString colour = table->item(row, StatusColumn)->foreground().color().name(QColor::HexRgb).toUpper();
        if (colour == QLatin1String("#00FF00"))
            rows.append(row);
        else if (colour != QLatin1String("#969696"))
            return {-1};
    }
    return rows;
}

// Texts of all cells, row by row, so the cell at (row, column) of a four-column table has index
// row * 4 + column. Colours are not part of it; greenRows covers those.
QStringList cells(QTableWidget *table)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column)
            texts.append(table->item(row, column)->text());
    }
    return texts;
}

} // namespace

class tst_DI_DO_DataStatus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void initialRows_data();
    void initialRows();
    void stateWordLightsItsBits_data();
    void stateWordLightsItsBits();
    void functionWordShowsItsFunction_data();
    void functionWordShowsItsFunction();
    void otherRegistersChangeNothing();

private:
    QTemporaryDir dir;
};

// Runs before the other tests and moves the process into an empty temporary directory, so that
// relative paths resolve there. A failed check here keeps the remaining tests from running. The
// directory is a member because it has to last as long as they do.
void tst_DI_DO_DataStatus::initTestCase()
{
    QVERIFY(dir.isValid());
    QDir::setCurrent(dir.path());
}

void tst_DI_DO_DataStatus::initialRows_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("headers");
    QTest::newRow("English") << "en_US" << QStringList{"Data Input", "Data Output"}
                             << QStringList{"Sequence", "Symbol", "Function Description", "Status"};
    QTest::newRow("Simplified Chinese") << "zh_CN" << QStringList{"数字输入", "数字输出"}
                                        << QStringList{"序号", "符号", "功能描述", "状态"};
}

void tst_DI_DO_DataStatus::initialRows()
{
    QFETCH(QString, language);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, headers);
    // Declared ahead of the page, so the language is set before the page builds its texts and is
    // released only after the page is gone.
    MonitorLanguage inLanguage(language);
    DI_DO_DataStatus page;
    const QList<QGroupBox *> groups = page.findChildren<QGroupBox *>();
    QCOMPARE(groups.size(), 2);
    // Relies on the input group being found before the output group, the order in which the titles
    // are listed.
    QCOMPARE((QStringList{groups.at(0)->title(), groups.at(1)->title()}), titles);
    const bool chinese = language == QLatin1String("zh_CN");
    for (QTableWidget *table : {page.inputTable(), page.outputTable()}) {
        const bool output = table == page.outputTable();
        QCOMPARE(table->rowCount(), 16);
        for (int column = 0; column < 4; ++column)
            QCOMPARE(table->horizontalHeaderItem(column)->text(), headers.at(column));
        for (int row = 0; row < 16; ++row) {
            QCOMPARE(table->item(row, 0)->text(), QStringLiteral("%1%2").arg(output ? "DO" : "DI").arg(row + 1));
            // Texts are compared exactly, including the trailing space here and the spelling of
            // the English description below. They differ from what function 0 shows later, "NULL"
            // and "Non-function".
            QCOMPARE(table->item(row, 1)->text(), QStringLiteral("Null "));
            QCOMPARE(table->item(row, 2)->text(), chinese ? QStringLiteral("无功能") : QStringLiteral("NO fuction"));
            QCOMPARE(table->item(row, 3)->text(), QStringLiteral("●"));
            QCOMPARE(table->item(row, 3)->font().family(), QStringLiteral("黑体"));
            QCOMPARE(table->item(row, 3)->font().pointSize(), 11);
            // Compares two booleans: column 0 must have this font in the output table and must not
            // have it in the input table.
            QCOMPARE(table->item(row, 0)->font().family() == QStringLiteral("微软雅黑"), output);
            QCOMPARE(table->item(row, 2)->textAlignment(), int(Qt::AlignCenter));
            QCOMPARE(table->rowHeight(row), 18);
        }
        QCOMPARE(greenRows(table), QList<int>());
    }
}

void tst_DI_DO_DataStatus::stateWordLightsItsBits_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<QByteArray>("word");
    QTest::addColumn<QList<int>>("green");
    QList<int> all;
    for (int row = 0; row < 16; ++row)
        all.append(row);
    // The same four words run against both state registers, 9717 for the inputs and 9718 for the
    // outputs. Bit n belongs to row n, so 0x0001 lights row 0 and 0x8000 lights row 15.
    for (int address : {9717, 9718}) {
        const char *side = address == 9717 ? "DI" : "DO";
        QTest::addRow("%s 0x0001", side) << address << QByteArray("0001") << QList<int>{0};
        QTest::addRow("%s 0x8000", side) << address << QByteArray("8000") << QList<int>{15};
        QTest::addRow("%s 0xFFFF", side) << address << QByteArray("ffff") << all;
        QTest::addRow("%s 0x0000", side) << address << QByteArray("0000") << QList<int>();
    }
    // A short word counts as its low bits: 0xff lights rows 0 to 7, and rows 8 to 15 must go dark.
    // An empty word darkens all sixteen.
    QTest::newRow("one byte reaches bits 0-7 only") << 9717 << QByteArray("ff") << all.mid(0, 8);
    QTest::newRow("empty") << 9717 << QByteArray() << QList<int>();
    // Only the last two bytes count: 0x0005 has bits 0 and 2 set, and the leading ffff must light
    // nothing.
    QTest::newRow("longer: its last sixteen bits") << 9717 << QByteArray("ffff0005") << QList<int>{0, 2};
}

void tst_DI_DO_DataStatus::stateWordLightsItsBits()
{
    QFETCH(int, address);
    QFETCH(QByteArray, word);
    QFETCH(QList<int>, green);
    MonitorLanguage inLanguage(QStringLiteral("en_US"));
    DI_DO_DataStatus page;
    QTableWidget *shown = address == 9717 ? page.inputTable() : page.outputTable();
    QTableWidget *other = address == 9717 ? page.outputTable() : page.inputTable();
    // A word first lights every dot, so that the word under test must clear them.
    page.handleDIDOStatusSlot(QByteArray::fromHex("ffff"), address);
    // Taken after the first word, to show that the second one changes colours but no text.
    const QStringList before = cells(shown);
    page.handleDIDOStatusSlot(QByteArray::fromHex(word), address);
    QCOMPARE(greenRows(shown), green);
    QCOMPARE(greenRows(other), QList<int>());
    QCOMPARE(cells(shown), before);
}

// The hexadecimal digits of the low byte are read as a decimal function number, so 0x0027 is
// function 27 and not 39. The high byte does not affect the texts.
void tst_DI_DO_DataStatus::functionWordShowsItsFunction_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("address");
    QTest::addColumn<QByteArray>("word");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("function");
    QTest::newRow("DI1 27") << "en_US" << 8403 << QByteArray("0027") << "JOGP" << "Positive point move";
    QTest::newRow("DI1 27, logic digit 1") << "en_US" << 8403 << QByteArray("0127") << "JOGP" << "Positive point move";
    QTest::newRow("DI1 0") << "en_US" << 8403 << QByteArray("0000") << "NULL" << "Non-function";
    // The low byte 1a is no decimal number, so both texts become empty rather than keeping their
    // former content. Number 20 of an output, unknown in English, and a word shorter than two
    // bytes end the same way.
    QTest::newRow("DI1 1a") << "en_US" << 8403 << QByteArray("001a") << "" << "";
    QTest::newRow("DI16 1, Chinese") << "zh_CN" << 8418 << QByteArray("0001") << "SON" << "伺服使能";
    QTest::newRow("DO1 20, English") << "en_US" << 8423 << QByteArray("0020") << "" << "";
    QTest::newRow("DO1 20, Chinese") << "zh_CN" << 8423 << QByteArray("0020") << "AND4" << "逻辑与4";
    QTest::newRow("DO16 13") << "en_US" << 8438 << QByteArray("0013") << "HOM" << "Origin return finish";
    QTest::newRow("one byte") << "en_US" << 8403 << QByteArray("01") << "" << "";
    QTest::newRow("empty") << "en_US" << 8403 << QByteArray() << "" << "";
}

void tst_DI_DO_DataStatus::functionWordShowsItsFunction()
{
    QFETCH(QString, language);
    QFETCH(int, address);
    QFETCH(QByteArray, word);
    QFETCH(QString, symbol);
    QFETCH(QString, function);
    MonitorLanguage inLanguage(language);
    DI_DO_DataStatus page;
    const bool output = address >= 8423;
    QTableWidget *table = output ? page.outputTable() : page.inputTable();
    // Function registers run upwards from 8403 for DI1 and from 8423 for DO1, so 8438 gives row
    // 15, which is DO16.
    const int row = address - (output ? 8423 : 8403);
    // Lights every dot first, so that the count at the end shows a function word leaves the dots
    // alone.
    page.handleDIDOStatusSlot(QByteArray::fromHex("ffff"), output ? 9718 : 9717);
    QStringList expected = cells(table);
    // Only these two cells may differ from the earlier texts. For row 15 they are entries 61 and
    // 62.
    expected[row * 4 + 1] = symbol;
    expected[row * 4 + 2] = function;
    page.handleDIDOFunctionSlot(QByteArray::fromHex(word), address);
    QCOMPARE(cells(table), expected);
    QCOMPARE(greenRows(table).size(), 16);
}

void tst_DI_DO_DataStatus::otherRegistersChangeNothing()
{
    MonitorLanguage inLanguage(QStringLiteral("en_US"));
    DI_DO_DataStatus page;
    const QStringList inputs = cells(page.inputTable());
    const QStringList outputs = cells(page.outputTable());
    // These addresses lie just outside 8403 to 8418 and 8423 to 8438, or belong to the state
    // words. The second loop does the reverse and gives a function register to the state slot.
    for (int address : {8402, 8419, 8420, 8421, 8422, 8439, 9717, 9718, 0, -1})
        page.handleDIDOFunctionSlot(QByteArray::fromHex("0001"), address);
    for (int address : {9716, 9719, 8403, 0})
        page.handleDIDOStatusSlot(QByteArray::fromHex("ffff"), address);
    QCOMPARE(cells(page.inputTable()), inputs);
    QCOMPARE(cells(page.outputTable()), outputs);
    QCOMPARE(greenRows(page.inputTable()), QList<int>());
    QCOMPARE(greenRows(page.outputTable()), QList<int>());
}

QTEST_MAIN(tst_DI_DO_DataStatus)
#include "tst_di_do_datastatus.moc"
