#include "didocatalogue.h"

#include "settings.h"

#include <QXmlStreamReader>
#include <QtDebug>

QString diDoCataloguePath(const QString &stem)
{
    return stem + QLatin1Char('_') + catalogueLanguage() + QStringLiteral(".xml");
}

const QStringList &diDoEntryElements()
{
    static const QStringList names = {QStringLiteral("sequence"), QStringLiteral("symbol"), QStringLiteral("function"),
                                      QStringLiteral("effective"), QStringLiteral("value")};
    return names;
}

const QStringList &diDoFunctionElements()
{
    static const QStringList names = {QStringLiteral("sequence"), QStringLiteral("symbol"), QStringLiteral("function")};
    return names;
}

CatalogueReadResult readDiDoCatalogue(const QString &path, const QStringList &rowElements, DiDoRows *rows)
{
    QByteArray document;
    const CatalogueReadResult result = readCatalogueFile(path, &document);
    if (result != CatalogueReadResult::Read)
        return result;

    QXmlStreamReader xml(document);
    // A reader that keeps nothing still walks the rows the same way, into a list it drops.
    DiDoRows unkept;
    DiDoRows *target = rows ? rows : &unkept;
    // Rows go to the group named last; another group name keeps the one before it.
    QList<QStringList> *group = nullptr;
    QStringList row;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("group")) {
                const QStringRef name = xml.attributes().value(QLatin1String("name"));
                if (name == QLatin1String("DI Information"))
                    group = &target->inputs;
                else if (name == QLatin1String("DO Information"))
                    group = &target->outputs;
            } else if (rowElements.contains(xml.name().toString())) {
                // Reading the text consumes the element's end tag.
                row.append(xml.readElementText());
            }
        } else if (xml.isEndElement() && group && !row.isEmpty()) {
            group->append(row);
            row.clear();
        }
    }
    if (xml.hasError())
        logBadlyFormedXml(xml);
    return CatalogueReadResult::Read;
}
