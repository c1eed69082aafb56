// The drive's settings saved when the window opens and written back when it closes,
// whatever the drive's timing, refusals and silences.
#include "dialogrecorder.h"
#include "drivefixture.h"
#include "motioncommand.h"
#include "windownames.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

namespace {

const quint16 SavedRegisters[] = {0x20CA, 0x200B, 0x20C8, 0x20DB, 0x20DC, 0x20DD, 0x2007, 0x2008, 0x2009, 0x200A,
                                  0x213A, 0x213B, 0x213C, 0x213D, 0x2322, 0x2329, 0x2327, 0x2328, 0x23EC, 0x23ED,
                                  0x23EE, 0x23EF, 0x23F0, 0x23F1, 0x23F2, 0x23F3, 0x23F4, 0x23F5, 0x23F6, 0x23F7,
                                  0x2064, 0x2332, 0x2333, 0x2334, 0x2335, 0x212C, 0x23E8, 0x23E9};

} // namespace

class tst_TrialRunRestore : public QObject
{
    Q_OBJECT

private slots:
    void openingConfiguresTheDriveAndCloseRestoresIt_data();
    void openingConfiguresTheDriveAndCloseRestoresIt();
    void closeWithTheDriveSilentEndsInTheFailureBox_data();
    void closeWithTheDriveSilentEndsInTheFailureBox();
    void refusedRestoreIsNamed_data();
    void refusedRestoreIsNamed();
    void openingCompletesAfterAnOutage();
    void closedDuringAnOutageSendsNothingAfterTheReturn();
    void writeBackGoesAfterTheReturnWithoutTheVoidPress();
};

void tst_TrialRunRestore::openingConfiguresTheDriveAndCloseRestoresIt_data()
{
    QTest::addColumn<int>("fault");
    QTest::newRow("a drive that answers at once") << int(SimulatedDrive::Fault::None);
    // The link writes every request again before its answer comes.
    QTest::newRow("every request answered 60 ms late") << int(SimulatedDrive::Fault::DelayEachCopy);
    QTest::newRow("every reply sent twice") << int(SimulatedDrive::Fault::Duplicate);
    // The probe's answer comes once: the first repeat comes with the window's first read.
    QTest::newRow("every reply sent twice from the first window request on") << -int(SimulatedDrive::Fault::Duplicate);
}

void tst_TrialRunRestore::openingConfiguresTheDriveAndCloseRestoresIt()
{
    QFETCH(int, fault);
    DriveFixture f;
    LinkTimes times = generousLinkTimes();
    if (fault == int(SimulatedDrive::Fault::DelayEachCopy)) {
        f.drive.setFault(SimulatedDrive::Fault::DelayEachCopy, SimulatedDrive::UntilCleared, 60);
        times.firstWaitMs = 50;
        // The short first wait leaves the probe's three passes some 0.25 s in all, which a
        // loaded machine can spend before the drive's thread answers: the row is about the
        // copies, not about losing the drive, so the probe gets a request's passes.
        times.probeTries = times.lostAfterTimeouts;
    } else if (fault == int(SimulatedDrive::Fault::Duplicate)) {
        f.drive.setFault(SimulatedDrive::Fault::Duplicate, SimulatedDrive::UntilCleared, 2);
        times.probeQuietMs = 500;
        times.repeatQuietMinMs = 100;
    } else if (fault == -int(SimulatedDrive::Fault::Duplicate)) {
        times.repeatQuietMinMs = 100;
    }
    f.link.setTimes(times);
    QHash<quint16, quint16> before;
    for (quint16 reg : SavedRegisters)
        before.insert(reg, f.drive.registerValue(reg));
    QVERIFY(f.start(false, [&] {
        if (fault == -int(SimulatedDrive::Fault::Duplicate))
            f.drive.setFault(SimulatedDrive::Fault::Duplicate, SimulatedDrive::UntilCleared, 2);
    }));
    QTRY_COMPARE_WITH_TIMEOUT(f.jogTable()->item(3, 3)->text(), QString("100"), Bound);
    QCOMPARE(f.jogTable()->item(0, 3)->text(), QString("100.0"));
    QCOMPARE(f.drive.registerValue(0x200B), quint16(1));
    QCOMPARE(f.drive.registerValue(0x20DB), quint16(0x0027));
    QCOMPARE(f.drive.registerValue(0x20DC), quint16(0x0028));
    QCOMPARE(f.drive.registerValue(0x20DD), quint16(0x0025));
    QCOMPARE(f.drive.registerValue(0x20C8), quint16(0x0701));

    // The jog reads end with the position read; once it is answered the window is idle.
    // The link's probe, then the window's frames; a frame the link wrote again follows itself.
    // A late copy's reply may have the link write a read of its own to settle it (the probe's
    // frame, or one register of it): not the window's.
    const QByteArray probe = literalFrame(ProbeFrame);
    const QByteArray settling = readRequest(requestRegister(probe), 1);
    const auto written = [&f, &probe, &settling] {
        QList<QByteArray> frames;
        for (const QByteArray &frame : f.drive.requests()) {
            if (!frames.isEmpty() && (frame == probe || frame == settling))
                continue;
            if (frames.isEmpty() || frames.last() != frame)
                frames.append(frame);
        }
        return frames;
    };
    QTRY_VERIFY_WITH_TIMEOUT(written().size() >= 1 + 41, Bound);
    QCOMPARE(written().first(), literalFrame(ProbeFrame));
    QCOMPARE(written().mid(1, 30), openingReadFrames());
    f.drive.clearRequests();
    QSignalSpy removal(f.window.data(), &TrialRun::closeTrialRunWindow);
    QVERIFY(!f.window->close());
    QTRY_VERIFY_WITH_TIMEOUT(f.window.isNull(), Bound);
    QCOMPARE(removal.size(), 1);
    // The restores are writes; a read still in flight when the window closed may follow.
    QList<QByteArray> restores = written();
    restores.erase(std::remove_if(restores.begin(), restores.end(), [](const QByteArray &frame) { return frame.at(1) == 0x03; }),
                   restores.end());
    QCOMPARE(restores.size(), 30);
    QCOMPARE(requestRegister(restores.first()), TrialRunRegister::Pn202);
    // Exactly what the opening reads returned goes back, whatever the drive's timing.
    for (quint16 reg : SavedRegisters)
        QCOMPARE(f.drive.registerValue(reg), before.value(reg));
}

