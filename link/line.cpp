#include "line.h"

#include "linktimes.h"
#include "receivedbytes.h"

#include <algorithm>

namespace {

// Modbus RTU's silence between frames: 3.5 characters of 11 bits, and a fixed 1.75 ms
// above 19200 baud.
constexpr int FixedGapAboveBaud = 19200;
constexpr qint64 FixedInterFrameGapUs = 1750;
constexpr int BitsPerCharacter = 11;
constexpr int BitsPer8N1Character = 10;
// The stream's gaps looked through for one that holds a forced stop frame.
constexpr int GapsLookedAhead = 4;
// The shortest frame the link writes between stream frames: a read or a write of one register.
constexpr int ShortestRequestBytes = 8;

using Time = Line::Time;

} // namespace

Line::Time Line::later(Time a, Time b)
{
    if (a == Never || b == Never)
        return Never;
    if (b > Time::zero() && a > Time::max() - b)
        return Never;
    if (b < Time::zero() && a < Time::min() - b)
        return -Never;
    return a + b;
}

void Line::restart(int baudRate, Time joinGapTime)
{
    *this = Line();
    baud = baudRate;
    shared = baudRate != UsbBaudRate;
    joinGap = joinGapTime;
    schedule.keepRoom(requestRoom());
}

Line::Time Line::characters(int bytes, int bitsEach, bool roundedUp) const
{
    if (!shared)
        return Time::zero();
    const qint64 bitTimes = qint64(bytes) * bitsEach * 1000000;
    return Time((bitTimes + (roundedUp ? baud - 1 : 0)) / baud);
}

Line::Time Line::onLine(int bytes) const
{
    return characters(bytes, BitsPerCharacter, true);
}

Line::Time Line::onWire(int bytes) const
{
    return characters(bytes, BitsPer8N1Character, false);
}

// A frame's end reckoned from bytes still to come is never put before it.
Line::Time Line::onWireRoundedUp(int bytes) const
{
    return characters(bytes, BitsPer8N1Character, true);
}

Line::Time Line::interFrameGap() const
{
    if (!shared)
        return Time::zero();
    if (baud > FixedGapAboveBaud)
        return Time(FixedInterFrameGapUs);
    return Time(qint64((3.5 * BitsPerCharacter * 1000000 + baud - 1) / baud));
}

Line::Time Line::written(int bytes, Time now)
{
    ownLineEnd = now + onLine(bytes);
    return ownLineEnd;
}

// The drive's bytes as they come; where a stream frame begins is the cut's to say
// (cutMade), so bytes of a reply, whole or still being joined, are never a head.
void Line::received(int bytes, Time now)
{
    if (bytes <= 0)
        return;
    streamQuietBy(now);
    if (shared)
        frameEndedBy(now);
    lastBytes = now;
    wholeFrameEnd = -Never;
    heldWholeEnd = -Never;
}

// The frame arriving at the front of what is carried is learnt once, while a stream is
// expected; every head the cut found where none is expected counts at once (the receiver
// tells of each stray frame it begins to count, between cutBegun and cutMade).
void Line::cutBegun(const CutResult &result, const QByteArray &uncut, const QByteArray &left)
{
    // A frame learnt arriving at the front has taught the pace from its head already.
    cutFromLearntFront = frame.atFront;
    // A frame learnt at the front that has ended, cut as no frame the link wants (the stream
    // stopped being asked for while it waited there for what follows it), is a frame the line
    // has seen: its bytes are dropped, but no frame of the stream was missed there.
    seenFrameBytes = frame.atFront && !arriving && !result.pieces.isEmpty()
            && result.pieces.first().kind == ReceivedPiece::StrayHead
        ? frame.length
        : 0;
    const bool learntFrameCut = frame.atFront && uncut.size() > left.size() && !result.pieces.isEmpty()
        && result.pieces.first().kind == ReceivedPiece::StreamFrame;
    if (learntFrameCut && arriving)
        boundFrameEnd(int(result.pieces.first().bytes.size()), 0);
    // Bytes dropped at the front short of its length were a frame cut short: they stopped
    // coming, so the read that brought its head does not pin its start.
    const bool frontShort = !result.pieces.isEmpty() && result.pieces.first().kind == ReceivedPiece::Dropped
        && result.pieces.first().bytes.size() < frame.length;
    if (uncut.size() > left.size())
        frontCutOff(learntFrameCut, !frontShort);
    // The last bytes ended the frame learnt arriving, whose end its bytes have bounded
    // closer than the read that brought them: the line fell silent there.
    if (learntFrameCut && result.pieces.size() == 1 && left.isEmpty())
        wholeFrameEnd = std::min(frame.endDue, lastBytes);
    wholeStrays.clear();
    strayBytes.clear();
}

