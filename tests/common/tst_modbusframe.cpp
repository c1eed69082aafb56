#include "modbusframe.h"

#include <QtTest>

class tst_ModbusFrame : public QObject
{
    Q_OBJECT

private slots:
    void crcHasTheStandardCheckValues();
    void calcCrc16ReadsHexText_data();
    void calcCrc16ReadsHexText();
    void validCrcNeedsTheLowByteFirst_data();
    void validCrcNeedsTheLowByteFirst();
    void valueFieldIsRightAligned_data();
    void valueFieldIsRightAligned();
    void fixedFramesCarryTheirOwnCrc();
    void requestsHaveTheDriveLayout();
};

void tst_ModbusFrame::crcHasTheStandardCheckValues()
{
    QCOMPARE(crc16(QByteArray("123456789")), quint16(0x4B37));
    QCOMPARE(crc16(QByteArray()), quint16(0xFFFF));
    QCOMPARE(crc16(QByteArray::fromHex("010320600002")), quint16(0xD5CF));
}

void tst_ModbusFrame::calcCrc16ReadsHexText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("crc");

    QTest::newRow("probe") << "010320600002" << "CFD5";
    QTest::newRow("scope stop") << "01140000000000000000" << "DEC2";
    QTest::newRow("empty") << "" << "FFFF";
    QTest::newRow("blanks only") << "   " << "FFFF";
    QTest::newRow("blanks between bytes") << "01 03 20 60 00 02" << "CFD5";
    QTest::newRow("leading blank") << " 010320600002" << "CFD5";
    QTest::newRow("odd digit count drops the last") << "0103206000025" << "CFD5";
    QTest::newRow("high byte below 0x10 keeps its zero") << "0106e0640020" << "FE0D";
    QTest::newRow("lower and upper case agree") << "0106E0640020" << "FE0D";
    // The blank sits inside a byte, so it is read as a digit and the lone "1" is ignored.
    QTest::newRow("blank inside a byte is not skipped") << "0 1" << calcCrc16("0 ");
}

void tst_ModbusFrame::calcCrc16ReadsHexText()
{
    QFETCH(QString, text);
    QFETCH(QString, crc);
    QCOMPARE(calcCrc16(text), crc);
    QCOMPARE(calcCrc16(text).size(), 4);
}

void tst_ModbusFrame::validCrcNeedsTheLowByteFirst_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("valid");

    const QByteArray reply = QByteArray::fromHex("0103040000000000");
    const QByteArray good = QByteArray::fromHex("01030400000000fa33");
    const QByteArray swapped = QByteArray::fromHex("0103040000000033fa");

    QTest::newRow("good") << good << true;
    QTest::newRow("crc bytes swapped") << swapped << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("one byte") << QByteArray(1, '\x01') << false;
    QTest::newRow("crc of nothing") << QByteArray::fromHex("ffff") << true;
    QTest::newRow("probe") << QByteArray::fromHex(ProbeFrame) << true;
    QTest::newRow("wrong data") << reply << false;
}

void tst_ModbusFrame::validCrcNeedsTheLowByteFirst()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, valid);
    QCOMPARE(hasValidCrc(frame), valid);
}

void tst_ModbusFrame::valueFieldIsRightAligned_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("four");
    QTest::addColumn<QByteArray>("two");

    QTest::newRow("500") << QByteArray::fromHex("01f4") << QByteArray::fromHex("000001f4") << QByteArray::fromHex("01f4");
    QTest::newRow("-2 as 64-bit") << QByteArray::fromHex("fffffffffffffffe") << QByteArray::fromHex("fffffffe")
                                  << QByteArray::fromHex("fffe");
    QTest::newRow("three bytes") << QByteArray::fromHex("123456") << QByteArray::fromHex("00123456")
                                 << QByteArray::fromHex("3456");
    QTest::newRow("empty") << QByteArray() << QByteArray::fromHex("00000000") << QByteArray::fromHex("0000");
    QTest::newRow("odd digits decode with a leading nibble")
        << QByteArray::fromHex(QByteArray::number(500, 16)) << QByteArray::fromHex("000001f4") << QByteArray::fromHex("01f4");
}

void tst_ModbusFrame::valueFieldIsRightAligned()
{
    QFETCH(QByteArray, value);
    QFETCH(QByteArray, four);
    QFETCH(QByteArray, two);
    QCOMPARE(toFourBytes(value), four);
    QCOMPARE(toTwoBytes(value), two);
}

void tst_ModbusFrame::fixedFramesCarryTheirOwnCrc()
{
    QVERIFY(hasValidCrc(QByteArray::fromHex(ProbeFrame)));
    QVERIFY(hasValidCrc(QByteArray::fromHex(ScopeStopFrame)));
    QCOMPARE(QByteArray::fromHex(ProbeFrame).size(), 8);
    QCOMPARE(QByteArray::fromHex(ScopeStopFrame).size(), 12);
}

void tst_ModbusFrame::requestsHaveTheDriveLayout()
{
    QCOMPARE(readRequest(0x2060, 2), QByteArray::fromHex(ProbeFrame));
    QCOMPARE(writeRequest(0x2010, QByteArray::fromHex("1f40")), QByteArray::fromHex("0110201000010" "21f408cc2"));
    QCOMPARE(writeRequest(0xE130, QByteArray::fromHex("fffffffe")), QByteArray::fromHex("0110e130000204fffffffef4bb"));
}

QTEST_APPLESS_MAIN(tst_ModbusFrame)
#include "tst_modbusframe.moc"
