/*
 * Drives the parameter editor's print preview and PDF export, then compares the text document they
 * build with the tables the editor shows. Each test creates an Editor, which waits for the
 * catalogue, then triggers an action or calls a slot by name and finds the report and its progress
 * dialog among the top-level windows. PreviewWatcher runs the preview dialog, while DialogRecorder
 * supplies the file name and collects message boxes, so no test waits for a user. Both have to
 * exist before the slot runs.
 */
#include "dialogrecorder.h"
#include "parametereditor.h"
#include "parametertable.h"
#include "printpreview.h"
#include "resources.h"
#include "settings.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextTable>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>
#include <QtTest>

namespace {

constexpr int Bound = 30000;
// Column of the value in a ParameterTable. The report puts the code in front of the table's
// columns, so the same value sits in report column 6.
enum { GroupValue = 5 };

struct Editor {
    ParameterEditor editor;

    // The catalogue arrives after construction, and row 1 becoming current is the sign that it has
    // been read. A timeout ends the run through qFatal, because a QVERIFY would return from the
    // constructor only.
    Editor()
    {
        if (!QTest::qWaitFor([this] { return editor.findChild<QListWidget *>()->currentRow() == 1; }, Bound))
            qFatal("the catalogue was not read");
    }
    ParameterTable *table(int group) { return qobject_cast<ParameterTable *>(editor.findChild<QStackedWidget *>()->widget(group)); }
    int parameterCount()
    {
        int rows = 0;
        for (int g = 0; g < 12; ++g)
            rows += table(g)->rowCount();
        return rows;
    }
    // A direct call within this thread, so the slot has finished when this returns and its results
    // can be checked at once.
    void invoke(const char *slot) { QVERIFY(QMetaObject::invokeMethod(&editor, slot)); }
    QAction *action(const QString &text)
    {
        for (QAction *a : editor.findChildren<QAction *>()) {
            if (a->text() == text)
                return a;
        }
        return nullptr;
    }
};

// The report lives in a hidden text edit of the editor's own.
QTextDocument *reportDocument()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("reportEdit"))
            return static_cast<QTextEdit *>(w)->document();
    }
    return nullptr;
}

// Takes the first table directly under the root frame. A rebuild can replace the table, so look it
// up again after each run instead of keeping the pointer.
QTextTable *reportTable()
{
    QTextDocument *document = reportDocument();
    if (!document)
        return nullptr;
    for (QTextFrame *frame : document->rootFrame()->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(frame))
            return table;
    }
    return nullptr;
}

QString cellText(QTextTable *table, int row, int column)
{
    QTextTableCell cell = table->cellAt(row, column);
    QTextCursor cursor = cell.firstCursorPosition();
    // Selecting from the first to the last position in the cell takes in all its paragraphs;
    // selectedText joins them with U+2029, not a newline.
    cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

QStringList reportRow(QTextTable *table, int row)
{
    QStringList texts;
    for (int c = 0; c < table->columns(); ++c)
        texts.append(cellText(table, row, c));
    return texts;
}

// Puts the code from the row's header before its 11 cells, giving 12 texts in the order of a
// report row. Every cell needs an item, because item() is dereferenced unchecked.
QStringList tableRow(ParameterTable *table, int row)
{
    QStringList texts{table->verticalHeaderItem(row)->text()};
    for (int c = 0; c < 11; ++c)
        texts.append(table->item(row, c)->text());
    return texts;
}

// Finds hidden dialogs too, so callers check isVisible themselves. The title is translated; the
// default fits the en_US tests.
QProgressDialog *reportProgress(const QString &title = QStringLiteral("transform"))
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *progress = qobject_cast<QProgressDialog *>(w);
        if (progress && progress->windowTitle() == title)
            return progress;
    }
    return nullptr;
}

// Shows the preview as a window, lets it render the report and closes it.
struct PreviewWatcher {
    int runs = 0;
    int renders = 0;
    Qt::WindowFlags flags;
    bool progressOpenBeforeRender = false;
    bool rendered = false;

    PreviewWatcher()
    {
        // The lambda holds this, so the destructor has to replace it before the watcher is gone.
        PrintPreview::setRunner([this](QPrintPreviewDialog &dialog) {
            ++runs;
            flags = dialog.windowFlags();
            progressOpenBeforeRender = reportProgress() && reportProgress()->isVisible();
            // renders keeps counting across runs. On a second run it may already be 1, and waiting
            // for renders > 0 would succeed before the new dialog had painted.
            const int before = renders;
            QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [this] { ++renders; });
            dialog.show();
            rendered = QTest::qWaitFor([&] { return renders > before; }, Bound);
            dialog.close();
        });
    }
    ~PreviewWatcher() { PrintPreview::setRunner({}); }
};

} // namespace

