#include "dialogrecorder.h"
#include "frames.h"
#include "linkfixture.h"

#include <QtTest>
#include <algorithm>
#include <atomic>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

using Fault = SimulatedDrive::Fault;

namespace {
constexpr int Bound = 5000;
const QByteArray Probe = QByteArray::fromHex(ProbeFrame);
const QByteArray Stop = QByteArray::fromHex(ScopeStopFrame);
} // namespace

class tst_SerialPort : public QObject
{
    Q_OBJECT

private slots:
    void checkAnswerRoutesOnlyGoodFrames();
    void probeIsFirstFrameOfARun();
    void queuedFramesFollowTheProbeInOrder();
    void silentDriveEndsRunAfterThreeWaits_data();
    void silentDriveEndsRunAfterThreeWaits();
    void goodReplyClearsLinkFailed();
    void spoiledReplyKeepsLinkOnlineAndRequestIsWrittenAgain_data();
    void spoiledReplyKeepsLinkOnlineAndRequestIsWrittenAgain();
    void usbDriveSilentAfterProbeGetsRequestTwentyTimes();
    void firstUnexpectedScopeChunkStopsTheStream();
    void answersAreRoutedByWindowName_data();
    void answersAreRoutedByWindowName();
    void exceptionReplyIsRoutedWhole();
    void pendingScopeFrame_data();
    void pendingScopeFrame();
    void splitReplyIsJoined_data();
    void splitReplyIsJoined();
    void vanishedDriveEndsRunWithoutSpin();
    void requestQueuedWhileIdleLeavesAtOnce();
    void burstWhileDriveAnswersSlowlyKeepsOrder_data();
    void burstWhileDriveAnswersSlowlyKeepsOrder();
    void strayReplyReachesNoWindow_data();
    void strayReplyReachesNoWindow();
    void probeAnswerReachesNoWindow();
    void probeOutstandingHoldsQueuedFrames();
    void requestInFlightWhenARunEndsFollowsTheNextProbe_data();
    void requestInFlightWhenARunEndsFollowsTheNextProbe();
    void requestUnansweredThroughThreeLostRunsIsDroppedAndTold();
    void withdrawnWindowIsNotWrittenAgain();
    void withdrawnTicketLeavesTheSameBytesOfAnotherTicket();
    void doubledRepliesReachOnlyTheirRequest_data();
    void doubledRepliesReachOnlyTheirRequest();
    void requestAScopeFrameReplacedStaysInFlight_data();
    void requestAScopeFrameReplacedStaysInFlight();
    void scopeFrameTakenWithARequestIsNotLost();
    void streamAskedForBeforeTheScopeReportsIsKept();
    void streamingWhileAWindowPollsLosesNothing();
    void rs485StreamLetsAPollAndTheStopThrough();
    void rs485FrameWithASliceHeldBackReachesTheScope();
    void frameBegunBeforeTheLinkThreadIsHeldIsJoined();
    void bytesWaitingWhenAWriteIsDueAreReadFirst_data();
    void bytesWaitingWhenAWriteIsDueAreReadFirst();
    void streamIsLostAfterTwentyEmptyWaitsNotWakes();
    void runningScopeWakesAnIdleLink();
    void drainEndsUnderADeviceThatNeverStops_data();
    void drainEndsUnderADeviceThatNeverStops();
    void rs485KeepsTheInterFrameGap_data();
    void rs485KeepsTheInterFrameGap();
    void refusedScopeConfigurationStopsTheScopeOnce();
    void scopeStoppedBetweenRunsIsNotConfiguredAgain();
};

namespace {

QString editorAnswer(quint16 value)
{
    return QStringLiteral("Editor:") + QString::fromLatin1(framed(QByteArray("010302" + QByteArray::number(value, 16).rightJustified(4, '0')).constData()).toHex());
}

} // namespace

void tst_SerialPort::checkAnswerRoutesOnlyGoodFrames()
{
    LinkFixture f;
    const QByteArray good = QByteArray::fromHex("01030400000000fa33");
    const QByteArray swapped = QByteArray::fromHex("0103040000000033fa");

    QVERIFY(f.link.checkAnswer(good, false));
    QVERIFY(!f.link.checkAnswer(swapped, true));
    QVERIFY(!f.link.checkAnswer(QByteArray(), true));
    QVERIFY(!f.link.checkAnswer(QByteArray(1, '\x01'), true));
    // Before any frame was taken from the queue there is no sender: a good reply goes nowhere.
    QVERIFY(f.link.checkAnswer(good, true));
    QCoreApplication::processEvents();
    QVERIFY(f.routed.isEmpty());
}

void tst_SerialPort::probeIsFirstFrameOfARun()
{
    LinkFixture f;
    f.start();
    QVERIFY(f.drive.waitForRequests(1, Bound));
    QCOMPARE(f.drive.requests().first(), Probe);
    QTRY_VERIFY_WITH_TIMEOUT(f.onlineReports.contains(true), Bound);
    QVERIFY(f.link.isRunning());
}

void tst_SerialPort::queuedFramesFollowTheProbeInOrder()
{
    LinkFixture f;
    const QList<QByteArray> frames = {LinkFixture::readFrame(0x2001), LinkFixture::readFrame(0x2002),
                                      LinkFixture::readFrame(0x2003, 2)};
    for (const QByteArray &frame : frames)
        f.link.writeSlot(frame, QStringLiteral("Editor"));
    f.link.writeSlot(QByteArray(), QStringLiteral("Editor")); // ignored
    f.start();

    QTRY_COMPARE_WITH_TIMEOUT(f.routed.size(), 3, Bound);
    QCOMPARE(f.drive.requests().mid(0, 4), QList<QByteArray>{Probe} + frames);
    QCOMPARE(f.drive.countOf(Probe), 1);
    QCOMPARE(f.routed, QStringList({"Editor:0103020000b844", "Editor:0103020000b844", "Editor:01030400000000fa33"}));
}

void tst_SerialPort::silentDriveEndsRunAfterThreeWaits_data()
{
    QTest::addColumn<int>("baud");
    QTest::newRow("USB") << int(SerialPort::UsbRate);
    QTest::newRow("RS-485 9600") << 9600;
}

void tst_SerialPort::silentDriveEndsRunAfterThreeWaits()
{
    QFETCH(int, baud);
    LinkFixture f;
    // The program's own waits: a drive that never answers makes the count whatever the load.
    f.link.setTimes(LinkTimes());
    f.drive.setFault(Fault::Silent, SimulatedDrive::UntilCleared);
    linkFailed = true; // a probe failure leaves an earlier failure report standing
    f.start(baud);

    QTRY_VERIFY_WITH_TIMEOUT(f.link.isFinished(), Bound);
    QCoreApplication::processEvents();
    QCOMPARE(f.drive.requests(), QList<QByteArray>({Probe, Probe, Probe}));
    QCOMPARE(f.onlineReports, QList<bool>({false}));
    QVERIFY(linkFailed);
    QVERIFY(!linkOpen);
}

void tst_SerialPort::goodReplyClearsLinkFailed()
{
    LinkFixture f;
    linkFailed = true;
    f.start();
    QTRY_VERIFY_WITH_TIMEOUT(!linkFailed, Bound);
    QVERIFY(linkOpen);
}

void tst_SerialPort::spoiledReplyKeepsLinkOnlineAndRequestIsWrittenAgain_data()
{
    QTest::addColumn<int>("fault");
    QTest::newRow("wrong CRC") << int(Fault::BadCrc);
    QTest::newRow("garbage") << int(Fault::Garbage);
}

