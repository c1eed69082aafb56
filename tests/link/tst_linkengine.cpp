#include "frames.h"
#include "linkengine.h"

#include <QtTest>

#include <algorithm>
#include <map>

// The link's decisions on a virtual clock: a scripted drive answers what the engine
// writes, windows hand over one request per answer as the program's do, and every
// frame written, every block for the scope and every answer is checked.

namespace {

using Time = LinkEngine::Time;
constexpr int Usb = 100;

Time ms(double milliseconds)
{
    return Time(qint64(milliseconds * 1000));
}

const QByteArray Probe = QByteArray::fromHex(ProbeFrame);
const QByteArray Stop = QByteArray::fromHex(ScopeStopFrame);
// Four 16-bit channels.
const QByteArray Config = framed("01141000100110021003");

// What the drive does, one fault at a time.
struct Script
{
    int baud = Usb;
    double lagMs = 2;           // the drive's answer, after each frame it reads
    double everyCopyLateMs = 0; // every frame answered this late instead
    double busyMs = 0;          // one frame at a time, each answered this long after the last
    int lateRequest = -1;       // the drive's n-th request (from 0) answered lateMs late
    double lateMs = 0;
    int spoilEvery = 0;         // every n-th reply sent with a spoiled CRC
    int repeatEvery = 0;        // every n-th reply sent again unasked
    double repeatAfterMs = 0;
    double splitGapMs = 0;      // replies in two halves this far apart
    int garbageFrom = -1;       // from the drive's n-th request on, garbage instead of replies
    int requests = 3;           // per window; two windows poll one-register reads...
    double windowsFromMs = 1;   // ...from here (after the probe was written)...
    double pollPauseMs = 0;     // ...each handing its next request over this long after an answer
    // The scope.
    double configAtMs = -1;     // the scope runs from here and hands its configuration over
    int refuseCode = 0;         // the drive refuses configurations with this exception...
    double refuseUntilMs = 0;   // ...until then
    double stopAtMs = -1;       // the user stops the scope
    bool streamAtStart = false; // a stream left running by an earlier session
    bool streamCrc = true;
    bool samplesHoldHeads = false; // sample values 01 14 00 0c
    int loseByteInFrame = -1;      // this stream frame loses a byte of its samples
    double silenceFromMs = -1;     // the stream pauses...
    double silenceForMs = 0;
    double noiseAtMs = -1;         // unsolicited bytes
    QByteArray noise;
    double endMs = 1000;
};

struct Expected
{
    QString written;       // the frames written, in order (see Bench::label)
    bool lost = false;     // the run ends lost
    int refusals = 0;
    int scopeFrames = -1;  // frames handed to the scope; -1: every frame the drive streamed
    int emptyBlocks = 0;   // empty blocks: streams nobody asked for
    bool misroutesBeforeRepeatSeen = false; // a drive repeating only some replies may
};

struct Timed
{
    Time at;
    QByteArray bytes;
};

// The drive, on the virtual clock.
class Drive
{
public:
    explicit Drive(const Script &script) : s(script)
    {
        if (s.streamAtStart) {
            streamTypes = {0x10, 0x10, 0x10, 0x10};
            streamOnFrom = Time::zero();
            nextFrameAt = streamOnFrom;
        }
    }

