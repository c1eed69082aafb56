/*
 * Computes power-of-two Fourier transforms and turns real samples into an amplitude spectrum.
 * amplitudeSpectrum pads the samples and calls calcFft, which takes its index and factor tables
 * from tablesFor, loads the input in bit-reversed order into split work arrays, and then runs the
 * butterfly stages over them, mostly two per pass. The tables and work arrays belong to the fft
 * object and are changed by a call, so calls on one object must not overlap.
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
    // Subtracting 1 flips the lowest set bit and those below it, so the result is 0 for a single
    // set bit: 8 & 7 is 0, but 12 & 11 is 8.
    return n >= 4 && (n & (n - 1)) == 0;
}

// (a + bi)(c + di) = (ac - bd) + (ad + bc)i, into (re, im).
inline void multiply(double a, double b, double c, double d, double &re, double &im)
{
    re = a * c - b * d;
    im = a * d + b * c;
}

// One pass of two stages, of half-sizes h and 2h, over split arrays: per group of 4h
// values the butterflies of the first stage, then those of the second. The last pass
// writes its results straight into the output.
template<bool Last>
void twoStages(double *__restrict re, double *__restrict im, int n, int h, const double *__restrict wRe,
               const double *__restrict wIm, Complex *__restrict out)
{
    // The stages before half-size h hold 1 + 2 + ... + h/2 = h - 1 factors, so this stage's start
    // there. With h = 4 the first stage reads entries 3 to 6 and the second, of half-size 8,
    // entries 7 to 14.
    const double *aRe = wRe + h - 1;
    const double *aIm = wIm + h - 1;
    const double *bRe = wRe + 2 * h - 1;
    const double *bIm = wIm + 2 * h - 1;
    for (int base = 0; base < n; base += 4 * h) {
        double *r0 = re + base;
        double *r1 = r0 + h;
        double *r2 = r1 + h;
        double *r3 = r2 + h;
        double *i0 = im + base;
        double *i1 = i0 + h;
        double *i2 = i1 + h;
        double *i3 = i2 + h;
        // The four quarters of a group never overlap.
#pragma GCC ivdep
        for (int k = 0; k < h; ++k) {
            double t1r, t1i, t3r, t3i;
            // Quarters 1 and 3 are the upper halves of two first-stage butterflies at the same k,
            // so they share one factor.
            multiply(aRe[k], aIm[k], r1[k], i1[k], t1r, t1i);
            multiply(aRe[k], aIm[k], r3[k], i3[k], t3r, t3i);
            const double a0r = r0[k] + t1r, a0i = i0[k] + t1i;
            const double a1r = r0[k] - t1r, a1i = i0[k] - t1i;
            double a2r, a2i, a3r, a3i;
            // The sum is the first stage's result at position k and the difference the one at k +
            // h, which is why the next line takes its factor h further on.
            multiply(bRe[k], bIm[k], r2[k] + t3r, i2[k] + t3i, a2r, a2i);
            multiply(bRe[k + h], bIm[k + h], r2[k] - t3r, i2[k] - t3i, a3r, a3i);
            if (Last) {
                out[base + k] = Complex(a0r + a2r, a0i + a2i);
                out[base + 2 * h + k] = Complex(a0r - a2r, a0i - a2i);
                out[base + h + k] = Complex(a1r + a3r, a1i + a3i);
                out[base + 3 * h + k] = Complex(a1r - a3r, a1i - a3i);
            } else {
                r0[k] = a0r + a2r;
                i0[k] = a0i + a2i;
                r2[k] = a0r - a2r;
                i2[k] = a0i - a2i;
                r1[k] = a1r + a3r;
                i1[k] = a1i + a3i;
                r3[k] = a1r - a3r;
                i3[k] = a1i - a3i;
            }
        }
    }
}

// One stage of half-size h.
void oneStage(double *__restrict re, double *__restrict im, int n, int h, const double *__restrict wRe,
              const double *__restrict wIm)
{
    const double *aRe = wRe + h - 1;
    const double *aIm = wIm + h - 1;
    for (int base = 0; base < n; base += 2 * h) {
        double *r0 = re + base;
        double *r1 = r0 + h;
        double *i0 = im + base;
        double *i1 = i0 + h;
#pragma GCC ivdep
        for (int k = 0; k < h; ++k) {
            double tr, ti;
            multiply(aRe[k], aIm[k], r1[k], i1[k], tr, ti);
            // The old lower value is kept because both results need it and the first store
            // overwrites it.
            const double ar = r0[k], ai = i0[k];
            r0[k] = ar + tr;
            i0[k] = ai + ti;
            r1[k] = ar - tr;
            i1[k] = ai - ti;
        }
    }
}

} // namespace

fft::fft(QObject *parent)
    : QObject(parent)
{
}

// Builds the tables on the first request for a length and keeps them for the object's life. n must
// be a power of two: the bit count and the strides below rely on it.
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
        // Bit b moves to place bits - 1 - b: for n = 8, index 3 (011) becomes 6 (110).
        int r = 0;
        for (int b = 0; b < bits; ++b)
            r |= ((i >> b) & 1) << (bits - 1 - b);
        t.reversed[i] = r;
    }
    QVector<double> cosines(n / 2);
    QVector<double> sines(n / 2);
    for (int k = 0; k < n / 2; ++k) {
        const double theta = k * (TurnAngle / n);
        cosines[k] = std::cos(theta);
        sines[k] = std::sin(theta);
    }
    // Each stage reads its factors one after the other.
    t.twiddleRe.resize(n - 1);
    t.twiddleIm.resize(n - 1);
    for (int half = 1; half < n; half *= 2) {
        // A stage of half-size half needs every stride-th of the n/2 base angles. For n = 8 and
        // half = 2 the stride is 2, so entries 1 and 2 take angles 0 and 2.
        const int stride = n / (2 * half);
        for (int k = 0; k < half; ++k) {
            t.twiddleRe[half - 1 + k] = cosines[k * stride];
            t.twiddleIm[half - 1 + k] = sines[k * stride];
        }
    }
    return *tables.insert(n, t);
}

// Values of output past the first n are left as they were, and its size is not changed.
bool fft::calcFft(QVector<Complex> input, int n, QVector<Complex> &output)
{
    if (n <= 0 || input.isEmpty() || output.isEmpty() || n <= 1 || (n != 2 && !isPowerOfTwo(n)))
        return false;
    // Never read or write past either vector.
    if (input.size() < n || output.size() < n)
        return false;
    qDebug("come in");

    const Tables &t = tablesFor(n);
    // The work arrays only grow. Leftovers from a longer transform do no harm, as the first n
    // values are overwritten before they are read.
    if (workRe.size() < n) {
        workRe.resize(n);
        workIm.resize(n);
    }
    double *re = workRe.data();
    double *im = workIm.data();
    const Complex *in = input.constData();
    const int *reversed = t.reversed.constData();
    const double *wRe = t.twiddleRe.constData();
    const double *wIm = t.twiddleIm.constData();
    // Two stages per pass through memory: the same butterflies on the same values as one
    // stage at a time. The first two stages are done while the values are put in order.
    int half = 1;
    if (n >= 4) {
        for (int base = 0; base < n; base += 4) {
            // For n = 8 the first group reads inputs 0, 4, 2 and 6, the second 1, 5, 3 and 7.
            const Complex &x0 = in[reversed[base]];
            const Complex &x1 = in[reversed[base + 1]];
            const Complex &x2 = in[reversed[base + 2]];
            const Complex &x3 = in[reversed[base + 3]];
            double t1r, t1i, t3r, t3i;
            // Factor 0 is the whole table of the stage of half-size 1; factors 1 and 2 below are
            // that of half-size 2.
            multiply(wRe[0], wIm[0], x1.real(), x1.imag(), t1r, t1i);
            multiply(wRe[0], wIm[0], x3.real(), x3.imag(), t3r, t3i);
            const double a0r = x0.real() + t1r, a0i = x0.imag() + t1i;
            const double a1r = x0.real() - t1r, a1i = x0.imag() - t1i;
            double a2r, a2i, a3r, a3i;
            multiply(wRe[1], wIm[1], x2.real() + t3r, x2.imag() + t3i, a2r, a2i);
            multiply(wRe[2], wIm[2], x2.real() - t3r, x2.imag() - t3i, a3r, a3i);
            re[base] = a0r + a2r;
            im[base] = a0i + a2i;
            re[base + 2] = a0r - a2r;
            im[base + 2] = a0i - a2i;
            re[base + 1] = a1r + a3r;
            im[base + 1] = a1i + a3i;
            re[base + 3] = a1r - a3r;
            im[base + 3] = a1i - a3i;
        }
        half = 4;
    } else {
        for (int i = 0; i < n; ++i) {
            re[i] = in[reversed[i]].real();
            im[i] = in[reversed[i]].imag();
        }
    }
    Complex *out = output.data();
    // Each pass takes two stages, so half grows fourfold. For n = 64 it runs at 4, then at 16 as
    // the last pass, which fills the output itself; for n = 32 it runs at 4 and leaves half at 16.
    for (; 2 * half < n; half *= 4) {
        if (4 * half == n) {
            twoStages<true>(re, im, n, half, wRe, wIm, out);
            return true;
        }
        twoStages<false>(re, im, n, half, wRe, wIm, out);
    }
    // A length with an odd number of stages, such as 2, 8 or 32, has one left over here; for n = 4
    // nothing remains but the copy.
    if (half < n)
        oneStage(re, im, n, half, wRe, wIm);
    for (int i = 0; i < n; ++i)
        out[i] = Complex(re[i], im[i]);
    return true;
}
Spectrum amplitudeSpectrum(fft &transform, const QVector<double> &samples)
{
    const int count = samples.size();
    // 200 samples give 512, so 312 zeros follow them and the bins lie 15.625 Hz apart.
    const int n = fftLength(count);
    const int used = std::min(count, n);
    QVector<Complex> input(n);
    for (int i = 0; i < used; ++i)
        input[i] = Complex(samples.at(i), 0.0);
    QVector<Complex> output(n);
    // The result needs no check: every table length is a power of two from 2 up, and both vectors
    // hold n values.
    transform.calcFft(input, n, output);

    Spectrum spectrum;
    spectrum.frequencies.resize(n / 2);
    spectrum.amplitudes.resize(n / 2);
    for (int k = 0; k < n / 2; ++k) {
        spectrum.frequencies[k] = k * SampleRateHz / n;
        const double magnitude = std::sqrt(output.at(k).real() * output.at(k).real()
                                           + output.at(k).imag() * output.at(k).imag());
        // For real input a bin's mirror image in the upper half carries the other half of its
        // amplitude, hence the doubling; 0 Hz has no mirror. Dividing by count rather than n keeps
        // the padding from lowering the level: 100 samples of 1 give 100 / 100 = 1 at 0 Hz.
        spectrum.amplitudes[k] = (k >= 1 ? 2 * magnitude : magnitude) / count;
    }
    return spectrum;
}
