/*
 * Turns channel settings into request frames and streamed blocks into numbers and record text. A
 * block goes through splitScopeBlock() and decodeScopeFrames(), which gathers raw bytes per
 * channel; convertSamples() then applies the sign and factor that sampleScale() chose, and
 * appendRecordValueLines() writes the results as text. No state is kept between calls, so the
 * layout given to the decoder must be the one the drive was configured with.
 */
#include "scopestream.h"

#include "modbusframe.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {
constexpr quint8 SlaveAddress = 0x01;
constexpr quint8 ScopeFunction = 0x14;
constexpr int FrameHeaderBytes = 4;
constexpr int ChannelHeaderBytes = 2;

// The cast keeps a byte such as 0xFF at 255; a signed char would give -1 and spoil the shifts that
// build lengths and samples. The index must lie inside the array.
int byteAt(const QByteArray &bytes, int index)
{
    return static_cast<quint8>(bytes.at(index));
}
} // namespace

QByteArray scopeConfigFrame(const std::array<ScopeChannelSetting, 4> &channels)
{
    QByteArray frame;
    frame.append(static_cast<char>(SlaveAddress));
    frame.append(static_cast<char>(ScopeFunction));
    for (const ScopeChannelSetting &channel : channels) {
        frame.append(static_cast<char>(channel.type));
        frame.append(static_cast<char>(channel.index));
    }
    // Comes last because the CRC covers the ten bytes before it.
    appendCrc(frame);
    return frame;
}

QByteArray scopeStopFrame()
{
    return QByteArray::fromHex(ScopeStopFrame);
}

QList<QByteArray> splitScopeBlock(const QByteArray &block)
{
    QList<QByteArray> frames;
    int offset = 0;
    // The length counts the whole frame, header included. The body runs once even for a tiny
    // block, so one of fewer than three bytes yields a single empty frame.
    do {
        const int left = block.size() - offset;
        int length = 0;
        if (left >= 3)
            length = (byteAt(block, offset + 2) << 8) | (left >= 4 ? byteAt(block, offset + 3) : 0);
        // With three bytes the length's low byte is absent, so the one byte present is taken as
        // the length itself.
        if (left == 3)
            length >>= 8;
        if (length > left || (length == 0 && left > FrameHeaderBytes))
            break;
        frames.append(block.mid(offset, length));
        offset += length;
    } while (block.size() - offset > FrameHeaderBytes);
    return frames;
}

DecodedScopeBlock decodeScopeFrames(const QList<QByteArray> &frames, const std::array<ChannelLayout, 4> &layout)
{
    DecodedScopeBlock decoded;
    for (const QByteArray &frame : frames) {
        int offset = FrameHeaderBytes;
        for (int c = 0; c < 4; ++c) {
            if (!layout[c].checked) {
                decoded.byteCounts.append(0);
                offset += ChannelHeaderBytes;
                continue;
            }
            const int width = layout[c].wide ? 4 : 2;
            const int count = offset + 1 < frame.size() ? byteAt(frame, offset + 1) : 0;
            // The announced size is recorded, even when fewer bytes arrived.
            decoded.byteCounts.append(count * width);
            const int start = offset + ChannelHeaderBytes;
            // A wide channel announcing 3 samples needs 12 bytes; if only 10 remain, 10 / 4 * 4
            // keeps 8, two whole samples. A start past the end gives 0.
            const int present = std::max(0, std::min(count * width, frame.size() - start));
            const int whole = present / width * width;
            if (whole > 0)
                decoded.sampleBytes[c].append(frame.constData() + start, whole);
            offset += count * width + ChannelHeaderBytes;
        }
    }
    return decoded;
}

SampleScale sampleScale(const QString &code, const QString &min, const QString &max, const QString &unit)
{
    SampleScale scale;
    scale.isSigned = !code.contains(QLatin1Char('~')) && min.contains(QLatin1Char('-'));
    const QLatin1Char dot('.');
    if (!min.contains(dot) && !max.contains(dot) && !unit.contains(dot))
        return scale;
    // A minimum of "-10.00" selects 0.01, so raw 1234 becomes 12.34; a maximum of "50.0" with no
    // other hint selects 0.1 and gives 123.4.
    if (unit.contains(QLatin1String("0.01")) || min.contains(QLatin1String(".00")) || max.contains(QLatin1String(".00"))) {
        scale.factor = 0.01;
        scale.decimals = 2;
    } else {
        scale.factor = 0.1;
        scale.decimals = 1;
    }
    return scale;
}

QVector<double> convertSamples(const QByteArray &sampleBytes, bool wide, const SampleScale &scale)
{
    const int width = wide ? 4 : 2;
    QVector<double> values;
    values.reserve(sampleBytes.size() / width);
    for (int offset = 0; offset + width <= sampleBytes.size(); offset += width) {
        double raw;
        if (wide) {
            const quint32 bits = (quint32(byteAt(sampleBytes, offset)) << 24) | (quint32(byteAt(sampleBytes, offset + 1)) << 16)
                                 | (quint32(byteAt(sampleBytes, offset + 2)) << 8) | quint32(byteAt(sampleBytes, offset + 3));
            raw = static_cast<qint32>(bits);
        } else {
            // High byte first: FF FE is -2 when signed and 65534 when not. Bytes short of a full
            // sample at the end are left out by the loop condition.
            const quint16 bits = static_cast<quint16>((byteAt(sampleBytes, offset) << 8) | byteAt(sampleBytes, offset + 1));
            raw = scale.isSigned ? double(static_cast<qint16>(bits)) : double(bits);
        }
        values.append(raw * scale.factor);
    }
    return values;
}

QByteArray recordValueLine(double value)
{
    QByteArray line;
    appendRecordValueLines(line, {value});
    return line;
}

void appendRecordValueLines(QByteArray &lines, const QVector<double> &values)
{
    // A line is at most a sign, six digits, a point and an exponent: well inside this.
    constexpr int MaxLine = 32;
    // An estimate, not a limit: "-1.23457e-05" with its CR LF takes 14 bytes.
    lines.reserve(lines.size() + values.size() * 14);
    for (double value : values) {
        if (!std::isfinite(value)) {
            lines.append(QByteArray::number(value, 'g', 6) + "\r\n");
            continue;
        }
        // As printf's "%.6g", which is what QByteArray::number(value, 'g', 6) writes for a
        // finite value, without its allocations: a capture writes 32 000 lines a second.
        char text[MaxLine];
        // Two bytes are held back for CR LF. to_chars() writes no terminating zero, so the append
        // below needs the explicit length.
        char *end = std::to_chars(text, text + MaxLine - 2, value, std::chars_format::general, 6).ptr;
        *end++ = '\r';
        *end++ = '\n';
        lines.append(text, int(end - text));
    }
}

QByteArray recordHeaderLine(const QString &code, const QString &name)
{
    return (code + name).toLocal8Bit() + "\r\n";
}
