#include "streamjudge.h"

#include "modbusframe.h"

namespace {

// The drive's frames end with a CRC or with nothing; a checksum of another size is taken
// only once the drive has shown it twice in a row.
constexpr int LongestTrailerOnTrust = 4;
constexpr int TrailerConfirmations = 2;
constexpr int ChecksumPassesToTrust = 4;
constexpr int ChecksumFailuresToForget = 8;
constexpr int CrcBytes = 2;
// Frames failing the CRC refused after frames that carried one, before it is trusted.
constexpr int RefusalsBeforeTrust = 2;

} // namespace

void StreamJudge::setLayout(const StreamChannelTypes &newTypes)
{
    if (known && types != newTypes) {
        previousTypes = types;
        previousKnown = true;
    }
    types = newTypes;
    known = true;
}

void StreamJudge::restart()
{
    previousKnown = false;
    trailer = -1;
    trailerCandidate = -1;
    trailerSeen = 0;
    checksummed = false;
    checksumPasses = 0;
    checksumFailures = 0;
}

bool StreamJudge::accepts(const QByteArray &bytes, bool whole, bool learn, bool runOver)
{
    if (!known)
        return true;
    int walked = streamFrameTrailer(bytes, types, whole);
    if (walked < 0 && previousKnown)
        walked = streamFrameTrailer(bytes, previousTypes, whole);
    if (walked < 0)
        return false;
    if (!whole)
        return true;
    // Spoiled under a frame of the link's, a frame may still walk: the link cannot tell two
    // wires from four, so the CRC judges it wherever there is room for one.
    if (runOver && spoiled(bytes))
        return trailerFits(walked, false);
    return trailerFits(walked, learn) && checksumFits(bytes, walked, learn);
}

bool StreamJudge::roomForCrc(const QByteArray &frame) const
{
    if (!known)
        return false;
    int walked = streamFrameTrailer(frame, types, true);
    if (walked < 0 && previousKnown)
        walked = streamFrameTrailer(frame, previousTypes, true);
    return walked >= CrcBytes;
}

bool StreamJudge::spoiled(const QByteArray &frame) const
{
    return roomForCrc(frame) && !hasValidCrc(frame);
}

bool StreamJudge::endsInCrc(const QByteArray &frame) const
{
    return roomForCrc(frame) && hasValidCrc(frame);
}

bool StreamJudge::startWalks(const QByteArray &start) const
{
    return !known || streamFrameTrailer(start, types, false) >= 0
        || (previousKnown && streamFrameTrailer(start, previousTypes, false) >= 0);
}

bool StreamJudge::newestLayout(const QByteArray &frame) const
{
    return !known || streamFrameTrailer(frame, types, true) >= 0;
}

int StreamJudge::blocksWalked(const QByteArray &start) const
{
    if (!known)
        return -1;
    int blocks = 0;
    return streamFrameTrailer(start, types, false, &blocks) >= 0 ? blocks : -1;
}

bool StreamJudge::trailerFits(int trailing, bool learn)
{
    if (trailer >= 0)
        return trailing == trailer;
    if (trailing > LongestTrailerOnTrust)
        return false;
    if (!learn)
        return true;
    if (trailing == trailerCandidate) {
        if (++trailerSeen >= TrailerConfirmations)
            trailer = trailing;
    } else {
        trailerCandidate = trailing;
        trailerSeen = 1;
    }
    return true;
}

bool StreamJudge::checksumFits(const QByteArray &frame, int trailing, bool learn)
{
    const bool good = trailing >= CrcBytes && hasValidCrc(frame);
    if (!learn)
        return !checksummed || good;
    if (checksummed) {
        if (good) {
            checksumFailures = 0;
            return true;
        }
        if (++checksumFailures >= ChecksumFailuresToForget) {
            checksummed = false;
            checksumPasses = 0;
        }
        return false;
    }
    // Before the CRC is trusted, frames that fail it right after frames that carried one
    // were most likely spoiled on the line (on two wires, under frames of the link's, which
    // a pace not yet learnt may put into two frames in a row): they are refused. A drive
    // that sends no CRC passes one only by chance, and loses the frames after.
    if (!good && checksumPasses > 0) {
        if (++checksumFailures >= RefusalsBeforeTrust) {
            checksumPasses = 0;
            checksumFailures = 0;
        }
        return false;
    }
    if (good)
        checksumFailures = 0;
    checksumPasses = good ? checksumPasses + 1 : 0;
    if (checksumPasses >= ChecksumPassesToTrust) {
        checksummed = true;
        checksumFailures = 0;
    }
    return true;
}

bool StreamJudge::ownHead(const QByteArray &head, int frameBytes) const
{
    return (frameBytes > 0 && streamHeadLength(head) == frameBytes) || blocksWalked(head) > 0;
}
