#ifndef STREAMJUDGE_H
#define STREAMJUDGE_H

#include "receivedbytes.h"

#include <QByteArray>

// Whether bytes that begin like a stream frame are one of the drive's: their channel
// blocks walk under the layout the scope asked for last (or, until the drive takes it,
// the one before), and what follows the samples is what the drive's frames have shown
// (a CRC once four frames in a row carried one, or the same trailer twice on trust).
class StreamJudge
{
public:
    // The scope asked for a new layout: it decodes under it from now on.
    void setLayout(const StreamChannelTypes &types);
    // A run begins: what the drive's frames carry is learnt again; the layout stays, as
    // the drive keeps its configuration.
    void restart();

    bool layoutKnown() const { return known; }
    // A whole frame or the start of one; judging a whole frame with `learn` learns its
    // trailer and CRC, so each frame the drive sent teaches once. A whole frame a frame of
    // the link's may have run over (`runOver`) that came spoiled is still the drive's frame
    // on the line, and teaches nothing.
    bool accepts(const QByteArray &bytes, bool whole, bool learn = true, bool runOver = false);
    // Whether a whole frame a frame of the link's may have run over came spoiled (on two
    // wires it does): it ends in room for a CRC, and that is not its CRC. It is for no scope.
    bool spoiled(const QByteArray &frame) const;
    // Whether a whole frame ends in its CRC: it shows itself whole, whatever follows it.
    bool endsInCrc(const QByteArray &frame) const;
    // Whether the start of a frame still arriving may be one of the drive's.
    bool startWalks(const QByteArray &start) const;
    // Whether a whole frame walks under the newest layout, not only under the one before.
    bool newestLayout(const QByteArray &frame) const;
    // The channel blocks of a frame still arriving that walked under the newest layout;
    // -1 when it cannot be one.
    int blocksWalked(const QByteArray &start) const;
    // Whether a head nobody asked for is a frame of the link's stream, which may run on after
    // the link stopped asking for it (its stop frame unheard, or a run lost): it has the
    // length of the stream's frames (`frameBytes`, 0: none seen), or its blocks walk.
    bool ownHead(const QByteArray &head, int frameBytes) const;
    // Without a CRC learnt, a frame is taken only when what follows it lines up.
    bool lineUpNeeded() const { return known && !checksummed; }

private:
    bool roomForCrc(const QByteArray &frame) const;
    bool trailerFits(int trailing, bool learn);
    bool checksumFits(const QByteArray &frame, int trailing, bool learn);

    StreamChannelTypes types{};
    StreamChannelTypes previousTypes{};
    bool known = false;
    bool previousKnown = false;
    int trailer = -1;
    int trailerCandidate = -1;
    int trailerSeen = 0;
    bool checksummed = false;
    int checksumPasses = 0;
    int checksumFailures = 0;
};

#endif // STREAMJUDGE_H
