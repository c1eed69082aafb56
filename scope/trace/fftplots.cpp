/*
 * Builds a window of four plots and fills them with channel spectra. layOutFftWindow creates the
 * plots and stores them in the caller's array, which plotSpectra then takes, so it must run first.
 * Each later update replaces a plot's graph instead of adding to it.
 */
#include "fftplots.h"

#include <QHBoxLayout>
#include <QToolBar>
#include <QVBoxLayout>
#include <qcustomplot.h>

void layOutFftWindow(QWidget &window, const QString &title, QCustomPlot *plots[4])
{
    window.resize(1200, 600);
    window.setWindowTitle(title);
    auto *toolBar = new QToolBar;
    toolBar->setFixedHeight(26);
    for (int c = 0; c < 4; ++c) {
        auto *plot = new QCustomPlot;
        plot->resize(300, 150);
        // The new row moves the plot's own axis rect down and leaves cell (0, 0) empty for the
        // title.
        plot->plotLayout()->insertRow(0);
        plot->plotLayout()->addElement(0, 0, new QCPTextElement(plot, QStringLiteral("CH%1").arg(c + 1)));
        plots[c] = plot;
    }
    auto *upperRow = new QHBoxLayout;
    upperRow->addWidget(plots[0]);
    upperRow->addWidget(plots[1]);
    auto *lowerRow = new QHBoxLayout;
    lowerRow->addWidget(plots[2]);
    lowerRow->addWidget(plots[3]);
    auto *layout = new QVBoxLayout;
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addLayout(upperRow);
    layout->addLayout(lowerRow);
    window.setLayout(layout);
}

void plotSpectrum(QCustomPlot *plot, const Spectrum &spectrum, const QColor &color)
{
    // Without this the new graph would not be graph 0, which the lines below fill and colour.
    plot->clearGraphs();
    plot->addGraph();
    plot->graph(0)->setData(spectrum.frequencies, spectrum.amplitudes, false);
    plot->graph(0)->setPen(QPen(color));
    plot->xAxis->setLabel(QStringLiteral("X/Hz"));
    plot->yAxis->setLabel(QStringLiteral("Y/An"));
    plot->rescaleAxes(false);
    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    plot->xAxis->setLabelColor(color);
    plot->yAxis->setLabelColor(color);
    plot->replot();
}

void clearSpectrum(QCustomPlot *plot)
{
    plot->clearGraphs();
    plot->replot();
}

void plotSpectra(QCustomPlot *const plots[4], fft &transform, const QVector<double> selected[4],
                 const QVector<bool> &visible, const QVector<QColor> &colors)
{
    for (int c = 0; c < 4; ++c) {
        // value() covers short vectors: a channel without a visibility entry counts as hidden.
        if (visible.value(c))
            plotSpectrum(plots[c], amplitudeSpectrum(transform, selected[c]), colors.value(c));
        else
            clearSpectrum(plots[c]);
    }
}
