#ifndef PLOTTER_H
#define PLOTTER_H

#include "fft.h"
#include "historybuttons.h"
#include "measurementcursors.h"
#include "measurementlayers.h"
#include "plottertimes.h"
#include "rubberband.h"
#include "samplebuffer.h"
#include "tracedisplay.h"
#include "tracechannels.h"
#include "viewhistory.h"
#include "traceview.h"
#include "zoomrecord.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPixmap>
#include <QPointF>
#include <QRect>
#include <QVector>
#include <QWidget>

class PlotThread;
class QCustomPlot;
class QPainter;
class QTimer;
class QToolButton;

// The scope's trace widget: keeps the four channels' samples, follows the newest 60 s of
// them, keeps a history of views, paints axes and grid and lets PlotThread draw the curves.
// Its members are read by the scope window; only this class writes them.
class Plotter : public QWidget
{
    Q_OBJECT

public:
    explicit Plotter(QWidget *parent = nullptr);
    ~Plotter() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The view tick's period; the defaults are the program's.
    void setTimes(const PlotterTimes &times);

    void setCurveColors(const QColor &color1, const QColor &color2, const QColor &color3,
                        const QColor &color4);
    void setCurveColor(int channel, const QColor &color);
    void setDisplayFlags(bool tune1, bool tune2, bool tune3, bool tune4, bool timeAxis,
                         bool valueAxis, bool grid, bool unused);
    void setDisplayFlag(int index, bool on);
    void setChannelsVisible(bool visible1, bool visible2, bool visible3, bool visible4, bool redraw);
    void setChannelVisible(int channel, bool visible);
    void setPlotBackground(const QColor &color);
    void setRunning(bool run);
    // Hands the samples taken since the last view tick on to the render thread, as a tick
    // does; the last ones of a record or a capture would otherwise never be drawn.
    void showNewestData();
    void clearCurves();
    void loadYAxisSettings();
    void saveYAxisSettings();
    void setAutoScale(bool on);
    void setChannelDecimals(int channel, uint decimals);
    void setCoordinateMode(bool individual);
    void setXMeasurement(bool on);
    void setYMeasurement(bool on);
    void saveWaveImage();
    void showFft();

    double channelExtreme(const double values[4], int mode) const;
    void followLatestData();
    void autoAdjustView();
    void redrawPlot();
    void paintAxesGrid(QPainter *painter);
    void refreshRubberBand();
    void setCurveData(int channel, const PointSeries &points);
    void resetZoomHistory(const ZoomRecord &record);

    // The bounded record operations, on this widget's follow windows.
    ZoomRecord zoomViewTime(const ZoomRecord &record, int channel, int direction) const;
    ZoomRecord shiftViewLater(const ZoomRecord &record, int channel) const;
    ZoomRecord shiftViewEarlier(const ZoomRecord &record, int channel) const;

signals:
    void sendMoveLineYSignal(QVector<double> values);

public slots:
    void runTimerOutSlot();
    void advanceButtonSlot();
    void backButtonSlot();
    void showAllDataSlot();
    void showZoomIn();
    void showZoomOut();
    void moveUp();
    void moveDown();
    void moveLeft();
    void moveRight();
    void receivePlotterDataScopeSlot(QVector<double> ch1, QVector<double> ch2, QVector<double> ch3,
                                     QVector<double> ch4);
    void receiveIamge(QImage image);
    void receiveScopIsStopSlot(bool stopped);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

public:
    // The channels' samples and follow windows; the members below that name them refer
    // into it.
    TraceChannels trace;
    ViewHistory history;
    // The measurement cursors and the pointer readout; the members below that name them
    // refer into these.
    MeasurementCursors cursors;
    ProbeReadout probe;
    TraceDisplay display;
    MeasurementLayers layers;

