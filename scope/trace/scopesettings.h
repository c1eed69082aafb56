#ifndef SCOPESETTINGS_H
#define SCOPESETTINGS_H

// Whether the value ranges are kept from one scope session to the next: the flag
// "NeedSetYaxis/NeedSetYaxis", written when the window closes, beside the kept ranges
// (Channel1Max, Channel1Min, ...) in the same group.
constexpr char YAxisGroup[] = "NeedSetYaxis";
constexpr char YAxisKey[] = "NeedSetYaxis";

#include <QString>

bool keepsValueRanges();
void setKeepsValueRanges(bool keep);

// The folder a record or trace image was last saved to or opened from ("SavePath" group),
// empty if none.
QString rememberedRecordPath(const char *key);
void rememberRecordPath(const char *key, const QString &path);

#endif // SCOPESETTINGS_H