void tst_TrialRunRestore::closeWithTheDriveSilentEndsInTheFailureBox_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "en_US";
    QTest::newRow("Simplified Chinese") << "zh_CN";
}

void tst_TrialRunRestore::closeWithTheDriveSilentEndsInTheFailureBox()
{
    QFETCH(QString, language);
    Translation translation(language);
    DriveFixture f{TrialRunTimes()};
    QVERIFY(openedAndIdle(f));
    f.drive.setFault(SimulatedDrive::Fault::Silent, 0);
    QSignalSpy removal(f.window.data(), &TrialRun::closeTrialRunWindow);
    DialogRecorder boxes;
    QElapsedTimer clock;
    qint64 shownAtMs = -1;
    boxes.onMessage = [&](const DialogRecorder::Message &) {
        shownAtMs = clock.elapsed();
        return QMessageBox::Ok;
    };
    clock.start();
    QVERIFY(!f.window->close());
    QTRY_COMPARE_WITH_TIMEOUT(boxes.messages.size(), 1, Bound);
    const DialogRecorder::Message &box = boxes.messages.first();
    QVERIFY2(shownAtMs >= TrialRunTimes().closeTimeoutMs, qPrintable(QString::number(shownAtMs)));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.title, QStringLiteral("失败"));
    QCOMPARE(box.text, QStringLiteral("初始参数回写失败！"));
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.defaultButton, QMessageBox::NoButton);
    QVERIFY(!box.parent);
    QTRY_VERIFY_WITH_TIMEOUT(f.window.isNull(), Bound);
    QCOMPARE(removal.size(), 1);
}

void tst_TrialRunRestore::refusedRestoreIsNamed_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::newRow("English") << "en_US" << "Some parameters could not be restored: Pn-011";
    QTest::newRow("Simplified Chinese") << "zh_CN" << "部分参数未能恢复：Pn-011";
}

void tst_TrialRunRestore::refusedRestoreIsNamed()
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    Translation translation(language);
    DriveFixture f;
    const quint16 pn200Before = f.drive.registerValue(0x20C8);
    QVERIFY(openedAndIdle(f));
    QCOMPARE(f.drive.registerValue(0x200B), quint16(1));
    f.drive.refuseWrites(0x200B, 0x04);
    QSignalSpy removal(f.window.data(), &TrialRun::closeTrialRunWindow);
    DialogRecorder boxes;
    QVERIFY(!f.window->close());
    QTRY_VERIFY_WITH_TIMEOUT(f.window.isNull(), Bound);
    QCOMPARE(boxes.messages.size(), 1);
    const DialogRecorder::Message &box = boxes.messages.first();
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.title, QStringLiteral("失败"));
    QCOMPARE(box.text, text);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.defaultButton, QMessageBox::NoButton);
    QVERIFY(!box.parent);
    QCOMPARE(removal.size(), 1);
    // The others were restored; the refused one kept its trial-run value.
    QCOMPARE(f.drive.registerValue(0x20C8), pn200Before);
    QCOMPARE(f.drive.registerValue(0x200B), quint16(1));
}

