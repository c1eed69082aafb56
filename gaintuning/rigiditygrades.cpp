/*
 * Looks up a grade's four texts, bar height and bar colour in constant tables, with no state
 * between calls. The texts and the colour are range-checked through isGrade, and a grade outside
 * the table gets an empty row or the unchosen gray; the height is plain arithmetic and takes
 * whatever it is given.
 */
#include "rigiditygrades.h"

#include <array>

namespace {

constexpr std::array<std::array<const char *, 4>, RigidityGradeCount> Table = {{
    {"2.0", "1.5", "370.0", "15.00"},   {"2.5", "2.0", "280.0", "11.00"},   {"3.0", "2.5", "220.0", "9.00"},
    {"4.0", "3.0", "190.0", "8.00"},    {"4.5", "3.5", "160.0", "6.00"},    {"5.5", "4.5", "120.0", "5.00"},
    {"7.5", "6.0", "90.0", "4.00"},     {"9.5", "7.5", "70.0", "3.00"},     {"11.5", "9.0", "60.0", "3.00"},
    {"14.0", "11.0", "50.0", "2.00"},   {"17.5", "14.0", "40.0", "2.00"},   {"32.0", "18.0", "31.0", "1.26"},
    {"39.0", "22.0", "25.0", "1.03"},   {"48.0", "27.0", "21.0", "0.84"},   {"63.0", "35.0", "16.0", "0.65"},
    {"72.0", "40.0", "14.0", "0.57"},   {"90.0", "50.0", "12.0", "0.45"},   {"108.0", "60.0", "11.0", "0.38"},
    {"135.0", "75.0", "9.0", "0.30"},   {"162.0", "90.0", "8.0", "0.25"},   {"206.0", "115.0", "7.0", "0.20"},
    {"251.0", "140.0", "6.0", "0.16"},  {"305.0", "170.0", "5.0", "0.13"},  {"377.0", "210.0", "4.0", "0.11"},
    {"449.0", "250.0", "4.0", "0.09"},  {"500.0", "280.0", "3.5", "0.08"},  {"560.0", "310.0", "3.0", "0.07"},
    {"610.0", "340.0", "3.0", "0.07"},  {"660.0", "370.0", "2.5", "0.06"},  {"720.0", "400.0", "2.5", "0.06"},
    {"810.0", "450.0", "2.0", "0.05"},  {"900.0", "500.0", "2.0", "0.05"},
}};

struct Band
{
    // Bands must stay in ascending order of lastGrade, and the last one must reach
    // RigidityGradeCount - 1, or the top grades fall through to gray.
    int lastGrade;
    QRgb colour;
};

// Each band runs from the grade after the previous band's last to its own last, both included.
constexpr std::array<Band, 8> Bands = {{
    {3, qRgb(200, 248, 200)}, {9, qRgb(165, 203, 82)}, {13, qRgb(23, 211, 23)}, {17, qRgb(83, 154, 115)},
    {21, qRgb(0, 136, 45)},   {25, qRgb(255, 174, 34)}, {28, qRgb(255, 106, 6)}, {31, qRgb(255, 11, 43)},
}};

bool isGrade(int grade)
{
    return grade >= 0 && grade < RigidityGradeCount;
}

} // namespace

QStringList rigidityGradeRow(int grade)
{
    // Without this check Table.at would throw, for 32 and also for -1, which the cast turns into a
    // huge index.
    if (!isGrade(grade))
        return {};
    QStringList row;
    for (const char *text : Table.at(static_cast<std::size_t>(grade)))
        row.append(QString::fromLatin1(text));
    return row;
}

int rigidityBarHeight(int grade)
{
    // Grade 0 gives 10, so the lowest bar still shows; grade 31 gives 31 * 33 + 10 = 1033.
    return grade * (grade + 2) + 10;
}

QColor rigidityBarColour(int grade)
{
    if (isGrade(grade)) {
        for (const Band &band : Bands) {
            // The first band that reaches the grade wins: grade 10 passes the bands ending at 3
            // and 9 and takes the one ending at 13.
            if (grade <= band.lastGrade)
                return QColor(band.colour);
        }
    }
    return unchosenBarColour();
}

QColor unchosenBarColour()
{
    return QColor(Qt::gray);
}
