#include "frames.h"
#include "line.h"
#include "modbusframe.h"
#include "receiver.h"
#include "simulatedscopestream.h"

#include <QtTest>

#include <cmath>

// Where a frame may begin in what the link reads: reads with their times (and silences)
// against the front's state after each, and the pieces cut.

namespace {

using Time = Receiver::Time;
constexpr int Baud = 9600;
constexpr Time JoinGap{20000};
constexpr Time FrameGap{250000};
const QByteArray ReadOne = readRequest(0x2010, 2);

Time ms(double milliseconds)
{
    return Time(qint64(std::llround(milliseconds * 1000)));
}

Time onWire(int bytes)
{
    return Time(qint64(bytes) * 10 * 1000000 / Baud);
}

// 54 bytes: one 16-bit channel of 20 samples.
const QByteArray Frame = SimulatedScopeStream::frame({QByteArray("\x10"), QByteArray(), QByteArray(), QByteArray()},
                                                     {QByteArray(40, '\x22'), QByteArray(), QByteArray(), QByteArray()});

// A read at `at` ms, or with no bytes, the time passing to `at`.
struct Step
{
    double at;
    QByteArray bytes;
};

// What the link asked of the drive's stream: a stream expected, none (and none sending),
// or none while a stream nobody asked for still sends.
enum StreamAsked { Expected, Stopped, Stray };

// The receiver and the line as the engine drives them: each read taken, told to the line
// and cut, each silence advanced.
struct Reader
{
    explicit Reader(StreamAsked asked)
    {
        line.restart(Baud, JoinGap);
        line.attach(&receiver);
        Receiver::LineHooks hooks = line.hooks();
        // Whether a stream nobody asked for still sends is the row's to say.
        hooks.streamSending = [this](Time) { return straySending; };
        receiver.restart(JoinGap, FrameGap, line.interFrameGap(), onWire, hooks);
        rules.expected = asked == Expected;
        straySending = asked == Stray;
    }

    void step(const Step &step)
    {
        const Time now = ms(step.at);
        if (step.bytes.isEmpty()) {
            receiver.advance(now, lastRead, [&](bool) { cut(lastRead, true); });
            line.watch(now);
            return;
        }
        receiver.take(step.bytes, lastRead, now);
        line.received(int(step.bytes.size()), now);
        lastRead = now;
        cut(now, false);
        receiver.readDone();
    }

    void cut(Time now, bool lineEnded)
    {
        rules.lineEnded = lineEnded;
        QByteArray &carried = receiver.carried();
        const int before = int(carried.size());
        const QByteArray uncut = carried;
        const CutResult result = cutReceived(carried, {ReadOne}, rules);
        const int cutBytes = before - int(carried.size());
        line.cutBegun(result, uncut, carried);
        receiver.cutMade(result, cutBytes, rules, now);
        line.cutMade(result, uncut, carried, rules.expected);
        line.watch(now);
        receiver.cutDone(cutBytes, result.replyIncomplete);
        for (const ReceivedPiece &piece : result.pieces) {
            static const char kinds[] = {'S', 'R', 'D', 'H'};
            pieces += QStringLiteral("%1%2 ").arg(kinds[piece.kind]).arg(piece.bytes.isEmpty() ? 1 : piece.bytes.size());
        }
    }

    QString state() const
    {
        const Receiver::State &front = receiver.state();
        if (const auto *frame = std::get_if<Receiver::InFrame>(&front))
            return QStringLiteral("frame %1").arg(frame->length);
        if (const auto *skip = std::get_if<Receiver::Skipping>(&front))
            return QStringLiteral("skip %1").arg(skip->left);
        return std::holds_alternative<Receiver::Hunting>(front) ? QStringLiteral("hunting") : QStringLiteral("boundary");
    }

    Receiver receiver;
    Line line;
    StreamRules rules;
    bool straySending = false;
    Time lastRead = -Receiver::Never;
    QString pieces;
};

} // namespace

Q_DECLARE_METATYPE(QList<Step>)
Q_DECLARE_METATYPE(StreamAsked)

class tst_Receiver : public QObject
{
    Q_OBJECT

private slots:
    void frontFollowsTheReads_data();
    void frontFollowsTheReads();
    void aFrameReadWholeLongAfterItsEndBeganAfterTheReadBefore();
    void aWholeFrameHeldForWhatFollowsKeepsTheStreamRunning();
    void aSlowFrameCutWholeHeldUpTheNext();
};

