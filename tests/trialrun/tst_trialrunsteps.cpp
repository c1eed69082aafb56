/*
 * Drives the trial run window through a fake link and compares the exact frames it sends, the
 * values it shows and the message boxes it raises. Apart from the pure marker calculation, the
 * tests each build their own FakeLinkWindow, click buttons or edit table cells, and then read the
 * traffic from f.sent, with f.answeredAt telling how far the answers have come. Where the order
 * matters, a test turns answering off and hands over the answers one by one with f.answer(). The
 * global linkOpen is set before the window is built: when true, the window starts with its opening
 * reads and writes, and when false, the first frame comes from the first user action.
 */
#include "dialogrecorder.h"
#include "indicationlable.h"
#include "labelgrop.h"
#include "linkflags.h"
#include "trialrunfixture.h"
#include "trialrunframes.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QtTest>

namespace {

// Upper limit in milliseconds for the QTRY macros. They spin the event loop and go on as soon as
// the condition holds, so a passing run does not wait this long.
constexpr int Bound = 60000;
// Frames sent on opening with the link open: 30 reads, 6 initial writes and 5 jog reads, 41 in
// all. The slices taken with mid() below rely on this order.
constexpr int OpeningPhase = 30 + 6 + 5;

// Pn202 carries the servo state and the jog direction in one word: 0000 is off, 0001 on, 0101 on
// with forward pressed, 0201 on with rollback pressed.
QByteArray pn202(const char *word)
{
    return packParameterWrite("Pn202", word);
}

// The cast keeps the result an int whatever type the list's count() returns, since QCOMPARE wants
// the same type on both sides.
int countOf(const QList<QByteArray> &frames, const QByteArray &frame)
{
    return static_cast<int>(frames.count(frame));
}

QByteArray poll()
{
    return literalFrame(PositionPollFrame);
}

} // namespace

class tst_TrialRunSteps : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void servoOnPollsBackToBackAndServoOffStopsThem();
    void manyJogPressesKeepOnePollOnItsWay();
    void jogWordsFollowTheButtons();
    void jogEntriesGiveTheirFrameOrTheirMessage_data();
    void jogEntriesGiveTheirFrameOrTheirMessage();
    void jogValuesFromTheDriveAreNoEdits();
    void jogWriteAmidTheOpeningReadsShiftsNothing();
    void positionsMoveTheExtremesOutward_data();
    void positionsMoveTheExtremesOutward();
    void markerPlacement_data();
    void markerPlacement();
    void positionRunWritesTheLimitsAndMovesOn_data();
    void positionRunWritesTheLimitsAndMovesOn();
    void jogRunConfiguresTheDriveAgainAndGoesBack();

private:
    std::unique_ptr<DialogRecorder> boxes;
};

// Runs before each test function and each data row, so the message count starts at zero and no row
// inherits an open link from the one before.
void tst_TrialRunSteps::init()
{
    linkOpen = false;
    boxes = std::make_unique<DialogRecorder>();
}

// Also runs after a failed comparison, which leaves the test function early, so the global flag
// and the recorder do not leak into the next test.
void tst_TrialRunSteps::cleanup()
{
    boxes.reset();
    linkOpen = false;
}

