/*
 * Checks, byte for byte, which frames the operation table, the run type choices and the position
 * buttons put on a fake link, and what the window shows meanwhile. A test lets the window come to
 * rest, notes the length of the list of sent frames, acts, and compares the frames from that mark
 * on. Setting `answering` to false holds the drive's answers back, so frames that leave at once
 * can be told from those that wait their turn, until `resume()` lets the exchange go on. Start
 * values go into the fake drive's registers before the run type is chosen, because the first
 * choice reads them.
 */
#include "dialogrecorder.h"
#include "linkflags.h"
#include "trialrunfixture.h"
#include "trialrunframes.h"

#include <QRadioButton>
#include <QtTest>

namespace {

constexpr int Bound = 60000;
// First of the two registers that hold the distance of a single move, written anew on each forward
// or rollback press.
constexpr quint16 MovingDistance = 0x213A;

// Takes the word as four hex digits. Here "0401" triggers a move, "0001" leaves only the servo on
// and "0000" switches it off.
QByteArray pn202(const char *word)
{
    return packParameterWrite("Pn202", word);
}

// The sign carries the direction: 10000 goes out as 0x00002710, -10000 as 0xFFFFD8F0.
QByteArray distanceFrame(qint32 distance)
{
    return operationWriteFrame(MovingDistance, 2, distance);
}

// Step 3 of a window on the fake link, with the steps' moves and choices answered.
struct StepThree : FakeLinkWindow
{
    // Waits until the frames of entering the step are answered. The move buttons stay disabled
    // before the limits' answer, and a frame still under way would land behind a test's mark.
    StepThree()
    {
        button("Position RUN")->click();
        waitUntilQuiet();
    }

    // Returns only once the choice's reads or writes are through, so a mark taken afterwards
    // counts nothing of them. A test that needs the window in the middle of a choice clicks the
    // radio button itself.
    void choose(const QString &runType)
    {
        radio(runType)->click();
        waitUntilQuiet();
    }

    // The position buttons: forward, run/pause, rollback.
    QPushButton *positionButton(int index) const { return imageButton(2 + index); }

    // `setText` makes the table report a changed item just as typing does, so this drives the
    // window's own check and write of the entry.
    void edit(int row, const QString &text) { operationTable()->item(row, 3)->setText(text); }
    QString shown(int row) const { return operationTable()->item(row, 3)->text(); }

    // High word first: -1000 is 0xFFFFFC18, so `reg` gets 0xFFFF and `reg + 1` gets 0xFC18. Both
    // registers have to be set, or the value read back mixes new and old halves.
    void setDriveValue32(quint16 reg, qint32 value)
    {
        drive.registers.insert(reg, static_cast<quint16>(static_cast<quint32>(value) >> 16));
        drive.registers.insert(reg + 1, static_cast<quint16>(value & 0xFFFF));
    }
};

// Gives one frame per listed row, in the order of the list, all with the same value. Callers leave
// out row 3, which a single run does not use, and rows whose cell is empty.
QList<QByteArray> onceTableFrames(const QList<int> &rows, double value)
{
    QList<QByteArray> frames;
    for (int row : rows)
        frames.append(onceRowFrame(row, value));
    return frames;
}

} // namespace

// Every test builds its own window, so only the link flag and the recorder need resetting between
// tests. QTest runs `init` and `cleanup` around each data row too, not just around each test
// function.
class tst_TrialRunOperation : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rowEditsWriteTheirRunType_data();
    void rowEditsWriteTheirRunType();
    void firstContinuousChoiceReadsThenCopiesSegmentOne();
    void refusedEntriesShowTheBoundAndEmptyTheCell_data();
    void refusedEntriesShowTheBoundAndEmptyTheCell();
    void laterChoicesWriteTheTableToTheirRegisters();
    void anEmptiedCellIsNotWritten();
    void pressesSendTheDistanceThenTheTrigger_data();
    void pressesSendTheDistanceThenTheTrigger();
    void aQuickReleaseWaitsForItsPress();
    void runAndPauseSendTheirWordsAndSwapTheName();
    void aPressDuringTheFirstReadLeavesItsDecodingAlone();
    void moveButtonsLookUnusableUntilTheLimitsAnswer_data();
    void moveButtonsLookUnusableUntilTheLimitsAnswer();

private:
    // Exists before the test's window and is released after it, as the window is a local of the
    // test. Messages raised at any time in the window's life are therefore recorded, and none
    // carry over to the next row.
    std::unique_ptr<DialogRecorder> boxes;
};

