/*
 * Checks the functions that build the trial run's Modbus frames and turn answers into cell texts
 * and numbers. They are called directly, without an engine or a drive, and most tests feed them
 * rows from a matching _data slot. Expected frames are written out in hex, either complete with
 * their CRC or passed to framed() without one. Builders are compared byte for byte, and decoders
 * must also report when an answer gives no value. No test keeps state for another, so the order in
 * which they run does not matter.
 */
#include "frames.h"
#include "modbusframe.h"
#include "trialrunframes.h"

#include <QtTest>

#include <limits>

namespace {

// For frames spelled out in full, CRC included, so that the expected bytes do not depend on the
// checksum code under test.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

} // namespace

// Qt Test pairs a slot with the one of the same name ending in _data and runs it once per row, so
// the two names must stay in step.
class tst_TrialRunFrames : public QObject
{
    Q_OBJECT

private slots:
    void parameterWritesGoToTheWorkingRegister_data();
    void parameterWritesGoToTheWorkingRegister();
    void inputWordsGoToPn202_data();
    void inputWordsGoToPn202();
    void shownInputsGiveEveryWord_data();
    void shownInputsGiveEveryWord();
    void everyLiteralFrameCarriesItsCrc();
    void openingReadsCoverTheThirtyParameters();
    void restoreFrameWritesTheReadDataBack_data();
    void restoreFrameWritesTheReadDataBack();
    void waitTimeAboveTheSignedRangeIsZero_data();
    void waitTimeAboveTheSignedRangeIsZero();
    void jogCellsShowTheDisplayUnit_data();
    void jogCellsShowTheDisplayUnit();
    void operationRowsReachTheirRegisters_data();
    void operationRowsReachTheirRegisters();
    void operationValuesStayThirtyTwoBit_data();
    void operationValuesStayThirtyTwoBit();
    void singleMovesGoTheirWay_data();
    void singleMovesGoTheirWay();
    void stepThreeStartsWithJogControlOffAndTheLimits();
    void operationCellsFromAnswers_data();
    void operationCellsFromAnswers();
};

// The register is 0x2000 plus the parameter number: Pn202 gives 0x2000 + 202 = 0x20CA, and Pn300
// gives 0x212C. The digit after Pn counts hundreds in hex, so PnA00 is number 1000 and lands on
// 0x23E8.
void tst_TrialRunFrames::parameterWritesGoToTheWorkingRegister_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("frame");
    // Read as address 01, function 06, register 20ca, value 0001 and the CRC, low byte first.
    QTest::newRow("Pn202 servo on") << "Pn202" << "0001" << hex("010620ca000163f4");
    QTest::newRow("Pn202 forward jog") << "Pn202" << "0101" << hex("010620ca01016264");
    QTest::newRow("Pn202 trigger") << "Pn202" << "0401" << hex("010620ca04016134");
    QTest::newRow("Pn202 off") << "Pn202" << "0000" << hex("010620ca0000a234");
    QTest::newRow("Pn300 cyclic") << "Pn300" << "0002" << hex("0106212c0002c3fe");
    QTest::newRow("PnA00 group A") << "PnA00" << "0001" << framed("010623e80001");
    QTest::newRow("Pn011 group 0") << "Pn011" << "0001" << framed("0106200b0001");
}

void tst_TrialRunFrames::parameterWritesGoToTheWorkingRegister()
{
    QFETCH(QString, code);
    QFETCH(QString, value);
    QFETCH(QByteArray, frame);
    // Compared as hex text, so that a failure prints readable frames.
    QCOMPARE(packParameterWrite(code, value).toHex(), frame.toHex());
}

// The lowest bit keeps the servo on and the high byte carries the motion: 01 for forward jog, 02
// for reverse and 04 for the trigger. Every motion word therefore has the servo bit set as well.
void tst_TrialRunFrames::inputWordsGoToPn202_data()
{
    QTest::addColumn<int>("word");
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("off") << int(InputWord::Off) << hex("010620ca0000a234");
    QTest::newRow("servo on") << int(InputWord::ServoOn) << hex("010620ca000163f4");
    QTest::newRow("forward jog") << int(InputWord::ForwardJog) << hex("010620ca01016264");
    QTest::newRow("reverse jog") << int(InputWord::ReverseJog) << framed("010620ca0201");
    QTest::newRow("trigger") << int(InputWord::PositionTrigger) << hex("010620ca04016134");
}

