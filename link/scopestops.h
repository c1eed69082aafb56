#ifndef SCOPESTOPS_H
#define SCOPESTOPS_H

#include <chrono>

// What the link knows of the scope's stream: whether one is asked for, when the stop frame
// is owed, when it was written and whether the drive heeded it. The configuration in
// flight itself is the engine's, as every frame it writes; this is what the scope's
// hand-offs and the drive's stream make of it.
//
// The configuration is answered by the stream (a frame of its layout, whole or still
// arriving) or by the drive's exception reply; a refusal stops a running scope and is told
// once. Stop ends the configuration's rewrites, and a stop frame follows any configuration
// written before it. A scope stopped between two runs is seen at the next run's first
// hand-off: its configuration is not written again, and a stream met then is told to stop.
class ScopeStops
{
public:
    using Time = std::chrono::microseconds;
    static constexpr Time Never = Time::max();

    // A run begins: nothing of this run was asked for or stopped yet.
    void restart();

    void setRunning(bool isRunning) { running = isRunning; }
    bool scopeRunning() const { return running; }
    // The scope's own stop frame was handed over; it goes once data has come.
    void stopHanded();
    // A command that stops the motor waits for the stop frame: it goes where the frame on
    // the line ends, without first waiting a pass for room the stream leaves none of.
    void stopForMotion() { forMotion = endedForMotion = true; }
    bool stopsMotion() const { return forMotion; }
    // The link ended this capture for a stop of the motor's: until the next configuration,
    // however late the scope hears of it, there is nothing more to end.
    bool captureEndedForMotion() const { return endedForMotion; }
    // A configuration was handed over: a stop frame handed before it and not yet written
    // is no longer owed, for the last of Run and Stop wins.
    void runHanded() { handedOver = false; }
    // The scope reported that it stopped.
    void scopeStopped();
    void dataArrived() { dataSinceHanded = true; }
    // A stream head where none is expected; true the first time in a run.
    bool strayHead();
    void configurationWritten();
    void configurationRefused() { asked = running; }
    // A configuration found no silence for a pass: the stream is stopped first.
    void stopBeforeConfiguration() { beforeConfiguration = true; }
    void stopWritten(Time now);
    // The drive's bytes under the last stop frame came as no frame: on two wires it was
    // sending then, and did not hear it. Nothing is taken as stopped by it.
    void stopMetFrame() { lastMetFrame = true; }

    // The stop frame was due from `since`; kept from the line for a pass, it goes at `at`.
    void setDueSince(Time since) { dueSince = since; }
    void forceAt(Time at) { forcedAt = at; }
    void noStopDue() { dueSince = forcedAt = Never; }
    Time stopDueSince() const { return dueSince; }
    Time stopForcedAt() const { return forcedAt; }
    Time firstStopWrite() const { return firstWrite; }
    Time lastStopWrite() const { return lastWrite; }
    // ...and the last the drive may have heard; -Never where it met a frame.
    Time lastHeardStopWrite() const { return lastMetFrame ? -Never : lastWrite; }
    // A stream frame began well after the drive heard the first stop frame.
    void frameAfterStop() { ++framesAfter; }
    // The drive went on streaming well after it was told to stop.
    bool streamOutlivedStop() const { return sinceConfiguration && framesAfter >= 1; }
    // The stop frames of a stream are counted from the first until it falls `quiet` or is
    // configured again; one it outlived is unheeded from the first.
    void watchStream(bool quiet);
    Time unheededSince() const { return unheeded; }
    // The drive answered a frame of the link's written at `written`: it hears the link, so a
    // stop frame written before that frame and outlived by the stream was lost on the line.
    // The stop frames are counted anew from the next one.
    void driveAnswered(Time written);
    void streamEnded(bool quiet);

    // A stream may come: the scope runs, or a configuration was asked for and no stop since.
    bool streamExpected(bool configurationInFlight) const { return running || asked || configurationInFlight; }
    // The scope's stop frame goes once data has come, as ever; and a configuration written
    // in this run is followed by a stop frame once the scope has stopped, whatever came.
    bool owed() const;
    bool wanted() const { return owed() || stray; }
    bool strayStreamRunning() const { return stray; }
    bool handed() const { return handedOver; }
    bool waitsForConfiguration() const { return beforeConfiguration; }
    bool sentSinceConfiguration() const { return sinceConfiguration; }

private:
    bool running = false;
    bool forMotion = false;
    bool endedForMotion = false;
    bool asked = false;              // a configuration was written and the scope has not stopped since
    bool configurationSinceStop = false;
    bool handedOver = false;         // the scope's stop frame waits for data
    bool dataSinceHanded = false;
    bool stray = false;              // a stream nobody asked for must be stopped
    bool strayReported = false;
    bool beforeConfiguration = false;
    bool sinceConfiguration = false; // the stop frame went out after the last configuration
    Time dueSince = Never;
    Time forcedAt = Never;
    Time firstWrite = -Never;        // the first stop frame of a stream not yet quiet...
    int framesAfter = 0;             // ...and the frames begun after the drive heard it
    Time lastWrite = -Never;
    bool lastMetFrame = false;       // ...and the drive's bytes under it came as no frame
    Time unheeded = Never;
};

#endif // SCOPESTOPS_H