void tst_TrialRunSteps::servoOnPollsBackToBackAndServoOffStopsThem()
{
    FakeLinkWindow f;
    f.button("Servo ON")->click();
    // Both frames must be there right after the click, before the event loop runs: the first poll
    // does not wait for the answer to the servo word.
    QCOMPARE(f.sent.mid(0, 2), (QList<QByteArray>{pn202("0001"), poll()}));
    QVERIFY(!f.button("Servo ON")->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(countOf(f.sent, poll()) >= 10, Bound);
    f.button("Servo OFF")->click();
    // Counted after the click, so the servo-off word is included and any later frame would be one
    // too many.
    const int sentAtOff = f.sent.size();
    QCOMPARE(f.sent.last(), pn202("0000"));
    QTRY_COMPARE_WITH_TIMEOUT(f.answeredAt.size(), f.sent.size(), Bound);
    // Only the poll that was on its way when the servo went off is answered; none follows.
    QCOMPARE(f.sent.size(), sentAtOff);
}

void tst_TrialRunSteps::manyJogPressesKeepOnePollOnItsWay()
{
    TrialRunTimes times = generousTrialRunTimes();
    // With no delay configured, a press that started a poll chain of its own would show up quickly
    // as overlapping polls.
    times.jogPollDelayMs = 0;
    FakeLinkWindow f(times);
    f.button("Servo ON")->click();
    QPushButton *forward = f.imageButton(0);
    for (int i = 0; i < 8; ++i) {
        // Emits the signals directly, without mouse events. Each pair sends two Pn202 words, so
        // eight rounds push 16 writes in among the polls.
        emit forward->pressed();
        emit forward->released();
    }
    QTRY_VERIFY_WITH_TIMEOUT(countOf(f.sent, poll()) >= 40, Bound);
    f.button("Servo OFF")->click();
    const int pollsAtOff = countOf(f.sent, poll());
    QTRY_COMPARE_WITH_TIMEOUT(f.answeredAt.size(), f.sent.size(), Bound);
    QCOMPARE(countOf(f.sent, poll()), pollsAtOff);
    // No poll leaves while another is unanswered (answers come in emission order, so the
    // unanswered frames are the last ones sent).
    for (int i = 0; i < f.sent.size(); ++i) {
        // unansweredAtSend.at(i) is the number of frames still open when frame i left, and these
        // are the ones just before it. With i = 7 and 3 open, frames 4, 5 and 6 are searched and
        // must hold no poll.
        if (f.sent.at(i) == poll())
            QCOMPARE(countOf(f.sent.mid(i - f.unansweredAtSend.at(i), f.unansweredAtSend.at(i)), poll()), 0);
    }
}

void tst_TrialRunSteps::jogWordsFollowTheButtons()
{
    FakeLinkWindow f;
    // Without answers the first poll stays open and no second one follows, so the whole list of
    // sent frames can be compared exactly.
    f.answering = false;
    f.button("Servo ON")->click();
    QPushButton *forward = f.imageButton(0);
    QPushButton *rollback = f.imageButton(1);
    QVERIFY(forward->isEnabled() && rollback->isEnabled());
    QVERIFY(forward->styleSheet().contains("foreward.png"));
    emit forward->pressed();
    QVERIFY(forward->styleSheet().contains("forewardPressed.png"));
    emit forward->released();
    emit rollback->pressed();
    emit rollback->released();
    QCOMPARE(f.sent, (QList<QByteArray>{pn202("0001"), poll(), pn202("0101"), pn202("0001"), pn202("0201"),
                                        pn202("0001")}));
    // Pins the packed bytes independently of the helper: 01 is the address, 06 the single register
    // write, 20ca the register (0x2000 + 202), 0001 the value, and the last two bytes are the CRC.
    QCOMPARE(QByteArray::fromHex("010620ca000163f4"), pn202("0001"));
    QCOMPARE(QByteArray::fromHex("010620ca01016264"), pn202("0101"));
}

// A row has either a frame or a message, and the empty one tells the test which outcome to expect.
// Row 0 takes one decimal and is sent in tenths, while the other rows take integers only.
void tst_TrialRunSteps::jogEntriesGiveTheirFrameOrTheirMessage_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("message");
    const QString inputError = "Paramter Value Input Error!";
    // 12.5 is sent as 125, which is 007d in the frame. fromHex() skips the space in the literal.
    QTest::newRow("one decimal") << 0 << "12.5" << QByteArray::fromHex("0106200700 7df3ea") << QString();
    QTest::newRow("speed without point") << 0 << "100" << jogWriteFrame(0, 1000) << QString();
    QTest::newRow("two decimals") << 0 << "12.55" << QByteArray() << inputError;
    QTest::newRow("exponent form") << 0 << "1e3" << QByteArray() << inputError;
    QTest::newRow("above the speed") << 0 << "6000.1" << QByteArray() << "Input value execteeds the range!\n \nMax:6000";
    QTest::newRow("signed") << 1 << "+5" << jogWriteFrame(1, 5) << QString();
    QTest::newRow("negative") << 1 << "-1" << QByteArray() << "Input value execteeds the range!\n \nMin:0";
    // 60000 fits an unsigned 16-bit register but not a signed one, so this row also guards against
    // a signed conversion.
    QTest::newRow("largest") << 2 << "60000" << jogWriteFrame(2, 60000) << QString();
    QTest::newRow("above the largest") << 2 << "60001" << QByteArray() << "Input value execteeds the range!\n \nMax:60000";
    QTest::newRow("point in an integer row") << 1 << "2.5" << QByteArray() << inputError;
    QTest::newRow("torque") << 3 << "300" << jogWriteFrame(3, 300) << QString();
    // An Arabic-Indic three counts as a digit in Unicode, yet only ASCII digits are accepted.
    QTest::newRow("other digits") << 3 << "٣" << QByteArray() << inputError;
}

