#ifndef CATALOGUE_H
#define CATALOGUE_H

#include <QStringList>

// The built-in parameter catalogue: one XML file per language, parsed by ReadXmlThread.

// Group names as the catalogue writes them (in English in both languages); the index
// is the table's position in the editor and the group digit of the codes in it.
inline const QStringList &catalogueGroupNames()
{
    static const QStringList names = {
        QStringLiteral("Basic parameters"),
        QStringLiteral("Basic control parameter"),
        QStringLiteral("DI/DO parameters"),
        QStringLiteral("Position Control"),
        QStringLiteral("Speed control parameters"),
        QStringLiteral("Torque control parameters"),
        QStringLiteral("Gain class parameters"),
        QStringLiteral("Full closed loop function"),
        QStringLiteral("Failure and protection"),
        QStringLiteral("Communication parameter"),
        QStringLiteral("Multi-segment displacement group parameter"),
        QStringLiteral("Multi-segment speed group parameter"),
    };
    return names;
}

// Fields of a CatalogueRow (a parameter's texts in document order).
namespace CatalogueField {
constexpr int Name = 0;
constexpr int Code = 1;
constexpr int ReadOnly = 2;    // "0" when set
constexpr int Hexadecimal = 3; // "1"
constexpr int ServoOff = 5;    // "3"
constexpr int Volatile = 6;    // "4"
constexpr int RepowerOn = 7;   // "5"
constexpr int Value = 13;
constexpr int Unit = 14;
constexpr int Min = 15;
constexpr int Max = 16;
} // namespace CatalogueField

// The catalogue file for a language suffix ("zh_CN" or "en_US").
inline QString parameterCataloguePath(const QString &stem, const QString &language)
{
    return stem + QLatin1Char('_') + language + QStringLiteral(".xml");
}

constexpr char BuiltInParameterCatalogue[] = ":/parameter/parameter/parameters";

#endif // CATALOGUE_H
