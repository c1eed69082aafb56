#ifndef DIDOCATALOGUE_H
#define DIDOCATALOGUE_H

#include "cataloguefile.h"

#include <QList>
#include <QString>
#include <QStringList>

// The built-in catalogue of the functions that the digital inputs and outputs can be
// assigned (one XML file per language), and the reading rules its readers share.

constexpr char BuiltInDiDoCatalogue[] = ":/parameter/parameter/DIDO";

// "<stem>_zh_CN.xml" when the current language is Simplified Chinese, else "<stem>_en_US.xml".
QString diDoCataloguePath(const QString &stem = QString::fromLatin1(BuiltInDiDoCatalogue));

// The rows read per group: input functions ("DI Information") and output functions
// ("DO Information"), in document order.
struct DiDoRows
{
    QList<QStringList> inputs;
    QList<QStringList> outputs;
};


// The elements whose texts make a row. The setting dialog's reader walks the whole entry
// (a row ends with its description); the monitor pages keep [sequence, symbol, function].
const QStringList &diDoEntryElements();
const QStringList &diDoFunctionElements();

// Reads the catalogue at `path`. Each element named in `rowElements` adds its text to the
// row; any other end tag completes a non-empty row once a group is current, and the row
// goes to that group's list in `rows` when rows are kept. A missing or unopenable file is
// reported to the caller, which shows its warning; nothing is read then. A parse error
// ends the walk, keeps the rows completed before it and is logged once.
CatalogueReadResult readDiDoCatalogue(const QString &path, const QStringList &rowElements, DiDoRows *rows = nullptr);

#endif // DIDOCATALOGUE_H
