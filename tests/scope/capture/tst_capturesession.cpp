/*
 * Drives a capture session by hand through the steps of a run: mapping channels to quantities,
 * decoding blocks of stream frames into scaled samples, checking the stop condition and writing
 * the samples to record files. Each test builds its own session and sets its public fields
 * directly, so a step can be tried without the ones before it. Arrays and maps count the channels
 * from 0, while file names and condition texts count them from CH1. The scales depend on the
 * mapping, so a map has to be in place before they are taken.
 */
#include "filecontent.h"
#include "capturesession.h"
#include "quantitycatalogue.h"
#include "streamframes.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// The 31 seconds do not show in the file names, which go down to the minute: "2024-03-05 14.07".
const QDateTime FixedTime(QDate(2024, 3, 5), QTime(14, 7, 31));

// Builds a catalogue row of six fields and fills five by index; the sixth stays empty, as the
// tests do not need it.
QStringList record(const QString &name, const QString &code, const QString &min, const QString &max,
                   const QString &unit)
{
    QStringList fields;
    for (int field = 0; field < 6; ++field)
        fields.append(QString());
    fields[QuantityName] = name;
    fields[QuantityCode] = code;
    fields[QuantityMin] = min;
    fields[QuantityMax] = max;
    fields[QuantityUnit] = unit;
    return fields;
}

// The tests read scaling out of these texts: "0.1V" gives factor 0.1 and one decimal, "0.01%"
// gives 0.01, and the negative minimum of Torque makes its samples signed.
const QList<QStringList> Records = {record("Motor speed", "Pn-F00", "-9000", "9000", "1RPM"),
                                    record("Bus voltage", "Pn-F01", "0", "1000.0", "0.1V"),
                                    record("Torque", "Pn-F02", "-300.00", "300.00", "0.01%")};

} // namespace

class tst_CaptureSession : public QObject
{
    Q_OBJECT

private slots:
    void scalesComeFromTheMappedQuantities();
    void conditionChannelIsTheNumberInItsText_data();
    void conditionChannelIsTheNumberInItsText();
    void stopConditionLooksAtItsChannelOnly_data();
    void stopConditionLooksAtItsChannelOnly();
    void recordFilesGetHeadersAndLines();
    void aFileThatLosesDataIsNamedUntilTheNextRun();
    void blockIsDecodedForTheCheckedChannels();
    void blockWithoutFrameOrMapGivesNothing();
    void typedStopInputs_data();
    void typedStopInputs();
    void runTakesDecimalsFromItsFirstBlock();
    void runMapsItsChannelsUntilItEnds();
};

void tst_CaptureSession::scalesComeFromTheMappedQuantities()
{
    CaptureSession session;
    // Channel 1 is left out and channel 3 names a code that has no record, which gives both ways
    // of ending up without a scale.
    session.channelMap = {{{0, "Pn-F01"}}, {{2, "Pn-F02"}}, {{3, "Pn-F99"}}};
    session.takeChannelScales(Records);
    QCOMPARE(session.channelScale(0).factor, 0.1);
    QCOMPARE(session.channelScale(0).decimals, 1u);
    QVERIFY(!session.channelScale(0).isSigned);
    QCOMPARE(session.channelScale(2).factor, 0.01);
    QVERIFY(session.channelScale(2).isSigned);
    // Unmapped, or a code without a record: raw values.
    for (int c : {1, 3}) {
        QCOMPARE(session.channelScale(c).factor, 1.0);
        QCOMPARE(session.channelScale(c).decimals, 0u);
    }
    // The scales stay those of the map they were taken from.
    session.channelMap = {{{0, "Pn-F00"}}};
    QCOMPARE(session.channelScale(0).factor, 0.1);
}

void tst_CaptureSession::conditionChannelIsTheNumberInItsText_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<int>("number");
    QTest::newRow("CH3") << "CH3" << 3;
    QTest::newRow("no condition") << QString() << 0;
    QTest::newRow("not a channel") << "??" << 0;
}

void tst_CaptureSession::conditionChannelIsTheNumberInItsText()
{
    QFETCH(QString, channel);
    QFETCH(int, number);
    CaptureSession session;
    // A null text inserts nothing, which stands for a run without a condition; the expected number
    // 0 then means "no channel".
    if (!channel.isNull())
        session.stopCondition.insert(channel, "<=");
    QCOMPARE(session.conditionChannel(), number);
}

