#ifndef TRACEDISPLAY_H
#define TRACEDISPLAY_H

#include "zoomrecord.h"

#include <QColor>
#include <QString>
#include <QVector>

// How the trace widget shows its channels, apart from the widget: colours, visibility,
// decimals and the display flags that the scope window sets. Per-channel vectors hold four
// entries, 0..3 for CH1..CH4.
class TraceDisplay
{
public:
    QVector<uint> channelDecimals{0, 0, 0, 0};
    QColor backgroundColor = Qt::black;
    QColor foregroundColor;
    bool individualCoordinates = true;
    bool autoScale = false;
    QVector<bool> channelVisible = QVector<bool>(4);
    QVector<QColor> curveColors = QVector<QColor>(4);
    // Display flags 0..3: the channels the fine-tuning zoom and shifts act on.
    QVector<bool> tuneChannels = QVector<bool>(4);
    bool zoomTimeAxis = false;  // flag 4
    bool zoomValueAxis = false; // flag 5
    bool showGrid = false;      // flag 6

    // Flags 0..6 at once, in the order of setDisplayFlag.
    void setDisplayFlags(const QVector<bool> &tune, bool timeAxis, bool valueAxis, bool grid);
    // A channel number or flag index out of range changes nothing; flag 7 is ignored.
    void setCurveColor(int channel, const QColor &color);
    void setDisplayFlag(int index, bool on);
    void setChannelVisible(int channel, bool visible);
    void setChannelDecimals(int channel, uint decimals);
    // The grid, frame and rubber band take the background's inverse.
    void setBackground(const QColor &color);

    ZoomSelection zoomSelection() const;
    // The channels the shift commands act on: the fine-tuning choice, or all four.
    QVector<int> shiftedChannels() const;
};

// The prompts of a zoom (in or out) that has no axis or no channel chosen, in the order
// they are shown; none when both are chosen.
QStringList zoomPrompts(const ZoomSelection &selection, bool in);

#endif // TRACEDISPLAY_H
