#ifndef DRIVEREGISTERS_H
#define DRIVEREGISTERS_H

#include "drivemotion.h"
#include "livequantities.h"

#include <QHash>
#include <QList>

struct CatalogueRegister;

// The simulated drive's holding registers and the rules of its register map: reads a test
// scripts, writes it refuses, the stored copy of a parameter, the fault reset command, the
// moving motor and the live monitor quantities. It knows nothing of frames. Not locked: the
// drive holds its mutex around every call.
class DriveRegisters
{
public:
    // What a read returns: the values, or an exception code (values empty).
    struct ReadAnswer {
        QList<quint16> values;
        quint8 exceptionCode = 0;
    };

    // Parameters (0x2000 + n) and their stored copies (0xE000 + n) for every code of
    // groups 0 to B, the monitor quantities, and the gain tuning registers.
    DriveRegisters();

    void set(quint16 address, quint16 value);
    quint16 value(quint16 address) const;
    // Each value in its working register and its stored copy.
    void loadFactoryValues(const QList<CatalogueRegister> &values);
    void loadTrialRunValues();
    void loadPlausibleSettings();
    // While live, reads move the monitor quantities on; turning it on loads plausible settings.
    void setLive(bool on);
    void raiseDriveFault(quint16 number);
    void setFaultHistory(const QList<quint16> &numbers);
    // Answers for reads that start at `address`, used up one per read, in order.
    void scriptReads(quint16 address, const QList<ReadAnswer> &answers);
    void refuseWrites(quint16 address, quint8 exceptionCode);
    void setStoredWritesReachWorking(bool reach);

    // Moves the simulated motor on to now.
    void advanceMotion();
    // A read from `first`; a scripted answer may hold another count of values.
    ReadAnswer read(quint16 first, int count);
    // Writes `values` from `first`: 0, or an exception code and nothing written.
    quint8 write(quint16 first, const QList<quint16> &values);

private:
    void add(quint16 first, int count, quint16 value);
    // A parameter's working register and its stored copy alike.
    void setWithStoredCopy(quint16 address, quint16 value);
    // The gain tuning window's settings and readings: plausible values, and readings
    // that move one step at every read so that polls show change.
    void addGainTuningRegisters();
    void driftReading(quint16 address);

    QHash<quint16, quint16> registers;
    QHash<quint16, QList<ReadAnswer>> scripted;
    QHash<quint16, quint8> refusedWrites;
    bool storedWritesReachWorking = true;
    DriveMotion motion;
    bool live = false;
    DriveMotion::Clock::time_point liveSince;
    LiveQuantities liveQuantities;
    QHash<quint16, int> driftReads;
};

#endif // DRIVEREGISTERS_H
