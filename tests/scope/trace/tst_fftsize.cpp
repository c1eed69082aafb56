/*
 * Pins how a sample count maps to a transform length: the first table entry not below the count,
 * or the last entry when the count exceeds them all.
 */
#include "fftsize.h"

#include <QtTest>
#include <climits>

class tst_FftSize : public QObject
{
    Q_OBJECT

private slots:
    void lengthIsFirstTableEntryThatHoldsTheSamples_data();
    void lengthIsFirstTableEntryThatHoldsTheSamples();
};

void tst_FftSize::lengthIsFirstTableEntryThatHoldsTheSamples_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("length");
    QTest::newRow("one sample") << 1 << 2;
    QTest::newRow("a power of two itself") << 128 << 128;
    QTest::newRow("100 samples") << 100 << 128;
    QTest::newRow("just past 128: 256 is not offered") << 129 << 512;
    QTest::newRow("200 samples") << 200 << 512;
    QTest::newRow("a full buffer") << 800000 << 1048576;
    QTest::newRow("the table's end") << 2097152 << 2097152;
    // From here on the length is smaller than the count, so a caller cannot rely on all samples
    // fitting into it.
    QTest::newRow("past the table's end") << 2097153 << 2097152;
    QTest::newRow("far past it") << INT_MAX << 2097152;
}

void tst_FftSize::lengthIsFirstTableEntryThatHoldsTheSamples()
{
    QFETCH(int, count);
    QFETCH(int, length);
    QCOMPARE(fftLength(count), length);
}

QTEST_APPLESS_MAIN(tst_FftSize)
#include "tst_fftsize.moc"
