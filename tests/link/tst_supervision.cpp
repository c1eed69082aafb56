/*
 * Runs the serial link against a simulated drive and checks how its supervision reacts when the
 * drive falls silent, its port vanishes, the link is stopped or another port is chosen. Each link
 * test builds a LinkFixture, lets the event loop run until a condition holds, and then judges by
 * three traces: probe frames counted at the drive, online reports collected by the fixture, and
 * notices caught by Notices. The flags linkFailed and scopeRunning are shared with the link and
 * read directly. Shortened times and a silent drive are set before f.start(), so that the first
 * run already meets them.
 */
#include "dialogrecorder.h"
#include "linkfixture.h"
#include "resources.h"

#include <QtTest>

using Fault = SimulatedDrive::Fault;

namespace {
// Upper limit in milliseconds for one wait. The waits end as soon as their condition holds, so a
// large value costs time only when a test fails.
constexpr int Bound = 30000;
const QByteArray Probe = QByteArray::fromHex(ProbeFrame);
const QString NoticeText = QStringLiteral("Fail to connect to the device via \nRead Modbus Failed!");

// The supervision's one-second look and two-second notice, shortened.
constexpr int WatchMs = 100;
// Twice the watch interval, as the real notice time is, so the supervision looks again while a
// notice is still open. It also differs from WatchMs, so a mix-up of the two times shows in
// closeAfterMs().
constexpr int NoticeMs = 200;

// Lets the supervision look at the port list that many times: what it would start or
// show, it starts or shows from one of these looks.
void letWatchLook(LinkFixture &f, int looks)
{
    // Counts only ticks from here on, so five looks at 100 ms take about half a second. The watch
    // timer must be running. On a timeout the macro leaves this helper only, and the calling test
    // goes on.
    QSignalSpy ticks(f.watchTimer(), &QTimer::timeout);
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= looks, 30000);
}

LinkTimes quickSupervision()
{
    // Only two values are replaced; the others keep what generousLinkTimes() gives.
    LinkTimes times = generousLinkTimes();
    times.watchIntervalMs = WatchMs;
    times.noticeMs = NoticeMs;
    return times;
}

// Takes the link's notices in place of the message box, modal for their time as the box is.
class Notices : public DialogRecorder
{
public:
    Notices()
    {
        // The nested event loop holds the caller for the notice's time while timers and queued
        // signals are still delivered. A second notice raised during the first would therefore be
        // recorded too.
        onMessage = [](const Message &message) {
            QEventLoop shown;
            QTimer::singleShot(message.closeAfterMs, &shown, &QEventLoop::quit);
            shown.exec();
            return QMessageBox::NoButton;
        };
    }

    QList<int> closeAfterMs() const
    {
        QList<int> all;
        for (const Message &message : messages)
            all.append(message.closeAfterMs);
        return all;
    }
};
} // namespace

class tst_Supervision : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initResources(); }
    void noticeIsASelfClosingBoxWithoutButtons();
    void silentDriveGivesOneNoticeThenRestartsSilently();
    void failureWhileScopeRunsStopsTheScopeOnce();
    void vanishedPortIsReportedOnceAndReconnected();
    void nothingIsShownOrStartedAfterStopLink();
    void choosingAPortWhileRunningRestartsWithoutOfflineReport();
    void portNames_data();
    void portNames();
    void noPortBeforeAnyChoiceReportsOffline();
    void watchLooksOnlyAtTheLinksOwnNode();
};

