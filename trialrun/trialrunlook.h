#ifndef TRIALRUNLOOK_H
#define TRIALRUNLOOK_H

// What the "Trial Run" window's source files share of its look: the table columns and
// the style sheets more than one of them sets.
namespace TrialRunLook {

constexpr int RangeColumn = 1;
constexpr int ValueColumn = 3;

constexpr char ActiveStepStyle[] = "background-color:rgb(232, 238, 247);border:2px solid rgb(0, 0, 0)";
// A step not yet reached is greyed, yet its text (disabled with it) stays readable on the grey.
constexpr char InactiveStepStyle[] = "background-color:#c3c4c4;color:#404040;border:2px solid rgb(0, 0, 0)";

// The jog buttons; the pressed look is also the one of a button that cannot be used.
constexpr char JogForwardStyle[] = "border-image:url(:/pic/pic/foreward.png);";
constexpr char JogForwardPressedStyle[] = "border-image:url(:/pic/pic/forewardPressed.png);";
constexpr char JogRollbackStyle[] = "border-image: url(:/pic/pic/rollback.png)";
constexpr char JogRollbackPressedStyle[] = "border-image: url(:/pic/pic/rollbackPressed.png)";

// The position run buttons, likewise.
constexpr char PositionForwardStyle[] = "border-image: url(:/pic/pic/foreward.png);";
constexpr char PositionForwardPressedStyle[] = "border-image: url(:/pic/pic/forewardPressed.png);";
constexpr char PositionRollbackStyle[] = "border-image: url(:/pic/pic/rollback.png);";
constexpr char PositionRollbackPressedStyle[] = "border-image: url(:/pic/pic/rollbackPressed.png);";
constexpr char RunStyle[] = "border-image: url(:/pic/pic/run.png);";
constexpr char PauseStyle[] = "border-image: url(:/pic/pic/pause.png);";
constexpr char RunPressedStyle[] = "border-image: url(:/pic/pic/runPressed.png);";

} // namespace TrialRunLook

#endif // TRIALRUNLOOK_H
