/*
 * Runs the parameter editor window: it loads the catalogue into one table per group, moves values
 * between those tables and files, and prints them. Drive traffic goes through requestCycle, which
 * is given codes or values to send; its signals come back here and update tables, the progress
 * dialog and notices. A second window holds the batch table, whose codes are looked up in the same
 * group tables. groupPages, groupTables and groupCodes share one index, the group number, and list
 * row n + 1 belongs to group n. The constructor fills these before the catalogue thread starts,
 * since readXml writes into them.
 */
#include "parametereditor.h"

#include "batchtablecells.h"
#include "catalogue.h"
#include "editorrequestcycle.h"
#include "editortables.h"
#include "grouptable.h"
#include "linkflags.h"
#include "parametercodes.h"
#include "parameterreport.h"
#include "parametertable.h"
#include "printpreview.h"
#include "readxmlthread.h"
#include "runprogress.h"
#include "settings.h"
#include "sunkenlabel.h"
#include "taskwindow.h"
#include "userdialogs.h"
#include "windownames.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int ToolBarHeight = 26;
constexpr int LegendSpacing = 20;
// Every code of every group: the page read's way of asking for the whole catalogue.
constexpr int AllGroupsRow = 255;
constexpr char SplitterKey[] = "splitterSizes/splitterSizes";

constexpr char ScpSaveFilter[] = "Parameter File(*.scp);;CSV File(*.csv)";
constexpr char ScpSuffix[] = "scp";
constexpr char ScpOpenFilter[] = "Parameter File(*.scp)";
constexpr char BatchSaveFilter[] = "CSV File(*.csv)";
constexpr char BatchOpenFilter[] = "Parameter File(*.csv)";
constexpr char PdfFilter[] = "*.pdf";
constexpr char PdfSuffix[] = "pdf";

using GroupTable::headerText;

QAction *makeAction(const QString &text, const QIcon &icon, const QString &statusTip, QObject *parent)
{
    auto *action = new QAction(icon, text, parent);
    action->setStatusTip(statusTip);
    return action;
}

// The PDF export sits in the Print button's menu: at hand, and the tool bar keeps its order.
void offerUnderPrintButton(QToolBar *toolBar, QAction *printAction, QAction *pdfAction)
{
    // widgetForAction finds the button the tool bar made for the action, so printAction has to be
    // in the tool bar already; without a button the PDF entry is left out.
    auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(printAction));
    if (!button)
        return;
    auto *menu = new QMenu(button);
    menu->addAction(pdfAction);
    button->setMenu(menu);
    // A click on the button itself still prints; the arrow beside it opens the menu.
    button->setPopupMode(QToolButton::MenuButtonPopup);
}

} // namespace

