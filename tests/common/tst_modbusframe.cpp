/*
 * Pins down the byte layout of the Modbus frames exchanged with a drive, from the checksum up to
 * the decoded value. The tests go from the CRC and the padding of value fields to whole requests,
 * then to matching a reply with its request, and last to taking the data and the number out of a
 * reply. Frames are written as hex text, either complete or passed to framed() without their
 * checksum. Most tests are table driven: Qt Test runs the _data() slot first and then calls its
 * namesake once per row. The tests share no state.
 */
#include "frames.h"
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
    void appendedCrcGoesLowByteFirst_data();
    void appendedCrcGoesLowByteFirst();
    void valueFieldIsRightAligned_data();
    void valueFieldIsRightAligned();
    void fixedFramesCarryTheirOwnCrc();
    void requestsHaveTheDriveLayout();
    void requestRegisterNeedsTheWholeField_data();
    void requestRegisterNeedsTheWholeField();
    void replyAnswersOnlyItsRequest_data();
    void replyAnswersOnlyItsRequest();
    void sameAnswerShapeIsAReplyBothCouldTake_data();
    void sameAnswerShapeIsAReplyBothCouldTake();
    void replyDataStaysInsideTheReply_data();
    void replyDataStaysInsideTheReply();
    void valueReadsTheDataBigEndian_data();
    void valueReadsTheDataBigEndian();
    void replyValueNeedsAWholeReadReply_data();
    void replyValueNeedsAWholeReadReply();
};

void tst_ModbusFrame::crcHasTheStandardCheckValues()
{
    // 0x4B37 is the published Modbus check value for the digits 1 to 9. An empty input leaves the
    // start value 0xFFFF untouched, which the rows on empty frames further down build on.
    QCOMPARE(crc16(QByteArray("123456789")), quint16(0x4B37));
    QCOMPARE(crc16(QByteArray()), quint16(0xFFFF));
    QCOMPARE(crc16(QByteArray::fromHex("010320600002")), quint16(0xD5CF));
}

void tst_ModbusFrame::calcCrc16ReadsHexText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("crc");

    // The text form gives the CRC in sending order, low byte first: crc16() returns 0xD5CF for
    // these bytes, and the text reads "CFD5".
    QTest::newRow("probe") << "010320600002" << "CFD5";
    QTest::newRow("scope stop") << "01140000000000000000" << "DEC2";
    QTest::newRow("empty") << "" << "FFFF";
    QTest::newRow("blanks only") << "   " << "FFFF";
    QTest::newRow("blanks between bytes") << "01 03 20 60 00 02" << "CFD5";
    QTest::newRow("leading blank") << " 010320600002" << "CFD5";
    QTest::newRow("odd digit count drops the last") << "0103206000025" << "CFD5";
    // The CRC is 0x0DFE here, so the second byte is below 0x10. Without padding the text would be
    // "FED", three characters; the size check in the test guards the same rule for the other rows.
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

    // These eight bytes carry no checksum. The other two frames add it as fa33 and as 33fa, and
    // only the order with the low byte first is valid.
    const QByteArray reply = QByteArray::fromHex("0103040000000000");
    const QByteArray good = QByteArray::fromHex("01030400000000fa33");
    const QByteArray swapped = QByteArray::fromHex("0103040000000033fa");

    QTest::newRow("good") << good << true;
    QTest::newRow("crc bytes swapped") << swapped << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("one byte") << QByteArray(1, '\x01') << false;
    // Two bytes are the shortest frame that can pass: nothing is left in front of the checksum,
    // and the CRC of nothing is 0xFFFF. A valid CRC alone therefore does not show that a frame
    // holds an address or a function code.
    QTest::newRow("crc of nothing") << QByteArray::fromHex("ffff") << true;
    QTest::newRow("probe") << QByteArray::fromHex(ProbeFrame) << true;
    // The last two data bytes, 0000, are taken for the checksum and do not match the CRC of the
    // six bytes before them.
    QTest::newRow("wrong data") << reply << false;
}

void tst_ModbusFrame::validCrcNeedsTheLowByteFirst()
{
    QFETCH(QByteArray, frame);
    QFETCH(bool, valid);
    QCOMPARE(hasValidCrc(frame), valid);
}

void tst_ModbusFrame::appendedCrcGoesLowByteFirst_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("frame");

    QTest::newRow("probe") << QByteArray::fromHex("010320600002") << QByteArray::fromHex(ProbeFrame);
    QTest::newRow("scope stop") << QByteArray::fromHex("01140000000000000000") << QByteArray::fromHex(ScopeStopFrame);
    QTest::newRow("single write") << QByteArray::fromHex("0106e0640020") << QByteArray::fromHex("0106e0640020fe0d");
    QTest::newRow("nothing") << QByteArray() << QByteArray::fromHex("ffff");
}

