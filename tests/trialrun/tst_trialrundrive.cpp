// Presses that start motion while the drive is silent: they reach it when the user gives
// them, or never, and the window says what became of them.
#include "dialogrecorder.h"
#include "drivefixture.h"
#include "windownames.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

namespace {

constexpr char NeedsServoOnText[] =
    "The servo was switched off when the link was lost. To move, press JOG RUN, then Servo ON, then Position RUN.";

// The images of the position step's forward, run/pause and rollback buttons, and whether
// each can be used.
QStringList moveButtonImages(const DriveFixture &f)
{
    QStringList images;
    for (int i = 2; i <= 4; ++i)
        images.append(f.imageButton(i)->styleSheet().section('/', -1).section(')', 0, 0));
    return images;
}
QList<bool> moveButtonsEnabled(const DriveFixture &f)
{
    QList<bool> enabled;
    for (int i = 2; i <= 4; ++i)
        enabled.append(f.imageButton(i)->isEnabled());
    return enabled;
}

// Waits until the window hands nothing over during a whole round trip of another window's
// request: its queue, which sends one frame per answer, has drained.
bool windowQuiet(DriveFixture &f)
{
    QSignalSpy sent(f.window.data(), &TrialRun::writeToSerialPort);
    for (int round = 0; round < 100; ++round) {
        const int before = sent.size();
        const int answered = f.routed.filter(QStringLiteral("Editor:")).size();
        f.link.writeSlot(readRequest(0x2000, 1), QLatin1String(WindowNames::Editor));
        if (!QTest::qWaitFor([&] { return f.routed.filter(QStringLiteral("Editor:")).size() > answered; }, Bound))
            return false;
        if (sent.size() == before)
            return true;
    }
    return false;
}

} // namespace

class tst_TrialRunDrive : public QObject
{
    Q_OBJECT

private slots:
    void motionPressInASilenceNeverReachesTheDriveLate_data();
    void motionPressInASilenceNeverReachesTheDriveLate();
    void pressWhoseAnswerWasLostEndsStoppedAndOff();
    void releaseAfterAVoidServoOnSwitchesOff();
    void positionMoveAfterAVoidServoSaysHowToGoOn_data();
    void positionMoveAfterAVoidServoSaysHowToGoOn();
};

void tst_TrialRunDrive::motionPressInASilenceNeverReachesTheDriveLate_data()
{
    QTest::addColumn<Stage>("stage");
    QTest::addColumn<bool>("lossShown");
    QTest::addColumn<Press>("press");
    QTest::addColumn<QList<QByteArray>>("voided");
    const Press servoOn = [](DriveFixture &f) { f.button("Servo ON")->click(); };
    const Press jog = [](DriveFixture &f) { emit f.jogButton(0)->pressed(); };
    const Press forward = [](DriveFixture &f) { emit f.imageButton(2)->pressed(); };
    const QList<QByteArray> servoOnFrames{inputWordFrame(InputWord::ServoOn)};
    const QList<QByteArray> jogFrames{inputWordFrame(InputWord::ForwardJog)};
    const QList<QByteArray> moveFrames = positionMoveFrames(10000);
    for (const bool shown : {false, true}) {
        const char *when = shown ? "loss shown" : "loss not yet noticed";
        QTest::addRow("Servo ON, %s", when) << Stage::ServoOff << shown << servoOn << servoOnFrames;
        QTest::addRow("jog, %s", when) << Stage::ServoOn << shown << jog << jogFrames;
        QTest::addRow("step 3 forward, %s", when) << Stage::MovesReady << shown << forward << moveFrames;
    }
}

