/*
 * Runs the trial run window against a fake link and checks which frames it sends, in what order,
 * and which boxes it raises. The flag linkOpen lets the window start; it then sends the opening
 * reads, the initial writes and the jog reads, and a later close sends the write-back. Frames are
 * judged by their index in the fake link's sent list, so many tests first wait until the whole
 * opening phase is answered. Turning answering off holds a frame on its way, which lets a test act
 * in the middle of an exchange. Two tests build the window without the fake link and feed it by
 * hand.
 */
#include "dialogrecorder.h"
#include "linkflags.h"
#include "trialrunfixture.h"
#include "trialrunframes.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QtTest>

#include <functional>

namespace {

// Milliseconds a wait may last before the test fails. A wait ends as soon as its condition holds,
// so a large value costs nothing in a passing run.
constexpr int Bound = 60000;
constexpr int OpeningFrames = 30;
constexpr int InitialWrites = 6;
constexpr int JogReads = 5;
// 30 + 6 + 5 = 41: in the sent list 0 to 29 are opening reads, 30 to 35 initial writes, 36 to 40
// jog reads, and a write-back after an undisturbed opening starts at index 41.
constexpr int OpeningPhase = OpeningFrames + InitialWrites + JogReads;

// The values a drive in service holds for the saved parameters that matter here.
void loadDrive(DriveReplies &drive)
{
    drive.registers.insert(0x20CA, 0x0005);
    // These four fill the value column of the jog table; the first is shown with one decimal, 1000
    // as 100.0.
    drive.registers.insert(0x2007, 1000);
    drive.registers.insert(0x2008, 200);
    drive.registers.insert(0x2009, 300);
    drive.registers.insert(0x200A, 150);
    // This register and the next form one 32-bit value, high word first: 0x0001 and 0x86A0 make
    // 0x000186A0, which is 100000. One restore frame carries both.
    drive.registers.insert(0x213A, 0x0001);
    drive.registers.insert(0x213B, 0x86A0);
    drive.registers.insert(0x2064, 2);
}

bool hasFrame(const QList<QByteArray> &frames, const char *hex)
{
    return frames.contains(QByteArray::fromHex(hex));
}

// The function and register of each frame.
QList<QByteArray> heads(const QList<QByteArray> &frames)
{
    // The first four bytes are the address, the function and the two register bytes. Values and
    // checksum are cut off, so frames compare equal whatever the drive held.
    QList<QByteArray> all;
    for (const QByteArray &frame : frames)
        all.append(frame.left(4));
    return all;
}

// What a write-back sends: a function-0x10 restore for each opening read, in their order.
QList<QByteArray> restoreHeads()
{
    // Bytes 2 and 3 of a read are its register: 010320ca0001aff4 gives 20ca, and so the head
    // 011020ca.
    QList<QByteArray> all;
    for (const QByteArray &read : openingReadFrames())
        all.append(QByteArray::fromHex("0110") + read.mid(2, 2));
    return all;
}

// Where a control is found when it is used during the write-back.
enum class Setup { JogStep, ServoOn, OperationStep, Once, Continuous };
using Control = std::function<void(FakeLinkWindow &)>;

} // namespace

// Test data columns can hold only types known to the meta-type system, and the macro has to stand
// outside the namespace.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(Control)

class tst_TrialRunWindow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before and cleanup after each data row, not just each function, so a row
    // finds no box or open link left by the one before.
    void init();
    void cleanup();
    void nothingIsSentBeforeTheLinkOpens();
    void openingReadsThenInitialWritesThenJogReads();
    void closeWritesEverySavedValueBackThenGoes();
    void closeWithTheLinkDownSaysWhetherTheDriveKeepsItsSettings_data();
    void closeWithTheLinkDownSaysWhetherTheDriveKeepsItsSettings();
    void controlsDuringTheWriteBackSendNothing_data();
    void controlsDuringTheWriteBackSendNothing();
    void silentDriveDuringWriteBackEndsInTheFailureBox();
    void refusedRestoresAreNamed_data();
    void refusedRestoresAreNamed();
    void exceptionToAnOpeningReadSavesNothingForIt();
    void givenUpOpeningReadIsToldAndNothingIsWritten_data();
    void givenUpOpeningReadIsToldAndNothingIsWritten();
    void constructionSetsTheFirstState();
    void lostLinkKeepsTheServoAndTheStepsWhereTheyAre();
    void positionWaitNoteShowsWhileThePollWaits();
    void onlyValueCellsCanBeEdited_data();
    void onlyValueCellsCanBeEdited();
    void smallWindowScrollsItsContent_data();
    void smallWindowScrollsItsContent();