void tst_CaptureSession::stopConditionLooksAtItsChannelOnly_data()
{
    QTest::addColumn<QString>("channel");
    QTest::addColumn<QString>("level");
    QTest::addColumn<bool>("met");
    QTest::newRow("its channel meets it") << "CH2" << "5" << true;
    QTest::newRow("its channel does not") << "CH2" << "6" << false;
    QTest::newRow("another channel would") << "CH1" << "5" << false;
    QTest::newRow("no condition") << QString() << "0" << false;
}

void tst_CaptureSession::stopConditionLooksAtItsChannelOnly()
{
    QFETCH(QString, channel);
    QFETCH(QString, level);
    QFETCH(bool, met);
    CaptureSession session;
    if (!channel.isNull())
        session.stopCondition.insert(channel, ">=");
    // CH2 holds 3 and 5, so level 5 is met by a single sample and 6 by none. CH1 never reaches 5,
    // although CH2 and CH3 do.
    const QVector<double> samples[4] = {{1, 2}, {3, 5}, {9}, {}};
    QCOMPARE(session.stopConditionMet(samples, level), met);
}

void tst_CaptureSession::recordFilesGetHeadersAndLines()
{
    QTemporaryDir dir;
    CaptureSession session;
    // This folder does not exist yet, so createChannelFiles has to make it.
    session.scopeFolder = dir.filePath("scope");
    QVERIFY(session.createChannelFiles(FixedTime));
    const QString ch1 = session.scopeFolder + "/2024-03-05 14.07_CH1.txt";
    QCOMPARE(QFileInfo(session.channelFiles[0]).absoluteFilePath(), ch1);
    QVERIFY(session.writeHeaders({{{0, "Pn-F00"}}, {{1, "Pn-F02"}}}, Records));
    const QVector<double> samples[4] = {{1, -2.5}, {0.01}, {7}, {}};
    // Channel 3's block carried no bytes: nothing of it is recorded.
    QVERIFY(session.recordSamples({4, 2, 0, 0}, samples));
    // Closing flushes what is still buffered, so the files can be read back in full.
    session.closeChannelFiles();
    QCOMPARE(fileContent(ch1), QByteArray("Pn-F00Motor speed\r\n1\r\n-2.5\r\n"));
    QCOMPARE(fileContent(session.scopeFolder + "/2024-03-05 14.07_CH2.txt"), QByteArray("Pn-F02Torque\r\n0.01\r\n"));
    QCOMPARE(fileContent(session.scopeFolder + "/2024-03-05 14.07_CH3.txt"), QByteArray());
    QVERIFY(session.incompleteFiles().isEmpty());
}

// A device that is always full: every write fails as on a full file system.
void tst_CaptureSession::aFileThatLosesDataIsNamedUntilTheNextRun()
{
    if (!QFileInfo::exists("/dev/full"))
        QSKIP("no /dev/full here");
    CaptureSession session;
    session.channelFiles[1].setFileName("/dev/full");
    QVERIFY(session.channelFiles[1].open(QIODevice::WriteOnly));
    const QVector<double> samples[4] = {{}, {1, 2}, {}, {}};
    // /dev/full opens normally and fails on writing. QFile buffers small writes, so the loss can
    // be returned here only if the call flushes them.
    QVERIFY(!session.recordSamples({0, 4, 0, 0}, samples));
    QCOMPARE(session.incompleteFiles(), QStringList{"full"});
    // Once it has lost data it gets nothing more, and is named once.
    QVERIFY(session.recordSamples({0, 4, 0, 0}, samples));
    QCOMPARE(session.incompleteFiles(), QStringList{"full"});
    // A new run forgets the files named in the last one.
    session.startRun();
    QVERIFY(session.incompleteFiles().isEmpty());
    session.closeChannelFiles();
}