void tst_Receiver::frontFollowsTheReads_data()
{
    QTest::addColumn<StreamAsked>("asked");
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QStringList>("states"); // after each step
    QTest::addColumn<QString>("pieces");
    QTest::addColumn<bool>("whole"); // the last bytes ended a whole frame

    const QByteArray a = Frame.left(18);
    const QByteArray b = Frame.mid(18, 18);
    const QByteArray c = Frame.mid(36);
    QTest::newRow("a frame in slices 25 ms apart is kept whole")
        << Expected << QList<Step>{{100, a}, {125, b}, {150, c}} << QStringList{"frame 54", "frame 54", "boundary"} << "S54 " << true;
    // Past the stream frame gap it is given up; what comes after the pause is its rest,
    // counted out by its length, and the next frame begins where it ends.
    QTest::newRow("a frame paused 300 ms is given up and counted out")
        << Expected << QList<Step>{{100, a}, {400, {}}, {410, b + c + Frame}}
        << QStringList{"frame 54", "skip 36", "boundary"} << "D17 D36 S54 " << true;
    // A drive that abandoned a frame begins anew: a head that walks after the silence is
    // a new frame, kept whole however it is sliced.
    QTest::newRow("a frame abandoned, then a new one after a silence")
        << Expected << QList<Step>{{100, a}, {400, {}}, {500, a}, {525, b}, {550, c}}
        << QStringList{"frame 54", "skip 36", "frame 54", "frame 54", "boundary"} << "D17 S54 " << true;
    // A reply whose data hold 01 14 00 20 is cut as the reply it is.
    QTest::newRow("a false head in a reply")
        << Expected << QList<Step>{{100, framed("01030401140020")}} << QStringList{"boundary"} << "R9 " << true;
    // A stream nobody asked for is thrown away as it comes, its head at once.
    QTest::newRow("a stray frame after the stop")
        << Stopped << QList<Step>{{100, a}, {125, b + c}, {400, {}}} << QStringList{"hunting", "hunting", "hunting"}
        << "H1 D17 D36 " << false;
    // A stream nobody asked for that still sends: its frame is counted out by its length
    // however it is sliced; the 01 14 among its samples, a stray head to the cutter, begins
    // no frame, and the next frame begins where it ends.
    const QByteArray heads = SimulatedScopeStream::frame({QByteArray("\x10"), QByteArray(), QByteArray(), QByteArray()},
                                                         {QByteArray::fromHex("01140020").repeated(10), QByteArray(), QByteArray(), QByteArray()});
    QTest::newRow("a stray frame counted out by its length")
        << Stray << QList<Step>{{100, heads.left(18)}, {125, heads.mid(18, 18)}, {150, heads.mid(36) + a}}
        << QStringList{"frame 54", "frame 54", "frame 54"} << "H1 D5 H1 D3 H1 D3 H1 D3 H1 D3 H1 D3 H1 D3 H1 D3 H1 D3 H1 D3 H1 D11 H1 D17 " << false;
    // ...its count ending with a read, where a frame may begin and the last bytes ended a
    // whole frame...
    QTest::newRow("a stray frame whose count ends with a read")
        << Stray << QList<Step>{{100, a}, {125, b + c}} << QStringList{"frame 54", "boundary"} << "H1 D17 D36 " << true;
    // ...and given up once its bytes stop for the stream frame gap.
    QTest::newRow("a stray frame whose bytes stop")
        << Stray << QList<Step>{{100, a}, {400, {}}} << QStringList{"frame 54", "hunting"} << "H1 D17 " << false;
    // Bytes that begin no frame are dropped after the join gap; the read after a silence
    // begins at a boundary.
    QTest::newRow("noise, then a frame after a silence")
        << Expected << QList<Step>{{100, QByteArray::fromHex("ff00ff")}, {130, {}}, {200, Frame}}
        << QStringList{"hunting", "hunting", "boundary"} << "D3 S54 " << true;
}