private:
    std::unique_ptr<DialogRecorder> boxes;
    // When each box came, in milliseconds on messageClock. A test reads the same clock for its own
    // start, so the two can be subtracted.
    QList<qint64> messageAt;
    QElapsedTimer messageClock;
};

void tst_TrialRunWindow::init()
{
    // The flag lives outside this class and outlasts a test; left open, it would let the next
    // window start sending before its test is ready.
    linkOpen = false;
    messageAt.clear();
    messageClock.start();
    boxes = std::make_unique<DialogRecorder>();
    // Answering with Ok here stands in for the user, and the time is noted before the box is
    // answered.
    boxes->onMessage = [this](const DialogRecorder::Message &) {
        messageAt.append(messageClock.elapsed());
        return QMessageBox::Ok;
    };
}

void tst_TrialRunWindow::cleanup()
{
    boxes.reset();
    linkOpen = false;
}

void tst_TrialRunWindow::nothingIsSentBeforeTheLinkOpens()
{
    TrialRunTimes times = generousTrialRunTimes();
    // The short interval speeds the test up and is also how timerOf finds the link check among the
    // window's timers.
    times.linkCheckMs = 5;
    FakeLinkWindow f(times);
    QSignalSpy ticks(f.timerOf(times.linkCheckMs), &QTimer::timeout);
    // Three checks must have run with the link shut; otherwise an empty sent list would only show
    // that the window had not looked yet.
    QTRY_VERIFY_WITH_TIMEOUT(ticks.size() >= 3, Bound);
    QVERIFY(f.sent.isEmpty());
    linkOpen = true;
    QTRY_VERIFY_WITH_TIMEOUT(!f.sent.isEmpty(), Bound);
    QCOMPARE(f.sent.first(), QByteArray::fromHex("010320ca0001aff4"));
}

void tst_TrialRunWindow::openingReadsThenInitialWritesThenJogReads()
{
    linkOpen = true;
    FakeLinkWindow f;
    loadDrive(f.drive);
    QTRY_COMPARE_WITH_TIMEOUT(f.sent.size(), OpeningPhase, Bound);
    QCOMPARE(f.sent.mid(0, OpeningFrames), openingReadFrames());
    QCOMPARE(f.sent.mid(OpeningFrames, InitialWrites), initialWriteFrames());
    QCOMPARE(f.sent.mid(OpeningFrames + InitialWrites), jogReadFrames());
    // One frame at a time: each left when every earlier one had been answered.
    QCOMPARE(f.unansweredAtSend, QVector<int>(OpeningPhase, 0).toList());
    // 30 + 6 - 1 = 35 is the last initial write, so index 36 is the first jog read, which must
    // keep its delay after that write's answer.
    const int lastWrite = OpeningFrames + InitialWrites - 1;
    // A frame is counted as sent before its answer is in; the table can be read only once the last
    // jog read is answered too.
    QTRY_COMPARE_WITH_TIMEOUT(f.answeredAt.size(), OpeningPhase, Bound);
    QVERIFY(f.sentAt.at(lastWrite + 1) - f.answeredAt.at(lastWrite) >= TrialRunTimes().jogReadDelayMs);

    QTableWidget *jog = f.jogTable();
    const QStringList shown = {jog->item(0, 3)->text(), jog->item(1, 3)->text(), jog->item(2, 3)->text(),
                               jog->item(3, 3)->text()};
    QCOMPARE(shown, (QStringList{"100.0", "200", "300", "150"}));
}

