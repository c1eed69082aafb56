/*
 * Gives each shared link atomic its one definition, constant-initialized before any dynamic
 * initializer runs.
 */
#include "linkflags.h"

std::atomic<bool> linkOpen{false};
std::atomic<bool> linkFailed{false};
std::atomic<bool> scopeRunning{false};
std::atomic<bool> captureFillsLine{false};
std::atomic<quint16> driveInputsSurelyOn{0};
std::atomic<bool> linkOnRs485{false};
