#ifndef RECEIVEDBYTES_H
#define RECEIVEDBYTES_H

#include <QByteArray>
#include <QList>

// What the link reads from the drive, cut into whole frames. The drive's function-0x14
// stream and its replies share the line, and a read may end anywhere, so the bytes of
// one read are judged together with what earlier reads left over.

// A stream frame: 01 14, then its whole length in bytes 2-3 (big-endian) within these bounds.
constexpr int StreamFrameMinBytes = 12;
constexpr int StreamFrameMaxBytes = 4096;

struct ReceivedPiece
{
    enum Kind {
        StreamFrame, // one whole stream frame
        Reply,       // a reply with a good CRC in the shape one of the awaited requests expects
        Dropped,     // bytes that begin neither: a corrupted reply, noise, a stream read out of step
    };
    Kind kind;
    QByteArray bytes;
    int request = -1; // for a reply: its request's index in `awaited`
};

struct CutResult
{
    QList<ReceivedPiece> pieces; // in the order they stood; dropped bytes in a row form one piece
    bool replyIncomplete = false; // what is left begins a reply still being received
};

// Cuts whole pieces off the front of `carried` (the bytes left by earlier reads followed by
// the new ones) and leaves in it only a tail that may still become a whole frame. At each
// frame start a stream frame is taken first, then a reply to the first awaited request it
// fits; anything else is dropped one byte at a time until one of them begins.
CutResult cutReceived(QByteArray &carried, const QList<QByteArray> &awaited);

#endif // RECEIVEDBYTES_H
