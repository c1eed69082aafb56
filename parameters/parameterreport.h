#ifndef PARAMETERREPORT_H
#define PARAMETERREPORT_H

#include <QList>
#include <QStringList>
#include <QTextCursor>

#include <functional>

class QTableWidget;
class QTextDocument;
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

    // The whole report of the group tables, in table order; `afterTable` is told the
    // index of each table done.
    static void build(QTextEdit *edit, const QStringList &headerTexts, const QList<QTableWidget *> &groupTables,
                      const std::function<void(int)> &afterTable);

    // The chosen name, with ".pdf" added when it has no ending.
    static QString pdfFileName(const QString &chosenName);
    // Prints the document to that PDF file; false when no file came of it (the printer
    // cannot open a file in a missing or read-only folder).
    static bool writePdf(QTextDocument *document, const QString &fileName);

private:
    QTextCursor cursor;
    QTextTable *reportTable = nullptr;
};

#endif // PARAMETERREPORT_H
