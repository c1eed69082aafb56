/*
 * Checks scanValues(), which finds the two lowest and two highest values of a slice and its
 * travel, the sum of the steps between neighbouring values. Each row puts the slice behind a
 * number of other points in a SampleBuffer, so that it can start inside a chunk or cross into the
 * next, and compares all five figures exactly. Short rows place the extremes first, last, twice or
 * at infinity, in even and odd lengths; long rows are checked against a sort and a plain sum.
 */
#include "valuescan.h"

#include <QtTest>
#include <algorithm>
#include <cmath>
#include <limits>

// Built twice: as the program builds the scan, and with VELMORIC_PLAIN_VALUE_SCAN, the
// two-lane form that compilers without vector types take. Both must give every row's figures.

namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();
constexpr double Largest = std::numeric_limits<double>::max();

// The slice's values after `lead` other points in a chunked buffer, as the render pass
// reads them: a slice that crosses a chunk is read piece by piece.
PointSeries seriesOf(const QVector<double> &values, int lead)
{
    SampleBuffer buffer;
    // The points ahead carry 1000 and more, above the values of the short rows that have a lead,
    // so one read by mistake would show up in the high figures.
    for (int i = 0; i < lead; ++i)
        buffer.append(QPointF(i, 1000.0 + i));
    for (int i = 0; i < values.size(); ++i)
        buffer.append(QPointF(lead + i, values.at(i)));
    return buffer.series();
}

QString describe(const QVector<double> &figures)
{
    // Seventeen significant digits tell any two doubles apart.
    QStringList texts;
    for (double figure : figures)
        texts << QString::number(figure, 'g', 17);
    return texts.join(QLatin1String(", "));
}

} // namespace

class tst_ValueScan : public QObject
{
    Q_OBJECT

private slots:
    void scanRunsTheFormItWasBuiltFor();
    void extremesAndTravelOfASlice_data();
    void extremesAndTravelOfASlice();
};

void tst_ValueScan::scanRunsTheFormItWasBuiltFor()
{
#if defined(VELMORIC_PLAIN_VALUE_SCAN) || !(defined(__GNUC__) || defined(__clang__))
    QVERIFY(!valueScanInVectorRegisters());
#else
    QVERIFY(valueScanInVectorRegisters());
#endif
}