// A stray stream is cut byte by byte, and the receiver counts its frames by their length:
// each one it begins is on the line. Bytes counted to a stray frame of the link's stream that
// teaches the pace (seen arriving, or counted out whole once the pace has seen frames) are
// that frame's: no frame of the stream was missed there.
void Line::strayFrameBegun(int at, const QByteArray &fromHead, bool restarted)
{
    const int length = streamHead(fromHead, at, true, restarted);
    const bool whole = shared && length > 0 && length <= fromHead.size() && !(at == 0 && cutFromLearntFront);
    if (whole)
        wholeStrays.append(at);
    strayCountFollowed = shared && judgedHeads.contains(at) && length > 0 && (length > fromHead.size() || (whole && schedule.seen()));
}

void Line::strayBytesCounted(int at, int bytes)
{
    if (strayCountFollowed)
        strayBytes.insert(at, bytes);
}

bool Line::strayFrameRestarts(const QByteArray &fromHead) const
{
    return arriving && streamHeadLength(fromHead) == frame.length;
}

bool Line::cutMade(const CutResult &result, const QByteArray &uncut, const QByteArray &left, bool streamExpected)
{
    judgedHeads.clear();
    held = HeldFrame();
    // Only bytes past every stray frame's count that follows the stream are no frame the line
    // knows; those counted still say the stream runs on, as bytes that are no frame do.
    bool unknown = false;
    int at = 0;
    for (const ReceivedPiece &piece : result.pieces) {
        const int known = std::max<int>(seenFrameBytes - at, strayBytes.value(at));
        if (piece.kind == ReceivedPiece::Dropped && piece.request < 0) {
            unknown = unknown || piece.bytes.size() > known;
            if (strayBytes.value(at) > 0)
                unknownBytesAt = std::max(unknownBytesAt, lastBytes);
        }
        at += piece.bytes.size();
    }
    // The stray frame arriving is bounded by its reads as a frame asked for is.
    const int strayBytesLeft = front ? front->strayLeft() : 0;
    if (strayBytesLeft > 0 && arriving && !frame.atFront)
        boundFrameEnd(frame.length, strayBytesLeft);
    if (streamExpected && result.streamIncomplete && !frame.atFront && streamHeadLength(left) > 0) {
        // A frame held whole for what follows it was never seen arriving: the start
        // reckoned for the frame before is not its own. It teaches the pace once the frames
        // cut before it have (heldFrameSeen), from the reads that brought it.
        const int at = int(uncut.size() - left.size());
        const int length = streamHead(left, at);
        frame.atFront = length > left.size() && shared;
        if (shared && front && length == left.size()) {
            held.latest = front->latestStart(at, length, lastBytes);
            held.took = onWire(length);
            held.earliest = front->earliestStart(at);
            if (held.earliest != -Never && held.latest >= layoutStart)
                held.earliest = std::max(held.earliest, layoutStart);
            held.read = front->readAt(at, lastBytes);
        }
    } else if (frame.atFront && arriving) {
        const int length = streamHeadLength(left);
        if (length >= left.size())
            boundFrameEnd(length, length - int(left.size()));
        // Its last byte came, and nothing after it: the line fell silent where its bytes
        // bound its end, though it waits whole for what follows it.
        if (length == left.size())
            heldWholeEnd = std::min(frame.endDue, lastBytes);
    }
    return unknown;
}

void Line::heldFrameSeen()
{
    if (held.latest == -Never)
        return;
    frameSeen(held.latest, held.took, held.earliest, held.read);
    held = HeldFrame();
}

Receiver::LineHooks Line::hooks()
{
    Receiver::LineHooks hooks;
    hooks.frameArriving = [this] { return frameArriving(); };
    hooks.streamSending = [this](Time now) { return streamSending(now); };
    hooks.strayFrameKnown = [this](int at) { return strayFrameKnown(at); };
    hooks.strayFrameBegun = [this](int at, const QByteArray &fromHead, bool restarted) { strayFrameBegun(at, fromHead, restarted); };
    hooks.strayBytesCounted = [this](int at, int bytes) { strayBytesCounted(at, bytes); };
    hooks.strayFrameRestarts = [this](const QByteArray &fromHead) { return strayFrameRestarts(fromHead); };
    hooks.frontDropped = [this] { frontDropped(); };
    hooks.frameGivenUp = [this] { frameGivenUp(); };
    return hooks;
}