void tst_TrialRunWindow::closeWritesEverySavedValueBackThenGoes()
{
    linkOpen = true;
    FakeLinkWindow f;
    loadDrive(f.drive);
    // Copied before the event loop runs again, so it holds the drive's values from before the
    // initial writes.
    const QHash<quint16, quint16> before = f.drive.registers;
    QSignalSpy removal(f.window.data(), &TrialRun::closeTrialRunWindow);
    QTRY_COMPARE_WITH_TIMEOUT(f.answeredAt.size(), OpeningPhase, Bound);
    // Shows that the initial writes did change the drive; without this the comparison at the end
    // would pass even if nothing were restored.
    QVERIFY(f.drive.registers != before);

    // The first close is refused because closeEvent ignores it while the write-back runs. When
    // that ends, writeBackEnded emits the removal signal and closes the window itself.
    QVERIFY(!f.window->close());
    QTRY_VERIFY_WITH_TIMEOUT(f.window.isNull(), Bound);
    QCOMPARE(removal.size(), 1);

    const QList<QByteArray> restores = f.sent.mid(OpeningPhase);
    QCOMPARE(restores.size(), OpeningFrames);
    // One register, two data bytes, value 0x0005 as loaded by loadDrive.
    QCOMPARE(restores.first(), DriveReplies::withCrc(QByteArray::fromHex("011020ca0001020005")));
    // Two registers and four data bytes: the 32-bit value goes back in a single frame, not as two
    // separate halves.
    QVERIFY(hasFrame(restores, "0110213a000204000186a0d74d"));
    // The second restore must keep a pause after the first.
    QVERIFY(f.sentAt.at(OpeningPhase + 1) - f.sentAt.at(OpeningPhase) >= TrialRunTimes().inputRestoreGapMs);
    // Every register the window read holds its value again.
    for (auto it = before.constBegin(); it != before.constEnd(); ++it)
        QCOMPARE(f.drive.registers.value(it.key()), it.value());
    // loadDrive sets none of these, so they are checked by name for 0. A register the fake drive
    // has no entry for reads as 0 here too.
    for (quint16 changed : {0x200B, 0x20DB, 0x20DC, 0x20DD, 0x20C8})
        QCOMPARE(f.drive.registers.value(changed), quint16(0));
}

void tst_TrialRunWindow::closeWithTheLinkDownSaysWhetherTheDriveKeepsItsSettings_data()
{
    QTest::addColumn<int>("answered"); // opening frames answered while the link was open
    QTest::newRow("closed before the link opened: silent") << 0;
    QTest::newRow("the link lost during the opening reads: silent") << 5;
    QTest::newRow("closed after the values were saved: the failure box") << OpeningPhase;
}

void tst_TrialRunWindow::closeWithTheLinkDownSaysWhetherTheDriveKeepsItsSettings()
{
    QFETCH(int, answered);
    // Only a trial setting handed to the link can have changed the drive.
    const bool saved = answered > OpeningFrames;
    FakeLinkWindow f;
    QSignalSpy removal(f.window.data(), &TrialRun::closeTrialRunWindow);
    if (answered > 0) {
        // Turned off before the link opens, so that no frame is answered by itself and the link
        // can be lost after an exact number of answers.
        f.answering = false;
        linkOpen = true;
        for (int i = 0; i < answered; ++i) {
            QTRY_VERIFY_WITH_TIMEOUT(f.sent.size() > i, Bound);
            f.answer(f.sent.at(i));
        }
        // Cut straight after the last answer, with no turn of the event loop in between.
        linkOpen = false;
    }
    const int before = f.sent.size();
    // Nothing can be written back over a dead link, so both outcomes accept the close at once
    // instead of waiting.
    QVERIFY(f.window->close());
    QTRY_VERIFY_WITH_TIMEOUT(f.window.isNull(), Bound);
    QCOMPARE(f.sent.size(), before);
    // The removal signal comes with the failure report; a close with nothing to restore is
    // accepted without it.
    QCOMPARE(removal.size(), saved ? 1 : 0);
    QCOMPARE(boxes->messages.size(), saved ? 1 : 0);
    if (!saved)
        return;
    QCOMPARE(boxes->messages.first().icon, QMessageBox::Critical);
    QCOMPARE(boxes->messages.first().title, QString("失败"));
    QCOMPARE(boxes->messages.first().text, QString("初始参数回写失败！"));
}

