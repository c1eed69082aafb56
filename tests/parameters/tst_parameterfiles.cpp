/*
 * Drives a real ParameterEditor through its slots and tool bar actions, and checks the files it
 * writes and the tables it fills. No dialog needs a user: a DialogRecorder, made anew for each
 * test, supplies the chosen file name and the answers and records the requests and messages. A
 * typical test builds an Editor, which waits for the catalogue, sets values, clears the recorded
 * messages, chooses a name, runs a slot and then compares files, messages and tables. The choice
 * has to be made before the slot runs. The tests share one temporary folder and the language
 * setting, so a test that changes the language must put it back.
 */
#include "filecontent.h"
#include "dialogrecorder.h"
#include "parametereditor.h"
#include "parametertable.h"
#include "resources.h"
#include "settings.h"

#include <QAction>
#include <QListWidget>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

#include <sys/mount.h>

namespace {

// Milliseconds to wait for the catalogue before the run is given up.
constexpr int Bound = 30000;
// Column numbers. GroupValue is for the group tables, whose codes stand in the vertical header;
// the others are for the batch table, where the code takes column 0 and shifts the rest by one.
// The value is therefore column 5 in the first and column 6 in the second.
enum { GroupValue = 5, Code = 0, Value = 6, Description = 11, Real = 12 };

// An editor that is ready for use, with short ways to its group tables, its batch window and its
// actions. The language must be set before it is built. Keep one alive at a time, because batch()
// searches all windows of the program.
struct Editor {
    ParameterEditor editor;

    Editor()
    {
        // The catalogue is not there yet when the constructor of ParameterEditor returns. The wait
        // keeps events running until the list has its second entry selected, which is taken as the
        // sign that the tables are filled. Without them no test makes sense, so qFatal ends the
        // run.
        if (!QTest::qWaitFor([this] { return editor.findChild<QListWidget *>()->currentRow() == 1; }, Bound))
            qFatal("the catalogue was not read");
    }
    // `group` goes from 0 to 11. The cast gives null for a page that is no ParameterTable, and the
    // callers use the result unchecked.
    ParameterTable *table(int group) { return qobject_cast<ParameterTable *>(editor.findChild<QStackedWidget *>()->widget(group)); }
    QTableWidget *batch()
    {
        // The batch table lives in a window of its own, so it is found by title among the
        // top-level widgets. The first match is taken, whichever editor it belongs to.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->windowTitle() == QLatin1String("Batch Parameter Modification"))
                return w->findChild<QTableWidget *>();
        }
        return nullptr;
    }
    // Calls the slot by name and within the call, so files, messages and tables are final when it
    // returns. A misspelt name fails the QVERIFY, but that returns from this helper alone and the
    // test goes on.
    void invoke(const char *slot) { QVERIFY(QMetaObject::invokeMethod(&editor, slot)); }
    // An action of the editor's tool bar (by text) or of the batch tool bar (by name).
    void trigger(const QString &action)
    {
        // The object name in the batch window is tried first; the editor's actions are searched by
        // text only if that finds nothing. The text must match exactly, including the "&" of its
        // shortcut.
        QAction *found = batch()->window()->findChild<QAction *>(action);
        for (QAction *a : editor.findChildren<QAction *>()) {
            if (!found && a->text() == action)
                found = a;
        }
        QVERIFY2(found, qPrintable(action));
        found->trigger();
    }
    // A snapshot of the value column, one list per group in row order. Two of them compare equal
    // only if no value of any group has changed.
    QList<QStringList> values()
    {
        QList<QStringList> all;
        for (int g = 0; g < 12; ++g) {
            QStringList group;
            for (int r = 0; r < table(g)->rowCount(); ++r)
                group.append(table(g)->item(r, GroupValue)->text());
            all.append(group);
        }
        return all;
    }
    // The callback gets the group and the row, so a test can give each cell a value that shows
    // where it belongs.
    void setValues(const std::function<QString(int, int)> &value)
    {
        for (int g = 0; g < 12; ++g) {
            for (int r = 0; r < table(g)->rowCount(); ++r)
                table(g)->item(r, GroupValue)->setText(value(g, r));
        }
    }
    int rowCount(int group) { return table(group)->rowCount(); }
    // Every cell text of the batch table and the check state of its codes.
    QStringList batchContent()
    {
        // One string per row, joined by "|": the check state first, then the 13 cells, so column c
        // is field c + 1. A checked Pn-003 begins with "2|Pn-003|". A missing item reads as empty
        // text.
        QStringList rows;
        for (int r = 0; r < batch()->rowCount(); ++r) {
            QStringList cells;
            const QTableWidgetItem *code = batch()->item(r, Code);
            // Qt::Checked prints as 2 and Qt::Unchecked as 0. "none" means the code cell is
            // missing or has no check state at all, which is not the same as unchecked.
            cells.append(code && code->data(Qt::CheckStateRole).isValid() ? QString::number(code->checkState()) : "none");
            for (int c = 0; c < 13; ++c)
                cells.append(batch()->item(r, c) ? batch()->item(r, c)->text() : QString());
            rows.append(cells.join(QLatin1Char('|')));
        }
        return rows;
    }
    // Follows the steps of a user: a new row, the code typed into it, the slot for a changed cell,
    // and the check mark last. The new row is expected at the end of the table.
    void addBatchRow(const QString &code, bool checked = true)
    {
        QMetaObject::invokeMethod(&editor, "newRowSlot");
        const int row = batch()->rowCount() - 1;
        batch()->item(row, Code)->setText(code);
        QMetaObject::invokeMethod(&editor, "Csv_ValueChangedSlot", Q_ARG(int, row), Q_ARG(int, Code));
        batch()->item(row, Code)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
};

// Markers and values are encoded alike, so the order of the texts alone decides what belongs to
// which group. The tests use this to build broken files as well as good ones.
QByteArray scpLines(const QStringList &texts)
{
    QByteArray content;
    for (const QString &text : texts)
        content += text.toLocal8Bit().toBase64() + "\r\n";
    return content;
}

// Replaces an older file of that name. The content is flushed when `file` goes out of scope, so
// the editor can read it as soon as this returns. A failed open marks the test as failed without
// leaving it.
void writeFile(const QString &fileName, const QByteArray &content)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The 13 column titles, each followed by a comma. It serves both as the expected start of a saved
// file and as the head of files made for loading. Its symbols are not ASCII, so it is converted to
// the local 8-bit encoding before it is written.
const QString BatchHeader = QStringLiteral("Function code,★,■,●,▲,H,Value,Uint,Min,Max,Default,Description,Real,\n");

} // namespace