void tst_Supervision::noticeIsASelfClosingBoxWithoutButtons()
{
    // The defaults are checked here because the supervision tests replace them.
    QCOMPARE(LinkTimes().noticeMs, 2000);
    QCOMPARE(LinkTimes().watchIntervalMs, 1000);
    // Declared before the fixture and so destroyed after it: a notice raised during the fixture's
    // teardown would still land here.
    Notices notices;
    LinkFixture f;
    f.drive.setFault(Fault::Silent, SimulatedDrive::UntilCleared);
    LinkTimes times = generousLinkTimes();
    times.watchIntervalMs = WatchMs;
    f.link.setTimes(times);
    f.start(SerialPort::UsbRate, true);

    QTRY_COMPARE_WITH_TIMEOUT(notices.messages.size(), 1, Bound);
    const UserDialogs::Message notice = notices.messages.first();
    QCOMPARE(notice.text, NoticeText);
    QCOMPARE(notice.title, QString());
    QCOMPARE(notice.icon, QMessageBox::NoIcon);
    QCOMPARE(notice.parent, nullptr);
    QCOMPARE(notice.buttons, QMessageBox::StandardButtons(QMessageBox::NoButton));
    // It closes by itself after the link's notice time.
    QCOMPARE(notice.closeAfterMs, times.noticeMs);
    f.link.stopLink();
}

void tst_Supervision::silentDriveGivesOneNoticeThenRestartsSilently()
{
    Notices notices;
    LinkFixture f;
    f.link.setTimes(quickSupervision());
    f.drive.setFault(Fault::Silent, SimulatedDrive::UntilCleared);
    f.start(SerialPort::UsbRate, true);

    // A run probes three times; wait for the first run, the notice and two restarts.
    QTRY_VERIFY_WITH_TIMEOUT(notices.messages.size() == 1 && f.drive.countOf(Probe) >= 12, Bound);
    // Twelve probes at three a run reach into a fourth run, so at least two restarts have failed
    // by now without adding a notice.
    QCOMPARE(notices.texts(), QStringList{NoticeText});
    QCOMPARE(notices.closeAfterMs(), QList<int>{NoticeMs});
    QVERIFY(linkFailed);

    f.drive.clearFault();
    QTRY_VERIFY_WITH_TIMEOUT(!linkFailed && f.onlineReports.last(), Bound);
    // Taken once the link is up. A restart would send another probe, so an unchanged count after
    // five looks means none took place.
    const int probes = f.drive.countOf(Probe);
    letWatchLook(f, 5);
    QCOMPARE(f.drive.countOf(Probe), probes); // the link stays up: no more restarts
    QCOMPARE(notices.messages.size(), 1);
}

void tst_Supervision::failureWhileScopeRunsStopsTheScopeOnce()
{
    Notices notices;
    LinkFixture f;
    f.link.setTimes(quickSupervision());
    QSignalSpy stops(&f.link, &SerialPort::stopscope);
    // Told before the start, so the very first failure finds a scope running and has to stop it.
    f.link.scopeIsRunning(true);
    f.drive.setFault(Fault::Silent, SimulatedDrive::UntilCleared);
    f.start(SerialPort::UsbRate, true);

    QTRY_COMPARE_WITH_TIMEOUT(notices.messages.size(), 1, Bound);
    QCOMPARE(stops.count(), 1);
    QVERIFY(!scopeRunning);
}

void tst_Supervision::vanishedPortIsReportedOnceAndReconnected()
{
    Notices notices;
    LinkFixture f;
    f.link.setTimes(quickSupervision());
    f.start(SerialPort::UsbRate, true);
    // The list is empty until the first report arrives, and last() needs at least one entry.
    QTRY_VERIFY_WITH_TIMEOUT(!f.onlineReports.isEmpty() && f.onlineReports.last(), Bound);

    f.drive.vanish();
    QTRY_COMPARE_WITH_TIMEOUT(notices.messages.size(), 1, Bound);
    QCOMPARE(f.onlineReports.last(), false);
    letWatchLook(f, 5); // a restart while the device is gone fails quietly
    QCOMPARE(notices.messages.size(), 1);

    f.drive.reappear();
    // Drops the report from the first connection; otherwise contains(true) would hold at once,
    // without any reconnection.
    f.onlineReports.clear();
    QTRY_VERIFY_WITH_TIMEOUT(f.onlineReports.contains(true), Bound);
    QVERIFY(!linkFailed);
    QCOMPARE(notices.messages.size(), 1);
}