ParameterEditor::ParameterEditor()
{
    setWindowIcon(QIcon(QStringLiteral(":/pic/pic/logo.ico")));
    setWindowTitle(tr("Parameter Editor"));

    QWidget *legend = buildLegend();

    groupPages = new QStackedWidget;
    for (int group = 0; group < EditorGroupCount; ++group) {
        // The stack takes ownership of the table. Page, table and code list are added in the same
        // pass so that their indexes stay equal.
        auto *table = new ParameterTable;
        connect(table, &ParameterTable::writeCurrentValue, this, &ParameterEditor::writeCurrentParameterToServo);
        connect(table, &ParameterTable::readCurrentVlue, this, &ParameterEditor::readCurrentParameter);
        groupPages->addWidget(table);
        groupTables.append(table);
        groupCodes.append(QStringList());
    }

    auto *layout = new QVBoxLayout(this);

    auto *note = new SunkenLabel(tr("Note: Double-click the Value can be call out the Parameter Setting Helper"),
                                 QStringLiteral("Black"), 10);
    note->setStyleSheet(QStringLiteral("color:red;"));
    note->setAlignment(Qt::AlignLeft);

    auto *toolBar = new QToolBar;
    toolBar->setFixedHeight(ToolBarHeight);
    openAction = makeAction(tr("&Open..."), QIcon::fromTheme(QStringLiteral("document-open"), QIcon(QStringLiteral(":/pic/pic/open.png"))),
                            tr("Open an existing file"), this);
    openAction->setShortcuts(QKeySequence::Open);
    saveAction = makeAction(tr("&Save"), QIcon::fromTheme(QStringLiteral("document-save"), QIcon(QStringLiteral(":/pic/pic/save.png"))),
                            tr("Save the document to disk"), this);
    saveAction->setShortcuts(QKeySequence::Save);
    readAction = makeAction(tr("&Read Parameters"),
                            QIcon::fromTheme(QStringLiteral("document-read"), QIcon(QStringLiteral(":/pic/pic/downarrow.png"))),
                            tr("Read Parameters"), this);
    writeAction = makeAction(tr("&Write Parameters"),
                             QIcon::fromTheme(QStringLiteral("document-write"), QIcon(QStringLiteral(":/pic/pic/uparrow.png"))),
                             tr("Write Parameters"), this);
    toolBar->addAction(openAction);
    toolBar->addAction(saveAction);
    toolBar->addSeparator();
    toolBar->addWidget(new QLabel);
    toolBar->addAction(readAction);
    toolBar->addAction(writeAction);
    connect(openAction, &QAction::triggered, this, &ParameterEditor::openExistParameter);
    connect(saveAction, &QAction::triggered, this, &ParameterEditor::saveParameters);
    connect(readAction, &QAction::triggered, this, &ParameterEditor::readPageSlt);
    connect(writeAction, &QAction::triggered, this, &ParameterEditor::writePageSlt);

    groupList = new QListWidget;
    connect(groupList, &QListWidget::currentRowChanged, this, &ParameterEditor::listWidgetcurrentRowChanged);
    connect(groupList, &QListWidget::clicked, this, &ParameterEditor::listWidgetClicked);
    groupList->addItems({tr("-HZ270"),
                         tr("  -Pn-0XX Basic parameters"),
                         tr("  -Pn-1XX Basic control parameters"),
                         tr("  -Pn-2XX DI/DO parameters"),
                         tr("  -Pn-3XX Position Control parameters"),
                         tr("  -Pn-4XX Speed control parameters"),
                         tr("  -Pn-5XX Torque control parameters"),
                         tr("  -Pn-6XX Gain class parameters"),
                         tr("  -Pn-7XX Full closed loop function parameters"),
                         tr("  -Pn-8XX Failure and protection parameters"),
                         tr("  -Pn-9XX Communication parameters"),
                         tr("  -Pn-AXX Multi-segment displacement group parameters"),
                         tr("  -Pn-BXX Multi-segment speed group parameters")});
    // No group is selected while the tables are empty; readXmlFinished picks the first one.
    groupList->setCurrentRow(-1);
    // Every group's name whole, whatever the font makes of it; the splitter keeps this.
    groupList->setMinimumWidth(groupList->sizeHintForColumn(0) + 2 * groupList->frameWidth());

    auto *splitter = new QSplitter(Qt::Horizontal);
    splitter->addWidget(groupList);
    splitter->addWidget(groupPages);
    splitter->setStretchFactor(1, 10);

    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar);
    layout->addWidget(splitter, 9);
    layout->addWidget(legend);
    layout->addWidget(note);

    // Both panes must be in the splitter by now, as the saved sizes are applied to them. With
    // nothing saved yet the value is an empty array and the default sizes remain.
    splitter->restoreState(SettingsFile().value(QLatin1String(SplitterKey)).toByteArray());

    // The thread object is deleted once finished, which leaves the guarded pointer null; the
    // destructor relies on that to tell whether there is still a thread to wait for.
    reader = new ReadXmlThread;
    // This object lives in the GUI thread, so signals emitted by the running thread are queued and
    // handled in order: the rows are in place before readXmlFinished runs.
    connect(reader.data(), &ReadXmlThread::readXml, this, &ParameterEditor::readXml);
    connect(reader.data(), &QThread::finished, this, &ParameterEditor::readXmlFinished);
    connect(reader.data(), &QThread::finished, reader.data(), &QObject::deleteLater);
    reader->start(QThread::InheritPriority);

    printAction = makeAction(tr("Print"), QIcon::fromTheme(QStringLiteral("Print"), QIcon(QStringLiteral(":/pic/pic/print.png"))),
                             tr("PrintPreview"), this);
    toolBar->addAction(printAction);
    connect(printAction, &QAction::triggered, this, &ParameterEditor::doPrintPreviewSlot);
    pdfAction = makeAction(tr("createPDF..."), QIcon(), tr("Create PDF"), this);
    connect(pdfAction, &QAction::triggered, this, &ParameterEditor::createPDFSlot);
    offerUnderPrintButton(toolBar, printAction, pdfAction);
    editAction = makeAction(tr("edit parameter"),
                            QIcon::fromTheme(tr("edit parameter"), QIcon(QStringLiteral(":/pic/pic/edit1.png"))),
                            tr("edit parameter"), this);
    toolBar->addAction(editAction);
    connect(editAction, &QAction::triggered, this, &ParameterEditor::editParaSlot);
    // In the tool bar's free room, so that it comes and goes without moving the tables; cut
    // where the room ends rather than moved out of sight into the tool bar's overflow.
    requestWaitNote = new QLabel;
    requestWaitNote->setObjectName(QStringLiteral("requestWaitNote"));
    requestWaitNote->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    requestWaitNote->setMinimumWidth(1);
    toolBar->addWidget(requestWaitNote);

    reportEdit = new QTextEdit;
    reportEdit->setObjectName(QStringLiteral("reportEdit"));
    reportProgress = new QProgressDialog;
    // A new QProgressDialog shows itself after its minimum duration unless it is closed or reset
    // first.
    reportProgress->close();
    buildBatchWindow();

    resize(700, 1000);

    requestProgress = new QProgressDialog;
    QFont progressFont = requestProgress->font();
    progressFont.setPointSize(9);
    requestProgress->setFont(progressFont);
    // The run cannot be cancelled from the dialog, and while it is visible its modality keeps
    // clicks away from the editor's buttons.
    requestProgress->setCancelButton(nullptr);
    requestProgress->setModal(true);
    requestProgress->close();

    requestTimer = new QTimer(this);
    connect(requestTimer, &QTimer::timeout, this, &ParameterEditor::readWriteTimeout);
    // Dereferences requestTimer, so the timer has to be created first. From here on requestCycle
    // is set, which the slots below use without a null check.
    connectRequestCycle();

    doubleWordCodes = readDoubleAddressList(QString::fromLatin1(ParameterDoubleAddressPath));
}

