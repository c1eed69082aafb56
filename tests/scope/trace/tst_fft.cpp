/*
 * Checks a fast Fourier transform against a directly computed sum, and then the amplitude spectrum
 * built on it. Qt Test first calls the slot whose name ends in _data to fill a table, then runs
 * the slot of the same name once per row. Random samples go through both calcFft and naiveDft, and
 * the results are compared bin by bin. Marker values in the output vectors show which elements a
 * call has written.
 */
#include "fft.h"

#include <QRandomGenerator>
#include <QtTest>
#include <cmath>

namespace {

// The plain sum the transform must equal, with the same angle constant.
QVector<Complex> naiveDft(const QVector<Complex> &x)
{
    const int n = x.size();
    QVector<Complex> out(n);
    for (int k = 0; k < n; ++k) {
        Complex sum;
        for (int j = 0; j < n; ++j) {
            // The product is reduced modulo n to keep the angle within one turn: n = 8, j = 3, k =
            // 5 gives 15 % 8 = 7, so -7/8 of a turn. The constant is slightly short of two pi, and
            // angles of many turns would add up that difference.
            const double theta = (qint64(j) * k % n) * (-6.283185306 / n);
            sum += x.at(j) * Complex(std::cos(theta), std::sin(theta));
        }
        out[k] = sum;
    }
    return out;
}

} // namespace

class tst_Fft : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void transformEqualsThePlainSum_data();
    void transformEqualsThePlainSum();
    void refusesWhatItCannotTransform_data();
    void refusesWhatItCannotTransform();
    void spectrumOfAConstantAndOfABinSine();
};

void tst_Fft::initTestCase()
{
    // The transform notes every call in the debug log.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
}

void tst_Fft::transformEqualsThePlainSum_data()
{
    QTest::addColumn<int>("n");
    for (int n = 2; n <= 2048; n *= 2)
        QTest::addRow("%d", n) << n;
}

void tst_Fft::transformEqualsThePlainSum()
{
    QFETCH(int, n);

    // Seeding with n gives a row the same samples on each run, so a failure can be repeated.
    QRandomGenerator random(n);
    // The three samples beyond n must not affect the result; the expected sum is made from the
    // first n alone.
    QVector<Complex> input(n + 3);
    for (Complex &v : input)
        v = Complex(random.bounded(200.0) - 100, random.bounded(200.0) - 100);
    QVector<Complex> output(n + 2, Complex(7, 7));
    fft transform;
    // Twice: the second run uses the tables the first one made.
    for (int run = 0; run < 2; ++run) {
        QVERIFY(transform.calcFft(input, n, output));
        const QVector<Complex> expected = naiveDft(input.mid(0, n));
        double worst = 0;
        for (int k = 0; k < n; ++k)
            worst = std::max(worst, std::abs(output.at(k) - expected.at(k)));
        // The tolerance grows with n and with the largest part, 100: 2e-7 for n = 2, about 2e-4
        // for n = 2048.
        QVERIFY2(worst < 1e-9 * n * 100, qPrintable(QString::number(worst)));
    }
    // Only the first n outputs are written, and the vector keeps its size.
    QCOMPARE(output.size(), n + 2);
    QCOMPARE(output.at(n), Complex(7, 7));
}

void tst_Fft::refusesWhatItCannotTransform_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("inputSize");
    QTest::addColumn<int>("outputSize");

    QTest::newRow("n of 1") << 1 << 4 << 4;
    QTest::newRow("n of 0") << 0 << 4 << 4;
    QTest::newRow("negative n") << -4 << 4 << 4;
    // Both vectors hold 8, so only the value of n can cause the refusal.
    QTest::newRow("not a power of two") << 6 << 8 << 8;
    QTest::newRow("empty input") << 4 << 0 << 4;
    QTest::newRow("empty output") << 4 << 4 << 0;
    QTest::newRow("input shorter than n") << 8 << 4 << 8;
    QTest::newRow("output shorter than n") << 8 << 8 << 4;
}

void tst_Fft::refusesWhatItCannotTransform()
{
    QFETCH(int, n);
    QFETCH(int, inputSize);
    QFETCH(int, outputSize);

    QVector<Complex> output(outputSize, Complex(7, 7));
    fft transform;
    QVERIFY(!transform.calcFft(QVector<Complex>(inputSize, Complex(1, 0)), n, output));
    // A refused call must leave the output as it was, in values and in size.
    QCOMPARE(output, QVector<Complex>(outputSize, Complex(7, 7)));
}

void tst_Fft::spectrumOfAConstantAndOfABinSine()
{
    fft transform;
    const Spectrum constant = amplitudeSpectrum(transform, QVector<double>(128, 3.0));
    QCOMPARE(constant.frequencies.size(), 64);
    QCOMPARE(constant.amplitudes.at(0), 3.0);
    for (int k = 1; k < 64; ++k)
        QVERIFY(std::abs(constant.amplitudes.at(k)) < 1e-9);

    // A sine of amplitude 2 on bin 16 of 1024 samples: 125 Hz.
    QVector<double> sine(1024);
    for (int i = 0; i < sine.size(); ++i)
        sine[i] = 2 * std::sin(6.283185307179586 * 16 * i / 1024);
    const Spectrum spectrum = amplitudeSpectrum(transform, sine);
    QCOMPARE(spectrum.frequencies.at(16), 125.0);
    // The plain sum has magnitude 2 * 1024 / 2 = 1024 in this bin, so the factor must be 2 / 1024.
    // Bin 0 of the constant above sums to 384 and takes 1 / 128 to give 3, without the doubling.
    QVERIFY(std::abs(spectrum.amplitudes.at(16) - 2) < 1e-6);
}

QTEST_APPLESS_MAIN(tst_Fft)
#include "tst_fft.moc"
