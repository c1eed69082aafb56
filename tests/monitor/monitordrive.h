#ifndef MONITORDRIVE_H
#define MONITORDRIVE_H

#include "monitorrequestcycle.h"
#include "simulateddrive.h"

#include <QByteArray>
#include <QString>

// Monitor times for tests that are not about the stall watch: the program's pauses, and a
// stall watch that never takes an answer made late by a loaded machine for a lost one.
inline MonitorTimes generousMonitorTimes()
{
    MonitorTimes times;
    times.stallMs = 120000;
    return times;
}

// Gives every register the Monitor reads its own number as value, so a value that lands
// on another quantity shows: a word must equal its register, a pair its two registers.
inline void numberMonitorRegisters(SimulatedDrive &drive)
{
    const struct {
        int first;
        int count;
    } blocks[] = {{0x25DC, 100}, {0x20D3, 36}, {0x2352, 10}};
    for (const auto &block : blocks) {
        for (int i = 0; i < block.count; ++i)
            drive.setRegister(quint16(block.first + i), quint16(block.first + i));
    }
}

// True when every word of `data` holds its own register, counting from `first`.
inline bool holdsOwnRegisters(int first, const QByteArray &data)
{
    if (data.size() % 2)
        return false;
    for (int i = 0; i < data.size() / 2; ++i) {
        const int value = (quint8(data.at(2 * i)) << 8) | quint8(data.at(2 * i + 1));
        if (value != first + i)
            return false;
    }
    return true;
}

#endif // MONITORDRIVE_H
