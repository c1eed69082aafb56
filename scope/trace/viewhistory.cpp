/*
 * Keeps an index into a list of views and turns key codes and wheel angles into steps for a caller
 * to apply. Going back or forward moves only the index, so the later views stay reachable until
 * reset, keepFirst or a push drops them.
 */
#include "viewhistory.h"

#include <cstdlib>

void ViewHistory::reset(const ZoomRecord &record)
{
    records = {record};
    index = 0;
}

void ViewHistory::keepFirst()
{
    records.resize(1);
    index = 0;
}

bool ViewHistory::back()
{
    if (!canGoBack())
        return false;
    --index;
    return true;
}

bool ViewHistory::forward()
{
    if (!canGoForward())
        return false;
    ++index;
    return true;
}

ViewKey viewKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
        return {ViewKey::Scroll, -1, 0};
    case Qt::Key_Right:
        return {ViewKey::Scroll, 1, 0};
    case Qt::Key_Up:
        return {ViewKey::Scroll, 0, 1};
    case Qt::Key_Down:
        return {ViewKey::Scroll, 0, -1};
    case Qt::Key_Plus:
        return {ViewKey::Forward, 0, 0};
    case Qt::Key_Minus:
        return {ViewKey::Back, 0, 0};
    default:
        return {};
    }
}

QPoint wheelSteps(QPoint angleDelta)
{
    // The wheel's angle delta of one notch.
    constexpr int WheelStep = 120;
    if (std::abs(angleDelta.x()) > std::abs(angleDelta.y()))
        return QPoint(angleDelta.x() / WheelStep, 0);
    // Integer division truncates towards zero: a turn of 100 gives no step and -250 gives -2.
    // Equal turns on both axes count as vertical.
    return QPoint(0, angleDelta.y() / WheelStep);
}
