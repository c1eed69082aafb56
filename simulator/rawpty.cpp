/*
 * Opens the pair, then sets raw mode through the slave end, starting from its present settings
 * because cfmakeraw changes only some.
 */
#include "rawpty.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

bool openRawPty(int *master, int *slave)
{
    if (::openpty(master, slave, nullptr, nullptr, nullptr) != 0)
        return false;
    ::fcntl(*master, F_SETFD, FD_CLOEXEC);
    ::fcntl(*slave, F_SETFD, FD_CLOEXEC);
    termios raw{};
    ::tcgetattr(*slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(*slave, TCSANOW, &raw);
    return true;
}