void tst_TrialRunOperation::init()
{
    // This flag lives outside the window and would otherwise keep the value the previous test
    // left.
    linkOpen = false;
    boxes = std::make_unique<DialogRecorder>();
}

void tst_TrialRunOperation::cleanup()
{
    boxes.reset();
}

void tst_TrialRunOperation::rowEditsWriteTheirRunType_data()
{
    QTest::addColumn<QString>("runType");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("entry");
    // `atOnce` holds the frames that leave while the drive is not answering, `frames` the whole
    // sequence after the answers. They differ where a second write waits for the answer to the
    // first.
    QTest::addColumn<QList<QByteArray>>("atOnce");
    QTest::addColumn<QList<QByteArray>>("frames");
    // Spelled out as bytes so that these rows do not lean on the frame helpers. In the first, 01
    // is the station, 10 the write function, 213a the register, 0002 the register count, 04 the
    // byte count and 00002710 the value 10000, followed by the checksum. In `onceSpeed`, 03e8 is
    // 1000, which is 100.0 in tenths.
    const QByteArray onceDistance = QByteArray::fromHex("0110213a00020400002710fea9");
    const QByteArray segmentOne = QByteArray::fromHex("011023ec000204000027106abf");
    const QByteArray segmentTwo = QByteArray::fromHex("011023f2000204ffffd8f0aa63");
    const QByteArray onceSpeed = QByteArray::fromHex("0110213c00010203e892d0");
    QTest::newRow("once distance, directly") << "Once" << 0 << "10000" << QList<QByteArray>{onceDistance}
                                             << QList<QByteArray>{onceDistance};
    QTest::newRow("continuous distance, queued") << "Continuous" << 0 << "10000" << QList<QByteArray>{segmentOne}
                                                 << QList<QByteArray>{segmentOne, segmentTwo};
    QTest::newRow("once tenths") << "Once" << 1 << "100.0" << QList<QByteArray>{onceSpeed}
                                 << QList<QByteArray>{onceSpeed};
    // Rows 4 to 6 have one register for both segments, unlike rows 0 to 3, so this edit has no
    // second frame to queue.
    const QList<QByteArray> protection{continuousRowFrames(4, 100)};
    QTest::newRow("continuous protection, once") << "Continuous" << 4 << "100" << protection << protection;
    // Without a run type it is not settled which registers the row belongs to: the entry stays in
    // the cell and nothing is sent.
    QTest::newRow("no run type yet") << QString() << 0 << "10000" << QList<QByteArray>{} << QList<QByteArray>{};
}

void tst_TrialRunOperation::rowEditsWriteTheirRunType()
{
    QFETCH(QString, runType);
    QFETCH(int, row);
    QFETCH(QString, entry);
    QFETCH(QList<QByteArray>, atOnce);
    QFETCH(QList<QByteArray>, frames);
    StepThree f;
    if (!runType.isEmpty())
        f.choose(runType);
    const int before = f.sent.size();
    // Must come before the edit. With answers flowing, the queued frame could follow at once and
    // the first comparison would no longer show the waiting.
    f.answering = false;
    f.edit(row, entry);
    QCOMPARE(f.sent.mid(before), atOnce);
    f.resume();
    QCOMPARE(f.sent.mid(before), frames);
    QCOMPARE(f.shown(row), entry);
    QVERIFY(boxes->messages.isEmpty());
}

// Each start value tests one decoding: 1234 and 15 are tenths and show as 123.4 and 1.5, 0xFFFF
// must read as 65535 and not as -1, and -1000 needs both words joined with their sign.
void tst_TrialRunOperation::firstContinuousChoiceReadsThenCopiesSegmentOne()
{
    StepThree f;
    f.setDriveValue32(0x23EC, 20000);
    f.drive.registers.insert(0x23EE, 1234);
    f.drive.registers.insert(0x23EF, 80);
    f.setDriveValue32(0x23F0, 250);
    f.drive.registers.insert(0x2322, 0xFFFF);
    f.drive.registers.insert(0x2329, 15);
    f.setDriveValue32(0x2327, -1000);
    const int before = f.sent.size();
    f.choose("Continuous");
    const QStringList expected{"20000", "123.4", "80", "250", "65535", "1.5", "-1000"};
    for (int row = 0; row < 7; ++row)
        QCOMPARE(f.shown(row), expected.at(row));
    // Nothing the reads filled in counts as an edit: no message, no frame of its own.
    QVERIFY(boxes->messages.isEmpty());
    // Segment two is the way back, so only the distance changes sign: 20000 becomes -20000, or
    // 0xFFFFB1E0. Speed, row 2 and wait are copied as they are. The literal has no checksum, which
    // `withCrc` appends.
    const QList<QByteArray> segmentTwo{DriveReplies::withCrc(QByteArray::fromHex("011023f2000204ffffb1e0")),
                                       sectionTwoFrame(1, 123.4), sectionTwoFrame(2, 80), sectionTwoFrame(3, 250)};
    QCOMPARE(f.sent.mid(before), continuousReadFrames() + segmentTwo);
}

