#include "linkbench.h"

#include <QtTest>

#include <optional>

// The link's decisions on a virtual clock, row by row: every frame written, every block for
// the scope and every answer is checked against what the row expects.

using namespace LinkBench;

namespace {

// A count a row does not check.
constexpr int Unchecked = std::numeric_limits<int>::min();

struct Expected
{
    Expected(const QString &frames = {}, bool lostRun = false) : written(frames), lost(lostRun) {}

    QString written;       // the frames written, in order (see Bench::label); empty: not checked
    QString pattern;       // ...or a pattern they match
    bool lost = false;     // a run ends lost
    int losses = Unchecked; // runs that lost the link (a probe that failed is not counted)
    int refusals = 0;
    int scopeFrames = -1;  // frames handed to the scope; -1: every frame the drive streamed
    int emptyBlocks = 0;   // empty blocks: streams nobody asked for
    bool misroutesBeforeRepeatSeen = false; // a drive repeating only some replies may
    int notices = Unchecked; // failure notices
    int answers = -1;      // answers taken; -1: every request handed over
    std::optional<QStringList> dropped = QStringList(); // requests given up; none: not checked
    int collisions = 0;    // the drive's replies starting under a frame of the link's
    bool stopHeard = false;          // the drive heard a stop after the user's Stop, and stopped
    bool streamsAtEnd = false;       // the drive still streams when the row ends
    bool noFrameGarbledByStop = false;
    bool newLayoutArrives = false;   // frames of the switched channels reach the scope
    QList<int> lineUpFrames;         // stream frames handed over only once the next began
    QString copiesBounded;           // each copy of it followed within the loss bound
    QString delayed;                 // the row holds a drive frame of this kind behind another
    double rateAfterReturn = 0;      // the poll's rate after the drive came back, of the rate before
    double rateHolds = 0;            // the request rate of the last ten seconds, of the first
    bool lossWithinBound = false;    // a drive that dies is reported within the loss bound
    bool repeatsUnseen = false;      // no reply is ever taken for a repeat
    // So many answers after the first once the drive came back take, within 5 %, as long as
    // after the first on the same script without its fault.
    int readsAfterReturn = 0;
    // The same script without its fault, for a comparison.
    std::function<void(Script &)> withoutFault;
    double rateOfFaultless = 0;      // answers, of those without the fault
    double rateAfterStop = 0;        // answers in a second after Stop's stream ran down, of those without the fault
    double requestWithinPeriods = 0; // a request waiting when the stream starts goes within so many periods
    double requestWithinMs = 0;      // the windows' first request goes within so long of their first hand-over
    bool heldAtMostGiveUp = false;   // while a request handed over waits, one goes at least once a give-up wait
    double stopWithinMs = 0;         // the first stop frame after Stop goes within so long of it
    bool requestsWaitForStop = false; // no request is written from the stream's first frame until Stop
    double answerAfterStopWithinMs = 0; // a request is answered within so long of the drive reading it
    bool lossAsFaultless = false;    // the same frames written and the loss within a pass
    int copiesAtMost = 0;            // no request is written more often than this
    // Requests handed over once the stream's fourth frame began: each written once and
    // answered within so many of the stream's periods, or so long.
    double answeredWithinPeriods = 0;
    double answeredWithinMs = 0;
    // From the stream's sixth frame on, when its pace is known, at least so many requests
    // written in each gap between two frames.
    int requestsEachGap = 0;
    // From the stream's sixth frame on, requests written in at least this fraction of the
    // gaps between two frames that hold one of 8 bytes with its silences.
    double requestsInRoomyGaps = 0;
    // Once the drive has gone silent, each copy of this request is followed by the next (or
    // the loss) within a first wait and a pass, with the frames' time on the line.
    QString copiesWithinPass;
    // The line and the scope are checked from the stream's frame of this index on: a
    // request handed over before the stream's pace could be known may meet a frame before.
    int lineCheckedFromFrame = 0;
    // Four wires, where the drive shows it hears while it sends: the link's frames may meet
    // the drive's, which the line is not checked for.
    bool ownPairs = false;
};

// A checked value as a failing row shows it.
QString shown(int value) { return QString::number(value); }
QString shown(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
QString shown(const QString &value) { return value; }
QString shown(const QStringList &value) { return QLatin1Char('[') + value.join(QLatin1Char(' ')) + QLatin1Char(']'); }
QString shown(const QList<QByteArray> &value)
{
    QStringList starts;
    for (const QByteArray &frame : value)
        starts.append(QString::fromLatin1(frame.mid(4, 6).toHex()));
    return QStringLiteral("%1 frames (%2)").arg(value.size()).arg(starts.join(QLatin1Char(' ')));
}

} // namespace


Q_DECLARE_METATYPE(Script)
Q_DECLARE_METATYPE(Expected)

class tst_LinkEngine : public QObject
{
    Q_OBJECT

private slots:
    void timedScripts_data();
    void timedScripts();
    void fieldFaults_data();
    void fieldFaults();
    void streamMeetsTheLine_data();
    void streamMeetsTheLine();
    void framesKeptWhole_data();
    void framesKeptWhole();
    void fullLineWaitsForStop_data();
    void fullLineWaitsForStop();
    void spoiledReplyCostsOnePass();
    void retriesAfterOneLongLagReturnToTheirWait();
    void lostByteWithoutCrcNeverReachesTheScope();
    void motionCommandsMeetTheCapture_data();
    void motionCommandsMeetTheCapture();

private:
    void verifyRow();
};

void tst_LinkEngine::timedScripts_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<Expected>("expected");

    Script s;
    QTest::newRow("a healthy drive") << s << Expected{"P A0 B0 A1 B1 A2 B2"};

    s = Script();
    s.everyCopyLateMs = 60;
    // The first wait grows to what the drive takes: no copy after the probe's.
    QTest::newRow("every copy answered after 60 ms, USB") << s << Expected{"P P A0 B0 A1 B1 A2 B2"};
    s.baud = 115200;
    QTest::newRow("every copy answered after 60 ms, 115200") << s << Expected{"P P A0 B0 A1 B1 A2 B2"};

    s = Script();
    s.busyMs = 60;
    QTest::newRow("a drive answering one frame at a time, 60 ms each") << s << Expected{"P P A0 B0 A1 B1 A2 B2"};

    s = Script();
    s.baud = 115200;
    s.lateRequest = 2;
    s.lateMs = 55;
    QTest::newRow("one 55 ms answer between windows polling same-shape reads")
        << s << Expected{"P A0 B0 B0 A1 B1 A2 B2"};

    s = Script();
    s.lateRequest = 0;
    s.lateMs = 60;
    QTest::newRow("the probe answered slowly") << s << Expected{"P P A0 B0 A1 B1 A2 B2"};

    s = Script();
    s.spoilEvery = 4;
    QTest::newRow("a spoiled reply, each copy answered 2 ms later")
        << s << Expected{"P P A0 B0 A1 A1 B1 A2 B2 B2"};

    s = Script();
    s.repeatEvery = 1;
    s.repeatAfterMs = 2;
    QTest::newRow("every reply repeated 2 ms later") << s << Expected{"P A0 B0 A1 B1 A2 B2"};

    s = Script();
    s.repeatEvery = 4;
    s.repeatAfterMs = 30;
    s.requests = 12;
    s.pollPauseMs = 3;
    s.endMs = 3000;
    Expected some{"P A0 B0 A1 B1 A2 B2 A3 B3 A4 B4 A5 B5 A6 B6 A7 B7 A8 B8 A9 B9 A10 B10 A11 B11"};
    some.misroutesBeforeRepeatSeen = true;
    QTest::newRow("every 4th reply repeated 30 ms later") << s << some;

    s = Script();
    s.garbageFrom = 1;
    Expected garbage{"P" + QString(" A0").repeated(20), true};
    garbage.answers = 0;
    QTest::newRow("garbage only: the request is written 20 times") << s << garbage;

    s = Script();
    s.splitGapMs = 5;
    QTest::newRow("split replies") << s << Expected{"P A0 B0 A1 B1 A2 B2"};
    s.stopAtMs = 4;
    QTest::newRow("the scope stops while a reply is joined") << s << Expected{"P S A0 B0 A1 B1 A2 B2"};

    s = Script();
    s.requests = 1;
    s.configAtMs = 10;
    s.refuseCode = 6;
    s.refuseUntilMs = 10000;
    Expected refused{"P C S A0 B0"};
    refused.refusals = 1;
    refused.scopeFrames = 0;
    QTest::newRow("a refused configuration") << s << refused;

    s = Script();
    s.requests = 1;
    s.lagMs = 20;
    s.configAtMs = 100;
    s.refuseCode = 6;
    s.refuseUntilMs = 110;
    Expected late{"P C C S A0 B0 S"};
    late.refusals = 1;
    late.scopeFrames = 0;
    late.emptyBlocks = 1;
    QTest::newRow("a busy refusal, the scope stops, a late acceptance") << s << late;

    s = Script();
    s.requests = 1;
    s.lagMs = 20;
    s.configAtMs = 100;
    s.refuseCode = 6;
    s.refuseUntilMs = 10000;
    s.stopAtMs = 110;
    Expected afterStop{"P C S A0 B0"};
    afterStop.scopeFrames = 0;
    QTest::newRow("a refusal arriving after Stop") << s << afterStop;

    s = Script();
    s.streamAtStart = true;
    Expected leftRunning{"S P A0 B0 A1 B1 A2 B2"};
    leftRunning.scopeFrames = 0;
    leftRunning.emptyBlocks = 1;
    QTest::newRow("a stream left running at the start of a run") << s << leftRunning;

    s = Script();
    s.noiseAtMs = 103;
    s.noise = QByteArray::fromHex("01141000");
    Expected falseHead{"P A0 S B0 A1 B1 A2 B2"};
    falseHead.emptyBlocks = 1;
    QTest::newRow("a false head with no stream") << s << falseHead;
    // A head that promises 4 KB holds the line only while bytes come.
    s.baud = 9600;
    s.noiseAtMs = 200;
    s.endMs = 2000;
    Expected falseHeadSlow;
    falseHeadSlow.emptyBlocks = 1;
    QTest::newRow("a false head with no stream at 9600") << s << falseHeadSlow;

    s = Script();
    s.requests = 2;
    s.configAtMs = 10;
    s.samplesHoldHeads = true;
    s.loseByteInFrame = 6;
    s.endMs = 200;
    QTest::newRow("a lost byte in a stream holding 01 14, with CRC") << s << Expected{"P C A0 B0 A1 B1"};
    s.streamCrc = false;
    QTest::newRow("a lost byte in a stream holding 01 14, no CRC") << s << Expected{"P C A0 B0 A1 B1"};

    s = Script();
    s.requests = 1;
    s.configAtMs = 10;
    s.silenceFromMs = 100;
    s.silenceForMs = 300;
    s.endMs = 600;
    QTest::newRow("300 ms of stream silence over USB") << s << Expected{"P C A0 B0"};
    s.silenceForMs = 400;
    Expected silent{"P C A0 B0", true};
    QTest::newRow("400 ms of stream silence over USB") << s << silent;

    // Outages and restarts.
    s = Script();
    s.requests = 2;
    s.silentFromMs = 90;
    s.silentForMs = 1500;
    s.endMs = 4000;
    Expected outage;
    outage.lost = true;
    outage.notices = 1;
    QTest::newRow("1.5 s of silence with a request in flight") << s << outage;

    s = Script();
    s.requests = 1;
    s.deafTo = 0x2100;
    s.endMs = 8000;
    Expected never;
    never.lost = true;
    never.notices = 3; // each run connected before it lost the link
    never.answers = 1;
    never.dropped = QStringList{"A0"};
    QTest::newRow("a request never answered in three runs") << s << never;

    for (const double lag : {2.0, 60.0}) {
        s = Script();
        s.requests = 2;
        s.everyCopyLateMs = lag;
        s.restartAtMs = 105;
        s.endMs = 2000;
        QTest::newRow(qPrintable(QStringLiteral("a restart with a request in flight, old copy answered after %1 ms").arg(lag)))
            << s << Expected();
    }
    s = Script();
    s.requests = 2;
    s.stallFromMs = 100;
    s.stallForMs = 500;
    s.restartAtMs = 420;
    s.endMs = 4000;
    // The backlog's replies take the last run's copies, in order, and the probe's own answer
    // comes behind them: the link stays up.
    QTest::newRow("a restart with a request in flight, a backlog after a 0.5 s stall") << s << Expected();

    s = Script();
    s.repeatEvery = 1;
    s.repeatAfterMs = 3;
    s.repeatFrom = 1;
    QTest::newRow("a drive that starts repeating after the probe") << s << Expected();

    for (const int baud : {int(UsbBaudRate), 19200}) {
        s = Script();
        s.baud = baud;
        s.streamAtStart = true;
        s.failedBefore = true;
        // At 19200 the stream fills the line: the forced stop frame starts where a frame
        // ends, with the next, which the drive still sends; begun before it could hear the
        // stop frame, that frame asks for no other.
        Expected strayFailed{"S P A0 B0 A1 B1 A2 B2"};
        strayFailed.scopeFrames = 0;
        strayFailed.emptyBlocks = 1;
        QTest::newRow(qPrintable(QStringLiteral("a failure with a stray stream still running at %1").arg(baud)))
            << s << strayFailed;
    }