void tst_TrialRunWindow::controlsDuringTheWriteBackSendNothing_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<Control>("control");
    // The helpers return functions that look the control up later, because the rows are built
    // before any window exists.
    const auto click = [](const char *text) { return [text](FakeLinkWindow &f) { f.button(text)->click(); }; };
    const auto choose = [](const char *text) { return [text](FakeLinkWindow &f) { f.radio(text)->click(); }; };
    // The signals are emitted directly, which works on a disabled button too, whereas click() does
    // nothing there. These rows therefore reach past the disabled content and test that the
    // handlers themselves send nothing.
    const auto press = [](int image) {
        return [image](FakeLinkWindow &f) {
            emit f.imageButton(image)->pressed();
            emit f.imageButton(image)->released();
        };
    };
    // No control is used here; the row checks that the poll running since Servo ON does not
    // continue among the restores.
    QTest::newRow("none: the position poll stops") << Setup::ServoOn << Control([](FakeLinkWindow &) {});
    QTest::newRow("Servo ON") << Setup::JogStep << Control(click("Servo ON"));
    QTest::newRow("Servo OFF") << Setup::ServoOn << Control(click("Servo OFF"));
    QTest::newRow("jog forward") << Setup::ServoOn << Control(press(0));
    QTest::newRow("jog rollback") << Setup::ServoOn << Control(press(1));
    // Setting an item's text from code reports a change even while the table is disabled, so the
    // edit handler really runs.
    QTest::newRow("jog table") << Setup::JogStep
                               << Control([](FakeLinkWindow &f) { f.jogTable()->item(0, 3)->setText("100"); });
    QTest::newRow("Position RUN") << Setup::JogStep << Control(click("Position RUN"));
    QTest::newRow("JOG RUN") << Setup::OperationStep << Control(click("JOG RUN"));
    QTest::newRow("Once") << Setup::OperationStep << Control(choose("Once"));
    QTest::newRow("Continuous") << Setup::OperationStep << Control(choose("Continuous"));
    QTest::newRow("Continuous after Once") << Setup::Once << Control(choose("Continuous"));
    QTest::newRow("operation table") << Setup::Once << Control([](FakeLinkWindow &f) {
        f.operationTable()->item(0, 3)->setText("10000");
    });
    QTest::newRow("position forward") << Setup::Once << Control(press(2));
    QTest::newRow("position rollback") << Setup::Once << Control(press(4));
    QTest::newRow("Run") << Setup::Continuous << Control([](FakeLinkWindow &f) { f.imageButton(3)->click(); });
}

void tst_TrialRunWindow::controlsDuringTheWriteBackSendNothing()
{
    QFETCH(Setup, setup);
    QFETCH(Control, control);
    linkOpen = true;
    FakeLinkWindow f;
    QSignalSpy removal(f.window.data(), &TrialRun::closeTrialRunWindow);
    QTRY_COMPARE_WITH_TIMEOUT(f.answeredAt.size(), OpeningPhase, Bound);
    if (setup == Setup::ServoOn) {
        f.button("Servo ON")->click();
        // The polls follow each other; held, the last stays on its way.
        f.answering = false;
        // Every frame but the last is answered, so exactly one poll is still on its way when the
        // window is closed.
        QTRY_COMPARE_WITH_TIMEOUT(f.answeredAt.size(), f.sent.size() - 1, Bound);
        QCOMPARE(f.sent.last(), literalFrame(PositionPollFrame));
    } else {
        // The steps build on each other: Position RUN opens the operation step, and only then can
        // Once or Continuous be chosen. Waiting for quiet keeps their frames out of the count
        // taken at the close.
        if (setup != Setup::JogStep) {
            f.button("Position RUN")->click();
            f.waitUntilQuiet();
        }
        if (setup == Setup::Once || setup == Setup::Continuous) {
            f.radio(setup == Setup::Once ? "Once" : "Continuous")->click();
            f.waitUntilQuiet();
        }
        // With no answers the write-back stays at its first frame, which leaves time to use the
        // control in the middle of it.
        f.answering = false;
    }

    const int atClose = f.sent.size();
    QVERIFY(!f.window->close());
    // The first restore leaves during close() itself, even when a poll is still unanswered, and
    // the second waits for its answer.
    QCOMPARE(f.sent.size(), atClose + 1);
    QVERIFY(!f.window->widget()->isEnabled());
    control(f);
    // Catches a frame sent at once by the control; the comparison after the window has gone
    // catches one sent later.
    QCOMPARE(f.sent.size(), atClose + 1);

    f.resume();
    QTRY_VERIFY_WITH_TIMEOUT(f.window.isNull(), Bound);
    // The list from the close onward must match exactly, so an extra, missing or reordered frame
    // fails.
    QCOMPARE(heads(f.sent.mid(atClose)), restoreHeads());
    QCOMPARE(removal.size(), 1);
    QVERIFY(boxes->messages.isEmpty());
}

