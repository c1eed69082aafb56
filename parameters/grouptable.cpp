/*
 * Answers questions about a parameter row from its texts alone: which mark a column shows, whether
 * a row may be written, and whether a text has an accepted number format. The write rules compare
 * cell texts with the read-only mark from markText, so table cells must hold exactly the same
 * character. The reading helpers at the end turn a missing item into an empty text, which callers
 * can use without a null check.
 */
#include "grouptable.h"

#include <QRegularExpression>
#include <QTableWidget>

namespace GroupTable {

namespace {

struct Mark
{
    const char *text;
    const char *colour;
};

// Indexed by Column, so the entries must keep the order ReadOnly, ServoOff, Repower, Volatile,
// Hex.
const Mark Marks[MarkCount] = {
    {"★", "#008080"}, {"■", "#0000FF"}, {"●", "#FF0000"}, {"▲", "#000000"}, {"H", "#BC00F3"},
};

constexpr int HexMarkPointSize = 15;
constexpr int HexMarkWeight = 75;
constexpr int LongestTypedHexText = 6;

int decimalsOf(const QString &text)
{
    const int point = text.indexOf(QLatin1Char('.'));
    // "1.25" has size 4 and its point at 1, which leaves 2 decimals; "5." gives 0.
    return point < 0 ? 0 : text.size() - point - 1;
}

bool matchesWhole(const QRegularExpression &pattern, const QString &text)
{
    return pattern.match(text).hasMatch();
}

} // namespace

bool isMarkColumn(int column)
{
    return column >= 0 && column < MarkCount;
}

QString markText(int column)
{
    return isMarkColumn(column) ? QString::fromUtf8(Marks[column].text) : QString();
}

QColor markColour(int column)
{
    return isMarkColumn(column) ? QColor(QLatin1String(Marks[column].colour)) : QColor();
}

QString markStyleSheet(int column)
{
    return isMarkColumn(column) ? QLatin1String("color:") + QLatin1String(Marks[column].colour) : QString();
}

QFont markFont(int column, int symbolPointSize)
{
    if (column == Hex) {
        QFont font(QStringLiteral("Tahoma"), HexMarkPointSize);
        font.setWeight(HexMarkWeight);
        return font;
    }
    QFont font(QStringLiteral("Helvetica"), symbolPointSize);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

bool contextMenuWritesRow(const QString &readOnlyCell)
{
    return readOnlyCell != markText(ReadOnly);
}

bool dialogEditsRow(const QStringList &paramInfo, const QString &reservedName)
{
    // Looks at all texts, so a mark or reserved name in any position blocks editing, whereas
    // dialogWritesRow below checks the mark just at index 1.
    return !paramInfo.contains(markText(ReadOnly)) && !paramInfo.contains(reservedName);
}

bool dialogWritesRow(const QStringList &paramInfo, const QString &reservedName)
{
    return paramInfo.value(paramInfoIndex(ReadOnly)) != markText(ReadOnly) && !paramInfo.contains(reservedName);
}

bool runWritesRow(const QString &readOnlyCell, const QString &nameCell, const QString &reservedName)
{
    return readOnlyCell != markText(ReadOnly) && nameCell != reservedName;
}

bool isTypedDecimalText(const QString &text, const QString &min, const QString &max)
{
    static const QRegularExpression decimal(QRegularExpression::anchoredPattern(QStringLiteral("[+-]?\\d+(\\.\\d+)?")));
    if (!matchesWhole(decimal, text))
        return false;
    const QChar point(QLatin1Char('.'));
    if (!min.contains(point) && !max.contains(point))
        return !text.contains(point);
    // The lower limit sets the precision when it has a point: with min "0.00" and max "10.0" two
    // decimals pass. With min "0" and max "3.5" the upper limit allows one.
    return decimalsOf(text) <= decimalsOf(min.contains(point) ? min : max);
}

bool isTypedHexText(const QString &text)
{
    static const QRegularExpression typedHex(QRegularExpression::anchoredPattern(QStringLiteral("0[xX][0-9A-Fa-f]*")));
    // The digits may still be missing, so a half-typed "0x" passes; isWrittenValueText asks for at
    // least one.
    return text.size() <= LongestTypedHexText && matchesWhole(typedHex, text);
}

bool isWrittenValueText(const QString &text, bool hexadecimal)
{
    static const QRegularExpression writtenHex(QStringLiteral("^0[xX][0-9A-Fa-f]{1,8}$"));
    static const QRegularExpression writtenDecimal(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]+)?$"));
    return matchesWhole(hexadecimal ? writtenHex : writtenDecimal, text);
}

bool isStoredValueText(const QString &text)
{
    // The number part is optional, so blanks alone pass, as do "5." and "-.5"; a lone "." and a
    // signed hexadecimal text do not.
    static const QRegularExpression stored(
        QStringLiteral("^\\s*([+-]?(\\d+\\.?\\d*|\\.\\d+)|0[xX][0-9A-Fa-f]+)?\\s*$"));
    return matchesWhole(stored, text);
}

QString cellText(const QTableWidget *table, int row, int column)
{
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

QString rowCode(const QTableWidget *table, int row)
{
    const QTableWidgetItem *header = table->verticalHeaderItem(row);
    return header ? header->text() : QString();
}

QString headerText(const QTableWidget *table, int column)
{
    const QTableWidgetItem *header = table->horizontalHeaderItem(column);
    return header ? header->text() : QString();
}

QStringList valueList(const QTableWidget *table, int row)
{
    return {rowCode(table, row),        cellText(table, row, Hex), cellText(table, row, Value),
            cellText(table, row, Unit), cellText(table, row, Min), cellText(table, row, Max)};
}

} // namespace GroupTable