void tst_TrialRunOperation::refusedEntriesShowTheBoundAndEmptyTheCell_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("message");
    // 2147483648 is one more than a qint32 can hold. The message gives the bound with six
    // significant digits, hence the exponent form.
    QTest::newRow("above a large maximum") << 0 << "2147483648"
                                           << "Input value execteeds the range!\n \nMax:2.14748e+09";
    QTest::newRow("below the minimum") << 4 << "49" << "Input value execteeds the range!\n \nMin:50";
    QTest::newRow("above a tenths maximum") << 5 << "3.1" << "Input value execteeds the range!\n \nMax:3";
    // 1.25 lies within the range, but the row takes tenths only, so the general input message
    // appears instead of a bound.
    QTest::newRow("two decimals") << 5 << "1.25" << "Paramter Value Input Error!";
}

// Emptying the cell is itself a change of the item. Exactly one message and no new frame show that
// the window does not treat it as a further entry.
void tst_TrialRunOperation::refusedEntriesShowTheBoundAndEmptyTheCell()
{
    QFETCH(int, row);
    QFETCH(QString, entry);
    QFETCH(QString, message);
    StepThree f;
    f.choose("Once");
    const int before = f.sent.size();
    f.edit(row, entry);
    QCOMPARE(boxes->messages.size(), 1);
    QCOMPARE(boxes->messages.first().text, message);
    QVERIFY(boxes->messages.first().title.isEmpty());
    QCOMPARE(f.shown(row), QString());
    QCOMPARE(f.sent.size(), before);
}

// Goes from Continuous to Once and back. Row 3 is blank and locked during Once, yet its 250 has to
// return afterwards. The other rows hold 0, read from registers that were never set.
void tst_TrialRunOperation::laterChoicesWriteTheTableToTheirRegisters()
{
    StepThree f;
    f.choose("Continuous");
    f.edit(3, "250");
    f.waitUntilQuiet();

    int before = f.sent.size();
    f.choose("Once");
    QCOMPARE(f.sent.mid(before), onceTableFrames({0, 1, 2, 4, 5, 6}, 0) + QList<QByteArray>{packParameterWrite("Pn300", "0001")});
    QCOMPARE(f.shown(3), QString());
    QVERIFY(!(f.operationTable()->item(3, 3)->flags() & Qt::ItemIsEditable));

    before = f.sent.size();
    f.choose("Continuous");
    QCOMPARE(f.shown(3), QString("250"));
    // Row 3 is sent twice: first by itself as its value returns to the cell, then again in its
    // place in the pass over the whole table.
    QList<QByteArray> expected = continuousRowFrames(3, 250);
    // The servo-off word leaves right after the first frame of the table.
    expected.insert(1, pn202("0000"));
    for (int row = 0; row < 7; ++row)
        expected += continuousRowFrames(row, row == 3 ? 250 : 0);
    expected += QList<QByteArray>{packParameterWrite("PnA00", "0001"), packParameterWrite("PnA01", "0002")};
    QCOMPARE(f.sent.mid(before), expected);
    // Two frames for row 3, one servo-off word, eleven for the table (rows 0 to 3 twice, rows 4 to
    // 6 once) and two closing parameters make 16. The plain count also guards against a helper
    // that returns too few frames.
    QCOMPARE(f.sent.size() - before, 2 + 1 + 11 + 2);
}