void tst_TrialRunWindow::silentDriveDuringWriteBackEndsInTheFailureBox()
{
    linkOpen = true;
    // Default times, because the test measures the close timeout against that same default.
    FakeLinkWindow f{TrialRunTimes()};
    QSignalSpy removal(f.window.data(), &TrialRun::closeTrialRunWindow);
    QTRY_COMPARE_WITH_TIMEOUT(f.answeredAt.size(), OpeningPhase, Bound);
    f.answering = false;
    QTimer *closeTimer = f.timerOf(TrialRunTimes().closeTimeoutMs);
    QVERIFY(closeTimer);
    // A coarse timer may fire up to five percent early, which could break the elapsed time check
    // below.
    QCOMPARE(closeTimer->timerType(), Qt::PreciseTimer);

    // Nothing was queued: the write-back starts all the same, and with its bound.
    const qint64 firstClose = messageClock.elapsed();
    QVERIFY(!f.window->close());
    QCOMPARE(f.sent.size(), OpeningPhase + 1);
    QVERIFY(closeTimer->isActive());
    QVERIFY(!f.window.isNull());

    // A second close starts the write-back again from its first frame.
    QVERIFY(!f.window->close());
    QVERIFY(closeTimer->isActive());
    // The same first restore has now gone out twice, at index 41 and 42, and neither was answered.
    QCOMPARE(f.sent.size(), OpeningPhase + 2);
    QCOMPARE(f.sent.last(), f.sent.at(OpeningPhase));

    QTRY_COMPARE_WITH_TIMEOUT(boxes->messages.size(), 1, Bound);
    // Measured from the first close, so the box may not come before one full timeout has passed
    // since then.
    QVERIFY2(messageAt.first() - firstClose >= TrialRunTimes().closeTimeoutMs,
             qPrintable(QString::number(messageAt.first() - firstClose)));
    QCOMPARE(boxes->messages.first().icon, QMessageBox::Critical);
    QCOMPARE(boxes->messages.first().title, QString("失败"));
    QCOMPARE(boxes->messages.first().text, QString("初始参数回写失败！"));
    QCOMPARE(removal.size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(f.window.isNull(), Bound);
    // Giving up sends nothing more: the count is still the one after the second close.
    QCOMPARE(f.sent.size(), OpeningPhase + 2);
}

void tst_TrialRunWindow::refusedRestoresAreNamed_data()
{
    QTest::addColumn<QList<int>>("refused");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << QList<int>() << QString();
    // The names fit the register's offset from 0x2000: 0x200B gives 11 and so Pn-011, 0x20C8 gives
    // 200, and 0x23EC gives 1004, written A04.
    QTest::newRow("one") << QList<int>{0x200B} << "Some parameters could not be restored: Pn-011";
    // The registers are listed out of order on purpose: the text must follow the order of the
    // restores, not the order given here.
    QTest::newRow("several, in the order written back")
        << QList<int>{0x23EC, 0x200B, 0x20C8} << "Some parameters could not be restored: Pn-011, Pn-200, Pn-A04";
}

void tst_TrialRunWindow::refusedRestoresAreNamed()
{
    QFETCH(QList<int>, refused);
    QFETCH(QString, text);
    linkOpen = true;
    FakeLinkWindow f;
    loadDrive(f.drive);
    QSignalSpy removal(f.window.data(), &TrialRun::closeTrialRunWindow);
    QTRY_COMPARE_WITH_TIMEOUT(f.answeredAt.size(), OpeningPhase, Bound);
    // Set only after the opening phase, so reads and initial writes succeed and just the restores
    // are refused.
    f.refusedRegisters = refused;
    QVERIFY(!f.window->close());
    QTRY_VERIFY_WITH_TIMEOUT(f.window.isNull(), Bound);
    // Every restore frame went out, refused or not, before the window went.
    QCOMPARE(f.sent.size(), OpeningPhase + OpeningFrames);
    QCOMPARE(removal.size(), 1);
    if (text.isEmpty()) {
        QVERIFY(boxes->messages.isEmpty());
        return;
    }
    // All refused codes share one box.
    QCOMPARE(boxes->messages.size(), 1);
    QCOMPARE(boxes->messages.first().icon, QMessageBox::Critical);
    QCOMPARE(boxes->messages.first().title, QString("失败"));
    QCOMPARE(boxes->messages.first().text, text);
}

void tst_TrialRunWindow::exceptionToAnOpeningReadSavesNothingForIt()
{
    linkOpen = true;
    FakeLinkWindow f;
    // Set before the event loop runs, so the opening read of this register already gets an
    // exception for an answer.
    f.refusedRegisters = {0x2064};
    QTRY_COMPARE_WITH_TIMEOUT(f.answeredAt.size(), OpeningPhase, Bound);
    // An exception is still an answer, so the opening goes on to the initial writes; compare the
    // dropped read further down, which stops it.
    QCOMPARE(f.sent.mid(OpeningFrames, InitialWrites), initialWriteFrames());
    f.refusedRegisters.clear();
    f.window->close();
    QTRY_VERIFY_WITH_TIMEOUT(f.window.isNull(), Bound);
    const QList<QByteArray> restores = f.sent.mid(OpeningPhase);
    // 30 - 1 = 29: with no value saved for the refused register there is nothing to write back to
    // it.
    QCOMPARE(restores.size(), OpeningFrames - 1);
    for (const QByteArray &frame : restores)
        QVERIFY(requestRegister(frame) != 0x2064);
}

void tst_TrialRunWindow::givenUpOpeningReadIsToldAndNothingIsWritten_data()
{
    QTest::addColumn<bool>("restoresAnswered");
    QTest::newRow("the drive answers the write-back") << true;
    // Nothing of the trial run reached the drive: a write-back given up is no failure either.
    QTest::newRow("the drive falls silent in the write-back") << false;
}

void tst_TrialRunWindow::givenUpOpeningReadIsToldAndNothingIsWritten()
{
    QFETCH(bool, restoresAnswered);
    TrialRunTimes times = generousTrialRunTimes();
    // The silent row can end only by the close timeout, so it is cut to 100 ms.
    if (!restoresAnswered)
        times.closeTimeoutMs = 100;
    FakeLinkWindow f(times);
    QSignalSpy removal(f.window.data(), &TrialRun::closeTrialRunWindow);
    f.answering = false;
    linkOpen = true;
    for (int i = 0; i < 3; ++i) {
        QTRY_VERIFY_WITH_TIMEOUT(f.sent.size() > i, Bound);
        f.answer(f.sent.at(i));
    }
    // The third answer makes the window send the fourth read at once, without the event loop.
    QCOMPARE(f.sent.size(), 4);
    // Reports the fourth read as given up by the link. The box that follows is queued, so it
    // appears only once the event loop runs.
    f.window->requestDropped(f.sent.at(3));
    QTRY_COMPARE_WITH_TIMEOUT(boxes->messages.size(), 1, Bound);
    QCOMPARE(boxes->messages.first().text, QString("The drive's settings could not be read, so the trial run cannot start."));
    QVERIFY(!f.window->widget()->isEnabled());
    // Three times the delay before the jog reads, long enough for a write or read still scheduled
    // to show up.
    QTest::qWait(TrialRunTimes().jogReadDelayMs * 3);
    QCOMPARE(f.sent.size(), 4);

    // The close puts back the three values read, and goes without a word.
    QVERIFY(!f.window->close());
    if (restoresAnswered)
        f.resume();
    QTRY_VERIFY_WITH_TIMEOUT(f.window.isNull(), Bound);
    // Three values were saved before the read was dropped, so three restores go out if answered. A
    // silent drive gets only the first, as the next waits for its answer.
    QCOMPARE(heads(f.sent.mid(4)), restoreHeads().mid(0, restoresAnswered ? 3 : 1));
    QCOMPARE(removal.size(), 1);
    // Still the one box from the failed opening: with no trial setting handed over, an abandoned
    // write-back is not reported.
    QCOMPARE(boxes->messages.size(), 1);
}

void tst_TrialRunWindow::constructionSetsTheFirstState()
{
    FakeLinkWindow f;
    TrialRun *w = f.window;
    QCOMPARE(w->windowTitle(), QString("Trial Run"));
    QCOMPARE(w->font().family(), QString("微软雅黑"));

    QStringList groups;
    for (QGroupBox *g : w->findChildren<QGroupBox *>())
        groups.append(g->title() + (g->styleSheet() == "color:gray" ? " gray" : ""));
    QCOMPARE(groups, (QStringList{"Run JOG", "Position Pnformation(Uint: PUU) gray", "Position Operation gray"}));

    QStringList steps;
    // Step labels are recognised by their ending, and the grey in their style sheet tells an
    // inactive step from the active one.
    for (QLabel *l : w->findChildren<QLabel *>()) {
        if (l->text().endsWith(" Step"))
            steps.append(l->text() + (l->styleSheet().contains("#c3c4c4") ? " inactive" : " active")
                         + (l->isEnabled() ? "" : " disabled"));
    }
    QCOMPARE(steps, (QStringList{"Frist Step active", "Second Step inactive disabled", "Third Step inactive disabled"}));

    QVERIFY(f.button("Servo ON")->isEnabled());
    QVERIFY(f.button("Servo OFF")->isEnabled());
    // 61 x 30, wider only where the installed font draws the text wider than that.
    for (const char *text : {"Servo ON", "Servo OFF"}) {
        QPushButton *servo = f.button(text);
        // The text may use the 61 pixels less the style's margin on both sides: a margin of 4
        // leaves 53. A wider text makes the button take its hint's width while the height stays
        // 30.
        const int room = 61 - 2 * servo->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, servo);
        const bool fits = servo->fontMetrics().horizontalAdvance(servo->text()) <= room;
        QCOMPARE(servo->size(), fits ? QSize(61, 30) : QSize(servo->sizeHint().width(), 30));
        QVERIFY(servo->width() >= 61);
    }
    QVERIFY(!f.button("JOG RUN")->isEnabled());
    QVERIFY(f.button("Position RUN")->isEnabled());
    int imageButtons = 0;
    for (QPushButton *b : w->findChildren<QPushButton *>()) {
        // Buttons without text are the image buttons, which is how they are told apart and
        // counted.
        if (!b->text().isEmpty())
            continue;
        ++imageButtons;
        QVERIFY(!b->isEnabled());
        QCOMPARE(b->size(), QSize(46, 46));
        QVERIFY(b->styleSheet().contains("Pressed.png"));
    }
    QCOMPARE(imageButtons, 5);
    QVERIFY(w->findChild<QPushButton *>("Run"));
    for (QRadioButton *r : w->findChildren<QRadioButton *>()) {
        QVERIFY(!r->isEnabled());
        QVERIFY(!r->isChecked());
    }
    QVERIFY(f.jogTable()->isEnabled());
    QVERIFY(!f.operationTable()->isEnabled());

    QCOMPARE(f.jogTable()->item(0, 0)->text(), QString("JOG speed value"));
    QCOMPARE(f.jogTable()->item(3, 1)->text(), QString("0~300"));
    QCOMPARE(f.operationTable()->item(6, 0)->text(), QString("Position deviation excessive threshold"));
    QCOMPARE(f.operationTable()->item(5, 2)->text(), QString("0.1"));
    QCOMPARE(f.operationTable()->horizontalHeaderItem(2)->text(), QString("Uint"));
    for (QTableWidget *t : {f.jogTable(), f.operationTable()}) {
        for (int row = 0; row < t->rowCount(); ++row)
            QVERIFY(t->item(row, 3)->text().isEmpty());
    }
    QVERIFY(f.sent.isEmpty());
}

