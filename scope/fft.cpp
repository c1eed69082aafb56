/*
 * Turns a run of samples into a one-sided amplitude spectrum by a radix-2 Fourier transform.
 * amplitudeSpectrum fits the samples to the transform length and calls calcFft, which reorders the
 * input and merges ever larger blocks in place. The index and factor tables it needs come from
 * tablesFor, which builds them once per length and keeps them in the fft object.
 */
#include "fft.h"

#include "fftsize.h"

#include <QDebug>
#include <cmath>

namespace {

// The angle of one turn as the transform has always used it, short of 2 pi's full precision.
constexpr double TurnAngle = -6.283185306;

// Lengths of 4 and above; 2 is taken apart by the caller.
bool isPowerOfTwo(int n)
{
    return n >= 4 && (n & (n - 1)) == 0;
}

inline Complex times(const Complex &a, const Complex &b)
{
    return Complex(a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real());
}

} // namespace

fft::fft(QObject *parent)
    : QObject(parent)
{
}

const fft::Tables &fft::tablesFor(int n)
{
    auto found = tables.find(n);
    if (found != tables.end())
        return *found;

    Tables t;
    int bits = 0;
    while ((1 << bits) < n)
        ++bits;
    t.reversed.resize(n);
    for (int i = 0; i < n; ++i) {
        // Mirrors the lowest bits of i: with n = 8, index 3 (011) becomes 6 (110).
        int r = 0;
        for (int b = 0; b < bits; ++b)
            r |= ((i >> b) & 1) << (bits - 1 - b);
        t.reversed[i] = r;
    }
    QVector<Complex> w(n / 2);
    for (int k = 0; k < n / 2; ++k) {
        const double theta = k * (TurnAngle / n);
        w[k] = Complex(std::cos(theta), std::sin(theta));
    }
    // Each stage reads its factors one after the other.
    t.twiddles.resize(n - 1);
    // The stage for `half` starts at slot half - 1: half 1 fills slot 0, half 2 slots 1-2, half 4
    // slots 3-6, which adds up to n - 1 slots. calcFft relies on the same offset.
    for (int half = 1; half < n; half *= 2) {
        const int stride = n / (2 * half);
        for (int k = 0; k < half; ++k)
            t.twiddles[half - 1 + k] = w[k * stride];
    }
    return *tables.insert(n, t);
}

// Returns false, with output untouched, unless n is a power of two from 2 up and both vectors hold
// at least n values; output is not resized here.
bool fft::calcFft(QVector<Complex> input, int n, QVector<Complex> &output)
{
    if (n <= 0 || input.isEmpty() || output.isEmpty() || n <= 1 || (n != 2 && !isPowerOfTwo(n)))
        return false;
    if (input.size() < n || output.size() < n)
        return false;
    qDebug("come in");

    const Tables &t = tablesFor(n);
    const Complex *in = input.constData();
    Complex *out = output.data();
    const int *reversed = t.reversed.constData();
    for (int i = 0; i < n; ++i)
        out[i] = in[reversed[i]];

    for (int half = 1; half < n; half *= 2) {
        const Complex *w = t.twiddles.constData() + half - 1;
        const int size = 2 * half;
        for (int base = 0; base < n; base += size) {
            Complex *lower = out + base;
            Complex *upper = lower + half;
            for (int k = 0; k < half; ++k) {
                const Complex a = lower[k];
                const Complex b = times(w[k], upper[k]);
                lower[k] = a + b;
                upper[k] = a - b;
            }
        }
    }
    return true;
}

Spectrum amplitudeSpectrum(fft &transform, const QVector<double> &samples)
{
    const int count = samples.size();
    const int n = fftLength(count);
    const int used = std::min(count, n);
    QVector<Complex> input(n);
    for (int i = 0; i < used; ++i)
        input[i] = Complex(samples.at(i), 0.0);
    QVector<Complex> output(n);
    transform.calcFft(input, n, output);

    Spectrum spectrum;
    spectrum.frequencies.resize(n / 2);
    spectrum.amplitudes.resize(n / 2);
    for (int k = 0; k < n / 2; ++k) {
        spectrum.frequencies[k] = k * SampleRateHz / n;
        const double magnitude = std::sqrt(output.at(k).real() * output.at(k).real()
                                           + output.at(k).imag() * output.at(k).imag());
        // Bins above 0 are doubled to stand in for their mirror images in the upper half, which is
        // left out; four samples of 3.0 with n = 4 give 12 / 4 = 3 in bin 0.
        spectrum.amplitudes[k] = (k >= 1 ? 2 * magnitude : magnitude) / count;
    }
    return spectrum;
}
