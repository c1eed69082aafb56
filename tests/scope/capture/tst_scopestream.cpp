/*
 * Checks the path of scope data from received bytes to record text. A block is split into frames,
 * the frames are decoded into sample bytes per channel, and a scale built from a parameter's code,
 * minimum, maximum and unit turns those bytes into values. Values then become text lines, singly
 * or as a whole block, and both ways must write the same text. The frames that configure and stop
 * the capture are compared byte by byte.
 */
#include "scopestream.h"

#include <QtTest>

using Layout = std::array<ChannelLayout, 4>;
// Needed for the Layout column of the test data. The alias also keeps the comma of std::array out
// of the macro's argument.
Q_DECLARE_METATYPE(Layout)

namespace {
Layout channel1(bool wide)
{
    // Channels 2 to 4 keep the defaults of ChannelLayout.
    Layout layout;
    layout[0] = {true, wide};
    return layout;
}

// Motor speed: min "-6000", unit "1RPM".
const SampleScale MotorSpeed = sampleScale(QStringLiteral("Pn-F00"), QStringLiteral("-6000"), QStringLiteral("6000"),
                                           QStringLiteral("1RPM"));
} // namespace

class tst_ScopeStream : public QObject
{
    Q_OBJECT

private slots:
    void blocksDecode_data();
    void blocksDecode();
    void samplesScale_data();
    void samplesScale();
    void configurationFrames_data();
    void configurationFrames();
    void recordLines();
    void recordLinesOfABlockAreTheValuesLines();
};

void tst_ScopeStream::blocksDecode_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<QList<int>>("byteCounts");
    QTest::addColumn<QVector<double>>("samples1");

    // Bytes 2 and 3 hold the length of the whole frame, 0x0010 = 16. Then each channel has two
    // bytes, the second being its number of samples, followed by the samples: here 2 samples, fffe
    // and 0005, so 4 bytes. The six zero bytes are the other three channels with no samples.
    const QByteArray one = QByteArray::fromHex("0114001010 02fffe0005 000000000000");
    Layout all;
    for (ChannelLayout &channel : all)
        channel = {true, false};

    QTest::newRow("one frame") << one << channel1(false) << QList<int>{4, 0, 0, 0} << QVector<double>{-2, 5};
    QTest::newRow("two frames") << one + one << channel1(false) << QList<int>{4, 0, 0, 0, 4, 0, 0, 0}
                                << QVector<double>{-2, 5, -2, 5};
    QTest::newRow("cut second frame") << one + QByteArray::fromHex("0114") << channel1(false) << QList<int>{4, 0, 0, 0}
                                      << QVector<double>{-2, 5};
    // A length of 0 gives no frame and so no byte counts, while "length 2" below still gives one
    // frame with four zero counts.
    QTest::newRow("zero length") << QByteArray::fromHex("01140000100200010002") << channel1(false) << QList<int>{}
                                 << QVector<double>{};
    // A count of 1 stands for 4 bytes here, because the layout and not the frame tells the decoder
    // the sample width.
    QTest::newRow("32-bit") << QByteArray::fromHex("0114000a1001ffffffff") << channel1(true) << QList<int>{4, 0, 0, 0}
                            << QVector<double>{-1};
    // Malformed: nothing outside the block is read, a partial sample is dropped.
    QTest::newRow("length 2") << QByteArray::fromHex("01140002") << all << QList<int>{0, 0, 0, 0} << QVector<double>{};
    QTest::newRow("length 1 of 3 bytes") << QByteArray::fromHex("011401") << all << QList<int>{0, 0, 0, 0}
                                         << QVector<double>{};
    QTest::newRow("empty block") << QByteArray() << all << QList<int>{0, 0, 0, 0} << QVector<double>{};
    // The count 0xff announces 255 samples, reported as 510 bytes. The length 9 leaves 00 07 00
    // for them: one sample of 7, and a single byte that is dropped.
    QTest::newRow("count past the frame") << QByteArray::fromHex("0114000910ff00070008") << all
                                          << QList<int>{510, 0, 0, 0} << QVector<double>{7};
    // The length 7 ends the frame after the first byte of the sample, so the announced 4 bytes are
    // reported but no value results.
    QTest::newRow("header cut") << QByteArray::fromHex("011400071002000710") << all << QList<int>{4, 0, 0, 0}
                                << QVector<double>{};
    // 65535 bytes are announced and 6 are there: the frame is not used at all.
    QTest::newRow("length past the block") << QByteArray::fromHex("0114ffff1002") << all << QList<int>{}
                                           << QVector<double>{};
}

