#include "portlist.h"
#include "serialport.h"

#include <QApplication>
#include <QTextStream>

// Until the main window exists: connect to the port given on the command line, or the
// first one listed, and report the link state.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    SerialPort link;
    QObject::connect(&link, &SerialPort::servoONOFFLine, [](bool online) {
        QTextStream(stdout) << (online ? "online" : "offline") << Qt::endl;
    });
    QString port = args.value(1);
    const QList<PortEntry> ports = listSerialPorts();
    if (port.isEmpty() && !ports.isEmpty())
        port = ports.last().portName;
    link.getPortName(QStringLiteral("(%1)").arg(port), SerialPort::UsbRate);
    const int result = app.exec();
    link.stopLink();
    link.wait();
    return result;
}
