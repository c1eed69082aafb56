// The gain tuning window's registers, as a drive settled in service holds them.
#include "driveregisters.h"

#include <utility>

namespace {

// A drive settled in manual gain mode at rigidity grade 12 with notch filters off, in
// the drive's units (0.1 or 0.01 steps where the parameter has them).
constexpr std::pair<quint16, quint16> GainTuningSettings[] = {
    {0x2259, 12},   // Pn-601 rigidity grade
    {0x225A, 30},   // Pn-602 inertia ratio 3.0
    {0x2262, 390},  // Pn-610 position loop gain 39.0
    {0x2263, 220},  // Pn-611 speed loop gain 22.0
    {0x2264, 250},  // Pn-612 speed loop integral time 25.0
    {0x21F6, 103},  // Pn-502 torque filter time 1.03
    {0x227D, 300},  // Pn-637 speed feed-forward gain 30.0
    {0x227E, 50},   // Pn-638 speed feed-forward filter time 0.50
    {0x2258, 0},    // Pn-600 manual adjustment
    {0x225C, 0},    // Pn-604 offline identification: triangular wave
    {0x225D, 800},  // Pn-605 maximum speed
    {0x225E, 125},  // Pn-606 acceleration time
    {0x225F, 2},    // Pn-607 motor stroke
    {0x2260, 1000}, // Pn-608 interval time
    {0x22AE, 0},    // Pn-686 online identification off
    {0x2296, 0},    // Pn-662 notches set by hand
    {0x2297, 5000}, {0x2298, 2}, {0x2299, 0}, // Pn-663 to Pn-674: four notches, all off
    {0x229A, 5000}, {0x229B, 2}, {0x229C, 0},
    {0x229D, 5000}, {0x229E, 2}, {0x229F, 0},
    {0x22A0, 5000}, {0x22A1, 2}, {0x22A2, 0},
};

// Readings that wander between two bounds, one step per read.
struct DriftingReading
{
    quint16 address;
    quint16 low;
    quint16 high;
};
constexpr DriftingReading DriftingReadings[] = {
    {0x2618, 290, 330},   // calculated inertia ratio 2.90 to 3.30
    {0x2600, 980, 1020},  // resonance frequencies in Hz
    {0x2601, 1480, 1520},
    {0x2602, 2380, 2420},
};

} // namespace

void DriveRegisters::addGainTuningRegisters()
{
    for (const auto &[address, value] : GainTuningSettings)
        setWithStoredCopy(address, value);
    for (const DriftingReading &reading : DriftingReadings)
        registers.insert(reading.address, reading.low);
}

void DriveRegisters::driftReading(quint16 address)
{
    for (const DriftingReading &reading : DriftingReadings) {
        if (reading.address != address)
            continue;
        const int span = reading.high - reading.low;
        const int phase = ++driftReads[address] % (2 * span);
        registers.insert(address, static_cast<quint16>(reading.low + (phase <= span ? phase : 2 * span - phase)));
        return;
    }
}