    void take(const QByteArray &frame, Time at)
    {
        if (frame == Stop) {
            streamOffFrom = std::min(streamOffFrom, at + ms(s.lagMs));
            return;
        }
        if (quint8(frame.at(1)) == 0x14) {
            if (at < ms(s.refuseUntilMs)) {
                send(at + ms(s.lagMs), framed("0194" + QByteArray::number(s.refuseCode, 16).rightJustified(2, '0')));
                return;
            }
            if (streamOnFrom == LinkEngine::Never || streamOffFrom != LinkEngine::Never) {
                streamTypes = streamChannelTypes(frame);
                streamOnFrom = at + ms(s.lagMs);
                streamOffFrom = LinkEngine::Never;
                nextFrameAt = streamOnFrom;
            }
            return;
        }
        const int index = received++;
        QByteArray reply = replyTo(frame);
        Time delay = ms(s.everyCopyLateMs > 0 ? s.everyCopyLateMs : s.lagMs);
        if (index == s.lateRequest)
            delay = ms(s.lateMs);
        if (s.busyMs > 0) {
            busyUntil = std::max(busyUntil, at) + ms(s.busyMs);
            delay = busyUntil - at;
        }
        if (s.garbageFrom >= 0 && index >= s.garbageFrom) {
            send(at + delay, QByteArray::fromHex("5aa5c33c0f"));
            return;
        }
        ++replies;
        if (s.spoilEvery > 0 && replies % s.spoilEvery == 1 % s.spoilEvery) {
            QByteArray spoiled = reply;
            spoiled[spoiled.size() - 1] = char(spoiled.at(spoiled.size() - 1) ^ 0x5a);
            send(at + delay, spoiled);
            return;
        }
        if (s.splitGapMs > 0) {
            send(at + delay, reply.left(3));
            send(at + delay + ms(s.splitGapMs), reply.mid(3));
        } else {
            send(at + delay, reply);
        }
        if (s.repeatEvery > 0 && replies % s.repeatEvery == 0) {
            send(at + delay + ms(s.repeatAfterMs), reply);
            firstRepeatAt = std::min(firstRepeatAt, at + delay + ms(s.repeatAfterMs));
        }
    }

    // The next time the drive sends something, Never when it has nothing to send.
    Time nextAt() const
    {
        Time next = line.isEmpty() ? LinkEngine::Never : line.first().at;
        if (streamOnFrom != LinkEngine::Never)
            next = std::min(next, nextFrameAt);
        return next;
    }

    // Everything due at `now`, as one read.
    QByteArray takeDue(Time now)
    {
        while (streamOnFrom != LinkEngine::Never && nextFrameAt <= now) {
            const Time at = nextFrameAt;
            if (at >= streamOffFrom) {
                streamOnFrom = LinkEngine::Never;
                break;
            }
            nextFrameAt += ms(StreamEveryMs);
            if (s.silenceFromMs >= 0 && at >= ms(s.silenceFromMs) && at < ms(s.silenceFromMs + s.silenceForMs))
                continue;
            sendStreamFrame(at);
        }
        QByteArray bytes;
        while (!line.isEmpty() && line.first().at <= now)
            bytes += line.takeFirst().bytes;
        return bytes;
    }

    QList<QByteArray> framesStreamed; // whole, as the scope should get them
    Time firstRepeatAt = LinkEngine::Never;
    static constexpr double StreamEveryMs = 10;

private:
    void send(Time at, const QByteArray &bytes)
    {
        // In the order of time; what is sent at one time keeps its order.
        auto place = std::upper_bound(line.begin(), line.end(), at, [](Time t, const Timed &item) { return t < item.at; });
        line.insert(place, {at, bytes});
    }

    void sendStreamFrame(Time at)
    {
        QByteArray frame = QByteArray::fromHex("0114");
        QByteArray body;
        for (quint8 type : streamTypes) {
            body.append(char(type));
            if (type == 0) {
                body.append('\0');
                continue;
            }
            constexpr int Samples = 4;
            body.append(char(Samples));
            for (int n = 0; n < Samples; ++n) {
                const quint16 value = s.samplesHoldHeads ? (n % 2 ? 0x000c : 0x0114) : quint16(streamIndex * 10 + n);
                if (type == 0x20)
                    body.append(QByteArray::fromHex("0000"));
                body.append(char(value >> 8));
                body.append(char(value & 0xff));
            }
        }
        const int length = 4 + body.size() + (s.streamCrc ? 2 : 0);
        frame.append(char(length >> 8));
        frame.append(char(length & 0xff));
        frame += body;
        if (s.streamCrc)
            appendCrc(frame);
        if (streamIndex++ == s.loseByteInFrame) {
            frame.remove(7, 1);
        } else {
            framesStreamed.append(frame);
        }
        send(at, frame);
    }

