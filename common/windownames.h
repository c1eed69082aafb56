#ifndef WINDOWNAMES_H
#define WINDOWNAMES_H

// The names the task windows give the link with their frames. The link hands each answer to
// the window named with the request it answers, so both sides take the names from here.
namespace WindowNames {
constexpr char Monitor[] = "Monitor";
constexpr char Editor[] = "Editor";
constexpr char GainTuning[] = "Gain Tuning";
constexpr char TrialRun[] = "Trial Run";
constexpr char Scope[] = "Scope";
} // namespace WindowNames

#endif // WINDOWNAMES_H
