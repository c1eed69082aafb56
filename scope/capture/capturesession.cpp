/*
 * Turns raw stream blocks into scaled values, tests them against the stop condition and appends
 * them to one text file per channel. A run goes through startRun, then mapChannels, since startRun
 * clears the map that decodeBlock needs. createChannelFiles has to come before writeHeaders and
 * recordSamples, which pass over closed files. Both write through writeRecord, which notes a file
 * that lost data in `incomplete` and from then on leaves it alone until writeHeaders starts it
 * over.
 */
#include "capturesession.h"

#include "quantitycatalogue.h"
#include "recordfolder.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {
// A dot parts hours from minutes because Windows allows no colon in a file name.
constexpr char RecordStampFormat[] = "yyyy-MM-dd hh.mm";
} // namespace

void CaptureSession::startRun()
{
    incomplete.clear();
    channelMap.clear();
    decimalsPending = true;
    std::fill(std::begin(channelDecimals), std::end(channelDecimals), 0u);
}

void CaptureSession::mapChannels(const QList<QMap<int, QString>> &map, bool conditional,
                                 const QList<QStringList> &quantityRecords)
{
    channelMap = map;
    // Reads `channelMap`, so the new map has to be stored first.
    takeChannelScales(quantityRecords);
    captureMode = conditional ? StopConditionRun : FreeRun;
}

// Leaves `incomplete` alone, so incompleteFiles() still names the damaged files after the run.
void CaptureSession::endRun()
{
    channelMap.clear();
    closeChannelFiles();
    captureMode = NoCapture;
}

bool CaptureSession::takeDecimals(const CapturedSamples &block, const ChannelUses &uses)
{
    if (!decimalsPending)
        return false;
    for (int c = 0; c < 4; ++c) {
        if (uses[c].checked)
            channelDecimals[c] = block.samples[c].isEmpty() ? 0 : channelScales[c].decimals;
    }
    // Even a block without samples uses up the pending state; later blocks change nothing until
    // the next startRun.
    decimalsPending = false;
    return true;
}

void CaptureSession::takeChannelScales(const QList<QStringList> &quantityRecords)
{
    for (int c = 0; c < 4; ++c) {
        QString code;
        // No break here: if two entries name the same channel, the later one wins. Among the
        // records below, the first match wins.
        for (const QMap<int, QString> &entry : qAsConst(channelMap)) {
            if (!entry.isEmpty() && entry.firstKey() == c)
                code = entry.first();
        }
        QString fields[3];
        for (const QStringList &record : quantityRecords) {
            if (record.value(QuantityCode) == code) {
                fields[0] = record.value(QuantityMin);
                fields[1] = record.value(QuantityMax);
                fields[2] = record.value(QuantityUnit);
                break;
            }
        }
        channelScales[c] = sampleScale(code, fields[0], fields[1], fields[2]);
    }
}

bool CaptureSession::checkStopCondition(const QString &operation, double level, const QVector<double> &values)
{
    // "=" compares doubles exactly, without a tolerance: a level of 2.5 is met only by a sample
    // that scales to 2.5 itself.
    for (double value : values) {
        if ((operation == QLatin1String(">=") && value >= level) || (operation == QLatin1String("=") && value == level)
            || (operation == QLatin1String("<=") && value <= level))
            return true;
    }
    return false;
}

int CaptureSession::conditionChannel() const
{
    if (stopCondition.isEmpty())
        return 0;
    // Cuts off the two letters: "CH3" gives 3. Text without a number there gives 0, which
    // stopConditionMet rejects.
    return stopCondition.firstKey().mid(2).toInt();
}

bool CaptureSession::stopConditionMet(const QVector<double> samples[4], const QString &levelText) const
{
    const int channel = conditionChannel();
    // The range test has to come first: it keeps first() from running on an empty map and the
    // index within 0 to 3.
    return channel >= 1 && channel <= 4
           && checkStopCondition(stopCondition.first(), stopLevel(levelText), samples[channel - 1]);
}

double CaptureSession::stopLevel(const QString &text)
{
    bool isNumber = false;
    const double level = text.toDouble(&isNumber);
    return isNumber ? level : 0;
}

int CaptureSession::stopDurationMs(const QString &text)
{
    bool whole = false;
    const int duration = text.toInt(&whole);
    // "250" gives 250; "1.5" is not whole and "-20" is below 0, so both give 0.
    return whole ? std::max(0, duration) : 0;
}

