#include "frames.h"
#include "line.h"
#include "linktimes.h"
#include "modbusframe.h"
#include "simulatedscopestream.h"
#include "streamjudge.h"

#include <QtTest>

// The link's model of the wire: where the drive's stream frames begin and end, as the
// cut of what was read shows them.

namespace {

using Time = Line::Time;

QByteArray streamFrame(const QByteArray &samples)
{
    return SimulatedScopeStream::frame({QByteArray("\x10"), QByteArray(), QByteArray(), QByteArray()},
                                       {samples, QByteArray(), QByteArray(), QByteArray()});
}

// 54 bytes whose samples hold 01 14, a length and a first block that walk as a head would.
const QByteArray FrameHoldingHead = streamFrame(QByteArray(24, '\0') + QByteArray::fromHex("011400301004") + QByteArray(10, '\0'));

// The link's cut of what was read under a one-channel layout, and the line told of it as the
// link tells it, with the stream expected.
struct OneChannelCut
{
    OneChannelCut()
    {
        judge.setLayout({0x10, 0, 0, 0});
        rules.fits = [this](const QByteArray &bytes, bool whole) { return judge.accepts(bytes, whole); };
    }
    OneChannelCut(const OneChannelCut &) = delete;
    OneChannelCut &operator=(const OneChannelCut &) = delete;

    // `bytes` read at `now`, added to what is carried and cut.
    CutResult read(Line &line, QByteArray &carried, const QByteArray &bytes, Time now, const QList<QByteArray> &awaited = {})
    {
        line.received(bytes.size(), now);
        carried += bytes;
        const QByteArray uncut = carried;
        const CutResult cut = cutReceived(carried, awaited, rules);
        line.cutBegun(cut, uncut, carried);
        line.cutMade(cut, uncut, carried, true);
        line.watch(now);
        return cut;
    }

    StreamJudge judge;
    StreamRules rules;
};

QList<QByteArray> pieces(const QByteArray &bytes, int size)
{
    QList<QByteArray> reads;
    for (int at = 0; at < bytes.size(); at += size)
        reads.append(bytes.mid(at, size));
    return reads;
}

} // namespace

class tst_Line : public QObject
{
    Q_OBJECT

private slots:
    void streamHeadsAreFoundBeyondTheFrameArriving_data();
    void streamHeadsAreFoundBeyondTheFrameArriving();
    void framesReadWholeEndTheLastFrame();
    void aStopHeardEndsAStreamOfUnknownPace();
    void aHeadReadLateLeavesAFullLineFull();
    void roomIsNeverFoundBeforeTheTimeGiven();
    void aStopGoesAfterTheFrameShownWithinHalfTheNarrowestGap();
};

void tst_Line::streamHeadsAreFoundBeyondTheFrameArriving_data()
{
    QTest::addColumn<QList<QByteArray>>("reads");
    QTest::addColumn<int>("frameFrom"); // where the frame arriving begins in what was read; -1: none
    QTest::addColumn<QByteArray>("request"); // the request whose reply is awaited, if any

    QCOMPARE(FrameHoldingHead.size(), 54);
    QTest::newRow("01 14 among a frame's samples is no head") << pieces(FrameHoldingHead.left(48), 8) << 0 << QByteArray();
    // Back to back: the next head begins in the read that ends the frame and ends in the next.
    QTest::newRow("the next frame's head, split between two reads")
        << pieces(FrameHoldingHead + FrameHoldingHead.left(10), 8) << int(FrameHoldingHead.size()) << QByteArray();
    QTest::newRow("a head whose first block does not walk once it comes")
        << QList<QByteArray>{QByteArray::fromHex("01140030"), QByteArray::fromHex("2004000000000000")} << -1 << QByteArray();
    // A reply's data are never a head: not once it is taken, nor while it is still joined.
    const QByteArray request = readRequest(0x2100, 4);
    const QByteArray reply = framed("0103080114003010040000");
    QTest::newRow("a reply whose data hold a head") << pieces(reply, 13) << -1 << request;
    QTest::newRow("a reply still being joined whose data hold a head") << pieces(reply.left(11), 4) << -1 << request;
    QTest::newRow("a head after a reply in one read")
        << QList<QByteArray>{reply + FrameHoldingHead.left(8)} << int(reply.size()) << request;
}