    static QByteArray replyTo(const QByteArray &request)
    {
        // Every register reads its own address: an answer to another request shows.
        const quint16 address = requestRegister(request);
        const int count = quint8(request.at(5));
        QByteArray hex = "0103" + QByteArray::number(2 * count, 16).rightJustified(2, '0');
        for (int i = 0; i < count; ++i)
            hex += QByteArray::number(address + i, 16).rightJustified(4, '0');
        return framed(hex);
    }

    Script s;
    QList<Timed> line;
    int received = 0;
    int replies = 0;
    Time busyUntil{};
    StreamChannelTypes streamTypes{};
    Time streamOnFrom = LinkEngine::Never;
    Time streamOffFrom = LinkEngine::Never;
    Time nextFrameAt = LinkEngine::Never;
    int streamIndex = 0;
};

// The link thread and the windows around the engine.
class Bench
{
public:
    explicit Bench(const Script &script) : s(script), drive(script)
    {
        LinkEngine::Setup setup;
        setup.baudRate = s.baud;
        engine.startRun(setup, Time::zero());
        for (int w = 0; w < 2; ++w) {
            windows.append(w == 0 ? QStringLiteral("Monitor") : QStringLiteral("Trial Run"));
            nextOf.append(0);
            handOverAt.append(ms(s.windowsFromMs));
        }
    }

    void run()
    {
        int stalled = 0;
        Time last = -LinkEngine::Never;
        while (!engine.runEnded() && now <= ms(s.endMs)) {
            QVERIFY2(stalled < 1000, "the engine asks to be woken without anything to do");
            stalled = now == last ? stalled + 1 : 0;
            last = now;
            timedEvents();
            if (engine.wantsRequest() && !queue.isEmpty()) {
                const auto request = queue.takeFirst();
                engine.takeRequest(request.frame, request.window);
            }
            engine.advance(now);
            while (const auto write = engine.nextWrite(now)) {
                trace("write", label(write->bytes).toLatin1());
                written.append(label(write->bytes));
                drive.take(write->bytes, now);
            }
            handle(engine.takeEvents());
            if (engine.runEnded())
                break;
            Time next = std::min(engine.deadline(), drive.nextAt());
            for (double t : {s.configAtMs, s.stopAtMs, s.noiseAtMs})
                if (t >= 0 && ms(t) > now)
                    next = std::min(next, ms(t));
            for (Time t : handOverAt)
                if (t > now)
                    next = std::min(next, t);
            if (next == LinkEngine::Never || next > ms(s.endMs))
                break;
            now = std::max(now, next);
            if (s.noiseAtMs >= 0 && !noiseSent && now >= ms(s.noiseAtMs)) {
                noiseSent = true;
                engine.received(s.noise, now);
            }
            const QByteArray bytes = drive.takeDue(now);
            if (!bytes.isEmpty())
                trace("read", bytes.toHex());
            engine.received(bytes, now);
            handle(engine.takeEvents());
            if (engine.repeatsSeen() && repeatsSeenAt == LinkEngine::Never)
                repeatsSeenAt = now;
        }
    }

    // With TRACE set, a failing row shows what went over the line.
    void trace(const char *what, const QByteArray &detail) const
    {
        if (qEnvironmentVariableIsSet("TRACE"))
            qInfo("%9.3f ms %s %s", now.count() / 1000.0, what, detail.constData());
    }

    QString label(const QByteArray &frame) const
    {
        if (frame == Probe)
            return QStringLiteral("P");
        if (frame == Stop)
            return QStringLiteral("S");
        if (frame == Config)
            return QStringLiteral("C");
        const quint16 address = requestRegister(frame);
        return QStringLiteral("%1%2").arg(address >= 0x2200 ? 'B' : 'A').arg(address & 0xff);
    }