// Qt Test calls initTestCase once, and init and cleanup around each test and each of its data
// rows. The recorder is therefore new every time, while files in workDir stay until the end of the
// run.
class tst_ParameterFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void scpRoundTripRestoresEveryValue();
    void saveFormatFollowsTheName_data();
    void saveFormatFollowsTheName();
    void parameterCsvHasAGroupBlockEach();
    void refusedScpFilesChangeNothing_data();
    void refusedScpFilesChangeNothing();
    void scpFromTheOtherCatalogueIsRefused();
    void scpWithSomeGroupsLoadsThoseGroups();
    void unreadableFilesFail_data();
    void unreadableFilesFail();
    void unwritablePathsFail_data();
    void unwritablePathsFail();
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void cancelledDialogsDoNothing_data();
    void cancelledDialogsDoNothing();
    void completedNameReplacesOnlyOnYes_data();
    void completedNameReplacesOnlyOnYes();
    void batchCsvRoundTrip();
    void batchCodeFieldGivesCodeAndCheck_data();
    void batchCodeFieldGivesCodeAndCheck();
    void batchLoadReplacesEveryRow();
    void batchFileWithoutRows_data();
    void batchFileWithoutRows();

private:
    QString path(const QString &name) const { return workDir.filePath(name); }
    // Sets what the next file dialog returns. An empty name stands for a cancelled dialog, and an
    // empty filter for none chosen.
    void choose(const QString &name, const QString &filter = QString())
    {
        dialogs->fileName = name;
        dialogs->selectedFilter = filter;
    }
    // The boxes shown from here on.
    DialogRecorder &freshBoxes()
    {
        // Drops the messages alone. The file requests stay, so their number still counts from the
        // start of the test.
        dialogs->messages.clear();
        return *dialogs;
    }

    // Shared by all tests and deleted with the test object. A test that lists a folder's files
    // uses a QTemporaryDir of its own instead.
    QTemporaryDir workDir;
    // Optional so that init can build it and cleanup can destroy it. It has to exist before a slot
    // opens a dialog.
    std::optional<DialogRecorder> dialogs;
};

void tst_ParameterFiles::initTestCase()
{
    initResources();
    // Whatever is opened by a relative name from here on lands in the temporary folder, not where
    // the tests were started.
    QDir::setCurrent(workDir.path());
    // The expected captions, messages and window titles are the English ones, so the language is
    // fixed before the first Editor is built.
    SettingsFile().setValue(QStringLiteral("Language/Language"), QStringLiteral("en_US"));
}

void tst_ParameterFiles::init()
{
    dialogs.emplace();
}

void tst_ParameterFiles::cleanup()
{
    dialogs.reset();
}

