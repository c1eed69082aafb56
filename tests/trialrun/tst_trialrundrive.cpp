#include "dialogrecorder.h"
#include "labelgrop.h"
#include "linkfixture.h"
#include "trialrunfixture.h"
#include "trialrunframes.h"
#include "windownames.h"

#include <QCoreApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

#include <algorithm>
#include <functional>

namespace {

constexpr int Bound = 60000;
// Waits on the simulated motor, which keeps wall-clock time however loaded the machine is.
constexpr int MotionBound = 120000;
// Long enough for the link, on the program's own waits, to lose a silent drive.
constexpr int OutageMs = 1500;

// The window wired to the link the way the main window wires it, over the simulated drive.
struct DriveFixture : LinkFixture, TrialRunWidgets {
    explicit DriveFixture(const TrialRunTimes &times = generousTrialRunTimes()) : times(times)
    {
        initResources();
        drive.loadTrialRunValues();
    }
    ~DriveFixture() override { delete window; }

    // Starts the link and, once its probe has been answered, opens the window. The window
    // reads the drive as soon as the port is open; a frame of it queued before the probe
    // has left would take the probe's place, which is the link's concern, not this one's.
    bool start(bool watch = false, const std::function<void()> &beforeOpening = {})
    {
        LinkFixture::start(SerialPort::UsbRate, watch);
        if (!QTest::qWaitFor([this] { return drive.requestCount() >= 1 && onlineReports.contains(true); }, Bound))
            return false;
        if (beforeOpening)
            beforeOpening();
        window = new TrialRun(times);
        window->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(window, &TrialRun::writeToSerialPort, &link, &SerialPort::writeTicketed);
        QObject::connect(window, &TrialRun::withdrawTicket, &link, &SerialPort::withdrawTicket);
        QObject::connect(&link, &SerialPort::servoONOFFLine, window, &TrialRun::linkStateChanged);
        QObject::connect(&link, SIGNAL(handleTrialRun(QByteArray)), window, SLOT(handleTrialRun(QByteArray)));
        return true;
    }

    const TrialRunTimes times;

    // The jog buttons: forward, then rollback.
    QPushButton *jogButton(int index) const
    {
        QList<QPushButton *> images;
        for (QPushButton *b : window->findChildren<QPushButton *>()) {
            if (b->text().isEmpty())
                images.append(b);
        }
        return images.at(index);
    }
    QString shown(int group) const { return window->findChildren<LabelGrop *>().at(group)->valueLabel->text(); }
    qint32 driveValue(quint16 reg) const
    {
        return static_cast<qint32>((static_cast<quint32>(drive.registerValue(reg)) << 16) | drive.registerValue(reg + 1));
    }

    // The drive works its motion out when a request arrives: this read, routed to no
    // window, keeps it moving on while the window is quiet. One at a time, so that a slow
    // link never holds a pile of them ahead of the window's frames.
    qint32 observedPosition()
    {
        const QByteArray probe = readRequest(TrialRunRegister::Position, 2);
        if (drive.countOf(probe) >= probesSent) {
            link.writeSlot(probe, QStringLiteral("Position probe"));
            ++probesSent;
        }
        return driveValue(TrialRunRegister::Position);
    }
    int probesSent = 0;

