#ifndef PARAMETERREPORT_H
#define PARAMETERREPORT_H

#include <QStringList>
#include <QTextCursor>

class QTableWidget;
class QTextEdit;
class QTextTable;

// The parameter report: a title and one rich-text table row per parameter, built into a
// text edit's document from the group tables as they stand. Only texts are carried over.
class ParameterReport
{
public:
    // Clears the document and writes the title and the header row (12 texts); the
    // rows follow with appendParameterRow, and finish() lays the table out.
    ParameterReport(QTextEdit *edit, const QStringList &headerTexts);

    // The code and the 11 cell texts of a group table row, vertically centred.
    void appendParameterRow(const QTableWidget *groupTable, int row);
    void finish();

private:
    QTextCursor cursor;
    QTextTable *reportTable = nullptr;
};

#endif // PARAMETERREPORT_H