// The drive falls silent while the window reads it: the link is lost and comes back, and
// the opening goes on where it stood.
void tst_TrialRunRestore::openingCompletesAfterAnOutage()
{
    DialogRecorder dialogs;
    DriveFixture f;
    f.link.setTimes(outageLinkTimes());
    QVERIFY(f.start(true));
    QTRY_VERIFY_WITH_TIMEOUT(f.drive.requestCount() >= 1 + 5, Bound);
    QVERIFY(f.outage(OutageMs, Bound));
    QTRY_COMPARE_WITH_TIMEOUT(f.jogTable()->item(3, 3)->text(), QString("100"), Bound);
    QCOMPARE(f.jogTable()->item(0, 3)->text(), QString("100.0"));
    QTRY_COMPARE_WITH_TIMEOUT(f.drive.registerValue(0x20C8), quint16(0x0701), Bound);
}

// Closed while the drive is silent, after trial settings and a jog were handed over: once
// the window has gone, nothing of it reaches the drive when it comes back but a stop it
// handed before (the inputs off): closing a window takes back its starts, never a stop.
void tst_TrialRunRestore::closedDuringAnOutageSendsNothingAfterTheReturn()
{
    DialogRecorder dialogs;
    TrialRunTimes times = generousTrialRunTimes();
    times.closeTimeoutMs = 300;
    DriveFixture f(times);
    f.link.setTimes(outageLinkTimes());
    QVERIFY(f.start(true));
    QTRY_COMPARE_WITH_TIMEOUT(f.jogTable()->item(3, 3)->text(), QString("100"), Bound);
    // As the main window does when it deletes the window.
    QObject::connect(f.window.data(), &QObject::destroyed, &f.link,
                     [&f] { f.link.withdrawWindow(QLatin1String(WindowNames::TrialRun)); });

    const int from = f.onlineReports.size();
    f.drive.fallSilentFor(OutageMs);
    f.button("Servo ON")->click();
    emit f.jogButton(0)->pressed();
    QVERIFY(f.lostSince(from, Bound));
    f.window->close();
    QTRY_VERIFY_WITH_TIMEOUT(f.window.isNull(), Bound);
    // From here on nothing of the window may reach the drive, during the silence or after.
    f.drive.clearRequests();
    QVERIFY(f.back(Bound));
    QVERIFY(f.drive.silencedRequests() > 0);

    // Back: the link serves another window, and nothing of the Trial Run's.
    f.link.writeSlot(readRequest(0x2000, 1), QLatin1String(WindowNames::Editor));
    QTRY_VERIFY_WITH_TIMEOUT(!f.routed.filter(QStringLiteral("Editor:")).isEmpty(), Bound);
    for (const QByteArray &frame : f.drive.requests()) {
        const std::optional<quint16> inputs = MotionCommand::inputWordWritten(frame);
        QVERIFY2(frame == readRequest(0x2000, 1) || frame == literalFrame(ProbeFrame) || (inputs && *inputs == 0),
                 frame.toHex().constData());
    }
}

// Closed in a silence not yet noticed, after a Servo ON that went into it: the write-back
// reaches the drive once it is back, the Servo ON never.
void tst_TrialRunRestore::writeBackGoesAfterTheReturnWithoutTheVoidPress()
{
    DialogRecorder boxes;
    DriveFixture f;
    QVERIFY(openedAt(f, Stage::ServoOff));
    const quint16 pn011Before = 0;
    QCOMPARE(f.drive.registerValue(0x200B), quint16(1));
    const int from = f.onlineReports.size();
    f.drive.fallSilentFor(OutageMs);
    f.button("Servo ON")->click();
    QVERIFY(!f.window->close());
    QVERIFY(f.lostSince(from, Bound));
    QVERIFY(f.back(Bound));

    QTRY_VERIFY_WITH_TIMEOUT(f.window.isNull(), Bound);
    QVERIFY(!sinceTheReturn(f.drive).contains(inputWordFrame(InputWord::ServoOn)));
    QCOMPARE(f.drive.registerValue(0x200B), pn011Before);
    QCOMPARE(f.drive.registerValue(TrialRunRegister::Pn202), InputWord::Off);
}

QTEST_MAIN(tst_TrialRunRestore)
#include "tst_trialrunrestore.moc"