ParameterEditor::~ParameterEditor()
{
    // The catalogue is parsed in well under a second; waiting for it keeps a reader from
    // outliving the program when the window is closed at once.
    if (reader) {
        // Order matters: cut the connections so that no slot of this half-destroyed object is
        // called, let the thread end, then delete it, since destroying a QThread that still runs
        // aborts the program.
        disconnect(reader, nullptr, this, nullptr);
        reader->wait();
        delete reader;
    }
    // These four were created without a parent, so nothing else deletes them; batchTable goes with
    // batchWindow.
    delete requestProgress;
    delete reportProgress;
    delete reportEdit;
    delete batchWindow;
}

QWidget *ParameterEditor::buildLegend()
{
    using namespace GroupTable;
    // Same order as the mark columns: entry n explains markText(n). The tabs pad the texts to
    // spread the legend out.
    const QString texts[MarkCount] = {
        tr("Read-only") + QStringLiteral("\t\t"),
        tr("Set When Servo OFF") + QStringLiteral("\t"),
        tr("Valid Afert Re-power on") + QStringLiteral("\t"),
        tr("Volatile Parameter") + QStringLiteral("\t\t"),
        tr("Hex data,modified by bit") + QStringLiteral("\t\t"),
    };
    auto *legend = new QWidget;
    auto *layout = new QHBoxLayout(legend);
    layout->addSpacing(LegendSpacing);
    for (int column = 0; column < MarkCount; ++column) {
        auto *symbol = new QLabel(markText(column));
        if (column == Hex)
            symbol->setTextFormat(Qt::RichText);
        symbol->setFont(markFont(column, LegendMarkPointSize));
        symbol->setStyleSheet(markStyleSheet(column));
        auto *text = new SunkenLabel(texts[column], QStringLiteral("NULL"), 9);
        text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        layout->addWidget(symbol);
        layout->addWidget(text);
    }
    layout->addStretch();
    return legend;
}

