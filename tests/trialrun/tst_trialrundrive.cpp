// Presses that start motion while the drive is silent: they reach it when the user gives
// them, or never, and the window says what became of them.
#include "dialogrecorder.h"
#include "drivefixture.h"
#include "windownames.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

class tst_TrialRunDrive : public QObject
{
    Q_OBJECT

private slots:
    void motionPressInASilenceNeverReachesTheDriveLate_data();
    void motionPressInASilenceNeverReachesTheDriveLate();
    void pressWhoseAnswerWasLostEndsStoppedAndOff();
    void releaseAfterAVoidServoOnSwitchesOff();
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
// switches off rather than on.
void tst_TrialRunDrive::releaseAfterAVoidServoOnSwitchesOff()
{
    DialogRecorder boxes;
    DriveFixture f;
    QVERIFY(openedAt(f, Stage::ServoOff));
    const int from = f.onlineReports.size();
    f.drive.fallSilentFor(LongOutageMs);
    f.button("Servo ON")->click();
    emit f.jogButton(0)->pressed();
    QVERIFY(f.lostSince(from, Bound));
    emit f.jogButton(0)->released();
    QVERIFY(f.back(Bound));

    const QByteArray off = inputWordFrame(InputWord::Off);
    QTRY_COMPARE_WITH_TIMEOUT(sinceTheReturn(f.drive).count(off), 2, Bound);
    QCOMPARE(sinceTheReturn(f.drive).first(), off);
    for (const QByteArray &frame : sinceTheReturn(f.drive))
        QVERIFY2(!isInputWordWrite(frame) || frame == off, frame.toHex().constData());
    QCOMPARE(f.drive.registerValue(TrialRunRegister::Pn202), InputWord::Off);
}

QTEST_MAIN(tst_TrialRunDrive)
#include "tst_trialrundrive.moc"
