#include "linkbench.h"

#include <QtTest>

#include <optional>
#include <random>

// Drives drawn from a seed, by the thousand, on the virtual clock: a rate and a line, an
// adapter and its phase, a reply delay, a stream and its pace, faults, the windows' polls
// and motion commands at random times. Each run is held to the link's invariants, each
// invariant where a precondition computed from the drawn drive says it applies, never by
// what the run did.
//
// The fixed set runs in CI. GENERATED_DRIVES=n (and GENERATED_FROM=seed) runs as many as
// asked, best in a Release build, and prints each failing seed with what it broke and the
// share of drives each precondition exempts; GENERATED_SHOW prints every drive drawn.

using namespace LinkBench;

namespace {

// A seed's drive, drawn with one generator whose draws do not depend on the library.
class Draw
{
public:
    explicit Draw(quint32 seed) : random(seed) {}
    int between(int low, int high) { return low + int(random() % quint32(high - low + 1)); }
    double between(double low, double high) { return low + (high - low) * (random() / 4294967296.0); }
    bool chance(double p) { return random() / 4294967296.0 < p; }
    template <typename T> T among(std::initializer_list<T> choices) { return choices.begin()[between(0, int(choices.size()) - 1)]; }

private:
    std::mt19937 random;
};

constexpr quint16 Off = 0x0000;

// How a jittered drive's frames swing: in a sequence drawn with the drive, or in the one all
// drives shared before the sequence was drawn (the rows the table kept from then).
enum class Swing { Drawn, Shared };

Script drawnDrive(quint32 seed, Swing swing = Swing::Drawn)
{
    Draw d(seed);
    Script s;
    s.baud = d.among({UsbBaudRate, 9600, 19200, 38400, 57600, 115200});
    const bool rs485 = s.baud != UsbBaudRate;
    s.twoWire = rs485 && d.chance(0.5);
    if (d.chance(0.7)) {
        s.adapterMs = d.between(1, 16);
        s.adapterPhaseMs = d.between(0.0, s.adapterMs);
    }
    s.lagMs = d.between(0.5, 12.0);
    // The windows poll until the end: the Monitor and the Trial Run, each a read at a time.
    s.requests = 100000;
    s.registers = d.chance(0.3) ? 4 : 1;
    s.pollCycle = 16;
    s.pollPauseMs = d.chance(0.5) ? 0 : d.between(1.0, 100.0);
    s.windowsFromMs = d.between(1.0, 300.0);
    s.headsInData = s.registers == 4 && d.chance(0.3);
    // The stream.
    double streamFrameMs = 0;
    if (d.chance(0.8)) {
        s.configAtMs = d.between(50.0, 400.0);
        s.wide = d.chance(0.2);
        s.samples = d.between(1, 61);
        s.streamCrc = d.chance(0.7);
        const int bytes = 4 + (s.streamCrc ? 2 : 0) + 4 * (2 + s.samples * (s.wide ? 4 : 2));
        streamFrameMs = rs485 ? bytes * 10000.0 / s.baud : 0;
        // Now and then a stream that fills the line: its frames back to back.
        s.streamEveryMs = d.chance(0.1) ? std::max(streamFrameMs / 2, 1.0) : streamFrameMs + d.between(1.0, 200.0);
        s.streamJitter = d.chance(0.5) ? 0 : d.between(0.0, 0.3);
        // A first frame in pieces, a byte a millisecond: one the link still keeps whole,
        // its bytes spanning less than the gap that gives a stalled frame up.
        s.slowStreamFrames = d.chance(0.2) && bytes + 50 < Times.streamFrameGapMs ? d.between(1, 3) : 0;
        s.samplesHoldHeads = d.chance(0.1);
        s.cutShortFrame = d.chance(0.1) ? d.between(2, 20) : -1;
        if (d.chance(0.3))
            s.stopAtMs = s.configAtMs + d.between(300.0, 3000.0);
    }
    double busyUntil = std::max(s.configAtMs, 0.0) + 10 * std::max(s.streamEveryMs, streamFrameMs) + 500;
    if (d.chance(0.1)) {
        s.silentFromMs = d.between(200.0, 2000.0);
        s.silentForMs = d.between(20.0, 3000.0);
        busyUntil = std::max(busyUntil, s.silentFromMs + s.silentForMs + 2000);
    }
    // The Trial Run's clicks: servo on, a jog, a release, and Servo OFF last.
    const int clicks = d.chance(0.6) ? d.between(1, 6) : 0;
    double at = d.between(1.0, 600.0);
    for (int c = 0; c < clicks; ++c) {
        const quint16 word = c + 1 == clicks ? Off : d.among<quint16>({0x0001, 0x0003, 0x0005, 0x0001, Off});
        s.motions.append({at, word});
        at += d.among({d.between(0.1, 5.0), d.between(5.0, 100.0), d.between(100.0, 1500.0)});
    }
    busyUntil = std::max(busyUntil, at);
    s.endMs = std::min(busyUntil, 9000.0) + 2000;
    // Drawn last, so the rest of each drive stays what it was when the sequence was one for all.
    s.jitterPattern = d.between(0.0, 2.0);
    if (swing == Swing::Shared)
        s.jitterPattern = 0;
    return s;
}

// What the drawn drive lets each invariant ask, computed before the run.
struct Preconditions
{
    bool inside = false;   // no request begins inside a drive frame: on two wires
    bool scope = false;    // every whole stream frame reaches the scope: a stream with no outage
    bool answered = false; // requests answered within a few periods: the gaps hold one
    bool noLoss = false;   // no loss: the drive answers throughout
    bool stopsInTime = false; // every stop read within its bound: the drive hears throughout
    // The drive ends on the last Servo OFF: it hears throughout, or the outage ends in time;
    // and on two wires its stream leaves a gap that holds a frame: one that fills the line
    // garbles whatever the link sends, and nothing stops it.
    bool stopsHeard = false;
    // The scope's stop frame, longer than a command, fits the narrowest gap: where it does not,
    // it goes squeezed into the frames around it, as no gap is known to be wider.
    bool stopFrameFits = true;
    // The stream's narrowest gap (less the jitter) holds no command: a stop frame goes where a
    // frame ends, and the drive may begin the next before it hears it.
    bool fillsLine = false;
    int insideFromFrame = 0;  // ...from the stream frame whose pace the link can know
    // On two wires a frame of the link's spoils the stream frame it runs over; without a CRC
    // nothing the link receives shows it. Whether the link should have written there is for
    // the check of requests inside frames.
    bool spoiledUnseen = false;
};

Time wireOf(const Script &s, int bytes)
{
    return s.baud == UsbBaudRate ? Time::zero() : Time(qint64(bytes) * 10 * 1000000 / s.baud);
}

Time silenceOf(const Script &s)
{
    if (s.baud == UsbBaudRate)
        return Time::zero();
    return s.baud > 19200 ? Time(1750) : Time(qint64(3.5 * 11 * 1000000 / s.baud));
}

// The room a command of the link's needs on the line: its eight characters, each of up to 11
// bits (adapters may leave a little space between characters), and the silences around it.
Time commandRoomOf(const Script &s, int bytes = 8)
{
    return wireOf(s, bytes) * 11 / 10 + 2 * silenceOf(s);
}

// The room a request needs between two stream frames: the request, the drive's answer and
// the silences around both.
Time roundTripOf(const Script &s)
{
    return wireOf(s, 8) + wireOf(s, 5 + 2 * s.registers) + 3 * silenceOf(s) + ms(s.lagMs);
}

int streamFrameBytes(const Script &s)
{
    return 4 + (s.streamCrc ? 2 : 0) + 4 * (2 + s.samples * (s.wide ? 4 : 2));
}

Preconditions preconditionsOf(const Script &s)
{
    Preconditions p;
    const bool stream = s.configAtMs >= 0;
    const bool outage = s.silentFromMs >= 0;
    const Time frame = wireOf(s, streamFrameBytes(s));
    const Time gap = ms(s.streamEveryMs) - frame;
    const Time jitter = Time(qint64(2 * s.streamJitter * std::max(gap, Time::zero()).count()));
    // A link's adapter may leave a little space between characters: a gap holds a stop only
    // where it holds one at 11 bits a character.
    p.fillsLine = stream && gap - jitter < commandRoomOf(s);
    const bool deafToStop = p.fillsLine && s.twoWire;
    p.stopsHeard = !deafToStop;
    p.stopFrameFits = !(stream && s.twoWire && gap - jitter < commandRoomOf(s, int(Stop.size())));
    p.noLoss = !outage && !deafToStop;
    p.stopsInTime = !outage && !deafToStop;
    p.inside = s.twoWire;
    p.insideFromFrame = s.slowStreamFrames + 4;
    p.scope = stream && !outage;
    p.spoiledUnseen = stream && s.twoWire && !s.streamCrc;
    if (stream && !outage) {
        p.answered = gap - jitter - ms(s.adapterMs) >= roundTripOf(s);
    }
    return p;
}

// Where a drawn drive broke an invariant, one line each.
QStringList brokenInvariants(const Script &s, Bench &bench)
{
    const Preconditions p = preconditionsOf(s);
    QStringList broken;
    const auto at = [](Time t) { return QString::number(t.count() / 1000.0); };
    if (!bench.wrong.isEmpty() || !bench.wrongBefore.isEmpty())
        broken.append(QStringLiteral("wrong answers: ") + (bench.wrongBefore + bench.wrong).mid(0, 3).join(QStringLiteral(", ")));
    if (p.inside) {
        const Time from = bench.drive.streamFrameStarts.value(p.insideFromFrame, LinkEngine::Never);
        const Time checkedFrom = s.configAtMs >= 0 ? std::min(from, bench.drive.streamFrameStarts.value(0, LinkEngine::Never)) : -LinkEngine::Never;
        // An outage that swallows a stream frame leaves the stream quiet to the link, and a
        // long one loses the run: once the drive speaks again the link learns the pace afresh
        // from the frames after the outage, as at the start. It learns only from frames it
        // reads as they come: those sent between runs wait in the port and come at once with
        // the next run's first read, and each run learns anew from its start.
        Time resumed = LinkEngine::Never;
        Time resumedFrom = LinkEngine::Never;
        // A shorter outage swallows a frame where a slot of the drive's schedule (a period
        // apart from its first frame), less or more the most it strays, lies wholly within it.
        const auto swallowsFrame = [&] {
            if (s.silentForMs >= s.streamEveryMs)
                return true;
            if (bench.drive.streamFrameStarts.isEmpty())
                return false;
            const Time first = bench.drive.streamFrameStarts.first();
            const Time period = ms(s.streamEveryMs);
            const Time gap = std::max(period - wireOf(s, streamFrameBytes(s)), Time::zero());
            const Time stray = Time(qint64(s.streamJitter * gap.count()));
            const Time silentFrom = ms(s.silentFromMs);
            const Time silentTo = ms(s.silentFromMs + s.silentForMs);
            for (Time slot = first; slot - stray < silentTo; slot += period)
                if (slot - stray >= silentFrom && slot + stray < silentTo)
                    return true;
            return false;
        };
        if (s.configAtMs >= 0 && s.silentFromMs >= 0 && swallowsFrame()) {
            resumed = ms(s.silentFromMs + s.silentForMs);
            QList<Time> runFrom{Time::zero()};
            runFrom += bench.runStarts;
            const int learning = p.insideFromFrame - s.slowStreamFrames;
            int learnt = 0;
            int learningRun = -1;
            for (Time start : std::as_const(bench.drive.streamFrameStarts)) {
                if (start < resumed)
                    continue;
                int run = int(runFrom.size()) - 1;
                while (run > 0 && runFrom.at(run) > start)
                    --run;
                const bool live = run >= bench.runEnds.size() || bench.runEnds.at(run) > start;
                if (!live || run != learningRun) {
                    learnt = 0;
                    learningRun = live ? run : -1;
                    if (!live)
                        continue;
                }
                if (learnt++ == learning) {
                    resumedFrom = start;
                    break;
                }
            }
        }
        // Before the stream's first frame nothing on the line is the drive's but its replies.
        QStringList crowded = bench.crowdedFrames(-LinkEngine::Never);
        crowded.erase(std::remove_if(crowded.begin(), crowded.end(), [&](const QString &what) {
                          const double mine = what.section(QLatin1Char(' '), 2, 2).toDouble();
                          // A stream that fills two wires is stopped, if ever, only by frames
                          // squeezed between its own: the stop frame and the motor's stop. The
                          // runs it loses begin with the probe, as long as the stop frame, which
                          // finds no more room.
                          const bool stopFrame = what.startsWith(QLatin1String("S "));
                          const bool forcedStop = (!p.stopFrameFits && stopFrame)
                              || (!p.stopsHeard && (stopFrame || what.startsWith(QLatin1String("A202 "))
                                                    || what.startsWith(QLatin1String("P "))));
                          return forcedStop || (ms(mine) >= checkedFrom && ms(mine) < from) || (ms(mine) >= resumed && ms(mine) < resumedFrom);
                      }),
                      crowded.end());
        if (!crowded.isEmpty())
            broken.append(QStringLiteral("requests inside frames: ") + crowded.mid(0, 3).join(QStringLiteral("; ")));
    }
    if (p.scope) {
        // Every frame the drive sent whole before the scope stopped reaches it (the user's
        // Stop, or the link's end of a capture for a stop); the last may still wait, and so
        // may one an adapter still held when the scope stopped. One a frame of the link's ran
        // over on two wires reaches nobody whole: whether the link should have written there
        // is for the check of requests inside frames.
        const QList<QByteArray> &streamed = bench.drive.framesStreamed;
        QSet<QByteArray> runOver;
        for (const Drive::RunOver &frame : s.twoWire ? bench.drive.streamedRunOver() : QList<Drive::RunOver>())
            runOver.insert(frame.sent);
        const QSet<QByteArray> reached(bench.scopeFrames.begin(), bench.scopeFrames.end());
        const Time handOverTime = ms(s.adapterMs + Times.joinGapMs + 1);
        const Time scopeStopped = std::min({bench.captureEndedAt, s.stopAtMs >= 0 ? ms(s.stopAtMs) : LinkEngine::Never, ms(s.endMs)});
        QStringList lost;
        for (int i = 0; i + 1 < streamed.size(); ++i)
            if (bench.drive.streamedEnds.at(i) + handOverTime < scopeStopped
                && !reached.contains(streamed.at(i)) && !runOver.contains(streamed.at(i)))
                lost.append(QString::number(i));
        if (!lost.isEmpty())
            broken.append(QStringLiteral("stream frames lost: ") + lost.mid(0, 8).join(QLatin1Char(' ')));
    }
    // The scope gets only frames the drive sent whole, or, where nothing can show it, one
    // as the line spoiled it.
    QSet<QByteArray> spoiled;
    for (const Drive::RunOver &frame : p.spoiledUnseen ? bench.drive.streamedRunOver() : QList<Drive::RunOver>())
        spoiled.insert(frame.carried);
    const QSet<QByteArray> sentWhole(bench.drive.framesStreamed.begin(), bench.drive.framesStreamed.end());
    for (const QByteArray &frame : std::as_const(bench.scopeFrames))
        if (!sentWhole.contains(frame) && !spoiled.contains(frame)) {
            broken.append(QStringLiteral("a frame the drive never sent whole reached the scope"));
            break;
        }
    if (p.answered) {
        const Time from = bench.drive.streamFrameStarts.value(3, LinkEngine::Never);
        const Time bound = ms(4 * s.streamEveryMs);
        // A click goes before the windows' requests: one handed over within the bound of a
        // click, either side, may wait for the motor's commands.
        const auto nearClick = [&](Time handed) {
            return std::any_of(s.motions.begin(), s.motions.end(), [&](const QPair<double, quint16> &click) {
                return std::chrono::abs(ms(click.first) - handed) <= bound + ms(Times.motionMarginMs);
            });
        };
        for (const Bench::HandedOver &request : std::as_const(bench.handedOver)) {
            if (request.at < from || request.at + bound > ms(s.endMs) || nearClick(request.at))
                continue;
            const Time took = request.answered - request.at;
            if (took > bound) {
                broken.append(QStringLiteral("a request handed over at %1 ms waited %2 ms").arg(at(request.at), request.answered == LinkEngine::Never ? QStringLiteral("for ever") : at(took)));
                break;
            }
        }
    }
    if (p.noLoss && !bench.lossTimes.isEmpty())
        broken.append(QStringLiteral("lost at %1 ms").arg(at(bench.lossTimes.first())));
    // Motion: each word the drive reads follows a click for it within the bound, a start
    // always, a stop where the drive hears throughout; the drive ends at the last click's stop.
    const Time margin = ms(Times.motionMarginMs);
    // A word that switches on no input the drive held off is a stop; before the first
    // word read, only 0000 is.
    std::optional<quint16> held;
    for (const auto &[read, word] : std::as_const(bench.drive.words)) {
        const bool start = held ? (word & ~*held) != 0 : word != Off;
        held = word;
        int m = s.motions.size() - 1;
        while (m > 0 && (s.motions.at(m).second != word || ms(s.motions.at(m).first) > read))
            --m;
        // The bound runs from the end of the drive's frame on the line at the click, a reply
        // or a stream frame, for the link writes nothing into it; so too of one that begins
        // before a command written at the click, with its silences, could have left the line.
        // A command written at the click goes once the link's own frame on the line then has
        // left it. A reply that takes the gap after that frame takes the command's room: the
        // frames that begin before the command could have left after it count too, up to a
        // gap between stream frames (one that holds no command is the capture's to end).
        // The reply to the link's last frame before the click, begun after it, was due on the
        // line as well; and the link sees a reply end only once the adapter hands it over (a
        // stream frame's last bytes may come sooner, 62 at a time).
        const Time click = ms(s.motions.at(m).first);
        Time writable = click;
        Time lastOurs = -LinkEngine::Never;
        Time nextOurs = LinkEngine::Never;
        for (const OnLine &mine : std::as_const(bench.ours)) {
            if (mine.from <= click && mine.to > click)
                writable = std::max(writable, mine.to);
            if (mine.from <= click)
                lastOurs = std::max(lastOurs, mine.to);
            else
                nextOurs = std::min(nextOurs, mine.from);
        }
        const QList<OnLine> &sent = bench.drive.sent;
        const Time room = commandRoomOf(s);
        const auto isStream = [&](int f) { return sent.at(f).label == QLatin1String("stream"); };
        // The adapter hands the last bytes of a frame over at its next tick.
        const auto handedOver = [&](Time end) { return adapterTickFrom(s, end); };
        const auto seenEnd = [&](int f) { return isStream(f) ? sent.at(f).to : handedOver(sent.at(f).to); };
        // A frame cut short is kept on the line for the stream frame gap after its last byte:
        // the link cannot tell it from a frame the drive paused, which it must not write into.
        for (int f = 0; f < sent.size(); ++f) {
            const Time kept = handedOver(sent.at(f).to) + ms(Times.streamFrameGapMs);
            if (isStream(f) && sent.at(f).to - sent.at(f).from < wireOf(s, streamFrameBytes(s)) && sent.at(f).from <= click && kept > click)
                writable = std::max(writable, kept);
        }
        int blocking = -1;
        for (int f = 0; f < sent.size(); ++f)
            if (sent.at(f).from <= writable + room && sent.at(f).to > click)
                blocking = f;
        const auto pending = std::find_if(sent.begin(), sent.end(), [&](const OnLine &o) {
            return o.label != QLatin1String("stream") && o.from >= lastOurs && o.from < nextOurs;
        });
        if (pending != sent.end() && pending->from > click)
            blocking = std::max(blocking, int(pending - sent.begin()));
        for (bool moved = blocking >= 0; moved;) {
            moved = false;
            for (int f = blocking + 1; f < sent.size() && !moved; ++f)
                if (sent.at(f).from <= seenEnd(blocking) + room && (!isStream(f) || !isStream(blocking))) {
                    blocking = f;
                    moved = true;
                }
        }
        // Where a stop frame goes first on a line the stream fills (the capture ended for the
        // stop, or the scope was stopped before the click), the drive may send one frame more.
        const bool stopFrameFirst = bench.captureEndedAt != LinkEngine::Never || (p.fillsLine && s.stopAtMs >= 0 && ms(s.stopAtMs) <= click);
        Time bound = (blocking >= 0 ? sent.at(blocking).to : click) + margin;
        if (blocking >= 0 && stopFrameFirst)
            for (int f = blocking + 1; f < sent.size(); ++f)
                if (isStream(f)) {
                    bound += sent.at(f).to - sent.at(f).from;
                    break;
                }
        // In a capture's first frames no gap has shown yet: a stop may wait for the frame
        // that measures one, and go in the gap after it; where that frame shows none, the
        // capture ends after it, and the drive may begin one more before it hears the stop.
        QList<const OnLine *> frames;
        for (const OnLine &frame : sent)
            if (frame.label == QLatin1String("stream") && frames.size() < 3)
                frames.append(&frame);
        if (!start && frames.size() >= 2 && click >= frames.at(0)->from && click < frames.at(1)->from) {
            const bool oneMore = bench.captureEndedAt != LinkEngine::Never && frames.size() == 3;
            bound = std::max(bound, (oneMore ? frames.at(2)->to : frames.at(1)->to) + margin);
        }
        if (read > bound && (start || p.stopsInTime)) {
            broken.append(QStringLiteral("%1 %2 read at %3 ms, bound %4 ms")
                              .arg(start ? "start" : "stop").arg(word, 4, 16, QLatin1Char('0')).arg(at(read), at(bound)));
            break;
        }
    }
    if (!s.motions.isEmpty() && p.stopsHeard) {
        const Time lastClick = ms(s.motions.last().first);
        const bool heard = !bench.drive.words.isEmpty() && bench.drive.words.last().first >= lastClick
            && bench.drive.words.last().second == Off;
        if (!heard)
            broken.append(QStringLiteral("the drive does not end on the last Servo OFF"));
    }
    if (!bench.spins.isEmpty())
        broken.append(QStringLiteral("the engine spins at %1 ms").arg(at(bench.spins.first())));
    return broken;
}

QString described(const Script &s)
{
    QString line = s.baud == UsbBaudRate ? QStringLiteral("USB") : QStringLiteral("%1 %2").arg(s.baud).arg(s.twoWire ? "2-wire" : "4-wire");
    if (s.adapterMs > 0)
        line += QStringLiteral(", adapter %1 ms phase %2").arg(s.adapterMs).arg(s.adapterPhaseMs, 0, 'f', 2);
    line += QStringLiteral(", lag %1 ms, %2 registers, poll pause %3 ms").arg(s.lagMs, 0, 'f', 2).arg(s.registers).arg(s.pollPauseMs, 0, 'f', 1);
    if (s.configAtMs >= 0)
        line += QStringLiteral(", stream at %1 ms: %2 bytes every %3 ms, jitter %4%5%6%7%8%9")
                    .arg(s.configAtMs, 0, 'f', 1)
                    .arg(streamFrameBytes(s))
                    .arg(s.streamEveryMs, 0, 'f', 2)
                    .arg(s.streamJitter, 0, 'f', 2)
                    .arg(s.streamCrc ? "" : ", no checksum")
                    .arg(s.slowStreamFrames > 0 ? QStringLiteral(", %1 slow first frames").arg(s.slowStreamFrames) : QString())
                    .arg(s.samplesHoldHeads ? ", heads in samples" : "")
                    .arg(s.cutShortFrame >= 0 ? QStringLiteral(", frame %1 cut short").arg(s.cutShortFrame) : QString())
                    .arg(s.stopAtMs >= 0 ? QStringLiteral(", Stop at %1 ms").arg(s.stopAtMs, 0, 'f', 1) : QString());
    if (s.headsInData)
        line += QStringLiteral(", heads in replies");
    if (s.silentFromMs >= 0)
        line += QStringLiteral(", silent %1-%2 ms").arg(s.silentFromMs, 0, 'f', 1).arg(s.silentFromMs + s.silentForMs, 0, 'f', 1);
    QStringList clicks;
    for (const auto &[t, word] : s.motions)
        clicks.append(QStringLiteral("%1@%2").arg(word, 4, 16, QLatin1Char('0')).arg(t, 0, 'f', 1));
    if (!clicks.isEmpty())
        line += QStringLiteral(", clicks ") + clicks.join(QLatin1Char(' '));
    return line;
}

// The fixed set CI runs, sized to stay within a minute in the sanitized build.
constexpr quint32 FixedSetFrom = 1;
constexpr int FixedSetSize = 600;

// Every seed that once broke an invariant runs as a row of its own. Those the link does not
// meet yet say what they break; the fixed set leaves them to this table, where one that
// passes shows as an unexpected pass until its mark goes. A row added since each drive's
// jitter swings in a sequence of its own says so (`Swing::Drawn`).
struct FailedSeed
{
    quint32 seed;
    const char *openFault; // nullptr once mended
    Swing swing = Swing::Shared; // rows kept from before the sequence was drawn swing as then
};
const FailedSeed FailedSeeds[] = {
    {4, nullptr},   // motion echoes taken for the Monitor's answers (the bench's own fault)
    {19, nullptr},  // a stop under a stream that fills the line never ended the capture
    {30, nullptr},  // a stop waited for a gap the pace promised but never gave
    {57, nullptr},  // a start written at its bound, read by the drive after it
    {68, nullptr},  // a stop in a capture's first frames, past the first gap measured
    {103, nullptr}, // a stop clicked before Run waited behind the configuration
    {145, nullptr}, // a stop replacing a start on the line met the start's reply
    {9, nullptr},   // a stop parked behind a reply that had come waited for its next copy
    {704, nullptr}, // clicks during an outage (the bench gave them at the next run)
    {8760, nullptr},  // a stop written while a configuration waited was never given up: the link slept
    // A stop's wait for a capture's first gap ended with room: the engine spun (mended).
    // A frame after slow first frames without a checksum never reached the scope (mended
    // with the stop that no longer waits a frame for a gap the link cannot see in time).
    {2726, nullptr},
    {9007, nullptr},  // a start's bound grew by the frame a capture's end leaves room for
    {9349, nullptr},  // a start's bound grew by a frame only the pace put on the line
    {455, nullptr},   // a stop in a capture's first frames waited a frame past the head that showed no gap
    {940, nullptr},   // the same, behind a 10 ms adapter
    // Servo OFF queued behind an older stop instead of replacing it (mended).
    {3270, nullptr},  // a stop waited two frames for gaps the pace promised behind a 9 ms adapter, and was late
    {1501, nullptr},  // a frame begun before the drive could hear the stop frame asked for another
    // A stop lost in a frame on two wires waited for an answer that never came (mended: the
    // drive ends on Servo OFF).
    {13075, nullptr}, // the motor's stop written into a slow first frame's head on two wires, before its bytes came
    {1718, nullptr},  // a stop frame forced on a full line waited out the frame beginning where the last ended
    {38384, nullptr}, // a stop that replaced a start waited for its reply long after it had come
    // A start's bound counted from a frame's end reckoned from reads an adapter held back.
    {50040, nullptr},
    {50588, nullptr},
    {59537, nullptr},
    // The pace fitted over nine frames (mended: over thirteen). A jittering drive's next
    // frame placed late, for the grid took part of the stray for its period:
    {331, nullptr},
    {495, nullptr},
    {570, nullptr},
    // ...and requests waiting longer than four periods where the gaps held them.
    {242, nullptr},
    {316, nullptr},
    // A jittering drive's frame that missed a fit over its first frames taught no stray.
    {49, nullptr},
    // Frames garbled by the link's own writes kept the stream running on a pace learnt long
    // before: the time a frame due counted as not shown was taken from the pace's stale slot,
    // so the link planned no room, and found it when woken for something else, just as the
    // drive began a frame.
    {2915, nullptr},
    {4394, nullptr},
    {1612, nullptr},  // ...the probe written so, again and again, until the run was lost
    {10752, nullptr},
    // A first frame a frame of the link's spoiled on two wires reached the scope; one kept
    // from it taught the pace no longer.
    {1889, nullptr},
    {16284, nullptr},
    // A frame that ended in its CRC, before the CRC was learnt, was dropped for the bytes
    // after it, which the link's own frame had spoiled on two wires.
    {97015, nullptr},
    // A frame an adapter held over the user's Stop counted as lost (the bench's own fault).
    {9474, nullptr},
    // A slow first frame counted as ended a frame's wire time after its start, though its
    // last byte came as the capture ended (the bench's own fault).
    {774, nullptr},
    {43910, nullptr}, // a start's copy, after the first met a frame, read by the drive past its bound
    {516, nullptr}, // the first frame, spoiled on two wires by the motor's command, reached the scope
    {85322, nullptr}, // a probe after an outage went into a frame: frames the run's first read brought, with no earliest bound, passed for a pace
    {6070, nullptr},  // a start between a capture's first two frames was void as if one frame filled the line, and the stop behind it late
    {683, nullptr},   // a stop frame lost in a frame lost the link, though the drive answered frames after it
    // After an outage the new run's probe answers were taken for the outage's own probe
    // frames: the run was lost again and again, and the drive never heard the last Servo OFF.
    {32164, nullptr},
    // Over "USB" replies held behind a slow stream frame counted as unanswered copies, pass
    // after pass, until the link was lost.
    {19476, nullptr},
    // A frame spoiled under a frame of the link's reached the scope: the CRC was not trusted
    // yet, and the frame before it had been spoiled too.
    {51238, nullptr},
    // Stream frames the link could not take (spoiled under its own frames on two wires, or
    // cut short) counted as a stream fallen silent: the link was lost though the drive
    // answered.
    {25947, nullptr},
    {40236, nullptr},
    // A stop after the first frame of a capture on four wires waited two frames' time: the
    // frame whose last byte was due counted as arriving until the next byte came.
    {7812, nullptr},
    {837, nullptr},   // a stop that replaced a start forgot the reply due to the request the start went before
    {1237, nullptr},  // a stop written as a reply a stream frame had held back came out after it
    {21253, nullptr}, // a stop written while the configuration's answer was due ran into the first frame
    {3985, nullptr},  // ...and one that waited for that answer then waited for a gap it could not see
    {19890, nullptr}, // a stop clicked in the capture's first frame ended the capture at once
    // A stop after the capture ended for it waited for the stream to fall quiet: the frame
    // the capture's end made a stray one never taught the pace, so its next slot stayed unknown.
    {28570, nullptr},
    {13953, nullptr}, // ...and a stop frame forced where a stray frame counted twice had unlearnt the pace
    {95, nullptr},  // the motor's stop written as the configuration's first frame began
    {358, nullptr}, // a stop frame forced where a frame ended, before the silence after its last bytes
    {499, nullptr}, // a stop of the motor read after its bound (a frame's end unseen without bytes)
    // Requests waited many periods on a steady stream: slow first frames were reckoned to
    // begin a head's time before the read that completed their head, and the frame a slow
    // one held up taught the pace a stray that stayed for the run.
    {39134, nullptr},
    {851, nullptr},
    // After the user's Stop the stream's frames read whole were stray ones that taught the
    // pace nothing and left the line a join gap's silence: the stop frame found no room for a
    // pass, and requests waited behind it past four periods (two wires and four)...
    {62359, nullptr},
    {48422, nullptr},
    {39519, nullptr},
    {78121, nullptr},
    {26173, nullptr}, // ...and a stop frame written into a frame the stale pace did not foresee
    // A stop frame forced into a stream frame a pass after the scope stopped: the stray
    // frame after the last one held for what follows it began as a reply ended, and its
    // window, reaching back to the reply, was taken to miss its slot, so the pace was let go
    // and the line taken for full.
    {25694, nullptr},
    {3389, nullptr}, // ...and the same on a jittered stream
    // A stop of the motor read late: the frame held whole for what follows it when the capture
    // ended for the stop was cut as a stray one, and its bytes, though the line had seen the
    // frame, marked one as missed.
    {14265, nullptr},
    // A stop frame forced inside a stream frame after the scope stopped: a frame cut short,
    // kept for its rest when the stream stopped being asked for, counted the next frame's
    // bytes as its own, and its end taught the pace a frame as long as the period.
    {20301, nullptr},
    {90295, nullptr},
    {94315, nullptr},
    // The last bytes of a stray frame, carried uncut while they might begin a head, left its
    // count open: the frame stayed kept after its end, stop frames went by its stale start
    // into the next frame, and requests waited a stream frame gap after it.
    {2668, nullptr},
    {12423, nullptr},
    {72658, nullptr},
    // A stop frame forced inside a stray frame on a steady stream: the frame kept since before
    // the scope stopped had been cut short, and the next frame, counted from its own head,
    // stayed kept by the cut frame's start, so it was given up long before its end.
    {88998, nullptr},
    {96526, nullptr},
    // A request waited: a frame that missed the window of a fit over the first few frames by
    // the fit's error in the period taught the pace a stray wider than the drive's, and the
    // next frame's window covered more than a period.
    {8935, nullptr},
    // A stop of the motor read late: a frame spoiled on two wires was kept until it would be
    // given up, and the reply it held back was awaited until then, one to the poll the stop
    // went before...
    {4992, nullptr},
    {4795, nullptr}, // ...and to the stop itself, written again only then
    // A stop clicked while the link's configuration was on the line, read after the capture's
    // first frame: the bound took the command as written at the click, though the line was
    // the link's own until later, and the frame began before a command then could have left
    // it (the bench's own fault).
    {3554, nullptr},
    {12290, nullptr},
    // A stop clicked in a stream frame whose following gap the drive's reply to an earlier
    // command took: the bound ended with that reply, though the next gap the command fits
    // is after the frame after it, and a capture ended there lets the drive send one stream
    // frame more, not the reply (the bench's own fault).
    {53211, nullptr},
    {66503, nullptr},
    // On four wires requests waited for gaps the windows of a jittered pace never left, though
    // the drive had answered a poll written as one of its frames began: it hears while it sends.
    {12612, nullptr},
    {53738, nullptr},
    {79040, nullptr}, // ...and the motor's stop waited so, read after its bound
    {84449, nullptr},
    // A stop frame at the start of a run after an outage counted as written into a frame of a
    // pace the link could know: the run during the outage was lost before the drive spoke
    // again, and the frames sent meanwhile came at once with the next run's first read (the
    // bench's own fault).
    {28762, nullptr},
    {4471, nullptr},
    // A stray stream met again after an outage never showed a pace: each frame's own bytes,
    // thrown away as its count took them, were taken for bytes that are no frame, so the pace
    // was let go at every frame, and the stop frame went where no frame was thought due.
    {1968, nullptr},
    {13803, nullptr}, // ...and the drive never heard the last Servo OFF
    // A stop frame forced on a line the stream might fill went as the frame on the line ended,
    // without the silence after it, though the schedule put the next frame after both.
    {90731, nullptr},
    // A stop frame written inside a frame after the user's Stop on a steady stream: the
    // first two frames' starts, read late by different parts of an adapter's receive buffer,
    // pinned the period of a full pace; a frame twelve slots later missed its window by that
    // error and was kept as the drive's stray for the run, and the next window held no gap.
    {48221, nullptr},
    {26970, nullptr}, // ...and a request waited on a jittering stream, its stray judged before frames after it placed it
    // A stop frame forced into a gap of a paced stream went where a frame due would end had
    // it begun at the start of its slot; begun later in the slot, it was still on the line.
    {6478, nullptr},
    {9240, nullptr},
    {81106, nullptr},
    // A request waited behind the user's Stop: the last bytes of a stray frame counted out
    // over several reads were taken for bytes an adapter might still add to, and the stop
    // frame waited a join gap's silence past the gap the stream left (two wires and four).
    {48487, nullptr},
    {1727, nullptr},
    {337, nullptr}, // ...and a stop frame forced there went into the next stream frame
    // On a steady stream without a checksum a frame held whole for what follows it, cut only
    // with a later read, was reckoned to end at that read: its window missed its start, the
    // pace was fitted wide, and requests waited (or went into a frame).
    {50368, nullptr},
    {96667, nullptr},
    {44522, nullptr},
    // Requests went into stream frames on a steady stream without a checksum: while a frame
    // read whole was held for what follows it, the stream counted as quiet from the frame
    // before, and the link wrote where the next was due...
    {11756, nullptr},
    {34067, nullptr},
    {55508, nullptr},
    {86572, nullptr}, // ...and two stream frames never reached the scope
    // Requests waited many periods on a steady stream without a checksum whose frames each
    // came whole in one read: held for what follows it, a frame taught the pace only when it
    // was cut, a join gap later, and meanwhile the frame due seemed not to have shown.
    {95223, nullptr},
    {65756, nullptr},
    {3398, nullptr},
    // Requests waited many periods after slow first frames on a steady stream: a slow frame
    // seen arriving and cut whole with the next one's head held the drive up, but the next
    // frame taught the pace as if a period after it, and the fit took the drive for jittered.
    {12684, nullptr},
    {2275, nullptr},
    // A stop frame forced inside a jittering stream's frame after the user's Stop: the pace,
    // fitted over few frames behind an adapter, spread the next frame over more than a gap,
    // and the stop went where the frame due would have ended had it begun at the start of its
    // slot, though it had not shown yet.
    {202, nullptr},
    {337, nullptr},
    {33803, nullptr},
    {35302, nullptr},
    // Requests waited for ever on a steady stream after a frame cut short: its bytes, dropped
    // at the front once the next head came, taught the pace a start pinned by the read that
    // brought them, though they had stopped coming well before it, and the fit took the drive
    // for jittered wider than its period.
    {69354, nullptr},
    {19834, nullptr},
    // A request written inside a frame of a jittered stream on two wires: the window of a fit
    // over three to eight frames held less of the drive's stray than it has, and the next
    // frame began before it.
    {7092, nullptr},
    {4388, nullptr},
    {6033, nullptr},
    {73927, nullptr},
    // A stop of the motor's read late: the gap after a frame held whole for what follows it
    // was counted from the read that brought its last bytes, not from where they bound its
    // end, and held no stop until the frame after.
    {40753, nullptr, Swing::Drawn},
    {56497, nullptr, Swing::Drawn},
    {60543, nullptr, Swing::Drawn},
    {72524, nullptr, Swing::Drawn},
    // Requests waited for many periods on a jittered stream: a frame that missed the window
    // of the first three frames by their period's error widened every window by as much until
    // a full pace held it, and the gaps no longer held a request.
    {445, nullptr, Swing::Drawn},
    {14361, nullptr, Swing::Drawn},
    {55778, nullptr, Swing::Drawn},
    // A request answered in a run after the one where its only copy met a stream frame showed
    // the two-wire line as hearing while it sends: requests went inside the frames after.
    {1001, nullptr, Swing::Drawn},
    {71180, nullptr, Swing::Drawn},
    // Requests written inside frames of a jittered stream on two wires: over two frames the
    // guarded window showed none of the drive's stray, and a frame due was given up at the
    // window as shown, though a fit over few frames places it no closer than it guards.
    {215, nullptr},
    {104, nullptr, Swing::Drawn},
    {570, nullptr, Swing::Drawn},
    {10092, nullptr, Swing::Drawn},
    {11100, nullptr, Swing::Drawn},
    // ...and a frame that came later than the guarded window was given up an eighth of a
    // period after it, as a request began.
    {18227, nullptr, Swing::Drawn},
    {72094, nullptr, Swing::Drawn},
    {81579, nullptr, Swing::Drawn},
    // ...and the stream counted as quiet a period after its last frame, before the guarded
    // window of the frame due had passed: a request went as that frame began.
    {11995, nullptr, Swing::Drawn},
    {18260, nullptr, Swing::Drawn},
    {64679, nullptr, Swing::Drawn},
    // A frame four slots in, over a fit of two windows whose period a stray of a quarter of the
    // gap put 50 ms short: the guard over few frames took no more than a quarter of the gap.
    {49, nullptr, Swing::Drawn},
    {13925, nullptr, Swing::Drawn},
    {18729, nullptr, Swing::Drawn},
    {22202, nullptr, Swing::Drawn},
    // A stop of the motor's yielded the gap that held it to the scope's stop frame due then,
    // and went a frame later.
    {10896, nullptr, Swing::Drawn},
    {62868, nullptr, Swing::Drawn},
    {68488, nullptr, Swing::Drawn},
    {81315, nullptr, Swing::Drawn},
    // A stop frame forced where the stream may fill the line went at the latest end the pace
    // gave the frame on the line, not where its bytes ended it: it ran into the next frame,
    // unheard, and requests went into frames the link took for stopped.
    {2140, nullptr, Swing::Drawn},
    {10926, nullptr, Swing::Drawn},
    {13940, nullptr, Swing::Drawn},
    {29396, nullptr, Swing::Drawn},
    {63869, nullptr, Swing::Drawn},
    {80317, nullptr, Swing::Drawn},
    {89128, nullptr, Swing::Drawn},
    {92300, nullptr, Swing::Drawn},
    // A stop of the motor's waited for a gap the windows as shown covered, over a fit of a
    // drive straying by a fifth of its gap or more, though the fit's narrowest gap held it
    // right after the frame that had shown.
    {8090, nullptr, Swing::Drawn},
    {26070, nullptr, Swing::Drawn},
    {45410, nullptr, Swing::Drawn},
    {65506, nullptr, Swing::Drawn},
    // The reply to a poll a stream frame held back was taken as no longer due: a frame held
    // whole, told of after the poll was written though it ended before, had taken the one
    // push a reply's wait gets. The stop frame went into the reply.
    {78085, nullptr, Swing::Drawn},
    // A stop frame that met a frame's head on two wires went unheard, its bytes came as no
    // frame, and the link took the stream for stopped: requests went into the frames after it.
    {7564, nullptr, Swing::Drawn},
    {18158, nullptr, Swing::Drawn},
    {38931, nullptr, Swing::Drawn},
    {45900, nullptr, Swing::Drawn},
    {45977, nullptr, Swing::Drawn},
    {79133, nullptr, Swing::Drawn},
};

// Whether the fixed set leaves the drawn drive of `seed` to the table.
bool openFault(quint32 seed)
{
    return std::any_of(std::begin(FailedSeeds), std::end(FailedSeeds),
                       [seed](const FailedSeed &f) { return f.seed == seed && f.openFault && f.swing == Swing::Drawn; });
}

} // namespace