void tst_TrialRunDrive::motionPressInASilenceNeverReachesTheDriveLate()
{
    QFETCH(Stage, stage);
    QFETCH(bool, lossShown);
    QFETCH(Press, press);
    QFETCH(QList<QByteArray>, voided);
    DialogRecorder boxes;
    DriveFixture f;
    QVERIFY(openedAt(f, stage));
    const int triggersBefore = f.drive.countOf(inputWordFrame(InputWord::PositionTrigger));

    const int from = f.onlineReports.size();
    f.drive.fallSilentFor(LongOutageMs);
    if (lossShown) {
        // Another window's request lets the link find the silence.
        f.link.writeSlot(readRequest(0x2001, 1), QLatin1String(WindowNames::Editor));
        QVERIFY(f.lostSince(from, Bound));
    }
    press(f);
    QVERIFY(f.lostSince(from, Bound));
    QVERIFY(f.back(Bound));

    const QByteArray off = inputWordFrame(InputWord::Off);
    QTRY_VERIFY_WITH_TIMEOUT(sinceTheReturn(f.drive).contains(off), Bound);
    QList<QByteArray> trialRunFrames = sinceTheReturn(f.drive);
    trialRunFrames.removeAll(readRequest(0x2001, 1));
    QCOMPARE(trialRunFrames.first(), off);
    QTRY_VERIFY_WITH_TIMEOUT(boxes.texts().contains(QLatin1String(SwitchedOffText)), Bound);
    QCOMPARE(f.drive.registerValue(TrialRunRegister::Pn202), InputWord::Off);
    // Whatever else the window still sends, nothing of the press.
    f.link.writeSlot(readRequest(0x2000, 1), QLatin1String(WindowNames::Editor));
    QTRY_VERIFY_WITH_TIMEOUT(!f.routed.filter(QStringLiteral("Editor:")).isEmpty(), Bound);
    for (const QByteArray &frame : voided)
        QVERIFY2(!sinceTheReturn(f.drive).contains(frame), frame.toHex().constData());
    // The trigger's frame waited behind the distance, which was never answered.
    QCOMPARE(f.drive.countOf(inputWordFrame(InputWord::PositionTrigger)), triggersBefore);
    if (stage != Stage::MovesReady) {
        QVERIFY(f.button("Servo ON")->isEnabled());
        QVERIFY(!f.button("Servo OFF")->isEnabled());
        QVERIFY(!f.jogButton(0)->isEnabled());
    }
}

// The drive took the jog word but its answer was lost, and then it fell silent: once
// back, it is stopped and switched off.
void tst_TrialRunDrive::pressWhoseAnswerWasLostEndsStoppedAndOff()
{
    DialogRecorder boxes;
    DriveFixture f;
    QVERIFY(openedAt(f, Stage::ServoOn));
    f.drive.setFaultFor(TrialRunRegister::Pn202, SimulatedDrive::Fault::Silent, SimulatedDrive::UntilCleared);
    const int from = f.onlineReports.size();
    emit f.jogButton(0)->pressed();
    QTRY_COMPARE_WITH_TIMEOUT(f.drive.registerValue(TrialRunRegister::Pn202), InputWord::ForwardJog, Bound);
    f.drive.fallSilentFor(OutageMs);
    f.drive.clearFault();
    QVERIFY(f.lostSince(from, Bound));
    QVERIFY(f.back(Bound));

    QTRY_COMPARE_WITH_TIMEOUT(f.drive.registerValue(TrialRunRegister::Pn202), InputWord::Off, Bound);
    QCOMPARE(sinceTheReturn(f.drive).first(), inputWordFrame(InputWord::Off));
    QVERIFY(!sinceTheReturn(f.drive).contains(inputWordFrame(InputWord::ForwardJog)));
    QTRY_VERIFY_WITH_TIMEOUT(boxes.texts().contains(QLatin1String(SwitchedOffText)), Bound);
    // Standing still: the same position across several answered reads.
    qint32 seen = f.observedPosition();
    int seenAt = f.probesSent;
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        const qint32 now = f.observedPosition();
        if (f.probesSent < seenAt + 3)
            return false;
        if (now == seen)
            return true;
        seen = now;
        seenAt = f.probesSent;
        return false;
    }(), MotionBound);
}

