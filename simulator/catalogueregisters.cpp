/*
 * Turns the text of a parameter table into register addresses and values. Each line that starts
 * with a parameter code is split at the bars, its code gives the address, and its factory value or
 * minimum is scaled to an integer and cut into one or two 16-bit words. Entries come out in table
 * order, and a repeated code is not merged.
 */
#include "catalogueregisters.h"

#include <QFile>
#include <QStringList>
#include <QtMath>

namespace {

constexpr quint16 WorkingBase = 0x2000;
constexpr int NumbersPerGroup = 100;
constexpr int TableFields = 10;
enum Field { Code, Name, Flags, Value, Unit, Min, Max, Description, Choices, Options };

// "Pn-GNN", also as the first half of "Pn-GNN~Pn-GNN" and "Pn-GNN-Pn-GNN".
bool parameterNumber(const QString &code, int &number)
{
    bool groupOk = false;
    bool numberOk = false;
    // The group is one hexadecimal digit but counts in hundreds, and the rest is decimal: Pn-A01
    // gives 10 * 100 + 1 = 1001, which is register 0x23E9.
    const int group = code.mid(3, 1).toInt(&groupOk, 16);
    const int nn = code.mid(4, 2).toInt(&numberOk, 10);
    if (!code.startsWith(QLatin1String("Pn-")) || !groupOk || !numberOk || code.mid(4, 2).size() != 2)
        return false;
    number = group * NumbersPerGroup + nn;
    return true;
}

bool spansTwoRegisters(const QString &code)
{
    // Looks behind the first six characters, because the code's own "Pn-" would otherwise hide
    // where a second one begins.
    return code.contains(QLatin1Char('~')) || code.mid(6).startsWith(QLatin1String("-Pn-"));
}

// Decimal texts are stored scaled by the resolution that their unit or limits show.
qint64 scaledValue(const QString &text, const QString &unit, const QString &min, const QString &max)
{
    if (text.contains(QLatin1String("0x"), Qt::CaseInsensitive))
        return QString(text).remove(QLatin1String("0x"), Qt::CaseInsensitive).toLongLong(nullptr, 16);
    const double value = text.toDouble();
    const QChar point(QLatin1Char('.'));
    int factor = 1;
    // Has to be tested first: the point in this unit would otherwise select a factor of 10 further
    // down.
    if (unit.contains(QLatin1String("6.03"))) {
        factor = 1;
    } else if (unit.contains(QLatin1String("0.01")) || min.contains(QLatin1String(".00"))
               || max.contains(QLatin1String(".00"))) {
        factor = 100;
    } else if (unit.contains(QLatin1String("0.001"))) {
        factor = 1000;
    } else if (unit.contains(point) || min.contains(point) || max.contains(point)) {
        factor = 10;
    }
    // Rounds because the product can fall just short: 0.29 * 100 is slightly below 29 in binary,
    // and truncation would store 28.
    return qRound64(value * factor);
}

} // namespace

QList<CatalogueRegister> catalogueRegisters(const QString &table)
{
    QList<CatalogueRegister> out;
    for (QString line : table.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.startsWith(QLatin1String("Pn-")))
            continue; // comments, directives, lists and group lines
        QStringList fields = line.split(QLatin1Char('|'));
        // Short lines are padded because at() needs an index within the list.
        while (fields.size() < TableFields)
            fields.append(QString());
        if (fields.at(Options).contains(QLatin1String("commented")))
            continue;
        int number = 0;
        if (!parameterNumber(fields.at(Code), number))
            continue;
        const QString text = fields.at(Value).isEmpty() ? fields.at(Min) : fields.at(Value);
        if (text.isEmpty())
            continue; // reserved entries and records: the drive starts them at 0
        const qint64 value = scaledValue(text, fields.at(Unit), fields.at(Min), fields.at(Max));
        const quint16 address = static_cast<quint16>(WorkingBase + number);
        if (spansTwoRegisters(fields.at(Code))) {
            // High word first: 100000 is 0x186A0 and becomes 0x0001, then 0x86A0. A negative value
            // keeps its two's complement bits, so -1 fills both words with 0xFFFF.
            out.append({address, static_cast<quint16>((value >> 16) & 0xFFFF)});
            out.append({static_cast<quint16>(address + 1), static_cast<quint16>(value & 0xFFFF)});
        } else {
            out.append({address, static_cast<quint16>(value & 0xFFFF)});
        }
    }
    return out;
}

// The catalogue tables are compiled into this library; a static library registers its
// resources by hand, and only from outside any namespace.
static void initCatalogueTables()
{
    Q_INIT_RESOURCE(simulator);
}

QList<CatalogueRegister> catalogueDefaults(const QString &language)
{
    // Must run before the open below, which finds the table only once the resources are
    // registered.
    initCatalogueTables();
    const QString table = language == QLatin1String("zh_CN") ? QStringLiteral(":/simulator/parameters_zh_CN.table")
                                                               : QStringLiteral(":/simulator/parameters_en_US.table");
    QFile file(table);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return catalogueRegisters(QString::fromUtf8(file.readAll()));
}
