#include "receiver.h"

#include <algorithm>

namespace {

using Time = Receiver::Time;

// A whole frame the link knows: the byte after it is where a frame may begin.
bool wholePiece(const ReceivedPiece &piece)
{
    return piece.kind == ReceivedPiece::StreamFrame || piece.kind == ReceivedPiece::Reply;
}

// A stray head in what was cut, the first byte cut or after a whole frame or reply, where
// the first byte cut began where a frame may begin when `fromBoundary`.
bool strayHeadAtBoundary(const CutResult &result, bool fromBoundary)
{
    bool boundary = fromBoundary;
    for (const ReceivedPiece &piece : result.pieces) {
        if (piece.kind == ReceivedPiece::StrayHead && boundary)
            return true;
        boundary = wholePiece(piece);
    }
    return false;
}

// A whole frame ends what is left: nothing is, and the last piece cut was a whole frame, or
// what is left is a whole stream frame held for what follows it.
bool endsWhole(const CutResult &result, const QByteArray &left)
{
    if (result.streamIncomplete && streamHeadLength(left) == left.size())
        return true;
    if (result.pieces.isEmpty())
        return left.isEmpty();
    return left.isEmpty() && wholePiece(result.pieces.last());
}

} // namespace

void Receiver::restart(Time joinGapTime, Time streamFrameGap, Time interFrameGap, std::function<Time(int)> wireTime,
                       LineHooks lineHooks)
{
    *this = Receiver();
    joinGap = joinGapTime;
    frameGap = streamFrameGap;
    silence = interFrameGap;
    onWire = std::move(wireTime);
    line = std::move(lineHooks);
}

// The marks follow the front: bytes cut or dropped from it shift every read's start, and a
// read wholly gone is forgotten (the first kept may begin before the front).
void Receiver::settleReads(int cut)
{
    const int shift = cutPending + cut;
    cutPending = 0;
    for (ReadMark &mark : reads)
        mark.from -= shift;
    while (reads.size() > 1 && reads.at(1).from <= 0)
        reads.removeFirst();
}

void Receiver::take(const QByteArray &read, Time before, Time now)
{
    // After a silence the bytes begin anew: a stray frame whose bytes stopped is over, unless
    // it is kept. Over "USB", where frames leave no silence between them, it is only counted.
    const bool shared = silence > Time::zero();
    if (shared && (before == -Never || (now - onWire(int(read.size())) >= before + joinGap && now >= keptUntil(before))))
        stray.left = 0;
    settleReads(0);
    reads.append({int(bytes.size()), before});
    readBeingCut = true;
    freshAt = shared ? int(bytes.size()) : -1;
    freshAfterSilence = afterSilence(before, int(read.size()), now);
    bytes += read;
}

// A read's first byte began after a silence when even bytes held by an adapter for a join
// gap began a silence after the read before.
bool Receiver::afterSilence(Time before, int readBytes, Time now) const
{
    return before == -Never || now - onWire(readBytes) - joinGap >= before + silence;
}

bool Receiver::atBoundary() const
{
    const InFrame *keptFrame = std::get_if<InFrame>(&front);
    return std::holds_alternative<AtBoundary>(front) || (keptFrame && !keptFrame->stray);
}

// Bytes after a silence inside a frame given up: a head that walks under the layout is a
// new frame from a drive that abandoned the last; anything else is the rest of a paused one.
bool Receiver::abandonedAt(const QByteArray &from, const StreamRules &rules) const
{
    if (streamHeadLength(from) <= 0)
        return false;
    return !rules.fits || rules.fits(from, false);
}

// Each stray frame the cut began is counted from its head: where it began is reckoned from
// the reads as the cut found them, and the line is told. A head of the stray frame's own
// length that begins bytes read after a silence is the next frame: the one counted was cut
// short, and its count ends there. Returns where the last one begun began when its count
// ended with the bytes cut, else -1.
int Receiver::countStray(const CutResult &result, Time now)
{
    QByteArray uncut;
    for (const ReceivedPiece &piece : result.pieces)
        uncut += piece.bytes;
    uncut += bytes;
    int endsCut = -1;
    stray.begun = false;
    int restartAt = -1;
    const auto nextFrame = [&](int at) {
        const bool next = freshAfterSilence && at == freshAt && line.strayFrameRestarts(uncut.mid(at));
        if (next)
            restartAt = at;
        return next;
    };
    stray.left = strayCounted(stray.left, result, uncut, [&](int at) {
        line.strayFrameBegun(at, uncut.mid(at), at == restartAt);
        const int have = int(uncut.size()) - at;
        const int length = std::max(0, streamHeadLength(uncut.mid(at)));
        endsCut = length > 0 && length == have ? at : -1;
        // One read whole, or over "USB", was never seen arriving.
        if (silence <= Time::zero() || length <= have)
            return;
        stray.length = length;
        stray.from = latestStart(at, have, now);
        stray.begun = true;
    }, nextFrame, line.strayBytesCounted);
    freshAt = -1;
    return endsCut;
}

