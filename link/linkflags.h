#ifndef LINKFLAGS_H
#define LINKFLAGS_H

#include <QtGlobal>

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
// The inputs on in every input word (Pn-202) the drive may hold, and in every command that
// moves the motor still waiting: a word that switches on no other input stops motion.
// 0 while the drive's word is not known.
extern std::atomic<quint16> driveInputsSurelyOn;
// The last link run was on an RS-485 line (not "USB"): notices name the line in use.
extern std::atomic<bool> linkOnRs485;

#endif // LINKFLAGS_H