void tst_SerialPort::spoiledReplyKeepsLinkOnlineAndRequestIsWrittenAgain()
{
    QFETCH(int, fault);
    LinkFixture f;
    // A request is written again after the spoiled reply; the wait for the second reply
    // is longer than any loaded machine's delay, so no third write can follow.
    LinkTimes times = generousLinkTimes();
    times.rs485WaitMs = Bound;
    f.link.setTimes(times);
    f.start(9600);
    QTRY_VERIFY_WITH_TIMEOUT(f.onlineReports.contains(true), Bound);

    const QByteArray request = LinkFixture::readFrame(0x2010);
    f.drive.setFault(Fault(fault), 1);
    f.onlineReports.clear();
    f.link.writeSlot(request, QStringLiteral("Editor"));

    QTRY_COMPARE_WITH_TIMEOUT(f.routed.size(), 1, Bound);
    QCOMPARE(f.drive.countOf(request), 2);
    QVERIFY(!f.onlineReports.contains(false));
    QVERIFY(f.onlineReports.contains(true));
}

void tst_SerialPort::usbDriveSilentAfterProbeGetsRequestTwentyTimes()
{
    LinkFixture f;
    f.start(SerialPort::UsbRate);

    QTRY_VERIFY_WITH_TIMEOUT(f.onlineReports.contains(true), Bound);

    f.drive.setFault(Fault::Silent, SimulatedDrive::UntilCleared);
    const QByteArray request = LinkFixture::readFrame(0x2020);
    f.link.writeSlot(request, QStringLiteral("Editor"));

    QTRY_VERIFY_WITH_TIMEOUT(f.link.isFinished(), 4 * Bound);
    QCoreApplication::processEvents();
    // Written before the run ended; the drive may read the last copies a little later.
    QTRY_COMPARE_WITH_TIMEOUT(f.drive.countOf(request), 20, Bound);
    QCOMPARE(f.onlineReports.last(), false);
    // Offline at the loss and again at the end of the run.
    QCOMPARE(f.onlineReports.count(false), 2);
    QVERIFY(f.routed.isEmpty());
    QVERIFY(!linkOpen);
}

void tst_SerialPort::firstUnexpectedScopeChunkStopsTheStream()
{
    LinkFixture f;
    f.drive.setFault(Fault::ScopeChunk, 1);
    f.start();

    QTRY_COMPARE_WITH_TIMEOUT(f.scopeChunks.size(), 1, Bound);
    QVERIFY(f.scopeChunks.first().isEmpty());
    QVERIFY(f.drive.waitForRequests(2, Bound));
    QCOMPARE(f.drive.requests().at(1), Stop);
    QTRY_VERIFY_WITH_TIMEOUT(f.onlineReports.contains(true), Bound);

    // Later frames of the same run, while nobody asked for a stream, reach no window and
    // tell the drive to stop again.
    const QByteArray chunk = QByteArray::fromHex("0114000c1001000200000000");
    f.drive.pushCut(chunk, 5, 20);
    QTRY_COMPARE_WITH_TIMEOUT(f.drive.countOf(Stop), 2, Bound);
    QCOMPARE(f.scopeChunks.size(), 1);
}

void tst_SerialPort::answersAreRoutedByWindowName_data()
{
    QTest::addColumn<QString>("windowName");
    QTest::addColumn<int>("address");
    QTest::addColumn<QStringList>("signalNames");

    QTest::newRow("Editor") << "Editor" << 0x2064 << QStringList{"Editor"};
    QTest::newRow("Trial Run") << "Trial Run" << 0x2064 << QStringList{"Trial Run"};
    QTest::newRow("Monitor") << "Monitor" << 0x2064 << QStringList{"Monitor"};
    QTest::newRow("Monitor fault history") << "Monitor" << 0x2352 << QStringList{"Monitor", "fault"};
    QTest::newRow("Gain Tuning stored register") << "Gain Tuning" << 0xE130 << QStringList{"Gain Tuning@57648"};
    QTest::newRow("lower-case monitor") << "monitor" << 0x2352 << QStringList{};
    QTest::newRow("Scope") << "Scope" << 0x2064 << QStringList{};
}

void tst_SerialPort::answersAreRoutedByWindowName()
{
    QFETCH(QString, windowName);
    QFETCH(int, address);
    QFETCH(QStringList, signalNames);

    LinkFixture f;
    f.drive.setRegister(quint16(address), 0x1234);
    f.link.writeSlot(LinkFixture::readFrame(quint16(address)), windowName);
    // A last Editor request marks the end: replies arrive in the order they were read.
    f.link.writeSlot(LinkFixture::readFrame(0x2000), QStringLiteral("Editor"));
    f.start();

    QTRY_VERIFY_WITH_TIMEOUT(!f.routed.isEmpty() && f.routed.last() == QStringLiteral("Editor:0103020000b844"), Bound);
    f.routed.removeLast();
    QStringList names;
    for (const QString &entry : f.routed) {
        names.append(entry.section(QLatin1Char(':'), 0, 0));
        QCOMPARE(entry.section(QLatin1Char(':'), 1), QStringLiteral("0103021234b533"));
    }
    QCOMPARE(names, signalNames);
}

void tst_SerialPort::exceptionReplyIsRoutedWhole()
{
    LinkFixture f;
    f.drive.setFaultFor(0x2000, Fault::ExceptionReply, 1, 0, 0x02);
    f.link.writeSlot(LinkFixture::readFrame(0x2000), QStringLiteral("Trial Run"));
    f.start();
    QTRY_COMPARE_WITH_TIMEOUT(f.routed, QStringList{"Trial Run:018302c0f1"}, Bound);
}

void tst_SerialPort::pendingScopeFrame_data()
{
    QTest::addColumn<QList<QByteArray>>("viaWriteSlot");
    QTest::addColumn<QList<QByteArray>>("viaWriteScopeData");
    QTest::addColumn<bool>("scopeStopped");
    QTest::addColumn<QByteArray>("afterProbe"); // empty: nothing of the scope's

    const QByteArray config1 = QByteArray::fromHex("011410002007000000006d6e");
    const QByteArray config2 = QByteArray::fromHex("01141000000000000000dfce");

    QTest::newRow("a 01 14 frame given with a name becomes the scope frame")
        << QList<QByteArray>{config1} << QList<QByteArray>{} << false << config1;
    QTest::newRow("the latest scope frame wins")
        << QList<QByteArray>{config1, config2} << QList<QByteArray>{} << false << config2;
    QTest::newRow("writeScopeData replaces too")
        << QList<QByteArray>{config1} << QList<QByteArray>{config2} << false << config2;
    QTest::newRow("an empty scope frame clears it")
        << QList<QByteArray>{config1} << QList<QByteArray>{QByteArray()} << false << QByteArray();
    QTest::newRow("a stopped scope drops it")
        << QList<QByteArray>{config1} << QList<QByteArray>{} << true << QByteArray();
    QTest::newRow("a pending stop frame waits for data")
        << QList<QByteArray>{Stop} << QList<QByteArray>{} << false << Stop;
}

void tst_SerialPort::pendingScopeFrame()
{
    QFETCH(QList<QByteArray>, viaWriteSlot);
    QFETCH(QList<QByteArray>, viaWriteScopeData);
    QFETCH(bool, scopeStopped);
    QFETCH(QByteArray, afterProbe);

    LinkFixture f;
    for (const QByteArray &frame : viaWriteSlot)
        f.link.writeSlot(frame, QStringLiteral("Editor"));
    for (const QByteArray &frame : viaWriteScopeData)
        f.link.writeScopeData(frame);
    if (scopeStopped)
        f.link.scopeIsRunning(false);
    f.start();

    // The probe goes first, always; the scope's frame follows its answer (a pending stop
    // frame goes once data has come).
    QVERIFY(f.drive.waitForRequests(1, Bound));
    QCOMPARE(f.drive.requests().first(), Probe);
    if (!afterProbe.isEmpty()) {
        QVERIFY(f.drive.waitForRequests(2, Bound));
        QCOMPARE(f.drive.requests().at(1), afterProbe);
        return;
    }
    const QByteArray request = LinkFixture::readFrame(0x2000);
    f.link.writeSlot(request, QStringLiteral("Editor"));
    QTRY_COMPARE_WITH_TIMEOUT(f.routed.size(), 1, Bound);
    QCOMPARE(f.drive.requests(), (QList<QByteArray>{Probe, request}));
}

