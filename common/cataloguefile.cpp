/*
 * Loads a catalogue file whole, telling a missing file from one that does not open, and logs parse
 * errors; the output is written only when the result is Read.
 */
#include "cataloguefile.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QtDebug>

CatalogueReadResult readCatalogueFile(const QString &path, QByteArray *document)
{
    QFile file(path);
    if (!file.exists())
        return CatalogueReadResult::Missing;
    if (!file.open(QIODevice::ReadOnly))
        return CatalogueReadResult::Unopenable;
    *document = file.readAll();
    return CatalogueReadResult::Read;
}

void logBadlyFormedXml(const QXmlStreamReader &xml)
{
    qWarning().noquote() << "Badly formed XML:" << xml.errorString();
}