class tst_ParameterReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void previewShowsEveryParameter();
    void previewIsRebuiltEachTime();
    void headerFollowsTheTablesLanguage();
    void pdfIsWritten_data();
    void pdfIsWritten();
    void pdfToAnUnwritablePathSaysSo();
    void cancelledPdfBuildsNothing();

private:
    QTemporaryDir workDir;
};

void tst_ParameterReport::initTestCase()
{
    initResources();
    QDir::setCurrent(workDir.path());
    // Stored before the first Editor is built, because the tests look for English texts such as
    // "Print".
    SettingsFile().setValue(QStringLiteral("Language/Language"), QStringLiteral("en_US"));
}

void tst_ParameterReport::previewShowsEveryParameter()
{
    Editor e;
    // A value set after loading, so the row comparison below also shows that the report reads the
    // cells, not the catalogue.
    e.table(3)->item(2, GroupValue)->setText(QStringLiteral("1234"));
    PreviewWatcher preview;
    QAction *print = e.action("Print");
    QVERIFY(print);
    print->trigger();
    QCOMPARE(preview.runs, 1);
    QVERIFY(preview.rendered);
    QVERIFY(preview.progressOpenBeforeRender);
    QVERIFY(!reportProgress()->isVisible());
    // An ordinary window's decorations, not a dialog's.
    for (Qt::WindowType hint : {Qt::WindowTitleHint, Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint,
                                Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint})
        QVERIFY(preview.flags.testFlag(hint));
    // Qt::Dialog contains the Qt::Window bit, so testFlag(Qt::Window) would pass for a dialog as
    // well. Comparing the whole masked type rules that out.
    QCOMPARE(preview.flags & Qt::WindowType_Mask, Qt::Window);

    QTextDocument *document = reportDocument();
    QVERIFY(document);
    QCOMPARE(document->firstBlock().text(), QStringLiteral(" "));
    QCOMPARE(document->firstBlock().next().text(), QStringLiteral("HZ270 Servo Parameter"));
    QCOMPARE(document->firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(document->firstBlock().next().next().text(), QString());

    QTextTable *table = reportTable();
    QVERIFY(table);
    QCOMPARE(table->columns(), 12);
    QCOMPARE(table->rows(), 1 + e.parameterCount());
    QCOMPARE(reportRow(table, 0), QStringList({"Function Code", "★", "■", "●", "▲", "H", "Value", "Uint", "Min", "Max",
                                               "Default", "Description"}));
    // Runs on through all groups, starting after the header row. If group 0 had 10 rows, row 0 of
    // group 1 would be compared with report row 11.
    int reportIndex = 1;
    for (int g = 0; g < 12; ++g) {
        for (int r = 0; r < e.table(g)->rowCount(); ++r, ++reportIndex)
            QCOMPARE(reportRow(table, reportIndex), tableRow(e.table(g), r));
    }
    QCOMPARE(table->format().cellPadding(), 2.5);
    QCOMPARE(table->format().cellSpacing(), 0.0);
    QCOMPARE(table->cellAt(1, 6).format().verticalAlignment(), QTextCharFormat::AlignMiddle);
}

void tst_ParameterReport::previewIsRebuiltEachTime()
{
    Editor e;
    PreviewWatcher preview;
    // The main window's File > Print reaches the same slot by name.
    e.invoke("doPrintPreviewSlot");
    // Changed between the two runs, so a report kept from the first would still show the old
    // value. Group 0, row 0 lands in report row 1, after the header.
    e.table(0)->item(0, GroupValue)->setText(QStringLiteral("4321"));
    e.invoke("doPrintPreviewSlot");
    QCOMPARE(preview.runs, 2);
    QCOMPARE(cellText(reportTable(), 1, 6), QStringLiteral("4321"));
    QCOMPARE(reportTable()->rows(), 1 + e.parameterCount());
}

void tst_ParameterReport::headerFollowsTheTablesLanguage()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/lan/kt_zh_CN.qm")));
    QCoreApplication::installTranslator(&translator);
    {
        // Built after the translator is installed and destroyed before it is removed, so the
        // editor lives in one language throughout.
        Editor e;
        PreviewWatcher preview;
        e.invoke("doPrintPreviewSlot");
        QCOMPARE(reportTable()->cellAt(0, 0).firstCursorPosition().block().text(), QStringLiteral("功能码"));
        QCOMPARE(cellText(reportTable(), 0, 6), QStringLiteral("参数值"));
        QCOMPARE(reportDocument()->firstBlock().next().text(), QStringLiteral("HZ270 Servo Parameter"));
        QVERIFY(reportProgress(QStringLiteral("预览")));
        QCOMPARE(reportProgress(QStringLiteral("预览"))->labelText(), QStringLiteral("预览生成中..."));
    }
    QCoreApplication::removeTranslator(&translator);
}

