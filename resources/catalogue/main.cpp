// Regenerates the built-in catalogues from their source tables:
//   velmoric-catalogue <table folder> <catalogue folder>
// e.g. velmoric-catalogue resources/catalogue resources/parameter
#include "cataloguegenerator.h"

#include <QFile>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QTextStream err(stderr);
    // Exit status 2 stands for a wrong call, 1 for a bad table or a failed write.
    if (argc != 3) {
        err << "usage: velmoric-catalogue <table folder> <catalogue folder>\n";
        return 2;
    }
    const QString tableDir = QString::fromLocal8Bit(argv[1]);
    const QString catalogueDir = QString::fromLocal8Bit(argv[2]);
    for (const CatalogueSource &source : catalogueSources()) {
        const GeneratedCatalogue generated = generateCatalogueFile(tableDir, source);
        // Tested before the output is opened, because WriteOnly truncates: a malformed table
        // leaves its old document as it was. The run ends here, with the documents of earlier
        // tables already written.
        if (!generated.error.isEmpty()) {
            err << generated.error << '\n';
            return 1;
        }
        QFile out(catalogueDir + QLatin1Char('/') + source.document);
        if (!out.open(QIODevice::WriteOnly) || out.write(generated.document) != generated.document.size()) {
            err << out.fileName() << ": cannot be written\n";
            return 1;
        }
    }
    return 0;
}
