/*
 * Cuts the carried bytes into stream frames, replies, stray heads and dropped bytes, trying one
 * start position after another from the front. At each start cutReceived weighs the stream head
 * and the caller's rules first, then the awaited requests, and gives up a single byte only when
 * none fits. The tests answer in three values, so a start that merely lacks bytes ends the cut and
 * stays carried. Nothing is remembered here between calls: the tail left in `carried` and the
 * rules passed in link one cut to the next. The channel block walk is separate, and cutReceived
 * does not call it.
 */
#include "receivedbytes.h"

#include "modbusframe.h"

#include <algorithm>

namespace {

constexpr quint8 SlaveAddress = 0x01;
constexpr quint8 StreamFunction = 0x14;
constexpr quint8 ReadHolding = 0x03;
constexpr quint8 ExceptionFlag = 0x80;
constexpr int ExceptionReplyBytes = 5;
constexpr int WriteEchoBytes = 8;
constexpr int ReadReplyOverhead = 5; // slave, function, byte count, CRC
constexpr quint8 WideChannel = 0x20;

// The cast matters where char is signed: 0x83 would otherwise compare as a negative number. `i`
// must lie within `bytes`.
quint8 byteAt(const QByteArray &bytes, int i)
{
    return static_cast<quint8>(bytes.at(i));
}

enum class Fit { No, Incomplete, Whole };

// `length` is written only once the whole head is there and in bounds; otherwise the caller's
// value stands.
Fit streamFrameAt(const QByteArray &bytes, int *length)
{
    const int head = streamHeadLength(bytes);
    if (head < 0)
        return Fit::No;
    if (head == 0)
        return Fit::Incomplete;
    *length = head;
    return bytes.size() >= *length ? Fit::Whole : Fit::Incomplete;
}

// Whether `bytes` begin with a reply of `length` bytes to `request` (or could, once more come).
Fit replyAt(const QByteArray &bytes, const QByteArray &request, int length, bool exception)
{
    // `request` must hold at least 6 bytes, which callers check first, since its bytes up to index
    // 5 are read here without a test.
    const quint8 function = byteAt(request, 1);
    const int known = std::min<int>(bytes.size(), length);
    // Each byte that has come is checked, so a wrong start is refused before the whole reply is
    // in. For a read of 2 registers the length is 9 and byte 2 must be 4; a write's reply must
    // repeat the request's first six bytes.
    for (int i = 0; i < known; ++i) {
        const quint8 b = byteAt(bytes, i);
        bool fits = true;
        if (i == 0)
            fits = b == SlaveAddress;
        else if (i == 1)
            fits = b == (exception ? (function | ExceptionFlag) : function);
        else if (!exception && function == ReadHolding && i == 2)
            fits = b == length - ReadReplyOverhead;
        else if (!exception && function != ReadHolding && i < 6)
            fits = b == byteAt(request, i);
        if (!fits)
            return Fit::No;
    }
    if (bytes.size() < length)
        return Fit::Incomplete;
    // The CRC can be judged only now, and a failure is final: more bytes cannot mend it, so the
    // answer is No and not Incomplete.
    const QByteArray reply = bytes.left(length);
    return replyAnswers(reply, request) && hasValidCrc(reply) ? Fit::Whole : Fit::No;
}


// Whether `bytes` begin with a whole reply in the shape `request` expects, its CRC aside.
bool spoiledReplyAt(const QByteArray &bytes, const QByteArray &request)
{
    if (byteAt(request, 1) == StreamFunction)
        return false;
    const int length = replyLength(request);
    if (bytes.size() < length || replyAt(bytes, request, length, false) != Fit::No)
        return false;
    // With its last two bytes replaced by a fresh CRC, the reply passes only if the CRC was all
    // that was wrong.
    QByteArray repaired = bytes.left(length - 2);
    appendCrc(repaired);
    return replyAt(repaired, request, length, false) == Fit::Whole;
}

// Whether what follows a stream frame lines up: another frame's head or a reply's start.
// Fit::Incomplete while too little has come to tell.
Fit followerLinesUp(const QByteArray &follower, const QList<QByteArray> &awaited, bool lineEnded)
{
    if (follower.isEmpty())
        return lineEnded ? Fit::Whole : Fit::Incomplete;
    if (byteAt(follower, 0) != SlaveAddress)
        return Fit::No;
    // A lone 01 may still grow into a head or a reply, but not once the line has ended.
    if (follower.size() < 2)
        return lineEnded ? Fit::No : Fit::Incomplete;
    if (byteAt(follower, 1) == StreamFunction)
        return Fit::Whole;
    for (const QByteArray &request : awaited) {
        if (request.size() < 6)
            continue;
        for (const bool exception : {false, true}) {
            const int length = exception ? ExceptionReplyBytes : replyLength(request);
            const Fit fit = replyAt(follower, request, length, exception);
            if (fit == Fit::Whole || (fit == Fit::Incomplete && !lineEnded))
                return fit;
        }
    }
    return Fit::No;
}

} // namespace