Q_DECLARE_METATYPE(Script)
Q_DECLARE_METATYPE(Preconditions)

class tst_GeneratedDrives : public QObject
{
    Q_OBJECT

private slots:
    void preconditions_data();
    void preconditions();
    void failedOnce_data();
    void failedOnce();
    void drawnDrives();

private:
    static bool holds(quint32 seed, QString *why, Swing swing = Swing::Drawn);
};

bool tst_GeneratedDrives::holds(quint32 seed, QString *why, Swing swing)
{
    const Script s = drawnDrive(seed, swing);
    Bench bench(s);
    bench.run();
    const QStringList broken = brokenInvariants(s, bench);
    if (!broken.isEmpty())
        *why = QStringLiteral("seed %1 (%2):\n   %3").arg(seed).arg(described(s), broken.join(QStringLiteral("\n   ")));
    return broken.isEmpty();
}

void tst_GeneratedDrives::preconditions_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<Preconditions>("expected");

    const auto stream = [](int baud, double everyMs) {
        Script s;
        s.baud = baud;
        s.configAtMs = 100;
        s.samples = 4; // 4 + 2 + 4 * 10 = 46 bytes: 4 ms at 115200, 47.9 ms at 9600
        s.streamEveryMs = everyMs;
        return s;
    };
    const auto expect = [](bool inside, bool scope, bool answered, bool calm, bool heard = true, bool stopFrameFits = true,
                           bool fillsLine = false) {
        Preconditions p;
        p.stopFrameFits = stopFrameFits;
        p.fillsLine = fillsLine;
        p.inside = inside;
        p.scope = scope;
        p.answered = answered;
        p.noLoss = calm;
        p.stopsInTime = calm;
        p.stopsHeard = heard;
        return p;
    };
    Script s = stream(115200, 20);
    QTest::newRow("4-wire: frames may overlap requests") << s << expect(false, true, true, true);
    s.twoWire = true;
    QTest::newRow("2-wire") << s << expect(true, true, true, true);
    s = stream(9600, 60);
    // 12 ms of gap, which holds no command (9.2 ms and two silences of 4 ms); the round trip:
    // 8 + 7 bytes, three silences of 4 ms, 2 ms lag = 29.6 ms.
    QTest::newRow("9600, a gap thinner than a round trip") << s << expect(false, true, false, true, true, true, true);
    s.streamEveryMs = 80;
    QTest::newRow("9600, a gap that holds one") << s << expect(false, true, true, true);
    s.adapterMs = 4;
    QTest::newRow("...less an adapter's tick") << s << expect(false, true, false, true);
    s.adapterMs = 0;
    s.streamJitter = 0.1;
    QTest::newRow("...less twice the jitter") << s << expect(false, true, false, true);
    s.streamJitter = 0;
    s.streamEveryMs = 48;
    QTest::newRow("9600, a stream that fills four wires") << s << expect(false, true, false, true, true, true, true);
    s.twoWire = true;
    QTest::newRow("...or two: nothing stops it") << s << expect(true, true, false, false, false, false, true);
    // 22 ms of gap: the scope's stop frame, 12 characters of up to 11 bits (13.75 ms), with its
    // two silences of 4 ms.
    s.streamEveryMs = 70;
    QTest::newRow("...a gap that holds the stop frame but not a request") << s << expect(true, true, false, true);
    // 18 ms of gap: a stop of 8 characters (9.2 ms) with its two silences, but not the stop frame.
    s.streamEveryMs = 66;
    QTest::newRow("...a gap that holds a stop but not a request") << s << expect(true, true, false, true, true, false);
    s.streamEveryMs = 65;
    QTest::newRow("...one that holds it only at 10 bits a character") << s << expect(true, true, false, false, false, false, true);
    s = stream(UsbBaudRate, 10);
    QTest::newRow("USB") << s << expect(false, true, true, true);
    s.silentFromMs = 500;
    s.silentForMs = 100;
    QTest::newRow("an outage") << s << expect(false, false, false, false);
    s = Script();
    QTest::newRow("no stream") << s << expect(false, false, false, true);
}

