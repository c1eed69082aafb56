/*
 * Turns scope hand-offs and stream observations into flags and times that decide when a stop frame
 * is owed. A written configuration opens a cycle that stopWritten() closes. Frames counted after
 * that let watchStream() mark the stop unheeded.
 */
#include "scopestops.h"

// `running` survives a restart; `dataSinceHanded` counts only after stopHanded(), which clears it.
void ScopeStops::restart()
{
    endedForMotion = false;
    asked = false;
    configurationSinceStop = false;
    handedOver = false;
    stray = false;
    strayReported = false;
    beforeConfiguration = false;
    sinceConfiguration = false;
    forMotion = false;
    dueSince = Never;
    forcedAt = Never;
    firstWrite = -Never;
    framesAfter = 0;
    lastWrite = -Never;
    lastMetFrame = false;
    unheeded = Never;
}

void ScopeStops::stopHanded()
{
    handedOver = true;
    dataSinceHanded = false;
}

void ScopeStops::scopeStopped()
{
    asked = false;
    beforeConfiguration = false;
}

bool ScopeStops::strayHead()
{
    stray = true;
    const bool first = !strayReported;
    strayReported = true;
    return first;
}

void ScopeStops::configurationWritten()
{
    endedForMotion = false;
    // A stream that runs on is the configuration's to answer now, not a stray one.
    stray = false;
    asked = true;
    configurationSinceStop = true;
    sinceConfiguration = false;
}

void ScopeStops::stopWritten(Time now)
{
    handedOver = false;
    stray = false;
    configurationSinceStop = false;
    beforeConfiguration = false;
    sinceConfiguration = true;
    forMotion = false;
    noStopDue();
    // Repeated stops keep the first time: writes at 10 and 30 leave firstWrite 10, lastWrite 30.
    if (firstWrite == -Never)
        firstWrite = now;
    lastWrite = now;
    lastMetFrame = false;
}

void ScopeStops::watchStream(bool quiet)
{
    if (firstWrite != -Never && (quiet || !sinceConfiguration)) {
        firstWrite = -Never;
        framesAfter = 0;
    }
    // Must follow the reset, whose zeroed count keeps a stream that just fell quiet from being
    // marked.
    if (streamOutlivedStop() && unheeded == Never)
        unheeded = firstWrite;
}

void ScopeStops::driveAnswered(Time written)
{
    if (firstWrite == -Never || written <= firstWrite)
        return;
    firstWrite = -Never;
    framesAfter = 0;
    unheeded = Never;
}

void ScopeStops::streamEnded(bool quiet)
{
    if (unheeded != Never && (quiet || !sinceConfiguration))
        unheeded = Never;
}

bool ScopeStops::owed() const
{
    // After a configuration, `asked` holds the middle case back until scopeStopped() clears it; no
    // data is needed then.
    return (handedOver && (dataSinceHanded || configurationSinceStop))
        || (configurationSinceStop && !asked && !running) || beforeConfiguration;
}
