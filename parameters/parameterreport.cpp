/*
 * Builds the parameter report as one rich-text table in a text edit's document and prints a
 * document to PDF. build() runs the whole sequence: the constructor writes the title and header
 * row, appendParameterRow adds one row for each row of the group tables, and finish() formats the
 * table. These steps share the cursor and the table pointer, and finish() must come last because
 * it closes the edit block that the constructor opens.
 */
#include "parameterreport.h"

#include "grouptable.h"

#include <QFileInfo>
#include <QPrinter>
#include <QTableWidget>
#include <QTextEdit>
#include <QTextTable>

namespace {

constexpr char ReportTitle[] = "<font size = \"9\" color = \"#000000\">HZ270 Servo Parameter</font>";
// The code takes report column 0, so group table column n lands in report column n + 1.
constexpr int ReportColumns = GroupTable::ColumnCount + 1;
constexpr qreal ReportCellPadding = 2.5;

void setCellText(QTextTable *table, int row, int column, const QString &text)
{
    table->cellAt(row, column).firstCursorPosition().insertText(text);
}

} // namespace

ParameterReport::ParameterReport(QTextEdit *edit, const QStringList &headerTexts)
{
    edit->clear();
    edit->setAlignment(Qt::AlignCenter);
    // Nobody undoes the report, and laying it out once at the end instead of after every
    // cell keeps a catalogue of several hundred rows to a moment.
    edit->setUndoRedoEnabled(false);
    cursor = QTextCursor(edit->document());
    cursor.beginEditBlock();
    cursor.insertText(QStringLiteral(" "));
    cursor.insertBlock(cursor.blockFormat());
    cursor.insertHtml(QLatin1String(ReportTitle));
    cursor.insertText(QStringLiteral("\n"));

    cursor.movePosition(QTextCursor::End);
    // Only the header row exists at first; appendParameterRow grows the table one row at a time.
    reportTable = cursor.insertTable(1, ReportColumns);
    for (int column = 0; column < headerTexts.size() && column < ReportColumns; ++column)
        setCellText(reportTable, 0, column, headerTexts.at(column));
}

void ParameterReport::appendParameterRow(const QTableWidget *groupTable, int row)
{
    // The row count before appending is the index of the new row: with only the header present it
    // is 1, so the first parameter goes to row 1.
    const int reportRow = reportTable->rows();
    reportTable->appendRows(1);
    setCellText(reportTable, reportRow, 0, GroupTable::rowCode(groupTable, row));
    QTextCharFormat middle;
    middle.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    for (int column = 0; column < GroupTable::ColumnCount; ++column) {
        setCellText(reportTable, reportRow, column + 1, GroupTable::cellText(groupTable, row, column));
        QTextTableCell cell = reportTable->cellAt(reportRow, column + 1);
        cell.setFormat(middle);
    }
}

void ParameterReport::finish()
{
    QTextTableFormat format;
    format.setCellPadding(ReportCellPadding);
    format.setCellSpacing(0);
    reportTable->setFormat(format);
    cursor.endEditBlock();
}

void ParameterReport::build(QTextEdit *edit, const QStringList &headerTexts, const QList<QTableWidget *> &groupTables,
                            const std::function<void(int)> &afterTable)
{
    ParameterReport report(edit, headerTexts);
    for (int group = 0; group < groupTables.size(); ++group) {
        const QTableWidget *table = groupTables.at(group);
        for (int row = 0; row < table->rowCount(); ++row)
            report.appendParameterRow(table, row);
        afterTable(group);
    }
    report.finish();
}

QString ParameterReport::pdfFileName(const QString &chosenName)
{
    // An existing ending is kept, whatever it is: "drive" becomes "drive.pdf", while "drive.txt"
    // stays as it is.
    return QFileInfo(chosenName).suffix().isEmpty() ? chosenName + QLatin1String(".pdf") : chosenName;
}

bool ParameterReport::writePdf(QTextDocument *document, const QString &fileName)
{
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    document->print(&printer);
    return printer.printerState() != QPrinter::Error && QFileInfo(fileName).isFile();
}