    Script s;
    Drive drive;
    LinkEngine engine;
    Time now = Time::zero();
    QStringList written;
    QList<QByteArray> scopeFrames;
    int emptyBlocks = 0;
    int refusals = 0;
    bool lost = false;
    QStringList wrong; // answers that reached a request they do not answer, after repeats were seen
    QStringList wrongBefore; // the same, before
    Time repeatsSeenAt = LinkEngine::Never;

private:
    struct Queued
    {
        QByteArray frame;
        QString window;
    };

    void handOver(int w)
    {
        handOverAt[w] = LinkEngine::Never;
        if (nextOf[w] >= s.requests)
            return;
        const quint16 address = quint16((w == 0 ? 0x2100 : 0x2200) + nextOf[w]++);
        queue.append({readRequest(address, 1), windows[w]});
    }

    void timedEvents()
    {
        for (int w = 0; w < windows.size(); ++w)
            if (handOverAt[w] <= now)
                handOver(w);
        if (s.configAtMs >= 0 && !configGiven && now >= ms(s.configAtMs)) {
            configGiven = true;
            engine.setScopeRunning(true, now);
            engine.takeScopeFrame(Config);
        }
        if (s.stopAtMs >= 0 && !stopGiven && now >= ms(s.stopAtMs)) {
            stopGiven = true;
            // As the scope's Stop does: it reports that it stopped, then hands its stop frame over.
            engine.setScopeRunning(false, now);
            engine.scopeStopped();
            engine.takeStopFrame();
        }
    }

    void handle(const QList<LinkEngine::Event> &events)
    {
        for (const LinkEngine::Event &event : events) {
            switch (event.kind) {
            case LinkEngine::Event::Answer: {
                const QByteArray expected = framed("010302" + QByteArray::number(event.address, 16).rightJustified(4, '0'));
                const int w = event.address >= 0x2200 ? 1 : 0;
                if (event.bytes != expected || event.window != windows[w])
                    (repeatsSeenAt == LinkEngine::Never ? wrongBefore : wrong)
                        .append(QStringLiteral("%1 at %2 ms").arg(event.address, 0, 16).arg(now.count() / 1000.0));
                handOverAt[w] = now + ms(s.pollPauseMs);
                break;
            }
            case LinkEngine::Event::StreamBlock:
                if (event.bytes.isEmpty())
                    ++emptyBlocks;
                for (int at = 0; at + 4 <= event.bytes.size();) {
                    const int length = (quint8(event.bytes.at(at + 2)) << 8) | quint8(event.bytes.at(at + 3));
                    scopeFrames.append(event.bytes.mid(at, length));
                    at += std::max(length, 1);
                }
                break;
            case LinkEngine::Event::ScopeRefused:
                ++refusals;
                // As the program's scope does: it stops.
                engine.setScopeRunning(false, now);
                engine.scopeStopped();
                engine.takeStopFrame();
                break;
            case LinkEngine::Event::LinkLost:
            case LinkEngine::Event::ProbeFailed:
                lost = true;
                break;
            case LinkEngine::Event::Online:
            case LinkEngine::Event::Connected:
                break;
            }
        }
    }

    QStringList windows;
    QList<int> nextOf;
    QList<Time> handOverAt;
    QList<Queued> queue;
    bool configGiven = false;
    bool stopGiven = false;
    bool noiseSent = false;
};

} // namespace

Q_DECLARE_METATYPE(Script)
Q_DECLARE_METATYPE(Expected)

class tst_LinkEngine : public QObject
{
    Q_OBJECT

private slots:
    void timedScripts_data();
    void timedScripts();
};