    // RS-485: the wire's time.
    for (const int baud : {9600, 19200}) {
        s = Script();
        s.baud = baud;
        s.requests = 4;
        s.pollPauseMs = 600; // requests go out while the stream runs, between its frames
        s.configAtMs = 300;
        s.samples = 80;
        s.streamEveryMs = 700;
        s.stopAtMs = 2500;
        s.endMs = 6000;
        Expected run;
        run.emptyBlocks = 1; // the rest of the frame on the line when Stop goes out
        QTest::newRow(qPrintable(QStringLiteral("Run with four 16-bit channels x 80 at %1").arg(baud))) << s << run;
    }
    // Gaps of 9 ms between frames hold no request with its silences: they wait for Stop.
    s.baud = 9600;
    s.streamEveryMs = 690;
    Expected narrow;
    narrow.emptyBlocks = 1;
    QTest::newRow("requests between the frames of a stream leaving 9 ms at 9600") << s << narrow;

    s = Script();
    s.baud = 9600;
    s.requests = 1;
    s.configAtMs = 300;
    s.wide = true;
    s.samples = 80;
    s.streamEveryMs = 1400;
    s.stopAtMs = 4000;
    s.endMs = 6000;
    Expected wide;
    wide.emptyBlocks = 1;
    QTest::newRow("Run with four 32-bit channels x 80 at 9600") << s << wide;

    s = Script();
    s.baud = 9600;
    s.requests = 1;
    s.configAtMs = 300;
    s.ignoreConfig = true;
    s.endMs = 2500;
    Expected ignored{"P A0 B0" + QString(" C").repeated(20), true};
    ignored.scopeFrames = 0;
    ignored.notices = 1;
    QTest::newRow("a drive that ignores 0x14 at 9600") << s << ignored;

    for (const bool ignoreStop : {false, true}) {
        s = Script();
        s.baud = 115200;
        s.requests = 3;
        s.windowsFromMs = 1;
        s.pollPauseMs = 300;
        s.configAtMs = 100;
        s.samples = 80;
        s.streamEveryMs = 0.1;
        s.stopAtMs = 800;
        s.ignoreStop = ignoreStop;
        s.endMs = 3000;
        Expected full;
        full.scopeFrames = std::numeric_limits<int>::max();
        full.emptyBlocks = 1;
        if (ignoreStop) {
            // Reported once; the next run meets the stream again and tells it to stop.
            full.lost = true;
            full.notices = 1;
            full.answers = 0;
            full.emptyBlocks = 2;
        }
        QTest::newRow(ignoreStop ? "a stream that fills the line, a drive that ignores the stop frame"
                                 : "a stream that fills the line, a Monitor request waiting")
            << s << full;
    }

    s = Script();
    s.baud = 115200;
    s.requests = 1;
    s.configAtMs = 100;
    s.samples = 80;
    s.streamEveryMs = 0.1;
    s.switchAtMs = 400;
    s.stopAtMs = 900;
    s.endMs = 2000;
    Expected switched;
    switched.scopeFrames = std::numeric_limits<int>::max();
    switched.emptyBlocks = 1; // the frame on the line when Stop goes out
    QTest::newRow("a channel switched while the stream fills the line") << s << switched;

    s = Script();
    s.requests = 1;
    s.configAtMs = 100;
    s.switchAtMs = 300;
    s.missConfigs = 3;
    s.stopAtMs = 900;
    s.endMs = 1500;
    Expected missed;
    missed.scopeFrames = std::numeric_limits<int>::max();
    QTest::newRow("a reconfiguration the drive misses") << s << missed;

    s = Script();
    s.requests = 1;
    s.configAtMs = 100;
    s.spoilStreamFrame = 6;
    s.stopAtMs = 400;
    QTest::newRow("a CRC-spoiled stream frame after four good ones") << s << Expected();
    // ...or after two, before the CRC is trusted: frames that carried one show it is spoiled.
    s.spoilStreamFrame = 2;
    QTest::newRow("a CRC-spoiled stream frame after two good ones") << s << Expected();
    // ...and so is the next, which a frame of the link's spoils as well where the pace is
    // not learnt yet.
    s.spoiledInARow = 2;
    QTest::newRow("two CRC-spoiled stream frames after two good ones") << s << Expected();

    s = Script();
    s.requests = 1;
    s.configAtMs = 100;
    s.trailerFrom = 10;
    s.streamCrc = false;
    s.stopAtMs = 400;
    QTest::newRow("a trailer that changes") << s << Expected();

    // A slow drive's reply on the half-duplex line: the wait starts when the request has
    // left the line and leaves room for the reply.
    s = Script();
    s.baud = 9600;
    s.lagMs = 42;
    QTest::newRow("a drive answering in 42 ms at 9600") << s << Expected{"P A0 B0 A1 B1 A2 B2"};

    // Replies and their copies.
    s = Script();
    s.requests = 2;
    s.lateRequest = 3;
    s.lateMs = 75;
    s.lateCopyMs = 2; // one frame at a time: the copies are answered after it
    QTest::newRow("three copies of one request") << s << Expected{"P A0 B0 A1 A1 A1 B1"};

    s = Script();
    s.baud = 19200;
    s.splitGapMs = 15;
    s.lagMs = 45;
    QTest::newRow("a split reply across its due time at 19200") << s << Expected{"P A0 B0 A1 B1 A2 B2"};

    s = Script();
    s.noiseAtMs = 101;
    s.noise = framed("0103029999"); // a reply in A0's shape, with a value of its own
    QTest::newRow("stale bytes before a request") << s << Expected{"P A0 B0 A1 B1 A2 B2"};

    s = Script();
    s.lateRequest = 1;
    s.lateMs = 50;
    QTest::newRow("a reply arriving with the first wait's deadline") << s << Expected{"P A0 B0 A1 B1 A2 B2"};

    s = Script();
    s.deafUntil = 20;
    s.requests = 1;
    s.lateRequest = 20;
    s.lateMs = 16;
    // Nineteen copies of A0 are owed after its answer: B0, a reply of the same shape, waits
    // for a read of another shape (the probe's) whose answer settles them.
    QTest::newRow("a reply arriving with the last copy's deadline") << s << Expected{"P" + QString(" A0").repeated(20) + " P B0"};

    s = Script();
    s.baud = 115200;
    s.lateRequest = 2;
    s.lateMs = 300;
    s.requests = 12;
    s.endMs = 3000;
    QTest::newRow("retries after one 300 ms lag") << s << Expected();

    for (const int baud : {int(UsbBaudRate), 115200}) {
        s = Script();
        s.baud = baud;
        s.requests = 6;
        s.lateRequest = 3;
        s.lateMs = 60;
        s.lateCopyMs = 200;
        s.endMs = 3000;
        QTest::newRow(qPrintable(QStringLiteral("a busy drive whose frame takes 60 ms and its copy 200 ms at %1").arg(baud)))
            << s << Expected();
    }
    s = Script();
    s.requests = 6;
    s.busyMs = 70;
    s.busyJitterMs = 10;
    s.endMs = 5000;
    QTest::newRow("a busy drive taking 70-80 ms for every frame") << s << Expected();

    s = Script();
    s.requests = 20;
    s.lagStepMs = 4;
    s.lagMaxMs = 150;
    s.endMs = 20000;
    QTest::newRow("a lag drifting up to 150 ms") << s << Expected();

    s = Script();
    s.repeatEvery = 4;
    s.repeatAfterMs = 30;
    s.requests = 12;
    s.pollPauseMs = 2;
    s.endMs = 3000;
    Expected atOnce;
    atOnce.misroutesBeforeRepeatSeen = true;
    QTest::newRow("every 4th reply repeated 30 ms later, windows handing over at once") << s << atOnce;

    s = Script();
    s.lateRequest = 0;
    s.lateMs = 100;
    QTest::newRow("a drive answering the probe in 100 ms") << s << Expected{"P P A0 B0 A1 B1 A2 B2"};
}