void tst_SerialPort::splitReplyIsJoined_data()
{
    QTest::addColumn<int>("baud");
    QTest::newRow("USB") << int(SerialPort::UsbRate);
    QTest::newRow("RS-485 115200") << 115200;
    QTest::newRow("RS-485 9600") << 9600;
}

void tst_SerialPort::splitReplyIsJoined()
{
    QFETCH(int, baud);
    LinkFixture f;
    f.start(baud);
    QTRY_VERIFY_WITH_TIMEOUT(f.onlineReports.contains(true), Bound);

    f.drive.setRegister(0x2005, 0xBEEF);
    f.drive.setRegister(0x2006, 0x0102);
    f.drive.setFault(Fault::SplitReply, 1, 2);
    const QByteArray request = LinkFixture::readFrame(0x2005, 2);
    f.link.writeSlot(request, QStringLiteral("Editor"));

    QTRY_COMPARE_WITH_TIMEOUT(f.routed.size(), 1, Bound);
    QVERIFY(f.routed.first().startsWith(QStringLiteral("Editor:010304beef0102")));
    QCOMPARE(f.drive.countOf(request), 1);
}

void tst_SerialPort::vanishedDriveEndsRunWithoutSpin()
{
    LinkFixture f;
    f.start();
    QTRY_VERIFY_WITH_TIMEOUT(f.onlineReports.contains(true), Bound);

    // Nothing is in flight, so only the port's error can end this run.
    f.drive.vanish();
    QTRY_VERIFY_WITH_TIMEOUT(f.link.isFinished(), Bound);
    QCoreApplication::processEvents();
    QCOMPARE(f.onlineReports.last(), false);
    QVERIFY(!linkOpen);
}

void tst_SerialPort::requestQueuedWhileIdleLeavesAtOnce()
{
    LinkFixture f;
    // Idle passes far longer than the test's bound: only a wake lets a request out in time.
    LinkTimes times = generousLinkTimes();
    times.rs485WaitMs = 20 * Bound;
    f.link.setTimes(times);
    f.start(9600);
    QTRY_VERIFY_WITH_TIMEOUT(f.onlineReports.contains(true), Bound);

    for (int i = 0; i < 3; ++i) {
        const int before = f.drive.requestCount();
        f.link.writeSlot(LinkFixture::readFrame(0x2000), QStringLiteral("Editor"));
        QVERIFY(f.drive.waitForRequests(before + 1, Bound));
        QTRY_COMPARE_WITH_TIMEOUT(f.routed.size(), i + 1, Bound);
    }
}

void tst_SerialPort::burstWhileDriveAnswersSlowlyKeepsOrder_data()
{
    QTest::addColumn<int>("baud");
    QTest::newRow("USB") << int(SerialPort::UsbRate);
    QTest::newRow("RS-485 115200") << 115200;
}

void tst_SerialPort::burstWhileDriveAnswersSlowlyKeepsOrder()
{
    QFETCH(int, baud);
    constexpr int Frames = 20;
    LinkFixture f;
    f.start(baud);
    QTRY_VERIFY_WITH_TIMEOUT(f.onlineReports.contains(true), Bound);

    // Slow, but within the first wait of 50 ms, so no frame is written twice.
    f.drive.setFault(Fault::DelayReply, Frames, 15);
    QList<QByteArray> frames;
    QStringList expected;
    for (int i = 0; i < Frames; ++i) {
        const quint16 address = quint16(0x2100 + i);
        f.drive.setRegister(address, quint16(3 * i + 1));
        frames.append(LinkFixture::readFrame(address));
        expected.append(editorAnswer(quint16(3 * i + 1)));
    }
    for (const QByteArray &frame : frames)
        f.link.writeSlot(frame, QStringLiteral("Editor"));

    QTRY_COMPARE_WITH_TIMEOUT(f.routed.size(), Frames, 4 * Bound);
    QCOMPARE(f.routed, expected);
    QCOMPARE(f.drive.requests().mid(1), frames);
}

void tst_SerialPort::strayReplyReachesNoWindow_data()
{
    QTest::addColumn<QByteArray>("stray");
    QTest::newRow("duplicate answer of another shape") << framed("010304beef0102");
    QTest::newRow("FF FF") << QByteArray::fromHex("ffff");
    QTest::newRow("exception of another function") << framed("019002");
    QTest::newRow("echo of a write") << framed("011020100001");
}

void tst_SerialPort::strayReplyReachesNoWindow()
{
    QFETCH(QByteArray, stray);
    LinkFixture f;
    f.start();
    QTRY_VERIFY_WITH_TIMEOUT(f.onlineReports.contains(true), Bound);

    f.drive.setRegister(0x2010, 0x1234);
    f.drive.setStray(stray);
    // The reply follows after a pause longer than a split reply's gap, so it is read apart.
    f.drive.setFault(Fault::StrayFirst, 1, 30);
    f.onlineReports.clear();
    f.link.writeSlot(LinkFixture::readFrame(0x2010), QStringLiteral("Editor"));

    QTRY_COMPARE_WITH_TIMEOUT(f.routed.size(), 1, Bound);
    QCOMPARE(f.routed.first(), editorAnswer(0x1234));
    f.link.writeSlot(LinkFixture::readFrame(0x2000), QStringLiteral("Trial Run"));
    QTRY_COMPARE_WITH_TIMEOUT(f.routed.size(), 2, Bound);
    QCOMPARE(f.routed.last(), QStringLiteral("Trial Run:0103020000b844"));
    QVERIFY(!f.onlineReports.contains(false));
}

void tst_SerialPort::probeAnswerReachesNoWindow()
{
    LinkFixture f;
    f.drive.setRegister(0x2060, 0xABCD);
    f.link.writeSlot(LinkFixture::readFrame(0x2010), QStringLiteral("Trial Run"));
    f.start();
    QTRY_COMPARE_WITH_TIMEOUT(f.routed.size(), 1, Bound);

    // A restart writes the probe first; its answer makes the link online and goes nowhere.
    f.onlineReports.clear();
    f.link.getPortName(f.entry(), SerialPort::UsbRate);
    f.watchTimer()->stop();
    QTRY_VERIFY_WITH_TIMEOUT(f.onlineReports.contains(true), Bound);
    QCOMPARE(f.drive.requests().last(), Probe);
    f.link.writeSlot(LinkFixture::readFrame(0x2000), QStringLiteral("Trial Run"));
    QTRY_COMPARE_WITH_TIMEOUT(f.routed.size(), 2, Bound);
    QCOMPARE(f.routed.last(), QStringLiteral("Trial Run:0103020000b844"));
}

void tst_SerialPort::probeOutstandingHoldsQueuedFrames()
{
    LinkFixture f;
    f.drive.setFaultFor(0x2060, Fault::DelayReply, 1, 300);
    f.start();
    QVERIFY(f.drive.waitForRequests(1, Bound));
    const QByteArray request = LinkFixture::readFrame(0x2010);
    f.drive.setRegister(0x2010, 0x0042);
    f.link.writeSlot(request, QStringLiteral("Trial Run"));

    QTRY_COMPARE_WITH_TIMEOUT(f.routed.size(), 1, Bound);
    QCOMPARE(f.routed.first(), QStringLiteral("Trial Run:") + QString::fromLatin1(framed("0103020042").toHex()));
    QCOMPARE(f.drive.requests(), (QList<QByteArray>{Probe, request}));
}

void tst_SerialPort::requestInFlightWhenARunEndsFollowsTheNextProbe_data()
{
    QTest::addColumn<bool>("lost");
    // The window waiting on it goes on where it stood, whatever ended the run.
    QTest::newRow("link lost to a silence") << true;
    QTest::newRow("restart by a port choice") << false;
}