void tst_Receiver::frontFollowsTheReads()
{
    QFETCH(StreamAsked, asked);
    QFETCH(QList<Step>, steps);
    QFETCH(QStringList, states);
    QFETCH(QString, pieces);
    QFETCH(bool, whole);

    Reader reader(asked);
    for (int i = 0; i < steps.size(); ++i) {
        reader.step(steps.at(i));
        QCOMPARE(reader.state(), states.at(i));
    }
    QCOMPARE(reader.pieces, pieces);
    QCOMPARE(reader.receiver.lastBytesWhole(), whole);
}

// Handed over whole 300 ms after a reply, a frame began somewhere after that reply's read;
// cut only once later reads came (a stream without a checksum waits for what follows), it
// still did: a start window always has its earliest bound. It ended by the read that
// brought it, not the one that cut it.
void tst_Receiver::aFrameReadWholeLongAfterItsEndBeganAfterTheReadBefore()
{
    Reader reader(Expected);
    reader.step({100, framed("0103041234abcd")});
    reader.receiver.take(Frame, reader.lastRead, ms(400));
    QCOMPARE(reader.receiver.earliestStart(0), ms(100) - onWire(1));
    reader.receiver.readDone();
    QCOMPARE(reader.receiver.earliestStart(0), ms(100) - onWire(1));
    reader.receiver.take(Frame, ms(400), ms(450));
    QCOMPARE(reader.receiver.earliestStart(0), ms(100) - onWire(1));
    QCOMPARE(reader.receiver.earliestStart(int(Frame.size()) + 2), ms(400) + onWire(2) - onWire(1));
    QCOMPARE(reader.receiver.readAt(int(Frame.size()) - 1, ms(450)), ms(400));
    QCOMPARE(reader.receiver.readAt(int(Frame.size()), ms(450)), ms(450));
}

// Frames 100 ms apart, each read whole as it ends, of a stream whose frames are taken only
// once what follows lines up: each is cut with the next one's read, and the last is held.
// It ended by the read that brought it, so the stream runs on a period from there; and it
// teaches the pace at once (after the frames cut before it), so the frame due next is the
// one after it.
void tst_Receiver::aWholeFrameHeldForWhatFollowsKeepsTheStreamRunning()
{
    Reader reader(Expected);
    reader.rules.lineUp = true;
    const Time took = onWire(Frame.size());
    constexpr int Frames = 4;
    for (int n = 1; n <= Frames; ++n) {
        reader.step({100.0 * n, Frame});
        if (n > 1)
            reader.line.wholeFrame(ms(100.0 * (n - 1)) - took, took, ms(100.0 * (n - 2)));
    }
    QCOMPARE(reader.pieces, QStringLiteral("S54 S54 S54 "));
    QCOMPARE(reader.receiver.carried(), Frame);
    QVERIFY(reader.line.pace().fitted());
    const Time quiet = reader.line.streamQuietFrom();
    QVERIFY2(quiet >= ms(100.0 * Frames) + reader.line.pace().period() + JoinGap, qPrintable(QString::number(quiet.count())));
    reader.line.heldFrameSeen();
    QVERIFY2(reader.line.pace().nextDue() > ms(100.0 * Frames), qPrintable(QString::number(reader.line.pace().nextDue().count())));
}

// A frame whose bytes came a byte every 2 ms, twice its time on the wire, kept whole and cut
// with its last byte, held the drive up: the next frame, begun as it ended (its head read
// with that byte), measures no distance to it, and the pace is learnt again from that one.
void tst_Receiver::aSlowFrameCutWholeHeldUpTheNext()
{
    Reader reader(Expected);
    const Time took = onWire(Frame.size());
    const int last = int(Frame.size()) - 1;
    double at = 100;
    for (int i = 0; i < last; ++i)
        reader.step({at += 2, Frame.mid(i, 1)});
    reader.step({at += 2, Frame.mid(last) + Frame.left(8)});
    QCOMPARE(reader.pieces, QStringLiteral("S54 "));
    reader.line.wholeFrame(ms(at) - onWire(8) - took, took, ms(at - 2));
    const double slowEnd = at;
    reader.step({at += 50, Frame.mid(8)});
    QCOMPARE(reader.pieces, QStringLiteral("S54 S54 "));
    reader.line.wholeFrame(ms(at) - took, took, ms(slowEnd - 2));
    QVERIFY(!reader.line.pace().fitted());
}

QTEST_APPLESS_MAIN(tst_Receiver)
#include "tst_receiver.moc"