void tst_TrialRunOperation::anEmptiedCellIsNotWritten()
{
    StepThree f;
    // The start values differ from 0, so a refused cell that fell back to what was read would show
    // up as a frame with 7 or 100.
    f.setDriveValue32(MovingDistance, 7);
    f.drive.registers.insert(0x2322, 100);
    f.choose("Once");
    f.choose("Continuous");
    f.edit(0, "abc");
    f.edit(4, "49");
    QCOMPARE(boxes->messages.size(), 2);
    int before = f.sent.size();
    f.choose("Once");
    QCOMPARE(f.sent.mid(before), onceTableFrames({1, 2, 5, 6}, 0) + QList<QByteArray>{packParameterWrite("Pn300", "0001")});
    // An empty distance is a distance of 0.
    before = f.sent.size();
    emit f.positionButton(0)->pressed();
    emit f.positionButton(0)->released();
    f.waitUntilQuiet();
    QCOMPARE(f.sent.mid(before), (QList<QByteArray>{distanceFrame(0), pn202("0401"), pn202("0001")}));
}

// The repeated and mixed presses show that the sign is worked out from the cell each time. Were a
// stored distance negated instead, the second rollback would go forward.
void tst_TrialRunOperation::pressesSendTheDistanceThenTheTrigger_data()
{
    QTest::addColumn<QList<int>>("buttons"); // 0 forward, 2 rollback
    QTest::addColumn<QList<QByteArray>>("distances");
    const QByteArray forward = QByteArray::fromHex("0110213a00020400002710fea9");
    const QByteArray rollback = QByteArray::fromHex("0110213a000204ffffd8f0bef5");
    QTest::newRow("forward") << QList<int>{0} << QList<QByteArray>{forward};
    QTest::newRow("rollback") << QList<int>{2} << QList<QByteArray>{rollback};
    QTest::newRow("rollback twice") << QList<int>{2, 2} << QList<QByteArray>{rollback, rollback};
    QTest::newRow("rollback, then forward") << QList<int>{2, 0} << QList<QByteArray>{rollback, forward};
}

void tst_TrialRunOperation::pressesSendTheDistanceThenTheTrigger()
{
    QFETCH(QList<int>, buttons);
    QFETCH(QList<QByteArray>, distances);
    StepThree f;
    f.choose("Once");
    f.edit(0, "10000");
    f.waitUntilQuiet();
    const int before = f.sent.size();
    QList<QByteArray> expected;
    for (int i = 0; i < buttons.size(); ++i) {
        QPushButton *button = f.positionButton(buttons.at(i));
        emit button->pressed();
        // The signals are emitted by hand so that the state between press and release can be
        // checked: the other run type is locked just while the button is held.
        QVERIFY(!f.radio("Continuous")->isEnabled());
        QVERIFY(f.radio("Once")->isEnabled());
        emit button->released();
        QVERIFY(f.radio("Continuous")->isEnabled());
        f.waitUntilQuiet();
        expected += QList<QByteArray>{distances.at(i), pn202("0401"), pn202("0001")};
    }
    QCOMPARE(f.sent.mid(before), expected);
}

// With no answers coming, only the distance may be out. The trigger has to follow it, and the
// release word has to come last: if it overtook the trigger, the drive would be left with 0401
// after the button was let go.
void tst_TrialRunOperation::aQuickReleaseWaitsForItsPress()
{
    StepThree f;
    f.choose("Once");
    f.edit(0, "10000");
    f.waitUntilQuiet();
    const int before = f.sent.size();
    f.answering = false;
    emit f.positionButton(0)->pressed();
    emit f.positionButton(0)->released();
    QCOMPARE(f.sent.mid(before), QList<QByteArray>{distanceFrame(10000)});
    f.resume();
    QCOMPARE(f.sent.mid(before), (QList<QByteArray>{distanceFrame(10000), pn202("0401"), pn202("0001")}));
}

void tst_TrialRunOperation::runAndPauseSendTheirWordsAndSwapTheName()
{
    StepThree f;
    f.choose("Continuous");
    // Fetched by position because the object name changes with the state, so a lookup by "Run"
    // would fail while the motor runs.
    QPushButton *runPause = f.positionButton(1);
    QCOMPARE(runPause->objectName(), QString("Run"));
    QVERIFY(runPause->isEnabled());
    QVERIFY(!f.positionButton(0)->isEnabled() && !f.positionButton(2)->isEnabled());
    // Function 06 writes a single register: 0x212C gets 2 on either click, then 0x20CA gets 1 to
    // run or 0 to pause.
    const QByteArray cyclic = QByteArray::fromHex("0106212c0002c3fe");

    int before = f.sent.size();
    runPause->click();
    QCOMPARE(f.sent.mid(before), (QList<QByteArray>{cyclic, QByteArray::fromHex("010620ca000163f4")}));
    QCOMPARE(runPause->objectName(), QString("Pause"));
    QVERIFY(runPause->styleSheet().contains("pause.png"));
    QVERIFY(!f.radio("Once")->isEnabled());
    QVERIFY(!f.button("JOG RUN")->isEnabled());
    f.waitUntilQuiet();

    before = f.sent.size();
    runPause->click();
    QCOMPARE(f.sent.mid(before), (QList<QByteArray>{cyclic, QByteArray::fromHex("010620ca0000a234")}));
    QCOMPARE(runPause->objectName(), QString("Run"));
    QVERIFY(runPause->styleSheet().contains("run.png"));
    QVERIFY(f.radio("Once")->isEnabled());
    QVERIFY(f.button("JOG RUN")->isEnabled());
}