void tst_SerialPort::requestInFlightWhenARunEndsFollowsTheNextProbe()
{
    QFETCH(bool, lost);
    LinkFixture f;
    f.start();
    QTRY_VERIFY_WITH_TIMEOUT(f.onlineReports.contains(true), Bound);

    const QByteArray request = LinkFixture::readFrame(0x2010);
    f.drive.setRegister(0x2010, 0x0042);
    f.drive.setFault(Fault::Silent, SimulatedDrive::UntilCleared);
    f.link.writeSlot(request, QStringLiteral("Trial Run"));
    QVERIFY(f.drive.waitForRequests(2, Bound));
    if (lost)
        QTRY_VERIFY_WITH_TIMEOUT(f.link.isFinished(), 4 * Bound);
    // The drive stays silent until the old run has ended, so that only the next run can
    // be answered.
    const int before = f.drive.requestCount();
    f.link.getPortName(f.entry(), SerialPort::UsbRate);
    f.drive.clearFault();
    f.watchTimer()->stop();

    QTRY_COMPARE_WITH_TIMEOUT(f.routed.size(), 1, 4 * Bound);
    QCOMPARE(f.routed.first(), QStringLiteral("Trial Run:") + QString::fromLatin1(framed("0103020042").toHex()));
    // The probe, then the request. Copies a lost run left owed past their bound may have the
    // link settle them first with a read of its own, the probe's frame for this shape.
    const QList<QByteArray> next = f.drive.requests().mid(before);
    QCOMPARE(next.value(0), Probe);
    const int settling = lost && next.value(1) == Probe ? 1 : 0;
    QCOMPARE(next.value(1 + settling), request);
}

void tst_SerialPort::requestUnansweredThroughThreeLostRunsIsDroppedAndTold()
{
    LinkFixture f;
    LinkTimes times = generousLinkTimes();
    times.firstWaitMs = 150;
    times.usbWaitMs = 20;
    f.link.setTimes(times);
    f.start();
    QTRY_VERIFY_WITH_TIMEOUT(f.onlineReports.contains(true), Bound);

    const QByteArray request = LinkFixture::readFrame(0x2010);
    f.drive.setFaultFor(0x2010, Fault::Silent, SimulatedDrive::UntilCleared);
    QSignalSpy dropped(&f.link, &SerialPort::requestDropped);
    f.link.writeSlot(request, QStringLiteral("Trial Run"));
    for (int run = 1; run <= 3; ++run) {
        QTRY_VERIFY_WITH_TIMEOUT(f.link.isFinished(), 4 * Bound);
        if (run < 3) {
            QCOMPARE(dropped.count(), 0);
            f.link.getPortName(f.entry(), SerialPort::UsbRate);
            f.watchTimer()->stop();
        }
    }
    QTRY_COMPARE_WITH_TIMEOUT(dropped.count(), 1, Bound);
    QCOMPARE(dropped.first().at(0).toByteArray(), request);
    QCOMPARE(dropped.first().at(1).toString(), QStringLiteral("Trial Run"));

    // The next run no longer writes it, and serves the others: no copy follows its probe
    // (copies of the last run may still be on their way to the drive when it is told).
    f.link.getPortName(f.entry(), SerialPort::UsbRate);
    f.watchTimer()->stop();
    f.link.writeSlot(LinkFixture::readFrame(0x2000), QStringLiteral("Editor"));
    QTRY_COMPARE_WITH_TIMEOUT(f.routed, QStringList{"Editor:0103020000b844"}, Bound);
    const QList<QByteArray> read = f.drive.requests();
    for (const QByteArray &r : read) qInfo() << r.toHex();
    QVERIFY(read.lastIndexOf(request) >= 0);
    QVERIFY(read.lastIndexOf(request) < read.lastIndexOf(Probe));
}

void tst_SerialPort::withdrawnWindowIsNotWrittenAgain()
{
    LinkFixture f;
    f.start();
    QTRY_VERIFY_WITH_TIMEOUT(f.onlineReports.contains(true), Bound);

    const QByteArray request = LinkFixture::readFrame(0x2010);
    f.drive.setFaultFor(0x2010, Fault::Silent, SimulatedDrive::UntilCleared);
    f.link.writeSlot(request, QStringLiteral("Trial Run"));
    f.link.writeSlot(LinkFixture::readFrame(0x2011), QStringLiteral("Trial Run"));
    QTRY_VERIFY_WITH_TIMEOUT(f.drive.countOf(request) >= 2, Bound);
    f.link.withdrawWindow(QStringLiteral("Trial Run"));
    f.link.writeSlot(LinkFixture::readFrame(0x2000), QStringLiteral("Editor"));
    QTRY_COMPARE_WITH_TIMEOUT(f.routed.size(), 1, 4 * Bound);
    const int written = f.drive.countOf(request);
    f.link.writeSlot(LinkFixture::readFrame(0x2001), QStringLiteral("Editor"));
    QTRY_COMPARE_WITH_TIMEOUT(f.routed.size(), 2, 4 * Bound);
    QCOMPARE(f.drive.countOf(request), written);
    QCOMPARE(f.drive.countOf(LinkFixture::readFrame(0x2011)), 0);
    QCOMPARE(f.routed, QStringList({"Editor:0103020000b844", "Editor:0103020000b844"}));
}

// Two frames of the same bytes from one window: withdrawing the ticket of the one in
// flight drops it and its queued twin of that ticket, not the other ticket's frame.
void tst_SerialPort::withdrawnTicketLeavesTheSameBytesOfAnotherTicket()
{
    LinkFixture f;
    f.start();
    QTRY_VERIFY_WITH_TIMEOUT(f.onlineReports.contains(true), Bound);

    const QByteArray request = LinkFixture::readFrame(0x2010);
    f.drive.setFaultFor(0x2010, Fault::Silent, SimulatedDrive::UntilCleared);
    f.link.writeTicketed(request, QStringLiteral("Trial Run"), 7);
    f.link.writeTicketed(LinkFixture::readFrame(0x2011), QStringLiteral("Trial Run"), 7);
    f.link.writeTicketed(request, QStringLiteral("Trial Run"), 8);
    QTRY_VERIFY_WITH_TIMEOUT(f.drive.countOf(request) >= 2, Bound);
    f.link.withdrawTicket(7);
    f.drive.clearFault();
    QTRY_COMPARE_WITH_TIMEOUT(f.routed, QStringList{"Trial Run:0103020000b844"}, 4 * Bound);
    f.link.writeSlot(LinkFixture::readFrame(0x2000), QStringLiteral("Editor"));
    QTRY_COMPARE_WITH_TIMEOUT(f.routed.size(), 2, 4 * Bound);
    QCOMPARE(f.drive.countOf(LinkFixture::readFrame(0x2011)), 0);
}

namespace {

struct PolledRequest
{
    QString window;
    QByteArray frame;
    QString answer;
};

// Requests from four windows, each register holding a value of its own.
QList<PolledRequest> pollingRequests(SimulatedDrive &drive, bool sameShape, int rounds)
{
    const QStringList windows{"Editor", "Monitor", "Trial Run", "Gain Tuning@%1"};
    QList<PolledRequest> requests;
    for (int i = 0; i < rounds; ++i) {
        const quint16 address = quint16(0x2100 + 4 * i);
        drive.setRegister(address, quint16(0x1000 + i));
        drive.setRegister(quint16(address + 1), quint16(0x2000 + i));
        const int shape = sameShape ? 0 : i % 3;
        QByteArray frame;
        QByteArray reply;
        if (shape == 0) {
            frame = readRequest(address, 1);
            reply = "010302" + QByteArray::number(0x1000 + i, 16);
        } else if (shape == 1) {
            frame = readRequest(address, 2);
            reply = "010304" + QByteArray::number(0x1000 + i, 16) + QByteArray::number(0x2000 + i, 16);
        } else {
            frame = writeSingleRequest(quint16(address + 2), quint16(0x3000 + i));
            reply = frame.left(6).toHex();
        }
        QString window = windows.at(i % windows.size());
        if (window.contains(QLatin1Char('@')))
            window = window.arg(address + (shape == 2 ? 2 : 0));
        requests.append({window, frame, window + QLatin1Char(':') + QString::fromLatin1(framed(reply.constData()).toHex())});
    }
    return requests;
}

QString windowName(const QString &logged)
{
    return logged.startsWith(QLatin1String("Gain Tuning")) ? QStringLiteral("Gain Tuning") : logged;
}

} // namespace

