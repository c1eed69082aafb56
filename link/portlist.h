#ifndef PORTLIST_H
#define PORTLIST_H

#include <QList>
#include <QString>
#include <functional>

// The serial ports the system offers, as the port dialog and the link's watch timer see them.
struct PortEntry
{
    QString portName;       // what the link opens, also the text in the entry's parentheses
    QString systemLocation; // the device node
    QString description;
    QString manufacturer;
};

// Environment variable through which a simulated drive announces the tty it serves.
constexpr char SimulatedDriveVariable[] = "VELMORIC_DRIVE_TTY";

// The system's serial ports; on Linux also the simulated drive's tty when one is announced.
QList<PortEntry> listSerialPorts();

// Replaces where listSerialPorts() takes its ports from, so tests can offer ports of their
// own; an empty function restores the system's list.
void setPortLister(std::function<QList<PortEntry>()> lister);

// The ports the link's watch timer looks at once a second. Listing every port costs a
// scan of the system's devices, so on Linux, where a pulled adapter's node disappears,
// this is only the link's own port while its node exists.
QList<PortEntry> portsToWatch(const QString &portName);

// True when the port the link uses has gone. On Windows a pulled USB drive stays listed
// without a manufacturer; on Linux it leaves the list and its device node disappears.
bool portHasVanished(const QString &portName, const QList<PortEntry> &ports);

#endif // PORTLIST_H
