// The parameter report: every parameter of the twelve groups in one rich-text table,
// shown in the print preview or written to a PDF file.
#include "parametereditor.h"

#include "grouptable.h"
#include "filedialogs.h"
#include "parametertable.h"
#include "printpreview.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextTable>

namespace {

constexpr char ReportTitle[] = "<font size = \"9\" color = \"#000000\">HZ270 Servo Parameter</font>";
constexpr int ReportColumns = GroupTable::ColumnCount + 1;
constexpr qreal ReportCellPadding = 2.5;
constexpr char PdfFilter[] = "*.pdf";
constexpr char PdfSuffix[] = ".pdf";

void setCellText(QTextTable *table, int row, int column, const QString &text)
{
    table->cellAt(row, column).firstCursorPosition().insertText(text);
}

} // namespace

void ParameterEditor::doPrintPreviewSlot()
{
    if (reportBuilding)
        return;
    createPrintDocument();
    showPrintPreview();
}

void ParameterEditor::createPrintDocument()
{
    reportBuilding = true;
    QFont progressFont = reportProgress->font();
    progressFont.setPointSize(9);
    reportProgress->setFont(progressFont);
    reportProgress->setCancelButton(nullptr);
    reportProgress->setModal(true);
    reportProgress->setLabelText(tr("transform..."));
    reportProgress->setWindowTitle(tr("transform"));
    reportProgress->setRange(0, groupTables.size());
    reportProgress->show();

    reportEdit->clear();
    reportEdit->setAlignment(Qt::AlignCenter);
    // Nobody undoes the report, and laying it out once at the end instead of after every
    // cell keeps a catalogue of several hundred rows to a moment.
    reportEdit->setUndoRedoEnabled(false);
    QTextCursor cursor(reportEdit->document());
    cursor.beginEditBlock();
    cursor.insertText(QStringLiteral(" "));
    cursor.insertBlock(cursor.blockFormat());
    cursor.insertHtml(QLatin1String(ReportTitle));
    cursor.insertText(QStringLiteral("\n"));

    cursor.movePosition(QTextCursor::End);
    reportTable = cursor.insertTable(1, ReportColumns);
    setCellText(reportTable, 0, 0, tr("Function Code"));
    const ParameterTable *first = groupTables.value(0);
    for (int column = 0; first && column < GroupTable::ColumnCount; ++column) {
        const QTableWidgetItem *header = first->horizontalHeaderItem(column);
        setCellText(reportTable, 0, column + 1, header ? header->text() : QString());
    }

    for (int group = 0; group < groupTables.size(); ++group) {
        ParameterTable *table = groupTables.at(group);
        for (int row = 0; row < table->rowCount(); ++row)
            insertPrintRow(table, row);
        reportProgress->setValue(group);
        QApplication::processEvents();
    }

    QTextTableFormat format;
    format.setCellPadding(ReportCellPadding);
    format.setCellSpacing(0);
    reportTable->setFormat(format);
    cursor.endEditBlock();
    reportBuilding = false;
}

void ParameterEditor::insertPrintRow(ParameterTable *table, int row)
{
    const int reportRow = reportTable->rows();
    reportTable->appendRows(1);
    const QTableWidgetItem *header = table->verticalHeaderItem(row);
    setCellText(reportTable, reportRow, 0, header ? header->text() : QString());
    QTextCharFormat middle;
    middle.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    for (int column = 0; column < GroupTable::ColumnCount; ++column) {
        const QTableWidgetItem *item = table->item(row, column);
        setCellText(reportTable, reportRow, column + 1, item ? item->text() : QString());
        QTextTableCell cell = reportTable->cellAt(reportRow, column + 1);
        cell.setFormat(middle);
    }
}

void ParameterEditor::showPrintPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer);
    dialog.setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                          | Qt::WindowCloseButtonHint);
    connect(&dialog, SIGNAL(paintRequested(QPrinter*)), this, SLOT(printPreviewSlot(QPrinter*)));
    PrintPreview::run(dialog);
    // A preview closed before it rendered must not leave the modal progress behind.
    reportProgress->close();
}

void ParameterEditor::printPreviewSlot(QPrinter *printer)
{
    if (printer)
        reportEdit->document()->print(printer);
    reportProgress->setValue(reportProgress->maximum());
    reportProgress->close();
}

void ParameterEditor::createPDFSlot()
{
    if (reportBuilding)
        return;
    QString fileName = FileDialogs::getSaveFileName(this, tr("Create Parameter PDF"), QString(), QLatin1String(PdfFilter));
    if (fileName.isEmpty())
        return;
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QLatin1String(PdfSuffix);

    createPrintDocument();
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    reportEdit->document()->print(&printer);
    reportProgress->setValue(reportProgress->maximum());
    reportProgress->close();

    // The printer cannot open a file in a missing or read-only folder: say so rather
    // than report a PDF that is not there.
    if (printer.printerState() == QPrinter::Error || !QFileInfo(fileName).isFile())
        QMessageBox::warning(this, tr("Create Parameter PDF"), tr("Save file failed!"), QMessageBox::Ok);
    else
        QMessageBox::information(this, tr("Create Parameter PDF"), tr("Finish create Parameter PDF "), QMessageBox::Ok);
}
