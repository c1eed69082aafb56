/*
 * Parses the catalogue in one forward pass: tags add their texts to two lists in document order,
 * and each parameter end tag sends the lists with the current group index and empties them. The
 * group index outlasts single parameters. A catalogue that cannot be read ends the run without a
 * signal.
 */
#include "readxmlthread.h"

#include "cataloguefile.h"
#include "parametercodes.h"
#include "settings.h"

#include <QXmlStreamReader>
#include <QtDebug>

ReadXmlThread::ReadXmlThread(const QString &catalogueStem)
    : stem(catalogueStem)
{
}

void ReadXmlThread::run()
{
    QByteArray document;
    if (readCatalogueFile(parameterCataloguePath(stem, catalogueLanguage()), &document) != CatalogueReadResult::Read)
        return;

    QXmlStreamReader xml(document);
    int groupIndex = -1;
    QStringList values;
    QStringList description;
    const QStringList &groupNames = catalogueGroupNames();
    static const QStringList textFields = {QStringLiteral("code"), QStringLiteral("min"), QStringLiteral("max"),
                                           QStringLiteral("value"), QStringLiteral("unit")};

    while (!xml.atEnd()) {
        if (xml.isStartElement()) {
            const QStringRef name = xml.name();
            if (name == QLatin1String("group")) {
                const int index = groupNames.indexOf(xml.attributes().value(QLatin1String("name")).toString());
                // An unknown group name leaves the previous group's index in force.
                if (index >= 0)
                    groupIndex = index;
            }
            if (name == QLatin1String("description")) {
                values.append(xml.attributes().value(QLatin1String("description")).toString());
            } else if (name == QLatin1String("parameter")) {
                values.append(xml.attributes().value(QLatin1String("name")).toString());
            } else if (textFields.contains(name.toString())) {
                // readElementText() stops on the element's own end tag, so the readNext() below
                // skips nothing.
                values.append(xml.readElementText());
            } else if (name == QLatin1String("function_value")) {
                values.append(xml.attributes().value(QLatin1String("code")).toString());
            } else if (name == QLatin1String("parameter_description")) {
                values.append(xml.readElementText());
            } else if (name == QLatin1String("detailed_description_value")) {
                description.append(xml.readElementText());
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("parameter")) {
            // Parameters ahead of the first known group are dropped, but their texts must still be
            // cleared, or they would lead the next parameter's list.
            if (groupIndex >= 0 && groupIndex < EditorGroupCount)
                emit readXml(groupIndex, values, description);
            values.clear();
            description.clear();
        }
        xml.readNext();
    }
    // Parameters completed ahead of the error have already been sent.
    if (xml.hasError())
        logBadlyFormedXml(xml);
}