bool Line::strayFrameKnown(int first) const
{
    return wholeStrays.contains(first) && pace().seen() && front && front->earliestStart(first) != -Never;
}

// An adapter hands bytes over late, never early: each read of the frame bounds its end, and
// the earliest bound is the nearest while the drive sends it without a pause. Bytes that came
// later than that bound allows, by more than an adapter holds them, show a pause: the end
// is bounded from them.
void Line::boundFrameEnd(int length, int toCome)
{
    const Time end = lastBytes + onWireRoundedUp(toCome);
    if (end < frame.endDue) {
        frame.endDue = end;
        frame.start = end - onWire(length);
    } else if (lastBytes - joinGap + onWire(toCome) > frame.endDue) {
        frame.endDue = end;
    }
}

void Line::frontDropped()
{
    frontCutOff(false, false);
}

// The front of what is carried moved on: a head learnt there was cut as a frame, or as none.
void Line::frontCutOff(bool cutAsFrame, bool whole)
{
    frontFrameStart = frame.atFront && cutAsFrame ? frame.start : -Never;
    if (frame.atFront && !cutAsFrame && arriving) {
        arriving = false;
        // Cut as no frame the link wants (a stream nobody asks for any more), one whose
        // last byte has come still teaches the drive's pace; one still arriving is counted
        // on as a stray frame, and teaches it where it ends.
        if (frame.endDue <= lastBytes) {
            lastFrameEnd = frame.endDue;
            if (whole)
                arrivedFrameSeen();
            else
                frameSeen(frame.start, frame.endDue - frame.start, frame.headEarliest, frame.headRead);
        }
        frame.endDue = std::min(frame.endDue, lastBytes);
    }
    frame.atFront = false;
}

// Returns the frame's length, 0 for no head.
// `at`: where the head begins in what the cut started from; `stray`: of a stray frame counted
// (`restarted`: taken for the next frame, the one counted cut short).
int Line::streamHead(const QByteArray &fromHead, int at, bool stray, bool restarted)
{
    const int length = std::max(0, streamHeadLength(fromHead));
    const int have = int(fromHead.size());
    // Whole already, it is cut as a frame and teaches the pace as one.
    if (!shared || length == 0 || length <= have)
        return length;
    // A head read in pieces began before the last of them.
    const Time started = front ? front->latestStart(at, have, lastBytes) : lastBytes - onWire(have);
    if (arriving) {
        // The head of the next frame while the last was thought to be arriving still. A stray
        // frame before it, its bytes counted to its end before this head, teaches the pace as
        // a frame seen arriving does; one cut short teaches none, and a frame may seem missed
        // there.
        arriving = false;
        lastFrameEnd = std::min(frame.endDue, started);
        if (stray && frame.endDue <= started && !restarted)
            arrivedFrameSeen();
        else if (stray)
            schedule.frameMayBeMissed();
    }
    arriving = true;
    frame.length = length;
    frame.start = started;
    frame.headEarliest = front ? front->earliestStart(at) : -Never;
    frame.headRead = lastBytes;
    frame.endDue = lastBytes + onWireRoundedUp(length - have);
    return length;
}

Line::Time Line::gapBeforeArriving() const
{
    if (!shared || !arriving || lastFrameEnd == -Never || !schedule.seen() || frame.start < lastFrameEnd - joinGap)
        return Never;
    return frame.start - lastFrameEnd;
}

// While a stream is expected, its first frame is followed by the next within
// `unknownPaceQuiet`: before its pace is known it may be slow.
void Line::streamCheck(bool expected, Time unknownPaceQuiet)
{
    streamAwaited = expected;
    awaitedQuiet = unknownPaceQuiet;
    streamRan = streamRan || expected;
}

// A stream no longer expected that has gone quiet is over: heads after it are nobody's
// until one is judged a frame of the link's stream again.
void Line::streamQuietBy(Time now)
{
    if (!judgedFrameOnLine(now))
        streamRan = false;
}

bool Line::judgedFrameOnLine(Time now) const
{
    return streamAwaited || (streamRan && (arriving || now < streamQuietFrom()));
}