void ParameterEditor::buildBatchWindow()
{
    batchWindow = new QWidget;
    batchWindow->setWindowTitle(tr("Batch Parameter Modification"));
    batchWindow->resize(900, 600);
    auto *layout = new QVBoxLayout(batchWindow);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *toolBar = new QToolBar;
    toolBar->setFixedHeight(ToolBarHeight);
    // One entry per tool button, in display order; an entry with a null text stands for a
    // separator.
    const struct {
        const char *text;
        const char *icon;
        void (ParameterEditor::*slot)();
    } actions[] = {
        {QT_TR_NOOP("open parameter file"), ":/pic/pic/open file.png", &ParameterEditor::openCsvSlot},
        {QT_TR_NOOP("save parameter file"), ":/pic/pic/save.png", &ParameterEditor::saveCsvSlot},
        {nullptr, nullptr, nullptr},
        {QT_TR_NOOP("read parameter"), ":/pic/pic/downarrow.png", &ParameterEditor::readParaCsvSlot},
        {QT_TR_NOOP("write parameter file"), ":/pic/pic/uparrow.png", &ParameterEditor::writeCsvSlot},
        {QT_TR_NOOP("newRow"), ":/pic/pic/add.png", &ParameterEditor::newRowSlot},
        {QT_TR_NOOP("deleteRow"), ":/pic/pic/sub.png", &ParameterEditor::deleteRowSlot},
        {QT_TR_NOOP("selectAll"), ":/pic/pic/selectAll.png", &ParameterEditor::selectAllSlot},
        {QT_TR_NOOP("deselectAll"), ":/pic/pic/deselectAll.png", &ParameterEditor::deselectAllSlot},
    };
    for (const auto &entry : actions) {
        if (!entry.text) {
            toolBar->addSeparator();
            toolBar->addWidget(new QLabel);
            continue;
        }
        const QString text = tr(entry.text);
        QAction *action = makeAction(text, QIcon::fromTheme(text, QIcon(QLatin1String(entry.icon))), text, batchWindow);
        // Named by the untranslated text, so the object name is the same in every interface
        // language.
        action->setObjectName(QLatin1String(entry.text));
        toolBar->addAction(action);
        connect(action, &QAction::triggered, this, entry.slot);
    }

    batchTable = new QTableWidget(0, BatchColumn::Count, batchWindow);
    // Eight titles for 13 columns: the five mark columns are not given one here.
    BatchTableCells::setUpTable(batchTable, {tr("Function code"), tr("Value"), tr("Uint"), tr("Min"), tr("Max"),
                                             tr("Default"), tr("Description"), tr("Real")});

    layout->addWidget(toolBar);
    layout->addWidget(batchTable);

    // cellChanged is not connected here: Csv_DoubleClickedSlot connects it for one edit at a time.
    connect(batchTable, &QTableWidget::cellDoubleClicked, this, &ParameterEditor::Csv_DoubleClickedSlot);
}

void ParameterEditor::readXml(int index, QStringList values, QStringList description)
{
    // A group number outside the tables is dropped before it can be used as an index.
    if (index < 0 || index >= EditorGroupCount)
        return;
    groupTables.at(index)->appendDetailedDescription(description);
    groupTables.at(index)->addParameterRow(values);
    // Kept in step with the table: entry n of groupCodes[index] is the code handed over with the
    // group's nth row. showParameterPage builds the read list from it.
    groupCodes[index].append(values.value(CatalogueField::Code));
}

void ParameterEditor::communicationLostSlot()
{
}

void ParameterEditor::readXmlFinished()
{
    // Row 0 is the heading, so row 1 is the first group; the change signal brings up its page.
    groupList->setCurrentRow(1);
}

void ParameterEditor::listWidgetcurrentRowChanged(int index)
{
    // The heading has no page. Row -1, no selection, is let through and matches nothing in
    // showParameterPage.
    if (index != 0)
        showParameterPage(index);
}

void ParameterEditor::listWidgetClicked(QModelIndex index)
{
    if (index.row() != 0)
        return;
    // The first group's visibility tells the state of the whole list, as the loop below hides or
    // shows rows 1 to 12 together. A click while folded turns "+HZ270" into "-HZ270" and passes
    // false to setHidden.
    const bool folded = groupList->item(1)->isHidden();
    groupList->item(0)->setText(folded ? tr("-HZ270") : tr("+HZ270"));
    for (int row = 1; row < groupList->count(); ++row)
        groupList->item(row)->setHidden(!folded);
}

void ParameterEditor::closeEvent(QCloseEvent *event)
{
    // The splitter is a local of the constructor, so it is looked up among the children here.
    if (auto *splitter = findChild<QSplitter *>())
        SettingsFile().setValue(QLatin1String(SplitterKey), splitter->saveState());
    emit subWindowClosed();
    event->accept();
}

void ParameterEditor::changeEvent(QEvent *event)
{
    reportWindowState(this, event, [this](const QString &title) { emit windowStateChanged(title); });
    QScrollArea::changeEvent(event);
}