void tst_GeneratedDrives::preconditions()
{
    QFETCH(Script, script);
    QFETCH(Preconditions, expected);
    const Preconditions p = preconditionsOf(script);
    QCOMPARE(p.inside, expected.inside);
    QCOMPARE(p.scope, expected.scope);
    QCOMPARE(p.answered, expected.answered);
    QCOMPARE(p.noLoss, expected.noLoss);
    QCOMPARE(p.stopsInTime, expected.stopsInTime);
    QCOMPARE(p.stopsHeard, expected.stopsHeard);
    QCOMPARE(p.stopFrameFits, expected.stopFrameFits);
    QCOMPARE(p.fillsLine, expected.fillsLine);
}

void tst_GeneratedDrives::failedOnce_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<QString>("openFault");
    QTest::addColumn<bool>("sharedSwing");
    for (const FailedSeed &failed : FailedSeeds) {
        const bool shared = failed.swing == Swing::Shared;
        QTest::newRow(qPrintable(QString::number(failed.seed) + (shared ? QString() : QStringLiteral(" own swing"))))
            << failed.seed << QString::fromLatin1(failed.openFault) << shared;
    }
}

void tst_GeneratedDrives::failedOnce()
{
    QFETCH(quint32, seed);
    QFETCH(QString, openFault);
    QFETCH(bool, sharedSwing);
    QString why;
    const bool held = holds(seed, &why, sharedSwing ? Swing::Shared : Swing::Drawn);
    if (!openFault.isEmpty())
        QEXPECT_FAIL("", qPrintable(openFault), Continue);
    QVERIFY2(held, qPrintable(why));
}