// Needs only the class declaration, so it can stand before the remaining test bodies. No
// application object is created.
QTEST_APPLESS_MAIN(tst_CaptureSession)
void tst_CaptureSession::blockIsDecodedForTheCheckedChannels()
{
    CaptureSession session;
    session.channelMap = {{{0, "Pn-F01"}}};
    session.takeChannelScales(Records);
    ChannelUses uses;
    for (int c = 1; c < 4; ++c)
        uses[c].checked = false;
    CapturedSamples captured;
    // Two frames in one block: the samples are joined, while the byte counts keep four entries per
    // frame. Bus voltage is unsigned, so -1 is read as 65535 and scaled to 6553.5.
    QVERIFY(session.decodeBlock(channel1Frame({11, 250}) + channel1Frame({-1}), uses, &captured));
    QCOMPARE(captured.byteCounts, QList<int>({4, 0, 0, 0, 2, 0, 0, 0}));
    const QVector<double> expected{1.1, 25.0, 6553.5};
    // The size is checked first to keep the indexing in range. The values are then compared one by
    // one, because QCOMPARE allows for rounding on single doubles but not inside a vector.
    QCOMPARE(captured.samples[0].size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(captured.samples[0][i], expected[i]);
    for (int c = 1; c < 4; ++c)
        QVERIFY(captured.samples[c].isEmpty());
}

void tst_CaptureSession::blockWithoutFrameOrMapGivesNothing()
{
    CaptureSession session;
    CapturedSamples captured;
    QVERIFY(!session.decodeBlock(channel1Frame({1}), ChannelUses(), &captured));
    // With a map in place, only the frame can be the reason for the refusal: its length field 0010
    // claims 16 bytes and the block holds six.
    session.channelMap = {{{0, "Pn-F00"}}};
    // A length past the end of the block: no whole frame.
    QVERIFY(!session.decodeBlock(QByteArray::fromHex("011400100000"), ChannelUses(), &captured));
    QVERIFY(captured.byteCounts.isEmpty());
}

void tst_CaptureSession::typedStopInputs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("level");
    QTest::addColumn<int>("durationMs");

    // The same text is read as a level and as milliseconds. A duration has to be a whole number
    // that is not negative, or it becomes 0.
    QTest::newRow("whole") << "250" << 250.0 << 250;
    QTest::newRow("fraction") << "2.5" << 2.5 << 0;
    QTest::newRow("negative") << "-40" << -40.0 << 0;
    QTest::newRow("not a number") << "abc" << 0.0 << 0;
    QTest::newRow("empty") << "" << 0.0 << 0;
}

void tst_CaptureSession::typedStopInputs()
{
    QFETCH(QString, text);
    QFETCH(double, level);
    QFETCH(int, durationMs);
    QCOMPARE(CaptureSession::stopLevel(text), level);
    QCOMPARE(CaptureSession::stopDurationMs(text), durationMs);
}

void tst_CaptureSession::runTakesDecimalsFromItsFirstBlock()
{
    CaptureSession session;
    session.channelDecimals[1] = 3;
    CapturedSamples block;
    block.samples[0] = {1.5};
    // Refused because no run has been started yet.
    QVERIFY(!session.takeDecimals(block, ChannelUses()));
    session.startRun();
    QCOMPARE(session.channelDecimals[1], 0u);
    session.mapChannels({{{0, "Pn-F01"}}, {{1, "Pn-F02"}}, {{2, "Pn-F02"}}}, false, Records);
    ChannelUses uses;
    uses[2].checked = false;
    // A marker value: it survives only if the unchecked channel is left alone.
    session.channelDecimals[2] = 5;
    QVERIFY(session.takeDecimals(block, uses));
    // Channel 2 brought no samples, channel 3 is not checked and keeps its decimals.
    QCOMPARE(QVector<uint>(std::begin(session.channelDecimals), std::end(session.channelDecimals)),
             QVector<uint>({1, 0, 5, 0}));
    block.samples[1] = {2.0};
    // The first block has settled the decimals, so channel 2 keeps 0 even though it now brings
    // samples of a quantity with two.
    QVERIFY(!session.takeDecimals(block, uses));
    QCOMPARE(session.channelDecimals[1], 0u);
}

void tst_CaptureSession::runMapsItsChannelsUntilItEnds()
{
    CaptureSession session;
    session.startRun();
    session.mapChannels({{{0, "Pn-F01"}}}, true, Records);
    QCOMPARE(session.captureMode, CaptureSession::StopConditionRun);
    QCOMPARE(session.channelScale(0).factor, 0.1);
    // Mapping again within the run replaces both the channels and the mode; the flag chooses
    // between the two kinds of run.
    session.mapChannels({{{0, "Pn-F00"}}}, false, Records);
    QCOMPARE(session.captureMode, CaptureSession::FreeRun);
    session.endRun();
    QCOMPARE(session.captureMode, CaptureSession::NoCapture);
    QVERIFY(session.channelMap.isEmpty());
    // Planted by hand, to show that starting a run also drops a map left from before.
    session.channelMap = {{{0, "Pn-F00"}}};
    session.startRun();
    QVERIFY(session.channelMap.isEmpty());
}

#include "tst_capturesession.moc"
