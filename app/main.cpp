#include "serialport.h"

#include <QApplication>
#include <QTextStream>

// Until the main window exists: connect to the port given on the command line and
// report the link state.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    SerialPort link;
    QObject::connect(&link, &SerialPort::servoONOFFLine, [](bool online) {
        QTextStream(stdout) << (online ? "online" : "offline") << Qt::endl;
    });
    link.getPortName(args.value(1), SerialPort::UsbRate);
    const int result = app.exec();
    link.stopLink();
    link.wait();
    return result;
}
