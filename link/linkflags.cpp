#include "linkflags.h"

std::atomic<bool> linkOpen{false};
std::atomic<bool> linkFailed{false};
std::atomic<bool> scopeRunning{false};
std::atomic<bool> captureFillsLine{false};
