#ifndef RECEIVEDBYTES_H
#define RECEIVEDBYTES_H

#include <QByteArray>
#include <QList>

#include <array>
#include <functional>

// What the link reads from the drive, cut into whole frames. The drive's function-0x14
// stream and its replies share the line, and a read may end anywhere, so the bytes of
// one read are judged together with what earlier reads left over.

// A stream frame: 01 14, then its whole length in bytes 2-3 (big-endian) within these bounds.
constexpr int StreamHeadBytes = 4; // 01 14 and the frame's length
constexpr int StreamFrameMinBytes = 12;
constexpr int StreamFrameMaxBytes = 4096;

// Where a stream frame's head is, for the cutter and for the line alike: the length of the
// frame whose head `bytes` begin with, 0 while too few of them have come to tell, -1 when
// they begin no head.
int streamHeadLength(const QByteArray &bytes);

struct ReceivedPiece
{
    enum Kind {
        StreamFrame, // one whole stream frame
        Reply,       // a reply with a good CRC in the shape one of the awaited requests expects
        Dropped,     // bytes that begin neither: a corrupted reply, noise, a stream read out of step;
                     // a piece that begins with a whole reply whose CRC fails has its `request`
        StrayHead,   // the first byte of a stream head where no stream is expected
    };
    Kind kind;
    QByteArray bytes;
    int request = -1; // for a reply, or a spoiled one: its request's index in `awaited`
};

struct CutResult
{
    QList<ReceivedPiece> pieces; // in the order they stood; dropped bytes in a row form one piece
    bool replyIncomplete = false; // what is left begins a reply still being received
    bool streamIncomplete = false; // what is left begins a stream frame still being received
};

// How a stream head is judged while cutting.
struct StreamRules
{
    // Without a stream expected, a head (01 14 and a length in bounds) is a StrayHead piece
    // of its first byte, and cutting goes on from the next byte.
    bool expected = true;
    // Whether the bytes from a head on (a whole frame when `whole`, else its start) can be
    // a stream frame; unset, every length in bounds is taken on trust.
    std::function<bool(const QByteArray &bytes, bool whole)> fits;
    // Bytes at the front carried over a flush, read before the frame now awaited was
    // written: only a stream frame may begin there.
    int streamOnlyBytes = 0;
    // A frame without a CRC is taken only when what follows lines up: another frame's
    // head or a reply, or the end of the line once it has fallen silent (`lineEnded`).
    bool lineUp = false;
    bool lineEnded = false;
    // A whole frame of this many bytes at the front needs nothing to line up after it: the
    // link wrote into the silence after it, and on two wires its own frame spoils what follows.
    int frontWhole = 0;
    // Whether a whole frame shows itself whole, whatever follows it: one that ends in its CRC
    // where a frame of the link's may have spoiled what follows. What follows it need not
    // line up once it has come; unset, it must.
    std::function<bool(const QByteArray &frame)> showsItselfWhole;
};

// Cuts whole pieces off the front of `carried` (the bytes left by earlier reads followed by
// the new ones) and leaves in it only a tail that may still become a whole frame. At each
// frame start a stream frame is taken first, then a reply to the first awaited request it
// fits; anything else is dropped one byte at a time until one of them begins. A function-0x14
// request is awaited for its exception reply only: the stream is its answer.
CutResult cutReceived(QByteArray &carried, const QList<QByteArray> &awaited, const StreamRules &rules = {});

// The length of the answer `request` asks for (a read's registers, or a write's echo).
int replyLength(const QByteArray &request);

// Stream channel types as a configuration frame sets them (bytes 2, 4, 6 and 8).
using StreamChannelTypes = std::array<quint8, 4>;
StreamChannelTypes streamChannelTypes(const QByteArray &configuration);

// Walks the channel blocks of a stream frame (or of its start) under a configuration: each
// block's type byte is that channel's type, a block of type 0x00 takes 2 bytes, 0x10 2 + 2n
// and 0x20 2 + 4n. Returns the bytes after the fourth block (what a frame carries after its
// samples, a checksum or nothing), or -1 when the bytes cannot be such a frame; for the start
// of a frame, 0 when it may still become one. `blocks`, when given, counts the blocks
// whose type byte was walked.
int streamFrameTrailer(const QByteArray &bytes, const StreamChannelTypes &types, bool whole, int *blocks = nullptr);

#endif // RECEIVEDBYTES_H