// Opened with the link down, Servo ON waits for it; while it is shown lost, a press is
// refused and told, and Position RUN does not move on.
void tst_TrialRunWindow::lostLinkKeepsTheServoAndTheStepsWhereTheyAre()
{
    initResources();
    // Built without the fake link, so the link state changes only when the test reports it and
    // every frame stays in the spy.
    TrialRun window(generousTrialRunTimes());
    TrialRunWidgets w;
    w.window = &window;
    QSignalSpy sent(&window, &TrialRun::writeToSerialPort);
    QVERIFY(!w.button("Servo ON")->isEnabled());
    window.linkStateChanged(true);
    QVERIFY(w.button("Servo ON")->isEnabled());

    window.linkStateChanged(false);
    w.button("Servo ON")->click();
    // The press was refused, so what went out is the Off word, never a switch-on, and both servo
    // buttons are back in their state from before.
    QTRY_COMPARE_WITH_TIMEOUT(boxes->texts(),
                              QStringList{"The drive did not confirm the command: the servo has been switched off."}, Bound);
    QVERIFY(w.button("Servo ON")->isEnabled());
    QVERIFY(!w.button("Servo OFF")->isEnabled());
    QVERIFY(!w.imageButton(0)->isEnabled());
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().at(0).toByteArray(), inputWordFrame(InputWord::Off));

    w.button("Position RUN")->click();
    QCOMPARE(boxes->texts().last(), QString("Fail to connect to the device via USB!"));
    QVERIFY(w.button("Position RUN")->isEnabled());
    QVERIFY(!w.button("JOG RUN")->isEnabled());
    // Position RUN adds no frame: the count is still the single Off word.
    QCOMPARE(sent.size(), 1);
}

