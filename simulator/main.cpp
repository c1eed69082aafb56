// Serves a simulated drive on a pseudo-terminal until stopped, for trying the program
// without hardware. Prints the tty path to open, then serves until SIGINT or SIGTERM.
#include "simulateddrive.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
volatile std::sig_atomic_t stopRequested = 0;
void requestStop(int) { stopRequested = 1; }
} // namespace

int main()
{
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);

    SimulatedDrive drive;
    if (!drive.isOpen()) {
        std::fprintf(stderr, "could not open a pseudo-terminal\n");
        return 1;
    }
    std::printf("%s\n", drive.portName().toLocal8Bit().constData());
    std::fflush(stdout);

    while (!stopRequested)
        ::pause();
    return 0;
}
