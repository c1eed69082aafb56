/*
 * Turns the alarm and fault catalogue's XML into lists of texts and looks entries up by code. The
 * path function picks the language's file, the reader walks it into the two lists, and the code
 * functions build the key that the lookup compares with each entry's first text.
 */
#include "alarmcatalogue.h"

#include "settings.h"

#include <QXmlStreamReader>
#include <QtDebug>

QString alarmCataloguePath(const QString &stem)
{
    return stem + QLatin1Char('_') + catalogueLanguage() + QStringLiteral(".xml");
}

namespace {

// The reader matches tags against these names exactly, "cauese" included; an element under another
// name adds nothing to an entry.
const QStringList &alarmElements()
{
    static const QStringList names = {QStringLiteral("alarm_code"), QStringLiteral("alarm_name"),
                                      QStringLiteral("alarm_cauese"), QStringLiteral("alarm_corrective")};
    return names;
}

const QStringList &faultElements()
{
    static const QStringList names = {QStringLiteral("error_code"), QStringLiteral("error_name"),
                                      QStringLiteral("error_cauese"), QStringLiteral("error_corrective")};
    return names;
}

// The field width is a minimum: 7 after "AL-0" gives "AL-007", while 100 keeps its three digits
// and gives "AL-0100".
QString codeText(const char *prefix, int number)
{
    return QLatin1String(prefix) + QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

} // namespace

CatalogueReadResult readAlarmCatalogue(const QString &path, AlarmErrorCatalogue *catalogue)
{
    QByteArray document;
    const CatalogueReadResult result = readCatalogueFile(path, &document);
    if (result != CatalogueReadResult::Read)
        return result;

    // With no catalogue given, the walk still runs and logs parse errors, but its entries go to a
    // local that is dropped. A given catalogue is not cleared first, so a second read into it adds
    // to its lists.
    AlarmErrorCatalogue unkept;
    AlarmErrorCatalogue *target = catalogue ? catalogue : &unkept;
    QXmlStreamReader xml(document);
    // Entries go to the group named last; another group name keeps the one before it.
    QList<QStringList> *group = nullptr;
    QStringList alarm;
    QStringList fault;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QString name = xml.name().toString();
            if (name == QLatin1String("group")) {
                const QStringRef groupName = xml.attributes().value(QLatin1String("name"));
                if (groupName == QLatin1String("Alarm Information"))
                    group = &target->alarms;
                else if (groupName == QLatin1String("Error Information"))
                    group = &target->faults;
            } else if (alarmElements().contains(name)) {
                // Reading the text consumes the element's end tag.
                alarm.append(xml.readElementText());
            } else if (faultElements().contains(name)) {
                fault.append(xml.readElementText());
            }
        } else if (xml.isEndElement()) {
            // The text elements' end tags are already consumed, so this end tag closes an
            // enclosing element. The empty check keeps the end tags of the group and the root from
            // adding blank entries. Texts that do not belong to the current group's kind stay
            // pending until a group of their kind is current.
            if (group == &target->alarms && !alarm.isEmpty()) {
                group->append(alarm);
                alarm.clear();
            } else if (group == &target->faults && !fault.isEmpty()) {
                group->append(fault);
                fault.clear();
            }
        }
    }
    if (xml.hasError())
        logBadlyFormedXml(xml);
    return CatalogueReadResult::Read;
}

QString alarmCodeText(int number)
{
    return codeText("AL-0", number);
}

QString faultCodeText(int number)
{
    return codeText("Er-0", number);
}

// The empty check must come first, because first() needs a non-empty list.
QStringList findAlarmCatalogueEntry(const QList<QStringList> &entries, const QString &code)
{
    for (const QStringList &entry : entries) {
        if (!entry.isEmpty() && entry.first() == code)
            return entry;
    }
    return QStringList();
}