void tst_SerialPort::doubledRepliesReachOnlyTheirRequest_data()
{
    QTest::addColumn<bool>("sameShape");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("rounds");
    QTest::newRow("repeated replies, shapes change from request to request") << false << int(Fault::Duplicate) << 30;
    QTest::newRow("repeated replies, every request of one shape") << true << int(Fault::Duplicate) << 30;
    // Every copy answered late, after the link has written the request again.
    QTest::newRow("the link's own rewrites, every request of one shape") << true << int(Fault::DelayEachCopy) << 10;
}

void tst_SerialPort::doubledRepliesReachOnlyTheirRequest()
{
    QFETCH(bool, sameShape);
    QFETCH(int, fault);
    QFETCH(int, rounds);
    // The link waits at least as long as the drive has lately taken to serve a frame, so a
    // stall of the whole process early in a run can leave it no copies to write: the run is
    // made again, every answer checked each time, until copies were written.
    constexpr int RunsForCopies = 3;
    bool copiesWritten = fault != int(Fault::DelayEachCopy);
    for (int run = 0; run < RunsForCopies; ++run) {
        LinkFixture f;
        LinkTimes times = generousLinkTimes();
        if (fault == int(Fault::Duplicate)) {
            // The drive repeats from the start, so the probe shows it; the quiet after each
            // answer is stretched past any delay of a loaded machine.
            f.drive.setFault(Fault(fault), SimulatedDrive::UntilCleared, 2);
            times.probeQuietMs = 1000;
            times.repeatQuietMinMs = 200;
        } else {
            // Answers come after the first wait, so every request is written at least twice.
            times.firstWaitMs = 200;
            times.usbWaitMs = 100;
            f.drive.setFault(Fault(fault), SimulatedDrive::UntilCleared, 300);
        }
        f.link.setTimes(times);
        f.start();
        QTRY_VERIFY_WITH_TIMEOUT(f.onlineReports.contains(true), 2 * Bound);

        // Each window hands its next request over once its answer is in, as the program's do.
        const QList<PolledRequest> requests = pollingRequests(f.drive, sameShape, rounds);
        for (int i = 0; i < rounds; ++i) {
            const PolledRequest &request = requests.at(i);
            f.link.writeSlot(request.frame, windowName(request.window.section(QLatin1Char('@'), 0, 0)));
            QTRY_COMPARE_WITH_TIMEOUT(f.routed.size(), i + 1, 2 * Bound);
        }
        f.drive.clearFault();
        f.link.writeSlot(LinkFixture::readFrame(0x2000), QStringLiteral("Editor"));
        QTRY_COMPARE_WITH_TIMEOUT(f.routed.size(), rounds + 1, 2 * Bound);

        for (int i = 0; i < rounds; ++i)
            QCOMPARE(f.routed.at(i), requests.at(i).answer);
        QCOMPARE(f.routed.last(), QStringLiteral("Editor:0103020000b844"));
        // Copies were written and answered: at first at least, until the link waits as long
        // as the drive has taken to serve a frame.
        if (f.drive.requestCount() > rounds + 2)
            copiesWritten = true;
        if (copiesWritten)
            break;
    }
    QVERIFY(copiesWritten);
}

void tst_SerialPort::requestAScopeFrameReplacedStaysInFlight_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("writes");
    QTest::newRow("its reply comes late") << int(Fault::DelayReply) << 1;
    QTest::newRow("it has no reply") << int(Fault::Silent) << 2;
}

void tst_SerialPort::requestAScopeFrameReplacedStaysInFlight()
{
    QFETCH(int, fault);
    QFETCH(int, writes);
    LinkFixture f;
    // The test hands the scope frame over well within the request's first wait, longer than
    // a stall of the whole process; the late reply comes after that wait but long before the
    // scope frame's twenty writes have gone, and a request written again would be answered
    // long before its second wait ends.
    LinkTimes times = generousLinkTimes();
    times.firstWaitMs = 2500;
    times.scopeWaitMs = 1000;
    times.rs485WaitMs = 4 * Bound;
    f.link.setTimes(times);
    f.drive.scopeStream().setEnabled(true);
    // Frames of 48 ms every 100 ms leave room for a copy of the request; the drive's usual
    // bursts follow one another at 9600 with no room for anything but the stop frame.
    f.drive.scopeStream().setBurst(8, 100);
    f.start(9600);
    QTRY_VERIFY_WITH_TIMEOUT(f.onlineReports.contains(true), Bound);

    const QByteArray request = LinkFixture::readFrame(0x2010);
    f.drive.setRegister(0x2010, 0x0042);
    f.drive.setFaultFor(0x2010, Fault(fault), 1, 2 * times.firstWaitMs);
    f.link.writeSlot(request, QStringLiteral("Editor"));
    QVERIFY(f.drive.waitForRequests(2, Bound));
    const QByteArray config = QByteArray::fromHex("011410002007000000006d6e");
    f.link.scopeIsRunning(true);
    f.link.writeScopeData(config);

    QTRY_COMPARE_WITH_TIMEOUT(f.routed, QStringList{editorAnswer(0x0042)}, 4 * Bound);
    QTRY_VERIFY_WITH_TIMEOUT(!f.scopeChunks.isEmpty(), Bound);
    QVERIFY(f.drive.countOf(config) >= 1);
    QCOMPARE(f.drive.countOf(request), writes);
}

void tst_SerialPort::scopeFrameTakenWithARequestIsNotLost()
{
    LinkFixture f;
    // The configuration's wait for the stream outlasts a stall of the whole process.
    LinkTimes times = generousLinkTimes();
    times.scopeWaitMs = 3000;
    f.link.setTimes(times);
    f.drive.scopeStream().setEnabled(true);
    f.drive.setRegister(0x2010, 0x0042);
    const QByteArray config = framed("01141000100120022003");
    // Both wait for the run's first pass: the scope frame goes first, the request next.
    f.link.scopeIsRunning(true);
    f.link.writeScopeData(config);
    f.link.writeSlot(LinkFixture::readFrame(0x2010), QStringLiteral("Editor"));
    f.start();

    QTRY_VERIFY_WITH_TIMEOUT(f.drive.scopeStream().isStreaming(), Bound);
    QTRY_COMPARE_WITH_TIMEOUT(f.routed, QStringList{editorAnswer(0x0042)}, Bound);
    QTRY_VERIFY_WITH_TIMEOUT(!f.scopeChunks.isEmpty(), Bound);
    QCOMPARE(f.drive.countOf(config), 1);
}

void tst_SerialPort::streamAskedForBeforeTheScopeReportsIsKept()
{
    LinkFixture f;
    f.drive.scopeStream().setEnabled(true);
    f.start();
    QTRY_VERIFY_WITH_TIMEOUT(f.onlineReports.contains(true), Bound);
    // The scope hands its configuration over before it reports that it runs; here the
    // report never comes, as on a machine that holds the GUI thread up.
    f.link.writeScopeData(framed("01141000100120022003"));
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(f.scopeChunks.cbegin(), f.scopeChunks.cend(),
                                         [](const QByteArray &b) { return !b.isEmpty(); }),
                             Bound);
    QCOMPARE(f.drive.countOf(Stop), 0);
    QVERIFY(f.drive.scopeStream().isStreaming());
}

