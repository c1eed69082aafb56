#ifndef FFT_H
#define FFT_H

#include <QMap>
#include <QObject>
#include <QVector>
#include <complex>

using Complex = std::complex<double>;

// Radix-2 decimation-in-time FFT, forward and unnormalised: X[k] = sum x[j] e^(-2 pi i jk/n).
// The twiddle factors use the angle step -6.283185306 / n. Bit-reversal and twiddle tables
// are kept per length, so repeated transforms of one length allocate nothing.
class fft : public QObject
{
    Q_OBJECT

public:
    explicit fft(QObject *parent = nullptr);

    // Transforms the first n values of input into the first n values of output, which must
    // hold at least n values already (input too). False, doing nothing, for n below 2, a
    // length that is not a power of two, or an empty vector.
    bool calcFft(QVector<Complex> input, int n, QVector<Complex> &output);

private:
    struct Tables
    {
        QVector<int> reversed; // index with its bits reversed
        // Per stage of half-size h, W[k * n / 2h] for k < h at offset h - 1, real and
        // imaginary parts apart so that a stage's loop runs over plain arrays.
        QVector<double> twiddleRe;
        QVector<double> twiddleIm;
    };
    const Tables &tablesFor(int n);

    QMap<int, Tables> tables;
    // The values being transformed, real and imaginary parts apart; kept between calls.
    QVector<double> workRe;
    QVector<double> workIm;
};

// The samples' rate: 8 kHz.
constexpr double SampleRateHz = 8000.0;

// The single-sided amplitude spectrum of real samples: zero-padded to the FFT length table's
// entry for their count (only that many used when there are more), bins 0 to N/2 - 1 at
// k x 8000 / N Hz, amplitudes |X[k]| doubled above 0 Hz and divided by the sample count
// (so no samples give one bin of NaN).
struct Spectrum
{
    QVector<double> frequencies;
    QVector<double> amplitudes;
};
Spectrum amplitudeSpectrum(fft &transform, const QVector<double> &samples);

#endif // FFT_H
