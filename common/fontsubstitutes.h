#ifndef FONTSUBSTITUTES_H
#define FONTSUBSTITUTES_H

// The windows name the font families of the system they were drawn on ("微软雅黑",
// "Tahoma", "Helvetica", "黑体") and size their widgets by them. Where a family is
// missing, this maps it to an installed family of close metrics (the packages are in
// scripts/setup-debian.sh), so texts keep the room they were given. Call it once, after
// the application object exists and before any window is built.
void installFontSubstitutes();

#endif // FONTSUBSTITUTES_H