void Line::frameEndedBy(Time now)
{
    // A frame kept is on the line until its last byte has come.
    if (!arriving || now < frame.endDue || keptUntil() != -Never)
        return;
    arriving = false;
    lastFrameEnd = frame.endDue;
    // A frame whose bytes came to its end, asked for or not, teaches the drive's pace.
    if (lastBytes + joinGap >= frame.endDue)
        arrivedFrameSeen();
}

// A frame seen arriving teaches the pace from its head. One whose bytes came slower than an
// adapter's hold explains may have held the drive up past its next slot.
void Line::arrivedFrameSeen()
{
    const Time took = frame.endDue - frame.start;
    frameSeen(frame.start, took, frame.start);
    if (took > onWireRoundedUp(frame.length) + joinGap)
        heldUpEnd = frame.endDue;
}

void Line::watch(Time now)
{
    streamQuietBy(now);
    busyUntil = -Never;
    if (!shared)
        return;
    frameEndedBy(now);
    // A frame is arriving while it is kept, or else while its bytes keep coming.
    if (arriving)
        busyUntil = keptUntil() != -Never ? keptUntil() : std::min(frame.endDue, lastBytes + joinGap);
}

void Line::frameGivenUp()
{
    if (!arriving)
        return;
    arriving = false;
    busyUntil = -Never;
    frame.endDue = std::min(frame.endDue, lastBytes);
}

void Line::wholeFrame(Time started, Time took, Time earliest, Time firstRead)
{
    if (!shared)
        return;
    // The frame learnt arriving was reckoned from its bytes as they came; cut whole, it may
    // have waited in what was carried for what follows it. One whose bytes came slower than
    // an adapter's hold explains may have held the drive up past its next slot, as one seen
    // to end arriving may.
    const Time endSeen = started + took;
    bool heldUp = false;
    if (frontFrameStart != -Never) {
        heldUp = endSeen - frontFrameStart > took + joinGap;
        started = frontFrameStart;
        earliest = started;
        frontFrameStart = -Never;
        // Cut whole, it has ended: it teaches the pace here, once.
        if (arriving && frame.start == started) {
            arriving = false;
            lastFrameEnd = std::max(lastFrameEnd, std::min(frame.endDue, lastBytes));
        }
    }
    // A frame read whole in one read was never seen arriving: its end is the line's last
    // frame end all the same, or the quiet after the stream would count from an older one.
    const Time end = started + took;
    if (!arriving) {
        lastFrameEnd = std::max(lastFrameEnd, end);
        frame.endDue = std::max(frame.endDue, end);
    } else if (end <= frame.start) {
        lastFrameEnd = std::max(lastFrameEnd, end);
    }
    endSeenLate(started, took);
    frameSeen(started, took, earliest, firstRead);
    if (heldUp)
        heldUpEnd = endSeen;
}

void Line::replySeen(Time from, Time to, int bytes)
{
    replyFrom = from != -Never ? beganInRead(from, Never) : heldFrom(to - onWire(bytes));
    replyTo = to;
}

// Without a bound of its own, bytes may have waited in the adapter for a join gap.
Line::Time Line::heldFrom(Time started) const
{
    return started - joinGap;
}

// A frame whose first byte came in the read at `read` (Never: the last read) began no earlier
// than `earliest`, nor longer before that read than a byte waits in an adapter.
Line::Time Line::beganInRead(Time earliest, Time read) const
{
    return std::max(earliest, heldFrom(read == -Never ? lastBytes : std::min(read, lastBytes)) - onWire(1));
}

void Line::frameSeen(Time started, Time took, Time earliest, Time firstRead)
{
    // A frame seen arriving and again whole is reckoned from the same bytes both times.
    const Time sameFrame = onWire(1) + Time(1);
    // A frame the run's first read brought has no earliest bound: its bytes may have waited
    // in an adapter since before the run. It teaches the pace no window.
    // A frame that began as one held up ended was held behind it: the distance to it
    // measures nothing, and the pace is learnt again from it.
    const bool heldBehind = heldUpEnd != -Never && started >= heldUpEnd - joinGap
        && started <= heldUpEnd + joinGap + 2 * interFrameGap();
    const bool bounded = earliest != -Never && !heldBehind;
    if (!bounded)
        earliest = heldFrom(started);
    else if (earliest != started)
        earliest = beganInRead(earliest, firstRead);
    // A frame that begins as a reply ends may have been due while the reply was sent.
    if (replyTo != -Never && started >= replyFrom && started <= replyTo + 2 * interFrameGap())
        earliest = std::min(earliest, replyFrom);
    const bool seenNew = schedule.frameSeen(started, took, sameFrame, interFrameGap(), bounded ? earliest : -Never);
    // A frame after it ends the hold.
    if (heldUpEnd != -Never && started >= heldUpEnd - joinGap)
        heldUpEnd = -Never;
    if (seenNew)
        learnt.append(started);
}

