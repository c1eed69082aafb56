/*
 * Pins down, byte for byte, the Modbus requests that the monitor builds: the poll reads, the
 * writes for each kind of input, and the reads that fetch the settings of a control method. Writes
 * are tested from both sides, with values that must give an exact frame and values that must give
 * no frame at all. The tables store MonitorWrite as an int and cast it back in the test. Every
 * test calls plain functions and keeps no state, so their order does not matter.
 */
#include "frames.h"
#include "monitorframes.h"

#include <QtTest>

// Expected frames are written out as hex text, the CRC appended by framed() with the
// program's own CRC function, which has its own test.

class tst_MonitorFrames : public QObject
{
    Q_OBJECT

private slots:
    void pollBlocksInOrder();
    void countBelongsToTheCode_data();
    void countBelongsToTheCode();
    void writeFrames_data();
    void writeFrames();
    void valuesThatDoNotFitSendNothing_data();
    void valuesThatDoNotFitSendNothing();
    void readSequenceFrames();
};

void tst_MonitorFrames::pollBlocksInOrder()
{
    // Each text is the device 01, function 03, the first register and the register count:
    // 010325dc0007 reads 7 registers from 0x25DC.
    const char *expected[] = {"010325dc0007", "010325e3000a", "010325ed0008", "010325f50004", "010325f9000a",
                              "010326040006", "0103260a0004", "0103260e0005", "010326140007", "010326220003",
                              "0103262c0006", "010320d30008", "010320db0008", "010320e70008", "010320ef0008"};
    const QStringList list = monitorPollList();
    // Must come before the loop: a failure returns here, so at(i) cannot run past a shorter list.
    QCOMPARE(list.size(), 15);
    for (int i = 0; i < 15; ++i)
        QCOMPARE(monitorReadFrame(list.at(i)), framed(expected[i]));
    QCOMPARE(monitorReadFrame(QLatin1String(FaultHistoryCode)), framed("01032352000a"));
}

void tst_MonitorFrames::countBelongsToTheCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("count");
    QTest::newRow("F00") << "Pn-F00" << 7;
    QTest::newRow("F56") << "Pn-F56" << 7;
    QTest::newRow("F80") << "Pn-F80" << 6;
    QTest::newRow("F17") << "Pn-F17" << 8;
    QTest::newRow("F46") << "Pn-F46" << 4;
    QTest::newRow("F50") << "Pn-F50" << 5;
    QTest::newRow("F70") << "Pn-F70" << 3;
    QTest::newRow("F07") << "Pn-F07" << 10;
    QTest::newRow("history") << "Pn-850" << 10;
    // A code without a count of its own falls back to 10, the same number that F07 and the history
    // code give.
    QTest::newRow("unlisted") << "Pn-123" << 10;
}

void tst_MonitorFrames::countBelongsToTheCode()
{
    QFETCH(QString, code);
    QFETCH(int, count);
    QCOMPARE(monitorRegisterCount(code), count);
}

void tst_MonitorFrames::writeFrames_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<QByteArray>("frame");
    // Streams the kind as int to match its column, so MonitorWrite needs no metatype declaration.
    auto row = [](const char *name, MonitorWrite kind, int first, int second, const char *hex) {
        QTest::newRow(name) << int(kind) << first << second << framed(hex);
    };
    // A source is written as all ones or all zeros, not as its index: 1 gives ffff and 0 gives
    // 0000.
    row("DI source PC", MonitorWrite::DISource, 1, 0, "0106e0c8ffff");
    row("DI source terminals", MonitorWrite::DISource, 0, 0, "0106e0c80000");
    row("DO source PC", MonitorWrite::DOSource, 1, 0, "0106e0c9ffff");
    // The row is added to the first function register, 0xE0D3 + 2 = 0xE0D5, and the number is sent
    // with its decimal digits as hex digits: 27 goes out as 0027, not 001b.
    row("DI3 function 27", MonitorWrite::DIFunction, 2, 27, "0106e0d50027");
    row("DI16 function 5", MonitorWrite::DIFunction, 15, 5, "0106e0e20005");
    row("DO1 function 12", MonitorWrite::DOFunction, 0, 12, "0106e0e70012");
    // Forcing masks go out as plain binary, one bit per line, so the full 16-bit range is valid.
    row("DI forcing", MonitorWrite::DIForcing, 0x0005, 0, "010620ca0005");
    row("DO forcing all", MonitorWrite::DOForcing, 0xFFFF, 0, "010620cbffff");
    row("control method", MonitorWrite::ControlMethod, 2, 0, "0106e0640002");
    // The register is 0xE000 plus the parameter number, here 300 = 0x12C. The value is again digit
    // by digit: 1121 becomes 1121.
    row("Pn-300", MonitorWrite::Pn300, 1121, 0, "0106e12c1121");
    // For LineEdit, first picks the field and second is the value, sent in binary. This field is
    // 32 bits wide, so it needs function 10 with 2 registers and 4 bytes, high word first: 70000 =
    // 0x00011170 goes out as 0001 1170.
    row("Pn-314 -1", MonitorWrite::LineEdit, 0, -1, "0110e13a000204ffffffff");
    row("Pn-314 70000", MonitorWrite::LineEdit, 0, 70000, "0110e13a00020400011170");
    row("Pn-304", MonitorWrite::LineEdit, 1, 10000, "0110e13000020400002710");
    row("Pn-312", MonitorWrite::LineEdit, 2, 0, "0110e13800020400000000");
    row("Pn-401 -2", MonitorWrite::LineEdit, 3, -2, "0110e191000204fffffffe");
    row("Pn-403", MonitorWrite::LineEdit, 4, 0xFFFF, "0106e193ffff");
    row("Pn-404", MonitorWrite::LineEdit, 5, 300, "0106e194012c");
    row("Pn-411", MonitorWrite::LineEdit, 6, 1, "0106e19b0001");
    // A signed 16-bit field in two's complement: 65536 - 300 = 65236 = 0xfed4.
    row("Pn-501 -300", MonitorWrite::LineEdit, 7, -300, "0106e1f5fed4");
    row("Pn-501 32767", MonitorWrite::LineEdit, 7, 32767, "0106e1f57fff");
    row("Pn-511", MonitorWrite::LineEdit, 8, 4000, "0106e1ff0fa0");
    row("Pn-512", MonitorWrite::LineEdit, 9, 10, "0106e200000a");
    row("Pn-400", MonitorWrite::OtherCombo, 0, 2, "0106e1900002");
    row("Pn-500", MonitorWrite::OtherCombo, 1, 1, "0106e1f40001");
    row("Pn-509", MonitorWrite::OtherCombo, 2, 0, "0106e1fd0000");
}