// What the field does to a link: a drive on a two-wire line, behind an adapter, with
// values that change, turnarounds of its own, outages and backlogs, and the windows
// withdrawing what they asked.
void tst_LinkEngine::fieldFaults_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<Expected>("expected");
    constexpr int Continuous = 100000; // a window polling for the whole row
    const auto streamMs = [](int baud, bool wide) { return (wide ? 1294 : 654) * 10 * 1000.0 / baud; };

    // Outages, backlogs and owed copies.
    Script s;
    s.monitorRequests = 0;
    s.requests = Continuous;
    s.pollCycle = 1;
    s.stillRegister = 0x2200;
    s.silentFromMs = 1000;
    s.silentForMs = 1500;
    s.endMs = 5000;
    Expected outage;
    outage.lost = true;
    outage.losses = 1;
    outage.notices = 1;
    outage.answers = Unchecked;
    outage.rateAfterReturn = 0.8;
    QTest::newRow("1.5 s of silence, the Trial Run polling a register held still") << s << outage;

    s = Script();
    s.monitorRequests = 0;
    s.requests = Continuous;
    s.pollCycle = 1;
    s.registers = 2; // the probe's shape
    s.stallFromMs = 200;
    s.stallForMs = 1500;
    s.stallEveryMs = 60;
    s.endMs = 5000;
    Expected backlog;
    backlog.lost = true;
    backlog.notices = 1;
    backlog.answers = Unchecked;
    QTest::newRow("a two-register poll put back after an outage, a backlog released every 60 ms") << s << backlog;
    // The probe's shape differs from the poll's: its answer comes behind the backlog.
    s.registers = 1;
    QTest::newRow("a one-register poll put back after an outage, a backlog released every 60 ms") << s << backlog;
    // A stall that outlasts the next run's probe: the lost run's copies are old when a later
    // probe is answered, perhaps by one of their replies, and the rest of them still come.
    s.registers = 2;
    s.stallForMs = 2500;
    s.endMs = 7000;
    QTest::newRow("a two-register poll put back through a failed probe, a backlog released every 60 ms") << s << backlog;
    // The same poll through outages of 1.3 to 3 s, the backlog released every 5 to 150 ms:
    // neither the probe's own reply nor one to a copy written before the request was handed
    // over reaches the window, over "USB" and on two wires at 9600.
    const QList<QPair<double, double>> outages{{1300, 5},   {1400, 135.5}, {1500, 121},  {1500, 150}, {1800, 106.5},
                                               {2000, 106.5}, {2100, 92},  {2700, 19.5}, {2900, 99.25}, {3000, 150}};
    for (const int baud : {int(UsbBaudRate), 9600}) {
        for (const auto &[outageMs, everyMs] : outages) {
            s = Script();
            s.baud = baud;
            s.twoWire = baud != UsbBaudRate;
            s.monitorRequests = 0;
            s.requests = Continuous;
            s.pollCycle = 1;
            s.registers = 2;
            s.stallFromMs = 200;
            s.stallForMs = outageMs;
            s.stallEveryMs = everyMs;
            s.endMs = 10000;
            Expected released = backlog;
            // At 9600 each wait also holds the frames' time on the line: 1.3 s is no loss.
            released.lost = baud == UsbBaudRate || outageMs > 1300;
            released.notices = Unchecked;
            // On two wires the replies released unasked may run into a frame of the link's.
            released.collisions = baud == UsbBaudRate ? 0 : 2;
            QTest::newRow(qPrintable(QStringLiteral("a two-register poll through a %1 s outage, a backlog every %2 ms, %3")
                                         .arg(outageMs / 1000)
                                         .arg(everyMs)
                                         .arg(baud == UsbBaudRate ? QStringLiteral("USB") : QStringLiteral("two-wire 9600"))))
                << s << released;
        }
    }
    // The drive holds a read in flight at the loss and the probes of the runs that failed,
    // and releases their replies back to back once the next probe is out: none is an
    // answer to the wrong request, nor a repeat that would slow every exchange after it.
    s = Script();
    s.baud = 9600;
    s.monitorRequests = 0;
    s.requests = Continuous;
    s.stallFromMs = 1000;
    s.stallForMs = 6298; // to just after the probe of the run that reconnects left the line
    s.stallEveryMs = 1;
    s.endMs = 20000;
    Expected buffered = backlog;
    buffered.losses = 1;
    buffered.repeatsUnseen = true;
    // Back to back, with no silence between them, the last replies come unasked under the
    // read written once the probe's quiet ends.
    buffered.collisions = 2;
    buffered.withoutFault = [](Script &faultless) { faultless.stallFromMs = -1; };
    buffered.readsAfterReturn = 400;
    QTest::newRow("a one-register read and failed probes released back to back after an outage at 9600") << s << buffered;

    s = Script();
    s.requests = 2;
    s.lateRequest = 3;
    s.lateMs = 75;
    s.lateCopyMs = 2;
    s.exceptionRequest = 4;
    QTest::newRow("a late exception reply to an owed copy") << s << Expected();

    s = Script();
    s.monitorRequests = 0;
    s.requests = 6;
    s.pollCycle = 1;
    s.lateRequest = 2;
    s.lateMs = 75;
    s.lateCopyMs = 2;
    QTest::newRow("the same frame handed over again while its copy is owed") << s << Expected();

    s = Script();
    s.requests = 4;
    s.repeatEvery = 1;
    s.repeatAfterMs = 3;
    s.repeatFrom = 1;
    s.lateRequest = 3;
    s.lateMs = 75;
    s.lateCopyMs = 2;
    QTest::newRow("a repeating drive with one late copy") << s << Expected();

    s = Script();
    s.requests = 25;
    s.busyMs = 57;
    s.lateRequest = 3;
    s.lateMs = 57;
    s.lateCopyMs = 57.3;
    s.endMs = 8000;
    QTest::newRow("one copy served 0.3 ms slower than the frame before it") << s << Expected();

    s = Script();
    s.requests = 10;
    s.stallFromMs = 300;
    s.stallForMs = 300;
    s.stallEveryMs = 30;
    s.endMs = 3000;
    QTest::newRow("a 0.3 s stall, the copies queued and served slowly after it") << s << Expected();

    for (const int baud : {int(UsbBaudRate), 115200}) {
        s = Script();
        s.baud = baud;
        s.requests = Continuous;
        s.pollCycle = 8;
        s.deafEvery = 500;
        s.endMs = 10000;
        Expected rare;
        rare.answers = Unchecked;
        rare.withoutFault = [](Script &faultless) { faultless.deafEvery = 0; };
        rare.rateOfFaultless = 0.8;
        QTest::newRow(qPrintable(QStringLiteral("one request frame in 500 never heard at %1").arg(baud))) << s << rare;
    }

    s = Script();
    s.requests = Continuous;
    s.pollCycle = 8;
    s.spoilEvery = 40;
    s.silentFromMs = 60000;
    s.silentForMs = 1e9;
    s.endMs = 61500;
    Expected spoiled{QString(), true};
    spoiled.losses = 1;
    spoiled.notices = 1;
    spoiled.answers = Unchecked;
    spoiled.rateHolds = 0.9;
    spoiled.lossWithinBound = true;
    QTest::newRow("one reply in 40 spoiled for a minute, then a dead drive") << s << spoiled;

    // Drives that teach waits longer than a pass, then die. One holds its replies for 0.3 s and
    // releases them 60 ms apart, the settling read's two copies last, the second a second late:
    // the backlog's replies and the late one teach no more than the pace they came at, so each
    // copy of the request follows the last within a first wait and a pass. The other answers
    // every copy 60 ms late: those waits count as the passes they last. Either way the loss
    // comes within the bound.
    for (const int baud : {int(UsbBaudRate), 115200}) {
        const QString line = baud == UsbBaudRate ? QStringLiteral("USB") : QString::number(baud);
        s = Script();
        s.baud = baud;
        s.requests = Continuous;
        s.pollCycle = 1;
        s.silentForMs = 1e9;
        Expected dead{QString(), true};
        dead.losses = 1;
        dead.notices = 1;
        dead.answers = Unchecked;
        dead.lossWithinBound = true;

        Script released = s;
        released.stallFromMs = 200;
        released.stallForMs = 300;
        released.stallEveryMs = 60;
        released.silentFromMs = 1500;
        released.endMs = 5500;
        Expected eachCopyWithinPass = dead;
        eachCopyWithinPass.copiesWithinPass = QStringLiteral("A0");
        QTest::newRow(qPrintable(QStringLiteral("a backlog released 60 ms apart after a stall, then a dead drive, %1").arg(line)))
            << released << eachCopyWithinPass;

        Script late = s;
        late.everyCopyLateMs = 60;
        late.silentFromMs = 1000;
        late.endMs = 5000;
        QTest::newRow(qPrintable(QStringLiteral("every copy answered after 60 ms, then a dead drive, %1").arg(line))) << late << dead;

        // Commands that move the motor replace each other while the drive is dead: the
        // writes of each count on with the next, and with the poll they went before.
        Script replaced = s;
        replaced.silentFromMs = 1000;
        replaced.motions = {{1050, 0x0101}, {1200, 0x0001}, {1300, 0x0000}};
        replaced.endMs = 4000;
        QTest::newRow(qPrintable(QStringLiteral("commands replacing each other before a dead drive, %1").arg(line)))
            << replaced << dead;
    }

    // The windows withdraw what they asked while its copies are owed.
    const struct
    {
        bool all;
        bool byTicket;
        const char *name;
    } withdrawals[] = {
        {false, false, "a request withdrawn while its copies are owed"},
        {false, true, "a request withdrawn by its ticket while its copies are owed"},
        {true, false, "the Monitor closed while its request's copies are owed"},
    };
    for (const auto &withdrawal : withdrawals) {
        s = Script();
        s.requests = 3;
        s.lateRequest = 3;
        s.lateMs = 75;
        s.lateCopyMs = 2;
        s.withdrawAtMs = 175;
        s.withdrawAll = withdrawal.all;
        s.withdrawByTicket = withdrawal.byTicket;
        Expected withdrawn;
        withdrawn.answers = withdrawal.all ? 4 : 5;
        QTest::newRow(withdrawal.name) << s << withdrawn;
    }

    // Turnarounds near the first wait on a two-wire line.
    for (const int baud : {9600, 19200}) {
        for (int lag = 2; lag <= 100; lag += 2) {
            s = Script();
            s.baud = baud;
            s.twoWire = true;
            s.lagMs = lag;
            s.endMs = 3000;
            Expected turnaround;
            turnaround.collisions = 1;
            QTest::newRow(qPrintable(QStringLiteral("a %1 ms turnaround at %2, two-wire").arg(lag).arg(baud))) << s << turnaround;
        }
    }
    s = Script();
    s.baud = 19200;
    s.twoWire = true;
    s.requests = 6;
    s.pollCycle = 2;
    s.slowRegister = 0x2101;
    s.slowLagMs = 70;
    s.endMs = 4000;
    Expected slowOne;
    slowOne.collisions = 1;
    QTest::newRow("one slow register among fast ones at 19200, two-wire") << s << slowOne;

    // The stream on RS-485.
    for (const int baud : {19200, 115200}) {
        s = Script();
        s.baud = baud;
        s.requests = 3;
        s.pollPauseMs = 300;
        s.configAtMs = 300;
        s.samples = 80;
        s.streamEveryMs = baud == 19200 ? 361 : 80;
        s.deafTo = 0x2101;
        s.stopAtMs = 3000;
        // Each copy waits for the stream frame that took the line after it and for the gap
        // after the next: three runs of twenty copies take some twelve seconds.
        s.endMs = 16000;
        Expected deaf{QString(), true};
        deaf.losses = 3;
        deaf.notices = 3;
        deaf.answers = 5;
        deaf.dropped = QStringList{"A1"};
        deaf.scopeFrames = std::numeric_limits<int>::max();
        deaf.emptyBlocks = Unchecked;
        deaf.copiesBounded = QStringLiteral("A1");
        deaf.stopHeard = true;
        QTest::newRow(qPrintable(QStringLiteral("a reply never given between stream frames at %1").arg(baud))) << s << deaf;
    }

    for (const bool wide : {false, true}) {
        for (const double phase : {0.1, 0.5, 0.9}) {
            s = Script();
            s.baud = 9600;
            s.requests = 1;
            s.configAtMs = 300;
            s.wide = wide;
            s.samples = 80;
            s.streamEveryMs = wide ? 1400 : 702;
            s.switchAtMs = 320 + (1 + phase) * s.streamEveryMs;
            s.endMs = s.switchAtMs + 4 * s.streamEveryMs;
            Expected switched;
            switched.scopeFrames = std::numeric_limits<int>::max();
            switched.emptyBlocks = Unchecked;
            switched.newLayoutArrives = true;
            QTest::newRow(qPrintable(QStringLiteral("a channel switch at 9600, 4 x %1-bit, %2 into a frame")
                                         .arg(wide ? 32 : 16)
                                         .arg(phase)))
                << s << switched;
        }
    }

    s = Script();
    s.baud = 9600;
    s.requests = 1;
    s.configAtMs = 300;
    s.wide = true;
    s.samples = 80;
    s.streamEveryMs = 1400;
    s.stopAtMs = 2020;
    s.windowsFromMs = s.stopAtMs - 5;
    s.endMs = 6000;
    Expected stopWaiting;
    stopWaiting.emptyBlocks = Unchecked;
    stopWaiting.stopHeard = true;
    QTest::newRow("Stop with a request waiting at 9600, 4 x 32-bit") << s << stopWaiting;

    // The Monitor polls round and round while four 16-bit channels fill the line: Stop goes
    // out within two of its 681 ms frames, and a poll is answered within a second of it.
    s = Script();
    s.baud = 9600;
    s.requests = 0;
    s.monitorRequests = 1000;
    s.pollCycle = 3;
    s.configAtMs = 300;
    s.samples = 80;
    s.streamEveryMs = 10;
    s.stopAtMs = 3300;
    s.endMs = 6000;
    Expected pollThrough;
    pollThrough.answers = Unchecked;
    pollThrough.emptyBlocks = Unchecked;
    pollThrough.stopHeard = true;
    pollThrough.stopWithinMs = 2 * 681.25 - 12.5; // read at the end of its 12 characters
    pollThrough.answerAfterStopWithinMs = 1000;
    QTest::newRow("a poll and the stop through a stream that fills the line at 9600") << s << pollThrough;

    // Stop goes in the gap after a frame and is heard: the frame due next never comes, so
    // a request handed over just before it was due goes at once, not once it failed to show.
    s = Script();
    s.baud = 9600;
    s.requests = 1;
    s.configAtMs = 300;
    s.samples = 80;
    s.streamEveryMs = 800; // frames from 318.5 ms; Stop after the third, at 2604 ms
    s.stopAtMs = 2300;
    s.windowsFromMs = 2712; // the fourth frame was due at 2718.5 ms
    s.endMs = 4000;
    Expected beforeUnsent;
    beforeUnsent.emptyBlocks = Unchecked;
    beforeUnsent.stopHeard = true;
    beforeUnsent.requestWithinMs = 1;
    QTest::newRow("a request handed over as a frame the stop cancelled was due at 9600") << s << beforeUnsent;

    // The drive hears Stop 45 ms before it acts: the frame it lined up in that time waits
    // behind the reply to the request that followed the stop frame, and starts more than a
    // pass after it. It is no sign that the stop went unheard.
    s = Script();
    s.baud = 9600;
    s.lagMs = 45;
    s.slowRegister = 0x2100;
    s.slowLagMs = 14; // A0's ten-register reply from 2745 ms to 2771 ms
    s.registers = 10;
    s.requests = 1;
    s.configAtMs = 300;
    s.samples = 80;
    s.streamEveryMs = 796.9; // frames from 359.4 ms; the fourth due at 2750 ms
    s.stopAtMs = 2700;
    s.windowsFromMs = 2700;
    s.endMs = 5000;
    Expected heldAfterStop;
    heldAfterStop.emptyBlocks = Unchecked;
    heldAfterStop.stopHeard = true;
    QTest::newRow("a frame lined up before the stop was heard, held behind a reply, at 9600") << s << heldAfterStop;

    // A head of the stream's own layout comes alone in a gap and Stop is pressed: the link
    // holds the head for the frame it promises, but once no bytes follow for the stream frame
    // gap, the stop frame goes into that gap, not after the end the head promised.
    s = Script();
    s.baud = 9600;
    s.twoWire = true;
    s.requests = 30;
    s.pollPauseMs = 20;
    s.configAtMs = 300;
    s.samples = 80;
    s.streamEveryMs = 1500; // 681 ms frames from 318.5 ms
    s.noiseAtMs = 2868.5;   // in the gap after the second
    s.noise = QByteArray::fromHex("0114028e105000000001000200030004");
    s.stopAtMs = 2873.5;
    s.endMs = 6000;
    Expected loneHead;
    loneHead.emptyBlocks = Unchecked;
    loneHead.stopHeard = true;
    loneHead.stopWithinMs = 100 + Times.streamFrameGapMs;
    QTest::newRow("a lone head of the stream's layout, then Stop, two-wire 9600") << s << loneHead;
    // A shorter head of the same layout in that gap skews what the link predicts of the
    // frames after it: one that shows later than predicted is still left room.
    s.twoWire = false;
    s.requests = 60;
    s.noise = QByteArray::fromHex("0114004e10080000");
    s.stopAtMs = 6600;
    s.endMs = 9000;
    Expected shortHead;
    shortHead.answers = Unchecked;
    shortHead.emptyBlocks = Unchecked;
    shortHead.stopHeard = true;
    QTest::newRow("a short head of the stream's layout in a gap, four-wire 9600") << s << shortHead;

    s = Script();
    s.baud = 9600;
    s.requests = 3;
    s.pollPauseMs = 600;
    s.configAtMs = 300;
    s.wide = true;
    s.samples = 80;
    s.streamEveryMs = 1400;
    s.lagMs = 45;
    // The first request while the stream runs takes longer than the gap between frames:
    // its reply waits for the end of the next.
    s.lateRequest = 3;
    s.lateMs = 60;
    s.stopAtMs = 6000;
    s.endMs = 10000; // requests go only in the gaps the 1.35 s frames leave
    Expected behindFrame;
    behindFrame.emptyBlocks = Unchecked;
    behindFrame.stopHeard = true;
    behindFrame.delayed = QStringLiteral("reply");
    QTest::newRow("a copy's reply held behind a 1.35 s stream frame at 9600") << s << behindFrame;

    s = Script();
    s.baud = 19200;
    s.requests = 6;
    s.pollPauseMs = 200;
    s.configAtMs = 300;
    s.samples = 80;
    s.streamEveryMs = 361;
    s.lagMs = 12;
    s.stopAtMs = 4000;
    s.endMs = 7000; // one request a gap while the stream runs
    Expected delayedFrame;
    delayedFrame.emptyBlocks = Unchecked;
    delayedFrame.stopHeard = true;
    delayedFrame.delayed = QStringLiteral("stream");
    QTest::newRow("a reply delaying one stream frame at 19200") << s << delayedFrame;

    s = Script();
    s.baud = 9600;
    s.adapterMs = 16;
    s.requests = 4;
    s.pollPauseMs = 600;
    s.configAtMs = 300;
    s.samples = 80;
    s.streamEveryMs = 700;
    s.garbleHeadFrame = 1;
    s.stopAtMs = 3000;
    s.endMs = 7000; // one request a gap while the stream runs
    Expected garbledHead;
    garbledHead.emptyBlocks = Unchecked;
    garbledHead.stopHeard = true;
    QTest::newRow("a 16 ms adapter at 9600, a stream frame with a garbled head") << s << garbledHead;

    s = Script();
    s.baud = 9600;
    s.requests = 1;
    s.noiseAtMs = 200;
    s.noise = QByteArray::fromHex("01141000"); // a head promising 4 KB
    s.deafTo = 0x2100;
    s.endMs = 2000;
    Expected falseHead{QString(), true};
    falseHead.emptyBlocks = Unchecked;
    falseHead.answers = Unchecked;
    falseHead.dropped.reset();
    falseHead.withoutFault = [](Script &faultless) { faultless.noiseAtMs = -1; };
    falseHead.lossAsFaultless = true;
    QTest::newRow("a false head promising 4 KB at 9600, a request never answered") << s << falseHead;

    // Two-wire Stop: the stop frame goes between stream frames, never into one.
    const QList<QPair<int, int>> gaps{{9600, 20}, {9600, 40}, {19200, 10}, {19200, 20}, {19200, 40}, {9600, 10}};
    for (const auto &[baud, gap] : gaps) {
        for (const double phase : {0.1, 0.3, 0.5, 0.7, 0.9}) {
            s = Script();
            s.baud = baud;
            s.twoWire = true;
            s.requests = 1;
            s.configAtMs = 300;
            s.samples = 80;
            s.streamEveryMs = streamMs(baud, false) + gap;
            s.stopAtMs = 320 + (2 + phase) * s.streamEveryMs;
            s.endMs = s.stopAtMs + 3000;
            Expected stopped;
            stopped.emptyBlocks = Unchecked;
            if (baud == 9600 && gap == 10) {
                // No room for the stop frame: it never goes into a frame, and the loss is told.
                stopped.lost = true;
                stopped.scopeFrames = std::numeric_limits<int>::max();
            } else {
                stopped.stopHeard = true;
                stopped.noFrameGarbledByStop = true;
            }
            QTest::newRow(qPrintable(QStringLiteral("two-wire Stop at %1, %2 ms gaps, %3 into a frame").arg(baud).arg(gap).arg(phase)))
                << s << stopped;
        }
    }

    // The scope's hand-offs.
    s = Script();
    s.requests = 2;
    s.unheardRequest = 1;
    s.configAtMs = 103;
    s.endMs = 600;
    QTest::newRow("Run pressed with a request waiting, its reply lost") << s << Expected();

    s = Script();
    s.requests = 2;
    s.configAtMs = 103;
    s.restartAtMs = 103.5;
    s.endMs = 1000;
    Expected portChange;
    portChange.emptyBlocks = Unchecked;
    QTest::newRow("a port change with a configuration in flight") << s << portChange;

    s = Script();
    s.requests = 1;
    s.configAtMs = 100;
    s.stopAtMs = 400;
    s.loseStops = 1;
    s.rerunAtMs = 420;
    s.endMs = 1000;
    Expected rerun;
    rerun.emptyBlocks = Unchecked;
    QTest::newRow("the same channels run again after a stop that was lost") << s << rerun;

    // Run, Stop and Run again, all handed over while the configuration waits for the reply
    // to a request the drive did not hear: the last wins, and the drive streams.
    for (const double apartMs : {1.0, 5.0, 12.0, 25.0}) {
        s = Script();
        s.baud = 9600;
        s.registers = 10;
        s.requests = 1;
        s.unheardRequest = 1;
        s.configAtMs = 125; // A0 left the line at 133 ms, unheard: the configuration waits to 215 ms
        s.streamEveryMs = 200;
        s.stopAtMs = s.configAtMs + apartMs;
        s.rerunAtMs = s.stopAtMs + apartMs;
        s.endMs = 1500;
        Expected runWins;
        runWins.streamsAtEnd = true;
        QTest::newRow(qPrintable(QStringLiteral("Run, Stop and Run %1 ms apart before the configuration is written").arg(apartMs)))
            << s << runWins;
    }

    s = Script();
    s.requests = 1;
    s.configAtMs = 100;
    s.slowStreamFrames = 2;
    s.streamEveryMs = 10; // the next frame's head comes within the join gap
    s.endMs = 600;
    Expected slowFrames;
    slowFrames.lineUpFrames = {2};
    QTest::newRow("two stream frames at one byte a millisecond") << s << slowFrames;

    // Run and Stop pressed while a request's reply is due: the configuration and the stop
    // frame wait for the reply (or its wait), never run into it.
    s = Script();
    s.baud = 9600;
    s.lagMs = 5;
    s.requests = 1;
    s.configAtMs = 137; // A0 on the line until 136 ms, its reply from 144 ms
    s.streamEveryMs = 200;
    s.stopAtMs = 345; // B0 on the line until 350 ms, its reply from 358 ms
    s.endMs = 1000;
    Expected runWhileReplyDue;
    runWhileReplyDue.emptyBlocks = Unchecked;
    QTest::newRow("Run and Stop each pressed while a reply is due at 9600") << s << runWhileReplyDue;

    // A request that waits behind a configuration is never written: the runs the
    // configuration loses are not the request's to be given up for.
    s = Script();
    s.requests = 1;
    s.configAtMs = 20;
    s.ignoreConfig = true;
    s.endMs = 6000;
    Expected heldBehindConfig{QString(), true};
    heldBehindConfig.answers = 0;
    heldBehindConfig.scopeFrames = 0;
    QTest::newRow("requests held behind a configuration the drive ignores, run after run") << s << heldBehindConfig;

    s = Script();
    s.requests = 3;
    s.lateRequest = 3;
    s.lateMs = 75;
    s.lateCopyMs = 2;
    s.withdrawAtMs = 140; // after A1's first copy, before its second
    Expected oneCopy;
    oneCopy.answers = 5;
    QTest::newRow("a request withdrawn while its one copy is owed") << s << oneCopy;

    // A configuration is written again only once its stream's head has had time to come.
    s = Script();
    s.baud = 9600;
    s.lagMs = 48;
    s.requests = 1;
    s.configAtMs = 20;
    s.streamEveryMs = 200;
    s.stopAtMs = 700;
    s.endMs = 1200;
    Expected slowHead;
    slowHead.emptyBlocks = Unchecked;
    QTest::newRow("Run on a drive that answers in 48 ms at 9600") << s << slowHead;

    // A line that never falls quiet ends the settling after the probe's tries.
    s = Script();
    s.streamAtStart = true;
    s.ignoreStop = true;
    s.requests = 1;
    s.endMs = 1500;
    Expected strayDeaf;
    strayDeaf.scopeFrames = 0;
    strayDeaf.emptyBlocks = 1;
    QTest::newRow("a stream left running that ignores the stop frame") << s << strayDeaf;
    // Filling the line it never lets the probe go: once it outlives its stop frame, the
    // passes the probe waits count, and the probe fails in its own tries. At 115200 its
    // samples hold 01 14 and a length in bounds: no head inside a stray frame counts.
    for (const int baud : {19200, 115200}) {
        s.baud = baud;
        s.streamEveryMs = baud == 19200 ? s.streamEveryMs : 0.1;
        s.endMs = 2500;
        Expected strayDeafFull{"S S S S S S S S", true};
        strayDeafFull.losses = 0;
        strayDeafFull.scopeFrames = 0;
        strayDeafFull.emptyBlocks = Unchecked;
        strayDeafFull.answers = 0;
        QTest::newRow(qPrintable(QStringLiteral("a stream left running that fills the line and ignores the stop frame at %1").arg(baud)))
            << s << strayDeafFull;
    }

    // A repeat of a reply already taken is no owed copy's reply: the copy stays owed until
    // its own reply comes, after the repeat.
    s = Script();
    s.requests = 4;
    s.repeatEvery = 1;
    s.repeatAfterMs = 3;
    s.repeatFrom = 1;
    s.lateRequest = 3;
    s.lateMs = 60;
    s.lateCopyMs = 20;
    QTest::newRow("a repeating drive whose copy is answered well after the repeat") << s << Expected();

    // Until the drive's CRC is trusted, each whole frame waits for the head of the next; a
    // frame judged again while it waits teaches the judge nothing more.
    s = Script();
    s.requests = 1;
    s.configAtMs = 100;
    s.stopAtMs = 400;
    Expected linedUp;
    linedUp.lineUpFrames = {1, 2};
    QTest::newRow("a stream's first frames, each waiting for the next") << s << linedUp;

    // The stream's head answers the configuration: the request it held back starts its
    // count again, and is written its twenty times before the link is lost.
    s = Script();
    s.baud = 9600;
    s.requests = 1;
    s.deafTo = 0x2100;
    s.configAtMs = 700; // after A0's ninth copy
    s.streamEveryMs = 200;
    s.endMs = 4000;
    Expected countedAgain{QString(), true};
    countedAgain.pattern = QStringLiteral("C( A0){20}");
    countedAgain.answers = Unchecked;
    countedAgain.emptyBlocks = Unchecked;
    countedAgain.notices = Unchecked;
    QTest::newRow("Run pressed while a request goes unanswered at 9600") << s << countedAgain;
    // Nor is it given up while the configuration is in flight, even out of copies.
    s.configAtMs = 1500; // while A0's twentieth copy waits for its reply
    s.endMs = 6000;
    countedAgain.pattern = QStringLiteral("^P( A0){20} C( A0){20}");
    QTest::newRow("Run pressed while the last copy of an unanswered request waits at 9600") << s << countedAgain;

    // The stream's pace is known when one frame comes with a garbled head: the frames after
    // it keep their schedule, and nothing of the link's goes into them.
    s = Script();
    s.baud = 9600;
    s.requests = 30;
    s.pollPauseMs = 100;
    s.configAtMs = 300;
    s.samples = 80;
    s.streamEveryMs = 700;
    s.garbleHeadFrame = 4;
    s.stopAtMs = 6000;
    s.endMs = 8000;
    Expected garbledOnPace;
    garbledOnPace.answers = Unchecked;
    garbledOnPace.emptyBlocks = Unchecked;
    garbledOnPace.stopHeard = true;
    QTest::newRow("a garbled head once the stream's pace is known at 9600") << s << garbledOnPace;

}

