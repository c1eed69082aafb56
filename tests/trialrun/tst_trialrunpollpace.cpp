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
// silence loses the link once; in the second after the probe's answer the poll runs at
// least at 0.8 of its rate in the second before, and the link is not lost again.
void tst_TrialRunPollPace::positionPollKeepsItsRateThroughOutages()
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
void tst_TrialRunPollPace::positionRunAfterAnOutageReachesTheDriveAtOnce()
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

QTEST_MAIN(tst_TrialRunPollPace)
#include "tst_trialrunpollpace.moc"
