#ifndef LINKFLAGS_H
#define LINKFLAGS_H

#include <atomic>

// Process-wide state of the drive link, shared by the link thread and the task windows.

// The link thread has the port open; windows consult it before user-triggered reads and writes.
extern std::atomic<bool> linkOpen;
// A connection failure was reported and no good reply has arrived since.
extern std::atomic<bool> linkFailed;
// The scope is streaming.
extern std::atomic<bool> scopeRunning;
// The scope's stream fills the RS-485 line: no gap between its frames holds a request. A
// command that starts motion is refused at the click while it is set (it could only reach
// the drive after Stop); other requests wait for room.
extern std::atomic<bool> captureFillsLine;

#endif // LINKFLAGS_H