void tst_ModbusFrame::appendedCrcGoesLowByteFirst()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, frame);
    // appendCrc() changes its argument in place. QFETCH has made a local copy of the row's value,
    // so the table's data stays as it was.
    appendCrc(bytes);
    QCOMPARE(bytes.toHex(), frame.toHex());
}

void tst_ModbusFrame::valueFieldIsRightAligned_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QByteArray>("four");
    QTest::addColumn<QByteArray>("two");

    QTest::newRow("500") << QByteArray::fromHex("01f4") << QByteArray::fromHex("000001f4") << QByteArray::fromHex("01f4");
    // The field keeps the low bytes and drops the high ones. For a negative number the dropped
    // bytes are all ff, so the shorter field is still -2 in two's complement.
    QTest::newRow("-2 as 64-bit") << QByteArray::fromHex("fffffffffffffffe") << QByteArray::fromHex("fffffffe")
                                  << QByteArray::fromHex("fffe");
    // Dropping applies to any value that is too long: 0x123456 loses its top byte in a two-byte
    // field and becomes 0x3456. In the four-byte field it gains a zero byte on the left.
    QTest::newRow("three bytes") << QByteArray::fromHex("123456") << QByteArray::fromHex("00123456")
                                 << QByteArray::fromHex("3456");
    QTest::newRow("empty") << QByteArray() << QByteArray::fromHex("00000000") << QByteArray::fromHex("0000");
    // QByteArray::number(500, 16) gives "1f4", three digits. fromHex() pairs digits from the
    // right, so this decodes to 01 f4 and not to 1f 04.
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
    // A read is address 01, function 03, the register and the count, both high byte first, and
    // then the CRC: 01 03 2060 0002 cfd5.
    QCOMPARE(readRequest(0x2060, 2), QByteArray::fromHex(ProbeFrame));
    // The register count and the byte count both follow from the data: two bytes give 0001 and 02,
    // the four bytes in the next check give 0002 and 04. The literal is split in the middle of the
    // byte count 02; the compiler joins the halves before fromHex() sees them.
    QCOMPARE(writeRequest(0x2010, QByteArray::fromHex("1f40")), QByteArray::fromHex("0110201000010" "21f408cc2"));
    QCOMPARE(writeRequest(0xE130, QByteArray::fromHex("fffffffe")), QByteArray::fromHex("0110e130000204fffffffef4bb"));
    // Function 06 carries one word directly after the register, with neither a register count nor
    // a byte count.
    QCOMPARE(writeSingleRequest(0xE0D5, 0x0027), QByteArray::fromHex("0106e0d50027" "efe8"));
    QCOMPARE(writeSingleRequest(0xE1F5, 0xFED4), QByteArray::fromHex("0106e1f5fed4" "effb"));
}

void tst_ModbusFrame::requestRegisterNeedsTheWholeField_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("reg");

    QTest::newRow("read") << QByteArray::fromHex(ProbeFrame) << 0x2060;
    QTest::newRow("single write") << writeSingleRequest(0xE0D5, 0x0027) << 0xE0D5;
    QTest::newRow("multiple write") << writeRequest(0xE130, QByteArray::fromHex("fffffffe")) << 0xE130;
    // The register is bytes 2 and 3, high byte first, so four bytes are enough; no checksum is
    // asked for. With only three bytes the result is 0, not 0xE1 or 0xE100.
    QTest::newRow("the field and nothing after it") << QByteArray::fromHex("0103e130") << 0xE130;
    QTest::newRow("half a field") << QByteArray::fromHex("0103e1") << 0;
    QTest::newRow("empty") << QByteArray() << 0;
}

void tst_ModbusFrame::requestRegisterNeedsTheWholeField()
{
    QFETCH(QByteArray, request);
    QFETCH(int, reg);
    QCOMPARE(int(requestRegister(request)), reg);
}