    bool enterStepThree()
    {
        if (!start() || !QTest::qWaitFor([this] { return jogTable()->item(3, 3)->text() == QLatin1String("100"); }, Bound))
            return false;
        button("Position RUN")->click();
        return QTest::qWaitFor([this] { return drive.countOf(packParameterWrite("Pn202", "0000")) == 1; }, Bound);
    }
};

// The program's Simplified Chinese translation, installed while this lives when asked for.
class Translation
{
public:
    explicit Translation(const QString &language)
    {
        initResources();
        if (language == QLatin1String("zh_CN") && translator.load(QStringLiteral(":/lan/kt_zh_CN.qm")))
            QCoreApplication::installTranslator(&translator);
    }
    ~Translation() { QCoreApplication::removeTranslator(&translator); }
    Translation(const Translation &) = delete;
    Translation &operator=(const Translation &) = delete;

private:
    QTranslator translator;
};

// The window opened and done with its opening: the jog reads, the position read last.
bool openedAndIdle(DriveFixture &f)
{
    return f.start() && QTest::qWaitFor([&f] { return f.drive.requestCount() >= 1 + 41; }, Bound);
}

const quint16 SavedRegisters[] = {0x20CA, 0x200B, 0x20C8, 0x20DB, 0x20DC, 0x20DD, 0x2007, 0x2008, 0x2009, 0x200A,
                                  0x213A, 0x213B, 0x213C, 0x213D, 0x2322, 0x2329, 0x2327, 0x2328, 0x23EC, 0x23ED,
                                  0x23EE, 0x23EF, 0x23F0, 0x23F1, 0x23F2, 0x23F3, 0x23F4, 0x23F5, 0x23F6, 0x23F7,
                                  0x2064, 0x2332, 0x2333, 0x2334, 0x2335, 0x212C, 0x23E8, 0x23E9};

// Long enough that a press made once the loss is shown still falls in the silence.
constexpr int LongOutageMs = 3000;
constexpr qint64 SecondUs = 1000000;
constexpr char SwitchedOffText[] = "The drive did not confirm the command: the servo has been switched off.";

// What the drive received since its last probe: since the link's return, once it is back.
QList<QByteArray> sinceTheReturn(const SimulatedDrive &drive)
{
    const QList<QByteArray> requests = drive.requests();
    return requests.mid(requests.lastIndexOf(literalFrame(ProbeFrame)) + 1);
}

enum class Stage { ServoOff, ServoOn, MovesReady };
using Press = std::function<void(DriveFixture &)>;

// The window opened on a watched link that loses a silent drive quickly, taken to `stage`.
bool openedAt(DriveFixture &f, Stage stage)
{
    f.link.setTimes(outageLinkTimes());
    if (!f.start(true) || !QTest::qWaitFor([&f] { return f.jogTable()->item(3, 3)->text() == QLatin1String("100"); }, Bound))
        return false;
    switch (stage) {
    case Stage::ServoOff:
        return true;
    case Stage::ServoOn:
        f.button("Servo ON")->click();
        return QTest::qWaitFor([&f] { return f.shown(1) == QLatin1String("0"); }, Bound);
    case Stage::MovesReady:
        f.button("Position RUN")->click();
        f.radio("Once")->click();
        return QTest::qWaitFor([&f] { return f.imageButton(2)->isEnabled() && f.drive.registerValue(0x212C) == 1; }, Bound);
    }
    return false;
}

} // namespace

Q_DECLARE_METATYPE(Stage)
Q_DECLARE_METATYPE(Press)

class tst_TrialRunDrive : public QObject
{
    Q_OBJECT

private slots:
    void openingConfiguresTheDriveAndCloseRestoresIt_data();
    void openingConfiguresTheDriveAndCloseRestoresIt();
    void jogMovesThePositionAndTheExtremesBecomeTheLimits();
    void manyJogPressesKeepOnePollOnThePty();
    void onceForwardMoveChangesThePositionByTheDistance();
    void continuousRunGoesBackAndForthAndStopsOnPause();
    void closeWithTheDriveSilentEndsInTheFailureBox_data();
    void closeWithTheDriveSilentEndsInTheFailureBox();
    void refusedRestoreIsNamed_data();
    void refusedRestoreIsNamed();
    void openingCompletesAfterAnOutage();
    void positionPollAndJogReleaseGoOnAfterAnOutage();
    void closedDuringAnOutageSendsNothingAfterTheReturn();
    void motionPressInASilenceNeverReachesTheDriveLate_data();
    void motionPressInASilenceNeverReachesTheDriveLate();
    void pressWhoseAnswerWasLostEndsStoppedAndOff();
    void releaseAfterAVoidServoOnSwitchesOff();
    void positionRunInAnUnnoticedSilenceGoesAfterTheReturn();
    void writeBackGoesAfterTheReturnWithoutTheVoidPress();
    void positionPollKeepsItsRateThroughOutages();
    void positionRunAfterAnOutageReachesTheDriveAtOnce();
};

