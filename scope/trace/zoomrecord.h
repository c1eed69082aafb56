#ifndef ZOOMRECORD_H
#define ZOOMRECORD_H

#include <QRect>
#include <QVector>

#include <optional>

// Time is counted in units of 0.1 ms; a channel's samples lie 1.25 units apart (8 kHz).
constexpr double SampleSpacing = 1.25;
// The width of the default view and of the window that follows the newest data: 60 s.
constexpr double FollowSpan = 600000.0;

// Range arithmetic that stays within the finite doubles for any finite bounds: a span
// wider than the largest double (as from -1e308 to 1e308) is never formed, and a bound
// that would pass the largest double stops there.
double clampToFinite(double value);
// (hi - lo) / parts.
double spanShare(double lo, double hi, double parts);
// lo + part × (hi - lo) / parts: the point part/parts of the way from lo to hi.
double pointBetween(double lo, double hi, double part, double parts);
// Moves lo and hi together by `shift`, no further than the one nearer the move's end
// reaching the largest double, so the span is kept.
void shiftRange(double &lo, double &hi, double shift);

// One view of the four channels: per channel a time range, a value range and tick counts.
// Index 0..3 is CH1..CH4.
struct ZoomRecord
{
    double minX[4] = {0.0, 0.0, 0.0, 0.0};
    double maxX[4] = {FollowSpan, FollowSpan, FollowSpan, FollowSpan};
    int xTicks[4] = {10, 10, 10, 10};
    double minY[4] = {-1000.0, -1000.0, -1000.0, -1000.0};
    double maxY[4] = {1000.0, 1000.0, 1000.0, 1000.0};
    int yTicks[4] = {10, 10, 10, 10};

    // Moves the windows by whole ticks, spans unchanged: channel 0 moves all four, 1..4 one
    // of them, any other number none.
    void scroll(int dx, int dy, int channel);

    bool operator==(const ZoomRecord &other) const;
    bool operator!=(const ZoomRecord &other) const { return !(*this == other); }
};

// Pixels between the trace widget's edges and its plot, on every side.
constexpr int PlotMargin = 50;

// A view's pixel mapping in the trace widget: the plot spans pixel PlotMargin to
// width - PlotMargin - 1 and PlotMargin to height - PlotMargin - 1, and the mappings divide
// by the size less both margins.

// True when the widget has a plot area, and so a pixel mapping.
bool plotAreaValid(int width, int height);

// The time (0.1 ms units) under pixel column x, and the value under pixel row y, of a
// channel in a view. Only meaningful while plotAreaValid.
double timePerPixel(const ZoomRecord &view, int channel, int width);
double valuePerPixel(const ZoomRecord &view, int channel, int height);
double timeAtPixel(const ZoomRecord &view, int channel, double x, int width);
double valueAtPixel(const ZoomRecord &view, int channel, double y, int height);

// The history never grows past this many views; the oldest ones after the first make room.
constexpr int MaxZoomHistory = 5000;

// Drops the views after the current one, appends the record and makes it current; a full
// history then loses its oldest views after the first, and the index moves with them.
void pushZoomRecord(QVector<ZoomRecord> &history, int &index, const ZoomRecord &record);

// The bounded record operations of the shift and zoom commands. dataStart and dataEnd are
// the channel's follow window (viewMinX and viewMaxX of the trace widget); a channel
// outside 0..3 leaves the record as it is.

// Direction 0 narrows the channel's time range by a tenth of its span on each side;
// direction 1 widens it the same way but keeps it within the data, or within the first
// 60 s while there is less data; any other direction changes nothing.
ZoomRecord zoomViewTime(const ZoomRecord &record, int channel, int direction,
                        double dataStart, double dataEnd);

// One time tick later, not past the data end (nor past 60 s while the data are shorter).
ZoomRecord shiftViewLater(const ZoomRecord &record, int channel, double dataEnd);

// One time tick earlier, not before the data start.
ZoomRecord shiftViewEarlier(const ZoomRecord &record, int channel, double dataStart);

// The channels and axes the zoom commands act on (the "Fine Tuning" choice).
struct ZoomSelection
{
    bool channels[4] = {false, false, false, false};
    bool timeAxis = false;
    bool valueAxis = false;

    bool anyChannel() const { return channels[0] || channels[1] || channels[2] || channels[3]; }
    bool anyAxis() const { return timeAxis || valueAxis; }
};

// The chosen axes of the chosen channels narrowed by a tenth of their span on each side.
ZoomRecord zoomInRecord(const ZoomRecord &record, const ZoomSelection &selection);

// The chosen axes of the chosen channels widened by a tenth of their span on each side,
// the time axes (all of them first) within the data as zoomViewTime keeps them.
ZoomRecord zoomOutRecord(const ZoomRecord &record, const ZoomSelection &selection,
                         const double dataStart[4], const double dataEnd[4]);

// The view of a rubber band `band` (normalised, widget pixels) drawn over `record` in a
// widget of the given size: every channel gets the band's time and value ranges, the time
// range cut to the data as a zoom out cuts it. A channel whose data the band's time range
// misses (ending at or before the data start, or starting at or after the data end, or 60 s
// while the data are shorter) keeps its ranges, which the cut would turn backwards. No view
// comes when the band misses the data of every channel with data (of all four while none
// has any), nor in a widget without a plot area (not a pixel between the margins either way).
std::optional<ZoomRecord> rubberBandRecord(const ZoomRecord &record, const QRect &band, int width, int height,
                                           const double dataStart[4], const double dataEnd[4],
                                           const bool hasData[4]);

#endif // ZOOMRECORD_H