void tst_ScopeStream::blocksDecode()
{
    QFETCH(QByteArray, block);
    QFETCH(Layout, layout);
    QFETCH(QList<int>, byteCounts);
    QFETCH(QVector<double>, samples1);

    const DecodedScopeBlock decoded = decodeScopeFrames(splitScopeBlock(block), layout);
    // Four counts per frame in channel order, one frame after the other; two frames give eight.
    QCOMPARE(decoded.byteCounts, byteCounts);
    QCOMPARE(convertSamples(decoded.sampleBytes[0], layout[0].wide, MotorSpeed), samples1);
}

void tst_ScopeStream::samplesScale_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("min");
    QTest::addColumn<QString>("max");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<uint>("decimals");

    // The minimum decides the sign of a 16-bit sample: fffe is -2 with "-6000" and 65534 with "0".
    QTest::newRow("signed speed") << "Pn-F00" << "-6000" << "6000" << "1RPM" << QByteArray::fromHex("fffe") << false
                                  << QVector<double>{-2} << 0u;
    QTest::newRow("unsigned 16-bit") << "Pn-F05" << "0" << "65535" << "" << QByteArray::fromHex("fffe") << false
                                     << QVector<double>{65534} << 0u;
    // The tilde in the code outweighs the negative minimum, so the sample is read as unsigned.
    QTest::newRow("tilde reads unsigned") << "Pn~F05" << "-1" << "1" << "" << QByteArray::fromHex("fffe") << false
                                          << QVector<double>{65534} << 0u;
    // The number at the start of the unit is the factor: 0x0064 is 100, times 0.01 gives 1, shown
    // with 2 decimals.
    QTest::newRow("0.01 unit") << "Pn-F10" << "0" << "500" << "0.01V" << QByteArray::fromHex("0064") << false
                               << QVector<double>{1} << 2u;
    QTest::newRow("0.1 unit") << "Pn-F11" << "0.0" << "500" << "0.1V" << QByteArray::fromHex("000a") << false
                              << QVector<double>{1} << 1u;
    // 32-bit samples are signed even with a minimum of "0".
    QTest::newRow("32-bit signed") << "Pn-F07" << "0" << "1" << "" << QByteArray::fromHex("ffffffff00000002") << true
                                   << QVector<double>{-1, 2} << 0u;
    // With all texts empty, samples are unsigned and unscaled; the odd third byte is dropped.
    QTest::newRow("no record") << "" << "" << "" << "" << QByteArray::fromHex("ffff01") << false
                               << QVector<double>{65535} << 0u;
}

void tst_ScopeStream::samplesScale()
{
    QFETCH(QString, code);
    QFETCH(QString, min);
    QFETCH(QString, max);
    QFETCH(QString, unit);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, wide);
    QFETCH(QVector<double>, values);
    QFETCH(uint, decimals);

    const SampleScale scale = sampleScale(code, min, max, unit);
    QCOMPARE(scale.decimals, decimals);
    const QVector<double> converted = convertSamples(bytes, wide, scale);
    // Keeps the loop below from indexing past the end of the converted values.
    QCOMPARE(converted.size(), values.size());
    for (int i = 0; i < values.size(); ++i)
        QVERIFY(qFuzzyCompare(converted[i] + 1, values[i] + 1));
}

