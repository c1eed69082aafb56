// The registers a trial run reads and changes, as a drive in ordinary service holds them.
#include "driveregisters.h"

#include <QPair>

namespace {

// Register and value; a 32-bit parameter is two entries, high word first.
const QPair<quint16, quint16> TrialRunValues[] = {
    {0x20CA, 0x0000}, // Pn-202 virtual inputs: all off
    {0x200B, 0},      // Pn-011 jog control mode off
    {0x20C8, 0x0000}, // Pn-200 every input from its terminal
    {0x20DB, 0x0000}, {0x20DC, 0x0000}, {0x20DD, 0x0000}, // Pn-219..221 no function
    {0x2007, 1000},   // Pn-007 jog speed, 100.0 rpm in tenths
    {0x2008, 100}, {0x2009, 100}, // Pn-008, Pn-009 jog ramps, ms
    {0x200A, 100},    // Pn-010 jog torque limit, %
    {0x213A, 0x0000}, {0x213B, 0x2710}, // Pn-314 moving distance 10000
    {0x213C, 500}, {0x213D, 100}, // Pn-316 speed, Pn-317 ramp
    {0x2322, 100},    // Pn-802 overload gain, %
    {0x2329, 12},     // Pn-809 overspeed threshold, tenths
    {0x2327, 0x0000}, {0x2328, 0x7530}, // Pn-807 deviation threshold 30000
    {0x23EC, 0x0000}, {0x23ED, 0x2710}, // Pn-A04 section 1 distance 10000
    {0x23EE, 200}, {0x23EF, 100},
    {0x23F0, 0x0000}, {0x23F1, 10},     // Pn-A08 section 1 wait, ms
    {0x23F2, 0xFFFF}, {0x23F3, 0xD8F0}, // Pn-A10 section 2 distance -10000
    {0x23F4, 200}, {0x23F5, 100},
    {0x23F6, 0x0000}, {0x23F7, 10},     // Pn-A14 section 2 wait, ms
    {0x2064, 0},      // Pn-100 position control
    {0x2332, 0x4000}, {0x2333, 0x0000}, // Pn-818 forward limit 2^30
    {0x2334, 0xC000}, {0x2335, 0x0000}, // Pn-820 reverse limit -2^30
    {0x212C, 0},      // Pn-300 position command from pulses
    {0x23E8, 0}, {0x23E9, 1}, // Pn-A00 single run, Pn-A01 one segment
};

} // namespace

void DriveRegisters::loadTrialRunValues()
{
    for (const auto &entry : TrialRunValues)
        set(entry.first, entry.second);
}

void DriveRegisters::advanceMotion()
{
    motion.advance(registers, DriveMotion::Clock::now());
}
