#ifndef CATALOGUEGENERATOR_H
#define CATALOGUEGENERATOR_H

#include <QByteArray>
#include <QList>
#include <QString>

// Writes the built-in XML catalogues (parameters and DI/DO functions) from their source
// tables: one line per entry, shared choice lists defined once. The head of each table
// describes its fields.

struct GeneratedCatalogue
{
    QByteArray document; // the whole file: byte-order mark, declaration, CR LF line ends
    QString error;       // empty when the table was well formed; names the line otherwise
};

// `table` is the text of a parameter table (parameters_<language>.table).
GeneratedCatalogue generateParameterCatalogue(const QString &table);

// `table` is the text of a DI/DO function table (DIDO_<language>.table).
GeneratedCatalogue generateDiDoCatalogue(const QString &table);

enum class CatalogueKind { Parameters, DiDo };

struct CatalogueSource
{
    QString table;    // file name in the table folder (resources/catalogue)
    QString document; // file name in the catalogue folder (resources/parameter)
    CatalogueKind kind;
};

// Every table and the built-in file it produces.
const QList<CatalogueSource> &catalogueSources();

// Reads `source.table` from `tableDir` and generates its document.
GeneratedCatalogue generateCatalogueFile(const QString &tableDir, const CatalogueSource &source);

#endif // CATALOGUEGENERATOR_H