// The press falls into the read begun by the choice. Its three frames have to queue behind all the
// reads, and each answer must still reach its own row, which the distinct values in rows 4 and 6
// would reveal.
void tst_TrialRunOperation::aPressDuringTheFirstReadLeavesItsDecodingAlone()
{
    StepThree f;
    f.drive.registers.insert(0x2322, 150);
    f.setDriveValue32(0x2327, 30000);
    const int before = f.sent.size();
    f.answering = false;
    f.radio("Once")->click();
    emit f.positionButton(0)->pressed();
    emit f.positionButton(0)->released();
    f.resume();
    QCOMPARE(f.shown(4), QString("150"));
    QCOMPARE(f.shown(6), QString("30000"));
    QVERIFY(boxes->messages.isEmpty());
    QCOMPARE(f.sent.mid(before), (onceReadFrames() + QList<QByteArray>{distanceFrame(0), pn202("0401"), pn202("0001")}));

    // The read was completed, so the next choice writes the table instead of reading it.
    const int afterRead = f.sent.size();
    f.choose("Continuous");
    // Keeps the loop below from passing on an empty list.
    QVERIFY(f.sent.size() > afterRead);
    for (const QByteArray &frame : f.sent.mid(afterRead))
        QVERIFY(!isReadRequest(frame));
}

void tst_TrialRunOperation::moveButtonsLookUnusableUntilTheLimitsAnswer_data()
{
    // The images and enabled states of forward, run/pause and rollback.
    QTest::addColumn<QString>("runType");
    // The "Pressed" images double as the look of a disabled button. Once leaves run/pause in that
    // state, Continuous the two outer buttons.
    QTest::addColumn<QStringList>("ready");
    QTest::addColumn<QList<bool>>("enabled");
    QTest::newRow("Once") << "Once" << QStringList{"foreward.png", "runPressed.png", "rollback.png"}
                          << QList<bool>{true, false, true};
    QTest::newRow("Continuous") << "Continuous" << QStringList{"forewardPressed.png", "run.png", "rollbackPressed.png"}
                                << QList<bool>{false, true, false};
}

void tst_TrialRunOperation::moveButtonsLookUnusableUntilTheLimitsAnswer()
{
    QFETCH(QString, runType);
    QFETCH(QStringList, ready);
    QFETCH(QList<bool>, enabled);
    // Uses the plain window, since `StepThree` waits for the limits' answer in its constructor and
    // the state before that answer is what matters here.
    FakeLinkWindow f;
    f.answering = false;
    f.button("Position RUN")->click();
    f.radio(runType)->click();
    const auto shown = [&f] {
        QStringList images;
        QList<bool> usable;
        for (int i = 2; i <= 4; ++i) {
            // Cuts the file name out of the style sheet: what follows the last slash, up to the
            // closing bracket, so a url ending in "/run.png)" gives "run.png".
            images.append(f.imageButton(i)->styleSheet().section('/', -1).section(')', 0, 0));
            usable.append(f.imageButton(i)->isEnabled());
        }
        return qMakePair(images, usable);
    };
    // The run type is already chosen here, so only the outstanding answer keeps all three buttons
    // disabled.
    QCOMPARE(shown().first, (QStringList{"forewardPressed.png", "runPressed.png", "rollbackPressed.png"}));
    QCOMPARE(shown().second, (QList<bool>{false, false, false}));
    f.resume();
    QCOMPARE(shown().first, ready);
    QCOMPARE(shown().second, enabled);
}

QTEST_MAIN(tst_TrialRunOperation)
#include "tst_trialrunoperation.moc"
