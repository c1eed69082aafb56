/*
 * Feeds complete read answers to the fault history page and compares its ten records with the
 * expected codes and names. The helpers build an answer from register values, pad short lists to
 * ten entries and flatten the table into one string per record. Codes come from the answer itself,
 * while names, causes and remedies appear only when an Alarm_Error has been created for the page.
 * Malformed answers must leave the table as it was.
 */
#include "alarm_error.h"
#include "faulthistory.h"
#include "frames.h"
#include "modbusframe.h"
#include "monitorlanguage.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A read answer carrying `registers`, with its CRC.
QByteArray answer(const QList<int> &registers)
{
    // The third byte counts data bytes, two per register, so ten registers give 0x14. Each value
    // follows as four hexadecimal digits, for example 16 as 0010.
    QString hex = QStringLiteral("0103") + QStringLiteral("%1").arg(registers.size() * 2, 2, 16, QLatin1Char('0'));
    for (int value : registers)
        hex += QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0'));
    return framed(hex.toLatin1());
}

// Pads with zeros up to ten registers; a zero register stands for an empty record. A longer list
// comes back unchanged.
QList<int> tenRegisters(const QList<int> &first)
{
    QList<int> registers = first;
    while (registers.size() < 10)
        registers.append(0);
    return registers;
}

// Code and name of each record, "code name", or "" for an empty record.
QStringList records(QTableWidget *table)
{
    QStringList shown;
    for (int record = 0; record < 10; ++record) {
        // A record takes two table rows, so record 3 starts at row 6, and its texts sit in that
        // first row.
        const QString code = table->item(2 * record, 1)->text();
        const QString name = table->item(2 * record, 2)->text();
        // A code without a name keeps the separating space, which is why expected texts such as
        // "Er-050 " end in one.
        shown.append(code.isEmpty() && name.isEmpty() ? QString() : code + QLatin1Char(' ') + name);
    }
    return shown;
}

// Fills the expected list up to ten with null strings, which compare equal to the empty ones a
// blank record gives.
QStringList recordsOf(const QStringList &first)
{
    QStringList shown = first;
    while (shown.size() < 10)
        shown.append(QString());
    return shown;
}

} // namespace

class tst_FaultHistory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void recordLabels_data();
    void recordLabels();
    void answerFillsEveryRecord_data();
    void answerFillsEveryRecord();
    void malformedAnswerChangesNothing_data();
    void malformedAnswerChangesNothing();
    void withoutCatalogueCodesStillShow();

private:
    QTemporaryDir dir;
};

// Sets up an empty working directory before any page exists. The member keeps it in place until
// the last test has run.
void tst_FaultHistory::initTestCase()
{
    QVERIFY(dir.isValid());
    QDir::setCurrent(dir.path());
}

void tst_FaultHistory::recordLabels_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("earlier");
    QTest::newRow("English") << "en_US" << QStringList{"Historical Fault", "Code", "Name", "Cauese", "Corrective"}
                             << "Last Fault" << "Historical Fault ";
    QTest::newRow("Simplified Chinese") << "zh_CN" << QStringList{"历史故障", "故障码", "故障名称", "故障原因", "解决方案"}
                                        << "最后一次故障记录" << "历史故障";
}

void tst_FaultHistory::recordLabels()
{
    QFETCH(QString, language);
    QFETCH(QStringList, headers);
    QFETCH(QString, last);
    QFETCH(QString, earlier);
    MonitorLanguage inLanguage(language);
    FaultHistory page;
    QTableWidget *table = page.historyTable();
    QCOMPARE(table->rowCount(), 20);
    QCOMPARE(table->columnCount(), 5);
    QCOMPARE(page.findChild<QGroupBox *>()->title(), headers.first());
    for (int column = 0; column < 5; ++column)
        QCOMPARE(table->horizontalHeaderItem(column)->text(), headers.at(column));
    QCOMPARE(table->item(0, 0)->text(), last);
    // The number is appended directly to the label, so the English label brings its own trailing
    // space and the Chinese one has none. Record 0 has a separate label, and numbering starts at 1
    // with the second record.
    for (int record = 1; record < 10; ++record)
        QCOMPARE(table->item(2 * record, 0)->text(), earlier + QString::number(record));
    for (int record = 0; record < 10; ++record) {
        // The first and last columns are merged over both rows of a record.
        QCOMPARE(table->rowSpan(2 * record, 0), 2);
        QCOMPARE(table->rowSpan(2 * record, 4), 2);
        QCOMPARE(table->item(2 * record, 1)->textAlignment(), int(Qt::AlignCenter));
    }
    QCOMPARE(records(table), recordsOf({}));
}