void tst_MonitorFrames::writeFrames()
{
    QFETCH(int, kind);
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(QByteArray, frame);
    const std::optional<QByteArray> built = monitorWriteFrame(MonitorWrite(kind), first, second);
    // Has to precede the dereference below: on an empty result QVERIFY returns from the test.
    QVERIFY(built);
    QCOMPARE(built->toHex(), frame.toHex());
}

void tst_MonitorFrames::valuesThatDoNotFitSendNothing_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    auto row = [](const char *name, MonitorWrite kind, int first, int second) {
        QTest::newRow(name) << int(kind) << first << second;
    };
    // A source has only the indexes 0 and 1; another one is refused instead of being treated as
    // on.
    row("source index 2", MonitorWrite::DISource, 2, 0);
    row("source index -1", MonitorWrite::DOSource, -1, 0);
    row("DI row 16", MonitorWrite::DIFunction, 16, 1);
    row("DO row -1", MonitorWrite::DOFunction, -1, 1);
    // Four decimal digits fill one register, so 9999 is the largest value that can be sent digit
    // by digit.
    row("function 10000", MonitorWrite::DIFunction, 0, 10000);
    row("function -1", MonitorWrite::DOFunction, 0, -1);
    row("forcing mask 0x10000", MonitorWrite::DIForcing, 0x10000, 0);
    row("forcing mask -1", MonitorWrite::DOForcing, -1, 0);
    row("control method 10000", MonitorWrite::ControlMethod, 10000, 0);
    row("Pn-300 -5", MonitorWrite::Pn300, -5, 0);
    // Whether a minus sign is allowed depends on the field, not on its width: fields 0 and 3
    // accept negative 32-bit values, this one does not.
    row("Pn-304 negative", MonitorWrite::LineEdit, 1, -1);
    row("Pn-312 negative", MonitorWrite::LineEdit, 2, -100);
    // Cut to 16 bits, 0x10000 would turn into a valid-looking 0, so it must be refused.
    row("Pn-403 0x10000", MonitorWrite::LineEdit, 4, 0x10000);
    row("Pn-404 negative", MonitorWrite::LineEdit, 5, -1);
    // The signed range ends at 32767; as 16 bits, 32768 is 0x8000 and would read back as -32768.
    row("Pn-501 32768", MonitorWrite::LineEdit, 7, 32768);
    row("Pn-501 -32769", MonitorWrite::LineEdit, 7, -32769);
    row("Pn-512 negative", MonitorWrite::LineEdit, 9, -3);
    row("field 10", MonitorWrite::LineEdit, 10, 1);
    row("field -1", MonitorWrite::LineEdit, -1, 1);
    row("other combo 3", MonitorWrite::OtherCombo, 3, 1);
    row("other combo value 10000", MonitorWrite::OtherCombo, 0, 10000);
}

void tst_MonitorFrames::valuesThatDoNotFitSendNothing()
{
    QFETCH(int, kind);
    QFETCH(int, first);
    QFETCH(int, second);
    QVERIFY(!monitorWriteFrame(MonitorWrite(kind), first, second));
}

void tst_MonitorFrames::readSequenceFrames()
{
    QCOMPARE(controlMethodReadFrame(), framed("010320640001"));
    QCOMPARE(faultResetFrame(), framed("010623200001"));
    // One list per control method, 0 to 2. The order is part of the contract, because a Modbus
    // read answer carries no register address and is matched to its setting by position. A count
    // of 2 marks the 32-bit settings, such as 0x213A, which is read here and written at 0xE13A.
    const QList<QList<const char *>> lists = {
        {"0103212C0001", "0103213A0002", "010321300002", "010321380002"},
        {"010321900001", "010321910002", "010321930001", "010321940001", "0103219B0001"},
        {"010321F40001", "010321F50001", "010321FD0001", "010321FF0001", "010322000001"},
    };
    for (int method = 0; method < 3; ++method) {
        QList<QByteArray> expected;
        for (const char *hex : lists.at(method))
            expected.append(framed(hex));
        QCOMPARE(methodReadFrames(method), expected);
    }
    // A method outside 0 to 2 gives an empty list, so a caller has nothing to send for it.
    QVERIFY(methodReadFrames(3).isEmpty());
    QVERIFY(methodReadFrames(-1).isEmpty());
}

QTEST_APPLESS_MAIN(tst_MonitorFrames)
#include "tst_monitorframes.moc"