void tst_LinkEngine::streamMeetsTheLine_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<Expected>("expected");
    const auto streamMs = [](int baud, bool wide) { return (wide ? 1294 : 654) * 10 * 1000.0 / baud; };

    // Replies whose bytes look like a stream head are never taken for one: the polls keep
    // their pace.
    Script s;
    s.baud = 115200;
    s.requests = 1000;
    s.registers = 4;
    s.headsInData = true;
    s.endMs = 3000;
    Expected heads;
    heads.answers = Unchecked;
    heads.withoutFault = [](Script &faultless) {
        faultless.headsInData = false;
        faultless.crcHeadReply = -1;
    };
    heads.rateOfFaultless = 0.95;
    QTest::newRow("replies whose data hold 01 14 00 20 at 115200") << s << heads;
    s.headsInData = false;
    s.crcHeadReply = 40;
    QTest::newRow("a reply whose CRC is 01 14, the next starting 01 03, at 115200") << s << heads;
    // Over "USB" the same replies, every seventh losing its first three bytes: what is left
    // spells a stream head nobody asked for, which holds no request back for long.
    s.baud = UsbBaudRate;
    s.crcHeadReply = -1;
    s.headsInData = true;
    s.headLostEvery = 7;
    Expected headsLost = heads;
    headsLost.copiesAtMost = 3;
    headsLost.emptyBlocks = Unchecked; // a head nobody asked for is told to stop
    headsLost.withoutFault = [](Script &faultless) {
        faultless.headsInData = false;
        faultless.headLostEvery = 7;
    };
    headsLost.rateOfFaultless = 0;
    headsLost.heldAtMostGiveUp = true;
    QTest::newRow("replies spelling a head over USB, every seventh losing its first three bytes") << s << headsLost;
    // On RS-485 no stream runs either: such a head is judged nobody's, so it holds no request
    // back, nor does a reply wait behind it.
    s.baud = 115200;
    Expected headsLostRs485 = headsLost;
    headsLostRs485.rateOfFaultless = 0.95;
    QTest::newRow("replies spelling a head at 115200, every seventh losing its first three bytes") << s << headsLostRs485;
    // Nor does noise that promises a frame of 4 KB, while it would be arriving.
    s = Script();
    s.baud = 9600;
    s.requests = 1000;
    s.registers = 4;
    s.noiseAtMs = 403;
    s.noise = QByteArray::fromHex("01141000");
    s.endMs = 3000;
    Expected noiseHead = heads;
    noiseHead.emptyBlocks = 1;
    noiseHead.withoutFault = [](Script &faultless) { faultless.noiseAtMs = -1; };
    noiseHead.heldAtMostGiveUp = true;
    QTest::newRow("a false head promising 4 KB at 9600, replies polled") << s << noiseHead;

    // What a stream that filled the line taught ends with it.
    s = Script();
    s.baud = 115200;
    s.requests = 1000;
    s.configAtMs = 100;
    s.samples = 80;
    s.streamEveryMs = 0.1;
    s.stopAtMs = 600;
    s.endMs = 2500;
    Expected full;
    full.answers = Unchecked;
    full.scopeFrames = std::numeric_limits<int>::max();
    full.emptyBlocks = Unchecked;
    full.stopHeard = true;
    full.withoutFault = [](Script &faultless) {
        faultless.configAtMs = -1;
        faultless.stopAtMs = -1;
    };
    full.rateAfterStop = 0.95;
    QTest::newRow("a stream that fills the line, then Stop, two windows polling at 115200") << s << full;

    // Two-wire at 9600 with 20 ms gaps: a reply holds a stream frame back, so the gap
    // after it is shorter; Stop still goes in a gap and is heard. Through a 16 ms adapter
    // the link sees a gap only where the adapter's tick falls early in it: at the first
    // phase of the stream it does; at the others Stop must still be heard and nothing of
    // the link's may meet a frame of the drive's.
    for (const double adapter : {1.0, 16.0}) {
        for (const bool wide : {false, true}) {
            for (const double configAt : {314.0, 302.0, 308.0}) {
                const bool gapSeen = configAt == 314.0;
                if (adapter == 1.0 && !gapSeen)
                    continue;
                s = Script();
                s.baud = 9600;
                s.twoWire = true;
                s.adapterMs = adapter;
                s.requests = 6;
                s.pollPauseMs = 300;
                s.lagMs = 0.5; // a reply that starts before the next frame is due holds it back
                s.configAtMs = configAt;
                s.wide = wide;
                s.samples = 80;
                s.streamEveryMs = streamMs(9600, wide) + 20;
                s.stopAtMs = 300 + 4.5 * s.streamEveryMs;
                s.endMs = s.stopAtMs + 4000;
                Expected stopped;
                stopped.answers = Unchecked;
                stopped.emptyBlocks = Unchecked;
                stopped.stopHeard = true;
                stopped.noFrameGarbledByStop = true;
                if (gapSeen)
                    stopped.delayed = QStringLiteral("stream");
                const QString line = QStringLiteral("at 9600, %1 ms adapter, 4 x %2-bit, stream from %3 ms").arg(adapter).arg(wide ? 32 : 16).arg(configAt);
                QTest::newRow(qPrintable(QStringLiteral("two-wire Stop after a reply held a frame back, ") + line)) << s << stopped;

                // A request waiting when the stream starts goes between its first frames.
                s.requests = 1;
                s.windowsFromMs = 330;
                s.stopAtMs = 300 + 6.5 * s.streamEveryMs;
                s.endMs = s.stopAtMs + 4000;
                Expected waiting;
                waiting.emptyBlocks = Unchecked;
                waiting.stopHeard = true;
                if (gapSeen)
                    waiting.requestWithinPeriods = adapter > 1 ? 4 : 2;
                QTest::newRow(qPrintable(QStringLiteral("a request waiting when a stream starts, ") + line)) << s << waiting;
            }
        }
    }

    // Through a 16 ms adapter a frame's last bytes come well after its end, which the reads
    // before them bound closer: the gap after it counts from there, and holds the request.
    s = Script();
    s.baud = 9600;
    s.twoWire = true;
    s.adapterMs = 16;
    s.requests = 1;
    s.lagMs = 0.5;
    s.configAtMs = 303;
    s.wide = true;
    s.samples = 80;
    s.streamEveryMs = streamMs(9600, true) + 20;
    s.windowsFromMs = 330;
    s.stopAtMs = 300 + 6.5 * s.streamEveryMs;
    s.endMs = s.stopAtMs + 4000;
    Expected lateLastRead;
    lateLastRead.emptyBlocks = Unchecked;
    lateLastRead.stopHeard = true;
    lateLastRead.requestWithinPeriods = 5;
    QTest::newRow("a request waiting when a stream starts, its frames' last bytes read late, at 9600, 4 x 32-bit")
        << s << lateLastRead;

    // Short frames, a small part of their period: the pace is learnt from the second frame,
    // and a poll goes between them, never into one. Through a 16 ms adapter most frames of
    // the faster paces reach the link after the gap behind them has closed, and at 37.5 ms
    // only one frame in three shows where it began; at 20 ms the frame after each poll's
    // reply may have waited for it, so only the first frames pin the schedule.
    struct ShortFrames
    {
        int baud;
        double everyMs;
        double adapterMs;
        bool twoWire;
        double withinPeriods;
        double withinMs;
        int pollsEachGap = 0;
        int slowFrames = 0;
        double configAtMs = 0; // 0: from 100 ms
    };
    QList<ShortFrames> shortFrames{
        {115200, 12.1, 1, true, 3, 0}, {115200, 15, 1, true, 3, 0},   {115200, 20, 1, true, 3, 0},
        {115200, 37.5, 1, true, 3, 0}, {9600, 80, 1, true, 3, 0},     {9600, 180, 1, true, 3, 0},
        {115200, 12.1, 16, true, 0, 200}, {115200, 15, 16, true, 0, 200}, {115200, 20, 16, true, 4, 0},
        {115200, 37.5, 16, true, 3, 0},  {9600, 80, 16, true, 0, 500}, {9600, 180, 16, true, 3, 0},
        {115200, 15, 16, false, 0, 200},
        // Through a 16 ms adapter at a multiple of its tick every frame lands whole in one
        // read: the pace is learnt from where each can have begun.
        {115200, 64, 16, true, 3, 0}, {115200, 80, 16, true, 3, 0}, {115200, 96, 16, true, 3, 0},
        {115200, 128, 16, true, 3, 0},
        // At 9600 one distance guesses half the pace of 56 ms frames every 141 ms; the frame
        // that follows a poll's reply corrects it, and each gap holds three polls.
        {9600, 141, 1, true, 0, 0, 3},
        // A first frame sent a byte a millisecond takes ten times its time on the line: the
        // pace is learnt from the frames after it, and the waiting request goes all the same.
        {115200, 64, 16, true, 3, 0, 0, 1}, {115200, 80, 16, true, 3, 0, 0, 1}, {115200, 96, 16, true, 3, 0, 0, 1},
        {115200, 128, 16, true, 3, 0, 0, 1},
    };
    // Just off a multiple of the adapter's tick each frame lands whole in one read too, at a
    // phase that creeps from read to read; whatever the phase, nothing goes into a frame.
    for (const double every : {80.1, 96.1})
        for (const double configAt : {100.0, 103.0, 106.0, 109.0, 112.0, 115.0})
            shortFrames.append({115200, every, 16, true, 0, 0, 0, 0, configAt});
    for (const ShortFrames &row : shortFrames) {
        s = Script();
        s.baud = row.baud;
        s.twoWire = row.twoWire;
        s.adapterMs = row.adapterMs;
        s.requests = 0;
        s.monitorRequests = 100000;
        s.pollCycle = 16;
        s.configAtMs = row.configAtMs > 0 ? row.configAtMs : 100;
        s.samples = 5; // 54-byte frames: 4.7 ms at 115200, 56 ms at 9600
        s.streamEveryMs = row.everyMs;
        s.slowStreamFrames = row.slowFrames;
        s.endMs = s.configAtMs + std::max(2000.0, 40 * row.everyMs);
        Expected polled;
        polled.answers = Unchecked;
        polled.answeredWithinPeriods = row.withinPeriods;
        polled.answeredWithinMs = row.withinMs;
        polled.requestsEachGap = row.pollsEachGap;
        // Through a 16 ms adapter the stream's second frame at 9600 shows only after the
        // silence that lets a waiting request go, as before any pace is known.
        if (row.baud == 9600 && row.adapterMs > 1 && row.everyMs > 100)
            polled.lineCheckedFromFrame = 3;
        QString name = QStringLiteral("a poll between short frames every %1 ms, %2-wire %3, %4 ms adapter")
                           .arg(row.everyMs)
                           .arg(row.twoWire ? "two" : "four")
                           .arg(row.baud)
                           .arg(row.adapterMs);
        if (row.slowFrames > 0)
            name += QStringLiteral(", the first frame a byte a millisecond");
        if (row.configAtMs > 0)
            name += QStringLiteral(", stream from %1 ms").arg(row.configAtMs);
        QTest::newRow(qPrintable(name)) << s << polled;
        // A stream without a checksum: each frame is cut only once what follows it lines up,
        // reads after the one that brought its first byte; its start window keeps its
        // earliest bound, and the pace is learnt as with one.
        if (row.baud == 115200 && row.adapterMs == 16 && row.withinPeriods > 0 && row.slowFrames == 0
            && std::fmod(row.everyMs, 16.0) == 0) {
            s.streamCrc = false;
            QTest::newRow(qPrintable(name + QStringLiteral(", no checksum"))) << s << polled;
        }
    }
    // On four wires the drive hears while it sends: a poll written just as a frame began is
    // answered, and from then on the polls wait for no gap, though a pace fitted over few
    // jittered frames leaves none the link could trust.
    s = Script();
    s.baud = 38400;
    s.adapterMs = 14;
    s.adapterPhaseMs = 13.38;
    s.lagMs = 9.42;
    s.requests = 100000;
    s.pollCycle = 16;
    s.windowsFromMs = 26.5;
    s.configAtMs = 83.66;
    s.samples = 15; // 132-byte frames without a checksum: 34 ms at 38400
    s.streamCrc = false;
    s.streamEveryMs = 100.56;
    s.streamJitter = 0.1165;
    s.endMs = 3600;
    Expected heardWhileSending;
    heardWhileSending.answers = Unchecked;
    heardWhileSending.answeredWithinPeriods = 4;
    heardWhileSending.ownPairs = true;
    QTest::newRow("polls on four wires, one written as a jittered frame began at 38400") << s << heardWhileSending;

    // A jittering stream whose pace, fitted over few frames behind an adapter that holds
    // bytes for 13 ms, spreads the next frame over more than a gap: no gap holds the stop frame
    // after Stop. It waits for the frame due and goes as that frame ends, not where the frame
    // would have ended had it begun at the start of its slot.
    for (const double stopAt : {2026.0, 2039.0, 2052.0}) {
        s = Script();
        s.baud = 115200;
        s.twoWire = true;
        s.adapterMs = 13;
        s.adapterPhaseMs = 12.71;
        s.lagMs = 4.71;
        s.requests = 0;
        s.configAtMs = 250;
        s.samples = 16; // 142-byte frames: 12.3 ms at 115200
        s.streamEveryMs = 90.91;
        s.streamJitter = 0.27;
        s.stopAtMs = stopAt;
        s.endMs = s.stopAtMs + 2000;
        Expected stopped;
        stopped.answers = Unchecked;
        stopped.emptyBlocks = Unchecked;
        stopped.stopHeard = true;
        stopped.noFrameGarbledByStop = true;
        QTest::newRow(qPrintable(QStringLiteral("two-wire Stop at %1 ms in a stream jittering over its gaps, 115200, 13 ms adapter").arg(s.stopAtMs)))
            << s << stopped;
    }

    // Frame starts a fifth of the gap between frames early or late, around a schedule that
    // does not drift: the narrowest gap still holds a request with its silences, and the
    // requests go in at least half the gaps, never into a frame.
    struct JitteredFrames
    {
        int baud;
        double adapterMs;
        int samples;
        double gapMs;
    };
    const QList<JitteredFrames> jitteredFrames{
        {38400, 1, 5, 11.6}, {38400, 1, 80, 11.6}, // 54 and 654 bytes: 14 and 170 ms
        {9600, 16, 20, 40},                        // 174 bytes: 181 ms
    };
    for (const JitteredFrames &row : jitteredFrames) {
        s = Script();
        s.baud = row.baud;
        s.twoWire = true;
        s.adapterMs = row.adapterMs;
        s.requests = 0;
        s.monitorRequests = 100000;
        s.pollCycle = 16;
        s.configAtMs = 100;
        s.samples = row.samples;
        const int frameBytes = 6 + 4 * (2 + 2 * row.samples);
        s.streamEveryMs = frameBytes * 10 * 1000.0 / row.baud + row.gapMs;
        s.streamJitter = 0.2;
        s.endMs = s.configAtMs + std::max(2000.0, 40 * s.streamEveryMs);
        Expected jittered;
        jittered.answers = Unchecked;
        jittered.requestsInRoomyGaps = 0.5;
        QTest::newRow(qPrintable(QStringLiteral("%1-byte frames %2 ms apart starting up to a fifth of that early or late, two-wire %3, %4 ms adapter")
                                     .arg(frameBytes)
                                     .arg(row.gapMs)
                                     .arg(row.baud)
                                     .arg(row.adapterMs)))
            << s << jittered;
    }

    // Four-wire: a drive answering each frame when its reply is ready. One reply 300 ms
    // late is on the wire before the next request of its shape has left the line.
    s = Script();
    s.baud = 115200;
    s.adapterMs = 1;
    s.outOfOrder = true;
    s.requests = 40;
    s.lateRequest = 5;
    s.lateMs = 300;
    s.endMs = 3000;
    Expected asReady;
    asReady.collisions = 1; // the late reply comes unasked, under whatever the link writes then
    QTest::newRow("a reply 300 ms late from a drive answering as ready, four-wire 115200") << s << asReady;
    // ...and no answer of a drive that answers at once is taken for early.
    for (const int baud : {9600, 115200}) {
        for (const double adapter : {1.0, 16.0}) {
            s = Script();
            s.baud = baud;
            s.adapterMs = adapter;
            s.lagMs = 0;
            QTest::newRow(qPrintable(QStringLiteral("a drive answering at once at %1, %2 ms adapter").arg(baud).arg(adapter)))
                << s << Expected{"P A0 B0 A1 B1 A2 B2"};
        }
    }
}