void tst_ModbusFrame::replyAnswersOnlyItsRequest_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("answers");
    QTest::addColumn<bool>("exception");

    // A read reply names no register, only a byte count, so it is matched by size: one register
    // asked means two data bytes. A multiple write is answered by its register and count, a single
    // write by a copy of the whole request.
    const QByteArray readOne = framed("010320050001");
    const QByteArray readTwo = framed("010320050002");
    const QByteArray writeOne = framed("0110200500010201f4");
    const QByteArray writeTwo = framed("0110e13000020400000001");
    const QByteArray writeSingle = framed("0106e0640020");
    const QByteArray scopeSetup = QByteArray::fromHex("011410002007000000006d6e");

    QTest::newRow("read of one register") << readOne << framed("01030201f4") << true << false;
    QTest::newRow("read of two registers") << readTwo << framed("010304beef0102") << true << false;
    QTest::newRow("two registers for one asked") << readOne << framed("010304beef0102") << false << false;
    QTest::newRow("one register for two asked") << readTwo << framed("01030201f4") << false << false;
    // The byte count says 4 but only two data bytes follow. A reply must agree with its own length
    // as well as with the request.
    QTest::newRow("byte count the length does not bear out") << readOne << framed("0103040001") << false << false;
    QTest::newRow("write echo for a read") << readOne << framed("011020050001") << false << false;
    QTest::newRow("read exception") << readOne << framed("018302") << true << true;
    // An exception sets the top bit of the function code: 0x83 answers a read, 0x90 a multiple
    // write and 0x86 a single write. This frame is an exception, yet not one for a read, so the
    // two expected results differ.
    QTest::newRow("write exception for a read") << readOne << framed("019002") << false << true;
    QTest::newRow("echo of a one-register write") << writeOne << framed("011020050001") << true << false;
    QTest::newRow("echo of a two-register write") << writeTwo << framed("0110e1300002") << true << false;
    QTest::newRow("echo of another register") << writeOne << framed("011020060001") << false << false;
    QTest::newRow("echo of another count") << writeOne << framed("011020050002") << false << false;
    QTest::newRow("read reply for a write") << writeOne << framed("01030201f4") << false << false;
    QTest::newRow("write exception") << writeTwo << framed("019004") << true << true;
    QTest::newRow("echo of a single write") << writeSingle << writeSingle << true << false;
    QTest::newRow("single write echo of another value") << writeSingle << framed("0106e0640021") << false << false;
    QTest::newRow("single write exception") << writeSingle << framed("018603") << true << true;
    QTest::newRow("scope set-up gets no such reply") << scopeSetup << framed("01030201f4") << false << false;
    // FF FF passes the CRC check as the checksum of nothing, so the match also has to insist on a
    // minimum length.
    QTest::newRow("the two bytes FF FF") << readOne << QByteArray::fromHex("ffff") << false << false;
    QTest::newRow("empty reply") << readOne << QByteArray() << false << false;
    QTest::newRow("one byte") << readOne << QByteArray(1, '\x01') << false << false;
    QTest::newRow("no request") << QByteArray() << framed("01030201f4") << false << false;
    // Four bytes still hold the register but no longer the count, so the expected reply size
    // cannot be known and nothing matches.
    QTest::newRow("a request cut short") << readOne.left(4) << framed("01030201f4") << false << false;
}

void tst_ModbusFrame::replyAnswersOnlyItsRequest()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    QFETCH(bool, answers);
    QFETCH(bool, exception);
    QCOMPARE(replyAnswers(reply, request), answers);
    QCOMPARE(isExceptionReply(reply), exception);
}

void tst_ModbusFrame::sameAnswerShapeIsAReplyBothCouldTake_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("other");
    QTest::addColumn<bool>("same");

    const QByteArray readOne = framed("010320050001");
    // The registers differ, 0x2005 and 0x2100, but both replies hold two data bytes and no
    // register. A reply to one read could therefore be taken for the other's.
    QTest::newRow("reads of one register each") << readOne << framed("010321000001") << true;
    QTest::newRow("reads of one and two registers") << readOne << framed("010320050002") << false;
    QTest::newRow("a write and a read") << framed("0106e0640020") << readOne << false;
    QTest::newRow("the same single write") << framed("0106e0640020") << framed("0106e0640020") << true;
    // The echo of a single write contains the value, so 0x20 and 0x21 have different answers. A
    // multiple write is answered by register and count only, which is why the next row counts as
    // the same shape although the values differ.
    QTest::newRow("single writes of other values") << framed("0106e0640020") << framed("0106e0640021") << false;
    QTest::newRow("multiple writes of one register, other values")
        << framed("0110200500010201f4") << framed("0110200500010201f5") << true;
    // This request is not the same shape even as itself, in line with replyAnswers(), which
    // matches no read reply to it.
    QTest::newRow("the scope's set-up") << QByteArray::fromHex("011410002007000000006d6e")
                                        << QByteArray::fromHex("011410002007000000006d6e") << false;
    QTest::newRow("a request cut short") << readOne.left(5) << readOne << false;
}

