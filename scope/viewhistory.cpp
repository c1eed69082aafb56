/*
 * Steps an index through a list of zoom records; a step its check refuses changes nothing and
 * returns false.
 */
#include "viewhistory.h"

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
