/*
 * Checks the status parameter page of the monitor: which rows, headers and title it shows in each
 * language, and how the raw bytes of a register become text in the value column. The data
 * functions supply the cases. Each test selects a language, builds a fresh Parameter_Status page,
 * passes it bytes and an address through handleParameterMonitorSlot, or nothing at all, and reads
 * the result back from the page's table.
 */
#include "monitorlanguage.h"
#include "parameter_status.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int ValueColumn = 3;

// Looks a row up by its code in column 0, because gaps in the catalogue keep the row index from
// following the code number. Gives -1 when the code has no row.
int rowOf(QTableWidget *table, const QString &code)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 0)->text() == code)
            return row;
    }
    return -1;
}

// Snapshot of the value column from top to bottom. It needs an item in that column of each row,
// even where no value has arrived yet.
QStringList values(QTableWidget *table)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts.append(table->item(row, ValueColumn)->text());
    return texts;
}

} // namespace

class tst_Parameter_Status : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rowsFollowTheCatalogue_data();
    void rowsFollowTheCatalogue();
    void valueText_data();
    void valueText();
    void otherRegistersChangeNothing();

private:
    QTemporaryDir dir;
};

void tst_Parameter_Status::initTestCase()
{
    QVERIFY(dir.isValid());
    // Files opened by relative path now land in a directory that is removed together with the test
    // object.
    QDir::setCurrent(dir.path());
}

void tst_Parameter_Status::rowsFollowTheCatalogue_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("rows");
    // Code, description and unit of the final row, which are columns 0 to 2.
    QTest::addColumn<QStringList>("lastRow");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QString>("title");
    QTest::newRow("English") << "en_US" << 47 << QStringList{"Pn-F73", "Manufacturer parameter 10", ""}
                             << QStringList{"Parameter", "Description", "Unit", "Value"} << "Status Parameter";
    QTest::newRow("Simplified Chinese") << "zh_CN" << 54 << QStringList{"Pn-F85", "电机输出电压", "1V"}
                                        << QStringList{"参数", "描述", "单位", "值"} << "状态参数";
}

void tst_Parameter_Status::rowsFollowTheCatalogue()
{
    QFETCH(QString, language);
    QFETCH(int, rows);
    QFETCH(QStringList, lastRow);
    QFETCH(QStringList, headers);
    QFETCH(QString, title);
    // Declared before the page, so the language is chosen when the page builds its table and
    // outlives the page.
    MonitorLanguage inLanguage(language);
    Parameter_Status page;
    QTableWidget *table = page.quantityTable();
    QCOMPARE(table->rowCount(), rows);
    QCOMPARE(table->columnCount(), 4);
    const int last = rows - 1;
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE((QStringList{table->item(last, 0)->text(), table->item(last, 1)->text(), table->item(last, 2)->text()}),
             lastRow);
    for (int column = 0; column < 4; ++column)
        QCOMPARE(table->horizontalHeaderItem(column)->text(), headers.at(column));
    QCOMPARE(page.findChild<QGroupBox *>()->title(), title);
    // The joined text is empty only if no row shows a value before the first reply.
    QVERIFY(values(table).join(QString()).isEmpty());
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Pn-F00"));
    QCOMPARE(table->item(0, 1)->textAlignment(), int(Qt::AlignCenter));
    QCOMPARE(table->rowHeight(0), 18);
    QCOMPARE(table->columnWidth(0), 70);
    QVERIFY(table->verticalHeader()->isHidden());
    QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    // The reserved registers the page cannot show have no row.
    for (const char *code : {"Pn-F30", "Pn-F31", "Pn-F39"})
        QCOMPARE(rowOf(table, QLatin1String(code)), -1);
}

