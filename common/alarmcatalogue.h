#ifndef ALARMCATALOGUE_H
#define ALARMCATALOGUE_H

#include "cataloguefile.h"

#include <QList>
#include <QString>
#include <QStringList>

// The built-in catalogue of the drive's alarms and faults (one XML file per language):
// for every code its name, cause and corrective action.

constexpr char BuiltInAlarmCatalogue[] = ":/AlarmErrorInfor/AlarmError/AlarmError";

// "<stem>_zh_CN.xml" when the current language is Simplified Chinese, else "<stem>_en_US.xml".
QString alarmCataloguePath(const QString &stem = QString::fromLatin1(BuiltInAlarmCatalogue));

// Each entry is [code, name, cause, corrective] in file order: the alarm part
// ("Alarm Information") stays with the alarm page, the fault part ("Error Information")
// goes on to the fault history page.
struct AlarmErrorCatalogue
{
    QList<QStringList> alarms;
    QList<QStringList> faults;
};


// Reads the catalogue at `path` into `catalogue`. The element name decides whether a text
// goes to the alarm or the fault entry under construction; any other end tag completes the
// entry of the current group. A missing or unopenable file is reported to the caller, which
// shows its warning; nothing is read then. A parse error ends the walk, keeps the entries
// completed before it and is logged once.
CatalogueReadResult readAlarmCatalogue(const QString &path, AlarmErrorCatalogue *catalogue);

// The drive's alarm and fault numbers as catalogue codes: "AL-0" or "Er-0" followed by the
// number in decimal, at least two digits ("AL-001", "Er-045", "AL-0100").
QString alarmCodeText(int number);
QString faultCodeText(int number);

// The first entry whose code equals `code` exactly, or an empty list when none does.
QStringList findAlarmCatalogueEntry(const QList<QStringList> &entries, const QString &code);

#endif // ALARMCATALOGUE_H