// The session decides when the poll waits; the window shows it under the position.
void tst_TrialRunWindow::positionWaitNoteShowsWhileThePollWaits()
{
    initResources();
    TrialRunTimes times = generousTrialRunTimes();
    // A short notice time, as the note has to appear twice in this test.
    times.positionWaitNoticeMs = 20;
    TrialRun window(times);
    TrialRunWidgets w;
    w.window = &window;
    QSignalSpy sent(&window, &TrialRun::writeToSerialPort);
    window.linkStateChanged(true);
    auto *note = window.findChild<QLabel *>(QStringLiteral("positionWaitNote"));
    QVERIFY(note);
    QCOMPARE(note->text(), QString("Waiting for the drive: the position shown is not live."));
    // isHidden reads the note's own flag. isVisible would be false throughout, because the window
    // is never shown.
    QVERIFY(note->isHidden());

    w.button("Servo ON")->click();
    const QByteArray poll = literalFrame(PositionPollFrame);
    QCOMPARE(sent.last().at(0).toByteArray(), poll);
    QTRY_VERIFY_WITH_TIMEOUT(!note->isHidden(), Bound);
    DriveReplies drive;
    // An answer handed in directly ends the wait. The next poll then goes unanswered, which brings
    // the note back.
    window.handleTrialRun(drive.answer(poll));
    QVERIFY(note->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(!note->isHidden(), Bound);
    w.button("Servo OFF")->click();
    QVERIFY(note->isHidden());
}

void tst_TrialRunWindow::onlyValueCellsCanBeEdited_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("editable");
    // The row count picks the table: 4 is the jog table, 7 the operation table.
    for (int rows : {4, 7}) {
        for (int column = 0; column < 4; ++column)
            QTest::addRow("%s column %d", rows == 4 ? "jog" : "operation", column) << rows << column << (column == 3);
    }
}