// --- parameter files -------------------------------------------------------------------

void ParameterEditor::saveParameters()
{
    QString selectedFilter;
    const QString caption = tr("Save scp file");
    const QString chosen = UserDialogs::saveFileName(this, caption, QString(), QLatin1String(ScpSaveFilter),
                                                     &selectedFilter, QLatin1String(ScpSuffix));
    if (chosen.isEmpty())
        return;
    // The chosen filter takes part in deciding the format and the final name, which may differ
    // from the name picked in the dialog; hence the question about replacing before anything is
    // written.
    const ParameterFiles::SaveTarget target = ParameterFiles::saveTarget(chosen, selectedFilter);
    if (!UserDialogs::mayReplace(this, caption, chosen, target.fileName))
        return;
    const QByteArray content = target.scp ? ParameterFiles::writeScp(EditorTables::scpGroups(tables()))
                                          : ParameterFiles::writeParameterCsv(EditorTables::csvGroups(tables()));
    const ParameterFiles::SaveOutcome outcome = ParameterFiles::writeWholeFile(target.fileName, content);
    if (outcome != ParameterFiles::SaveOutcome::Saved)
        showPlainNotice(tr("Save file failed!"), ParameterFiles::saveFailureDetail(outcome));
}

QList<QTableWidget *> ParameterEditor::tables() const
{
    // A QList of ParameterTable pointers does not convert to one of QTableWidget pointers, so the
    // list is rebuilt; the tables stay owned by groupPages.
    QList<QTableWidget *> all;
    for (ParameterTable *table : groupTables)
        all.append(table);
    return all;
}

// The program's plain notice: no parent, title or icon, one OK button.
void ParameterEditor::showPlainNotice(const QString &text, const QString &detail)
{
    UserDialogs::show(UserDialogs::notice(text, detail));
}

void ParameterEditor::openExistParameter()
{
    QByteArray content;
    if (!openChosenFile(tr("open scp file"), QLatin1String(ScpOpenFilter), &content))
        return;
    QVector<int> rowCounts;
    QStringList firstCodes;
    // The shape is taken from the tables as they are now, so the file is checked against the
    // loaded catalogue. The values go into a separate list first and are shown only when there was
    // no refusal, so a refused file changes no cell.
    EditorTables::scpShape(tables(), &rowCounts, &firstCodes);
    QVector<QStringList> values;
    const ParameterFiles::Refusal refusal = ParameterFiles::readScp(content, rowCounts, firstCodes, &values);
    if (refusal)
        showOpenRefusal(refusal);
    else
        EditorTables::showScpValues(tables(), values);
}

// Asks for a file and reads it; false when none was chosen or it could not be read, which
// has then been told.
bool ParameterEditor::openChosenFile(const QString &caption, const QString &filter, QByteArray *content)
{
    const QString fileName = UserDialogs::openFileName(this, caption, QString(), filter);
    if (fileName.isEmpty())
        return false;
    const ParameterFiles::Refusal refusal = ParameterFiles::readFile(fileName, content);
    if (refusal)
        showOpenRefusal(refusal);
    return !refusal;
}

void ParameterEditor::showOpenRefusal(const ParameterFiles::Refusal &refusal)
{
    showPlainNotice(tr("Open file failed!"), ParameterFiles::refusalDetail(refusal));
}

void ParameterEditor::saveCsvSlot()
{
    const QString fileName = UserDialogs::saveFileName(this, tr("Save csv file"), QString(), QLatin1String(BatchSaveFilter));
    if (fileName.isEmpty())
        return;
    // The titles and rows have the same width: 13 titles, and for each row the code plus 12 cells.
    QStringList header;
    for (int column = 0; column < BatchColumn::Count; ++column)
        header.append(headerText(batchTable, column));
    const QByteArray content = ParameterFiles::writeBatchCsv(header, EditorTables::batchRows(batchTable));
    const ParameterFiles::SaveOutcome outcome = ParameterFiles::writeWholeFile(fileName, content);
    if (outcome != ParameterFiles::SaveOutcome::Saved) {
        showPlainNotice(tr("Save file failed!"), ParameterFiles::saveFailureDetail(outcome));
        return;
    }
    showPlainNotice(tr("Save file completed"));
    bringBatchWindowToFront();
}