void tst_TrialRunSteps::jogEntriesGiveTheirFrameOrTheirMessage()
{
    QFETCH(int, row);
    QFETCH(QString, entry);
    QFETCH(QByteArray, frame);
    QFETCH(QString, message);
    FakeLinkWindow f;
    QTableWidgetItem *cell = f.jogTable()->item(row, 3);
    cell->setText(entry);
    // Checked without running the event loop, so the window has to react within setText().
    QCOMPARE(f.sent, frame.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{frame});
    // A rejected entry is also cleared by the window. Exactly one message shows that this clearing
    // is not taken for another faulty edit.
    QCOMPARE(boxes->messages.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        const DialogRecorder::Message &box = boxes->messages.first();
        QCOMPARE(box.text, message);
        QVERIFY(box.title.isEmpty());
        QCOMPARE(box.icon, message.startsWith("Paramter") ? QMessageBox::Critical : QMessageBox::NoIcon);
        QVERIFY(!box.parent);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(box.defaultButton, QMessageBox::NoButton);
        QCOMPARE(cell->text(), QString());
    } else {
        QCOMPARE(cell->text(), entry);
    }
}

// Filling the table from read answers changes cells just as typing does. The window must tell the
// two apart, or it would write each value it has read straight back to the drive.
void tst_TrialRunSteps::jogValuesFromTheDriveAreNoEdits()
{
    linkOpen = true;
    FakeLinkWindow f;
    f.drive.registers.insert(0x2007, 1000);
    f.drive.registers.insert(0x200A, 150);
    QTRY_COMPARE_WITH_TIMEOUT(f.answeredAt.size(), OpeningPhase, Bound);
    QCOMPARE(f.jogTable()->item(3, 3)->text(), QString("150"));
    // Row n of the jog table belongs to register 0x2007 + n, so row 3 is 0x200A with its 150. The
    // frame looked for is the one an echoed edit would have sent.
    for (int row = 0; row < 4; ++row)
        QCOMPARE(countOf(f.sent, jogWriteFrame(row, f.drive.registers.value(0x2007 + row))), 0);
}

void tst_TrialRunSteps::jogWriteAmidTheOpeningReadsShiftsNothing()
{
    linkOpen = true;
    FakeLinkWindow f;
    // Holds the first opening read open, so that the edit below falls between a request and its
    // answer.
    f.answering = false;
    QTRY_COMPARE_WITH_TIMEOUT(f.sent.size(), 1, Bound);
    f.jogTable()->item(0, 3)->setText("12.5");
    QCOMPARE(f.sent.size(), 2);
    // The link answers in emission order: the read, then the write's echo.
    f.answering = true;
    f.answer(f.sent.at(0));
    f.answer(f.sent.at(1));
    QTRY_COMPARE_WITH_TIMEOUT(f.answeredAt.size(), OpeningPhase + 1, Bound);
    QList<QByteArray> windowFrames = f.sent;
    // Takes out the user's write at index 1. What remains must be the undisturbed opening
    // sequence, which shows that the write's echo was not taken for the answer to a read.
    windowFrames.removeAt(1);
    QCOMPARE(windowFrames.mid(0, 30), openingReadFrames());
    QCOMPARE(windowFrames.mid(30, 6), initialWriteFrames());
    QCOMPARE(f.jogTable()->item(0, 3)->text(), QString("12.5"));

    f.window->close();
    QTRY_VERIFY_WITH_TIMEOUT(f.window.isNull(), Bound);
    // Skips the 41 opening frames and the user's write. Closing then sends one write for each
    // opening read, to the same registers in the same order. Function code 0x10 is the write of
    // multiple registers.
    const QList<QByteArray> restores = f.sent.mid(OpeningPhase + 1);
    QCOMPARE(restores.size(), 30);
    for (int i = 0; i < 30; ++i) {
        QCOMPARE(requestRegister(restores.at(i)), requestRegister(openingReadFrames().at(i)));
        QVERIFY(hasValidCrc(restores.at(i)));
        QCOMPARE(restores.at(i).at(1), char(0x10));
    }
}