void tst_ValueScan::extremesAndTravelOfASlice_data()
{
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<int>("lead");
    // low, next low, high, next high, travel
    QTest::addColumn<QVector<double>>("expected");

    // Three places are left in the chunk: a slice of six is split three and three. The row that
    // starts one later, with seven values, is split two and five.
    const int nearChunkEnd = SampleBuffer::ChunkPoints - 3;
    // Figures that found no value keep their starting infinity, positive for the lows and negative
    // for the highs. With one value this still holds for both next figures.
    QTest::newRow("no value") << QVector<double>{} << 0 << QVector<double>{Infinity, Infinity, -Infinity, -Infinity, 0};
    QTest::newRow("one value") << QVector<double>{5} << 0 << QVector<double>{5, Infinity, 5, -Infinity, 0};
    QTest::newRow("one value, last of a chunk")
        << QVector<double>{-2} << SampleBuffer::ChunkPoints - 1 << QVector<double>{-2, Infinity, -2, -Infinity, 0};
    QTest::newRow("two values") << QVector<double>{3, -1} << 0 << QVector<double>{-1, 3, 3, -1, 4};
    // The 2 is next to both ends at once: next low after 1 and next high below 4. The travel is 3
    // + 2 = 5.
    QTest::newRow("three values") << QVector<double>{1, 4, 2} << 0 << QVector<double>{1, 2, 4, 2, 5};
    QTest::newRow("even length, low first, high last")
        << QVector<double>{-7, 0, 3, 9} << 0 << QVector<double>{-7, 0, 9, 3, 16};
    QTest::newRow("odd length, high first, low last")
        << QVector<double>{8, 2, 5, 1, -4} << 0 << QVector<double>{-4, 1, 8, 5, 18};
    QTest::newRow("low last of an even length")
        << QVector<double>{4, 6, 5, -3} << 0 << QVector<double>{-3, 4, 6, 5, 2 + 1 + 8};
    QTest::newRow("high last of an odd length")
        << QVector<double>{0, -1, 2, 1, 7} << 0 << QVector<double>{-1, 0, 7, 2, 1 + 3 + 1 + 6};
    QTest::newRow("negative values only")
        << QVector<double>{-3, -10, -2, -8, -5, -9} << 0 << QVector<double>{-10, -9, -2, -3, 7 + 8 + 6 + 3 + 4};
    // A value that occurs twice is its own neighbour in rank, so low and next low are both 0 here.
    QTest::newRow("extremes shared by two points")
        << QVector<double>{2, 7, 7, 0, 0, 3} << 0 << QVector<double>{0, 0, 7, 7, 5 + 7 + 3};
    QTest::newRow("all equal") << QVector<double>{4, 4, 4, 4, 4} << 0 << QVector<double>{4, 4, 4, 4, 0};
    // The first step, from the largest double to its negative, overflows to infinity. The smallest
    // denormal must survive as next high and not be flushed to 0.
    QTest::newRow("largest doubles")
        << QVector<double>{Largest, -Largest, 0, std::numeric_limits<double>::denorm_min()} << 0
        << QVector<double>{-Largest, 0, Largest, std::numeric_limits<double>::denorm_min(), Infinity};
    // No two infinities of one sign stand side by side, which would make a step, and so the
    // travel, not a number.
    QTest::newRow("infinities") << QVector<double>{-Infinity, 1, Infinity, 2} << 0
                                << QVector<double>{-Infinity, 1, Infinity, 2, Infinity};
    QTest::newRow("even length across a chunk, low first, high last")
        << QVector<double>{-5, 1, -1, 2, 0, 6} << nearChunkEnd << QVector<double>{-5, -1, 6, 2, 6 + 2 + 3 + 2 + 6};
    QTest::newRow("odd length across a chunk, high first, low last")
        << QVector<double>{9, 3, 4, -2, 5, 1, -6} << nearChunkEnd + 1
        << QVector<double>{-6, -2, 9, 5, 6 + 1 + 6 + 7 + 4 + 7};

    // Long slices against the extremes of the values sorted and the travel summed.
    for (const int length : {999, 1000}) {
        QVector<double> values;
        quint32 seed = 99;
        for (int i = 0; i < length; ++i) {
            // A fixed seed and wrapping 32-bit arithmetic give the same values on each run. They
            // are whole numbers from -10000 to 10000, so the travel is exact in whatever order the
            // steps are added.
            seed = seed * 1664525u + 1013904223u;
            values.append(int(seed >> 8) % 20001 - 10000);
        }
        QVector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        double travel = 0;
        for (int i = 1; i < length; ++i)
            travel += std::abs(values.at(i) - values.at(i - 1));
        // The first 300 values fill up one chunk and the rest lie beyond it.
        QTest::addRow("%d values across a chunk", length)
            << values << SampleBuffer::ChunkPoints - 300
            << QVector<double>{sorted.first(), sorted.at(1), sorted.last(), sorted.at(length - 2), travel};
    }
}

void tst_ValueScan::extremesAndTravelOfASlice()
{
    QFETCH(QVector<double>, values);
    QFETCH(int, lead);
    QFETCH(QVector<double>, expected);

    const PointSeries series = seriesOf(values, lead);
    // No travel is negative, so the -1 shows whether the scan sets the figure even for an empty
    // slice.
    double travel = -1;
    const ValueExtremes found = scanValues(series, lead, values.size(), travel);
    const QVector<double> figures{found.low, found.nextLow, found.high, found.nextHigh, travel};
    QVERIFY2(figures == expected, qPrintable(describe(figures) + QLatin1String(" instead of ") + describe(expected)));
}

QTEST_APPLESS_MAIN(tst_ValueScan)
#include "tst_valuescan.moc"