void tst_TrialRunDrive::openingConfiguresTheDriveAndCloseRestoresIt_data()
{
    QTest::addColumn<int>("fault");
    QTest::newRow("a drive that answers at once") << int(SimulatedDrive::Fault::None);
    // The link writes every request again before its answer comes.
    QTest::newRow("every request answered 60 ms late") << int(SimulatedDrive::Fault::DelayEachCopy);
    QTest::newRow("every reply sent twice") << int(SimulatedDrive::Fault::Duplicate);
    // The probe's answer comes once: the first repeat comes with the window's first read.
    QTest::newRow("every reply sent twice from the first window request on") << -int(SimulatedDrive::Fault::Duplicate);
}

void tst_TrialRunDrive::openingConfiguresTheDriveAndCloseRestoresIt()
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

void tst_TrialRunDrive::jogMovesThePositionAndTheExtremesBecomeTheLimits()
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

void tst_TrialRunDrive::manyJogPressesKeepOnePollOnThePty()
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

void tst_TrialRunDrive::onceForwardMoveChangesThePositionByTheDistance()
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

void tst_TrialRunDrive::continuousRunGoesBackAndForthAndStopsOnPause()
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
    QTRY_COMPARE_WITH_TIMEOUT(f.drive.countOf(probe), probes + MoreProbes, MotionBound);
    QCOMPARE(f.driveValue(TrialRunRegister::Position), stopped);
}

void tst_TrialRunDrive::closeWithTheDriveSilentEndsInTheFailureBox_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "en_US";
    QTest::newRow("Simplified Chinese") << "zh_CN";
}

void tst_TrialRunDrive::closeWithTheDriveSilentEndsInTheFailureBox()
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

void tst_TrialRunDrive::refusedRestoreIsNamed_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::newRow("English") << "en_US" << "Some parameters could not be restored: Pn-011";
    QTest::newRow("Simplified Chinese") << "zh_CN" << "部分参数未能恢复：Pn-011";
}

void tst_TrialRunDrive::refusedRestoreIsNamed()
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
void tst_TrialRunDrive::openingCompletesAfterAnOutage()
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

void tst_TrialRunDrive::positionPollAndJogReleaseGoOnAfterAnOutage()
{
    DialogRecorder dialogs;
    DriveFixture f;
    f.link.setTimes(outageLinkTimes());
    QVERIFY(f.start(true));
    QTRY_COMPARE_WITH_TIMEOUT(f.jogTable()->item(3, 3)->text(), QString("100"), Bound);
    f.button("Servo ON")->click();
    QTRY_COMPARE_WITH_TIMEOUT(f.shown(1), QString("0"), Bound);
    const QByteArray release = inputWordFrame(InputWord::ServoOn);
    const quint16 inputWord = requestRegister(release);
    emit f.jogButton(0)->pressed();
    QTRY_COMPARE_WITH_TIMEOUT(f.drive.registerValue(inputWord), InputWord::ForwardJog, Bound);

    // The release is handed over while the drive is silent.
    const int from = f.onlineReports.size();
    f.drive.fallSilentFor(OutageMs);
    emit f.jogButton(0)->released();
    QVERIFY(f.lostSince(from, Bound));
    QVERIFY(f.back(Bound));
    QTRY_COMPARE_WITH_TIMEOUT(f.drive.registerValue(inputWord), InputWord::ServoOn, Bound);
    // The poll goes on: the drive is asked for the position again and again.
    f.drive.clearRequests();
    const QByteArray poll = literalFrame(PositionPollFrame);
    QTRY_VERIFY_WITH_TIMEOUT(f.drive.countOf(poll) >= 10, Bound);
}

// Closed while the drive is silent, after trial settings and a jog were handed over: once
// the window has gone, nothing of it reaches the drive when it comes back.
void tst_TrialRunDrive::closedDuringAnOutageSendsNothingAfterTheReturn()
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
    for (const QByteArray &frame : f.drive.requests())
        QVERIFY2(frame == readRequest(0x2000, 1) || frame == literalFrame(ProbeFrame), frame.toHex().constData());
}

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

// Position RUN's frames are no motion: given in a silence not yet noticed they go after
// the return, and the moves wait for the answer to the limits.
void tst_TrialRunDrive::positionRunInAnUnnoticedSilenceGoesAfterTheReturn()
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

// Closed in a silence not yet noticed, after a Servo ON that went into it: the write-back
// reaches the drive once it is back, the Servo ON never.
void tst_TrialRunDrive::writeBackGoesAfterTheReturnWithoutTheVoidPress()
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