void tst_Supervision::nothingIsShownOrStartedAfterStopLink()
{
    Notices notices;
    LinkFixture f;
    f.link.setTimes(quickSupervision());
    f.drive.setFault(Fault::Silent, SimulatedDrive::UntilCleared);
    f.start(SerialPort::UsbRate, true);
    f.link.stopLink();
    // Once the thread has finished, that run can send nothing more, so the probe count taken next
    // is final.
    QVERIFY(f.link.wait(Bound));
    const int probes = f.drive.countOf(Probe);

    // This wait ends only if the watch timer still ticks after stopLink(): the supervision keeps
    // looking but must not act.
    letWatchLook(f, 5);
    QVERIFY(notices.messages.isEmpty());
    QVERIFY(f.link.isFinished());
    QCOMPARE(f.drive.countOf(Probe), probes);
    // Plays a failure that arrives late, after the stop: it must neither show a notice nor set
    // linkFailed.
    f.link.connetFailedSlt();
    QVERIFY(notices.messages.isEmpty());
    QVERIFY(!linkFailed);
}

void tst_Supervision::choosingAPortWhileRunningRestartsWithoutOfflineReport()
{
    LinkFixture f;
    f.start(SerialPort::UsbRate, true);
    QTRY_VERIFY_WITH_TIMEOUT(f.onlineReports.contains(true), Bound);

    f.onlineReports.clear();
    f.link.getPortName(f.entry(), 9600);
    // The first successful run sent one probe, so a count of two shows that a second run has
    // begun.
    QTRY_COMPARE_WITH_TIMEOUT(f.drive.countOf(Probe), 2, Bound);
    QTRY_VERIFY_WITH_TIMEOUT(f.onlineReports.contains(true), Bound);
    QVERIFY(!f.onlineReports.contains(false));
}

void tst_Supervision::portNames_data()
{
    QTest::addColumn<QString>("second");
    // Only what follows the last "(" names the port; a text without one keeps the port.
    QTest::newRow("parentheses in the description") << "Port (A) (%1)";
    QTest::newRow("bare name keeps the port") << "COM3";
}

void tst_Supervision::portNames()
{
    QFETCH(QString, second);
    LinkFixture f;
    f.start();
    QTRY_VERIFY_WITH_TIMEOUT(f.onlineReports.contains(true), Bound);
    f.onlineReports.clear();
    // "COM3" has no %1, so arg() returns it unchanged and Qt merely logs a warning.
    f.link.getPortName(second.arg(f.drive.portName()), SerialPort::UsbRate);
    QTRY_COMPARE_WITH_TIMEOUT(f.drive.countOf(Probe), 2, Bound);
    QTRY_VERIFY_WITH_TIMEOUT(f.onlineReports.contains(true), Bound);
}

void tst_Supervision::noPortBeforeAnyChoiceReportsOffline()
{
    LinkFixture f;
    f.link.getPortName(QString(), SerialPort::UsbRate);
    // Compared without waiting: the offline report must come from within getPortName() itself.
    QCOMPARE(f.onlineReports, QList<bool>{false});
    QVERIFY(!f.link.isRunning());
    QVERIFY(!f.watchTimer()->isActive());
    // Gives a queued start the chance to run before the drive's requests are counted.
    QCoreApplication::processEvents();
    QCOMPARE(f.drive.requestCount(), 0);
}

void tst_Supervision::watchLooksOnlyAtTheLinksOwnNode()
{
#ifdef Q_OS_WIN
    QSKIP("Windows lists every port");
#else
    QTemporaryDir dir;
    const QString node = dir.filePath(QStringLiteral("ttyWatched"));
    // An ordinary file is enough here, since the watch is expected to go by the presence of the
    // path.
    QFile file(node);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QList<PortEntry> present = portsToWatch(node);
    QCOMPARE(present.size(), 1);
    QVERIFY(!portHasVanished(node, present));
    QVERIFY(file.remove());
    QVERIFY(portHasVanished(node, portsToWatch(node)));
#endif
}

QTEST_MAIN(tst_Supervision)
#include "tst_supervision.moc"
