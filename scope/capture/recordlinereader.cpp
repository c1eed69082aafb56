#include "recordlinereader.h"

#include <QIODevice>
#include <cmath>
#include <cstring>

namespace {

constexpr qint64 ScanChunk = 64 * 1024;
// The CRs a line may carry besides its LF: one before it (LF CR) and two after (CR CR LF).
constexpr int StrayReturns = 3;

// True when an LF follows the device's position; the position is kept. A record file has
// one at the end of its header, so only LF-less files are read through.
bool lineFeedAhead(QIODevice *device)
{
    const qint64 start = device->pos();
    bool found = false;
    while (!found) {
        const QByteArray chunk = device->read(ScanChunk);
        if (chunk.isEmpty())
            break;
        found = std::memchr(chunk.constData(), '\n', size_t(chunk.size())) != nullptr;
    }
    device->seek(start);
    return found;
}

QByteArray withoutReturns(const QByteArray &raw)
{
    int first = 0;
    int last = raw.size();
    while (first < last && raw[first] == '\r')
        ++first;
    while (last > first && raw[last - 1] == '\r')
        --last;
    return raw.mid(first, last - first);
}

} // namespace

RecordLineReader::RecordLineReader(QIODevice *device)
    : device(device), lineFeedEnds(lineFeedAhead(device))
{
}

RecordLineReader::Result RecordLineReader::next(int bound, QByteArray &line)
{
    line.clear();
    return lineFeedEnds ? nextUpToLineFeed(bound, line) : nextUpToReturn(bound, line);
}

RecordLineReader::Result RecordLineReader::nextUpToLineFeed(int bound, QByteArray &line)
{
    const qint64 look = qint64(bound) + StrayReturns + 1;
    const QByteArray ahead = device->peek(look);
    if (ahead.isEmpty())
        return End;
    const int end = ahead.indexOf('\n');
    if (end < 0 && ahead.size() == look)
        return TooLong;
    const QByteArray taken = end < 0 ? ahead : ahead.left(end);
    const QByteArray content = withoutReturns(taken);
    // The CR of an LF CR end is all that may follow the last LF.
    if (end < 0 && content.isEmpty()) {
        device->skip(ahead.size());
        return End;
    }
    if (content.size() > bound)
        return TooLong;
    line = content;
    device->skip(end < 0 ? ahead.size() : end + 1);
    return Line;
}

RecordLineReader::Result RecordLineReader::nextUpToReturn(int bound, QByteArray &line)
{
    const QByteArray ahead = device->peek(qint64(bound) + 1);
    if (ahead.isEmpty())
        return End;
    int end = ahead.indexOf('\r');
    if (end < 0)
        end = ahead.size();
    if (end > bound)
        return TooLong;
    line = ahead.left(end);
    device->skip(end < ahead.size() ? end + 1 : end);
    return Line;
}

double recordValue(const QByteArray &line)
{
    bool isNumber = false;
    const double value = line.trimmed().toDouble(&isNumber);
    return isNumber && std::isfinite(value) ? value : 0.0;
}