QList<Line::Time> Line::takeFramesLearnt()
{
    QList<Time> taken;
    taken.swap(learnt);
    return taken;
}

// A frame held whole for what follows it ends where its length, counted from a start its
// reads pin loosely, bounds it: a stop and the motor's commands (the windows as shown) go by
// that end, a request (guarded) keeps the silence after the read that brought it.
Line::Time Line::lastBytesEnd(StreamPace::Reading reading) const
{
    if (heldWholeEnd != -Never && reading == StreamPace::Reading::AsShown)
        return heldWholeEnd;
    return wholeFrameEnd != -Never ? wholeFrameEnd : lastBytes;
}

Line::Time Line::busyEnd(StreamPace::Reading reading) const
{
    return std::max({lastBytesEnd(reading), ownLineEnd, busyUntil});
}

Line::Time Line::frameOnLineEnd(Time now, StreamPace::Reading reading) const
{
    if (arriving && (keptUntil() != -Never || lastBytes + joinGap > now))
        return std::max(frame.endDue, ownLineEnd);
    return std::max(lastBytesEnd(reading), ownLineEnd);
}

Line::Time Line::pacedFrameOnLineEnd(Time now, StreamPace::Reading reading) const
{
    const Time end = frameOnLineEnd(now, reading);
    if (!arriving || !schedule.fitted() || end != frame.endDue)
        return end;
    const Time due = schedule.nextDue(reading);
    if (frame.start < due || frame.start - due >= schedule.period() / 2)
        return end;
    // A reply on the line since the frame before may have held this one back past its slot.
    if (replyTo != -Never && replyTo + schedule.period() > frame.start)
        return end;
    return std::max(ownLineEnd, std::min(end, dueSlotEnd(reading)));
}

Line::Time Line::dueFrameEnd(Time now) const
{
    if (!shared || arriving || !schedule.fitted() || schedule.nextDue() > now)
        return -Never;
    const Time end = dueSlotEnd(StreamPace::Reading::AsShown);
    return end > now ? end : -Never;
}

// The latest end of the frame due next: its slot's latest start and a frame's time.
Line::Time Line::dueSlotEnd(StreamPace::Reading reading) const
{
    return schedule.nextDue(reading) + schedule.dueSpread(reading) + schedule.frameTime();
}

// Where the schedule puts a frame on the line at `at`, the end of its last byte at the
// latest; `at` itself where it puts none there. A frame due to begin no more than its slot's
// spread and a character before `at` is the next one beginning as the last ends: `at` is
// where they meet, not a frame's time before its end.
Line::Time Line::scheduledFrameEnd(Time at, StreamPace::Reading reading) const
{
    const Time period = schedule.period();
    if (!shared || period <= Time::zero() || at == Never || at < schedule.nextDue(reading))
        return at;
    const Time start = schedule.nextDue(reading) + period * ((at - schedule.nextDue(reading)) / period);
    if (at <= start + schedule.dueSpread(reading) + onWire(1))
        return at;
    return std::max(at, start + schedule.dueSpread(reading) + schedule.frameTime());
}

// The silence after the last frame on the line. After bytes that did not end a whole
// frame (noise, a garbled head, a stray tail) an adapter may still hold more of them, so
// the silence is at least its join gap.
Line::Time Line::gapEnd(Time now, StreamPace::Reading reading) const
{
    return silenceEnd(busyEnd(reading), mayFillLine(now), reading);
}

// The silence after a frame that ends at `last`, longer after the last bytes where more of
// them may follow (`partial`).
Line::Time Line::silenceEnd(Time last, bool partial, StreamPace::Reading reading) const
{
    if (last == -Never)
        return -Never;
    const Time silence = (partial || !lastBytesWhole()) && shared ? std::max(interFrameGap(), joinGap) : interFrameGap();
    return std::max(last + interFrameGap(), lastBytes == -Never ? -Never : lastBytesEnd(reading) + silence);
}

