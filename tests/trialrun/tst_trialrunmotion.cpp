// The motor on the simulated drive: jogs, position moves and runs, the position poll, and
// what a silence of the drive leaves of them.
#include "dialogrecorder.h"
#include "drivefixture.h"
#include "windownames.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

class tst_TrialRunMotion : public QObject
{
    Q_OBJECT

private slots:
    void jogMovesThePositionAndTheExtremesBecomeTheLimits();
    void manyJogPressesKeepOnePollOnThePty();
    void onceForwardMoveChangesThePositionByTheDistance();
    void continuousRunGoesBackAndForthAndStopsOnPause();
    void jogReleaseInAnOutageEndsWithTheServoOff();
    void positionRunInAnUnnoticedSilenceGoesAfterTheReturn();
};

void tst_TrialRunMotion::jogMovesThePositionAndTheExtremesBecomeTheLimits()
{
    DriveFixture f;
    QVERIFY(f.start());
    QTRY_COMPARE_WITH_TIMEOUT(f.jogTable()->item(3, 3)->text(), QString("100"), Bound);
    f.button("Servo ON")->click();
    QTRY_COMPARE_WITH_TIMEOUT(f.shown(1), QString("0"), Bound);
    emit f.jogButton(0)->pressed();
    QTRY_VERIFY_WITH_TIMEOUT(f.shown(1).toInt() > 2000, Bound);
    emit f.jogButton(0)->released();
    emit f.jogButton(1)->pressed();
    QTRY_VERIFY_WITH_TIMEOUT(f.shown(1).toInt() < -2000, Bound);
    emit f.jogButton(1)->released();
    // Standing still: two answers in a row show the same position.
    QString previous;
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        const QString now = f.shown(1);
        const bool still = now == previous;
        previous = now;
        return still;
    }(), Bound);
    const int forward = f.shown(0).toInt();
    const int rollback = f.shown(2).toInt();
    QVERIFY(forward > 2000);
    QVERIFY(rollback < -2000);

    f.button("Position RUN")->click();
    QTRY_COMPARE_WITH_TIMEOUT(f.driveValue(0x2332), qint32(forward), Bound);
    QTRY_COMPARE_WITH_TIMEOUT(f.driveValue(0x2334), qint32(rollback), Bound);
    QTRY_COMPARE_WITH_TIMEOUT(f.drive.registerValue(0x20CA), quint16(0), Bound);
}

void tst_TrialRunMotion::manyJogPressesKeepOnePollOnThePty()
{
    DriveFixture f;
    QVERIFY(f.start());
    QTRY_COMPARE_WITH_TIMEOUT(f.jogTable()->item(3, 3)->text(), QString("100"), Bound);
    f.button("Servo ON")->click();
    for (int i = 0; i < 10; ++i) {
        emit f.jogButton(0)->pressed();
        emit f.jogButton(0)->released();
    }
    const QByteArray poll = literalFrame(PositionPollFrame);
    const int pollsSoFar = f.drive.countOf(poll);
    QTRY_VERIFY_WITH_TIMEOUT(f.drive.countOf(poll) > pollsSoFar + 20, Bound);
    f.button("Servo OFF")->click();
    const QByteArray servoOff = packParameterWrite("Pn202", "0000");
    QTRY_COMPARE_WITH_TIMEOUT(f.drive.countOf(servoOff), 1, Bound);
    // Nothing more arrives: the link goes quiet once the window has its last answer.
    int seen = -1;
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        const int now = f.drive.requestCount();
        const bool quiet = now == seen;
        seen = now;
        return quiet;
    }(), Bound);
    const QList<QByteArray> requests = f.drive.requests();
    // At most the one poll on its way when the servo went off follows the servo-off word.
    const QList<QByteArray> after = requests.mid(requests.lastIndexOf(servoOff) + 1);
    QVERIFY2(after.count(poll) <= 1, qPrintable(QString::number(after.count(poll))));
}

void tst_TrialRunMotion::onceForwardMoveChangesThePositionByTheDistance()
{
    DriveFixture f;
    f.drive.setRegister(0x213C, 3000); // 300 rpm: the move takes a fraction of a second
    QVERIFY(f.enterStepThree());
    f.radio("Once")->click();
    QTRY_COMPARE_WITH_TIMEOUT(f.operationTable()->item(6, 3)->text(), QString("30000"), Bound);
    QTRY_COMPARE_WITH_TIMEOUT(f.drive.registerValue(0x212C), quint16(1), Bound);
    QCOMPARE(f.operationTable()->item(0, 3)->text(), QString("10000"));
    const qint32 start = f.driveValue(TrialRunRegister::Position);

    QList<QPushButton *> images;
    for (QPushButton *b : f.window->findChildren<QPushButton *>()) {
        if (b->text().isEmpty())
            images.append(b);
    }
    // Press and release at once: the release still reaches the drive last.
    emit images.at(2)->pressed();
    emit images.at(2)->released();
    const QByteArray trigger = packParameterWrite("Pn202", "0401");
    const QByteArray servoOn = packParameterWrite("Pn202", "0001");
    QTRY_COMPARE_WITH_TIMEOUT(f.drive.countOf(servoOn), 1, Bound);
    const QList<QByteArray> requests = f.drive.requests();
    QVERIFY(requests.indexOf(trigger) >= 0);
    QVERIFY(requests.indexOf(trigger) < requests.indexOf(servoOn));
    QTRY_COMPARE_WITH_TIMEOUT(f.observedPosition(), start + 10000, MotionBound);
    QCOMPARE(f.drive.registerValue(TrialRunRegister::Pn202), quint16(0x0001));
}