bool CaptureSession::decodeBlock(const QByteArray &block, const ChannelUses &uses, CapturedSamples *captured) const
{
    const QList<QByteArray> frames = splitScopeBlock(block);
    if (frames.isEmpty() || channelMap.isEmpty())
        return false;
    std::array<ChannelLayout, 4> layout;
    for (int c = 0; c < 4; ++c)
        layout[c] = {uses[c].checked, uses[c].wide};
    const DecodedScopeBlock decoded = decodeScopeFrames(frames, layout);
    captured->byteCounts = decoded.byteCounts;
    // Unchecked channels are not touched, so a `captured` used before keeps their old values.
    for (int c = 0; c < 4; ++c) {
        if (layout[c].checked)
            captured->samples[c] = convertSamples(decoded.sampleBytes[c], layout[c].wide, channelScales[c]);
    }
    return true;
}

QVector<double> CaptureSession::latestValues(const QVector<double> samples[4])
{
    QVector<double> latest(4, 0.0);
    for (int c = 0; c < 4; ++c) {
        if (!samples[c].isEmpty())
            latest[c] = samples[c].last();
    }
    return latest;
}

bool CaptureSession::carriesSamples(const QList<int> &byteCounts)
{
    return std::any_of(byteCounts.begin(), byteCounts.end(), [](int count) { return count != 0; });
}

bool CaptureSession::createChannelFiles(const QDateTime &now)
{
    // Absolute paths, because emptyRecordFolder compares them with absolute paths; a file missing
    // from this list would be deleted while it is being recorded.
    QStringList open;
    for (const QFile &file : channelFiles) {
        if (file.isOpen())
            open.append(QFileInfo(file).absoluteFilePath());
    }
    emptyRecordFolder(scopeFolder, open);
    const QString stamp = now.toString(QLatin1String(RecordStampFormat));
    // Asked after emptyRecordFolder, which makes a missing folder, so this tells whether that
    // worked.
    bool made = QDir(scopeFolder).exists();
    // A file that cannot be opened does not end the loop: the other channels still get theirs and
    // can record.
    for (int c = 0; c < 4; ++c) {
        QFile &file = channelFiles[c];
        if (file.isOpen())
            continue;
        file.setFileName(QStringLiteral("%1/%2_CH%3.txt").arg(scopeFolder, stamp).arg(c + 1));
        // Unbuffered: what a failed write leaves is on disk, where it can be cut off, and no
        // later flush adds it again.
        if (!file.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered))
            made = false;
    }
    return made;
}

void CaptureSession::closeChannelFiles()
{
    for (QFile &file : channelFiles)
        file.close();
}

bool CaptureSession::writeHeaders(const QList<QMap<int, QString>> &map, const QList<QStringList> &quantityRecords)
{
    bool whole = true;
    for (const QMap<int, QString> &entry : map) {
        if (entry.isEmpty())
            continue;
        const int channel = entry.firstKey();
        if (channel < 0 || channel > 3)
            continue;
        const QString code = entry.first();
        for (const QStringList &record : quantityRecords) {
            if (record.value(QuantityCode) != code)
                continue;
            QFile &file = channelFiles[channel];
            if (!file.isOpen())
                continue;
            // The file starts over: what it lost before goes with it.
            if (file.resize(0))
                incomplete.removeAll(QFileInfo(file).fileName());
            // writeRecord stands before `&& whole` so that it runs even after an earlier failure;
            // the other way round, one bad file would leave the rest without headers.
            whole = writeRecord(channel, recordHeaderLine(code, record.value(QuantityName))) && whole;
        }
    }
    return whole;
}

bool CaptureSession::recordSamples(const QList<int> &byteCounts, const QVector<double> samples[4])
{
    bool whole = true;
    for (int c = 0; c < 4; ++c) {
        // A channel block can carry bytes and yet have no values here, as when its channel is
        // unchecked and was not converted.
        if (byteCounts.value(c) == 0 || samples[c].isEmpty() || !channelFiles[c].isOpen())
            continue;
        QByteArray lines;
        appendRecordValueLines(lines, samples[c]);
        whole = writeRecord(c, lines) && whole;
    }
    return whole;
}

// Each block goes to disk at once, so a copy taken meanwhile or a crash loses little. A file
// that has lost data gets nothing more: it ends where the loss began, after its last whole
// line, since a cut one would read back as another value.
bool CaptureSession::writeRecord(int channel, const QByteArray &bytes)
{
    QFile &file = channelFiles[channel];
    const QString name = QFileInfo(file).fileName();
    // Reports success because this loss was already told: callers get false once per file, at the
    // write that failed.
    if (incomplete.contains(name))
        return true;
    // The size before the write marks the end of the last whole line, the point to cut back to.
    const qint64 whole = file.size();
    if (file.write(bytes) == bytes.size() && file.flush())
        return true;
    file.resize(whole);
    // Kept as a bare file name, the form copyRecordFiles looks up in its `lostData`.
    incomplete.append(name);
    return false;
}