void tst_ModbusFrame::sameAnswerShapeIsAReplyBothCouldTake()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, other);
    QFETCH(bool, same);
    QCOMPARE(sameAnswerShape(request, other), same);
    // The relation must hold both ways round, so each row is also checked with its arguments
    // swapped.
    QCOMPARE(sameAnswerShape(other, request), same);
}

void tst_ModbusFrame::replyDataStaysInsideTheReply_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArray>("data");

    QTest::newRow("one register") << framed("01030201f4") << QByteArray::fromHex("01f4");
    QTest::newRow("two registers") << framed("010304beef0102") << QByteArray::fromHex("beef0102");
    QTest::newRow("no data") << framed("010300") << QByteArray();
    // Data starts after the byte count at offset 3. The count claims 255 bytes, but the result is
    // cut where the checksum begins, leaving 01 f4.
    QTest::newRow("byte count past the end stops before the CRC") << framed("0103ff01f4") << QByteArray::fromHex("01f4");
    QTest::newRow("too short for any") << QByteArray::fromHex("0103") << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void tst_ModbusFrame::replyDataStaysInsideTheReply()
{
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, data);
    QCOMPARE(replyData(reply), data);
}

void tst_ModbusFrame::valueReadsTheDataBigEndian_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<quint64>("value");

    QTest::newRow("one register") << QByteArray::fromHex("01f4") << quint64(500);
    QTest::newRow("one byte") << QByteArray::fromHex("ff") << quint64(255);
    // The result is unsigned and not sign-extended: fffffc18 stays 0xFFFFFC18 in 64 bits. Whoever
    // wants -1000 has to narrow it to a signed 32-bit number first.
    QTest::newRow("two registers, high word first") << QByteArray::fromHex("fffffc18") << quint64(0xFFFFFC18);
    QTest::newRow("eight bytes") << QByteArray::fromHex("0102030405060708") << quint64(0x0102030405060708);
    // Nine bytes do not fit a quint64; the leading ff falls out at the top.
    QTest::newRow("more than eight: the last eight") << QByteArray::fromHex("ff0102030405060708")
                                                     << quint64(0x0102030405060708);
    QTest::newRow("none") << QByteArray() << quint64(0);
}

void tst_ModbusFrame::valueReadsTheDataBigEndian()
{
    QFETCH(QByteArray, data);
    QFETCH(quint64, value);
    QCOMPARE(bigEndianValue(data), value);
}

void tst_ModbusFrame::replyValueNeedsAWholeReadReply_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("readReply");
    QTest::addColumn<bool>("hasValue");
    QTest::addColumn<quint32>("value");

    QTest::newRow("one register") << framed("01030201f4") << true << true << quint32(500);
    QTest::newRow("two registers") << framed("010304fffffc18") << true << true << quint32(0xFFFFFC18);
    // A reply can be well formed and still have no value: zero data bytes, or the six in the next
    // row, which would not fit a quint32. The 0 in rows without a value is a filler and is not
    // compared.
    QTest::newRow("no data") << framed("010300") << true << false << quint32(0);
    QTest::newRow("more than two registers") << framed("010306000000000001") << true << false << quint32(0);
    QTest::newRow("byte count past the end") << framed("0103ff01f4") << false << false << quint32(0);
    // The count says 2 while four data bytes follow. The length must match exactly, so a surplus
    // is refused just like a shortage.
    QTest::newRow("frame past the byte count") << framed("01030200050000") << false << false << quint32(0);
    QTest::newRow("exception") << framed("018302") << false << false << quint32(0);
    QTest::newRow("write echo") << framed("011020050001") << false << false << quint32(0);
    QTest::newRow("too short for a byte count") << QByteArray::fromHex("0103") << false << false << quint32(0);
    QTest::newRow("empty") << QByteArray() << false << false << quint32(0);
}

void tst_ModbusFrame::replyValueNeedsAWholeReadReply()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, readReply);
    QFETCH(bool, hasValue);
    QFETCH(quint32, value);
    QCOMPARE(isReadReply(reply), readReply);
    const std::optional<quint32> read = replyValue(reply);
    QCOMPARE(read.has_value(), hasValue);
    // Reading an empty optional is undefined behaviour. QCOMPARE leaves the function on a
    // mismatch, so when hasValue is true here the optional is known to be filled.
    if (hasValue)
        QCOMPARE(*read, value);
}

// Runs the slots without creating an application object. The .moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(tst_ModbusFrame)
#include "tst_modbusframe.moc"