void tst_ParameterFiles::scpRoundTripRestoresEveryValue()
{
    Editor e;
    // Reserved parameters hold no value: every seventh row stays empty.
    e.setValues([](int g, int r) { return r % 7 == 3 ? QString() : QString::number(g * 1000 + r); });
    // A value in hexadecimal form has to come back as the same text and not as 39.
    e.table(2)->item(1, GroupValue)->setText(QStringLiteral("0x0027"));
    // The colour is not part of the file. If loading put new items into the table instead of
    // setting their text, it would be lost.
    e.table(2)->item(1, GroupValue)->setForeground(Qt::red);
    const QList<QStringList> saved = e.values();

    DialogRecorder &boxes = freshBoxes();
    choose(path("set.scp"), "Parameter File(*.scp)");
    e.trigger("&Save");
    // One save asks for one file. The checks below fix what the dialog was given, since these
    // texts are what the user sees.
    QCOMPARE(dialogs->fileRequests.size(), 1);
    QCOMPARE(dialogs->fileRequests.first().kind, DialogRecorder::FileRequest::Save);
    QCOMPARE(dialogs->fileRequests.first().parent, &e.editor);
    QCOMPARE(dialogs->fileRequests.first().caption, QStringLiteral("Save scp file"));
    QCOMPARE(dialogs->fileRequests.first().filter, QStringLiteral("Parameter File(*.scp);;CSV File(*.csv)"));
    QVERIFY(dialogs->fileRequests.first().directory.isEmpty());

    const QByteArray file = fileContent(path("set.scp"));
    QVERIFY(file.endsWith("\r\n"));
    // The file ends in a line break, so split gives one empty piece after the last line; hence the
    // "- 1" below. The rest is a marker for each of the 12 groups and one line for each row, empty
    // values included.
    const QList<QByteArray> lines = file.split('\n');
    int rows = 0;
    for (int g = 0; g < 12; ++g)
        rows += e.rowCount(g);
    QCOMPARE(lines.size() - 1, 12 + rows);
    QCOMPARE(QByteArray::fromBase64(lines.first().trimmed()), QByteArray("Pn-000"));
    // Group 0, row 0 was set to 0 * 1000 + 0.
    QCOMPARE(QByteArray::fromBase64(lines.at(1).trimmed()), QByteArray("0"));

    // Every cell now differs from what was saved. An empty line in the file has to clear its cell,
    // so rows 3, 10, 17 and so on must lose their "9" again.
    e.setValues([](int, int) { return QStringLiteral("9"); });
    choose(path("set.scp"));
    e.trigger("&Open...");
    QCOMPARE(dialogs->fileRequests.last().caption, QStringLiteral("open scp file"));
    QCOMPARE(dialogs->fileRequests.last().filter, QStringLiteral("Parameter File(*.scp)"));
    QCOMPARE(e.values(), saved);
    QCOMPARE(e.table(2)->item(1, GroupValue)->foreground().color(), QColor(Qt::red));
    // Covers the save and the open: both end without a message when they succeed.
    QVERIFY(boxes.messages.isEmpty());
}

void tst_ParameterFiles::saveFormatFollowsTheName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("scp");

    // The ending counts in either case and beats the filter. The name is written as typed, without
    // a second ".scp".
    QTest::newRow("capital .SCP") << "upper.SCP" << "CSV File(*.csv)" << "upper.SCP" << true;
    QTest::newRow(".csv") << "list.csv" << "Parameter File(*.scp)" << "list.csv" << false;
    QTest::newRow("no ending, scp chosen") << "plain" << "Parameter File(*.scp)" << "plain.scp" << true;
    QTest::newRow("no ending, csv chosen") << "plain" << "CSV File(*.csv)" << "plain.csv" << false;
    // Another ending is written in the chosen format rather than left an empty file.
    QTest::newRow(".txt, csv chosen") << "notes.txt" << "CSV File(*.csv)" << "notes.txt" << false;
    // With no filter to go by, an unknown ending gets the parameter format.
    QTest::newRow(".txt, nothing chosen") << "notes.txt" << "" << "notes.txt" << true;
}

void tst_ParameterFiles::saveFormatFollowsTheName()
{
    QFETCH(QString, name);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    QFETCH(bool, scp);

    // A new folder for each row, so the listing below shows this save's files and nothing else.
    QTemporaryDir dir;
    Editor e;
    choose(dir.filePath(name), filter);
    e.invoke("saveParameters");
    // Exactly one file: no temporary file left over, and none under the name before it was
    // completed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
    const QByteArray content = fileContent(dir.filePath(written));
    // The first line tells the formats apart: a .scp file opens with the encoded marker of group
    // 0, a CSV file with the empty cell above the codes.
    if (scp)
        QVERIFY(content.startsWith(QByteArray("Pn-000").toBase64() + "\r\n"));
    else
        QVERIFY(content.startsWith(QStringLiteral(",★,■").toLocal8Bit()));
}

