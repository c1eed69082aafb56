#ifndef CATALOGUEFILE_H
#define CATALOGUEFILE_H

#include <QByteArray>
#include <QString>

class QXmlStreamReader;

// What became of reading a built-in catalogue; the caller shows its own box.
enum class CatalogueReadResult { Read, Missing, Unopenable };

// Reads a catalogue file whole into memory, to be parsed from there.
CatalogueReadResult readCatalogueFile(const QString &path, QByteArray *document);

// The one debug-log line for a catalogue that is not well-formed; what was read before
// the fault is kept by the caller.
void logBadlyFormedXml(const QXmlStreamReader &xml);

#endif // CATALOGUEFILE_H