namespace {

// Samples per channel in whole stream frames: type byte, count, samples of 2 or 4 bytes.
std::array<qint64, 4> samplesIn(const QList<QByteArray> &blocks)
{
    std::array<qint64, 4> counts{};
    for (const QByteArray &block : blocks) {
        int at = 0;
        while (at + 4 <= block.size()) {
            const int length = (quint8(block.at(at + 2)) << 8) | quint8(block.at(at + 3));
            int p = at + 4;
            for (int c = 0; c < 4 && p + 2 <= at + length; ++c) {
                const int width = quint8(block.at(p)) == 0x20 ? 4 : 2;
                const int n = quint8(block.at(p + 1));
                counts[c] += n;
                p += 2 + n * width;
            }
            at += length;
        }
    }
    return counts;
}

} // namespace

void tst_SerialPort::streamingWhileAWindowPollsLosesNothing()
{
    constexpr int StreamMs = 10000;
    LinkFixture f;
    // The simulated drive writes the two halves of a cut burst from a thread that a loaded
    // machine may hold between them for longer than the usual join gap: on a wire no frame
    // falls silent inside. The gap is stretched to the stream's own loss bound, beyond
    // which the link is lost whatever the gap.
    LinkTimes times = generousLinkTimes();
    times.joinGapMs = times.usbWaitMs * times.lostAfterTimeouts;
    f.link.setTimes(times);
    f.drive.scopeStream().setEnabled(true);
    f.drive.scopeStream().setCutBursts(true);
    f.start();
    QTRY_VERIFY_WITH_TIMEOUT(f.onlineReports.contains(true), Bound);

    // Four channels, two of them 32-bit.
    f.link.scopeIsRunning(true);
    f.link.writeScopeData(framed("01141000100120022003"));
    QTRY_VERIFY_WITH_TIMEOUT(f.drive.scopeStream().isStreaming(), Bound);

    const QList<PolledRequest> requests = pollingRequests(f.drive, false, 3);
    QElapsedTimer clock;
    clock.start();
    int polls = 0;
    while (clock.elapsed() < StreamMs) {
        const PolledRequest &request = requests.at(polls % requests.size());
        const int before = f.routed.size();
        f.link.writeSlot(request.frame, windowName(request.window.section(QLatin1Char('@'), 0, 0)));
        QTRY_VERIFY_WITH_TIMEOUT(f.routed.size() > before, Bound);
        QCOMPARE(f.routed.last(), request.answer);
        ++polls;
    }
    QCOMPARE(f.routed.size(), polls);

    f.drive.scopeStream().setEnabled(false);
    const qint64 sent = f.drive.scopeStream().samplesSent();
    QTRY_COMPARE_WITH_TIMEOUT(samplesIn(f.scopeChunks)[0], sent, Bound);
    const std::array<qint64, 4> decoded = samplesIn(f.scopeChunks);
    QCOMPARE(decoded, (std::array<qint64, 4>{sent, sent, sent, sent}));
    qInfo("%d requests answered while %lld samples a channel streamed", polls, sent);
}

void tst_SerialPort::rs485StreamLetsAPollAndTheStopThrough()
{
    constexpr int StreamMs = 3000;
    constexpr int Baud = 9600;
    // A burst of four 16-bit channels, 80 samples each: 654 bytes, 681 ms on the line,
    // so that at 9600 the bursts follow one another with no gap.
    constexpr qint64 FrameUs = 654 * 10 * 1000000LL / Baud;
    constexpr qint64 AnswerAfterStopUs = 1000000;
    // The bounds the link holds on its own clock (tst_linkengine) plus a stall of the whole
    // process, which a loaded machine may make at any moment; a stop or a poll that waited
    // for the stream to end would never come.
    constexpr qint64 StallUs = 3000000;
    QList<qint64> answeredUs; // before the fixture, whose link may still report to it
    LinkFixture f;
    // After the stop the link waits out a stream frame that does not come, by the pace and
    // the join gap: the program's own gap, not one stretched for a loaded machine.
    LinkTimes times = generousLinkTimes();
    times.joinGapMs = LinkTimes().joinGapMs;
    f.link.setTimes(times);
    f.drive.scopeStream().setEnabled(true);
    const QList<QByteArray> polled{readRequest(0x2100, 1), readRequest(0x2101, 1), readRequest(0x2102, 1)};
    f.start(Baud);
    QTRY_VERIFY_WITH_TIMEOUT(f.onlineReports.contains(true), Bound);

    // As the Monitor polls: the next request once the last is answered, round and round.
    connect(&f.link, &SerialPort::handleParameterMonitor, &f, [&](const QByteArray &) {
        answeredUs.append(steadyNowUs());
        f.link.writeSlot(polled.at(answeredUs.size() % polled.size()), QStringLiteral("Monitor"));
    });
    f.link.writeSlot(polled.first(), QStringLiteral("Monitor"));
    f.link.scopeIsRunning(true);
    f.link.writeScopeData(framed("01141000100110021003"));
    QTRY_VERIFY_WITH_TIMEOUT(f.drive.scopeStream().isStreaming(), Bound);
    // The stream fills the line: the poll waits for room, and the link stays up.
    QTest::qWait(StreamMs);
    QVERIFY(!f.onlineReports.contains(false));

    // Stopped as the scope stops.
    const int before = f.drive.requestCount();
    const qint64 stopUs = steadyNowUs();
    f.link.scopeIsRunning(false);
    f.link.writeScopeData(Stop);
    QTRY_VERIFY_WITH_TIMEOUT(f.drive.requests().mid(before).contains(Stop), 4 * Bound);
    const qint64 stopReadUs = f.drive.requestTimesUs().at(f.drive.requests().indexOf(Stop, before));
    QVERIFY2(stopReadUs - stopUs <= 2 * FrameUs + StallUs, QByteArray::number(stopReadUs - stopUs));
    QTRY_VERIFY_WITH_TIMEOUT(!answeredUs.isEmpty() && answeredUs.last() > stopReadUs, 4 * Bound);
    const qint64 answerUs = *std::upper_bound(answeredUs.cbegin(), answeredUs.cend(), stopReadUs);
    QVERIFY2(answerUs - stopReadUs <= AnswerAfterStopUs + StallUs, QByteArray::number(answerUs - stopReadUs));
    QTRY_VERIFY_WITH_TIMEOUT(!f.drive.scopeStream().isStreaming(), Bound);
    QVERIFY(!f.onlineReports.contains(false));
    qInfo("stop read after %lld ms, a poll answered %lld ms later, %lld polls answered", (stopReadUs - stopUs) / 1000,
          (answerUs - stopReadUs) / 1000, qint64(answeredUs.size()));
}