// A cell with a comma or a quote is quoted (the catalogue has names with commas); all
// others are written as they are.
QString csvField(const QString &text)
{
    // Example: say "hi" becomes "say ""hi""", with the inner quotes doubled and a pair put around
    // the whole. Line breaks are not looked at, though writeParameterCsv quotes those too, so this
    // fits only cells without them.
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

void tst_ParameterFiles::parameterCsvHasAGroupBlockEach()
{
    Editor e;
    choose(path("all.csv"));
    e.invoke("saveParameters");

    // The expected text is built from the tables on the screen and not from fixed numbers, so it
    // holds for whatever the catalogue contains.
    QString expected;
    for (int g = 0; g < 12; ++g) {
        expected += QStringLiteral(",★,■,●,▲,H,Value,Uint,Min,Max,Default,Description,\n");
        for (int r = 0; r < e.rowCount(g); ++r) {
            // The code comes from the vertical header, followed by the table's 11 columns from ★
            // to Description.
            expected += csvField(e.table(g)->verticalHeaderItem(r)->text()) + QLatin1Char(',');
            for (int c = 0; c < 11; ++c)
                expected += csvField(e.table(g)->item(r, c)->text()) + QLatin1Char(',');
            expected += QLatin1Char('\n');
        }
        // The blank line stands between two groups, so the last one, 11, has none after it.
        if (g < 11)
            expected += QStringLiteral("\r\n");
    }
    QCOMPARE(QString::fromLocal8Bit(fileContent(path("all.csv"))), expected);
}

void tst_ParameterFiles::refusedScpFilesChangeNothing_data()
{
    // The name of a way to spoil a file. The content is made in the test itself because it depends
    // on the number of rows in the loaded catalogue.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("detail");

    QTest::newRow("damaged line") << "damaged" << "Line 2 is damaged.";
    QTest::newRow("value before any group") << "valueFirst" << "Line 1 holds a value before the first group.";
    QTest::newRow("group C") << "groupC" << "Line 1 does not start a parameter group of this program.";
    QTest::newRow("another first code") << "wrongMarker" << "Line 1 does not start a parameter group of this program.";
    // No line number here: the second marker comes right after the last value of group 0, and that
    // line depends on the catalogue.
    QTest::newRow("group repeated") << "repeated" << "does not start a parameter group of this program.";
    QTest::newRow("a value that is no number") << "text" << "Line 3 holds no parameter value.";
    QTest::newRow("value with pn read as a marker") << "pnValue" << "Line 3 does not start a parameter group";
    // For the same reason the two counts are left out of the text. "Pn-0XX" stands for group 0.
    QTest::newRow("one value short") << "short" << "Group Pn-0XX holds";
    QTest::newRow("one value too many") << "long" << "Group Pn-0XX holds";
    QTest::newRow("empty file") << "empty" << "The file holds no parameters.";
    QTest::newRow("binary") << "binary" << "is damaged.";
    QTest::newRow("too large") << "large" << "The file is too large to be a parameter file.";
}

void tst_ParameterFiles::refusedScpFilesChangeNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, detail);

    Editor e;
    // A correct group 0: the marker, then one number for each row. Several kinds below differ from
    // it in one point, such as a line more, a line less or another marker, so that point alone can
    // cause the refusal.
    QStringList group0{"Pn-000"};
    for (int r = 0; r < e.rowCount(0); ++r)
        group0.append(QString::number(r));
    // Stays empty for the kind "empty", which has no branch below.
    QByteArray content;
    if (kind == "damaged")
        content = scpLines({"Pn-000"}) + "@@not base64@@\r\n";
    else if (kind == "valueFirst")
        content = scpLines(QStringList{"5"} + group0);
    else if (kind == "groupC")
        content = scpLines({"Pn-C00", "1"});
    else if (kind == "wrongMarker")
        content = scpLines(QStringList{"Pn-001"} + group0.mid(1));
    else if (kind == "repeated")
        content = scpLines(group0 + group0);
    else if (kind == "text")
        content = scpLines({"Pn-000", "1", "one"});
    else if (kind == "pnValue")
        content = scpLines({"Pn-000", "1", "spn"});
    else if (kind == "short")
        content = scpLines(group0.mid(0, group0.size() - 1));
    else if (kind == "long")
        content = scpLines(group0 + QStringList{"7"});
    else if (kind == "binary")
        content = QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    else if (kind == "large")
        content = QByteArray(5 * 1024 * 1024, 'A');
    writeFile(path("bad.scp"), content);

    e.setValues([](int g, int r) { return QString::number(g + r); });
    const QList<QStringList> before = e.values();
    DialogRecorder &boxes = freshBoxes();
    choose(path("bad.scp"));
    e.invoke("openExistParameter");
    QCOMPARE(boxes.messages.size(), 1);
    QCOMPARE(boxes.messages.first().text, QStringLiteral("Open file failed!"));
    // QVERIFY2 prints the text that was shown, since the row gives only a part of it.
    QVERIFY2(boxes.messages.first().informativeText.contains(detail), qPrintable(boxes.messages.first().informativeText));
    QVERIFY(boxes.messages.first().informativeText.endsWith(QStringLiteral("Nothing was loaded.")));
    // All 12 groups are compared, not just the one named in the file.
    QCOMPARE(e.values(), before);
}

// Values go to rows by position: a file of the other language's catalogue would put
// them on other parameters, so it is refused as a whole.
void tst_ParameterFiles::scpFromTheOtherCatalogueIsRefused()
{
    // Kept outside the block, so the counts can still be compared when the English editor is gone.
    QList<int> englishRows;
    {
        Editor english;
        for (int g = 0; g < 12; ++g)
            englishRows.append(english.rowCount(g));
        choose(path("english.scp"));
        english.invoke("saveParameters");
    }
    // Set between the two editors. The first was destroyed at the end of its block, and the second
    // picks up the new language when it is built.
    SettingsFile().setValue(QStringLiteral("Language/Language"), QStringLiteral("zh_CN"));
    {
        Editor chinese;
        // Put back as soon as the Chinese editor has read its catalogue. A check that fails
        // further down leaves the function at once, and later tests would otherwise run in
        // Chinese.
        SettingsFile().setValue(QStringLiteral("Language/Language"), QStringLiteral("en_US"));
        // The ground the test stands on: if group 0 had the same number of rows in both
        // catalogues, its size would give no reason to refuse the file.
        QVERIFY(chinese.rowCount(0) != englishRows.at(0));
        const QList<QStringList> before = chinese.values();
        DialogRecorder &boxes = freshBoxes();
        choose(path("english.scp"));
        chinese.invoke("openExistParameter");
        QCOMPARE(boxes.messages.size(), 1);
        QCOMPARE(boxes.messages.first().text, QStringLiteral("Open file failed!"));
        QVERIFY2(boxes.messages.first().informativeText.contains(QStringLiteral("another parameter catalogue")),
                 qPrintable(boxes.messages.first().informativeText));
        QCOMPARE(chinese.values(), before);
    }
    SettingsFile().setValue(QStringLiteral("Language/Language"), QStringLiteral("en_US"));
}

