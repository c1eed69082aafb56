/*
 * Applies frame, alignment and font once, at construction; the font is Tahoma at the given size,
 * and any weight name except "Black" leaves QFont's default weight.
 */
#include "sunkenlabel.h"

namespace {
// Heavier than QFont::Black (87), on the 0-99 weight scale.
constexpr int BlackWeight = 95;
} // namespace

SunkenLabel::SunkenLabel(QString text, QString weightName, int pointSize)
    : QLabel(text)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAlignment(Qt::AlignCenter);
    QFont labelFont(QStringLiteral("Tahoma"), pointSize);
    if (weightName == QLatin1String("Black"))
        labelFont.setWeight(BlackWeight);
    setFont(labelFont);
}

SunkenLabel::~SunkenLabel() = default;