void tst_Line::streamHeadsAreFoundBeyondTheFrameArriving()
{
    QFETCH(QList<QByteArray>, reads);
    QFETCH(int, frameFrom);
    QFETCH(QByteArray, request);
    OneChannelCut cutter;
    const QList<QByteArray> awaited = request.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{request};
    Line line;
    line.restart(115200, Time(20000));
    Time now{};
    int total = 0;
    QByteArray carried;
    for (const QByteArray &read : reads) {
        now += line.onWire(read.size());
        total += read.size();
        cutter.read(line, carried, read, now, awaited);
    }
    QCOMPARE(line.frameArriving(), frameFrom >= 0);
    if (frameFrom < 0)
        return;
    // To the microsecond the wire's times are rounded to.
    const auto near = [](Time a, Time b) { return qAbs((a - b).count()) <= 2; };
    QVERIFY(near(line.frameStart(), now - line.onWire(total - frameFrom)));
    // The frame ends where its length says, whatever its samples hold.
    QVERIFY(near(line.frameOnLineEnd(now), line.frameStart() + line.onWire(FrameHoldingHead.size())));
}

// Frames an adapter hands over whole, each in one read, are never seen arriving: the
// quiet after the stream still counts from the last one's end.
void tst_Line::framesReadWholeEndTheLastFrame()
{
    OneChannelCut cutter;
    Line line;
    line.restart(115200, Time(1000));
    const Time period(20000);
    const Time took = line.onWire(FrameHoldingHead.size());
    Time end{};
    for (int frame = 0; frame < 3; ++frame) {
        end = period * (frame + 1) + took;
        QByteArray carried;
        const CutResult cut = cutter.read(line, carried, FrameHoldingHead, end);
        QCOMPARE(cut.pieces.size(), 1);
        QCOMPARE(cut.pieces.first().kind, ReceivedPiece::StreamFrame);
        QVERIFY(!line.frameArriving());
        // Read as it ended, after a read that came before it began.
        line.wholeFrame(end - took, took, end - took);
    }
    QCOMPARE(line.pace().period(), period);
    QVERIFY2(line.streamQuietFrom() >= end + period, qPrintable(QString::number(line.streamQuietFrom().count())));
    // A request that would end where the next frame is due leaves it no silence.
    QVERIFY(!line.roomBefore(end - took + period - line.onLine(8), 8, Line::Never));
    QVERIFY(line.roomBefore(end + line.interFrameGap(), 8, Line::Never));
}

// A stream whose pace is not known yet (one frame seen) and a stop frame the drive has
// heard: no frame is due once it heard the stop before the last one ended, and one it
// began before it heard it would have shown by its bytes soon after.
void tst_Line::aStopHeardEndsAStreamOfUnknownPace()
{
    Line line;
    line.restart(9600, Time(20000));
    const Time took = line.onWire(FrameHoldingHead.size());
    const Time end = Time(100000) + took;
    line.received(FrameHoldingHead.size(), end);
    line.watch(end);
    line.wholeFrame(end - took, took, end - took);
    QCOMPARE(line.pace().period(), Time::zero());
    const Time soon = end + line.interFrameGap();
    QVERIFY(!line.roomBefore(soon, 8, Line::Never));
    QVERIFY(line.roomBefore(soon, 8, end - Time(1000)));
    // Heard only after the frame ended: a frame may have begun meanwhile.
    const Time heard = end + Time(30000);
    QVERIFY(!line.roomBefore(heard, 8, heard));
    const Time free = line.freeFrom(soon, 8, soon, heard);
    QVERIFY2(free > heard && free < line.streamQuietFrom(), qPrintable(QString::number(free.count())));
    QVERIFY(line.roomBefore(free, 8, heard));
}