void tst_ParameterFiles::scpWithSomeGroupsLoadsThoseGroups()
{
    Editor e;
    // The marker is taken from the table, so it is the code that the loaded catalogue has in the
    // first row of group 3.
    QStringList group3{e.table(3)->verticalHeaderItem(0)->text()};
    for (int r = 0; r < e.rowCount(3); ++r)
        group3.append(QString::number(300 + r));
    writeFile(path("group3.scp"), scpLines(group3));
    QList<QStringList> expected = e.values();
    // Without the marker, the list is the values of group 3. The other 11 groups must keep what
    // they had: readScp returns empty lists for absent groups, and these must not clear any cells.
    expected[3] = group3.mid(1);

    DialogRecorder &boxes = freshBoxes();
    choose(path("group3.scp"));
    e.invoke("openExistParameter");
    QVERIFY(boxes.messages.isEmpty());
    QCOMPARE(e.values(), expected);
}

void tst_ParameterFiles::unreadableFilesFail_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QString>("name");

    QTest::newRow("scp missing") << QByteArray("openExistParameter") << "missing.scp";
    // The path exists but is no file to read, and this has to end in the same message as a missing
    // file.
    QTest::newRow("scp is a folder") << QByteArray("openExistParameter") << "folder";
    QTest::newRow("batch missing") << QByteArray("openCsvSlot") << "missing.csv";
    QTest::newRow("batch is a folder") << QByteArray("openCsvSlot") << "folder";
}

void tst_ParameterFiles::unreadableFilesFail()
{
    QFETCH(QByteArray, slot);
    QFETCH(QString, name);

    // Runs for each data row; mkpath also succeeds if the folder is already there.
    QDir(workDir.path()).mkpath(QStringLiteral("folder"));
    Editor e;
    // Gives the batch table a row to lose. With an empty table, a failed load that cleared it
    // would go unnoticed.
    e.addBatchRow("Pn-003");
    const QStringList batchBefore = e.batchContent();
    const QList<QStringList> before = e.values();
    DialogRecorder &boxes = freshBoxes();
    choose(path(name));
    e.invoke(slot.constData());
    QCOMPARE(boxes.messages.size(), 1);
    QCOMPARE(boxes.messages.first().text, QStringLiteral("Open file failed!"));
    // An unreadable file gets the short message alone, as refusalDetail has no text for that
    // reason.
    QVERIFY(boxes.messages.first().informativeText.isEmpty());
    QCOMPARE(e.values(), before);
    QCOMPARE(e.batchContent(), batchBefore);
}

void tst_ParameterFiles::unwritablePathsFail_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QString>("name");

    QTest::newRow("scp in a missing folder") << QByteArray("saveParameters") << "no/such/folder/set.scp";
    // "plainfile" is a regular file, so nothing can be created below it, not even by root, whom
    // permissions would not stop.
    QTest::newRow("csv below a file") << QByteArray("saveParameters") << "plainfile/set.csv";
    QTest::newRow("batch in a missing folder") << QByteArray("saveCsvSlot") << "no/such/folder/batch.csv";
}

void tst_ParameterFiles::unwritablePathsFail()
{
    QFETCH(QByteArray, slot);
    QFETCH(QString, name);

    // Only the row "csv below a file" needs it, but it is written for each row.
    writeFile(path("plainfile"), "x");
    Editor e;
    DialogRecorder &boxes = freshBoxes();
    choose(path(name));
    e.invoke(slot.constData());
    QCOMPARE(boxes.messages.size(), 1);
    QCOMPARE(boxes.messages.first().text, QStringLiteral("Save file failed!"));
    // The failed save must leave neither a file nor an empty stump under the chosen name.
    QVERIFY(!QFileInfo::exists(path(name)));
}

void tst_ParameterFiles::fullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QString>("name");

    QTest::newRow("scp") << QByteArray("saveParameters") << "set.scp";
    QTest::newRow("parameter csv") << QByteArray("saveParameters") << "set.csv";
    QTest::newRow("batch csv") << QByteArray("saveCsvSlot") << "batch.csv";
}