void ParameterEditor::openCsvSlot()
{
    QByteArray content;
    if (!openChosenFile(tr("open csv file"), QLatin1String(BatchOpenFilter), &content))
        return;
    QList<ParameterFiles::BatchRow> rows;
    // A refusal leaves the batch table as it was, because rows is a separate list until
    // showBatchRows.
    const ParameterFiles::Refusal refusal = ParameterFiles::readBatchCsv(content, &rows);
    if (refusal) {
        showOpenRefusal(refusal);
        return;
    }
    // Loading changes every cell: the row fill must not take it for a typed code.
    disarmBatchCodeFill();
    EditorTables::showBatchRows(batchTable, rows);
    bringBatchWindowToFront();
}

// --- the request cycle -----------------------------------------------------------------

void ParameterEditor::connectRequestCycle()
{
    // The cycle is a child of this object and is given requestTimer. The constructor connects the
    // timer's timeout to readWriteTimeout, which passes it on to the cycle.
    requestCycle = new EditorRequestCycle(*requestTimer, doubleWordCodes, this);
    using Cycle = EditorRequestCycle;
    connect(requestCycle, &Cycle::requestReady, this,
            [this](const QByteArray &frame) { emit writeToSerialPort(frame, QLatin1String(WindowNames::Editor)); });
    connect(requestCycle, &Cycle::requestGivenUp, this,
            [this](const QByteArray &frame) { emit withdrawRequest(frame, QLatin1String(WindowNames::Editor)); });
    connect(requestCycle, &Cycle::parameterRead, this, &ParameterEditor::showParameterValue);
    connect(requestCycle, &Cycle::batchParameterRead, this,
            [this](int row, const QString &dataHex) { EditorTables::showBatchValue(batchTable, row, dataHex); });
    connect(requestCycle, &Cycle::readRefused, this, [this](const QString &code, int exception) {
        showPlainNotice(tr("The drive refused to read %1 (exception %2).").arg(code).arg(exception));
    });
    connect(requestCycle, &Cycle::writeRefused, this, [this](const QString &code, int exception) {
        showPlainNotice(tr("The drive refused to write %1 (exception %2).").arg(code).arg(exception));
    });
    connect(requestCycle, &Cycle::readProgressStarted, this,
            [this](int total) { RunProgress(requestProgress).start(tr("Reading..."), total, false); });
    connect(requestCycle, &Cycle::writeProgressStarted, this,
            [this](int total) { RunProgress(requestProgress).start(tr("Writing..."), total, true); });
    connect(requestCycle, &Cycle::progressAdvanced, this, [this](int count) { RunProgress(requestProgress).advance(count); });
    connect(requestCycle, &Cycle::readRunFinished, this, [this](const QStringList &notRead) {
        // Close the progress before the notice, so that a finished run does not sit behind it.
        requestProgress->close();
        showRunEnd(tr("Parameters reading completed"), tr("Not read: %1"), notRead);
    });
    // Closing and finished are two steps: closeWriteRun completes the progress and resets colours,
    // and the notice with the codes not written follows from writeRunFinished.
    connect(requestCycle, &Cycle::writeRunClosing, this, &ParameterEditor::closeWriteRun);
    connect(requestCycle, &Cycle::writeRunFinished, this, [this](const QStringList &notWritten) {
        showRunEnd(tr("Parameters writing completed"), tr("Not written: %1"), notWritten);
    });
    connect(requestCycle, &Cycle::requestWaitingChanged, this, [this](bool waiting) {
        const QString note = waiting ? tr("The capture fills the RS-485 line: the request waits for the Scope's Stop.")
                                     : QString();
        // An empty text makes the note vanish while the label keeps its place; the tool tip holds
        // the full sentence when the label is cut.
        requestWaitNote->setText(note);
        requestWaitNote->setToolTip(note);
    });
}

void ParameterEditor::handleBaseParameter(QByteArray b)
{
    requestCycle->takeReply(b);
}

void ParameterEditor::requestDropped(QByteArray frame)
{
    // A dropped frame that the cycle is not waiting for is ignored; for the awaited one there is
    // no reply to come, so it is handled as a timeout straight away.
    if (requestCycle->awaits(frame))
        readWriteTimeout();
}

void ParameterEditor::readWriteTimeout()
{
    // The cycle is told first and decides what to report. The progress closes in each case, while
    // a result other than Request or Write brings no notice.
    const EditorRequestCycle::TimeoutMessage message = requestCycle->timeOut();
    requestProgress->close();
    if (message == EditorRequestCycle::TimeoutMessage::Request)
        showPlainNotice(tr("Request Timeout!"));
    else if (message == EditorRequestCycle::TimeoutMessage::Write)
        showPlainNotice(tr("Write Timeout!"));
}

