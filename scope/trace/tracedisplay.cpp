/*
 * Holds the display choices for four channels and turns them into what the zoom and shift commands
 * need. The setters ignore an index out of range, zoomSelection() packs the tuning and axis flags
 * together, and zoomPrompts() names whichever choice such a selection lacks.
 */
#include "tracedisplay.h"

#include <QStringList>

namespace {

// The zoom prompts are shown as written in every language.
const char ZoomInNoAxis[] = "请选择放大轴线";
const char ZoomInNoChannel[] = "请选择放大通道";
const char ZoomOutNoAxis[] = "请选择缩小轴线";
const char ZoomOutNoChannel[] = "请选择缩小通道";

bool isChannel(int channel)
{
    return channel >= 0 && channel < 4;
}

} // namespace

void TraceDisplay::setCurveColor(int channel, const QColor &color)
{
    if (isChannel(channel))
        curveColors[channel] = color;
}

void TraceDisplay::setDisplayFlag(int index, bool on)
{
    if (isChannel(index))
        tuneChannels[index] = on;
    else if (index == 4)
        zoomTimeAxis = on;
    else if (index == 5)
        zoomValueAxis = on;
    else if (index == 6)
        showGrid = on;
}

void TraceDisplay::setChannelVisible(int channel, bool visible)
{
    if (isChannel(channel))
        channelVisible[channel] = visible;
}

void TraceDisplay::setChannelDecimals(int channel, uint decimals)
{
    if (isChannel(channel))
        channelDecimals[channel] = decimals;
}

void TraceDisplay::setBackground(const QColor &color)
{
    backgroundColor = color;
    // Each component is mirrored within 0..255: a background of (30, 60, 200) gives a foreground
    // of (225, 195, 55).
    foregroundColor = QColor(255 - color.red(), 255 - color.green(), 255 - color.blue());
}

ZoomSelection TraceDisplay::zoomSelection() const
{
    ZoomSelection selection;
    // value() reads an entry past the end as false, so a short vector counts as not chosen.
    for (int c = 0; c < 4; ++c)
        selection.channels[c] = tuneChannels.value(c);
    selection.timeAxis = zoomTimeAxis;
    selection.valueAxis = zoomValueAxis;
    return selection;
}

QVector<int> TraceDisplay::shiftedChannels() const
{
    QVector<int> chosen;
    for (int c = 0; c < 4; ++c) {
        if (tuneChannels.value(c))
            chosen.append(c);
    }
    // Flags 1 and 3 give {1, 3}; no flag gives all four, so the result is never empty.
    return chosen.isEmpty() ? QVector<int>{0, 1, 2, 3} : chosen;
}

QStringList zoomPrompts(const ZoomSelection &selection, bool in)
{
    QStringList prompts;
    if (!selection.anyAxis())
        prompts.append(QString::fromUtf8(in ? ZoomInNoAxis : ZoomOutNoAxis));
    if (!selection.anyChannel())
        prompts.append(QString::fromUtf8(in ? ZoomInNoChannel : ZoomOutNoChannel));
    return prompts;
}

void TraceDisplay::setDisplayFlags(const QVector<bool> &tune, bool timeAxis, bool valueAxis, bool grid)
{
    // Taken over at whatever length it has. Reading copes with a short vector, but
    // setDisplayFlag() writes by index and needs four entries.
    tuneChannels = tune;
    zoomTimeAxis = timeAxis;
    zoomValueAxis = valueAxis;
    showGrid = grid;
}
