/*
 * Peeks at a bounded stretch of the device, looks for the line end in it and skips just what the
 * line used, so the device's position is the only state between calls.
 */
#include "recordlinereader.h"

#include <QIODevice>
#include <cmath>

RecordLineReader::RecordLineReader(QIODevice *device)
    : device(device)
{
}

RecordLineReader::Result RecordLineReader::next(int bound, QByteArray &line)
{
    line.clear();
    // A line of `bound` bytes with a two-byte end is the most one look needs to see.
    const QByteArray ahead = device->peek(qint64(bound) + 2);
    if (ahead.isEmpty())
        return End;
    int end = 0;
    while (end < ahead.size() && ahead[end] != '\r' && ahead[end] != '\n')
        ++end;
    if (end > bound)
        return TooLong;
    line = ahead.left(end);
    int taken = end;
    if (end < ahead.size()) {
        ++taken;
        // With bound 4, "1234\r\n" is peeked whole: `end` is 4 and `taken` becomes 6.
        if (ahead[end] == '\r' && end + 1 < ahead.size() && ahead[end + 1] == '\n')
            ++taken;
    }
    device->skip(taken);
    return Line;
}

double recordValue(const QByteArray &line)
{
    bool isNumber = false;
    const double value = line.trimmed().toDouble(&isNumber);
    return isNumber && std::isfinite(value) ? value : 0.0;
}