// A slice the drive or its adapter hands over late leaves a silence inside a frame longer
// than the join gap: the frame is kept until its whole length has come.
void tst_SerialPort::rs485FrameWithASliceHeldBackReachesTheScope()
{
    constexpr int Baud = 9600;
    constexpr int HeldMs = 40;
    constexpr int HeldSlice = 2;
    constexpr int FramesHeld = 3;
    LinkFixture f;
    LinkTimes times = generousLinkTimes();
    times.joinGapMs = LinkTimes().joinGapMs; // the program's own gap, which the held slice outlasts
    // The drive's threads stall with the test process: a frame is kept through a silence
    // longer than any such stall (the bound itself is held on the engine's clock).
    times.streamFrameGapMs = 3000;
    f.link.setTimes(times);
    f.drive.scopeStream().setEnabled(true);
    f.start(Baud);
    QTRY_VERIFY_WITH_TIMEOUT(f.onlineReports.contains(true), Bound);
    f.link.scopeIsRunning(true);
    f.link.writeScopeData(framed("01141000100110021003"));
    QTRY_VERIFY_WITH_TIMEOUT(f.drive.scopeStream().isStreaming(), Bound);

    // Each hold is taken by the next burst the drive begins.
    for (int i = 0; i < FramesHeld; ++i) {
        const qint64 sent = f.drive.scopeStream().samplesSent();
        f.drive.holdBackStreamSlice(HeldSlice, HeldMs);
        QTRY_VERIFY_WITH_TIMEOUT(f.drive.scopeStream().samplesSent() > sent, Bound);
    }
    QVERIFY(!f.onlineReports.contains(false));

    f.drive.scopeStream().setEnabled(false);
    const qint64 sent = f.drive.scopeStream().samplesSent();
    QTRY_COMPARE_WITH_TIMEOUT(samplesIn(f.scopeChunks)[0], sent, 4 * Bound);
    QCOMPARE(samplesIn(f.scopeChunks), (std::array<qint64, 4>{sent, sent, sent, sent}));
}

namespace {

// A stream frame under the layout 10 10 20 20 with `n` samples a channel, told apart by `tag`.
QByteArray narrowAndWideFrame(int n, quint8 tag)
{
    const std::array<QByteArray, 4> types{QByteArray(1, '\x10'), QByteArray(1, '\x10'), QByteArray(1, '\x20'),
                                          QByteArray(1, '\x20')};
    std::array<QByteArray, 4> samples;
    for (int c = 0; c < 4; ++c)
        samples[c] = QByteArray(n * (c < 2 ? 2 : 4), char(tag + c));
    return SimulatedScopeStream::frame(types, samples);
}

} // namespace

void tst_SerialPort::frameBegunBeforeTheLinkThreadIsHeldIsJoined()
{
    constexpr int SamplesAFrame = 40;
    constexpr int LearntFrames = 5; // enough for the link to trust the frames' CRC
    constexpr int DriveGapMs = 50;
    std::atomic<bool> holdNextRead{false};
    LinkFixture f;
    const int holdMs = 2 * f.link.times().joinGapMs;
    // Runs in the link thread just after it has read, where a loaded machine may hold it
    // for longer than the join gap while the rest of the frame waits on the port.
    connect(&f.link, &SerialPort::servoONOFFLine, &f, [&](bool online) {
        if (online && holdNextRead.exchange(false))
            QThread::msleep(holdMs);
    }, Qt::DirectConnection);
    f.start();
    QTRY_VERIFY_WITH_TIMEOUT(f.onlineReports.contains(true), Bound);
    f.link.scopeIsRunning(true);
    f.link.writeScopeData(framed("01141000100120022003"));
    QTRY_VERIFY_WITH_TIMEOUT(f.drive.scopeStream().configurationCount() >= 1, Bound);

    QByteArray learnt;
    for (int i = 0; i < LearntFrames; ++i)
        learnt += narrowAndWideFrame(SamplesAFrame, quint8(0x10 * i));
    f.drive.pushCut(learnt, 1, 0);
    QTRY_COMPARE_WITH_TIMEOUT(f.scopeChunks.join(), learnt, Bound);

    // The drive pauses inside the frame for less than the join gap; the link thread reads
    // its first part and is then held past the gap.
    const QByteArray torn = narrowAndWideFrame(SamplesAFrame, 0xA0);
    const QByteArray after = narrowAndWideFrame(SamplesAFrame, 0xB0);
    holdNextRead = true;
    f.drive.pushCut(torn, 9, DriveGapMs);
    f.drive.pushCut(after, 1, 0);
    QTRY_VERIFY_WITH_TIMEOUT(f.scopeChunks.join().endsWith(after), Bound + holdMs);
    QCOMPARE(f.scopeChunks.join().size(), (learnt + torn + after).size());
    QVERIFY(f.scopeChunks.join() == learnt + torn + after);
    QVERIFY(f.link.isRunning());
}

void tst_SerialPort::bytesWaitingWhenAWriteIsDueAreReadFirst_data()
{
    QTest::addColumn<int>("baud");
    QTest::newRow("USB") << int(SerialPort::UsbRate);
    QTest::newRow("RS-485 115200") << 115200;
}

void tst_SerialPort::bytesWaitingWhenAWriteIsDueAreReadFirst()
{
    QFETCH(int, baud);
    const QByteArray chunk = QByteArray::fromHex("0114000c1001000200000000");
    const QByteArray first = LinkFixture::readFrame(0x2001);
    const QByteArray next = LinkFixture::readFrame(0x2002);
    std::atomic<bool> pushOnAnswer{true};
    LinkFixture f;
    // Past the quiet the link keeps after its first answers, and the RS-485 gap within it.
    const int holdMs = 2 * f.link.times().repeatQuietMinMs;
    // A second look at the link's tty, opened before the link takes it: what waits there
    // for the link, without reading it.
    const int watch = ::open(f.drive.portName().toLocal8Bit().constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    QVERIFY(watch >= 0);
    const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
    // Runs in the link thread just after it has read the first answer, with the next
    // request queued: a stream frame nobody asked for comes, and waits on the port while
    // the thread is held until the request is due.
    connect(&f.link, &SerialPort::handleBaseParameter, &f, [&](const QByteArray &) {
        if (!pushOnAnswer.exchange(false))
            return;
        f.drive.pushCut(chunk, chunk.size(), 0);
        const qint64 untilUs = steadyNowUs() + qint64(Bound) * 1000;
        int waiting = 0;
        while ((::ioctl(watch, FIONREAD, &waiting) != 0 || waiting < chunk.size()) && steadyNowUs() < untilUs)
            QThread::usleep(100);
        QThread::msleep(holdMs);
    }, Qt::DirectConnection);
    f.link.writeSlot(first, QStringLiteral("Editor"));
    f.link.writeSlot(next, QStringLiteral("Editor"));
    f.start(baud);

    // Read before the request, the frame is told to stop first.
    QTRY_COMPARE_WITH_TIMEOUT(f.routed.size(), 2, Bound);
    const QList<QByteArray> read = f.drive.requests();
    QVERIFY(read.contains(Stop));
    QVERIFY(read.indexOf(Stop) < read.indexOf(next));
}

void tst_SerialPort::streamIsLostAfterTwentyEmptyWaitsNotWakes()
{
    constexpr int WaitMs = 100;
    LinkFixture f;
    LinkTimes times = generousLinkTimes();
    times.rs485WaitMs = WaitMs;
    f.link.setTimes(times);
    f.start(9600);
    QTRY_VERIFY_WITH_TIMEOUT(f.onlineReports.contains(true), Bound);

    // The scope runs but nothing streams; hand-offs that carry no frame end waits early,
    // and none of those counts towards the loss.
    QElapsedTimer clock;
    clock.start();
    f.link.scopeIsRunning(true);
    for (int i = 0; i < 30; ++i) {
        f.link.writeScopeData(QByteArray());
        QTest::qWait(10);
    }
    QTRY_VERIFY_WITH_TIMEOUT(f.link.isFinished(), 4 * Bound);
    // The wait in progress when the scope started may count, shortened, as the first.
    QVERIFY2(clock.elapsed() >= 19 * WaitMs, QByteArray::number(clock.elapsed()));
    QCoreApplication::processEvents();
    QCOMPARE(f.onlineReports.last(), false);
    QVERIFY(!linkOpen);
}

void tst_SerialPort::runningScopeWakesAnIdleLink()
{
    LinkFixture f;
    // A request answered, and then nothing in flight: the link waits for data or work.
    f.link.writeSlot(LinkFixture::readFrame(0x2000), QStringLiteral("Editor"));
    f.start();
    QTRY_COMPARE_WITH_TIMEOUT(f.routed.size(), 1, Bound);

    // A running scope must be watched: with no stream, twenty empty waits lose the link,
    // which an idle wait with no end would never count.
    f.link.scopeIsRunning(true);
    QTRY_VERIFY_WITH_TIMEOUT(f.link.isFinished(), Bound);
    QCoreApplication::processEvents();
    QCOMPARE(f.onlineReports.last(), false);
}

void tst_SerialPort::drainEndsUnderADeviceThatNeverStops_data()
{
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<bool>("portChange");

    const QByteArray garbage = QByteArray::fromHex("5aa5c33c0f5aa5c33c0f5aa5c33c0f5a");
    // A stream chunk read from its fourth byte on: no read begins 01 14.
    const QByteArray outOfStep = QByteArray::fromHex("081001000000000000000000000114000c");
    QTest::newRow("garbage, program closes") << garbage << false;
    QTest::newRow("garbage, port change") << garbage << true;
    QTest::newRow("stream out of step, program closes") << outOfStep.left(16) << false;
    QTest::newRow("stream out of step, port change") << outOfStep.left(16) << true;
}

void tst_SerialPort::drainEndsUnderADeviceThatNeverStops()
{
    QFETCH(QByteArray, chunk);
    QFETCH(bool, portChange);
    LinkFixture f;
    // An earlier failure stands, so every write is preceded by a drain.
    linkFailed = true;
    f.drive.flood(chunk, 2);
    f.start();

    // The drain gave up in time: the probe went out although the input never fell silent.
    QVERIFY(f.drive.waitForRequests(1, Bound));
    QCOMPARE(f.drive.requests().first(), Probe);

    // A drain that never ended would keep the port change and the stop below from returning.
    if (portChange) {
        f.link.getPortName(f.entry(), SerialPort::UsbRate);
        f.watchTimer()->stop();
        QVERIFY(f.drive.waitForRequests(2, Bound));
    }
    f.link.stopLink();
    QVERIFY(f.link.wait(Bound));
    f.drive.flood(QByteArray(), 0);
}

void tst_SerialPort::rs485KeepsTheInterFrameGap_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("gapUs");
    // 3.5 characters of 11 bits; a fixed 1.75 ms above 19200 baud.
    QTest::newRow("9600") << 9600 << 4010;
    QTest::newRow("19200") << 19200 << 2005;
    QTest::newRow("115200") << 115200 << 1750;
}

