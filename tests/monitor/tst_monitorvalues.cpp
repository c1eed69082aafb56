/*
 * Checks two plain functions, quantityValueText() and faultHistoryRegisters(), against rows of
 * input and expected result. Each _data slot fills a table, and Qt Test then runs the slot of the
 * same name once per row. Bytes are kept as hex text and turned into raw bytes just before the
 * call.
 */
#include "monitorvalues.h"

#include <QtTest>

class tst_MonitorValues : public QObject
{
    Q_OBJECT

private slots:
    void quantityScaling_data();
    void quantityScaling();
    void historyAnswers_data();
    void historyAnswers();
};

void tst_MonitorValues::quantityScaling_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<bool>("thirtyTwoBit");
    QTest::addColumn<QString>("text");
    // 0x0c35 is 3125, and a factor of 0.1 with two decimals gives 312.50 although the unit 1V has
    // no point in it. The address decides here, as 9716 does in the next row.
    QTest::newRow("Pn-F23 scaled whatever its unit") << QByteArray("0c35") << 9715 << "1V" << false << "312.50";
    QTest::newRow("Pn-F24 scaled whatever its unit") << QByteArray("0190") << 9716 << "" << false << "40.00";
    QTest::newRow("a bare factor") << QByteArray("000c") << 9748 << "0.1" << false << "1.20";
    QTest::newRow("no point, no scaling") << QByteArray("000c") << 9692 << "1RPM" << false << "12";
    // 0xfffffc18 is -1000 as a signed 32-bit value, so 0.01 makes it -10.00.
    QTest::newRow("32-bit and 0.01") << QByteArray("fffffc18") << 9721 << "0.01H" << true << "-10.00";
    // Of these eleven bytes the last eight end in 00050002; without the 32-bit flag only the low
    // word 0002 counts.
    QTest::newRow("more than eight bytes: the last eight") << QByteArray("ff00000000000000050002") << 9692 << ""
                                                           << false << "2";
    QTest::newRow("one byte") << QByteArray("ff") << 9692 << "" << false << "255";
}

void tst_MonitorValues::quantityScaling()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, address);
    QFETCH(QString, unit);
    QFETCH(bool, thirtyTwoBit);
    QFETCH(QString, text);
    QCOMPARE(quantityValueText(QByteArray::fromHex(bytes), address, unit, thirtyTwoBit), text);
}

void tst_MonitorValues::historyAnswers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("wellFormed");
    QTest::addColumn<QList<quint16>>("registers");
    // The count 0x14 is 20 bytes, hence ten registers. The two bytes that close the frame belong
    // to no register.
    QTest::newRow("ten registers") << QByteArray("010314" "0003" "0010" "00000000000000000000000000000000" "ffff")
                                   << true << QList<quint16>{3, 16, 0, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("two registers") << QByteArray("010304002d0013ffff") << true << QList<quint16>{45, 19};
    QTest::newRow("no register") << QByteArray("010300ffff") << true << QList<quint16>();
    QTest::newRow("count beyond the frame") << QByteArray("010314000300100000ffff") << false << QList<quint16>();
    QTest::newRow("count short of the frame") << QByteArray("010302000300100000ffff") << false << QList<quint16>();
    QTest::newRow("odd count") << QByteArray("01030300030affff") << false << QList<quint16>();
    // The count 0x16 agrees with the 22 data bytes, so only the number of registers, one above
    // ten, rules this answer out.
    QTest::newRow("eleven registers") << QByteArray("01031600010002000300040005000600070008000900100011ffff")
                                      << false << QList<quint16>();
    QTest::newRow("exception") << QByteArray("018302c0f1") << false << QList<quint16>();
    QTest::newRow("write echo") << QByteArray("010623200001ffff") << false << QList<quint16>();
    QTest::newRow("head only") << QByteArray("0103") << false << QList<quint16>();
    QTest::newRow("empty") << QByteArray() << false << QList<quint16>();
}

void tst_MonitorValues::historyAnswers()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, wellFormed);
    QFETCH(QList<quint16>, registers);
    const std::optional<QList<quint16>> decoded = faultHistoryRegisters(QByteArray::fromHex(answer));
    QCOMPARE(decoded.has_value(), wellFormed);
    // A rejected answer has no registers to compare, so the empty lists in those rows are just
    // fillers.
    if (decoded)
        QCOMPARE(*decoded, registers);
}

QTEST_APPLESS_MAIN(tst_MonitorValues)
#include "tst_monitorvalues.moc"
