#ifndef LIVEQUANTITIES_H
#define LIVEQUANTITIES_H

#include <QHash>
#include <QList>

#include <random>

// What makes the simulated drive look alive in the Monitor: a plausible assignment of its
// input and output functions and control settings, and monitor quantities that move as a
// running motor's would. Works on the drive's register map; the caller holds its lock.

// Registers of the current alarm and fault and of the fault history (Pn-850, newest first).
namespace LiveRegister {
enum : quint16 {
    InputStates = 0x25F5,  // Pn-F25
    OutputStates = 0x25F6, // Pn-F26
    AlarmNumber = 0x25F7,  // Pn-F27
    FaultNumber = 0x25F8,  // Pn-F28
    FaultHistory = 0x2352, // Pn-850 .. Pn-859
    InputSource = 0x20C8,  // Pn-200: 0xFFFF while the PC drives the inputs
    OutputSource = 0x20C9, // Pn-201
    InputForcing = 0x20CA, // Pn-202
    OutputForcing = 0x20CB, // Pn-203
};
}
constexpr int FaultHistoryLength = 10;

// Function words (DI1 SON and so on), Pn-100 and the settings the Monitor's Read shows,
// in working and stored registers alike.
void loadPlausibleSettings(QHash<quint16, quint16> &registers);

// A fault the drive reports now: it becomes the current fault and the newest history entry.
void enterFault(QHash<quint16, quint16> &registers, quint16 number);

// The value a read of `address` returns: the state words show the forcing masks while the
// PC drives the inputs or outputs.
quint16 shownRegister(const QHash<quint16, quint16> &registers, quint16 address);

class LiveQuantities
{
public:
    // Moves speed, current, voltage, temperature and running time to their values at
    // `elapsedMs`; now and then changes the state words, raises an alarm or a fault.
    void advance(QHash<quint16, quint16> &registers, qint64 elapsedMs);

private:
    std::mt19937 random{20240601u};
    qint64 nextStatesMs = 0;
    qint64 nextAlarmMs = 15000;
    qint64 alarmEndsMs = -1;
    qint64 nextFaultMs = 45000;
};

#endif // LIVEQUANTITIES_H