void tst_LinkEngine::streamMeetsTheLine()
{
    verifyRow();
}

// A stream frame whose head came where a frame may begin is kept until its whole length has
// come, however far apart its slices are: every frame reaches the scope, and nothing of the
// link's goes into one. A false head, or a frame the drive gave up, gives way.
void tst_LinkEngine::framesKeptWhole_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<Expected>("expected");

    const auto sliced = [](int baud) {
        Script s;
        s.baud = baud;
        s.requests = 20;
        s.pollPauseMs = 100;
        s.configAtMs = 300;
        s.samples = 80;            // 654-byte frames, in four slices
        s.slicePauseMs = 25;       // 25 to 60 ms apart
        s.streamEveryMs = baud == 9600 ? 1100 : 600;
        s.stopAtMs = 300 + 5.5 * s.streamEveryMs;
        s.endMs = s.stopAtMs + 3000;
        return s;
    };
    Expected kept;
    kept.answers = Unchecked;
    kept.emptyBlocks = Unchecked;
    kept.stopHeard = true;
    for (const int baud : {9600, 19200})
        QTest::newRow(qPrintable(QStringLiteral("slices 25-60 ms apart at %1").arg(baud))) << sliced(baud) << kept;

    // The replies behind them are answered and the link stays up.
    Expected givenWay = kept;
    givenWay.answers = -1;
    Script s = sliced(9600);
    s.noiseAtMs = 300 + 2.9 * s.streamEveryMs; // in the gap after the third frame
    s.noise = QByteArray::fromHex("01030400000114") + QByteArray::fromHex("0030");
    QTest::newRow("a false head in a reply's bytes at 9600") << s << givenWay;
    s = sliced(9600);
    s.cutShortFrame = 2;
    QTest::newRow("a drive that stops mid-frame at 9600") << s << givenWay;
    // ...and on two wires, where nothing of the link's may meet the frames after it.
    s.twoWire = true;
    QTest::newRow("a drive that stops mid-frame at 9600, two-wire") << s << givenWay;
    // A frame that pauses longer than a frame is kept is given up; its length still says
    // where the next one begins, though on a full line no silence shows it.
    s = sliced(9600);
    s.streamEveryMs = 654 * 10 * 1000.0 / s.baud + 0.2;
    s.pausedFrame = 2;
    s.pausedFrameMs = 300;
    s.endMs = s.stopAtMs + 6000;
    Expected full = kept;
    full.requestsWaitForStop = true;
    QTest::newRow("a frame paused 300 ms on a full line at 9600") << s << full;
}

