#include "fontsubstitutes.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QRawFont>
#include <QStringList>

#include <algorithm>

namespace {

struct Substitute
{
    const char *family;     // as the windows name it, UTF-8
    QStringList candidates; // installed families, closest metrics first
};

// The characters the family maps to a glyph without outline. A character the family's map
// lacks is left out: the toolkit's fallback draws it in another family.
QVector<uint> blankCharacters(const QRawFont &raw, const QVector<uint> &characters)
{
    QVector<uint> blank;
    if (!raw.isValid())
        return blank;
    for (const uint character : characters) {
        if (QChar::isSpace(character) || !raw.supportsCharacter(character))
            continue;
        const QVector<quint32> glyphs = raw.glyphIndexesForString(QString::fromUcs4(&character, 1));
        if (glyphs.isEmpty() || raw.boundingRect(glyphs.first()).isEmpty())
            blank.append(character);
    }
    return blank;
}

} // namespace

void installFontSubstitutes()
{
    const QStringList hei{QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")};
    const Substitute substitutes[] = {
        {"微软雅黑", hei},
        {"黑体", hei},
        // The setup script installs Wine's Tahoma, drawn to Tahoma's metrics, as "Tahoma";
        // Liberation Sans has Helvetica's.
        {"Tahoma", {QStringLiteral("DejaVu Sans Condensed")}},
        {"Helvetica", {QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans")}},
    };
    const QStringList installed = QFontDatabase().families();
    for (const Substitute &s : substitutes) {
        const QString family = QString::fromUtf8(s.family);
        if (installed.contains(family, Qt::CaseInsensitive))
            continue;
        QStringList present;
        for (const QString &candidate : s.candidates) {
            if (installed.contains(candidate, Qt::CaseInsensitive))
                present.append(candidate);
        }
        QFont::insertSubstitutions(family, present);
    }
}

QFont fontDrawing(const QFont &font, const QString &text)
{
    const QVector<uint> characters = text.toUcs4();
    const QVector<uint> blank = blankCharacters(QRawFont::fromFont(font), characters);
    if (blank.isEmpty())
        return font;
    QStringList families = QFontDatabase().families();
    families.prepend(QGuiApplication::font().family());
    for (const QString &family : qAsConst(families)) {
        QFont candidate = font;
        candidate.setFamily(family);
        // The blank ones must be the family's own, not left to a fallback that may blank them again.
        const QRawFont raw = QRawFont::fromFont(candidate);
        const bool mapsBlank = raw.isValid() && std::all_of(blank.cbegin(), blank.cend(), [&raw](uint character) {
                                   return raw.supportsCharacter(character);
                               });
        if (mapsBlank && blankCharacters(raw, characters).isEmpty())
            return candidate;
    }
    return font;
}
