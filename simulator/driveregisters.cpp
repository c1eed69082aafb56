/*
 * Holds the simulated drive's registers in a hash and answers block reads and writes on them. An
 * address exists when the hash has a key for it, and a request that touches a missing one gets an
 * exception code. Scripted answers and refused writes are looked up by the first address of a
 * request, before the registers themselves. In live mode a read first brings the live quantities
 * up to date.
 */
#include "driveregisters.h"

#include "catalogueregisters.h"

#include <chrono>

namespace {

constexpr quint8 IllegalAddress = 0x02;
constexpr quint16 ParameterFirst = 0x2000;
// Parameter codes Pn-000 .. Pn-B99 span 0x2000 + 0 .. 0x2000 + 11*100 + 99.
constexpr int ParameterRegisters = 1200;
// The stored (EEPROM) copy of a parameter lies 0xC000 above its working register.
constexpr quint16 StoredCopyOffset = 0xC000;
constexpr quint16 StoredFirst = ParameterFirst + StoredCopyOffset;
// The monitor quantities Pn-F00 to Pn-F99.
constexpr quint16 MonitorFirstRegister = 0x25DC;
constexpr int MonitorRegisters = 100;
// Writing 1 to Pn-800 resets the current fault, whose number Pn-F28 holds.
constexpr quint16 FaultResetRegister = 0x2320;
constexpr quint16 FaultResetCommand = 1;

} // namespace

DriveRegisters::DriveRegisters()
{
    // The working and stored ranges have the same length, so each working parameter has its stored
    // partner.
    add(ParameterFirst, ParameterRegisters, 0);
    add(StoredFirst, ParameterRegisters, 0);
    add(MonitorFirstRegister, MonitorRegisters, 0);
    add(DriveMotion::PositionRegister, 2, 0);
    addGainTuningRegisters();
}

void DriveRegisters::add(quint16 first, int count, quint16 value)
{
    for (int i = 0; i < count; ++i)
        registers.insert(static_cast<quint16>(first + i), value);
}

void DriveRegisters::set(quint16 address, quint16 value)
{
    // Creates the address if it is missing, which makes it readable and writable from then on.
    registers.insert(address, value);
}

quint16 DriveRegisters::value(quint16 address) const
{
    return registers.value(address);
}

void DriveRegisters::loadFactoryValues(const QList<CatalogueRegister> &values)
{
    // When an address occurs twice in the list, the later value stays.
    for (const CatalogueRegister &entry : values)
        setWithStoredCopy(entry.address, entry.value);
}

void DriveRegisters::setWithStoredCopy(quint16 address, quint16 value)
{
    registers.insert(address, value);
    // For example, 0x2007 is also stored at 0xE007.
    registers.insert(static_cast<quint16>(address + StoredCopyOffset), value);
}

void DriveRegisters::loadPlausibleSettings()
{
    ::loadPlausibleSettings(registers);
}

void DriveRegisters::setLive(bool on)
{
    if (on)
        loadPlausibleSettings();
    live = on;
    // The live quantities are given the time since this moment, so switching live mode on again
    // restarts their clock at 0.
    liveSince = DriveMotion::Clock::now();
}

void DriveRegisters::raiseDriveFault(quint16 number)
{
    enterFault(registers, number);
}

void DriveRegisters::setFaultHistory(const QList<quint16> &numbers)
{
    // A list shorter than the history fills the rest with 0, and numbers beyond its length are
    // ignored.
    for (int i = 0; i < FaultHistoryLength; ++i)
        registers.insert(static_cast<quint16>(LiveRegister::FaultHistory + i), numbers.value(i));
}

void DriveRegisters::scriptReads(quint16 address, const QList<ReadAnswer> &answers)
{
    // Added behind answers still waiting; each matching read uses up one.
    scripted[address] += answers;
}

void DriveRegisters::refuseWrites(quint16 address, quint8 exceptionCode)
{
    // Code 0 lifts the refusal, since write() returns 0 for success.
    if (exceptionCode)
        refusedWrites.insert(address, exceptionCode);
    else
        refusedWrites.remove(address);
}

void DriveRegisters::setStoredWritesReachWorking(bool reach)
{
    storedWritesReachWorking = reach;
}

DriveRegisters::ReadAnswer DriveRegisters::read(quint16 first, int count)
{
    auto script = scripted.find(first);
    // A scripted answer is returned as it stands, without regard to count or to whether the
    // address exists, and leaves the registers untouched.
    if (script != scripted.end() && !script->isEmpty())
        return script->takeFirst();
    if (live) {
        const auto elapsed = DriveMotion::Clock::now() - liveSince;
        liveQuantities.advance(registers, std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    }
    ReadAnswer answer;
    for (int i = 0; i < count; ++i) {
        const quint16 address = static_cast<quint16>(first + i);
        // One missing address refuses the whole block, and the values gathered so far are dropped.
        if (!registers.contains(address))
            return {{}, IllegalAddress};
        answer.values.append(shownRegister(registers, address));
        // Gain tuning polls its readings one register at a time; the Monitor's block
        // reads of the same registers must see values that hold still.
        if (count == 1)
            driftReading(address);
    }
    return answer;
}

quint8 DriveRegisters::write(quint16 first, const QList<quint16> &values)
{
    if (refusedWrites.contains(first))
        return refusedWrites.value(first);
    // All addresses are checked before the first value is stored, so a refused write leaves no
    // part of the block behind.
    for (int i = 0; i < values.size(); ++i) {
        if (!registers.contains(static_cast<quint16>(first + i)))
            return IllegalAddress;
    }
    for (int i = 0; i < values.size(); ++i) {
        const quint16 address = static_cast<quint16>(first + i);
        registers.insert(address, values.at(i));
        if (address == FaultResetRegister && values.at(i) == FaultResetCommand) {
            registers.insert(LiveRegister::FaultNumber, 0);
            registers.insert(address, 0); // a command, not a setting
        }
        // A stored parameter is also the one the drive works with.
        const quint16 working = static_cast<quint16>(address - StoredCopyOffset);
        // Stored address 0xE007 leads back to 0x2007. The lower bound matters because the
        // subtraction wraps round in 16 bits for smaller addresses.
        if (storedWritesReachWorking && address >= StoredFirst && registers.contains(working))
            registers.insert(working, values.at(i));
    }
    // Run once the whole block is stored, so the motion sees the new inputs together.
    advanceMotion();
    return 0;
}