void tst_LinkEngine::timedScripts_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<Expected>("expected");

    Script s;
    QTest::newRow("a healthy drive") << s << Expected{"P A0 B0 A1 B1 A2 B2"};

    s = Script();
    s.everyCopyLateMs = 60;
    QTest::newRow("every copy answered after 60 ms, USB")
        << s << Expected{"P P A0 A0 B0 B0 A1 A1 B1 B1 A2 A2 B2 B2"};
    s.baud = 115200;
    QTest::newRow("every copy answered after 60 ms, 115200")
        << s << Expected{"P P A0 A0 B0 B0 A1 A1 B1 B1 A2 A2 B2 B2"};

    s = Script();
    s.busyMs = 60;
    QTest::newRow("a drive answering one frame at a time, 60 ms each")
        << s << Expected{"P P A0 A0 B0 B0 A1 A1 B1 B1 A2 A2 B2 B2"};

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
    Expected some{"P A0 B0 A1 B1 A2 B2 A3 B3 A4 B4 A5 B5 A6 B6 A7 B7 A8 B8 A9 B9 A10 B10 A11 B11"};
    some.misroutesBeforeRepeatSeen = true;
    QTest::newRow("every 4th reply repeated 30 ms later") << s << some;

    s = Script();
    s.garbageFrom = 1;
    QTest::newRow("garbage only: the request is written 20 times")
        << s << Expected{"P" + QString(" A0").repeated(20), true};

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
    s.configAtMs = 30;
    s.refuseCode = 6;
    s.refuseUntilMs = 40;
    Expected late{"P C C S A0 B0 S"};
    late.refusals = 1;
    late.scopeFrames = 0;
    late.emptyBlocks = 1;
    QTest::newRow("a busy refusal, the scope stops, a late acceptance") << s << late;

    s = Script();
    s.requests = 1;
    s.lagMs = 20;
    s.configAtMs = 30;
    s.refuseCode = 6;
    s.refuseUntilMs = 10000;
    s.stopAtMs = 40;
    Expected afterStop{"P C S A0 B0"};
    afterStop.scopeFrames = 0;
    QTest::newRow("a refusal arriving after Stop") << s << afterStop;

    s = Script();
    s.streamAtStart = true;
    Expected leftRunning{"P S A0 B0 A1 B1 A2 B2"};
    leftRunning.scopeFrames = 0;
    leftRunning.emptyBlocks = 1;
    QTest::newRow("a stream left running at the start of a run") << s << leftRunning;

    s = Script();
    s.noiseAtMs = 53;
    s.noise = QByteArray::fromHex("01141000");
    Expected falseHead{"P A0 S B0 A1 B1 A2 B2"};
    falseHead.emptyBlocks = 1;
    QTest::newRow("a false head with no stream") << s << falseHead;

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
}

void tst_LinkEngine::timedScripts()
{
    QFETCH(Script, script);
    QFETCH(Expected, expected);

    Bench bench(script);
    bench.run();
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(bench.written.join(QLatin1Char(' ')), expected.written);
    QCOMPARE(bench.lost, expected.lost);
    QCOMPARE(bench.refusals, expected.refusals);
    QCOMPARE(bench.emptyBlocks, expected.emptyBlocks);
    if (expected.scopeFrames < 0)
        QCOMPARE(bench.scopeFrames, bench.drive.framesStreamed);
    else
        QCOMPARE(bench.scopeFrames.size(), expected.scopeFrames);
    QVERIFY2(bench.wrong.isEmpty(), qPrintable(bench.wrong.join(QStringLiteral(", "))));
    if (!expected.misroutesBeforeRepeatSeen)
        QVERIFY2(bench.wrongBefore.isEmpty(), qPrintable(bench.wrongBefore.join(QStringLiteral(", "))));
    else if (!bench.wrongBefore.isEmpty())
        qInfo("answers misrouted before the first repeat was seen: %s", qPrintable(bench.wrongBefore.join(QStringLiteral(", "))));
}

QTEST_APPLESS_MAIN(tst_LinkEngine)
#include "tst_linkengine.moc"