// A really full file system: a small tmpfs, filled to the last byte before the save.
void tst_ParameterFiles::fullDiskKeepsTheOldFile()
{
    QFETCH(QByteArray, slot);
    QFETCH(QString, name);

    QTemporaryDir mountPoint;
    // The mount happens in the test process itself, so it needs the rights for it. Without them
    // the test is skipped, not failed.
    if (::mount("velmoric-test", mountPoint.path().toLocal8Bit().constData(), "tmpfs", 0, "size=64k") != 0)
        QSKIP("mounting a small tmpfs is refused here (needs root)");
    // Declared after mountPoint, so the file system is unmounted before the temporary folder is
    // deleted, also when a check returns early.
    const auto unmount = qScopeGuard([&] { ::umount(mountPoint.path().toLocal8Bit().constData()); });

    const QString target = QDir(mountPoint.path()).filePath(name);
    const QByteArray oldContent = "the old file, kept whole\n";
    // Has to come before the filler, while there is still room for it.
    writeFile(target, oldContent);
    {
        // The block closes the filler before the save and before the unmount, which an open file
        // would hold up. Unbuffered writes matter: with a buffer, a write could report success
        // before the disk had refused it.
        QFile filler(QDir(mountPoint.path()).filePath("filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        // Whole blocks first for speed, until one no longer fits. Single bytes then take up what
        // is left.
        while (filler.write(block) == block.size()) {
        }
        const QByteArray byte(1, 'x');
        while (filler.write(byte) == 1) {
        }
    }

    Editor e;
    e.addBatchRow("Pn-003");
    DialogRecorder &boxes = freshBoxes();
    choose(target);
    e.invoke(slot.constData());
    QCOMPARE(boxes.messages.size(), 1);
    QCOMPARE(boxes.messages.first().text, QStringLiteral("Save file failed!"));
    QCOMPARE(fileContent(target), oldContent);
    // Just the filler and the old file: a temporary file begun by the save must be gone again.
    QStringList expectedFiles = {"filler", name};
    expectedFiles.sort();
    QCOMPARE(QDir(mountPoint.path()).entryList(QDir::Files, QDir::Name), expectedFiles);
}

void tst_ParameterFiles::cancelledDialogsDoNothing_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::newRow("save") << QByteArray("saveParameters");
    QTest::newRow("open") << QByteArray("openExistParameter");
    QTest::newRow("batch save") << QByteArray("saveCsvSlot");
    QTest::newRow("batch open") << QByteArray("openCsvSlot");
}

void tst_ParameterFiles::cancelledDialogsDoNothing()
{
    QFETCH(QByteArray, slot);

    QTemporaryDir dir;
    // A save that went on with an empty or relative name would write into the current folder. An
    // empty one makes this visible.
    QDir::setCurrent(dir.path());
    Editor e;
    e.addBatchRow("Pn-003");
    const QStringList batchBefore = e.batchContent();
    const QList<QStringList> before = e.values();
    DialogRecorder &boxes = freshBoxes();
    // An empty name is what a cancelled dialog gives back.
    choose(QString());
    e.invoke(slot.constData());
    // Put back before the first check, because a failing check returns at once and the current
    // folder would then be one that is being deleted.
    QDir::setCurrent(workDir.path());
    // Without this, a slot that did nothing at all would pass the test.
    QCOMPARE(dialogs->fileRequests.size(), 1);
    QVERIFY(boxes.messages.isEmpty());
    QCOMPARE(e.values(), before);
    QCOMPARE(e.batchContent(), batchBefore);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
}

void tst_ParameterFiles::completedNameReplacesOnlyOnYes_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    // The suffix told to the dialog, which is not always the one of the written file: with the CSV
    // filter it stays "scp", while the name is completed to ".csv".
    QTest::addColumn<QString>("defaultSuffix");
    QTest::addColumn<bool>("yes");
    // Each way of saving is tried with both answers, which gives six rows. addRow puts the answer
    // into the row's name.
    for (const bool yes : {false, true}) {
        const char *answer = yes ? "yes" : "no";
        QTest::addRow("scp, %s", answer) << QByteArray("saveParameters") << "Parameter File(*.scp)" << "zh-params"
                                         << "zh-params.scp" << "scp" << yes;
        QTest::addRow("csv, %s", answer) << QByteArray("saveParameters") << "CSV File(*.csv)" << "zh-params"
                                         << "zh-params.csv" << "scp" << yes;
        QTest::addRow("report PDF, %s", answer) << QByteArray("createPDFSlot") << QString() << "report"
                                                << "report.pdf" << "pdf" << yes;
    }
}