void Receiver::cutMade(const CutResult &result, int cutBytes, const StreamRules &rules, Time now)
{
    // Whether the bytes before this cut ended a whole frame, and then whether what it left does.
    const bool lastBytesWhole = lastWhole;
    lastWhole = endsWhole(result, bytes);
    const InFrame *counted = std::get_if<InFrame>(&front);
    const int countedLeft = counted && counted->stray ? stray.left : 0;
    const int strayEndsCut = countStray(result, now);
    // The cut before this one is over: its positions give way to this one's.
    settleReads(0);
    // So does the last byte of a stray frame the line knows, counted out whole, and of one
    // seen arriving whose count ended with the bytes cut, of a stream still sending.
    if (bytes.isEmpty() && strayEndsCut >= 0 && line.strayFrameKnown(strayEndsCut))
        lastWhole = true;
    if (bytes.isEmpty() && countedLeft > 0 && countedLeft == cutBytes && stray.left == 0 && line.streamSending(now))
        lastWhole = true;
    const int freshFrom = readBeingCut && !reads.isEmpty() ? reads.last().from : -1; // where the read being cut begins
    const Time freshAfter = reads.isEmpty() ? -Never : reads.last().after;            // ...and when the read before it came
    const int frontInRead = freshFrom < 0 ? -1 : cutBytes - freshFrom; // where the front lies in the read being cut
    const int readBytes = freshFrom < 0 ? 0 : int(bytes.size()) + cutBytes - freshFrom;
    const bool readAfterSilence = afterSilence(freshAfter, readBytes, now);
    const bool afterSilence = frontInRead == 0 && readAfterSilence;
    const bool skipping = std::holds_alternative<Skipping>(front);
    // Whether the first byte cut began where a frame may begin.
    const bool cutFromBoundary = freshFrom == 0 ? !skipping && (lastBytesWhole || readAfterSilence || atBoundary()) : atBoundary();

    const InFrame *strayFrame = std::get_if<InFrame>(&front);
    if (strayFrame && !strayFrame->stray)
        strayFrame = nullptr;
    // A stray frame's bytes are thrown away as they come: it stays kept while it is counted.
    if (cutBytes > 0 && !strayFrame) {
        bool countEnded = false;
        int left = 0;
        if (const Skipping *skip = std::get_if<Skipping>(&front)) {
            countEnded = skip->left == cutBytes;
            left = std::max(0, skip->left - cutBytes);
        }
        // A whole frame cut shows the boundaries again.
        if (std::any_of(result.pieces.begin(), result.pieces.end(), wholePiece))
            left = 0;
        if (wholePiece(result.pieces.last()) || countEnded)
            front = AtBoundary{};
        else if (left > 0 && !(afterSilence && abandonedAt(bytes, rules)))
            front = Skipping{left};
        else
            front = afterSilence ? State(AtBoundary{}) : State(Hunting{});
    } else if (frontInRead == 0 && !strayFrame) {
        if (!skipping && (lastBytesWhole || afterSilence))
            front = AtBoundary{};
        else if (skipping && afterSilence && abandonedAt(bytes, rules))
            front = AtBoundary{};
    }

    if (!rules.expected) {
        // A frame kept when the stream stopped being asked for is still on the line: its
        // bytes, thrown away as they come, are counted out by its length. So is one of a
        // stream still sending that began where a frame may begin.
        // Its count has ended once what is left of it is carried: the last bytes of a frame
        // wait there while they may begin a head.
        const InFrame *keptFrame = std::get_if<InFrame>(&front);
        const int strayToCome = stray.left - int(bytes.size());
        if (keptFrame && strayToCome == 0)
            front = AtBoundary{}; // its count ended with what was read
        else if (keptFrame && (strayToCome < 0 || !line.frameArriving()))
            front = keptFrame->stray ? State(Hunting{}) : State(AtBoundary{});
        // A stray frame the cut began to count, seen arriving, is the frame on the line from
        // its head on: one kept from an earlier head was cut short.
        else if (keptFrame && stray.begun)
            front = InFrame{stray.length, stray.from, true};
        else if (keptFrame && stray.length != keptFrame->length)
            front = keptFrame->stray ? State(Hunting{}) : State(AtBoundary{});
        if (!kept() && strayToCome > 0 && line.frameArriving() && strayHeadAtBoundary(result, cutFromBoundary) && line.streamSending(now))
            front = InFrame{stray.length, stray.from, true};
        return;
    }
    const int length = streamHeadLength(bytes);
    const bool keep = result.streamIncomplete && length > bytes.size() && atBoundary();
    const InFrame *keptFrame = std::get_if<InFrame>(&front);
    if (!keep) {
        if (keptFrame)
            front = AtBoundary{};
    } else if (!keptFrame || keptFrame->length != length || cutBytes > 0) {
        front = InFrame{length, now - onWire(bytes.size()), false};
    }
}

