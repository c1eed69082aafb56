#include "line.h"

#include "linktimes.h"
#include "receivedbytes.h"
#include "streamjudge.h"

#include <algorithm>

namespace {

// Modbus RTU's silence between frames: 3.5 characters of 11 bits, and a fixed 1.75 ms
// above 19200 baud.
constexpr int FixedGapAboveBaud = 19200;
constexpr qint64 FixedInterFrameGapUs = 1750;
constexpr int BitsPerCharacter = 11;
constexpr int BitsPer8N1Character = 10;
// A head found on the line is judged again until this many of its bytes have come.
constexpr int JudgedHeadBytes = 32;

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
}

Line::Time Line::onLine(int bytes) const
{
    if (!shared)
        return Time::zero();
    return Time((qint64(bytes) * BitsPerCharacter * 1000000 + baud - 1) / baud);
}

Line::Time Line::onWire(int bytes) const
{
    return shared ? Time(qint64(bytes) * BitsPer8N1Character * 1000000 / baud) : Time::zero();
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

// A stream frame's head is looked for only in bytes beyond the frame still arriving, whose
// length says where it ends, so samples holding 01 14 are never taken for the next head;
// and a head is judged again as its first blocks come.
void Line::received(const QByteArray &fresh, Time now, const StreamJudge &judge)
{
    if (shared && !fresh.isEmpty()) {
        frameEndedBy(now);
        // After a silence the bytes begin anew: a frame whose bytes stopped is over.
        if (lastBytes == -Never || now - onWire(fresh.size()) >= lastBytes + joinGap) {
            frameBytesLeft = 0;
            headBytes.clear();
            headTail.clear();
        }
        const int inFrame = std::min<int>(frameBytesLeft, fresh.size());
        frameBytesLeft -= inFrame;
        bool scanned = false;
        if (!headBytes.isEmpty() && headBytes.size() < JudgedHeadBytes) {
            headBytes += fresh.left(inFrame);
            if (!judge.startWalks(headBytes)) {
                // Its blocks do not walk: no head, and what followed its 01 14 is looked at again.
                arriving = false;
                frameBytesLeft = 0;
                const QByteArray after = headBytes.mid(1) + fresh.mid(inFrame);
                headBytes.clear();
                scanHeads(after, now, judge);
                scanned = true;
            }
        }
        if (!scanned) {
            const QByteArray beyond = headTail + fresh.mid(inFrame);
            headTail.clear();
            scanHeads(beyond, now, judge);
        }
    }
    if (!fresh.isEmpty())
        lastBytes = now;
}

void Line::scanHeads(const QByteArray &bytes, Time now, const StreamJudge &judge)
{
    int i = 0;
    for (; i + StreamHeadBytes <= bytes.size(); ++i) {
        if (quint8(bytes.at(i)) != 0x01 || quint8(bytes.at(i + 1)) != 0x14)
            continue;
        const int length = (quint8(bytes.at(i + 2)) << 8) | quint8(bytes.at(i + 3));
        if (length < StreamFrameMinBytes || length > StreamFrameMaxBytes || !judge.startWalks(bytes.mid(i)))
            continue;
        const int have = int(bytes.size()) - i;
        if (length <= have) {
            // Whole already: it is cut as a frame, and the next head may follow it.
            i += length - 1;
            continue;
        }
        const Time started = now - onWire(have);
        if (arriving) {
            // The head of the next frame while the last was thought to be arriving still.
            arriving = false;
            lastFrameEnd = std::min(frameEndDue, started);
        }
        arriving = true;
        frameStartedAt = started;
        // Until a silence between two frames has shown, the stream may fill the line.
        lineFull = lastFrameEnd == -Never || started < lastFrameEnd + interFrameGap();
        frameEndDue = now + onWire(length - have);
        frameBytesLeft = length - have;
        headBytes = bytes.mid(i, JudgedHeadBytes);
        return;
    }
    // A head may begin in the last bytes and end in the next read.
    headTail = bytes.mid(std::max(i, int(bytes.size()) - (StreamHeadBytes - 1)));
}

void Line::frameEndedBy(Time now)
{
    if (!arriving || now < frameEndDue)
        return;
    arriving = false;
    lastFrameEnd = frameEndDue;
    // A frame whose bytes came to its end, asked for or not, teaches the drive's pace.
    if (lastBytes + joinGap >= frameEndDue)
        frameSeen(frameStartedAt, frameEndDue - frameStartedAt);
}

void Line::watch(Time now)
{
    busyUntil = -Never;
    if (!shared)
        return;
    frameEndedBy(now);
    // A frame is arriving only while its bytes keep coming.
    if (arriving)
        busyUntil = std::min(frameEndDue, now + joinGap);
}

void Line::wholeFrame(Time started, Time took)
{
    if (shared)
        frameSeen(started, took);
}

void Line::frameSeen(Time started, Time took)
{
    if (schedule.frameSeen(started, took, onWire(StreamFrameMinBytes), interFrameGap()))
        learnt.append(started);
}

QList<Line::Time> Line::takeFramesLearnt()
{
    QList<Time> taken;
    taken.swap(learnt);
    return taken;
}

Line::Time Line::busyEnd() const
{
    return std::max({lastBytes, ownLineEnd, busyUntil});
}

Line::Time Line::frameOnLineEnd(Time now) const
{
    if (arriving && lastBytes + joinGap > now)
        return std::max(frameEndDue, ownLineEnd);
    return std::max(lastBytes, ownLineEnd);
}

// The silence after the last frame on the line. After bytes that did not end a whole
// frame (noise, a garbled head, a stray tail) an adapter may still hold more of them, so
// the silence is at least its join gap.
Line::Time Line::gapEnd() const
{
    const Time last = busyEnd();
    if (last == -Never)
        return -Never;
    const bool partial = lineFull || !lastWhole;
    const Time silence = partial && shared ? std::max(interFrameGap(), joinGap) : interFrameGap();
    return std::max(last + interFrameGap(), lastBytes == -Never ? -Never : lastBytes + silence);
}

// How late a frame due may show: a join gap, a head's time, and an eighth of the pace the
// prediction may be off by.
Line::Time Line::frameLateBy() const
{
    return joinGap + onWire(StreamFrameMinBytes) + schedule.period() / 8;
}

// A period after the last frame ended, or, before the pace is known, twice a frame's time;
// a frame whose head came garbled is still the stream's, so bytes the link did not know
// count as a frame's.
Line::Time Line::streamQuietFrom() const
{
    if (!schedule.seen())
        return -Never;
    const Time end = std::max({lastFrameEnd, arriving ? busyUntil : frameEndDue, unknownBytesAt});
    const Time spacing = schedule.period() > Time::zero() ? schedule.period() : 2 * schedule.frameTime();
    return end + spacing + joinGap;
}

// Without room the stream's next frame shows by its bytes, which wake the link, and
// without them the stream has gone quiet.
Line::Time Line::freeFrom(Time from, int bytes, Time now, Time noFramesFrom) const
{
    if (from == Never)
        return Never;
    // The room is judged when the frame would start, which is never in the past.
    const Time at = std::max({from, gapEnd(), now});
    if (roomBefore(at, bytes, noFramesFrom))
        return at;
    // A frame due that never shows leaves room once it is late enough.
    const Time quiet = std::max(at, streamQuietFrom());
    const Time notShown = later(schedule.nextDue(), frameLateBy() + Time(1));
    if (schedule.period() > Time::zero() && !arriving && notShown > at && notShown < quiet
        && roomBefore(notShown, bytes, noFramesFrom))
        return notShown;
    return quiet;
}

// A drive streaming at its own pace does not listen before it sends: a frame of the
// link's own goes between two stream frames only where it ends, with the line's silence,
// before the next is due. Until the stream's pace is known, one frame's time of silence
// shows there is room.
bool Line::roomBefore(Time at, int bytes, Time noFramesFrom) const
{
    if (!shared || !schedule.seen() || at >= streamQuietFrom())
        return true;
    // A frame due that has not shown yet may begin any moment. A frame whose bytes have
    // not come well after it was due is not on the line: the next one on the schedule is
    // the one to leave room for.
    Time next = schedule.nextDue();
    const Time seen = frameLateBy();
    if (schedule.period() > Time::zero() && !arriving && next + seen < at)
        next += schedule.period() * ((at - next - seen) / schedule.period() + 1);
    if (next > noFramesFrom)
        return true;
    if (schedule.period() <= Time::zero())
        return false;
    if (next <= at + interFrameGap())
        return false;
    return at + onLine(bytes) + interFrameGap() <= next;
}