// The dialog is told the suffix; a name the program completed all the same is asked about
// before an existing file is replaced, and "no" leaves that file as it was.
void tst_ParameterFiles::completedNameReplacesOnlyOnYes()
{
    QFETCH(QByteArray, slot);
    QFETCH(QString, filter);
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QFETCH(QString, defaultSuffix);
    QFETCH(bool, yes);

    QTemporaryDir dir;
    const QString target = dir.filePath(written);
    const QByteArray old = "kept byte for byte\r\n";
    {
        // The block closes the file, so the old bytes are on the disk before the editor looks for
        // it.
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // write returns a qint64 and QCOMPARE wants the same type on both sides, hence the
        // conversion.
        QCOMPARE(file.write(old), qint64(old.size()));
    }
    Editor e;
    DialogRecorder &boxes = freshBoxes();
    // The answer the recorder gives to the question; it must be set before the slot runs.
    boxes.answer = yes ? QMessageBox::Yes : QMessageBox::No;
    choose(dir.filePath(chosen), filter);
    e.invoke(slot.constData());

    QCOMPARE(dialogs->fileRequests.size(), 1);
    QCOMPARE(dialogs->fileRequests.first().defaultSuffix, defaultSuffix);
    // After "yes" more messages may follow, so only the first one is taken as the question. After
    // "no" the question must be the only one, which is checked further down.
    QVERIFY(!boxes.messages.isEmpty());
    const DialogRecorder::Message question = boxes.messages.first();
    // The question shows the completed name without its folder: for "report" it asks about
    // "report.pdf".
    QCOMPARE(question.text, written + QStringLiteral(" already exists.\nDo you want to replace it?"));
    QCOMPARE(question.title, dialogs->fileRequests.first().caption);
    QCOMPARE(question.parent, &e.editor);
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
    // Pressing Enter without reading must not replace the file.
    QCOMPARE(question.defaultButton, QMessageBox::No);
    // Holds for both answers: no second file appears under the name as it was typed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
    if (yes) {
        QVERIFY(fileContent(target) != old);
    } else {
        QCOMPARE(boxes.messages.size(), 1);
        QCOMPARE(fileContent(target), old);
    }
}

void tst_ParameterFiles::batchCsvRoundTrip()
{
    Editor e;
    // The rows are numbered from 0 in this order, so Pn-003 is row 0, Pn-312 is row 1 and Pn-007
    // is row 4; the edits below rely on that.
    e.addBatchRow("Pn-003");
    e.addBatchRow("Pn-312", false);
    e.addBatchRow("Pn-C00"); // unknown: its cells read "F"
    e.addBatchRow("Pn-3120");
    e.addBatchRow("Pn-007");
    e.addBatchRow("Pn-000"); // read-only: a styled symbol
    e.addBatchRow("Pn-109"); // its name holds a comma
    // A comma, quotes and a line break inside cells: each of them would tear the row apart on
    // loading if the cell were not quoted.
    e.batch()->item(4, Value)->setText(QStringLiteral("1,5"));
    e.batch()->item(4, Description)->setText(QStringLiteral("say \"hi\"\nthere"));
    e.batch()->item(1, Real)->setText(QStringLiteral("12.5"));
    // Taken after the edits, so typed texts and check marks are part of what has to come back.
    const QStringList saved = e.batchContent();

    DialogRecorder &boxes = freshBoxes();
    choose(path("batch.csv"));
    e.trigger("save parameter file");
    QCOMPARE(dialogs->fileRequests.last().caption, QStringLiteral("Save csv file"));
    QCOMPARE(dialogs->fileRequests.last().filter, QStringLiteral("CSV File(*.csv)"));
    // Unlike the parameter save, a batch save that succeeds shows a notice.
    QCOMPARE(boxes.messages.size(), 1);
    QCOMPARE(boxes.messages.first().text, QStringLiteral("Save file completed"));
    // The plain notice: no parent, title or icon, one OK button.
    QVERIFY(!boxes.messages.first().parent);
    QVERIFY(boxes.messages.first().title.isEmpty());
    QCOMPARE(boxes.messages.first().icon, QMessageBox::NoIcon);
    QCOMPARE(boxes.messages.first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(e.batch()->window()->isVisible());

    const QString file = QString::fromLocal8Bit(fileContent(path("batch.csv")));
    QVERIFY(file.startsWith(BatchHeader));
    // Row 0 is put together by hand, with the check digit behind the code and no quoting. This
    // works because no cell of Pn-003 holds a comma or a quote; another code here might need
    // csvField.
    QStringList first{"Pn-003-1"};
    for (int c = 1; c < 13; ++c)
        first.append(e.batch()->item(0, c)->text());
    QVERIFY(file.contains(QLatin1Char('\n') + first.join(QLatin1Char(',')) + ",\n"));
    QVERIFY(file.contains(QStringLiteral("\nPn-312-0,")));
    QVERIFY(file.contains(QStringLiteral(",\"1,5\",")));

    // One call for each of the seven rows. The Pn-100 added after it is not in the file, so the
    // load has to remove it.
    for (int i = 0; i < 7; ++i)
        e.invoke("deleteRowSlot");
    e.addBatchRow("Pn-100");
    choose(path("batch.csv"));
    e.trigger("open parameter file");
    QCOMPARE(dialogs->fileRequests.last().caption, QStringLiteral("open csv file"));
    QCOMPARE(dialogs->fileRequests.last().filter, QStringLiteral("Parameter File(*.csv)"));
    // Still the one notice of the save: opening adds no message.
    QCOMPARE(boxes.messages.size(), 1);
    QCOMPARE(e.batchContent(), saved);
    // Symbols come back styled.
    const QTableWidgetItem *symbolCell = nullptr;
    // Looks for the first filled cell in the columns 1 to 4, those of the symbols. The "F" of an
    // unknown code such as Pn-C00 is passed over because it is no symbol.
    for (int r = 0; r < e.batch()->rowCount() && !symbolCell; ++r) {
        for (int c = 1; c <= 4 && !symbolCell; ++c) {
            if (!e.batch()->item(r, c)->text().isEmpty() && e.batch()->item(r, c)->text() != "F")
                symbolCell = e.batch()->item(r, c);
        }
    }
    QVERIFY(symbolCell);
    // Font family and size are not in the file, so loading has to set them again.
    QCOMPARE(symbolCell->font().family(), QStringLiteral("Helvetica"));
    QCOMPARE(symbolCell->font().pointSize(), 17);
}

void tst_ParameterFiles::batchCodeFieldGivesCodeAndCheck_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("check"); // "2" checked, "0" unchecked, "none" no check box

    QTest::newRow("checked") << "Pn-003-1,a,b," << "Pn-003" << "2";
    QTest::newRow("unchecked") << "Pn-003-0,a,b," << "Pn-003" << "0";
    QTest::newRow("other digit") << "Pn-003-2,a,b," << "Pn-003" << "0";
    // The code keeps its case; it is not turned into capitals.
    QTest::newRow("lower case") << "pn-003-1,a,b," << "pn-003" << "2";
    // Codes typed longer or shorter than six characters come back as typed.
    QTest::newRow("long code") << "Pn-3120-1,a,b," << "Pn-3120" << "2";
    QTest::newRow("short code") << "Pn-0-1,a,b," << "Pn-0" << "2";
    QTest::newRow("no check digit") << "Pn-000,a,b," << "Pn-000" << "0";
    // The line becomes a row with neither a code nor a check box, and its text is not shown.
    QTest::newRow("no comma") << "Pn-000" << "" << "none";
}