// Frames 0.2 ms apart at 115200, handed over in 62-byte slices as they cross the line: the
// stream fills it. After the first frame no gap has shown, and a frame of the link's is
// placed as if the line were full; from the second on it is. A head read 5 ms late makes the
// gap before it look wide enough for a request; the line stays full all the same.
void tst_Line::aHeadReadLateLeavesAFullLineFull()
{
    OneChannelCut cutter;
    Line line;
    line.restart(115200, Time(20000));
    const QByteArray frame = streamFrame(QByteArray(640, '\0'));
    const Time took = line.onWire(frame.size());
    const Time period = took + Time(200);
    constexpr int Slice = 62;
    constexpr int Frames = 12;
    QByteArray carried;
    Time now{};
    for (int n = 0; n < Frames; ++n) {
        const bool lateHead = n == Frames - 1;
        for (int at = 0; at < frame.size(); at += Slice) {
            const int size = std::min(Slice, int(frame.size()) - at);
            now = period * (n + 1) + line.onWire(at + size) + (lateHead && at == 0 ? Time(5000) : Time::zero());
            const CutResult cut = cutter.read(line, carried, frame.mid(at, size), now);
            for (const ReceivedPiece &piece : cut.pieces)
                if (piece.kind == ReceivedPiece::StreamFrame)
                    line.wholeFrame(now - took, took, now - took);
        }
        QVERIFY2(line.mayFillLine(now), qPrintable(QStringLiteral("frame %1").arg(n)));
        QVERIFY2(line.fillsLine(now) == (n > 0), qPrintable(QStringLiteral("frame %1").arg(n)));
    }
}

// A paced stream whose frames show only as bytes that are no frame: asked again at any time
// before the time it gave, with nothing new read, the line gives no earlier room. (A link
// woken for another reason would otherwise write where the schedule still puts a frame it
// never planned around.)
void tst_Line::roomIsNeverFoundBeforeTheTimeGiven()
{
    Line line;
    line.restart(19200, Time::zero());
    const Time period(100000);
    const Time took = line.onWire(FrameHoldingHead.size());
    for (int n = 0; n < 3; ++n) {
        const Time start = period * (n + 1);
        line.received(FrameHoldingHead.size(), start + took);
        line.watch(start + took);
        line.wholeFrame(start, took, start);
    }
    QVERIFY(line.pace().fitted());
    // The next frame's head came garbled: bytes that were no frame keep the stream running.
    const Time garbled = period * 4 + took;
    line.received(FrameHoldingHead.size(), garbled);
    line.unknownBytes(garbled);
    Time given = Line::Never;
    for (Time at = garbled; at < line.streamQuietFrom(); at += Time(250)) {
        line.watch(at);
        const Time free = line.freeFrom(at, 8, at, Line::Never);
        if (given != Line::Never && at < given)
            QVERIFY2(free >= given, qPrintable(QStringLiteral("asked at %1 us: room from %2 us, not %3 us").arg(at.count()).arg(free.count()).arg(given.count())));
        else
            given = free;
    }
}

// A stream that strays by a fifth of its gap, seen over five frames: the next frame's window
// as shown covers the gap, but the fit's narrowest gap bounds how soon the next frame begins
// after the last one ended. A stop of the motor's goes after the frame shown, within half of
// that gap, and never while a frame arrives.
void tst_Line::aStopGoesAfterTheFrameShownWithinHalfTheNarrowestGap()
{
    Line line;
    line.restart(57600, Time(20000));
    const Time took = line.onWire(FrameHoldingHead.size());
    const Time period(200000);
    const Time strays[] = {Time(0), Time(40000), Time(40000), Time(-40000), Time(-40000)};
    Time end{};
    for (int n = 0; n < 5; ++n) {
        const Time start = period * (n + 1) + strays[n];
        end = start + took;
        line.received(FrameHoldingHead.size(), end);
        line.watch(end);
        line.wholeFrame(start, took, start);
    }
    QVERIFY(line.pace().fitted());
    const Time gap = line.pace().narrowestGap();
    QVERIFY2(gap > Time(100000), qPrintable(QString::number(gap.count())));
    // The window as shown leaves no room for a command right after the frame...
    QVERIFY(!line.roomBefore(end + line.interFrameGap(), 8, Line::Never, StreamPace::Reading::AsShown));
    // ...the narrowest gap does, up to half of it.
    const Time soon = end + Time(1000);
    const Time after = line.afterFrameShown(8, soon);
    QVERIFY2(after >= soon && after <= end + line.interFrameGap() + Time(1000), qPrintable(QString::number(after.count())));
    QCOMPARE(line.afterFrameShown(8, end + gap / 2), Line::Never);
}

QTEST_APPLESS_MAIN(tst_Line)
#include "tst_line.moc"