CutResult cutReceived(QByteArray &carried, const QList<QByteArray> &awaited, const StreamRules &rules)
{
    CutResult result;
    int start = 0;
    // Appends to the last piece if that is already a dropped one, so a run of single-byte drops
    // stays one piece and keeps the request index it was opened with.
    const auto drop = [&](int count) {
        if (result.pieces.isEmpty() || result.pieces.last().kind != ReceivedPiece::Dropped)
            result.pieces.append({ReceivedPiece::Dropped, QByteArray(), -1});
        result.pieces.last().bytes.append(carried.mid(start, count));
        start += count;
    };
    while (start < carried.size()) {
        // A view without a copy: it holds only while `carried` is unchanged, which is why the cut
        // bytes are removed after the loop. The pieces take copies through mid().
        const QByteArray rest = QByteArray::fromRawData(carried.constData() + start, carried.size() - start);
        int length = 0;
        Fit stream = streamFrameAt(rest, &length);
        const bool headKnown = stream != Fit::No && rest.size() >= StreamHeadBytes;
        if (!rules.expected && headKnown) {
            result.pieces.append({ReceivedPiece::StrayHead, carried.mid(start, 1), -1});
            ++start;
            continue;
        }
        // A whole frame is handed over without the bytes that follow it, a partial one with all
        // that has come.
        if (rules.expected && headKnown && rules.fits) {
            const bool whole = stream == Fit::Whole;
            if (!rules.fits(whole ? rest.left(length) : rest, whole))
                stream = Fit::No;
        }
        if (stream == Fit::Whole && rules.lineUp && !(start == 0 && length == rules.frontWhole)) {
            const QByteArray follower = QByteArray::fromRawData(rest.constData() + length, rest.size() - length);
            const Fit lined = followerLinesUp(follower, awaited, rules.lineEnded);
            // The frame is complete but stays in `carried`, to be judged again when more bytes
            // come or the line ends.
            if (lined == Fit::Incomplete) {
                result.streamIncomplete = true;
                result.replyIncomplete = false;
                break;
            }
            if (lined == Fit::No && !(rules.showsItselfWhole && rules.showsItselfWhole(rest.left(length))))
                stream = Fit::No;
        }
        if (stream == Fit::Whole) {
            result.pieces.append({ReceivedPiece::StreamFrame, carried.mid(start, length), -1});
            start += length;
            continue;
        }
        // Both flags are set afresh at each start, so they end up describing the tail left over
        // and no earlier position.
        bool incomplete = stream == Fit::Incomplete;
        result.streamIncomplete = incomplete;
        result.replyIncomplete = false;
        // Bytes read before the frame now awaited was written cannot begin its reply.
        if (start < rules.streamOnlyBytes) {
            if (incomplete)
                break;
            drop(1);
            continue;
        }
        bool taken = false;
        for (int r = 0; r < awaited.size() && !taken; ++r) {
            const QByteArray &request = awaited.at(r);
            if (request.size() < 6)
                continue;
            for (const bool exception : {false, true}) {
                if (!exception && byteAt(request, 1) == StreamFunction)
                    continue;
                const int replyBytes = exception ? ExceptionReplyBytes : replyLength(request);
                const Fit fit = replyAt(rest, request, replyBytes, exception);
                if (fit == Fit::Whole) {
                    result.pieces.append({ReceivedPiece::Reply, carried.mid(start, replyBytes), r});
                    start += replyBytes;
                    taken = true;
                    break;
                }
                if (fit == Fit::Incomplete) {
                    incomplete = true;
                    result.replyIncomplete = true;
                }
            }
        }
        // A whole reply outweighs another request, or a stream head, that was only incomplete at
        // the same start.
        if (taken) {
            result.replyIncomplete = false;
            result.streamIncomplete = false;
            continue;
        }
        if (incomplete)
            break;
        result.replyIncomplete = false;
        result.streamIncomplete = false;
        // Opens an empty dropped piece carrying the request's index, which the drop below then
        // fills. It starts a new piece even right after other dropped bytes, so the spoiled reply
        // stands at its beginning.
        int spoiledFor = -1;
        for (int r = 0; r < awaited.size() && spoiledFor < 0; ++r)
            if (awaited.at(r).size() >= 6 && spoiledReplyAt(rest, awaited.at(r)))
                spoiledFor = r;
        if (spoiledFor >= 0)
            result.pieces.append({ReceivedPiece::Dropped, QByteArray(), spoiledFor});
        drop(1);
    }
    carried.remove(0, start);
    if (carried.isEmpty()) {
        result.replyIncomplete = false;
        result.streamIncomplete = false;
    }
    return result;
}