void tst_TrialRunFrames::inputWordsGoToPn202()
{
    QFETCH(int, word);
    QFETCH(QByteArray, frame);
    QCOMPARE(inputWordFrame(static_cast<quint16>(word)).toHex(), frame.toHex());
}

void tst_TrialRunFrames::shownInputsGiveEveryWord_data()
{
    // Steps: "on", "off" (the servo), "press <f|r|t>", "release <f|r|t>" (forward or reverse
    // jog, the position trigger); the word after each, and whether each release let go.
    QTest::addColumn<QStringList>("steps");
    // One word per step, including releases that change nothing; the list after it has an entry
    // for release steps alone.
    QTest::addColumn<QList<int>>("words");
    QTest::addColumn<QList<bool>>("released");
    QTest::newRow("servo on, a jog held and let go")
        << QStringList{"on", "press f", "release f", "press r", "release r"}
        << QList<int>{0x0001, 0x0101, 0x0001, 0x0201, 0x0001} << QList<bool>{true, true};
    // Switching the servo off also drops the held arrow, so the later release returns false and
    // the word stays 0. Were the arrow still held, letting go of it would bring back 0x0001 and
    // switch the servo on.
    QTest::newRow("a release after Servo OFF lets go of nothing")
        << QStringList{"on", "press f", "off", "release f"} << QList<int>{0x0001, 0x0101, 0x0000, 0x0000}
        << QList<bool>{false};
    // A release counts only for the input that is held: letting go of reverse while forward is
    // held returns false and leaves 0x0101.
    QTest::newRow("a release of an arrow never pressed") << QStringList{"on", "release f", "press f", "release r"}
                                                         << QList<int>{0x0001, 0x0001, 0x0101, 0x0101}
                                                         << QList<bool>{false, false};
    // The press sets the servo bit itself, even after "off", and the release clears just the
    // trigger: 0x0401 becomes 0x0001.
    QTest::newRow("a position move and its release keep the servo on")
        << QStringList{"off", "press t", "release t", "off"} << QList<int>{0x0000, 0x0401, 0x0001, 0x0000}
        << QList<bool>{true};
}

void tst_TrialRunFrames::shownInputsGiveEveryWord()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, words);
    QFETCH(QList<bool>, released);
    // Goes by the step's last letter; any letter other than f or r stands for the position
    // trigger.
    const auto held = [](const QString &step) {
        const QChar which = step.back();
        return which == QLatin1Char('f') ? ShownInputs::Held::ForwardJog
             : which == QLatin1Char('r') ? ShownInputs::Held::ReverseJog
                                         : ShownInputs::Held::PositionTrigger;
    };
    ShownInputs inputs;
    QList<bool> lets;
    for (int i = 0; i < steps.size(); ++i) {
        const QString &step = steps.at(i);
        // Matched in full, so any step that is neither one of these nor a press falls through to
        // the release branch. A misspelt step would be taken for a release.
        if (step == QLatin1String("on") || step == QLatin1String("off"))
            inputs.switchServo(step == QLatin1String("on"));
        else if (step.startsWith(QLatin1String("press")))
            inputs.press(held(step));
        else
            lets.append(inputs.release(held(step)));
        // Checked after every step, so a wrong word in the middle is caught even if a later step
        // puts it right. The words list must be as long as the steps list.
        QCOMPARE(int(inputs.word()), words.at(i));
    }
    QCOMPARE(lets, released);
}

// These frames are stored as finished bytes with their checksum, so an edit to one of them that
// leaves the CRC behind fails here.
void tst_TrialRunFrames::everyLiteralFrameCarriesItsCrc()
{
    const QList<QByteArray> frames = openingReadFrames() + initialWriteFrames() + jogReadFrames()
        + onceReadFrames() + continuousReadFrames();
    for (const QByteArray &frame : frames)
        QVERIFY2(hasValidCrc(frame), frame.toHex().constData());
    QVERIFY(hasValidCrc(literalFrame(PositionPollFrame)));
}