// The least gap between two stream frames that holds a frame of the link's with the
// silences before and after it.
Line::Time Line::requestRoom() const
{
    return 2 * interFrameGap() + onLine(ShortestRequestBytes);
}

// The stream's narrowest gap holds no request with its silences: the fit's, pinned by the
// distances between frames whose starts are bounded both ways; before a fit, the gap seen
// last. Before any gap has shown nothing says the line is full: the next frame may still
// leave room. A stream gone quiet fills nothing.
bool Line::fillsLine(Time now) const
{
    if (!shared || !schedule.seen() || now >= streamQuietFrom())
        return false;
    const Time gap = gapSeen();
    return gap != Never && gap < requestRoom();
}

// Where a frame of the link's goes, the stream is taken to fill the line until its pace or a
// gap measured between two frames' bounds shows room: its next frame may begin as the last
// ends, and a gap reckoned from the reads of a head is no bound.
bool Line::mayFillLine(Time now) const
{
    if (!shared || !schedule.seen() || now >= streamQuietFrom())
        return false;
    return schedule.narrowestGap() < requestRoom() || fillsLine(now);
}

// The fit's narrowest gap; before a fit, the silence before the frame arriving or else the
// last gap measured (from a frame's end to the next frame's earliest start, never from a read
// time); Never before any has shown.
Line::Time Line::gapSeen() const
{
    if (schedule.fitted())
        return schedule.narrowestGap();
    const Time beforeHead = gapBeforeArriving();
    if (beforeHead != Never)
        return beforeHead;
    return schedule.narrowestGap() != -Time::max() ? schedule.narrowestGap() : Never;
}

// How late a frame due may show: a join gap, a head's time, an eighth of the pace the
// prediction may be off by, and how much later a pace fitted from loose starts lets it begin.
// A frame of the link's own, bound in no time, takes a frame due as missed no sooner than half
// a period after its guarded window begins: a drive that strays from its slots further than
// the window holds shows it by a frame that comes late.
Line::Time Line::frameLateBy(StreamPace::Reading reading) const
{
    const Time late = schedule.period() / 8 + schedule.dueSpread(reading);
    const bool guarded = reading == StreamPace::Reading::Guarded;
    return joinGap + onWire(StreamFrameMinBytes) + (guarded ? std::max(late, schedule.period() / 2) : late);
}

// A period after the last frame ended (the distance seen while the pace is a guess from
// it), or, before the pace is known, twice a frame's time or the longest the last two
// frames may lie apart; after the first frame of a stream expected, whose next frame may
// come at any pace and lie hidden in an adapter, and after frames whose starts no read
// bounds, the quiet a stream expected keeps before the run is lost;
// a frame whose head came garbled is still the stream's, so bytes the link did not know
// count as a frame's.
Line::Time Line::streamQuietFrom() const
{
    if (!schedule.seen())
        return -Never;
    // A whole frame held for what follows it has ended by the read that brought its last bytes,
    // though it teaches the pace only once it is cut.
    const Time held = heldWhole() ? lastBytes : -Never;
    const Time end = std::max({lastFrameEnd, arriving ? busyUntil : frame.endDue, unknownBytesAt, held});
    const bool firstFrame = schedule.longestPeriod() <= Time::zero();
    const bool nextMayLieHidden = (firstFrame && streamAwaited) || schedule.spanHidden();
    const Time spacing = schedule.period() > Time::zero() ? schedule.longestPeriod()
                       : nextMayLieHidden                 ? awaitedQuiet
                                                          : std::max(2 * schedule.frameTime(), schedule.longestPeriod());
    const Time quiet = end + spacing + joinGap;
    if (!schedule.fitted())
        return quiet;
    // Nor is a stream quiet before the latest start its guarded window allows the frame due
    // could have shown its head: a drive that strays lets a period pass without a frame.
    const StreamPace::Reading guarded = StreamPace::Reading::Guarded;
    return std::max(quiet, schedule.nextDue(guarded) + schedule.dueSpread(guarded) + joinGap + onWire(StreamFrameMinBytes));
}

bool Line::heldWhole() const
{
    if (!shared || !front || front->carried().isEmpty())
        return false;
    return streamHeadLength(front->carried()) == front->carried().size();
}