void tst_ScopeStream::configurationFrames_data()
{
    QTest::addColumn<QVector<int>>("typesAndIndexes");
    QTest::addColumn<QByteArray>("frame");

    // After 01 14 come type and index of each channel in turn, 10 00 and 20 07 and two empty
    // pairs, then two closing bytes that differ with the content.
    QTest::newRow("16-bit and 32-bit") << QVector<int>{0x10, 0, 0x20, 7, 0, 0, 0, 0}
                                       << QByteArray::fromHex("011410002007000000006d6e");
    QTest::newRow("nothing on") << QVector<int>{0, 0, 0, 0, 0, 0, 0, 0}
                                << QByteArray::fromHex("01140000000000000000dec2");
}

void tst_ScopeStream::configurationFrames()
{
    QFETCH(QVector<int>, typesAndIndexes);
    QFETCH(QByteArray, frame);
    std::array<ScopeChannelSetting, 4> channels;
    for (int c = 0; c < 4; ++c)
        channels[c] = {quint8(typesAndIndexes[2 * c]), quint8(typesAndIndexes[2 * c + 1])};
    QCOMPARE(scopeConfigFrame(channels).toHex(), frame.toHex());
    // Stopping is the same frame as a configuration with no channel on.
    QCOMPARE(scopeStopFrame().toHex(), QByteArray("01140000000000000000dec2"));
}

void tst_ScopeStream::recordLines()
{
    QCOMPARE(recordValueLine(1234), QByteArray("1234\r\n"));
    QCOMPARE(recordValueLine(-12.5), QByteArray("-12.5\r\n"));
    QCOMPARE(recordValueLine(0.01), QByteArray("0.01\r\n"));
    // Six significant digits are written, so a million already takes the exponent form.
    QCOMPARE(recordValueLine(1e6), QByteArray("1e+06\r\n"));
    // Code and name are joined with nothing between them.
    QCOMPARE(recordHeaderLine("Pn-F00", "Motor speed"), QByteArray("Pn-F00Motor speed\r\n"));
}

void tst_ScopeStream::recordLinesOfABlockAreTheValuesLines()
{
    // Every 16-bit and many 32-bit samples at the three scales, and values at the edges of
    // six digits and of the fixed notation, each as the toolkit's "g" with 6 digits writes it.
    QVector<double> values = {0.0, 999999.0, 999999.5, 1000000.0, 1234567.0, 0.0001, 0.00001, 0.000123456789,
                              -2147483648.0, 2147483647.0, 1e300, -1e-300, 4.94065645841247e-324,
                              std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};
    // Covers the signed and the unsigned 16-bit range in one run of 98304 values. The remainder
    // picks the scale: 3 stays 3, 4 becomes 0.4 and 5 becomes 0.05. Negative numbers have negative
    // remainders in C++, so they use 1.0 or 0.01.
    for (int raw = -32768; raw <= 65535; ++raw)
        values.append(raw * (raw % 3 == 0 ? 1.0 : raw % 3 == 1 ? 0.1 : 0.01));
    // Steps of 851981 give 5042 samples over the 32-bit range. The counter has 64 bits because the
    // last step goes past the largest 32-bit value.
    for (qint64 raw = -2147483648LL; raw <= 2147483647LL; raw += 65537 * 13)
        values.append(double(raw) * 0.01);
    QByteArray expected;
    for (double value : values)
        expected.append(QByteArray::number(value, 'g', 6) + "\r\n");
    // Text already in the array must stay in front: the function appends and does not replace.
    QByteArray lines("kept\r\n");
    appendRecordValueLines(lines, values);
    QCOMPARE(lines, "kept\r\n" + expected);
}

QTEST_APPLESS_MAIN(tst_ScopeStream)
#include "tst_scopestream.moc"
