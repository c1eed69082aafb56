#ifndef CAPTURESESSION_H
#define CAPTURESESSION_H

#include "channelbudget.h"
#include "scopestream.h"

#include <QDateTime>
#include <QFile>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

// One block of the stream, decoded and scaled: the byte count of every channel block and
// the values of each checked channel.
struct CapturedSamples
{
    QList<int> byteCounts;
    QVector<double> samples[4];
};

// A scope capture apart from the window: its mode, the channel map with the scales of its
// quantities, the stop condition's test and the channel record files, with the names of
// those that lost data. The "Scope" window shows it and drives it.
class CaptureSession
{
public:
    static constexpr int NoCapture = 0;
    static constexpr int FreeRun = 1;
    static constexpr int StopConditionRun = 2;

    int captureMode = NoCapture;
    // Single-entry maps: channel index 0..3 to the quantity code.
    QList<QMap<int, QString>> channelMap;
    // At most one entry: the condition channel's text ("CH1" .. "CH4") to the operation.
    QMap<QString, QString> stopCondition;
    QString scopeFolder;
    QFile channelFiles[4];

    // Decimals each channel's values are shown with; a run takes them from its first block.
    bool decimalsPending = false;
    uint channelDecimals[4] = {0, 0, 0, 0};

    // A new capture: nothing has been lost yet, no channel is mapped, and the decimals, at
    // 0, wait for the first block.
    void startRun();
    // The channels to capture, with the scales of their quantities, in a free run or one
    // that ends on the stop condition.
    void mapChannels(const QList<QMap<int, QString>> &map, bool conditional, const QList<QStringList> &quantityRecords);
    // No capture: nothing mapped, the record files closed.
    void endRun();
    // While the decimals are pending, each checked channel takes its quantity's from the
    // block, 0 when the block held no samples for it. True when they were taken.
    bool takeDecimals(const CapturedSamples &block, const ChannelUses &uses);

    // The scale of each mapped channel's quantity from the catalogue records, looked up
    // once when the map is made rather than for every block; unmapped ones read as 1:1.
    void takeChannelScales(const QList<QStringList> &quantityRecords);
    const SampleScale &channelScale(int channel) const { return channelScales[channel]; }

    // True when any value meets the condition; false for another operation or no values.
    static bool checkStopCondition(const QString &operation, double level, const QVector<double> &values);
    // The condition's channel number 1..4, or 0 without a condition.
    int conditionChannel() const;
    // True when the condition channel's samples meet the condition at the level typed.
    bool stopConditionMet(const QVector<double> samples[4], const QString &levelText) const;
    // The level and the time (ms) the user typed; what is not a number reads as 0, and a
    // time must be whole and not below 0.
    static double stopLevel(const QString &text);
    static int stopDurationMs(const QString &text);

    // Splits and decodes a block from the link for the channels `uses` checks, with the
    // scales of their quantities. False, and nothing decoded, without a whole frame or
    // without a channel map.
    bool decodeBlock(const QByteArray &block, const ChannelUses &uses, CapturedSamples *captured) const;
    // Each channel's newest value, 0 for a channel without values.
    static QVector<double> latestValues(const QVector<double> samples[4]);
    // True when any channel block carried a sample byte.
    static bool carriesSamples(const QList<int> &byteCounts);

    // Makes the record folder, empties it but for the open record files, and opens a new
    // file for every channel whose file is closed, named after the minute of `now`. False
    // when the folder or a file could not be made.
    bool createChannelFiles(const QDateTime &now);
    void closeChannelFiles();
    // Each mapped channel's file starts over with its quantity's header line. False when a
    // file lost data.
    bool writeHeaders(const QList<QMap<int, QString>> &map, const QList<QStringList> &quantityRecords);
    // Appends each channel's samples, one line each, for the channels the block carries.
    // False when a file lost data now.
    bool recordSamples(const QList<int> &byteCounts, const QVector<double> samples[4]);
    // Names of the record files that lost data since the capture started.
    QStringList incompleteFiles() const { return incomplete; }

private:
    bool writeRecord(int channel, const QByteArray &bytes);

    SampleScale channelScales[4];
    QStringList incomplete;
};

#endif // CAPTURESESSION_H
