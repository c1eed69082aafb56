#ifndef SCOPESTOPS_H
#define SCOPESTOPS_H

// What the link knows of the scope's stream: whether one is asked for, and when the stop
// frame is owed. The configuration in flight itself is the engine's, as every frame it
// writes; this is what the scope's hand-offs and the drive's stream make of it.
class ScopeStops
{
public:
    // A run begins: nothing of this run was asked for or stopped yet.
    void restart();

    void setRunning(bool isRunning) { running = isRunning; }
    bool scopeRunning() const { return running; }
    // The scope's own stop frame was handed over; it goes once data has come.
    void stopHanded();
    // The scope reported that it stopped.
    void scopeStopped();
    void dataArrived() { dataSinceHanded = true; }
    // A stream head where none is expected; true the first time in a run.
    bool strayHead();
    void configurationWritten();
    void configurationRefused() { asked = running; }
    // A configuration found no silence for a pass: the stream is stopped first.
    void stopBeforeConfiguration() { beforeConfiguration = true; }
    void stopWritten();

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
    bool asked = false;              // a configuration was written and the scope has not stopped since
    bool configurationSinceStop = false;
    bool handedOver = false;         // the scope's stop frame waits for data
    bool dataSinceHanded = false;
    bool stray = false;              // a stream nobody asked for must be stopped
    bool strayReported = false;
    bool beforeConfiguration = false;
    bool sinceConfiguration = false; // the stop frame went out after the last configuration
};

#endif // SCOPESTOPS_H
