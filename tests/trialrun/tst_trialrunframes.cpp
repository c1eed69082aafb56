#include "modbusframe.h"
#include "trialrunframes.h"

#include <QtTest>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// A reply as the drive sends it: the bytes the hex text spells and their CRC.
QByteArray reply(const char *text)
{
    const QString body = QString::fromLatin1(text);
    return QByteArray::fromHex((body + calcCrc16(body)).toLatin1());
}

} // namespace

class tst_TrialRunFrames : public QObject
{
    Q_OBJECT

private slots:
    void parameterWritesGoToTheWorkingRegister_data();
    void parameterWritesGoToTheWorkingRegister();
    void everyLiteralFrameCarriesItsCrc();
    void openingReadsCoverTheThirtyParameters();
    void restoreFrameWritesTheReadDataBack_data();
    void restoreFrameWritesTheReadDataBack();
    void waitTimeAboveTheSignedRangeIsZero_data();
    void waitTimeAboveTheSignedRangeIsZero();
    void jogCellsShowTheDisplayUnit_data();
    void jogCellsShowTheDisplayUnit();
};

void tst_TrialRunFrames::parameterWritesGoToTheWorkingRegister_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("Pn202 servo on") << "Pn202" << "0001" << hex("010620ca000163f4");
    QTest::newRow("Pn202 forward jog") << "Pn202" << "0101" << hex("010620ca01016264");
    QTest::newRow("Pn202 trigger") << "Pn202" << "0401" << hex("010620ca04016134");
    QTest::newRow("Pn202 off") << "Pn202" << "0000" << hex("010620ca0000a234");
    QTest::newRow("Pn300 cyclic") << "Pn300" << "0002" << hex("0106212c0002c3fe");
    QTest::newRow("PnA00 group A") << "PnA00" << "0001" << reply("010623e80001");
    QTest::newRow("Pn011 group 0") << "Pn011" << "0001" << reply("0106200b0001");
}

void tst_TrialRunFrames::parameterWritesGoToTheWorkingRegister()
{
    QFETCH(QString, code);
    QFETCH(QString, value);
    QFETCH(QByteArray, frame);
    QCOMPARE(packParameterWrite(code, value).toHex(), frame.toHex());
}

void tst_TrialRunFrames::everyLiteralFrameCarriesItsCrc()
{
    const QList<QByteArray> frames = openingReadFrames() + initialWriteFrames() + jogReadFrames();
    for (const QByteArray &frame : frames)
        QVERIFY2(hasValidCrc(frame), frame.toHex().constData());
    QVERIFY(hasValidCrc(literalFrame(PositionPollFrame)));
}

void tst_TrialRunFrames::openingReadsCoverTheThirtyParameters()
{
    const QList<QByteArray> reads = openingReadFrames();
    QCOMPARE(reads.size(), 30);
    QCOMPARE(frameRegister(reads.first()), TrialRunRegister::Pn202);
    int registers = 0;
    QSet<quint16> seen;
    for (const QByteArray &read : reads) {
        QVERIFY(isReadRequest(read));
        seen.insert(frameRegister(read));
        registers += static_cast<quint8>(read.at(5));
    }
    QCOMPARE(seen.size(), 30);
    // Eight of them are 32-bit values.
    QCOMPARE(registers, 38);
    QCOMPARE(initialWriteFrames().size(), 6);
    QCOMPARE(initialWriteFrames().last().toHex(), QByteArray("0110206400010200008fb6"));
}

void tst_TrialRunFrames::restoreFrameWritesTheReadDataBack_data()
{
    QTest::addColumn<int>("reg");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("two registers") << 0x213A << hex("010304000186a0ffff") << hex("0110213a000204000186a0d74d");
    QTest::newRow("one register") << 0x20CA << reply("0103020005") << reply("011020ca0001020005");
    QTest::newRow("exception") << 0x20CA << reply("018302") << QByteArray();
    QTest::newRow("count beyond the frame") << 0x20CA << reply("01032000") << QByteArray();
    QTest::newRow("no data") << 0x20CA << reply("010300") << QByteArray();
    QTest::newRow("odd byte count") << 0x20CA << reply("01030105") << QByteArray();
    QTest::newRow("a write echo") << 0x20CA << hex("010620ca000163f4") << QByteArray();
    QTest::newRow("two bytes") << 0x20CA << hex("0103") << QByteArray();
    QTest::newRow("empty") << 0x20CA << QByteArray() << QByteArray();
}

void tst_TrialRunFrames::restoreFrameWritesTheReadDataBack()
{
    QFETCH(int, reg);
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, frame);
    QCOMPARE(restoreFrame(static_cast<quint16>(reg), answer).toHex(), frame.toHex());
}

void tst_TrialRunFrames::waitTimeAboveTheSignedRangeIsZero_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("waitTime");
    QTest::addColumn<bool>("decoded");
    QTest::newRow("an hour") << reply("0103040036ee80") << 3600000 << true;
    QTest::newRow("largest") << reply("010304" "7fffffff") << 2147483647 << true;
    QTest::newRow("above") << reply("010304" "80000000") << 0 << true;
    QTest::newRow("exception") << reply("018304") << 0 << false;
}

void tst_TrialRunFrames::waitTimeAboveTheSignedRangeIsZero()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, waitTime);
    QFETCH(bool, decoded);
    const std::optional<int> value = waitTimeFromReply(answer);
    QCOMPARE(value.has_value(), decoded);
    if (decoded)
        QCOMPARE(*value, waitTime);
}

void tst_TrialRunFrames::jogCellsShowTheDisplayUnit_data()
{
    QTest::addColumn<int>("reg");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::newRow("speed in tenths") << 0x2007 << reply("01030203e8") << 0 << "100.0";
    QTest::newRow("speed 12.5") << 0x2007 << reply("010302007d") << 0 << "12.5";
    QTest::newRow("acceleration") << 0x2008 << reply("010302ea60") << 1 << "60000";
    QTest::newRow("deceleration unsigned") << 0x2009 << reply("010302ffff") << 2 << "65535";
    QTest::newRow("torque") << 0x200A << reply("010302012c") << 3 << "300";
    QTest::newRow("position is no jog value") << 0x25EB << reply("01030400000064") << -1 << QString();
    QTest::newRow("exception") << 0x2007 << reply("018302") << -1 << QString();
}

void tst_TrialRunFrames::jogCellsShowTheDisplayUnit()
{
    QFETCH(int, reg);
    QFETCH(QByteArray, answer);
    QFETCH(int, row);
    QFETCH(QString, text);
    const std::optional<JogCell> cell = jogCellFromReply(static_cast<quint16>(reg), answer);
    QCOMPARE(cell.has_value(), row >= 0);
    if (cell) {
        QCOMPARE(cell->row, row);
        QCOMPARE(cell->text, text);
    }
}

QTEST_APPLESS_MAIN(tst_TrialRunFrames)
#include "tst_trialrunframes.moc"