void tst_LinkEngine::framesKeptWhole()
{
    verifyRow();
}

// A stream whose frames begin 2 ms after the last ends leaves no gap that holds a request
// with its silences: the line is full, requests wait until Stop, and the stop frame goes
// after the last byte of the frame on the line.
void tst_LinkEngine::fullLineWaitsForStop_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<Expected>("expected");

    // Rates where the stop frame outlasts the 2 ms gap: it starts where a frame ends, never inside one.
    const QList<QPair<int, double>> lines{{38400, 1}, {38400, 16}, {57600, 1}};
    for (const auto &[baud, adapter] : lines) {
        Script s;
        s.baud = baud;
        s.adapterMs = adapter;
        s.requests = 3;
        s.windowsFromMs = 400;
        s.configAtMs = 100;
        s.samples = 80;
        s.streamEveryMs = 654 * 10 * 1000.0 / baud + 2;
        s.stopAtMs = 1500;
        s.endMs = 3000;
        Expected full;
        full.emptyBlocks = Unchecked;
        full.stopHeard = true;
        full.requestsWaitForStop = true;
        QTest::newRow(qPrintable(QStringLiteral("frames 2 ms apart at %1, %2 ms adapter").arg(baud).arg(adapter))) << s << full;
    }
    // 54-byte frames 1 ms apart come nearly a 16 ms adapter's tick apart: its reads hide
    // some of their heads, and the pace the others show leaves room for a request that the
    // full line does not; only the gap seen before each head shows the line full.
    Script s;
    s.baud = 38400;
    s.adapterMs = 16;
    s.requests = 3;
    s.windowsFromMs = 400;
    s.configAtMs = 100;
    s.samples = 5;
    s.streamEveryMs = 54 * 10 * 1000.0 / s.baud + 1;
    s.stopAtMs = 1500;
    s.endMs = 3000;
    Expected full;
    full.emptyBlocks = Unchecked;
    full.stopHeard = true;
    full.requestsWaitForStop = true;
    QTest::newRow("54-byte frames 1 ms apart at 38400, 16 ms adapter") << s << full;
}

void tst_LinkEngine::fullLineWaitsForStop()
{
    verifyRow();
}

// What a capture does to the commands that move the motor: a stop reaches the drive within
// its bound (from the click, the end of the drive's frame on the line, where the capture must
// end first the frame after it, and 0.4 s), at the first gap or once the link has ended the
// capture; a start within its bound, or never where the stream leaves no gap.
void tst_LinkEngine::motionCommandsMeetTheCapture_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<QList<quint16>>("read");   // the words the drive reads, in order
    QTest::addColumn<QList<quint64>>("voided"); // the commands void, by index
    QTest::addColumn<bool>("captureEnded");
    QTest::addColumn<QList<quint64>>("late"); // the stops reported late, by index

    // Servo on before the capture, a jog during it, then the servo off.
    const QList<QPair<double, quint16>> motions{{150, 0x0001}, {2000, 0x0101}, {3000, 0x0000}};
    Script s;
    s.requests = 2;
    s.configAtMs = 300;
    s.samples = 80; // 654-byte frames
    s.motions = motions;
    s.endMs = 6000;
    for (const int baud : {9600, 115200}) {
        for (const bool twoWire : {true, false}) {
            Script full = s;
            full.baud = baud;
            full.twoWire = twoWire;
            full.adapterMs = 1;
            full.streamEveryMs = 654 * 10 * 1000.0 / baud + (baud == 9600 ? 5 : 2); // under a request's room
            // Two wires at 9600: the drive does not hear a stop frame that meets its next
            // frame, and it leaves no gap that holds one (the line's limit). The stop is
            // reported late, and the link is lost.
            const bool limit = twoWire && baud == 9600;
            QTest::newRow(qPrintable(QStringLiteral("a stream that fills the line, %1, %2 wires").arg(baud).arg(twoWire ? 2 : 4)))
                << full << (limit ? QList<quint16>{0x0001} : QList<quint16>{0x0001, 0x0000}) << QList<quint64>{1} << true
                << (limit ? QList<quint64>{2} : QList<quint64>{});
            Script gaps = full;
            gaps.streamEveryMs += 200;
            QTest::newRow(qPrintable(QStringLiteral("a stream with gaps, %1, %2 wires").arg(baud).arg(twoWire ? 2 : 4)))
                << gaps << QList<quint16>{0x0001, 0x0101, 0x0000} << QList<quint64>{} << false << QList<quint64>{};
        }
    }
    // A jog pressed while a frame is on the line waits for the gap after it; released before
    // then, it never reaches the drive.
    Script undone = s;
    undone.baud = 9600;
    undone.twoWire = true;
    undone.adapterMs = 1;
    undone.streamEveryMs = 654 * 10 * 1000.0 / 9600 + 200;
    undone.motions = {{150, 0x0001}, {2200, 0x0101}, {2300, 0x0001}};
    QTest::newRow("a jog released before it could go, 9600, 2 wires")
        << undone << QList<quint16>{0x0001, 0x0001} << QList<quint64>{} << false << QList<quint64>{};
    // The release waits for the gap, then the other arrow: the stop goes first, and the
    // start only behind it, within its own bound.
    Script stopThenStart = undone;
    stopThenStart.motions = {{150, 0x0001}, {2200, 0x0101}, {2250, 0x0001}, {2260, 0x0201}};
    QTest::newRow("a release, then the other arrow, before the gap, 9600, 2 wires")
        << stopThenStart << QList<quint16>{0x0001, 0x0001, 0x0201} << QList<quint64>{} << false << QList<quint64>{};
    // Servo OFF clicked at every phase of a frame that fills the line, behind an adapter that
    // hands bytes over every 16 ms: the capture ends and the stop frame goes where the frame
    // on the line ends (where the pace pins it, not where late reads put it), never after the
    // frame that follows; the word reaches the drive within the bound and is not told late.
    for (const int baud : {9600, 115200}) {
        Script phases = s;
        phases.baud = baud;
        phases.twoWire = false;
        phases.adapterMs = 16;
        phases.streamEveryMs = 654 * 10 * 1000.0 / baud + (baud == 9600 ? 5 : 2);
        for (int step = 0; step < 17; ++step) {
            const double into = step * phases.streamEveryMs / 17;
            phases.motions = {{150, 0x0001}, {2000 + into, 0x0000}};
            QTest::newRow(qPrintable(QStringLiteral("Servo OFF at phase %1/17 of a %2 frame, 16 ms adapter").arg(step).arg(baud)))
                << phases << QList<quint16>{0x0001, 0x0000} << QList<quint64>{} << true << QList<quint64>{};
        }
    }
    // Servo OFF in a capture's first frames, on a line whose gaps hold it: before the
    // second frame no gap has been measured, and the stop goes in the first one that holds
    // it rather than ending the capture. Without the stream's checksum each frame is cut
    // only once what follows it lines up, from bytes already read: the same.
    Script first = s;
    first.baud = 115200;
    first.twoWire = true;
    first.adapterMs = 16;
    first.samples = 5;
    first.streamEveryMs = 80;
    for (const bool checksum : {true, false}) {
        for (const double afterRun : {100.0, 140.0, 180.0, 220.0, 260.0}) {
            first.streamCrc = checksum;
            first.motions = {{150, 0x0001}, {first.configAtMs + afterRun, 0x0000}};
            QTest::newRow(qPrintable(QStringLiteral("Servo OFF %1 ms after Run, 80 ms frames at 115200, 16 ms adapter%2")
                                         .arg(afterRun)
                                         .arg(checksum ? "" : ", no checksum")))
                << first << QList<quint16>{0x0001, 0x0000} << QList<quint64>{} << false << QList<quint64>{};
        }
    }
    // Servo ON between a capture's first two frames: one frame shows no gap, so nothing says
    // the line is full; the start waits for the gap the pace then places, within its bound.
    first.streamCrc = true;
    for (const double afterRun : {60.0, 80.0}) {
        first.motions = {{first.configAtMs + afterRun, 0x0001}, {first.configAtMs + 2000, 0x0000}};
        QTest::newRow(qPrintable(QStringLiteral("Servo ON %1 ms after Run, 80 ms frames at 115200, 16 ms adapter").arg(afterRun)))
            << first << QList<quint16>{0x0001, 0x0000} << QList<quint64>{} << false << QList<quint64>{};
    }
    // A poll the drive never heard, written as a frame was due: the frame holds its reply back,
    // and stops after half its bytes, so it is kept until given up. Servo OFF clicked then waits
    // for the poll's reply a reply's wait after the frame's end as its length says, not after
    // the frame would be given up: it reaches the drive before the next frame.
    Script unheard = s;
    unheard.baud = 9600;
    unheard.twoWire = true;
    unheard.adapterMs = 1;
    unheard.samples = 28; // 238-byte frames: 248 ms
    unheard.streamEveryMs = 420;
    unheard.requests = 0;
    unheard.monitorRequests = 1;
    unheard.windowsFromMs = 1560;
    unheard.unheardRequest = 2; // after the probe and Servo ON
    unheard.cutShortFrame = 3;
    unheard.motions = {{150, 0x0001}, {1710, 0x0000}};
    QTest::newRow("Servo OFF after a frame cut short that held an unheard poll's reply, 9600, 2 wires")
        << unheard << QList<quint16>{0x0001, 0x0000} << QList<quint64>{} << false << QList<quint64>{};
    // Servo OFF while a frame without the stream's checksum is on the line, behind an adapter
    // that hands its last bytes over up to 9 ms after they came: the frame waits whole for
    // what follows it, but the line fell silent where its bytes end, not at the read. The
    // stop goes in the 24 ms gap after it, not after the next frame.
    Script held = s;
    held.baud = 9600;
    held.twoWire = true;
    held.adapterMs = 9;
    held.adapterPhaseMs = 7.33;
    held.streamCrc = false;
    held.samples = 48; // 392-byte frames: 408.3 ms
    held.streamEveryMs = 392 * 10 * 1000.0 / 9600 + 24;
    for (const double click : {1800.0, 2660.0, 3520.0}) {
        held.motions = {{150, 0x0001}, {click, 0x0000}};
        QTest::newRow(qPrintable(QStringLiteral("Servo OFF at %1 ms in a frame held whole, 24 ms gaps, 9600, 2 wires").arg(click)))
            << held << QList<quint16>{0x0001, 0x0000} << QList<quint64>{} << false << QList<quint64>{};
    }
    // Servo OFF, then the scope's Stop, both clicked during a frame whose gap holds a command
    // but not both: the motor's stop takes the gap, and the stop frame the one after.
    Script both = held;
    both.streamCrc = true;
    both.adapterMs = 1;
    both.streamEveryMs = 398 * 10 * 1000.0 / 9600 + 26; // 398-byte frames: 414.6 ms
    for (const bool fourWires : {false, true}) {
        both.twoWire = !fourWires;
        both.motions = {{150, 0x0001}, {1800, 0x0000}};
        both.stopAtMs = 1820;
        QTest::newRow(qPrintable(QStringLiteral("Servo OFF, then Stop, before a 26 ms gap, 9600, %1 wires").arg(fourWires ? 4 : 2)))
            << both << QList<quint16>{0x0001, 0x0000} << QList<quint64>{} << false << QList<quint64>{};
    }
    s.streamEveryMs = 10;
    QTest::newRow("USB") << s << QList<quint16>{0x0001, 0x0101, 0x0000} << QList<quint64>{} << false << QList<quint64>{};
}

