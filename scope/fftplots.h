#ifndef FFTPLOTS_H
#define FFTPLOTS_H

#include "fft.h"

#include <QColor>

class QCustomPlot;
class QWidget;

// The trace widget's FFT window: a tool bar over two rows of two plots titled CH1..CH4.
// The plots become children of the window.
void layOutFftWindow(QWidget &window, QCustomPlot *plots[4]);

// A channel's spectrum as the plot's one graph, in the channel's colour, axes fitted.
void plotSpectrum(QCustomPlot *plot, const Spectrum &spectrum, const QColor &color);

// A hidden channel's plot: no graph, its labels kept.
void clearSpectrum(QCustomPlot *plot);

#endif // FFTPLOTS_H
