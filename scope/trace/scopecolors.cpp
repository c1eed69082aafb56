/*
 * Holds the colours as strings and mirrors them in the settings: load() replaces the members by
 * what is stored, and each setter updates its member first and then writes that same string.
 */
#include "scopecolors.h"

#include "settings.h"

namespace {
constexpr char ColorGroup[] = "ScopeColor";
// Stored settings are found by this exact spelling; changing it would lose a saved background.
constexpr char BackgroundKey[] = "backgroudColor";

QString channelKey(int channel)
{
    // Channels count from 0 but keys from 1, so channel 0 is "color1".
    return QStringLiteral("color%1").arg(channel + 1);
}
} // namespace

void ScopeColors::load()
{
    SettingsFile settings;
    settings.beginGroup(QLatin1String(ColorGroup));
    for (int c = 0; c < 4; ++c)
        channels[c] = settings.value(channelKey(c), channels[c]).toString();
    background = settings.value(QLatin1String(BackgroundKey), background).toString();
}

void ScopeColors::setChannel(int channel, const QColor &color)
{
    channels[channel] = color.name();
    SettingsFile settings;
    settings.beginGroup(QLatin1String(ColorGroup));
    settings.setValue(channelKey(channel), channels[channel]);
}

void ScopeColors::setBackground(const QColor &color)
{
    background = argbName(color);
    SettingsFile settings;
    settings.beginGroup(QLatin1String(ColorGroup));
    settings.setValue(QLatin1String(BackgroundKey), background);
}

QString ScopeColors::argbName(const QColor &color)
{
    QColor opaque = color;
    // Transparency is dropped: #80102030 becomes "#ff102030".
    opaque.setAlpha(255);
    return opaque.name(QColor::HexArgb);
}