    QRect plotArea;
    RubberBand band;
    QRect &rubberBandRect = band.rect;
    HistoryButtons historyButtons;
    QToolButton *&recoverButton = historyButtons.forward;
    QToolButton *&revocationButton = historyButtons.back;
    QMap<int, PointSeries> curveMap;
    QVector<ZoomRecord> &zoomHistory = history.records;
    QPixmap backgroundPixmap;
    // The ink of the axis labels the background shows, none overlapping another.
    QVector<QRect> axisLabelRects;
    QPixmap &xReadoutLayer = layers.xReadoutLayer;
    QPixmap &yReadoutLayer = layers.yReadoutLayer;
    QPixmap &x1CursorLayer = layers.x1CursorLayer;
    QPixmap &x2CursorLayer = layers.x2CursorLayer;
    QPixmap &y1CursorLayer = layers.y1CursorLayer;
    QPixmap &y2CursorLayer = layers.y2CursorLayer;
    double &x1CursorPos = cursors.x1CursorPos;
    double &x2CursorPos = cursors.x2CursorPos;
    double &y1CursorPos = cursors.y1CursorPos;
    double &y2CursorPos = cursors.y2CursorPos;
    bool &grabX1 = cursors.grabX1;
    bool &grabX2 = cursors.grabX2;
    bool &grabY1 = cursors.grabY1;
    bool &grabY2 = cursors.grabY2;
    bool &xMeasurementOn = cursors.xMeasurementOn;
    bool &yMeasurementOn = cursors.yMeasurementOn;
    double &x1CursorRatio = cursors.x1CursorRatio;
    double &x2CursorRatio = cursors.x2CursorRatio;
    double &y1CursorRatio = cursors.y1CursorRatio;
    double &y2CursorRatio = cursors.y2CursorRatio;
    double (&y1CursorValue)[4] = cursors.y1CursorValue;
    double (&y2CursorValue)[4] = cursors.y2CursorValue;
    QPixmap &probeLayer = layers.probeLayer;
    double &probeX = probe.probeX;
    double &probeY = probe.probeY;
    double (&probeTime)[4] = probe.probeTime;
    double (&probeValue)[4] = probe.probeValue;
    double &probeBoxX = probe.probeBoxX;
    double &probeBoxY = probe.probeBoxY;
    QVector<uint> &channelDecimals = display.channelDecimals;
    QImage curveImage;
    QColor &backgroundColor = display.backgroundColor;
    QColor &foregroundColor = display.foregroundColor;
    PlotThread *plotThread = nullptr;
    QTimer *runTimer = nullptr;
    int &zoomIndex = history.index;
    bool &rubberBandShown = band.shown;
    bool &skipNextBatch = trace.skipNextBatch;
    bool &individualCoordinates = display.individualCoordinates;
    bool &autoScale = display.autoScale;
    SampleBuffer (&samples)[4] = trace.samples;
    QVector<double> lineValues;
    double (&x1CursorTime)[4] = cursors.x1CursorTime;
    double (&x2CursorTime)[4] = cursors.x2CursorTime;
    double (&channelMax)[4] = trace.channelMax;
    double (&channelMin)[4] = trace.channelMin;
    double (&viewMinX)[4] = trace.viewMinX;
    double (&viewMaxX)[4] = trace.viewMaxX;
    double (&nextX)[4] = trace.nextX;
    double (&sectionMax)[4] = cursors.sectionMax;
    double (&sectionMin)[4] = cursors.sectionMin;
    double (&sectionAverage)[4] = cursors.sectionAverage;
    QList<long double> stepTable = makeStepTable();
    QWidget fftWindow;
    fft fourier;
    QCustomPlot *fftPlots[4] = {};
    QVector<bool> &channelVisible = display.channelVisible;
    QVector<QColor> &curveColors = display.curveColors;
    QVector<bool> &tuneChannels = display.tuneChannels;
    bool &zoomTimeAxis = display.zoomTimeAxis;
    bool &zoomValueAxis = display.zoomValueAxis;
    bool &showGrid = display.showGrid;
    bool scopeStopped = true;
    bool &measureStale = cursors.measureStale;
    bool (&samplesRising)[4] = trace.samplesRising;

private:
    void initButtons();
    // Stops the view tick and waits for the render thread to end.
    void stopRendering();
    void paintXMeasurement();
    void paintYMeasurement();
    // Sets measureStale and repaints the X readout while it is shown.
    void refreshXReadout();
    void zoomView(bool in);
    // Switches the X (first cursor X1) or Y (Y1) measurement on or off.
    void switchMeasurement(MeasurementCursors::Cursor first, bool on);
    // Scrolls the current view of the fine-tuning channels by value steps.
    void scrollTunedChannels(int steps);
    // Pushes a view with the fine-tuning channels one time step later or earlier.
    void shiftTunedChannels(bool later);
    MeasuredTrace measuredTrace() const;
    void releaseRubberBand();
    void dragCursor(const QPoint &pointer);
    void dropCursor(const QPoint &pointer);

    PlotterTimes times;
    // Samples have been taken that no view tick has handed on yet.
    bool samplesUnshown = false;
};

#endif // PLOTTER_H
