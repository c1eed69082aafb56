// The trace widget's FFT: calcFft beside FFTW's complex double transform of the same
// length (plan made once, outside the timing; one thread), with the largest difference
// between the two results, and one showFft on four channels of 800 000 samples with
// QCustomPlot's drawing included. Target: calcFft within 3x of FFTW (median).
// The two transforms take turns, one run each (A, B, A, B ...), so that a change in the
// machine's load falls on both alike; the figures are the median and the best of the runs.
#include "benchfigures.h"
#include "fft.h"
#include "plotter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fftw3.h>
#include <string>
#include <vector>
#include <qcustomplot.h>

namespace {

constexpr int FullBuffer = 800000;
constexpr double TargetRatio = 3.0;

// The best of several runs, in microseconds.
template<typename Run>
double bestMicroseconds(int runs, Run run)
{
    double best = 1e300;
    QElapsedTimer clock;
    for (int i = 0; i < runs; ++i) {
        clock.restart();
        run();
        best = std::min(best, clock.nsecsElapsed() / 1e3);
    }
    return best;
}

double microseconds(const QElapsedTimer &clock)
{
    return clock.nsecsElapsed() / 1e3;
}

struct Comparison {
    int n;
    double calcFftUs;  // medians
    double fftwUs;
    double calcFftBestUs;
    double fftwBestUs;
    int runs;
    double largestDifference;
};

Comparison compare(int n)
{
    QVector<Complex> input(n);
    quint32 seed = 12345;
    for (Complex &v : input) {
        seed = seed * 1664525u + 1013904223u;
        const double re = int(seed >> 8) % 2001 - 1000;
        seed = seed * 1664525u + 1013904223u;
        v = Complex(re, int(seed >> 8) % 2001 - 1000);
    }
    QVector<Complex> output(n);
    fft transform;
    transform.calcFft(input, n, output); // tables made once, like FFTW's plan
    const int runs = n <= 65536 ? 50 : 15;

    auto *in = fftw_alloc_complex(n);
    auto *out = fftw_alloc_complex(n);
    fftw_plan plan = fftw_plan_dft_1d(n, in, out, FFTW_FORWARD, FFTW_MEASURE);
    for (int i = 0; i < n; ++i) {
        in[i][0] = input.at(i).real();
        in[i][1] = input.at(i).imag();
    }
    fftw_execute(plan);
    std::vector<double> ours;
    std::vector<double> theirs;
    QElapsedTimer clock;
    for (int i = 0; i < runs; ++i) {
        clock.restart();
        transform.calcFft(input, n, output);
        ours.push_back(microseconds(clock));
        clock.restart();
        fftw_execute(plan);
        theirs.push_back(microseconds(clock));
    }
    double largest = 0;
    for (int i = 0; i < n; ++i)
        largest = std::max(largest, std::abs(output.at(i) - Complex(out[i][0], out[i][1])));
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
    return {n, BenchFigures::median(ours), BenchFigures::median(theirs), BenchFigures::minimum(ours),
            BenchFigures::minimum(theirs), runs, largest};
}

double showFftMilliseconds()
{
    Plotter plotter;
    plotter.resize(660, 480);
    plotter.setCurveColors(Qt::yellow, Qt::green, Qt::cyan, Qt::magenta);
    plotter.setChannelsVisible(true, true, true, true, true);
    QVector<double> values(FullBuffer);
    for (int i = 0; i < FullBuffer; ++i)
        values[i] = 300 * std::sin(i / 200.0) + (i % 7);
    plotter.receivePlotterDataScopeSlot({}, {}, {}, {});
    plotter.receivePlotterDataScopeSlot(values, values, values, values);
    plotter.showAllDataSlot();
    plotter.setXMeasurement(true);
    // A run first, so the transform's tables are made as they are after a first FFT.
    plotter.showFft();
    return bestMicroseconds(3, [&] { plotter.showFft(); }) / 1e3;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir workDir;
    QDir::setCurrent(workDir.path());
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    const std::string startLoad = BenchFigures::loadAverage();

    const Comparison sizes[] = {compare(1 << 16), compare(1 << 20)};
    const double showMs = showFftMilliseconds();

    std::printf("showFft, four channels of %d samples (N = 1048576 each), QCustomPlot included: %.1f ms\n",
                FullBuffer, showMs);
    bool met = true;
    for (const Comparison &c : sizes) {
        met = met && c.calcFftUs <= TargetRatio * c.fftwUs;
        std::printf("largest difference from FFTW at %d: %.3g\n", c.n, c.largestDifference);
    }
    std::printf("target (calcFft within %.0fx of FFTW, median) met: %s\n", TargetRatio, met ? "yes" : "no");
    for (const Comparison &c : sizes)
        std::printf("fft %d best of %d interleaved runs: calcFft %.0f us, FFTW %.0f us, ratio %.2f\n", c.n, c.runs,
                    c.calcFftBestUs, c.fftwBestUs, c.calcFftBestUs / c.fftwBestUs);
    for (const Comparison &c : sizes)
        std::printf("fft %d: calcFft %.0f us, FFTW %.0f us, ratio %.2f\n", c.n, c.calcFftUs, c.fftwUs,
                    c.calcFftUs / c.fftwUs);
    std::printf("load average: %s at the start, %s at the end\n", startLoad.c_str(), BenchFigures::loadAverage().c_str());
    return 0;
}
