/*
 * Checks the bytes of the frames sent to the drive: single writes, gain writes scaled by their
 * parameter, notch blocks of several registers, and reads. The rows call the frame builders
 * directly while the table is filled, and the test compares the finished bytes as hex text. Writes
 * go to the stored registers, which in these rows lie 0xC000 above the addresses used for reading,
 * as 0xE259 does above 0x2259.
 */
#include "gaintuningframes.h"
#include "modbusframe.h"

#include <QtTest>

// A write reads as device 01, function 10, register, register count, byte count and data, with the
// CRC at the end.
class tst_GainTuningFrames : public QObject
{
    Q_OBJECT

private slots:
    void framesCarryTheirValues_data();
    void framesCarryTheirValues();
    void gainWriteBeyondTheSevenIsNothing();
};

void tst_GainTuningFrames::framesCarryTheirValues_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("expected"); // without its CRC, unless it is spelled out

    // Single writes, sent at once.
    QTest::newRow("online mode 2, whole") << singleWriteFrame(GainStoredRegister::OnlineMode, 2)
                                          << QByteArray("0110e2ae0001020002fc11");
    QTest::newRow("offline mode") << singleWriteFrame(GainStoredRegister::OfflineMode, 1) << QByteArray("0110e25c0001020001");
    QTest::newRow("grade 17") << singleWriteFrame(GainStoredRegister::RigidityGrade, 17) << QByteArray("0110e2590001020011");
    QTest::newRow("gain mode") << singleWriteFrame(GainStoredRegister::GainMode, 1) << QByteArray("0110e2580001020001");
    QTest::newRow("notch mode") << singleWriteFrame(GainStoredRegister::NotchMode, 4) << QByteArray("0110e2960001020004");
    QTest::newRow("identification row 1")
        << singleWriteFrame(GainStoredRegister::IdentificationRow0 + 1, decimalValue("300")) << QByteArray("0110e25e000102012c");
    // A text that is no whole number is written as 0, not as its whole part: "5.5" gives 0000.
    QTest::newRow("identification row, not an integer")
        << singleWriteFrame(GainStoredRegister::IdentificationRow0 + 3, decimalValue("5.5")) << QByteArray("0110e2600001020000");
    // 12.36 in tenths is 123.6 and rounds to 124, which is 0x007C.
    QTest::newRow("inertia ratio made current, rounded up")
        << singleWriteFrame(GainStoredRegister::InertiaRatio, scaledValue("12.36", 10)) << QByteArray("0110e25a000102007c");
    QTest::newRow("zero") << singleWriteFrame(GainStoredRegister::GainMode, 0) << QByteArray("0110e2580001020000");

    // Gain writes, each with its parameter's step.
    QTest::newRow("inertia ratio") << gainWriteFrame("12.3", 0) << QByteArray("0110e25a000102007b");
    QTest::newRow("position loop gain") << gainWriteFrame("900.0", 1) << QByteArray("0110e2620001022328");
    QTest::newRow("speed loop gain") << gainWriteFrame("22.0", 2) << QByteArray("0110e26300010200dc");
    QTest::newRow("integral time") << gainWriteFrame("25.04", 3) << QByteArray("0110e26400010200fa");
    // 0.29 times 100 falls just below 29 in binary floating point. Cutting off the fraction would
    // send 28, so the expected 0x001D depends on rounding.
    QTest::newRow("torque filter in hundredths") << gainWriteFrame("0.29", 4) << QByteArray("0110e1f6000102001d");
    QTest::newRow("feed-forward gain") << gainWriteFrame("30.06", 5) << QByteArray("0110e27d000102012d");
    QTest::newRow("feed-forward filter") << gainWriteFrame("0.50", 6) << QByteArray("0110e27e0001020032");
    QTest::newRow("not a number") << gainWriteFrame("abc", 2) << QByteArray("0110e2630001020000");
    // -0.06 in tenths is -0.6. It has to end as 0; rounded to the nearest it would be -1 and leave
    // as the word FFFF.
    QTest::newRow("negative, truncated") << gainWriteFrame("-0.06", 0) << QByteArray("0110e25a0001020000");

    // Notch blocks.
    QTest::newRow("notches 1 and 2, whole") << blockWriteFrame(GainStoredRegister::Notch12, {1000, 2, 10, 2000, 4, 20})
                                            << QByteArray("0110e29700060c03e80002000a07d0000400148773");
    QTest::newRow("notch 3") << blockWriteFrame(GainStoredRegister::Notch3, {50, 1, 0})
                             << QByteArray("0110e29d000306003200010000");
    QTest::newRow("notch 4") << blockWriteFrame(GainStoredRegister::Notch4, {5000, 4096, 40})
                             << QByteArray("0110e2a0000306138810000028");
    // The same numbers given as texts must produce the same frame as the row built from integers.
    QTest::newRow("notches 1 and 2 from their texts, whole")
        << notchBlockFrame(1, {"1000", "2", "10", "2000", "4", "20"}) << QByteArray("0110e29700060c03e80002000a07d0000400148773");
    // The text that is no integer becomes 0000 in its own place, and the words around it do not
    // shift.
    QTest::newRow("notch 4 from its texts, one not an integer")
        << notchBlockFrame(4, {"5000", "abc", "40"}) << QByteArray("0110e2a0000306138800000028");

    // Reads.
    QTest::newRow("read of one register, whole") << readFrame(0x2259) << QByteArray("0103225900015e61");
    QTest::newRow("the poll's first read, whole") << readFrames(GainRegister::PollReads).first()
                                                  << QByteArray("0103261800010f45");
}

void tst_GainTuningFrames::framesCarryTheirValues()
{
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, expected);
    // The CRC is checked for every row, since most rows leave it out of the expected text.
    QVERIFY(hasValidCrc(frame));
    // Hex takes two characters a byte, so an expected text of twice the frame's length spells out
    // the CRC as well. Otherwise the last two bytes are cut off before comparing.
    if (expected.size() == 2 * frame.size())
        QCOMPARE(frame.toHex(), expected);
    else
        QCOMPARE(frame.chopped(2).toHex(), expected);
}

void tst_GainTuningFrames::gainWriteBeyondTheSevenIsNothing()
{
    // Valid indexes run from 0 to GainWriteCount - 1, so the count itself is the first one past
    // the end. Both ends give an empty frame.
    QVERIFY(gainWriteFrame("1.0", GainWriteCount).isEmpty());
    QVERIFY(gainWriteFrame("1.0", -1).isEmpty());
}

QTEST_APPLESS_MAIN(tst_GainTuningFrames)
#include "tst_gaintuningframes.moc"