void tst_TrialRunSteps::positionsMoveTheExtremesOutward_data()
{
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<QStringList>("shown");      // forward, current, rollback after the last answer
    QTest::addColumn<QList<int>>("markerLimits"); // forward, rollback the marker used for it
    // Both extremes start at 0, and the marker is placed with the limits from before the current
    // reading. After the first answer of 100000 the label already shows 100000 while the marker
    // still used 0 and 0.
    QTest::newRow("forward") << QList<int>{100000} << QStringList{"100000", "100000", "0"} << QList<int>{0, 0};
    QTest::newRow("then back") << QList<int>{100000, -50000} << QStringList{"100000", "-50000", "-50000"}
                               << QList<int>{100000, 0};
    QTest::newRow("zero moves nothing") << QList<int>{100000, -50000, 0} << QStringList{"100000", "0", "-50000"}
                                        << QList<int>{100000, -50000};
    QTest::newRow("inside keeps the extremes") << QList<int>{300, -200, 100, -100}
                                               << QStringList{"300", "-100", "-200"} << QList<int>{300, -200};
}

void tst_TrialRunSteps::positionsMoveTheExtremesOutward()
{
    QFETCH(QList<int>, positions);
    QFETCH(QStringList, shown);
    QFETCH(QList<int>, markerLimits);
    FakeLinkWindow f;
    f.answering = false;
    f.button("Servo ON")->click();
    // Answers the servo word first. The last frame sent is then the open poll, and each answer to
    // it must bring exactly one new poll.
    f.answer(f.sent.at(0));
    for (int p : positions) {
        // A position is a signed 32-bit value spread over two registers, high word first. -50000
        // is 0xFFFF3CB0, so 0x25EB gets FFFF and 0x25EC gets 3CB0. Going through quint32 avoids
        // shifting a negative number.
        f.drive.registers.insert(0x25EB, static_cast<quint16>(static_cast<quint32>(p) >> 16));
        f.drive.registers.insert(0x25EC, static_cast<quint16>(p & 0xFFFF));
        const int before = f.sent.size();
        f.answer(f.sent.last());
        QCOMPARE(f.sent.size(), before + 1);
        QCOMPARE(f.sent.last(), poll());
    }
    const QList<LabelGrop *> groups = f.window->findChildren<LabelGrop *>();
    QCOMPARE((QStringList{groups.at(0)->valueLabel->text(), groups.at(1)->valueLabel->text(),
                          groups.at(2)->valueLabel->text()}),
             shown);
    const IndicationLable *marker = f.window->findChild<IndicationLable *>();
    QCOMPARE(marker->position, double(positions.last()));
    QCOMPARE((QList<int>{marker->forwardLimit, marker->rollbackLimit}), markerLimits);
    QCOMPARE(marker->range, double(std::abs(markerLimits.at(0)) + std::abs(markerLimits.at(1))));
}

// x falls as the position rises: at width 600 the forward limit lies at 5, the middle at 283 and
// the reverse limit at 561.
void tst_TrialRunSteps::markerPlacement_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("position");
    QTest::addColumn<int>("forward");
    QTest::addColumn<int>("rollback");
    QTest::addColumn<int>("x");
    QTest::newRow("middle") << 600 << 0.0 << 1000 << -1000 << 283;
    QTest::newRow("half forward") << 600 << 500.0 << 1000 << -1000 << 140;
    QTest::newRow("forward limit") << 600 << 1000.0 << 1000 << -1000 << 5;
    QTest::newRow("reverse limit") << 600 << -1000.0 << 1000 << -1000 << 561;
    // A range of 0 occurs before any movement has been read and cannot serve as a divisor, so the
    // marker stays in the middle whatever the position.
    QTest::newRow("range 0 stays centred") << 600 << 12345.0 << 0 << 0 << 283;
    // The centre follows the midpoint of the limits, not position 0: (300 - 100) / 2 = 100 gives
    // 183, half the width less 17, just as 283 is at width 600.
    QTest::newRow("midpoint of uneven limits") << 400 << 100.0 << 300 << -100 << 183;
    QTest::newRow("uneven limits") << 400 << 200.0 << 300 << -100 << 90;
}

void tst_TrialRunSteps::markerPlacement()
{
    QFETCH(int, width);
    QFETCH(double, position);
    QFETCH(int, forward);
    QFETCH(int, rollback);
    QFETCH(int, x);
    QCOMPARE(indicationMarkerX(width, position, std::abs(forward) + std::abs(rollback), forward, rollback), x);
}

