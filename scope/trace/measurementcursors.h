#ifndef MEASUREMENTCURSORS_H
#define MEASUREMENTCURSORS_H

#include "samplebuffer.h"
#include "zoomrecord.h"

#include <QColor>
#include <QLine>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVector>

#include <utility>

// The trace widget's measurement cursors and readouts apart from the widget: where the
// cursors stand, what they measure, and where each line and text of the readouts goes.
// Pixels are the widget's; the plot's top and left edges lie at pixel PlotMargin.

// A cursor line with its name beside it.
struct CursorMark
{
    QLine line;
    QRect labelBox;
    int labelFlags = 0;
    QString label;
};

// One text of a readout, drawn left- and top-aligned in its box.
struct ReadoutText
{
    QRect box;
    QColor color;
    QString text;
};

// The trace that the cursors read, per channel 0..3.
struct MeasuredTrace
{
    const ZoomRecord &view;
    const SampleBuffer *samples;
    const bool *samplesRising;
    const double *channelMin;
    const double *channelMax;
    const QVector<bool> &visible;
    const QVector<QColor> &colors;
    const QVector<uint> &decimals;
};

class MeasurementCursors
{
public:
    enum Cursor { None, X1, X2, Y1, Y2 };

    double x1CursorPos = 0;
    double x2CursorPos = 0;
    double y1CursorPos = 0;
    double y2CursorPos = 0;
    bool grabX1 = false;
    bool grabX2 = false;
    bool grabY1 = false;
    bool grabY2 = false;
    bool xMeasurementOn = false;
    bool yMeasurementOn = false;
    double x1CursorRatio = 0;
    double x2CursorRatio = 0;
    double y1CursorRatio = 0;
    double y2CursorRatio = 0;
    double y1CursorValue[4] = {};
    double y2CursorValue[4] = {};
    double x1CursorTime[4] = {};
    double x2CursorTime[4] = {};
    double sectionMax[4] = {};
    double sectionMin[4] = {};
    double sectionAverage[4] = {};
    // The X readout's statistics are computed again at its next paint.
    bool measureStale = true;

    // Switched on, the X cursors stand at the plot's left and right edges, the Y cursors at
    // 65 % and 35 % of its height.
    void placeXCursors(int width);
    void placeYCursors(int height);
    // After a resize the shown cursors keep their place within the plot.
    void refit(QSize size);

    // A left press at p in the strip above the plot takes the X cursor within 5 pixels
    // (x1 first), one in the strip left of it the Y cursor; with that measurement off none.
    void grab(QPoint p, QSize size);
    // The held cursor follows the pointer: x1, x2, y1 or y2, the first one held. The
    // channels' values under it go to lineValues where a sample matches. None when no
    // cursor is held or there is no plot.
    Cursor drag(QPoint pointer, const MeasuredTrace &trace, QSize size, QVector<double> &lineValues);
    // Lets go of the held X cursor, and of the held Y cursor, at the pointer; None when
    // none of that axis was held.
    Cursor dropX(QPoint pointer, int width);
    Cursor dropY(QPoint pointer, int height);

    double position(Cursor cursor) const;
    CursorMark mark(Cursor cursor, QSize size) const;

    // The readouts' texts in drawing order. The X readout also keeps the cursors' times and,
    // while stale, the statistics between them; it shows only once the scope has stopped.
    // The Y readout keeps the values at its cursors. Empty without a plot.
    QVector<ReadoutText> xReadout(const MeasuredTrace &trace, QSize size, bool scopeStopped);
    QVector<ReadoutText> yReadout(const MeasuredTrace &trace, QSize size);

    // A shown channel's values between the X cursors, whose times are kept; empty for a
    // hidden channel and without a plot, where the cursors mark no times.
    QVector<double> valuesBetweenXCursors(int channel, const MeasuredTrace &trace, QSize size);
    // The same for all four channels.
    void valuesBetweenXCursors(const MeasuredTrace &trace, QSize size, QVector<double> (&values)[4]);

private:
    // The cursor's position and its ratio.
    std::pair<double *, double *> placeOf(Cursor cursor);
    void moveTo(Cursor cursor, double position, int extent);
};

// The pointer readout of a right click: a line through the pointer and per shown channel a
// box with the time and value there.
struct ProbeReadout
{
    double probeX = 0;
    double probeY = 0;
    double probeTime[4] = {};
    double probeValue[4] = {};
    double probeBoxX = 0;
    double probeBoxY = 0;

    struct Box
    {
        QRect box;
        QColor color;
        QString text;
    };
    // False, and nothing kept, for a click outside the plot. Otherwise keeps the place,
    // times and values (a value stays where no sample matches) and gives the line and boxes.
    bool place(QPoint pointer, const MeasuredTrace &trace, QSize size, QLine &line, QVector<Box> &boxes);
};

#endif // MEASUREMENTCURSORS_H
