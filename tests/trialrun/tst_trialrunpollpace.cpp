// The pace of the window's traffic once the link is back after an outage.
#include "dialogrecorder.h"
#include "drivefixture.h"
#include "windownames.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>

class tst_TrialRunPollPace : public QObject
{
    Q_OBJECT

private slots:
    void positionPollKeepsItsRateThroughOutages();
    void positionRunAfterAnOutageReachesTheDriveAtOnce();
};

// Standing still with the servo on, the window polls the position back to back. Each
// silence loses the link once; after the probe's answer the poll keeps at least 0.8 of its
// rate before, and the link is not lost again. The rate is taken from the gaps between
// polls the drive read (see readPaceUs), which a stall of the whole process leaves as it
// was; the link engine's tests hold it on their own clock.
void tst_TrialRunPollPace::positionPollKeepsItsRateThroughOutages()
{
    DialogRecorder boxes;
    DriveFixture f;
    QVERIFY(openedAt(f, Stage::ServoOn));
    const QByteArray poll = literalFrame(PositionPollFrame);
    const auto pace = [&](qint64 fromUs) {
        return readPaceUs(f.drive, fromUs, PaceGaps, [&](const QByteArray &frame) { return frame == poll; }, false, Bound);
    };
    constexpr int Outages = 10;
    int backAt = f.onlineReports.size();
    qint64 allBefore = 0;
    qint64 allAfter = 0;
    QStringList gaps;
    for (int outage = 0; outage <= Outages; ++outage) {
        const qint64 before = pace(steadyNowUs());
        QVERIFY2(!f.onlineReports.mid(backAt).contains(false), qPrintable(QStringLiteral("lost again after outage %1").arg(outage)));
        if (outage == Outages)
            break;
        QVERIFY(before >= 0);
        QVERIFY(f.outage(OutageMs, Bound));
        backAt = f.onlineReports.size();
        const qint64 after = pace(f.lastProbeReadUs());
        QVERIFY(after >= 0);
        gaps.append(QStringLiteral("%1 us before, %2 us after").arg(before).arg(after));
        allBefore += before;
        allAfter += after;
        // A debt of owed copies left the poll at a few a second for many seconds. On a machine
        // with four busy processes a core each poll waits on the scheduler at every hop; the
        // sum over all outages evens that out, and each outage shows a debt.
        QVERIFY2(after <= 4 * before, qPrintable(QStringLiteral("outage %1: %2").arg(outage + 1).arg(gaps.last())));
    }
    QVERIFY2(allAfter <= allBefore / 0.8, qPrintable(gaps.join(QStringLiteral("; "))));
    qInfo("%s", qPrintable(gaps.join(QStringLiteral("; "))));
}

// Position RUN clicked once the link is back: its frames, the limits among them, reach
// the drive at once, with no more of the window's polls before them than half a second of
// them at their pace (about 10 ms): counted in requests, which a stall of the whole process
// does not add to, as it would to a time.
void tst_TrialRunPollPace::positionRunAfterAnOutageReachesTheDriveAtOnce()
{
    constexpr int RequestsWithin = 50;
    DialogRecorder boxes;
    DriveFixture f;
    QVERIFY(openedAt(f, Stage::ServoOn));
    QVERIFY(f.outage(OutageMs, Bound));
    const int backAt = f.onlineReports.size();
    QTRY_VERIFY_WITH_TIMEOUT(sinceTheReturn(f.drive).contains(literalFrame(PositionPollFrame)), Bound);
    const QList<QByteArray> frames = operationEntryFrames(f.shown(0).toInt(), f.shown(2).toInt());
    const int clickedAt = f.drive.requestCount();
    f.button("Position RUN")->click();
    // How many requests the drive read after the click before each frame first reached it.
    const auto readAfter = [&f, clickedAt](const QByteArray &frame) { return f.drive.requests().indexOf(frame, clickedAt) - clickedAt; };
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(frames.begin(), frames.end(), [&](const QByteArray &frame) { return readAfter(frame) >= 0; }),
                             Bound);
    for (const QByteArray &frame : frames) {
        QVERIFY2(readAfter(frame) <= RequestsWithin, qPrintable(QStringLiteral("%1 reached the drive after %2 other requests")
                                                                .arg(QString::fromLatin1(frame.toHex())).arg(readAfter(frame))));
    }
    QVERIFY(!f.onlineReports.mid(backAt).contains(false));
}

QTEST_MAIN(tst_TrialRunPollPace)
#include "tst_trialrunpollpace.moc"
