#ifndef FONTSUBSTITUTES_H
#define FONTSUBSTITUTES_H

// The windows name the font families of the system they were drawn on ("微软雅黑",
// "Tahoma", "Helvetica", "黑体") and size their widgets by them. Where a family is
// missing, this maps it to an installed family of close metrics (the packages are in
// scripts/setup-debian.sh), so texts keep the room they were given. Call it once, after
// the application object exists and before any window is built.
void installFontSubstitutes();

class QFont;
class QString;

// A family may map a character to a glyph that draws nothing (WenQuanYi Micro Hei, the
// substitute for "微软雅黑", does so for "℃"); the toolkit goes by the character map and
// never looks further. Returns `font` when it draws every character of `text` it maps,
// else `font` in the first installed family that draws them (the application font's
// first), or `font` itself when none does.
QFont fontDrawing(const QFont &font, const QString &text);

#endif // FONTSUBSTITUTES_H