// Standing still with the servo on, the window polls the position back to back. Each
// silence loses the link once; in the second after the probe's answer the poll runs at
// least at 0.8 of its rate in the second before, and the link is not lost again.
void tst_TrialRunDrive::positionPollKeepsItsRateThroughOutages()
{
    DialogRecorder boxes;
    DriveFixture f;
    QVERIFY(openedAt(f, Stage::ServoOn));
    const QByteArray poll = literalFrame(PositionPollFrame);
    const auto pollsIn = [&](qint64 fromUs, qint64 forUs = SecondUs) {
        return f.driveReadPast(fromUs + forUs, Bound) ? f.readBetween(fromUs, fromUs + forUs).count(poll) : -1;
    };
    constexpr int Outages = 10;
    int backAt = f.onlineReports.size();
    int allBefore = 0;
    int allAfter = 0;
    QStringList counts;
    for (int outage = 0; outage <= Outages; ++outage) {
        const int before = pollsIn(steadyNowUs());
        QVERIFY2(!f.onlineReports.mid(backAt).contains(false), qPrintable(QStringLiteral("lost again after outage %1").arg(outage)));
        if (outage == Outages)
            break;
        QVERIFY(before > 0);
        QVERIFY(f.outage(OutageMs, Bound));
        backAt = f.onlineReports.size();
        const qint64 probeUs = f.lastProbeReadUs();
        const int after = pollsIn(probeUs);
        const int twoSeconds = pollsIn(probeUs, 2 * SecondUs);
        counts.append(QStringLiteral("%1 before, %2 after, %3 in two seconds").arg(before).arg(after).arg(twoSeconds));
        allBefore += before;
        allAfter += after;
        // A debt of owed copies left the poll at a few a second for many seconds. On a machine
        // with four busy processes a core each poll waits on the scheduler at every hop, and
        // one second can lose half its polls to a burst of other work; the sum over all
        // outages evens that out, and each outage's first two seconds show a debt.
        QVERIFY2(twoSeconds >= 0.5 * before, qPrintable(QStringLiteral("outage %1: %2").arg(outage + 1).arg(counts.last())));
    }
    QVERIFY2(allAfter >= 0.8 * allBefore, qPrintable(counts.join(QStringLiteral("; "))));
}

// Position RUN clicked once the link is back: its frames, the limits among them, reach
// the drive within half a second of the click.
void tst_TrialRunDrive::positionRunAfterAnOutageReachesTheDriveAtOnce()
{
    DialogRecorder boxes;
    DriveFixture f;
    QVERIFY(openedAt(f, Stage::ServoOn));
    QVERIFY(f.outage(OutageMs, Bound));
    const int backAt = f.onlineReports.size();
    QTRY_VERIFY_WITH_TIMEOUT(sinceTheReturn(f.drive).contains(literalFrame(PositionPollFrame)), Bound);
    const QList<QByteArray> frames = operationEntryFrames(f.shown(0).toInt(), f.shown(2).toInt());
    const qint64 clickedAt = steadyNowUs();
    f.button("Position RUN")->click();
    // When each frame first reached the drive after the click.
    const auto readAt = [&f, clickedAt](const QByteArray &frame) {
        const QList<QByteArray> requests = f.drive.requests();
        const QList<qint64> times = f.drive.requestTimesUs();
        for (int i = 0; i < std::min(requests.size(), times.size()); ++i) {
            if (times.at(i) >= clickedAt && requests.at(i) == frame)
                return times.at(i);
        }
        return qint64(-1);
    };
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(frames.begin(), frames.end(), [&](const QByteArray &frame) { return readAt(frame) >= 0; }),
                             Bound);
    for (const QByteArray &frame : frames) {
        const qint64 afterMs = (readAt(frame) - clickedAt) / 1000;
        QVERIFY2(afterMs <= 500, qPrintable(QStringLiteral("%1 reached the drive %2 ms after the click")
                                                .arg(QString::fromLatin1(frame.toHex())).arg(afterMs)));
    }
    QVERIFY(!f.onlineReports.mid(backAt).contains(false));
}

QTEST_MAIN(tst_TrialRunDrive)
#include "tst_trialrundrive.moc"
