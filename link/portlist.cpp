/*
 * Lists the serial ports on offer and tells whether the link's own port has gone. A lister set
 * through setPortLister takes the place of the system's list, for portsToWatch too.
 * portHasVanished judges the list it is handed, and off Windows a named port missing from it
 * counts as gone.
 */
#include "portlist.h"

#include <QFileInfo>
#include <QSerialPortInfo>

namespace {

const char SimulatedDriveDescription[] = "Tarravex HZ270 simulated drive";
const char SimulatedDriveManufacturer[] = "Tarravex";

std::function<QList<PortEntry>()> &portLister()
{
    // Being local, it is built on first use, whatever the order of static initialisation.
    static std::function<QList<PortEntry>()> lister;
    return lister;
}

} // namespace

void setPortLister(std::function<QList<PortEntry>()> lister)
{
    portLister() = std::move(lister);
}

QList<PortEntry> listSerialPorts()
{
    if (portLister())
        return portLister()();
    QList<PortEntry> ports;
    const auto infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos)
        ports.append({info.portName(), info.systemLocation(), info.description(), info.manufacturer()});
#ifndef Q_OS_WIN
    const QString simulated = QString::fromLocal8Bit(qgetenv(SimulatedDriveVariable));
    if (!simulated.isEmpty() && QFileInfo::exists(simulated))
        ports.append({simulated, simulated, QString::fromLatin1(SimulatedDriveDescription),
                      QString::fromLatin1(SimulatedDriveManufacturer)});
#endif
    return ports;
}

QList<PortEntry> portsToWatch(const QString &portName)
{
#ifdef Q_OS_WIN
    return listSerialPorts();
#else
    if (portLister() || portName.isEmpty())
        return listSerialPorts();
    // A name like ttyUSB0 becomes /dev/ttyUSB0, while a full path, as the simulated drive's entry
    // carries, stays as it is.
    const QString node = portName.startsWith(QLatin1Char('/')) ? portName : QStringLiteral("/dev/") + portName;
    // The empty list makes portHasVanished report the port as gone.
    if (!QFileInfo::exists(node))
        return {};
    return {{portName, node, QString(), QString()}};
#endif
}

bool portHasVanished(const QString &portName, const QList<PortEntry> &ports)
{
    if (portName.isEmpty())
        return false;
    for (const PortEntry &port : ports) {
        if (port.portName.compare(portName, Qt::CaseInsensitive) != 0)
            continue;
#ifdef Q_OS_WIN
        return port.manufacturer.isEmpty();
#else
        // A list can be older than the unplugging, so the node itself decides.
        return !QFileInfo::exists(port.systemLocation);
#endif
    }
#ifdef Q_OS_WIN
    return false;
#else
    return true;
#endif
}