void tst_SerialPort::rs485KeepsTheInterFrameGap()
{
    QFETCH(int, baud);
    QFETCH(int, gapUs);
    constexpr int Frames = 10;
    LinkFixture f;
    // A request written again because its reply was late may cross that reply on the
    // line; waits no loaded machine outlasts keep every request behind a reply read.
    LinkTimes times;
    times.firstWaitMs = Bound / 2;
    times.rs485WaitMs = Bound / 2;
    f.link.setTimes(times);
    f.start(baud);
    QTRY_VERIFY_WITH_TIMEOUT(f.onlineReports.contains(true), Bound);
    for (int i = 0; i < Frames; ++i)
        f.link.writeSlot(LinkFixture::readFrame(quint16(0x2000 + i)), QStringLiteral("Editor"));
    QTRY_COMPARE_WITH_TIMEOUT(f.routed.size(), Frames, 2 * Bound);
    QCOMPARE(f.drive.requestCount(), Frames + 1);

    const QList<qint64> silences = f.drive.silenceBeforeRequestsUs();
    QVERIFY(silences.size() >= Frames);
    const qint64 shortest = *std::min_element(silences.begin(), silences.end());
    QVERIFY2(shortest >= gapUs, QByteArray::number(shortest));
}

void tst_SerialPort::refusedScopeConfigurationStopsTheScopeOnce()
{
    DialogRecorder dialogs;
    LinkFixture f;
    f.start();
    QTRY_VERIFY_WITH_TIMEOUT(f.onlineReports.contains(true), Bound);

    // As the scope does: stopped by the link, it reports that it stopped.
    QSignalSpy stops(&f.link, &SerialPort::stopscope);
    connect(&f.link, &SerialPort::stopscope, &f.link, [&f] { f.link.scopeIsRunning(false); });
    const QByteArray config = framed("01141000000000000000");
    f.drive.setFaultFor(0x1000, Fault::ExceptionReply, SimulatedDrive::UntilCleared, 0, 0x06);
    f.link.scopeIsRunning(true);
    f.link.writeScopeData(config);

    QTRY_COMPARE_WITH_TIMEOUT(stops.size(), 1, Bound);
    QCOMPARE(dialogs.texts(), QStringList{"The drive refused the scope configuration (exception 6)."});
    QVERIFY(!scopeRunning);
    // The refusal is the configuration's answer: it is not written again, and a stop frame follows it.
    QTRY_COMPARE_WITH_TIMEOUT(f.drive.countOf(Stop), 1, Bound);
    QCOMPARE(f.drive.countOf(config), 1);

    // A refusal that comes while the scope is stopped reaches nobody.
    f.link.writeScopeData(config);
    QTRY_COMPARE_WITH_TIMEOUT(f.drive.countOf(config), 2, Bound);
    QTRY_COMPARE_WITH_TIMEOUT(f.drive.countOf(Stop), 2, Bound);
    QCOMPARE(stops.size(), 1);
    QCOMPARE(dialogs.messages.size(), 1);
}

void tst_SerialPort::scopeStoppedBetweenRunsIsNotConfiguredAgain()
{
    LinkFixture f;
    f.start();
    QTRY_VERIFY_WITH_TIMEOUT(f.onlineReports.contains(true), Bound);

    // The drive takes the configuration but, its stream off, never answers it: the link
    // writes it until it gives the run up, and would carry it into the next run.
    const QByteArray config = framed("01141000100120022003");
    f.link.scopeIsRunning(true);
    f.link.writeScopeData(config);
    QTRY_VERIFY_WITH_TIMEOUT(f.link.isFinished(), 4 * Bound);
    QVERIFY(f.drive.countOf(config) >= 1);

    // As after the failure report, the scope stops while no run is going. From now on the
    // drive streams once it is configured.
    f.link.scopeIsRunning(false);
    f.drive.scopeStream().setEnabled(true);
    const int before = f.drive.requestCount();
    f.link.getPortName(f.entry(), SerialPort::UsbRate);
    f.watchTimer()->stop();

    // Copies of the old run may still be read after `before`; the new run's begin at its probe.
    const auto configurationsThisRun = [&] {
        const QList<QByteArray> requests = f.drive.requests();
        const int probeAt = requests.indexOf(Probe, before);
        return std::count_if(requests.cbegin() + std::max(probeAt, before), requests.cend(), [](const QByteArray &frame) {
            return frame.size() >= 2 && quint8(frame.at(1)) == 0x14 && frame != Stop;
        });
    };
    // A window's request goes behind anything the scope would have had written first.
    f.link.writeSlot(LinkFixture::readFrame(0x2000), QStringLiteral("Editor"));
    QTRY_COMPARE_WITH_TIMEOUT(f.routed, QStringList{"Editor:0103020000b844"}, 4 * Bound);
    QVERIFY(f.drive.requests().indexOf(Probe, before) >= 0);
    QCOMPARE(configurationsThisRun(), 0);

    // The drive streams as though it had kept the configuration: nobody asks for it any more,
    // so it is told to stop and nothing of it is decoded.
    f.drive.scopeStream().configure(config);
    QTRY_VERIFY_WITH_TIMEOUT(f.drive.requests().mid(before).contains(Stop), Bound);
    QTRY_VERIFY_WITH_TIMEOUT(!f.drive.scopeStream().isStreaming(), Bound);
    QCOMPARE(configurationsThisRun(), 0);
    QVERIFY(std::none_of(f.scopeChunks.cbegin(), f.scopeChunks.cend(), [](const QByteArray &b) { return !b.isEmpty(); }));
}

QTEST_MAIN(tst_SerialPort)
#include "tst_serialport.moc"