void tst_TrialRunFrames::openingReadsCoverTheThirtyParameters()
{
    const QList<QByteArray> reads = openingReadFrames();
    QCOMPARE(reads.size(), 30);
    // Pn202, the input word, is the first register read.
    QCOMPARE(requestRegister(reads.first()), TrialRunRegister::Pn202);
    int registers = 0;
    QSet<quint16> seen;
    for (const QByteArray &read : reads) {
        QVERIFY(isReadRequest(read));
        seen.insert(requestRegister(read));
        // Byte 5 is the low byte of the register count, after the address, function code, two
        // register bytes and the count's high byte.
        registers += static_cast<quint8>(read.at(5));
    }
    // A set drops duplicates, so 30 entries mean that no register is asked for twice.
    QCOMPARE(seen.size(), 30);
    // Eight of them are 32-bit values.
    QCOMPARE(registers, 38);
    QCOMPARE(initialWriteFrames().size(), 6);
    // Writes one register, 0x2064, with two data bytes of zero.
    QCOMPARE(initialWriteFrames().last().toHex(), QByteArray("0110206400010200008fb6"));
}

// The data bytes of a read answer are copied into a write of the same register, and the register
// count is half the byte count: 4 bytes give 2 registers. An answer that isn't a well-formed read
// reply gives an empty frame, so nothing damaged is written back.
void tst_TrialRunFrames::restoreFrameWritesTheReadDataBack_data()
{
    QTest::addColumn<int>("reg");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("frame");
    // The value is 100000, or 0x000186a0. The answer ends in ffff, which is not its CRC, yet a
    // frame is expected: the checksum is not examined at this point.
    QTest::newRow("two registers") << 0x213A << hex("010304000186a0ffff") << hex("0110213a000204000186a0d74d");
    QTest::newRow("one register") << 0x20CA << framed("0103020005") << framed("011020ca0001020005");
    QTest::newRow("exception") << 0x20CA << framed("018302") << QByteArray();
    // Announces 32 data bytes but carries one; the next row has the opposite mismatch, with four
    // bytes where two are announced.
    QTest::newRow("count beyond the frame") << 0x20CA << framed("01032000") << QByteArray();
    QTest::newRow("frame beyond the count") << 0x20CA << framed("01030200050000") << QByteArray();
    QTest::newRow("no data") << 0x20CA << framed("010300") << QByteArray();
    QTest::newRow("odd byte count") << 0x20CA << framed("01030105") << QByteArray();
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

// The drive's value is an unsigned 32-bit number while the result is an int. 0x7fffffff still
// fits; 0x80000000 does not and becomes 0, which counts as decoded. An exception gives no value at
// all, so callers can tell the two apart.
void tst_TrialRunFrames::waitTimeAboveTheSignedRangeIsZero_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("waitTime");
    QTest::addColumn<bool>("decoded");
    // 0x0036ee80 is 3600000, an hour in milliseconds.
    QTest::newRow("an hour") << framed("0103040036ee80") << 3600000 << true;
    QTest::newRow("largest") << framed("010304" "7fffffff") << 2147483647 << true;
    QTest::newRow("above") << framed("010304" "80000000") << 0 << true;
    QTest::newRow("exception") << framed("018304") << 0 << false;
}

void tst_TrialRunFrames::waitTimeAboveTheSignedRangeIsZero()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, waitTime);
    QFETCH(bool, decoded);
    const std::optional<int> value = waitTimeFromReply(answer);
    QCOMPARE(value.has_value(), decoded);
    // The optional is read only when a value is expected, as dereferencing an empty one is
    // undefined.
    if (decoded)
        QCOMPARE(*value, waitTime);
}