// Servo ON and a jog go into the silence and are void; the release made afterwards
// hands nothing: the window shows the servo off, and so the drive holds it.
void tst_TrialRunDrive::releaseAfterAVoidServoOnSwitchesOff()
{
    DialogRecorder boxes;
    DriveFixture f;
    QVERIFY(openedAt(f, Stage::ServoOff));
    const QByteArray off = inputWordFrame(InputWord::Off);
    QSignalSpy handed(f.window, &TrialRun::writeToSerialPort);
    const auto handedOffs = [&] {
        return std::count_if(handed.cbegin(), handed.cend(), [&](const QList<QVariant> &args) { return args.at(0).toByteArray() == off; });
    };
    const int from = f.onlineReports.size();
    f.drive.fallSilentFor(LongOutageMs);
    f.button("Servo ON")->click();
    emit f.jogButton(0)->pressed();
    QVERIFY(f.lostSince(from, Bound));
    emit f.jogButton(0)->released();
    QVERIFY(f.back(Bound));

    // The window switches off once, for the press the loss made void; the release lets go
    // of no arrow the window shows held. The drive reads "off" at least once (more when an
    // answer is late), and nothing but "off" of the input word, first and last.
    QTRY_COMPARE_WITH_TIMEOUT(handedOffs(), 1, Bound);
    QTRY_VERIFY_WITH_TIMEOUT(sinceTheReturn(f.drive).count(off) >= 1, Bound);
    QCOMPARE(sinceTheReturn(f.drive).first(), off);
    QList<QByteArray> inputWords = sinceTheReturn(f.drive);
    inputWords.erase(std::remove_if(inputWords.begin(), inputWords.end(), [](const QByteArray &frame) { return !isInputWordWrite(frame); }),
                     inputWords.end());
    QCOMPARE(inputWords.last(), off);
    for (const QByteArray &frame : inputWords)
        QCOMPARE(frame, off);
    QCOMPARE(handedOffs(), 1);
    QCOMPARE(f.drive.registerValue(TrialRunRegister::Pn202), InputWord::Off);
}

void tst_TrialRunDrive::positionMoveAfterAVoidServoSaysHowToGoOn_data()
{
    QTest::addColumn<QString>("runType");
    QTest::addColumn<QStringList>("usableImages");
    QTest::addColumn<Press>("press");
    QTest::addColumn<QList<QByteArray>>("pressFrames");
    // Servo ON pressed again on the way back, after which the move goes.
    QTest::addColumn<bool>("servoOnAgain");
    const QStringList once{"foreward.png", "runPressed.png", "rollback.png"};
    const QStringList continuous{"forewardPressed.png", "run.png", "rollbackPressed.png"};
    const auto held = [](int image) {
        return Press([image](DriveFixture &f) {
            emit f.imageButton(image)->pressed();
            emit f.imageButton(image)->released();
        });
    };
    const Press run = [](DriveFixture &f) { f.imageButton(3)->click(); };
    const QList<QByteArray> runFrames{packParameterWrite("Pn300", "0002"), inputWordFrame(InputWord::ServoOn)};
    QTest::newRow("Once forward") << "Once" << once << held(2) << positionMoveFrames(10000) << false;
    QTest::newRow("Once rollback") << "Once" << once << held(4) << positionMoveFrames(-10000) << false;
    QTest::newRow("Continuous Run") << "Continuous" << continuous << run << runFrames << false;
    QTest::newRow("Once forward after JOG RUN, Servo ON, Position RUN")
        << "Once" << once << held(2) << positionMoveFrames(10000) << true;
}