void tst_GeneratedDrives::drawnDrives()
{
    const bool longMode = qEnvironmentVariableIsSet("GENERATED_DRIVES");
    const int count = longMode ? qEnvironmentVariableIntValue("GENERATED_DRIVES") : FixedSetSize;
    const quint32 from = qEnvironmentVariableIsSet("GENERATED_FROM") ? quint32(qEnvironmentVariable("GENERATED_FROM").toULong()) : FixedSetFrom;
    QStringList failures;
    QMap<QString, int> exempt;
    for (int i = 0; i < count; ++i) {
        const quint32 seed = from + quint32(i);
        if (!longMode && openFault(seed))
            continue;
        const Preconditions p = preconditionsOf(drawnDrive(seed));
        exempt[QStringLiteral("inside a frame")] += !p.inside;
        exempt[QStringLiteral("every frame to the scope")] += !p.scope;
        exempt[QStringLiteral("answered within periods")] += !p.answered;
        exempt[QStringLiteral("no loss")] += !p.noLoss;
        exempt[QStringLiteral("stops within the bound")] += !p.stopsInTime;
        exempt[QStringLiteral("ends on Servo OFF")] += !p.stopsHeard;
        exempt[QStringLiteral("stop frame in a gap")] += !p.stopFrameFits;
        exempt[QStringLiteral("spoiled frames unseen")] += p.spoiledUnseen;
        if (longMode && qEnvironmentVariableIsSet("GENERATED_SHOW"))
            qInfo("seed %u: %s", seed, qPrintable(described(drawnDrive(seed))));
        QString why;
        if (!holds(seed, &why)) {
            failures.append(why);
            if (longMode)
                qInfo("%s", qPrintable(why));
        }
    }
    if (longMode) {
        qInfo("%d drives from seed %u, %d broke an invariant", count, from, int(failures.size()));
        for (auto it = exempt.cbegin(); it != exempt.cend(); ++it)
            qInfo("  %-26s exempts %5.1f %%", qPrintable(it.key()), 100.0 * it.value() / count);
    }
    QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("%1 of %2 drives broke an invariant:\n%3")
                                                .arg(failures.size()).arg(count).arg(failures.mid(0, 10).join(QLatin1Char('\n')))));
}

QTEST_GUILESS_MAIN(tst_GeneratedDrives)
#include "tst_generateddrives.moc"
