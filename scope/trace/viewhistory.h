#ifndef VIEWHISTORY_H
#define VIEWHISTORY_H

#include "zoomrecord.h"

#include <QPoint>
#include <QVector>

// The trace widget's views, apart from the widget: the current one is entry `index`; a new
// view drops those after it, and back and forward move between them. The first view is
// what a clear returns to.
class ViewHistory
{
public:
    QVector<ZoomRecord> records{ZoomRecord()};
    int index = 0;

    const ZoomRecord &current() const { return records.at(index); }
    ZoomRecord &current() { return records[index]; }
    void push(const ZoomRecord &record) { pushZoomRecord(records, index, record); }
    // The history of one view.
    void reset(const ZoomRecord &record);
    // Back to the first view, the others forgotten.
    void keepFirst();
    bool canGoBack() const { return index > 0; }
    bool canGoForward() const { return index < records.size() - 1; }
    // False when there is no view that way.
    bool back();
    bool forward();
};

// What a key does to the views: scroll the current one by (dx, dy) steps, or step back or
// forward; None for a key the views do not take.
struct ViewKey
{
    enum Action { None, Scroll, Back, Forward };
    Action action = None;
    int dx = 0;
    int dy = 0;
};
ViewKey viewKey(int key);

// The steps a wheel turn scrolls by: along the axis turned more, one per notch.
QPoint wheelSteps(QPoint angleDelta);

#endif // VIEWHISTORY_H
