/*
 * Builds the path of a quantity catalogue for the current language and turns its XML into text
 * lists. A caller names the child elements it keeps and the codes it leaves out, and gets one list
 * per `parameter` element plus the display names. The file is loaded whole into memory first, then
 * walked once from start to end, so one entry is under construction at a time.
 */
#include "quantitycatalogue.h"

#include "settings.h"

#include <QXmlStreamReader>
#include <QtDebug>

QString quantityCataloguePath(const QString &stem)
{
    return stem + QLatin1Char('_') + catalogueLanguage() + QStringLiteral(".xml");
}

const QStringList &monitorQuantityElements()
{
    static const QStringList names = {QStringLiteral("code"), QStringLiteral("unit")};
    return names;
}

const QStringList &monitorLeftOutCodes()
{
    static const QStringList codes = {QStringLiteral("Pn-F30"), QStringLiteral("Pn-F31"), QStringLiteral("Pn-F39")};
    return codes;
}

const QStringList &scopeQuantityElements()
{
    static const QStringList names = {QStringLiteral("code"), QStringLiteral("parameter_description"),
                                      QStringLiteral("min"), QStringLiteral("max"), QStringLiteral("unit")};
    return names;
}

QString quantityDisplayName(const QString &name, const QString &unit)
{
    return unit.isEmpty() ? name : name + QLatin1Char('[') + unit + QLatin1Char(']');
}

CatalogueReadResult readQuantityCatalogue(const QString &path, const QStringList &keptElements,
                                         const QStringList &leftOutCodes, QuantityEntries *read)
{
    QByteArray document;
    const CatalogueReadResult result = readCatalogueFile(path, &document);
    if (result != CatalogueReadResult::Read)
        return result;

    QXmlStreamReader xml(document);
    QuantityEntries unkept;
    // Without a `read` the walk still runs into a local, so a badly formed file is logged all the
    // same.
    QuantityEntries *target = read ? read : &unkept;
    QStringList entry;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("parameter")) {
                entry = QStringList{xml.attributes().value(QLatin1String("name")).toString()};
            } else if (keptElements.contains(xml.name().toString())) {
                const bool unit = xml.name() == QLatin1String("unit");
                // Reading the text consumes the element's end tag.
                const QString text = xml.readElementText();
                // A failed text is not appended, and its entry is not added either, because the
                // end tag that would add it is no longer reached.
                if (xml.hasError())
                    break;
                entry.append(text);
                // The channel lists get the name when the unit is read, so an entry cut
                // off after its unit is still offered.
                if (unit)
                    target->displayNames.append(quantityDisplayName(entry.value(0), text));
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("parameter")) {
            // The second text is the code only when `code` comes first among the kept children.
            // Dropping an entry leaves `displayNames` as it is, so the two lists need not match
            // index by index.
            if (!leftOutCodes.contains(entry.value(1)))
                target->entries.append(entry);
            entry.clear();
        }
    }
    if (xml.hasError())
        logBadlyFormedXml(xml);
    return CatalogueReadResult::Read;
}