int Receiver::strayCounted(int left, const CutResult &result, const QByteArray &uncut, const std::function<void(int)> &begun,
                           const std::function<bool(int)> &nextFrame, const std::function<void(int, int)> &counted)
{
    int at = 0;
    for (const ReceivedPiece &piece : result.pieces) {
        if (piece.kind == ReceivedPiece::StrayHead && (left == 0 || nextFrame(at))) {
            left = std::max(0, streamHeadLength(uncut.mid(at)));
            begun(at);
        }
        if (left > 0)
            counted(at, std::min(left, int(piece.bytes.size())));
        left = std::max(0, left - int(piece.bytes.size()));
        at += piece.bytes.size();
    }
    return left;
}

Time Receiver::keptUntil(Time lastReception) const
{
    const InFrame *keptFrame = std::get_if<InFrame>(&front);
    if (!keptFrame)
        return -Never;
    return std::min(lastReception + frameGap, keptFrame->from + onWire(keptFrame->length) + frameGap);
}

void Receiver::advance(Time now, Time lastReception, const std::function<void(bool)> &cutAgain)
{
    const bool silent = now >= lastReception + joinGap;
    bool givenUp = false;
    if (silent && !bytes.isEmpty()) {
        givenUp = giveUpBy(now, lastReception);
        cutAgain(false);
    }
    while (silent && !bytes.isEmpty() && now >= keptUntil(lastReception)) {
        dropFront();
        line.frontDropped();
        cutAgain(true);
    }
    if (giveUpBy(now, lastReception) || givenUp)
        line.frameGivenUp();
}

bool Receiver::giveUpBy(Time now, Time lastReception)
{
    const InFrame *keptFrame = std::get_if<InFrame>(&front);
    if (!keptFrame || now < keptUntil(lastReception))
        return false;
    if (keptFrame->stray)
        front = Hunting{};
    else if (!bytes.isEmpty() && now >= lastReception + joinGap)
        front = Skipping{keptFrame->length};
    else
        front = AtBoundary{};
    return true;
}

void Receiver::dropFront()
{
    settleReads(1);
    bytes.remove(0, 1);
    streamOnlyBytes = std::max(0, streamOnlyBytes - 1);
    if (const Skipping *skip = std::get_if<Skipping>(&front))
        front = skip->left == 1 ? State(AtBoundary{}) : State(Skipping{skip->left - 1});
    else
        front = Hunting{};
}

void Receiver::cutDone(int cutBytes, bool replyLeft)
{
    // Positions stay as this cut found them until the next change of what is carried.
    cutPending += cutBytes;
    streamOnlyBytes = std::max(0, streamOnlyBytes - cutBytes);
    replyIncomplete = replyLeft;
}

Time Receiver::earliestStart(int at) const
{
    for (auto mark = reads.crbegin(); mark != reads.crend(); ++mark) {
        if (mark->from <= at)
            return mark->after == -Never ? -Never : mark->after + onWire(at - mark->from) - onWire(1);
    }
    return -Never;
}

Time Receiver::readAt(int at, Time lastRead) const
{
    Time read = lastRead;
    for (auto mark = reads.crbegin(); mark != reads.crend(); ++mark) {
        if (mark->from <= at)
            break;
        read = mark->after;
    }
    return read;
}

Time Receiver::latestStart(int at, int have, Time lastRead) const
{
    const Time read = readAt(at, lastRead);
    const Time wireBound = lastRead - onWire(have);
    return read == -Never ? wireBound : std::min(wireBound, read - onWire(1));
}

void Receiver::flush()
{
    streamOnlyBytes = int(bytes.size());
    replyIncomplete = false;
}