void tst_FaultHistory::answerFillsEveryRecord_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QList<int>>("registers");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("two known codes") << "en_US" << tenRegisters({3, 16})
                                     << recordsOf({"Er-003 Overload", "Er-016 Position tracking error"});
    // An unknown code still occupies its record, with the name left blank, so the next code does
    // not move up.
    QTest::newRow("unknown code keeps its place") << "en_US" << tenRegisters({50, 3})
                                                  << recordsOf({"Er-050 ", "Er-003 Overload"});
    // The catalogue depends on the language: 19 has a name in English but none in Chinese. The
    // zero between two codes leaves an empty record in the middle.
    QTest::newRow("Chinese 19 is unknown") << "zh_CN" << tenRegisters({19, 0, 45})
                                           << recordsOf({"Er-019 ", "", "Er-045 DI功能重复分配"});
    QTest::newRow("English 19") << "en_US" << tenRegisters({19})
                                << recordsOf({"Er-019 Encoder initial magnetic field error"});
    QTest::newRow("all zero") << "en_US" << tenRegisters({}) << recordsOf({});
    // Only two registers arrive, yet records 2 to 9 must be emptied, because the earlier answer
    // had filled them.
    QTest::newRow("fewer than ten empty the rest") << "en_US" << QList<int>{9, 10}
                                                   << recordsOf({"Er-009 Bus undervoltage", "Er-010 Bus overvoltage"});
}

void tst_FaultHistory::answerFillsEveryRecord()
{
    QFETCH(QString, language);
    QFETCH(QList<int>, registers);
    QFETCH(QStringList, shown);
    MonitorLanguage inLanguage(language);
    FaultHistory page;
    // Supplies names, causes and remedies to the page. It is declared after the page and so
    // destroyed before it.
    Alarm_Error alarms(&page);
    // An earlier answer fills every record; the one under test rewrites them all.
    page.handleFaultHistorySlot(answer({1, 3, 4, 5, 6, 8, 9, 10, 11, 12}));
    page.handleFaultHistorySlot(answer(registers));
    QCOMPARE(records(page.historyTable()), shown);
    // Cause and corrective action go with a known code, and only with it.
    QTableWidget *table = page.historyTable();
    for (int record = 0; record < 10; ++record) {
        // A name marks a known code. Unknown codes and empty records must have neither cause nor
        // remedy, even though the previous answer had put texts there.
        const bool named = !table->item(2 * record, 2)->text().isEmpty();
        QCOMPARE(!table->item(2 * record, 3)->text().isEmpty(), named);
        QCOMPARE(!table->item(2 * record, 4)->text().isEmpty(), named);
    }
}

void tst_FaultHistory::malformedAnswerChangesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = answer(tenRegisters({3, 16}));
    // A full answer has 3 leading bytes, 20 data bytes and 2 CRC bytes. Without its last 6 bytes
    // it still announces 20 data bytes but holds only 16 after the count.
    QTest::newRow("count beyond its frame") << good.left(good.size() - 6);
    QByteArray longer = good;
    // Announces 22 data bytes, that is eleven registers, one more than the page has records.
    longer[2] = char(0x16);
    QTest::newRow("count above ten registers") << longer;
    // Three data bytes cannot be split into whole registers.
    QTest::newRow("odd count") << QByteArray::fromHex("01030300030aabcd");
    // Function code 0x83 is 0x03 with the top bit set, the Modbus form of an exception reply.
    QTest::newRow("exception") << QByteArray::fromHex("018302c0f1");
    QTest::newRow("another function") << QByteArray::fromHex("010623520003abcd");
    QTest::newRow("three bytes") << QByteArray::fromHex("0103ff");
    QTest::newRow("empty") << QByteArray();
}

void tst_FaultHistory::malformedAnswerChangesNothing()
{
    QFETCH(QByteArray, bytes);
    MonitorLanguage inLanguage(QStringLiteral("en_US"));
    FaultHistory page;
    Alarm_Error alarms(&page);
    // Puts known records in place first, so that both clearing the table and a partial update
    // would be noticed.
    page.handleFaultHistorySlot(answer(tenRegisters({8, 9})));
    const QStringList before = records(page.historyTable());
    page.handleFaultHistorySlot(bytes);
    QCOMPARE(records(page.historyTable()), before);
}

// No Alarm_Error is created here, so the code shows without a name.
void tst_FaultHistory::withoutCatalogueCodesStillShow()
{
    MonitorLanguage inLanguage(QStringLiteral("en_US"));
    FaultHistory page;
    page.handleFaultHistorySlot(answer(tenRegisters({3})));
    QCOMPARE(records(page.historyTable()), recordsOf({"Er-003 "}));
}

QTEST_MAIN(tst_FaultHistory)
#include "tst_faulthistory.moc"
