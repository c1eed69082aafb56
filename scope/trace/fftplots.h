#ifndef FFTPLOTS_H
#define FFTPLOTS_H

#include "fft.h"

#include <QColor>
#include <QString>
#include <QVector>

class QCustomPlot;
class QWidget;

// The trace widget's FFT window, 1200 x 600 with the given title: a tool bar over two rows
// of two plots titled CH1..CH4. The plots become children of the window.
void layOutFftWindow(QWidget &window, const QString &title, QCustomPlot *plots[4]);

// A channel's spectrum as the plot's one graph, in the channel's colour, axes fitted.
void plotSpectrum(QCustomPlot *plot, const Spectrum &spectrum, const QColor &color);

// A hidden channel's plot: no graph, its labels kept.
void clearSpectrum(QCustomPlot *plot);

// Each visible channel's spectrum of its selected samples; hidden channels' plots cleared.
void plotSpectra(QCustomPlot *const plots[4], fft &transform, const QVector<double> selected[4],
                 const QVector<bool> &visible, const QVector<QColor> &colors);

#endif // FFTPLOTS_H