void ParameterEditor::readCurrentParameter(QStringList dataList)
{
    requestCycle->readParameter(dataList.value(ParameterValueField::Code));
}

void ParameterEditor::writeCurrentParameterToServo(QStringList dataList, bool isWriteRAM)
{
    requestCycle->writeParameter(dataList, isWriteRAM);
}

void ParameterEditor::readPageSlt()
{
    if (groupList)
        showParameterPage(AllGroupsRow);
}

void ParameterEditor::showParameterPage(int row)
{
    // Rows 1 to 12 map to pages 0 to 11. -1 and AllGroupsRow fall outside and leave the page as it
    // is.
    if (row >= 1 && row <= EditorGroupCount)
        groupPages->setCurrentIndex(row - 1);
    // Picking a group ends here; only AllGroupsRow goes on to a read, and without an open link no
    // read is started.
    if (row != AllGroupsRow || !linkOpen)
        return;
    QStringList codes;
    for (const QStringList &group : qAsConst(groupCodes))
        codes += group;
    requestCycle->startPageRead(codes);
}

void ParameterEditor::readParaCsvSlot()
{
    // Row numbers come back with the replies and lead showBatchValue to the row, so the list must
    // keep one entry per row.
    requestCycle->startBatchRead(EditorTables::batchCodes(batchTable));
}

// The group shown follows a page read as it proceeds.
void ParameterEditor::showParameterValue(int group, int number, const QString &dataHex, bool pageRead)
{
    // Selecting group + 1 also brings up the page through currentRowChanged. It cannot start
    // another read, since list rows end at 12, far below AllGroupsRow. A single read leaves the
    // selection alone.
    if (pageRead)
        groupList->setCurrentRow(group + 1);
    groupTables.at(group)->setParameterValue(number, dataHex);
}

void ParameterEditor::writePageSlt()
{
    // A run is opened, filled and started, in that order; false marks it as a page write. The
    // translation of "Reserved" must equal the name shown in the tables, or reserved rows would be
    // queued.
    requestCycle->beginWriteRun(false);
    for (const ParameterValueList &list : EditorTables::pageWrites(tables(), tr("Reserved")))
        requestCycle->queueWrite(list);
    requestCycle->startWriteRun();
}

void ParameterEditor::writeCsvSlot()
{
    // true marks a batch write. Unlike in a page write, a row may carry a code typed by hand, so
    // queueWrite is also told whether the group tables know it as writable.
    requestCycle->beginWriteRun(true);
    for (const EditorTables::BatchWrite &write : EditorTables::batchWrites(batchTable, tables(), tr("Reserved")))
        requestCycle->queueWrite(write.list, write.knownWritable);
    requestCycle->startWriteRun();
}

void ParameterEditor::closeWriteRun(bool pageWrite, int total)
{
    RunProgress(requestProgress).finish(total);
    if (pageWrite) {
        for (ParameterTable *table : qAsConst(groupTables))
            table->resetValueColor();
    }
}

void ParameterEditor::showRunEnd(const QString &text, const QString &problemLine, const QStringList &problems)
{
    QString shown = text;
    if (!problems.isEmpty())
        shown += QLatin1Char('\n') + problemLine.arg(problems.join(QStringLiteral(", ")));
    showPlainNotice(shown);
}

// --- the batch table -------------------------------------------------------------------

void ParameterEditor::newRowSlot()
{
    // cellChanged is connected just around a double-click edit, so the slot is called by hand to
    // fill the new row from its code.
    Csv_ValueChangedSlot(BatchTableCells::appendNewRow(batchTable), BatchColumn::Code);
}

void ParameterEditor::deleteRowSlot()
{
    // Removes the last row, whichever is selected; an empty table is left alone.
    if (batchTable->rowCount() > 0)
        batchTable->removeRow(batchTable->rowCount() - 1);
}

void ParameterEditor::editParaSlot()
{
    bringBatchWindowToFront();
}

void ParameterEditor::bringBatchWindowToFront()
{
    // show() does nothing for a window that is already visible, so it is hidden first to come up
    // again on top.
    batchWindow->hide();
    batchWindow->show();
}

void ParameterEditor::selectAllSlot()
{
    BatchTableCells::setAllChecked(batchTable, true);
}