int streamHeadLength(const QByteArray &bytes)
{
    if (bytes.isEmpty() || byteAt(bytes, 0) != SlaveAddress)
        return -1;
    if (bytes.size() >= 2 && byteAt(bytes, 1) != StreamFunction)
        return -1;
    if (bytes.size() < StreamHeadBytes)
        return 0;
    // For example 01 14 00 2C gives 44. Both bounds are themselves allowed.
    const int length = (byteAt(bytes, 2) << 8) | byteAt(bytes, 3);
    return length < StreamFrameMinBytes || length > StreamFrameMaxBytes ? -1 : length;
}

int replyLength(const QByteArray &request)
{
    // The register count is in bytes 4-5: 00 02 gives 5 + 2 * 2 = 9. Any other function, or a
    // shorter request, gets the echo's 8.
    if (request.size() >= 6 && byteAt(request, 1) == ReadHolding)
        return ReadReplyOverhead + 2 * ((byteAt(request, 4) << 8) | byteAt(request, 5));
    return WriteEchoBytes;
}

StreamChannelTypes streamChannelTypes(const QByteArray &configuration)
{
    // A channel whose byte lies past the end gets type 0: with 7 bytes, the first three are read
    // and the fourth is 0.
    StreamChannelTypes types{};
    for (int c = 0; c < 4; ++c)
        types[c] = 2 + 2 * c < configuration.size() ? byteAt(configuration, 2 + 2 * c) : 0;
    return types;
}

int streamFrameTrailer(const QByteArray &bytes, const StreamChannelTypes &types, bool whole, int *blocks)
{
    int walkedBlocks = 0;
    if (!blocks)
        blocks = &walkedBlocks;
    *blocks = 0;
    // Running out of bytes rules out a whole frame, but leaves the start of one undecided.
    const int notYet = whole ? -1 : 0;
    if (bytes.size() < StreamHeadBytes)
        return notYet;
    const int length = (byteAt(bytes, 2) << 8) | byteAt(bytes, 3);
    const int known = whole ? std::min<int>(length, bytes.size()) : bytes.size();
    int at = StreamHeadBytes;
    for (const quint8 type : types) {
        if (at >= known)
            return notYet;
        if (byteAt(bytes, at) != type)
            return -1;
        // Counted as soon as the type matches, before the block's size is known or checked.
        ++*blocks;
        int size = 2;
        if (type != 0) {
            if (at + 1 >= known)
                return notYet;
            // A count of 5 makes the block 2 + 20 = 22 bytes for 0x20, and 2 + 10 = 12 for other
            // nonzero types.
            size += byteAt(bytes, at + 1) * (type == WideChannel ? 4 : 2);
        }
        at += size;
        // Tested against the length in the head, so a start is refused as soon as a block would
        // overrun its frame, even before those bytes come.
        if (at > length)
            return -1;
    }
    // Four blocks of type 0 end at 4 + 4 * 2 = 12, so a length of 14 leaves 2. A start gives 0
    // even when all four blocks were walked.
    return whole ? length - at : 0;
}