void tst_Parameter_Status::valueText_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // The digits are hex, high byte first: fffe is -2 as a signed 16-bit number, and 0064 is 100.
    QTest::newRow("negative 16-bit") << "en_US" << "Pn-F00" << QByteArray("fffe") << "-2";
    QTest::newRow("positive 16-bit") << "en_US" << "Pn-F00" << QByteArray("0064") << "100";
    QTest::newRow("listed 32-bit") << "en_US" << "Pn-F07" << QByteArray("ffffffff") << "-1";
    QTest::newRow("listed 32-bit large") << "zh_CN" << "Pn-F53" << QByteArray("80000000") << "-2147483648";
    QTest::newRow("four bytes, unlisted: low 16 bits") << "en_US" << "Pn-F00" << QByteArray("0001fffe") << "-2";
    QTest::newRow("Pn-F80 is 32-bit from one word") << "zh_CN" << "Pn-F80" << QByteArray("ffff") << "65535";
    // Scaled values show two decimals whatever the unit: 04d2 is 1234, times 0.01 gives 12.34,
    // while 0032 is 50, times 0.1 gives 5.00.
    QTest::newRow("unit 0.01") << "en_US" << "Pn-F22" << QByteArray("04d2") << "12.34";
    QTest::newRow("unit 0.1") << "en_US" << "Pn-F34" << QByteArray("0032") << "5.00";
    QTest::newRow("unit 0.1, negative") << "zh_CN" << "Pn-F24" << QByteArray("ff9c") << "-10.00";
    QTest::newRow("Pn-F23 by 0.1") << "en_US" << "Pn-F23" << QByteArray("0c35") << "312.50";
    // The same bytes, 0x64 or 100, read differently because the unit of this parameter depends on
    // the language.
    QTest::newRow("Pn-F29 English, 1H") << "en_US" << "Pn-F29" << QByteArray("00000064") << "100";
    QTest::newRow("Pn-F29 Chinese, 0.01H") << "zh_CN" << "Pn-F29" << QByteArray("00000064") << "1.00";
    QTest::newRow("Pn-F25 upper-case hex") << "en_US" << "Pn-F25" << QByteArray("00a3") << "00A3";
    QTest::newRow("Pn-F26 upper-case hex") << "zh_CN" << "Pn-F26" << QByteArray("8001") << "8001";
    QTest::newRow("Pn-F28 plain") << "en_US" << "Pn-F28" << QByteArray("002d") << "45";
    QTest::newRow("empty data") << "en_US" << "Pn-F01" << QByteArray() << "0";
}

void tst_Parameter_Status::valueText()
{
    QFETCH(QString, language);
    QFETCH(QString, code);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    MonitorLanguage inLanguage(language);
    Parameter_Status page;
    QTableWidget *table = page.quantityTable();
    const int row = rowOf(table, code);
    QVERIFY(row >= 0);
    // Group F is group 15 with 100 addresses to a group, and the last two digits count in decimal:
    // Pn-F22 is 8192 + 1500 + 22 = 9714.
    const int address = 0x2000 + 15 * 100 + code.mid(4).toInt();
    QStringList expected = values(table);
    // Only this row may differ from the snapshot, so a value that also lands in another row fails
    // the comparison.
    expected[row] = text;
    page.handleParameterMonitorSlot(QByteArray::fromHex(bytes), address);
    QCOMPARE(values(table), expected);
    QCOMPARE(table->item(row, ValueColumn)->textAlignment(), int(Qt::AlignCenter));
}

// With group F starting at 9692, 9722 is number 30 and 9739 is number 47, while 0x2352 is 8192 +
// 850. The last two addresses lie below the base 0x2000. English matters here, since Pn-F47 has a
// row in Chinese.
void tst_Parameter_Status::otherRegistersChangeNothing()
{
    MonitorLanguage inLanguage(QStringLiteral("en_US"));
    Parameter_Status page;
    // Pn-F30 has no row; Pn-850 answered on the first tab and Pn-F47 (Chinese only) neither.
    for (int address : {9722, 9739, 0x2352, 0, -1})
        page.handleParameterMonitorSlot(QByteArray::fromHex("0001"), address);
    QVERIFY(values(page.quantityTable()).join(QString()).isEmpty());
}

QTEST_MAIN(tst_Parameter_Status)
#include "tst_parameter_status.moc"
