#ifndef RAWPTY_H
#define RAWPTY_H

// Opens a pseudo-terminal pair in raw mode, so nothing is echoed or translated before a
// serial port sets it up; both ends close-on-exec. False when the system gives none.
bool openRawPty(int *master, int *slave);

#endif // RAWPTY_H
