#ifndef QUANTITYCATALOGUE_H
#define QUANTITYCATALOGUE_H

#include "cataloguefile.h"

#include <QList>
#include <QString>
#include <QStringList>

// The built-in catalogue of the drive's monitor and scope quantities (one XML file per
// language for each use), and the reading rules its two readers share.

constexpr char BuiltInMonitorCatalogue[] = ":/parameter/parameter/ParameterMonitor";
constexpr char BuiltInScopeCatalogue[] = ":/parameter/parameter/ParameterScope";

// "<stem>_zh_CN.xml" when the current language is Simplified Chinese, else "<stem>_en_US.xml".
QString quantityCataloguePath(const QString &stem);

// What one reading yields: the entries kept, in file order, each starting with the
// entry's name followed by the texts of the kept child elements in document order; and,
// per `unit` element read, the text a channel list offers ("name[unit]", or the bare name).
struct QuantityEntries
{
    QList<QStringList> entries;
    QStringList displayNames;
};


// The status page keeps [name, code, unit] and skips the reserved registers it cannot show.
const QStringList &monitorQuantityElements();
const QStringList &monitorLeftOutCodes();
// The scope keeps all six texts: [name, code, parameter_description, min, max, unit].
const QStringList &scopeQuantityElements();

// Field positions of a scope record.
enum QuantityField { QuantityName = 0, QuantityCode, QuantityDescription, QuantityMin, QuantityMax, QuantityUnit };

// "name[unit]" when the unit is not empty, else the bare name.
QString quantityDisplayName(const QString &name, const QString &unit);

// Reads the catalogue at `path`. An entry whose code (its second text, empty when absent)
// is in `leftOutCodes` is dropped when its end tag is read. A missing or unopenable file is
// reported to the caller, which shows its warning; nothing is read then. A parse error ends
// the walk, keeps the entries completed before it and is logged once.
CatalogueReadResult readQuantityCatalogue(const QString &path, const QStringList &keptElements,
                                         const QStringList &leftOutCodes, QuantityEntries *read = nullptr);

#endif // QUANTITYCATALOGUE_H
