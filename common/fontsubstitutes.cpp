#include "fontsubstitutes.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace {

struct Substitute
{
    const char *family;     // as the windows name it, UTF-8
    QStringList candidates; // installed families, closest metrics first
};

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