// Speed is held in tenths and shown with one decimal, so 0x007d = 125 becomes "12.5". The other
// rows are whole unsigned numbers: 0xffff shows as 65535, not -1. A row of -1 means that no cell
// is expected.
void tst_TrialRunFrames::jogCellsShowTheDisplayUnit_data()
{
    QTest::addColumn<int>("reg");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::newRow("speed in tenths") << 0x2007 << framed("01030203e8") << 0 << "100.0";
    QTest::newRow("speed 12.5") << 0x2007 << framed("010302007d") << 0 << "12.5";
    QTest::newRow("acceleration") << 0x2008 << framed("010302ea60") << 1 << "60000";
    QTest::newRow("deceleration unsigned") << 0x2009 << framed("010302ffff") << 2 << "65535";
    QTest::newRow("torque") << 0x200A << framed("010302012c") << 3 << "300";
    QTest::newRow("position is no jog value") << 0x25EB << framed("01030400000064") << -1 << QString();
    QTest::newRow("exception") << 0x2007 << framed("018302") << -1 << QString();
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

// The once and continuous tables write the same row to different registers. Each row gives the
// expected frames in sending order, and an empty list stands for a row that has nothing to write.
void tst_TrialRunFrames::operationRowsReachTheirRegisters_data()
{
    QTest::addColumn<bool>("continuous");
    QTest::addColumn<int>("row");
    QTest::addColumn<double>("value");
    QTest::addColumn<QList<QByteArray>>("frames");
    // 10000 is 0x2710, sent as two registers with the high word first.
    QTest::newRow("once distance") << false << 0 << 10000.0 << QList<QByteArray>{hex("0110213a00020400002710fea9")};
    // One cell fills both segments, and the second runs back: 0x23EC gets 10000 and 0x23F2, six
    // registers on, gets -10000, or ffffd8f0.
    QTest::newRow("continuous distance, then negated")
        << true << 0 << 10000.0
        << QList<QByteArray>{hex("011023ec000204000027106abf"), hex("011023f2000204ffffd8f0aa63")};
    QTest::newRow("once speed in tenths") << false << 1 << 100.0 << QList<QByteArray>{hex("0110213c00010203e892d0")};
    // 0.25 is 2.5 tenths and becomes 3, while -0.25 becomes -2, or fffe: a half goes upwards for
    // either sign.
    QTest::newRow("tenths half up") << false << 1 << 0.25 << QList<QByteArray>{framed("0110213c0001020003")};
    QTest::newRow("negative tenths truncated") << false << 1 << -0.25 << QList<QByteArray>{framed("0110213c000102fffe")};
    QTest::newRow("once has no wait") << false << 3 << 250.0 << QList<QByteArray>{};
    // Here both segments get the same value, unlike the distance, which changes sign in the
    // second.
    QTest::newRow("continuous wait, both segments")
        << true << 3 << 250.0
        << QList<QByteArray>{framed("011023f00002040000" "00fa"), framed("011023f60002040000" "00fa")};
    QTest::newRow("protection row written once") << true << 4 << 100.0 << QList<QByteArray>{framed("0110232200010200" "64")};
    // 13107200 is 0x00c80000, too large for one register.
    QTest::newRow("two-register threshold") << false << 6 << 13107200.0
                                            << QList<QByteArray>{framed("01102327000204" "00c80000")};
    QTest::newRow("no such row") << true << 7 << 1.0 << QList<QByteArray>{};
}

void tst_TrialRunFrames::operationRowsReachTheirRegisters()
{
    QFETCH(bool, continuous);
    QFETCH(int, row);
    QFETCH(double, value);
    QFETCH(QList<QByteArray>, frames);
    QList<QByteArray> built;
    if (continuous) {
        // The continuous builder returns a list because a row can need two frames. The once
        // builder returns a single frame, empty when the row has none, so it is wrapped in a list
        // to compare both in the same way.
        built = continuousRowFrames(row, value);
    } else if (!onceRowFrame(row, value).isEmpty()) {
        built.append(onceRowFrame(row, value));
    }
    QCOMPARE(built, frames);
}

// Converting a double outside the int range is undefined in C++, so values are clamped to the
// nearest limit first: 1e12 becomes 2147483647. A value that is not a number becomes 0.
void tst_TrialRunFrames::operationValuesStayThirtyTwoBit_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<int>("driveValue");
    constexpr int Largest = std::numeric_limits<int>::max();
    constexpr int Smallest = std::numeric_limits<int>::min();
    QTest::newRow("whole truncates") << -2.9 << int(OperationEncoding::Whole) << -2;
    QTest::newRow("above the range") << 1e12 << int(OperationEncoding::Whole) << Largest;
    QTest::newRow("below the range") << -1e12 << int(OperationEncoding::Tenths) << Smallest;
    // The negated value would be 2147483648, one more than an int can hold, so it ends at the
    // largest int.
    QTest::newRow("negating the smallest") << double(Smallest) << int(OperationEncoding::Negated) << Largest;
    QTest::newRow("no number") << std::numeric_limits<double>::quiet_NaN() << int(OperationEncoding::Whole) << 0;
}

void tst_TrialRunFrames::operationValuesStayThirtyTwoBit()
{
    QFETCH(double, value);
    QFETCH(int, encoding);
    QFETCH(int, driveValue);
    QCOMPARE(operationDriveValue(value, static_cast<OperationEncoding>(encoding)), driveValue);
}

