#ifndef TRACEFILES_H
#define TRACEFILES_H

#include "zoomrecord.h"

#include <QString>

class QSettings;

// What the trace widget keeps in files, apart from the widget. The settings are read and
// written in the group the caller has entered.

// The value ranges kept across program starts, under "Channel<n>Max" and "Channel<n>Min":
// false when none are kept (the key `keptKey` is not true), otherwise a default record with
// the kept ranges, a missing one read as 0.
bool readKeptRanges(const QSettings &group, const QString &keptKey, ZoomRecord &record);
void writeKeptRanges(QSettings &group, const ZoomRecord &record);
// The same in the settings file's group "NeedSetYaxis", whose key of that name says whether
// the ranges are kept.
bool loadKeptRanges(ZoomRecord &record);
void saveKeptRanges(const ZoomRecord &record);

// The folder part of a chosen name: up to its last '/', empty without one.
QString folderOfName(const QString &fileName);

#endif // TRACEFILES_H