// Without room the stream's next frame shows by its bytes, which wake the link, and
// without them the stream has gone quiet.
Line::Time Line::freeFrom(Time from, int bytes, Time now, Time noFramesFrom, StreamPace::Reading reading) const
{
    if (from == Never)
        return Never;
    // The room is judged when the frame would start, which is never in the past.
    const Time at = std::max({from, gapEnd(now, reading), now});
    if (roomBefore(at, bytes, noFramesFrom, reading))
        return at;
    // A frame due that never shows leaves room once it is late enough.
    const Time quiet = std::max(at, streamQuietFrom());
    const Time stopQuiet = stopQuietFrom(noFramesFrom, reading);
    // So does a stream told to stop whose pace is not known, or which fills the line: its
    // next frame would have shown by then.
    if ((schedule.period() <= Time::zero() || mayFillLine(at)) && !arriving && stopQuiet > at && stopQuiet < quiet
        && roomBefore(stopQuiet, bytes, noFramesFrom, reading))
        return stopQuiet;
    const Time notShown = later(dueAt(at, reading), frameLateBy(reading) + Time(1));
    if (schedule.period() > Time::zero() && !arriving && notShown > at && notShown < quiet
        && roomBefore(notShown, bytes, noFramesFrom, reading))
        return notShown;
    return quiet;
}

Line::Time Line::requestFreeFrom(Time from, int bytes, Time now, Time noFramesFrom, StreamPace::Reading reading) const
{
    // On a pair of its own a request waits only for the silence after the link's last frame.
    if (duplex)
        return from == Never ? Never : std::max({from, later(ownLineEnd, interFrameGap()), now});
    if (judgedFrameOnLine(now))
        return freeFrom(from, bytes, now, noFramesFrom, reading);
    if (from == Never)
        return Never;
    return std::max({from, silenceEnd(std::max(lastBytesEnd(reading), ownLineEnd), false, reading), now});
}

// A frame due that has not shown yet may begin any moment. A frame whose bytes have not
// come well after it was due is not on the line: the next one on the schedule is the one
// to leave room for at `at`.
Line::Time Line::dueAt(Time at, StreamPace::Reading reading) const
{
    Time next = schedule.nextDue(reading);
    const Time seen = frameLateBy(reading);
    if (schedule.period() > Time::zero() && !arriving && next + seen < at)
        next += schedule.period() * ((at - next - seen) / schedule.period() + 1);
    return next;
}

// A drive streaming at its own pace does not listen before it sends: a frame of the
// link's own goes between two stream frames only where it ends, with the line's silence,
// before the next is due. Until the stream's pace is known, one frame's time of silence
// shows there is room.
bool Line::roomBefore(Time at, int bytes, Time noFramesFrom, StreamPace::Reading reading) const
{
    if (!shared || !schedule.seen() || at >= streamQuietFrom())
        return true;
    // A stream that fills the line leaves no gap, wherever its schedule puts the next frame:
    // the next begins as the last ends, unless the drive heard the stop before then; one it
    // began before it heard it shows by its bytes soon after.
    if (mayFillLine(at)) {
        const Time end = arriving ? frame.endDue : lastFrameEnd;
        return at >= end && (end > noFramesFrom || (!arriving && at >= stopQuietFrom(noFramesFrom, reading)));
    }
    const Time next = dueAt(at, reading);
    if (next > noFramesFrom)
        return true;
    // Without a pace the next frame begins no sooner than the last one ends: once the
    // drive has heard the stop before then, no frame is due; a frame it began before it
    // heard it shows by its bytes soon after.
    if (schedule.period() <= Time::zero())
        return (arriving ? frame.endDue : later(schedule.lastFrameStart(), schedule.frameTime())) > noFramesFrom
            || (!arriving && at >= stopQuietFrom(noFramesFrom, reading));
    if (next <= at + interFrameGap())
        return false;
    return at + onLine(bytes) + interFrameGap() <= next;
}

bool Line::gapsHold(int bytes, Time now) const
{
    if (!shared || !schedule.seen() || now >= streamQuietFrom())
        return true;
    if (fillsLine(now))
        return false;
    // A frame goes once the link has seen the frame before it end, which an adapter may
    // show well after the pace put it: the gap holds it only after that much.
    const Time late = std::max(interFrameGap(), *std::max_element(std::begin(seenLate), std::end(seenLate)));
    return schedule.period() <= Time::zero()
        || schedule.period() - schedule.frameTime() >= late + interFrameGap() + onLine(bytes);
}