// The sign the user typed doesn't matter: forward takes the distance as positive and rollback as
// negative, so both 10000 and -10000 give the same pair.
void tst_TrialRunFrames::singleMovesGoTheirWay_data()
{
    QTest::addColumn<int>("distance");
    QTest::addColumn<int>("forward");
    QTest::addColumn<int>("rollback");
    constexpr int Largest = std::numeric_limits<int>::max();
    constexpr int Smallest = std::numeric_limits<int>::min();
    QTest::newRow("positive") << 10000 << 10000 << -10000;
    QTest::newRow("negative") << -10000 << 10000 << -10000;
    QTest::newRow("zero") << 0 << 0 << 0;
    // The magnitude of the smallest int does not fit an int, so forward stops at the largest one,
    // while rollback can keep the value as it is.
    QTest::newRow("smallest") << Smallest << Largest << Smallest;
}

void tst_TrialRunFrames::singleMovesGoTheirWay()
{
    QFETCH(int, distance);
    QFETCH(int, forward);
    QFETCH(int, rollback);
    QCOMPARE(forwardDistance(distance), forward);
    QCOMPARE(rollbackDistance(distance), rollback);
}

void tst_TrialRunFrames::stepThreeStartsWithJogControlOffAndTheLimits()
{
    // The two limits travel in one write of four registers from 0x2332: 99999 is 0x0001869f and -5
    // is 0xfffffffb. The input word is written as 0 last.
    const QList<QByteArray> entry{framed("0106200b0000"), framed("011023320004080001869ffffffffb"),
                                  hex("010620ca0000a234")};
    QCOMPARE(operationEntryFrames(99999, -5), entry);
    // The distance goes before the trigger, so that the move starts with the new distance and not
    // with the one from before.
    const QList<QByteArray> move{framed("0110213a000204ffffd8f0"), hex("010620ca04016134")};
    QCOMPARE(positionMoveFrames(-10000), move);
}

// The width decides the sign: 0xfffffc18 over two registers is -1000, while 0xffff in a single
// register is 65535. Rows in tenths get one decimal, so 0x04d2 = 1234 shows as "123.4".
void tst_TrialRunFrames::operationCellsFromAnswers_data()
{
    QTest::addColumn<bool>("continuous");
    QTest::addColumn<int>("reg");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("text");
    QTest::newRow("tenths") << false << 0x213C << framed("01030204d2") << 1 << "123.4";
    QTest::newRow("signed two registers") << false << 0x2327 << framed("010304fffffc18") << 6 << "-1000";
    QTest::newRow("unsigned one register") << false << 0x2322 << framed("010302ffff") << 4 << "65535";
    QTest::newRow("segment 1 wait") << true << 0x23F0 << framed("010304000000fa") << 3 << "250";
    QTest::newRow("segment 1 threshold in tenths") << true << 0x2329 << framed("010302000c") << 5 << "1.2";
    // The same answer as the segment 1 wait above, but the once table has no cell for that
    // register.
    QTest::newRow("not a once register") << false << 0x23F0 << framed("010304000000fa") << -1 << QString();
    QTest::newRow("exception") << false << 0x213A << framed("018302") << -1 << QString();
    QTest::newRow("count beyond the frame") << true << 0x23EC << framed("0103080000") << -1 << QString();
    // Six data bytes agree with the byte count, yet they exceed the two registers that a cell can
    // hold.
    QTest::newRow("more than 32 bits") << true << 0x23EC << framed("010306000000000001") << -1 << QString();
}

void tst_TrialRunFrames::operationCellsFromAnswers()
{
    QFETCH(bool, continuous);
    QFETCH(int, reg);
    QFETCH(QByteArray, answer);
    QFETCH(int, row);
    QFETCH(QString, text);
    const std::optional<OperationCell> cell = continuous ? continuousCellFromReply(static_cast<quint16>(reg), answer)
                                                         : onceCellFromReply(static_cast<quint16>(reg), answer);
    // Checked first, so that an answer decoded by mistake fails even where no cell is expected.
    QCOMPARE(cell.has_value(), row >= 0);
    if (cell) {
        QCOMPARE(cell->row, row);
        QCOMPARE(cell->text, text);
    }
}

// No application object is created: the functions under test need no event loop.
QTEST_APPLESS_MAIN(tst_TrialRunFrames)
#include "tst_trialrunframes.moc"