void tst_TrialRunWindow::onlyValueCellsCanBeEdited()
{
    QFETCH(int, rows);
    QFETCH(int, column);
    QFETCH(bool, editable);
    linkOpen = false;
    FakeLinkWindow f;
    // Larger than the content's minimum of 900 by 600, so the content is not scrolled when the
    // cell is clicked.
    f.window->resize(1000, 700);
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window, 60000));
    QTableWidget *table = f.table(rows);
    // The operation table starts disabled and would ignore the mouse, which would make its cells
    // look read-only for the wrong reason.
    table->setEnabled(true);
    const QPoint cell = table->visualItemRect(table->item(1, column)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell);
    // An open cell editor is a line edit inside the viewport; the item's flag is checked as well,
    // so look and rule must agree.
    QCOMPARE(table->viewport()->findChild<QLineEdit *>() != nullptr, editable);
    QCOMPARE(bool(table->item(1, column)->flags() & Qt::ItemIsEditable), editable);
    QVERIFY(f.sent.isEmpty());
}

void tst_TrialRunWindow::smallWindowScrollsItsContent_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("resizable");
    QTest::newRow("smaller") << QSize(800, 500) << false;
    // Only the height is below its minimum, which is enough to switch resizing off.
    QTest::newRow("lower only") << QSize(1000, 500) << false;
    QTest::newRow("larger") << QSize(1000, 700) << true;
}

void tst_TrialRunWindow::smallWindowScrollsItsContent()
{
    QFETCH(QSize, size);
    QFETCH(bool, resizable);
    FakeLinkWindow f;
    f.window->resize(size);
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window, 60000));
    QCOMPARE(f.window->widgetResizable(), resizable);
    QWidget *content = f.window->widget();
    if (resizable) {
        QCOMPARE(content->size(), f.window->viewport()->size());
    } else {
        // Each side is raised to its minimum separately: 800 by 500 gives 900 by 600, and 1000 by
        // 500 gives 1000 by 600.
        QCOMPARE(content->size(), QSize(std::max(size.width(), 900), std::max(size.height(), 600)));
        QVERIFY(f.window->verticalScrollBar()->maximum() > 0);
    }
}

QTEST_MAIN(tst_TrialRunWindow)
#include "tst_trialrunwindow.moc"