void tst_LinkEngine::motionCommandsMeetTheCapture()
{
    QFETCH(Script, script);
    QFETCH(QList<quint16>, read);
    QFETCH(QList<quint64>, voided);
    QFETCH(bool, captureEnded);
    QFETCH(QList<quint64>, late);

    Bench bench(script);
    bench.run();
    QList<quint16> words;
    for (const auto &heard : std::as_const(bench.drive.words))
        words.append(heard.second);
    QCOMPARE(words, read);
    QCOMPARE(bench.motionsVoid, voided);
    QCOMPARE(bench.captureEndedAt != LinkEngine::Never, captureEnded);
    QCOMPARE(bench.motionsLate, late);
    // Each word read followed its click within the bound.
    const Time margin = ms(Times.motionMarginMs);
    for (const auto &[at, word] : std::as_const(bench.drive.words)) {
        // The last click before the read that asked for that word.
        int m = script.motions.size() - 1;
        while (m > 0 && (script.motions.at(m).second != word || ms(script.motions.at(m).first) > at))
            --m;
        const Time click = ms(script.motions.at(m).first);
        Time bound = click + margin;
        for (int f = 0; f < bench.drive.sent.size(); ++f) {
            const OnLine &frame = bench.drive.sent.at(f);
            if (frame.from <= click && frame.to > click && frame.label != QLatin1String("reply")) {
                bound = frame.to + margin;
                if (captureEnded && f + 1 < bench.drive.sent.size())
                    bound += bench.drive.sent.at(f + 1).to - bench.drive.sent.at(f + 1).from;
            }
        }
        QVERIFY2(at <= bound, qPrintable(QStringLiteral("word %1 read at %2 ms, bound %3 ms")
                                             .arg(word, 4, 16, QLatin1Char('0')).arg(at.count() / 1000.0).arg(bound.count() / 1000.0)));
    }
    QCOMPARE(bench.crowdedFrames(), QStringList());
}

void tst_LinkEngine::fieldFaults()
{
    verifyRow();
}

void tst_LinkEngine::timedScripts()
{
    verifyRow();
}

void tst_LinkEngine::verifyRow()
{
    QFETCH(Script, script);
    QFETCH(Expected, expected);

    Bench bench(script);
    bench.run();
    if (QTest::currentTestFailed())
        return;
    // Every check runs, so a failing row shows all it gets wrong.
    QStringList failures;
    const auto check = [&failures](bool ok, const QString &what) {
        if (!ok)
            failures.append(what);
    };
    const auto same = [&failures](const auto &actual, const auto &wanted, const char *what) {
        if (!(actual == wanted))
            failures.append(QStringLiteral("%1: %2, expected %3").arg(QLatin1String(what), shown(actual), shown(wanted)));
    };

    const QString written = bench.written.join(QLatin1Char(' '));
    if (!expected.written.isEmpty())
        same(written, expected.written, "written");
    if (!expected.pattern.isEmpty())
        check(QRegularExpression(expected.pattern).match(written).hasMatch(), (written));
    same(bench.lost, expected.lost, "bench.lost");
    if (expected.losses != Unchecked)
        same(bench.lossTimes.size(), expected.losses, "bench.lossTimes.size()");
    same(bench.refusals, expected.refusals, "bench.refusals");
    if (expected.emptyBlocks != Unchecked)
        same(bench.emptyBlocks, expected.emptyBlocks, "bench.emptyBlocks");
    const int checkedFrame = expected.lineCheckedFromFrame;
    const Time lineCheckedFrom = checkedFrame > 0 ? bench.drive.streamFrameStarts.value(checkedFrame, LinkEngine::Never) : -LinkEngine::Never;
    if (expected.scopeFrames < 0 && checkedFrame > 0) {
        // Every frame streamed from there on reaches the scope (the last may still wait);
        // without a stop, the drive's frames are streamed in the order they began.
        const QList<QByteArray> &streamed = bench.drive.framesStreamed;
        QStringList lost;
        for (int i = checkedFrame; i + 1 < streamed.size(); ++i)
            if (!bench.scopeFrames.contains(streamed.at(i)))
                lost.append(QString::number(i));
        check(lost.isEmpty(), QStringLiteral("stream frames never reaching the scope: %1").arg(lost.join(QLatin1Char(' '))));
    } else if (expected.scopeFrames < 0) {
        // A frame without a CRC waits for what follows it: the last may still wait.
        const QList<QByteArray> &streamed = bench.drive.framesStreamed;
        check(streamed.size() - bench.scopeFrames.size() <= 1,
                 (QStringLiteral("%1 of %2 frames").arg(bench.scopeFrames.size()).arg(streamed.size())));
        same(bench.scopeFrames, streamed.mid(0, bench.scopeFrames.size()), "bench.scopeFrames");
    } else if (expected.scopeFrames != std::numeric_limits<int>::max()) {
        same(bench.scopeFrames.size(), expected.scopeFrames, "bench.scopeFrames.size()");
    }
    // Whatever reached the scope is what the drive streamed while the scope ran, in its layout.
    for (const QByteArray &frame : std::as_const(bench.scopeFrames))
        check(bench.drive.framesStreamed.contains(frame), frame.toHex().constData());
    if (expected.notices != Unchecked)
        same(bench.notices, expected.notices, "bench.notices");
    if (expected.dropped)
        same(bench.dropped, *expected.dropped, "bench.dropped");
    const int handedOver = (script.monitorRequests >= 0 ? script.monitorRequests : script.requests) + script.requests;
    if (expected.answers != Unchecked)
        same(bench.answers, expected.answers >= 0 ? expected.answers : handedOver, "bench.answers");
    check(bench.wrong.isEmpty(), (bench.wrong.join(QStringLiteral(", "))));
    if (expected.copiesAtMost > 0) {
        QMap<QString, int> copies;
        for (const QString &frame : std::as_const(bench.written))
            ++copies[frame];
        // The link's own frames aside: the probe, the stop frame and its settling reads.
        const QStringList own{QStringLiteral("P"), QStringLiteral("S"), bench.label(readRequest(requestRegister(Probe), 1))};
        for (auto it = copies.cbegin(); it != copies.cend(); ++it)
            check(own.contains(it.key()) || it.value() <= expected.copiesAtMost,
                  QStringLiteral("%1 written %2 times").arg(it.key()).arg(it.value()));
    }
    if (expected.repeatsUnseen)
        check(bench.repeatsSeenAt == LinkEngine::Never,
              QStringLiteral("a reply taken for a repeat at %1 ms").arg(bench.repeatsSeenAt.count() / 1000.0));
    check(bench.oldLayoutAfterSwitch.isEmpty(), (bench.oldLayoutAfterSwitch.join(QStringLiteral(", "))));
    if (script.failedBefore)
        check(bench.connectedAt <= ms(1000), (QString::number(bench.connectedAt.count())));
    if (!expected.misroutesBeforeRepeatSeen)
        check(bench.wrongBefore.isEmpty(), (bench.wrongBefore.join(QStringLiteral(", "))));
    else if (!bench.wrongBefore.isEmpty())
        qInfo("answers misrouted before the first repeat was seen: %s", qPrintable(bench.wrongBefore.join(QStringLiteral(", "))));

    const Time pass = ms(script.baud == UsbBaudRate ? Times.usbWaitMs : Times.rs485WaitMs);
    const Time lossBound = pass * Times.lostAfterTimeouts;
    if (expected.newLayoutArrives)
        check(bench.newLayoutFrames > 0, QStringLiteral("bench.newLayoutFrames > 0"));
    if (expected.stopHeard) {
        check(std::any_of(bench.drive.stopsHeard.begin(), bench.drive.stopsHeard.end(), [&](Time t) { return t >= ms(script.stopAtMs); }),
                 "no stop frame reached the drive after Stop");
        check(!bench.drive.streamingAtEnd(), QStringLiteral("the stream runs on"));
    }
    if (expected.streamsAtEnd)
        check(bench.drive.streamingAtEnd(), QStringLiteral("the drive stopped streaming"));
    if (expected.noFrameGarbledByStop)
        same(bench.drive.framesGarbledBy(bench.ours, QStringLiteral("S")), 0, "bench.drive.framesGarbledBy(bench.ours, QStringLiteral(\"S\"))");
    if (!expected.delayed.isEmpty())
        check(bench.drive.delayed.value(expected.delayed) > 0, QStringLiteral("the row never holds a frame back"));
    for (const int index : std::as_const(expected.lineUpFrames)) {
        // Until the judge has seen four frames with a CRC, a frame waits for the next.
        const QByteArray &frame = bench.drive.framesStreamed.value(index);
        const int handed = bench.scopeFrames.indexOf(frame);
        check(handed >= 0, (QStringLiteral("frame %1 never reached the scope").arg(index)));
        if (handed >= 0)
            check(bench.scopeFrameTimes.at(handed) >= bench.drive.streamFrameStarts.value(index + 1),
                 (QStringLiteral("frame %1 handed over at %2 ms, before the next began")
                                .arg(index)
                                .arg(bench.scopeFrameTimes.at(handed).count() / 1000.0)));
    }
    if (!expected.copiesBounded.isEmpty()) {
        // Each copy is written again, or its request given up, within the loss bound from
        // its end on the line pushed once by a stream frame.
        Time longest{};
        for (const OnLine &frame : std::as_const(bench.drive.sent))
            longest = std::max(longest, frame.to - frame.from);
        const Time bound = lossBound + longest + 2 * pass;
        QList<Time> copies;
        for (const OnLine &frame : std::as_const(bench.ours))
            if (frame.label == expected.copiesBounded)
                copies.append(frame.to);
        check(!copies.isEmpty(), QStringLiteral("!copies.isEmpty()"));
        for (int i = 0; i < copies.size(); ++i) {
            Time next = i + 1 < copies.size() ? copies.at(i + 1) : LinkEngine::Never;
            for (Time loss : std::as_const(bench.lossTimes))
                if (loss >= copies.at(i))
                    next = std::min(next, loss);
            check(next - copies.at(i) <= bound,
                     (QStringLiteral("the copy of %1 ms waited %2 ms").arg(copies.at(i).count() / 1000.0).arg((next - copies.at(i)).count() / 1000.0)));
        }
    }
    if (expected.rateAfterReturn > 0) {
        // Counted from the probe's answer once the drive is back.
        const Time lostAt = bench.lossTimes.isEmpty() ? Time::zero() : bench.lossTimes.first();
        const auto found = std::find_if(bench.connectedTimes.begin(), bench.connectedTimes.end(), [&](Time t) { return t > lostAt; });
        check(found != bench.connectedTimes.end(), QStringLiteral("the link never came back"));
        const Time *back = found != bench.connectedTimes.end() ? &*found : &lostAt;
        const Time from = ms(script.windowsFromMs) + ms(100);
        const double before = bench.answersOf(1, from, ms(script.silentFromMs)) / double((ms(script.silentFromMs) - from).count());
        const double after = bench.answersOf(1, *back + ms(100), *back + ms(1100)) / double(ms(1000).count());
        check(after >= expected.rateAfterReturn * before,
                 (QStringLiteral("%1 a second before, %2 after").arg(before * 1e6).arg(after * 1e6)));
    }
    if (expected.rateHolds > 0) {
        const Time end = ms(script.silentFromMs);
        const int first = bench.answersOf(0, Time::zero(), ms(10000)) + bench.answersOf(1, Time::zero(), ms(10000));
        const int last = bench.answersOf(0, end - ms(10000), end) + bench.answersOf(1, end - ms(10000), end);
        check(last >= expected.rateHolds * first, (QStringLiteral("%1 answers in the first ten seconds, %2 in the last").arg(first).arg(last)));
    }
    if (expected.requestWithinPeriods > 0) {
        // Counted from the first stream frame's start to the first request written after it.
        const Time first = bench.drive.streamFrameStarts.value(0, LinkEngine::Never);
        const auto request = std::find_if(bench.ours.begin(), bench.ours.end(), [&](const OnLine &frame) {
            return frame.from >= first && (frame.label.startsWith(QLatin1Char('A')) || frame.label.startsWith(QLatin1Char('B')));
        });
        const Time took = request != bench.ours.end() ? request->from - first : LinkEngine::Never;
        check(took <= ms(expected.requestWithinPeriods * script.streamEveryMs),
              QStringLiteral("the waiting request went %1 ms after the first stream frame began").arg(took.count() / 1000.0));
    }
    if (expected.requestWithinMs > 0) {
        const Time handed = ms(script.windowsFromMs);
        const auto request = std::find_if(bench.ours.begin(), bench.ours.end(), [&](const OnLine &frame) {
            return frame.from >= handed && (frame.label.startsWith(QLatin1Char('A')) || frame.label.startsWith(QLatin1Char('B')));
        });
        const Time took = request != bench.ours.end() ? request->from - handed : LinkEngine::Never;
        check(took <= ms(expected.requestWithinMs),
              QStringLiteral("the first request went %1 ms after it was handed over").arg(took.count() / 1000.0));
    }
    if (expected.heldAtMostGiveUp) {
        // With no stream run, heads nobody sent hold a request no longer than its give-up
        // wait, as a quiet line does: while one handed over waits for its answer, a request
        // is written at least that often.
        const Time giveUp = ms(Times.firstWaitMs) + pass * (Times.lostAfterTimeouts - 1);
        QStringList held;
        for (const Bench::HandedOver &request : std::as_const(bench.handedOver)) {
            const Time end = request.answered == LinkEngine::Never ? bench.now : request.answered;
            QList<Time> writes{request.at};
            for (const OnLine &frame : std::as_const(bench.ours))
                if (frame.from > request.at && frame.from <= end && (frame.label.startsWith(QLatin1Char('A')) || frame.label.startsWith(QLatin1Char('B'))))
                    writes.append(frame.from);
            writes.append(end);
            for (int i = 1; i < writes.size(); ++i)
                if (writes.at(i) - writes.at(i - 1) > giveUp)
                    held.append(QStringLiteral("from %1 ms to %2 ms").arg(writes.at(i - 1).count() / 1000.0).arg(writes.at(i).count() / 1000.0));
        }
        check(held.isEmpty(), QStringLiteral("no request written %1").arg(held.mid(0, 3).join(QStringLiteral(", "))));
    }
    if (expected.requestsWaitForStop) {
        const Time first = bench.drive.streamFrameStarts.value(0, LinkEngine::Never);
        QStringList early;
        for (const OnLine &frame : std::as_const(bench.ours))
            if (frame.from >= first && frame.from < ms(script.stopAtMs) && (frame.label.startsWith(QLatin1Char('A')) || frame.label.startsWith(QLatin1Char('B'))))
                early.append(QStringLiteral("%1 at %2 ms").arg(frame.label).arg(frame.from.count() / 1000.0));
        check(early.isEmpty(), QStringLiteral("requests written while the stream fills the line: %1").arg(early.join(QStringLiteral(", "))));
    }
    if (expected.stopWithinMs > 0) {
        const Time pressed = ms(script.stopAtMs);
        const auto stop = std::find_if(bench.ours.begin(), bench.ours.end(), [&](const OnLine &frame) {
            return frame.from >= pressed && frame.label == QLatin1String("S");
        });
        const Time took = stop != bench.ours.end() ? stop->from - pressed : LinkEngine::Never;
        check(took <= ms(expected.stopWithinMs), QStringLiteral("the stop frame went %1 ms after Stop").arg(took.count() / 1000.0));
    }
    if (expected.answerAfterStopWithinMs > 0) {
        const Time pressed = ms(script.stopAtMs);
        const auto stop = std::find_if(bench.ours.begin(), bench.ours.end(), [&](const OnLine &frame) {
            return frame.from >= pressed && frame.label == QLatin1String("S");
        });
        const Time heard = stop != bench.ours.end() ? stop->to : LinkEngine::Never;
        Time answered = LinkEngine::Never;
        for (const QList<Time> &times : bench.answerTimes) {
            const auto after = std::upper_bound(times.begin(), times.end(), heard);
            if (after != times.end())
                answered = std::min(answered, *after);
        }
        check(answered != LinkEngine::Never && answered - heard <= ms(expected.answerAfterStopWithinMs),
              QStringLiteral("no answer within %1 ms of the drive reading the stop frame").arg(expected.answerAfterStopWithinMs));
    }
    if (expected.answeredWithinPeriods > 0 || expected.answeredWithinMs > 0) {
        const Time from = bench.drive.streamFrameStarts.value(3, LinkEngine::Never);
        const Time bound = expected.answeredWithinMs > 0 ? ms(expected.answeredWithinMs)
                                                         : ms(expected.answeredWithinPeriods * script.streamEveryMs);
        Time longest{};
        int counted = 0;
        QStringList copied;
        for (const Bench::HandedOver &request : std::as_const(bench.handedOver)) {
            // One handed over too close to the end has not had its time.
            if (request.at < from || (request.answered == LinkEngine::Never && request.at + bound > ms(script.endMs)))
                continue;
            ++counted;
            longest = std::max(longest, request.answered == LinkEngine::Never ? LinkEngine::Never : request.answered - request.at);
            if (request.copies != 1)
                copied.append(QStringLiteral("%1 copies of the request handed over at %2 ms").arg(request.copies).arg(request.at.count() / 1000.0));
        }
        check(counted >= 10, QStringLiteral("%1 requests handed over during the stream").arg(counted));
        check(longest <= bound, QStringLiteral("a request waited %1 ms").arg(longest.count() / 1000.0));
        check(copied.isEmpty(), copied.join(QStringLiteral(", ")));
    }
    if (expected.requestsEachGap > 0) {
        const QList<OnLine> &sent = bench.drive.sent;
        QList<OnLine> frames;
        std::copy_if(sent.begin(), sent.end(), std::back_inserter(frames), [](const OnLine &f) { return f.label == QLatin1String("stream"); });
        QStringList few;
        for (int i = 5; i + 1 < frames.size(); ++i) {
            const auto polls = std::count_if(bench.ours.begin(), bench.ours.end(), [&](const OnLine &frame) {
                return frame.from >= frames.at(i).to && frame.to <= frames.at(i + 1).from && frame.label.startsWith(QLatin1Char('A'));
            });
            if (polls < expected.requestsEachGap)
                few.append(QStringLiteral("%1 after the frame of %2 ms").arg(polls).arg(frames.at(i).from.count() / 1000.0));
        }
        check(frames.size() > 10 && few.isEmpty(), QStringLiteral("polls in a gap: %1").arg(few.join(QStringLiteral(", "))));
    }
    if (expected.requestsInRoomyGaps > 0) {
        QList<OnLine> frames;
        std::copy_if(bench.drive.sent.begin(), bench.drive.sent.end(), std::back_inserter(frames),
                     [](const OnLine &f) { return f.label == QLatin1String("stream"); });
        const Time room = 2 * bench.drive.gap() + Time(qint64(8) * 11 * 1000000 / script.baud);
        int roomy = 0;
        int used = 0;
        for (int i = 5; i + 1 < frames.size(); ++i) {
            if (frames.at(i + 1).from - frames.at(i).to < room)
                continue;
            ++roomy;
            used += std::any_of(bench.ours.begin(), bench.ours.end(), [&](const OnLine &frame) {
                return frame.from >= frames.at(i).to && frame.to <= frames.at(i + 1).from
                    && (frame.label.startsWith(QLatin1Char('A')) || frame.label.startsWith(QLatin1Char('B')));
            });
        }
        check(roomy >= 10 && used >= expected.requestsInRoomyGaps * roomy,
              QStringLiteral("requests in %1 of the %2 gaps that hold one").arg(used).arg(roomy));
    }
    if (!expected.copiesWithinPass.isEmpty()) {
        Time longest{};
        for (const OnLine &frame : std::as_const(bench.drive.sent))
            longest = std::max(longest, frame.to - frame.from);
        const Time bound = ms(Times.firstWaitMs) + pass + 2 * longest;
        QList<Time> copies;
        for (const OnLine &frame : std::as_const(bench.ours))
            if (frame.label == expected.copiesWithinPass && frame.from >= ms(script.silentFromMs))
                copies.append(frame.to);
        check(!copies.isEmpty(), QStringLiteral("no copy written once the drive fell silent"));
        for (int i = 0; i < copies.size(); ++i) {
            Time next = i + 1 < copies.size() ? copies.at(i + 1) : ms(script.endMs);
            for (Time loss : std::as_const(bench.lossTimes))
                if (loss >= copies.at(i))
                    next = std::min(next, loss);
            check(next - copies.at(i) <= bound,
                  QStringLiteral("the copy of %1 ms waited %2 ms").arg(copies.at(i).count() / 1000.0).arg((next - copies.at(i)).count() / 1000.0));
        }
    }
    if (expected.lossWithinBound) {
        const auto loss = std::find_if(bench.lossTimes.begin(), bench.lossTimes.end(), [&](Time t) { return t >= ms(script.silentFromMs); });
        check(loss != bench.lossTimes.end(), QStringLiteral("the dead drive is never reported"));
        const Time took = (loss != bench.lossTimes.end() ? *loss : ms(script.endMs)) - ms(script.silentFromMs);
        check(took <= ms(Times.firstWaitMs) + lossBound + 2 * pass, (QStringLiteral("reported after %1 ms").arg(took.count() / 1000.0)));
    }
    if (expected.withoutFault) {
        Script faultless = script;
        expected.withoutFault(faultless);
        Bench clean(faultless);
        clean.run();
        if (expected.rateAfterStop > 0) {
            const Time from = ms(script.stopAtMs + 500);
            const auto second = [&](const Bench &b) { return b.answersOf(0, from, from + ms(1000)) + b.answersOf(1, from, from + ms(1000)); };
            check(second(bench) >= expected.rateAfterStop * second(clean),
                  QStringLiteral("%1 answers a second after Stop, %2 without the stream").arg(second(bench)).arg(second(clean)));
        }
        if (expected.rateOfFaultless > 0)
            check(bench.answers >= expected.rateOfFaultless * clean.answers,
                     (QStringLiteral("%1 answers, %2 without the fault").arg(bench.answers).arg(clean.answers)));
        if (expected.readsAfterReturn > 0) {
            // From the first answer after the last connection (the drive's return), which the
            // backlog it releases may delay.
            const auto readsTook = [&](const Bench &b) {
                QList<Time> answered = b.answerTimes.at(0) + b.answerTimes.at(1);
                std::sort(answered.begin(), answered.end());
                const Time back = b.connectedTimes.isEmpty() ? LinkEngine::Never : b.connectedTimes.last();
                const auto first = std::lower_bound(answered.begin(), answered.end(), back);
                const auto index = first - answered.begin();
                return index + expected.readsAfterReturn < answered.size()
                    ? answered.at(index + expected.readsAfterReturn) - *first : LinkEngine::Never;
            };
            const Time took = readsTook(bench);
            const Time cleanTook = readsTook(clean);
            check(cleanTook != LinkEngine::Never && took.count() <= 1.05 * cleanTook.count(),
                  QStringLiteral("%1 reads after the return took %2 ms, %3 ms without the fault")
                      .arg(expected.readsAfterReturn).arg(took.count() / 1000.0).arg(cleanTook.count() / 1000.0));
        }
        if (expected.lossAsFaultless) {
            QStringList mine = bench.written;
            mine.removeAll(QStringLiteral("S"));
            same(mine, clean.written, "mine");
            same(bench.lossTimes.isEmpty(), clean.lossTimes.isEmpty(), "bench.lossTimes.isEmpty()");
            if (!clean.lossTimes.isEmpty() && !bench.lossTimes.isEmpty())
                check(qAbs((bench.lossTimes.first() - clean.lossTimes.first()).count()) <= pass.count(),
                         (QStringLiteral("lost at %1 ms, without the fault at %2 ms")
                                        .arg(bench.lossTimes.first().count() / 1000.0)
                                        .arg(clean.lossTimes.first().count() / 1000.0)));
        }
    }

    // The line: no frame of the link's crowds another, and the drive's replies run into the
    // link's frames no more often than the row allows.
    // Over "USB" the link's frames and the drive's never share a wire.
    // Nor on four wires where the drive showed it hears while it sends.
    const QStringList crowded = script.baud == UsbBaudRate || expected.ownPairs ? QStringList() : bench.crowdedFrames(lineCheckedFrom);
    check(crowded.isEmpty(), (crowded.join(QStringLiteral("; "))));
    check(bench.collisions.size() <= expected.collisions, (bench.collisions.join(QStringLiteral("; "))));
    // The engine never asks to be woken for nothing.
    QStringList idle;
    for (Time t : std::as_const(bench.emptyWakeUps).mid(0, 5))
        idle.append(QString::number(t.count() / 1000.0));
    check(bench.emptyWakeUps.isEmpty(),
             (QStringLiteral("%1 wake-ups with nothing to do, at %2 ms").arg(bench.emptyWakeUps.size()).arg(idle.join(QStringLiteral(", ")))));
    check(bench.spins.isEmpty(), QStringLiteral("the engine spins at %1 ms").arg(bench.spins.value(0).count() / 1000.0));
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral("\n   "))));
}