void tst_ParameterFiles::batchCodeFieldGivesCodeAndCheck()
{
    QFETCH(QString, line);
    QFETCH(QString, code);
    QFETCH(QString, check);

    Editor e;
    // The header and one line. A row count of 1 then shows that the header is not loaded as a row.
    writeFile(path("one.csv"), (BatchHeader + line + QLatin1Char('\n')).toLocal8Bit());
    choose(path("one.csv"));
    e.invoke("openCsvSlot");
    QCOMPARE(e.batch()->rowCount(), 1);
    // The first field is the check state, so the code is field 1 and the ★ column is field 2.
    const QStringList cells = e.batchContent().first().split(QLatin1Char('|'));
    QCOMPARE(cells.at(0), check);
    QCOMPARE(cells.at(1), code);
    if (check != "none") {
        QCOMPARE(cells.at(2), QStringLiteral("a"));
        QCOMPARE(cells.at(3), QStringLiteral("b"));
    }
    // The line holds fewer fields than the table has columns. The remaining cells must be empty.
    for (int c = 4; c < cells.size(); ++c)
        QCOMPARE(cells.at(c), QString());
}

void tst_ParameterFiles::batchLoadReplacesEveryRow()
{
    Editor e;
    for (int i = 0; i < 5; ++i)
        e.addBatchRow("Pn-001");
    // The blank line in the middle must not become a row, so three rows are expected and Pn-102 is
    // row 1. Five rows were there before, and the two surplus ones have to go.
    writeFile(path("three.csv"), (BatchHeader + "Pn-101-1,x,\r\n\r\nPn-102-0,y,\r\nPn-103-1,z,\r\n").toLocal8Bit());
    choose(path("three.csv"));
    e.invoke("openCsvSlot");
    QCOMPARE(e.batch()->rowCount(), 3);
    QCOMPARE(e.batch()->item(0, Code)->text(), QStringLiteral("Pn-101"));
    QCOMPARE(e.batch()->item(1, Code)->text(), QStringLiteral("Pn-102"));
    QCOMPARE(e.batch()->item(2, Code)->text(), QStringLiteral("Pn-103"));
    // Shows that the cells moved together with their code: "y" stands in the line of Pn-102.
    QCOMPARE(e.batch()->item(1, 1)->text(), QStringLiteral("y"));
}

void tst_ParameterFiles::batchFileWithoutRows_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("taken");

    // Any other file would only empty the table: it is refused.
    QTest::newRow("plain text") << QByteArray("hello\nworld\n") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("a batch file of no rows") << BatchHeader.toLocal8Bit() << true;
}

void tst_ParameterFiles::batchFileWithoutRows()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, taken);

    Editor e;
    // Two rows that an accepted file must remove and a refused one must leave untouched.
    e.addBatchRow("Pn-001");
    e.addBatchRow("Pn-002");
    const QStringList before = e.batchContent();
    writeFile(path("norows.csv"), content);
    DialogRecorder &boxes = freshBoxes();
    choose(path("norows.csv"));
    e.invoke("openCsvSlot");
    if (taken) {
        // A header without rows is a valid batch file, so emptying the table is what was asked for
        // and needs no message.
        QVERIFY(boxes.messages.isEmpty());
        QCOMPARE(e.batch()->rowCount(), 0);
    } else {
        QCOMPARE(boxes.messages.size(), 1);
        QCOMPARE(boxes.messages.first().text, QStringLiteral("Open file failed!"));
        QVERIFY(boxes.messages.first().informativeText.startsWith(QStringLiteral("The file holds no parameter rows.")));
        QCOMPARE(e.batchContent(), before);
    }
}

// Unlike the tests on plain values, these need the application object that this macro creates,
// because they build widgets.
QTEST_MAIN(tst_ParameterFiles)
#include "tst_parameterfiles.moc"
