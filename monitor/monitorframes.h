#ifndef MONITORFRAMES_H
#define MONITORFRAMES_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The Monitor window's requests: the polled blocks, the history read, the control
// settings' reads and the writes its pages ask for, each built whole with its CRC.

// The fifteen blocks of one poll cycle, in order, as parameter codes.
QStringList monitorPollList();
// The code whose ten registers hold the fault history.
constexpr char FaultHistoryCode[] = "Pn-850";
// Registers read for a code: fixed per code, whatever its place in the cycle.
int monitorRegisterCount(const QString &code);
// The read of `code`'s block (function 0x03 from its working register).
QByteArray monitorReadFrame(const QString &code);

// Writing 1 to Pn-800 resets the drive's current fault.
QByteArray faultResetFrame();

// The Read button's reads: Pn-100 first, then the settings of the control method it
// reports (0, 1 or 2), one parameter a frame.
QByteArray controlMethodReadFrame();
QList<QByteArray> methodReadFrames(int controlMethod);

// The writes the pages ask for, in the order they go out when several wait.
enum class MonitorWrite {
    DISource,      // index: 0 terminals, 1 PC
    DOSource,
    DIFunction,    // terminal row 0-15, function number
    DOFunction,
    DIForcing,     // forcing mask
    DOForcing,
    ControlMethod, // Pn-100
    Pn300,         // the four digits of Pn-300 as a decimal number
    LineEdit,      // field 0-9, value
    OtherCombo,    // 0 Pn-400, 1 Pn-500, 2 Pn-509; chosen item
};
constexpr int MonitorWriteKinds = 10;

// The frame of one write, or nothing when an argument does not fit its field (a value
// the frame cannot carry in its 2 or 4 bytes, or an index outside its list): a longer
// or shorter frame would be another command to the drive.
std::optional<QByteArray> monitorWriteFrame(MonitorWrite kind, int first, int second = 0);

#endif // MONITORFRAMES_H