void tst_TrialRunMotion::continuousRunGoesBackAndForthAndStopsOnPause()
{
    DriveFixture f;
    // Segment 1 at 60 rpm without a wait, copied into segment 2: the motor never stands
    // while the run goes on, a second each way.
    f.drive.setRegister(0x23EE, 600);
    f.drive.setRegister(0x23F1, 0);
    QVERIFY(f.enterStepThree());
    f.radio("Continuous")->click();
    // The wait of segment 2 is the last of the copied values.
    QTRY_COMPARE_WITH_TIMEOUT(f.driveValue(0x23F6), qint32(0), Bound);
    QCOMPARE(f.drive.registerValue(0x23F4), quint16(600));
    QCOMPARE(f.driveValue(0x23F2), qint32(-10000));
    QCOMPARE(f.drive.registerValue(0x23E9), quint16(2));
    const qint32 start = f.driveValue(TrialRunRegister::Position);

    QPushButton *runPause = f.window->findChild<QPushButton *>(QStringLiteral("Run"));
    runPause->click();
    QTRY_VERIFY_WITH_TIMEOUT(f.observedPosition() > start + 6000, MotionBound);
    QTRY_VERIFY_WITH_TIMEOUT(f.observedPosition() < start + 4000, MotionBound);

    runPause->click();
    QTRY_COMPARE_WITH_TIMEOUT(f.drive.registerValue(TrialRunRegister::Pn202), quint16(0), MotionBound);
    const qint32 stopped = f.driveValue(TrialRunRegister::Position);
    const QByteArray probe = readRequest(TrialRunRegister::Position, 2);
    const int probes = f.drive.countOf(probe);
    constexpr int MoreProbes = 5;
    for (int i = 0; i < MoreProbes; ++i)
        f.link.writeSlot(probe, QStringLiteral("Position probe"));
    // The window's own last poll may still be on its way, or copied on a machine that stalls
    // the link: at least the probes asked for reach the drive, and the motor has not moved.
    QTRY_VERIFY_WITH_TIMEOUT(f.drive.countOf(probe) >= probes + MoreProbes, MotionBound);
    QCOMPARE(f.driveValue(TrialRunRegister::Position), stopped);
}

void tst_TrialRunMotion::jogReleaseInAnOutageEndsWithTheServoOff()
{
    DialogRecorder dialogs;
    DriveFixture f;
    f.link.setTimes(outageLinkTimes());
    QVERIFY(f.start(true));
    QTRY_COMPARE_WITH_TIMEOUT(f.jogTable()->item(3, 3)->text(), QString("100"), Bound);
    f.button("Servo ON")->click();
    QTRY_COMPARE_WITH_TIMEOUT(f.shown(1), QString("0"), Bound);
    const quint16 inputWord = TrialRunRegister::Pn202;
    emit f.jogButton(0)->pressed();
    QTRY_COMPARE_WITH_TIMEOUT(f.drive.registerValue(inputWord), InputWord::ForwardJog, Bound);
    // A position read after the jog has its answer, so the jog's came before it: the press is
    // confirmed, and the outage does not void it.
    QTRY_VERIFY_WITH_TIMEOUT(f.shown(1).toInt() > 0, Bound);

    // The release is handed over while the drive is silent. In the next run nothing is known
    // of the drive's word, so "servo on alone" would switch an input on long after the click:
    // it is void, the window switches the servo off, and the drive stops jogging.
    const int from = f.onlineReports.size();
    f.drive.fallSilentFor(OutageMs);
    emit f.jogButton(0)->released();
    QVERIFY(f.lostSince(from, Bound));
    QVERIFY(f.back(Bound));
    QTRY_COMPARE_WITH_TIMEOUT(f.drive.registerValue(inputWord), InputWord::Off, Bound);
    QTRY_VERIFY_WITH_TIMEOUT(dialogs.texts().contains(QLatin1String(SwitchedOffText)), Bound);
    QVERIFY(f.button("Servo ON")->isEnabled());
    QVERIFY(!f.jogButton(0)->isEnabled());
}

// Position RUN's frames are no motion: given in a silence not yet noticed they go after
// the return, and the moves wait for the answer to the limits.
void tst_TrialRunMotion::positionRunInAnUnnoticedSilenceGoesAfterTheReturn()
{
    DialogRecorder boxes;
    DriveFixture f;
    QVERIFY(openedAt(f, Stage::ServoOff));
    const int from = f.onlineReports.size();
    f.drive.fallSilentFor(OutageMs);
    f.button("Position RUN")->click();
    f.radio("Once")->click();
    QVERIFY(f.lostSince(from, Bound));
    QVERIFY(!f.imageButton(2)->isEnabled());
    QVERIFY(!f.imageButton(4)->isEnabled());
    QVERIFY(f.back(Bound));

    QTRY_VERIFY_WITH_TIMEOUT(f.imageButton(2)->isEnabled(), Bound);
    QVERIFY(f.imageButton(4)->isEnabled());
    // The limits frame's answer enables the moves; the frame after it, which switches the
    // inputs off, may still be on its way.
    const auto offAfterLimits = [&] {
        const QList<QByteArray> after = sinceTheReturn(f.drive);
        const int limits = after.indexOf(limitsFrame(0, 0));
        return limits >= 0 && after.indexOf(inputWordFrame(InputWord::Off)) > limits;
    };
    QTRY_VERIFY_WITH_TIMEOUT(offAfterLimits(), Bound);
    QCOMPARE(f.drive.registerValue(0x200B), quint16(0));
    QCOMPARE(f.drive.registerValue(TrialRunRegister::Pn202), InputWord::Off);
    QVERIFY(!boxes.texts().contains(QLatin1String(SwitchedOffText)));
}

QTEST_MAIN(tst_TrialRunMotion)
#include "tst_trialrunmotion.moc"