// Servo ON and Position RUN go into a silence not yet noticed: the moves look unusable
// until the limits are answered after the return. The loss switched the servo off, so a
// move then hands nothing to the link, press or release, and says how to go on.
void tst_TrialRunDrive::positionMoveAfterAVoidServoSaysHowToGoOn()
{
    QFETCH(QString, runType);
    QFETCH(QStringList, usableImages);
    QFETCH(Press, press);
    QFETCH(QList<QByteArray>, pressFrames);
    QFETCH(bool, servoOnAgain);
    DialogRecorder boxes;
    DriveFixture f;
    QVERIFY(openedAt(f, Stage::ServoOff));
    const int from = f.onlineReports.size();
    f.drive.fallSilentFor(OutageMs);
    f.button("Servo ON")->click();
    f.button("Position RUN")->click();
    f.radio(runType)->click();
    QCOMPARE(moveButtonImages(f), (QStringList{"forewardPressed.png", "runPressed.png", "rollbackPressed.png"}));
    QCOMPARE(moveButtonsEnabled(f), (QList<bool>{false, false, false}));
    QVERIFY(f.lostSince(from, Bound));
    QVERIFY(f.back(Bound));

    const QList<bool> usable{runType == "Once", runType == "Continuous", runType == "Once"};
    QTRY_COMPARE_WITH_TIMEOUT(moveButtonsEnabled(f), usable, Bound);
    QCOMPARE(moveButtonImages(f), usableImages);
    QTRY_VERIFY_WITH_TIMEOUT(boxes.texts().contains(QLatin1String(SwitchedOffText)), Bound);
    QVERIFY(windowQuiet(f));
    QList<int> before;
    for (const QByteArray &frame : pressFrames)
        before.append(f.drive.countOf(frame));
    QSignalSpy handedOver(f.window.data(), &TrialRun::writeToSerialPort);
    press(f);
    QTRY_VERIFY_WITH_TIMEOUT(boxes.texts().contains(QLatin1String(NeedsServoOnText)), Bound);
    QCOMPARE(boxes.texts().count(QLatin1String(SwitchedOffText)), 1);
    QCOMPARE(moveButtonImages(f), usableImages);
    QCOMPARE(f.imageButton(3)->objectName(), QString("Run"));
    // Nothing of the press or its release, then or later.
    QVERIFY(windowQuiet(f));
    QCOMPARE(handedOver.size(), 0);
    for (int i = 0; i < pressFrames.size(); ++i)
        QVERIFY2(f.drive.countOf(pressFrames.at(i)) == before.at(i), pressFrames.at(i).toHex().constData());
    QCOMPARE(f.drive.registerValue(TrialRunRegister::Pn202), InputWord::Off);
    if (!servoOnAgain)
        return;

    f.button("JOG RUN")->click();
    QTRY_COMPARE_WITH_TIMEOUT(f.jogTable()->item(3, 3)->text(), QString("100"), Bound);
    f.button("Servo ON")->click();
    QTRY_COMPARE_WITH_TIMEOUT(f.drive.registerValue(TrialRunRegister::Pn202), InputWord::ServoOn, Bound);
    const QByteArray onceCommands = packParameterWrite("Pn300", "0001");
    const int onceChoices = f.drive.countOf(onceCommands);
    f.button("Position RUN")->click();
    f.radio(runType)->click();
    QTRY_VERIFY_WITH_TIMEOUT(f.imageButton(2)->isEnabled() && f.drive.countOf(onceCommands) == onceChoices + 1, Bound);
    QVERIFY(windowQuiet(f));
    const int moveFrom = f.drive.requestCount();
    press(f);
    const QByteArray release = inputWordFrame(InputWord::ServoOn);
    QTRY_VERIFY_WITH_TIMEOUT(f.drive.requests().mid(moveFrom).contains(release), Bound);
    const QList<QByteArray> move = f.drive.requests().mid(moveFrom);
    QVERIFY(move.indexOf(pressFrames.at(0)) >= 0);
    QVERIFY(move.indexOf(pressFrames.at(0)) < move.indexOf(pressFrames.at(1)));
    QVERIFY(move.indexOf(pressFrames.at(1)) < move.lastIndexOf(release));
    QCOMPARE(boxes.texts().count(QLatin1String(NeedsServoOnText)), 1);
}

QTEST_MAIN(tst_TrialRunDrive)
#include "tst_trialrundrive.moc"
