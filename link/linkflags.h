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

#endif // LINKFLAGS_H