void ParameterEditor::deselectAllSlot()
{
    BatchTableCells::setAllChecked(batchTable, false);
}

// Runs before the table decides whether this double-click opens an editor, so only the
// code and the value can be edited, and only by double-click.
void ParameterEditor::Csv_DoubleClickedSlot(int row, int col)
{
    Q_UNUSED(row)
    const bool editable = col == BatchColumn::Code || col == BatchColumn::Value;
    // Double-clicking any other column takes the triggers away until the next double-click on Code
    // or Value.
    batchTable->setEditTriggers(editable ? QAbstractItemView::DoubleClicked : QAbstractItemView::NoEditTriggers);
    // Disconnecting first keeps a single connection when several double-clicks end without a
    // change; otherwise one edit would call the slot several times.
    disarmBatchCodeFill();
    connect(batchTable, &QTableWidget::cellChanged, this, &ParameterEditor::Csv_ValueChangedSlot);
}

void ParameterEditor::disarmBatchCodeFill()
{
    disconnect(batchTable, &QTableWidget::cellChanged, this, &ParameterEditor::Csv_ValueChangedSlot);
}

// Reacts to one cell change after a double-click; the changes the fill makes itself
// must not call it again.
void ParameterEditor::Csv_ValueChangedSlot(int row, int col)
{
    disarmBatchCodeFill();
    // A ticked check box also raises cellChanged on the code column; BatchFilledFromRole lets the
    // fill tell that from a new code.
    if (col == BatchColumn::Code)
        fillBatchRowFromCode(row);
}

void ParameterEditor::fillBatchRowFromCode(int row)
{
    BatchTableCells::fillRowFromCode(batchTable, row, tables());
}

// --- the parameter report --------------------------------------------------------------

void ParameterEditor::doPrintPreviewSlot()
{
    // processEvents in createPrintDocument can deliver another request while the report is being
    // built; the flag keeps it from rebuilding reportEdit underneath.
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
    // One step per group table. The dialog is not closed here, so each caller must see to it: the
    // PDF export after writing, the preview after rendering or closing.
    reportProgress->setRange(0, groupTables.size());
    reportProgress->show();

    ParameterReport::build(reportEdit, EditorTables::reportHeader(tables(), tr("Function Code")), tables(),
                           [this](int group) {
                               reportProgress->setValue(group);
                               // Lets the progress repaint during the build, as the event loop
                               // does not run until it ends.
                               QApplication::processEvents();
                           });
    reportBuilding = false;
}

void ParameterEditor::showPrintPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    // The dialog keeps a pointer to the printer, so the printer is declared first and outlives it.
    QPrintPreviewDialog dialog(&printer);
    dialog.setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                          | Qt::WindowCloseButtonHint);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, &ParameterEditor::printPreviewSlot);
    PrintPreview::run(dialog);
    // A preview closed before it rendered must not leave the modal progress behind.
    reportProgress->close();
}

void ParameterEditor::printPreviewSlot(QPrinter *printer)
{
    // Called for each rendering of the preview, also after a change of page setup; the document is
    // already built and is just laid out for the given printer.
    if (printer)
        reportEdit->document()->print(printer);
    reportProgress->setValue(reportProgress->maximum());
    reportProgress->close();
}

void ParameterEditor::createPDFSlot()
{
    if (reportBuilding)
        return;
    const QString caption = tr("Create Parameter PDF");
    const QString chosen = UserDialogs::saveFileName(this, caption, QString(), QLatin1String(PdfFilter), nullptr,
                                                     QLatin1String(PdfSuffix));
    if (chosen.isEmpty())
        return;
    const QString fileName = ParameterReport::pdfFileName(chosen);
    // Asked before the report is built, so a refusal costs no work and no file is touched.
    if (!UserDialogs::mayReplace(this, caption, chosen, fileName))
        return;
    createPrintDocument();
    const bool written = ParameterReport::writePdf(reportEdit->document(), fileName);
    reportProgress->setValue(reportProgress->maximum());
    // The modal progress must be gone before the result box opens.
    reportProgress->close();
    if (!written)
        UserDialogs::show(
            UserDialogs::okBox(QMessageBox::Warning, this, tr("Create Parameter PDF"), tr("Save file failed!")));
    else
        UserDialogs::show(UserDialogs::okBox(QMessageBox::Information, this, tr("Create Parameter PDF"),
                                                 tr("Finish create Parameter PDF ")));
}