// How long after the earliest end the pace put a frame in the link could write after it:
// once the read that brought its last bytes had come, and a silence after the latest end
// its bytes allow. The last few frames count, for an adapter's ticks drift across the
// stream's. Only a frame near the start of its slot is measured.
void Line::endSeenLate(Time started, Time took)
{
    const Time period = schedule.period();
    if (period <= Time::zero())
        return;
    // The pace may have learnt the frame from its head already and moved on to the next.
    Time due = schedule.nextDue();
    if (started < due)
        due -= period * ((due - started + period - Time(1)) / period);
    if (started - due >= period / 2)
        return;
    const Time earliestEnd = due + took;
    const Time canWrite = std::max(lastBytes, started + took + interFrameGap());
    seenLate[seenLateAt] = canWrite - earliestEnd;
    seenLateAt = (seenLateAt + 1) % SeenLateFrames;
}

// When a stream whose pace is not known, told to stop, has begun no frame it would show.
Line::Time Line::stopQuietFrom(Time noFramesFrom, StreamPace::Reading reading) const
{
    return later(noFramesFrom, frameLateBy(reading));
}

// The stop frame forced into a stream's gap: a frame due that has not shown by `now` is
// taken as missed, as roomBefore does; a frame arriving is the one due at the schedule's
// next slot, ending where its length says.
Line::Time Line::scheduledGap(Time from, int bytes, Time now, Time noFramesFrom, bool waitForFrameDue, StreamPace::Reading reading) const
{
    const Time period = schedule.period();
    if (!shared || !schedule.seen() || period <= Time::zero() || from == Never)
        return Never;
    const Time length = onLine(bytes);
    // No gap of the pace holds the frame after the silence it starts with.
    if (period - schedule.frameTime() < interFrameGap() + length)
        return Never;
    Time next = schedule.nextDue(reading);
    if (arriving && frame.start >= next - period / 2)
        next += period;
    else if (!arriving && next + frameLateBy(reading) < now)
        next += period * ((now - next - frameLateBy(reading)) / period + 1);
    // A frame may begin as late as its slot's spread: the gap after it counts from there. A
    // stop frame fixed late, after the time it was due from, starts no earlier than now.
    const Time start = std::max(from, now);
    const auto firstGap = [&](Time spread) {
        Time at = start;
        for (Time due = next; due < next + GapsLookedAhead * period; due += period) {
            if (due > noFramesFrom || at + length <= due)
                return at;
            at = std::max(at, due + spread + schedule.frameTime() + interFrameGap());
        }
        return Never;
    };
    const Time late = firstGap(schedule.dueSpread(reading));
    if (late != Never)
        return late;
    if (!waitForFrameDue)
        return firstGap(Time::zero());
    // Where the spread covers every gap, no slot's start says where one is: the frame due
    // is waited for, and the stop goes after the latest it could end, or as it ends once it
    // has shown (forcedAfterFrameShown).
    if (next > noFramesFrom)
        return start;
    return std::max(start, later(next + schedule.dueSpread(reading) + schedule.frameTime(), interFrameGap()));
}

Line::Time Line::afterFrameShown(int bytes, Time now) const
{
    if (!shared || !schedule.fitted() || arriving || lastFrameEnd == -Never || mayFillLine(now))
        return Never;
    const Time start = std::max(now, gapEnd(now, StreamPace::Reading::AsShown));
    const Time room = schedule.narrowestGap() / 2;
    return start + onLine(bytes) + interFrameGap() <= lastFrameEnd + room ? start : Never;
}

Line::Time Line::forcedAfterFrameShown(Time forced, int bytes, Time now) const
{
    const Time period = schedule.period();
    if (!shared || forced == Never || period <= Time::zero() || mayFillLine(now)
        || period - schedule.frameTime() - schedule.dueSpread() >= interFrameGap() + onLine(bytes))
        return Never;
    // The frame due whose latest end the forced time is began no earlier than its slot's
    // spread, a frame's time and a silence before it, less an adapter's hold of its head.
    const Time from = forced - interFrameGap() - schedule.frameTime() - schedule.dueSpread() - joinGap;
    if (frame.start == -Never || frame.start < from || frame.start >= forced)
        return Never;
    return later(arriving ? frameOnLineEnd(now) : std::max(lastFrameEnd, frame.endDue), interFrameGap());
}