void tst_ParameterReport::pdfIsWritten_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");

    QTest::newRow("no extension gets .pdf") << "report" << "report.pdf";
    QTest::newRow(".pdf") << "report.pdf" << "report.pdf";
    QTest::newRow("another extension stays") << "report.txt" << "report.txt";
}

void tst_ParameterReport::pdfIsWritten()
{
    QFETCH(QString, name);
    QFETCH(QString, written);

    // A new directory for every data row, so the listing below must hold exactly the one expected
    // file. For "report" that rules out a stray file without the extension.
    QTemporaryDir dir;
    Editor e;
    DialogRecorder boxes;
    boxes.fileName = dir.filePath(name);
    // A reference, so it also shows requests recorded after this line.
    const QList<DialogRecorder::FileRequest> &requests = boxes.fileRequests;
    // Offered in the Print button's menu.
    auto *printButton = qobject_cast<QToolButton *>(e.editor.findChild<QToolBar *>()->widgetForAction(e.action("Print")));
    QVERIFY(printButton && printButton->menu());
    QAction *pdf = printButton->menu()->actions().value(0);
    QVERIFY(pdf);
    QCOMPARE(pdf->text(), QStringLiteral("createPDF..."));
    QCOMPARE(pdf->statusTip(), QStringLiteral("Create PDF"));
    pdf->trigger();

    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().kind, DialogRecorder::FileRequest::Save);
    QCOMPARE(requests.first().caption, QStringLiteral("Create Parameter PDF"));
    QCOMPARE(requests.first().filter, QStringLiteral("*.pdf"));
    QCOMPARE(boxes.messages.size(), 1);
    QCOMPARE(boxes.messages.first().title, QStringLiteral("Create Parameter PDF"));
    QCOMPARE(boxes.messages.first().text, QStringLiteral("Finish create Parameter PDF "));
    QCOMPARE(boxes.messages.first().icon, QMessageBox::Information);
    QCOMPARE(boxes.messages.first().parent, &e.editor);
    QCOMPARE(boxes.messages.first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(boxes.messages.first().defaultButton, QMessageBox::NoButton);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
    QFile pdfFile(dir.filePath(written));
    QVERIFY(pdfFile.open(QIODevice::ReadOnly));
    // Page objects are counted in the raw bytes. "/Type /Page" is also the start of "/Type
    // /Pages", so the tree nodes are subtracted: 8 matches, 1 of them a Pages node, leave 7 pages.
    const QByteArray content = pdfFile.readAll();
    QVERIFY(content.startsWith("%PDF-"));
    QVERIFY(content.contains("%%EOF"));
    // Several hundred rows take several pages.
    QVERIFY(content.count("/Type /Page") - content.count("/Type /Pages") > 3);
    QVERIFY(!reportProgress()->isVisible());
    QCOMPARE(reportTable()->rows(), 1 + e.parameterCount());
}

void tst_ParameterReport::pdfToAnUnwritablePathSaysSo()
{
    Editor e;
    DialogRecorder boxes;
    // The parent folders don't exist, so the file can't be created there even if workDir itself is
    // writable.
    boxes.fileName = workDir.filePath("no/such/folder/report.pdf");
    e.invoke("createPDFSlot");
    QCOMPARE(boxes.messages.size(), 1);
    QCOMPARE(boxes.messages.first().title, QStringLiteral("Create Parameter PDF"));
    QCOMPARE(boxes.messages.first().text, QStringLiteral("Save file failed!"));
    QCOMPARE(boxes.messages.first().icon, QMessageBox::Warning);
    QCOMPARE(boxes.messages.first().parent, &e.editor);
    QCOMPARE(boxes.messages.first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(!reportProgress()->isVisible());
}

void tst_ParameterReport::cancelledPdfBuildsNothing()
{
    Editor e;
    // Marker text that a rebuild of the report would replace. The report's document has to exist
    // before the first export for this to work.
    reportDocument()->setPlainText(QStringLiteral("untouched"));
    DialogRecorder boxes;
    // boxes.fileName keeps its default here, which plays the part of a cancelled save dialog.
    e.invoke("createPDFSlot");
    QVERIFY(boxes.messages.isEmpty());
    QCOMPARE(reportDocument()->toPlainText(), QStringLiteral("untouched"));
    QVERIFY(!reportProgress() || !reportProgress()->isVisible());
}

QTEST_MAIN(tst_ParameterReport)
#include "tst_parameterreport.moc"
