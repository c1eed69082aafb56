// Serves a simulated drive on a pseudo-terminal until stopped, for trying the program
// without hardware. Prints the tty path to open, then serves until SIGINT or SIGTERM.
//   velmoric-simdrive [zh_CN|en_US]
// The drive's parameters start at the factory values of that language's catalogue; without
// an argument, of the language that "settings.ini" in the working directory names. Its
// monitor quantities move, as a running machine's would.
#include "simulateddrive.h"

#include <QLocale>
#include <QSettings>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
volatile std::sig_atomic_t stopRequested = 0;
void requestStop(int) { stopRequested = 1; }
} // namespace

int main(int argc, char *argv[])
{
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);

    SimulatedDrive drive;
    if (!drive.isOpen()) {
        std::fprintf(stderr, "could not open a pseudo-terminal\n");
        return 1;
    }
    const QString language = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                      : QSettings(QStringLiteral("settings.ini"), QSettings::IniFormat)
                                            .value(QStringLiteral("Language/Language"), QLocale::system().name())
                                            .toString();
    drive.loadCatalogueDefaults(language);
    drive.setLive(true);
    drive.scopeStream().setEnabled(true);
    std::printf("%s\n", drive.portName().toLocal8Bit().constData());
    std::fflush(stdout);

    while (!stopRequested)
        ::pause();
    return 0;
}