void tst_TrialRunSteps::positionRunWritesTheLimitsAndMovesOn_data()
{
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<QByteArray>("limits");
    // Writes 4 registers (8 bytes) from 0x2332 on: the forward extreme, then the rollback extreme,
    // each high word first. Without a reading both are 0. In the next row 000186a0 is 100000 and
    // ffff3cb0 is -50000.
    QTest::newRow("no position read") << QList<int>{} << QByteArray::fromHex("0110233200040800000000000000 00755e");
    QTest::newRow("after both ways") << QList<int>{100000, -50000}
                                     << QByteArray::fromHex("011023320004080001 86a0ffff3cb0eab1");
}

void tst_TrialRunSteps::positionRunWritesTheLimitsAndMovesOn()
{
    QFETCH(QList<int>, positions);
    QFETCH(QByteArray, limits);
    FakeLinkWindow f;
    if (!positions.isEmpty()) {
        f.answering = false;
        f.button("Servo ON")->click();
        f.answer(f.sent.at(0));
        for (int p : positions) {
            f.drive.registers.insert(0x25EB, static_cast<quint16>(static_cast<quint32>(p) >> 16));
            f.drive.registers.insert(0x25EC, static_cast<quint16>(p & 0xFFFF));
            f.answer(f.sent.last());
        }
        // The registers still hold the last position, so this answer repeats it and moves neither
        // extreme.
        f.answer(f.sent.last());
        f.answering = true;
    }
    // Gives a jog cell some text so that the check for empty cells at the end means something. The
    // edit sends a frame of its own, which is why the count is taken afterwards.
    f.jogTable()->item(2, 3)->setText("100");
    const int before = f.sent.size();
    f.button("Position RUN")->click();
    QTRY_COMPARE_WITH_TIMEOUT(f.sent.size(), before + 3, Bound);
    QCOMPARE(f.sent.mid(before), (QList<QByteArray>{packParameterWrite("Pn011", "0000"), limits, pn202("0000")}));
    QVERIFY(!f.button("Position RUN")->isEnabled());
    QVERIFY(f.button("JOG RUN")->isEnabled());
    QVERIFY(f.operationTable()->isEnabled());
    for (QRadioButton *r : f.window->findChildren<QRadioButton *>())
        QVERIFY(r->isEnabled());
    QList<QGroupBox *> groups = f.window->findChildren<QGroupBox *>();
    // The first group box is locked here and freed again by JOG RUN, as the next test checks.
    QVERIFY(!groups.at(0)->isEnabled());
    QCOMPARE(groups.at(1)->styleSheet(), QString("color:gray"));
    QCOMPARE(groups.at(2)->styleSheet(), QString("color:black"));
    for (int row = 0; row < 4; ++row)
        QVERIFY(f.jogTable()->item(row, 3)->text().isEmpty());
}

void tst_TrialRunSteps::jogRunConfiguresTheDriveAgainAndGoesBack()
{
    FakeLinkWindow f;
    f.button("Position RUN")->click();
    // Lets the three frames of the position run be answered first, so the frames of the way back
    // start at index 3.
    QTRY_COMPARE_WITH_TIMEOUT(f.answeredAt.size(), 3, Bound);
    // This edit sends nothing, since the next frame expected is the servo-off word. The text is
    // there to show that JOG RUN clears the table.
    f.operationTable()->item(0, 3)->setText("10000");
    f.button("JOG RUN")->click();
    // 3 frames from the position run, 1 servo-off word, 6 initial writes and 5 jog reads make 15.
    // The 30 opening reads are not repeated.
    QTRY_COMPARE_WITH_TIMEOUT(f.sent.size(), 3 + 1 + 6 + 5, Bound);
    QCOMPARE(f.sent.at(3), pn202("0000"));
    QCOMPARE(f.sent.mid(4, 6), initialWriteFrames());
    QCOMPARE(f.sent.mid(10), jogReadFrames());
    QVERIFY(f.operationTable()->item(0, 3)->text().isEmpty());
    QVERIFY(f.button("Position RUN")->isEnabled());
    QVERIFY(!f.button("JOG RUN")->isEnabled());
    QVERIFY(f.button("Servo ON")->isEnabled());
    QVERIFY(!f.operationTable()->isEnabled());
    QVERIFY(f.window->findChildren<QGroupBox *>().at(0)->isEnabled());
}

// Supplies main() with the application object the widgets need. The class with Q_OBJECT is defined
// in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(tst_TrialRunSteps)
#include "tst_trialrunsteps.moc"
