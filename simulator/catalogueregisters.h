#ifndef CATALOGUEREGISTERS_H
#define CATALOGUEREGISTERS_H

#include <QList>
#include <QString>

// The register values a freshly delivered drive holds for the parameters of a catalogue
// source table (resources/catalogue/parameters_<language>.table): each entry's factory
// value, or its minimum where it gives none, in the entry's working register(s). Read
// with the drive's own conversion, apart from the program's.
struct CatalogueRegister
{
    quint16 address;
    quint16 value;
};

QList<CatalogueRegister> catalogueRegisters(const QString &table);
// The same for the built-in catalogue of `language` ("zh_CN", or else the English one).
QList<CatalogueRegister> catalogueDefaults(const QString &language);

#endif // CATALOGUEREGISTERS_H
