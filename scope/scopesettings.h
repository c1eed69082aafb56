#ifndef SCOPESETTINGS_H
#define SCOPESETTINGS_H

// Whether the value ranges are kept from one scope session to the next: the flag
// "NeedSetYaxis/NeedSetYaxis", written when the window closes, beside the kept ranges
// (Channel1Max, Channel1Min, ...) in the same group.
constexpr char YAxisGroup[] = "NeedSetYaxis";
constexpr char YAxisKey[] = "NeedSetYaxis";

#endif // SCOPESETTINGS_H