// A spoiled reply is a reply: the next request waits no longer than after a good one.
void tst_LinkEngine::spoiledReplyCostsOnePass()
{
    const auto lastAnswerAt = [](int spoilEvery) {
        Script s;
        s.requests = 1;
        s.spoilEvery = spoilEvery;
        Bench bench(s);
        bench.run();
        return bench.now;
    };
    // Every other reply spoiled: the probe's, A0's and B0's each cost one first wait.
    const Time good = lastAnswerAt(0);
    const Time spoiled = lastAnswerAt(2);
    QVERIFY2(spoiled - good <= 3 * ms(50 + 2 + 1), qPrintable(QString::number((spoiled - good).count())));
}

// One 300 ms answer stretches the waits for eight exchanges, not for the rest of the run.
void tst_LinkEngine::retriesAfterOneLongLagReturnToTheirWait()
{
    Script s;
    s.baud = 115200;
    s.requests = 12;
    s.lateRequest = 2;
    s.lateMs = 300;
    // A drive serves its frames in order: those after the slow one wait behind it.
    s.lateCopyMs = s.lagMs;
    s.spoilRequest = 20;
    s.endMs = 3000;
    Bench bench(s);
    bench.run();
    QVERIFY2(bench.wrong.isEmpty() && bench.wrongBefore.isEmpty(), qPrintable((bench.wrong + bench.wrongBefore).join(QStringLiteral(", "))));
    // The spoiled reply's request, the last one written twice: a first wait and the
    // line's time apart, no longer the 300 ms the lag once took.
    QString spoiled;
    for (const OnLine &frame : std::as_const(bench.ours)) {
        const auto copies = std::count_if(bench.ours.begin(), bench.ours.end(), [&](const OnLine &f) { return f.label == frame.label; });
        if (copies == 2 && frame.label != QLatin1String("P"))
            spoiled = frame.label;
    }
    QList<Time> writes;
    for (const OnLine &frame : std::as_const(bench.ours))
        if (frame.label == spoiled)
            writes.append(frame.from);
    QCOMPARE(writes.size(), 2);
    QVERIFY2(writes.at(1) - writes.at(0) < ms(60), qPrintable(QString::number((writes.at(1) - writes.at(0)).count())));
}

void tst_LinkEngine::lostByteWithoutCrcNeverReachesTheScope()
{
    for (int at = 0; at < 44; ++at) {
        Script s;
        s.requests = 1;
        s.configAtMs = 100;
        s.streamCrc = false;
        s.loseByteInFrame = 5;
        s.lostByteAt = at;
        s.stopAtMs = 300;
        s.endMs = 500;
        Bench bench(s);
        bench.run();
        for (const QByteArray &frame : std::as_const(bench.scopeFrames))
            QVERIFY2(bench.drive.framesStreamed.contains(frame), qPrintable(QStringLiteral("byte %1: %2").arg(at).arg(QString::fromLatin1(frame.toHex()))));
        QVERIFY2(bench.scopeFrames.size() >= bench.drive.framesStreamed.size() - 2, qPrintable(QString::number(at)));
    }
}

QTEST_APPLESS_MAIN(tst_LinkEngine)
#include "tst_linkengine.moc"
