#ifndef SCOPESTREAM_H
#define SCOPESTREAM_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

// The function-0x14 stream: the frames the scope sends and the blocks the drive streams.
// Pure functions; a malformed block is never read outside its bytes.

// Channel type bytes of the configuration frame.
constexpr quint8 ScopeChannelOff = 0x00;
constexpr quint8 ScopeChannel16 = 0x10;
constexpr quint8 ScopeChannel32 = 0x20;

struct ScopeChannelSetting
{
    quint8 type = ScopeChannelOff;
    quint8 index = 0;
};

// 01 14 T1 I1 .. T4 I4 and its CRC, low byte first.
QByteArray scopeConfigFrame(const std::array<ScopeChannelSetting, 4> &channels);
// The configuration with every channel off.
QByteArray scopeStopFrame();

// Splits one block from the link into frames by their length field; what cannot be a
// whole frame (a zero length with more than 4 bytes left, a length past the end, 4 bytes
// or fewer left over) ends the splitting and is dropped.
QList<QByteArray> splitScopeBlock(const QByteArray &block);

struct ChannelLayout
{
    bool checked = false;
    bool wide = false; // 4-byte samples
};

struct DecodedScopeBlock
{
    QList<int> byteCounts;     // one per channel block of every frame
    QByteArray sampleBytes[4]; // whole samples only, in received order
};

// Decodes the channel blocks of each frame. An unchecked channel's block is taken as its
// two header bytes. A block running past its frame gives the whole samples present.
DecodedScopeBlock decodeScopeFrames(const QList<QByteArray> &frames, const std::array<ChannelLayout, 4> &layout);

// How a quantity's raw samples become the values shown.
struct SampleScale
{
    bool isSigned = false; // 16-bit only; 32-bit samples are always signed
    double factor = 1.0;
    uint decimals = 0;
};
// From the catalogue texts of the quantity (all empty when the code has no record).
SampleScale sampleScale(const QString &code, const QString &min, const QString &max, const QString &unit);

QVector<double> convertSamples(const QByteArray &sampleBytes, bool wide, const SampleScale &scale);

// One line of a channel record file: the value in "g" format, 6 significant digits, CR LF.
QByteArray recordValueLine(double value);
// The lines of all the values, appended to `lines`.
void appendRecordValueLines(QByteArray &lines, const QVector<double> &values);
// The header line: code and name in the local 8-bit encoding, CR LF.
QByteArray recordHeaderLine(const QString &code, const QString &name);

#endif // SCOPESTREAM_H
