/*
 * Runs the whole parameter editor, from its tables and slots to its message boxes and cell
 * colours, against a simulated drive behind a serial link. EditorFixture joins them: a request
 * leaves the editor by signal, is noted in `sent` and passes through the link to the drive, and
 * the reply comes back to the editor's handler. Without a started link the test hands in replies
 * itself or leaves requests unanswered. A DialogRecorder has to exist before the action whose
 * message is checked. The link and capture flags are globals, put back before each test.
 */
#include "editorrequestcycle.h"
#include "frames.h"
#include "linkfixture.h"
#include "dialogrecorder.h"
#include "parametereditor.h"
#include "parametertable.h"
#include "resources.h"
#include "settings.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

using Fault = SimulatedDrive::Fault;
using Answer = SimulatedDrive::ScriptedAnswer;
// Lets QList<Answer> travel through the test data of verification(). The declaration must stay at
// global scope and before the first use of the type.
Q_DECLARE_METATYPE(SimulatedDrive::ScriptedAnswer)

namespace {

constexpr int Bound = 30000;
// A run over the whole catalogue: hundreds of exchanges, slow under the sanitizers.
constexpr int RunBound = 900000;
constexpr int PatientAnswerMs = 30000;
enum { ValueColumn = 5 };

// The editor wired to the link the way the main window wires it, over a simulated drive.
struct EditorFixture : LinkFixture {
    ParameterEditor editor;
    QList<QByteArray> sent;

    explicit EditorFixture(bool connectLink = true)
    {
        // Connected by name. The second argument names the sender to the link; the editor uses
        // "Editor", and a withdrawal has to carry the same name.
        QObject::connect(&editor, SIGNAL(writeToSerialPort(QByteArray,QString)), &link, SLOT(writeSlot(QByteArray,QString)));
        QObject::connect(&link, SIGNAL(handleBaseParameter(QByteArray)), &editor, SLOT(handleBaseParameter(QByteArray)));
        // Takes a request that the editor has given up back from the link. Without this connection
        // a frame still queued there would reach the drive after the editor had stopped waiting
        // for it.
        QObject::connect(&editor, &ParameterEditor::withdrawRequest, &link, &SerialPort::withdrawRequest);
        QObject::connect(&editor, &ParameterEditor::writeToSerialPort, this, [this](const QByteArray &frame) { sent.append(frame); });
        // The editor's constructor returns before its tables are filled. The list moving to row 1,
        // the row of group 0, shows that the catalogue has been read; without this wait rowOf()
        // could find no rows.
        if (!QTest::qWaitFor([this] { return groupList()->currentRow() == 1; }, Bound))
            qFatal("the catalogue was not read");
        if (connectLink) {
            // A loaded machine may hold an answer past the drive's one second; the time-out
            // itself is shown by the tests that leave the link unconnected.
            answerPatiently();
            // The editor's cycle and the link each time an answer on their own, so both need the
            // long time, and the link gets it before start() so that its first exchanges already
            // have it.
            link.setTimes(patientLinkTimes(PatientAnswerMs));
            start();
            if (!QTest::qWaitFor([this] { return linkOpen && onlineReports.contains(true); }, Bound))
                qFatal("the simulated drive did not answer");
        }
    }

    QListWidget *groupList() { return editor.findChild<QListWidget *>(); }
    // The page index is the group number, while the row in the group list is one higher: group 5
    // is page 5 and list row 6.
    ParameterTable *table(int group) { return qobject_cast<ParameterTable *>(editor.findChild<QStackedWidget *>()->widget(group)); }
    // Compares the whole header text, so the code must be written as the table shows it, for
    // example "Pn-304" and not the two-register form. Gives -1 when the group has no such row.
    int rowOf(int group, const QString &code)
    {
        for (int r = 0; r < table(group)->rowCount(); ++r) {
            if (table(group)->verticalHeaderItem(r)->text() == code)
                return r;
        }
        return -1;
    }
    // The character after "Pn-" is the group in hexadecimal, so Pn-B06 is looked up in group 11.
    // The result is null for a code without a row, and the tests use it unchecked: they must name
    // codes that the English catalogue has.
    QTableWidgetItem *valueCell(const QString &code)
    {
        const int group = code.mid(3, 1).toInt(nullptr, 16);
        const int row = rowOf(group, code);
        return row < 0 ? nullptr : table(group)->item(row, ValueColumn);
    }
    // The batch window is a top-level widget and is found by its English title, so this relies on
    // the language set in initTestCase. Gives null when there is no such window.
    QTableWidget *batch()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->windowTitle() == QLatin1String("Batch Parameter Modification"))
                return w->findChild<QTableWidget *>();
        }
        return nullptr;
    }
    // A batch row: code (checked), read-only mark, H, value, unit, min, max, name.
    void addBatchRow(const QString &code, const QString &value, const QString &hex = QString(),
                     const QString &unit = QString(), const QString &min = QString(), const QString &max = QString(),
                     const QString &name = QStringLiteral("name"), bool checked = true)
    {
        QTableWidget *t = batch();
        // Rows are appended, so the order of the calls gives the row index under which a batch
        // read later shows its result.
        const int row = t->rowCount();
        t->insertRow(row);
        auto *codeItem = new QTableWidgetItem(code);
        codeItem->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        t->setItem(row, 0, codeItem);
        // The keys are column numbers. Column 12, where a batch read puts the value it got, is
        // left without an item, as are columns 1 to 4 and 10. The table takes ownership of the
        // items.
        const QMap<int, QString> cells{{5, hex}, {6, value}, {7, unit}, {8, min}, {9, max}, {11, name}};
        for (auto it = cells.begin(); it != cells.end(); ++it)
            t->setItem(row, it.key(), new QTableWidgetItem(it.value()));
    }
    // Calls the slot by its name, directly and in this thread, so it has run when invoke()
    // returns. A failed QVERIFY leaves only this helper: the test is marked as failed, but its
    // body goes on.
    void invoke(const char *slot) { QVERIFY(QMetaObject::invokeMethod(&editor, slot)); }
    // Opens the setting dialog of a row, types the text and presses "OK".
    void typeInDialog(const QString &code, const QString &text)
    {
        const int group = code.mid(3, 1).toInt(nullptr, 16);
        // Sends the signal of a double click on the value cell. The dialog must not block inside
        // it, since the search below needs the dialog already visible and the code running again.
        emit table(group)->cellDoubleClicked(rowOf(group, code), ValueColumn);
        QDialog *dialog = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->inherits("ParameterSettingHelper") && w->isVisible())
                dialog = qobject_cast<QDialog *>(w);
        }
        QVERIFY(dialog);
        dialog->findChild<QLineEdit *>()->setText(text);
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            if (button->text() == QLatin1String("OK"))
                button->click();
        }
        // A refused value may leave the dialog open. Closing it keeps the next call from finding
        // this one, as the search goes by type and visibility.
        dialog->close();
    }
    // Whether any write went to that stored or working register.
    bool wrote(int reg)
    {
        // Turns the number into the two address bytes of a frame: 0xE007 becomes "e007" and then
        // E0 07. Only the start address is compared, so a write of two registers from 0xE130
        // counts for 0xE130 and not for 0xE131.
        const QByteArray address = QByteArray::fromHex(QByteArray::number(reg, 16).rightJustified(4, '0'));
        for (const QByteArray &frame : drive.requests()) {
            if (frame.size() > 4 && frame.at(1) == 0x10 && frame.mid(2, 2) == address)
                return true;
        }
        return false;
    }
    // Gives a reply straight to the editor, past the link and the drive, as if the link had
    // delivered it. It works whether or not the link was started.
    void reply(const QByteArray &b) { QMetaObject::invokeMethod(&editor, "handleBaseParameter", Q_ARG(QByteArray, b)); }
    void answerPatiently() { editor.findChild<EditorRequestCycle *>()->setTiming({PatientAnswerMs}); }
};

} // namespace

// The tests share the working directory and the language setting made in initTestCase. Editor,
// link and drive are built anew in each of them, so cells, queues and registers start fresh.
class tst_EditorRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // The tests change these globals by hand, and a failed check can return before they are put
    // back. A linkOpen left true would also let a page read start where the test expects it to be
    // turned away.
    void init() { linkOpen = false; linkFailed = false; captureFillsLine = false; }
    void singleReadsAndWrites_data();
    void singleReadsAndWrites();
    void pageReadNeedsTheLinkFollowsTheGroupsAndNamesRefusals();
    void pageWriteKeeps32BitValuesSkipsWhatItMustNotAndLeavesBlack();
    void verification_data();
    void verification();
    void writeRunWithNothingToWriteEndsAtOnce();
    void unfitRepliesAreDropped();
    void exceptionsAreNeverData();
    void batchRowsAndRealCells();
    void timeoutsByState_data();
    void timeoutsByState();
    void givenUpRequestTimesOutAtOnce();
    void requestTheCaptureHoldsIsToldAndShowsItsValueAfterStop();
    void dialogWritesAndColoursTheCell();
    void dialogTakesEitherHexPrefixAndRefusesWhatRegistersCannotHold();
    void batchWriteSkipsValuesItMustNotWrite();

private:
    QTemporaryDir workDir;
};

void tst_EditorRequests::initTestCase()
{
    initResources();
    // Changed before the first editor is built and before the setting is written, so that files
    // named by relative path land in the temporary directory.
    QDir::setCurrent(workDir.path());
    // The texts compared below are the English ones, and so are the codes and limits, such as the
    // wide range of Pn-336 on a single register. The language must be set before an editor reads
    // its catalogue.
    SettingsFile().setValue(QStringLiteral("Language/Language"), QStringLiteral("en_US"));
}

void tst_EditorRequests::singleReadsAndWrites_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("operation"); // read, ram, eeprom
    QTest::addColumn<QString>("value");     // written text, or the expected cell after a read
    QTest::addColumn<QList<quint16>>("registers"); // drive words before a read, after a write
    QTest::addColumn<int>("address");

    QTest::newRow("read one register") << "Pn-007" << "read" << "100" << QList<quint16>{100} << 0x2007;
    // The cell shows both words as one number: 0x0001 * 65536 + 0x86A0 = 65536 + 34464 = 100000.
    QTest::newRow("read two registers") << "Pn-652" << "read" << "100000" << QList<quint16>{0x0001, 0x86A0} << 0x228C;
    QTest::newRow("write RAM") << "Pn-007" << "ram" << "250" << QList<quint16>{250} << 0x2007;
    QTest::newRow("write EEPROM, negative 32-bit") << "Pn-652" << "eeprom" << "-5" << QList<quint16>{0xFFFF, 0xFFFB} << 0xE28C;
}

void tst_EditorRequests::singleReadsAndWrites()
{
    QFETCH(QString, code);
    QFETCH(QString, operation);
    QFETCH(QString, value);
    QFETCH(QList<quint16>, registers);
    QFETCH(int, address);

    EditorFixture f;
    const int group = code.mid(3, 1).toInt(nullptr, 16);
    const int row = f.rowOf(group, code);
    QVERIFY(row >= 0);
    // Laid out as code, hex flag, value, unit, min, max. For a read the value stays empty; it is
    // then the text expected in the cell.
    const QStringList list{code, QString(), operation == "read" ? QString() : value, QString(), QString(), QString()};
    if (operation == "read") {
        for (int i = 0; i < registers.size(); ++i)
            f.drive.setRegister(quint16(address + i), registers.at(i));
        emit f.table(group)->readCurrentVlue(list);
        QTRY_COMPARE_WITH_TIMEOUT(f.valueCell(code)->text(), value, Bound);
        QCOMPARE(f.sent.last(), readRequest(quint16(address), registers.size()));
    } else {
        emit f.table(group)->writeCurrentValue(list, operation == "ram");
        // Waits for the first register only. One frame carries both words of a 32-bit value, so
        // the loop below can compare the rest at once.
        QTRY_COMPARE_WITH_TIMEOUT(f.drive.registerValue(quint16(address)), registers.first(), Bound);
        for (int i = 0; i < registers.size(); ++i)
            QCOMPARE(f.drive.registerValue(quint16(address + i)), registers.at(i));
    }
}

// The whole catalogue once each way: one page read and one page write, end to end. The
// cycle's decisions on a few codes are tst_editorrequestcycle's.
void tst_EditorRequests::pageReadNeedsTheLinkFollowsTheGroupsAndNamesRefusals()
{
    // init() left linkOpen false, so the page read is turned away before any request goes out. The
    // other fixture below then connects for real.
    EditorFixture offline(false);
    offline.invoke("readPageSlt");
    QVERIFY(offline.sent.isEmpty());

    EditorFixture f;
    f.answerPatiently();
    QVERIFY(f.rowOf(3, "Pn-304") >= 0); // the English catalogue writes it "Pn-304-Pn-305"
    f.drive.setRegister(0x2130, 0x0001);
    f.drive.setRegister(0x2131, 0x2345);
    f.drive.setRegister(0x2008, 42);
    // Kept in order to show that a refused read leaves the cell as it was and neither empties it
    // nor shows the exception as a value.
    const QString refusedBefore = f.valueCell("Pn-007")->text();
    // A page read skips a refused code, goes on, and names it at the end.
    f.drive.scriptReads(0x2007, {Answer{{}, 0x02}});
    QList<int> rows;
    QObject::connect(f.groupList(), &QListWidget::currentRowChanged, [&](int row) { rows.append(row); });
    DialogRecorder boxes;
    f.invoke("readPageSlt");
    QTRY_VERIFY_WITH_TIMEOUT(!boxes.messages.isEmpty(), RunBound);
    QCOMPARE(boxes.messages.size(), 1);
    QCOMPARE(boxes.messages.first().text, QStringLiteral("Parameters reading completed\nNot read: Pn-007"));
    QCOMPARE(f.valueCell("Pn-304")->text(), QStringLiteral("74565"));
    QCOMPARE(f.valueCell("Pn-008")->text(), QStringLiteral("42"));
    QCOMPARE(f.valueCell("Pn-007")->text(), refusedBefore);
    // The group list follows the read: group 5's reply brings row 6 and page 5.
    QVERIFY(rows.contains(6));
    // "Pn-0329" of group 3 names Pn-032's register, whose reply shows group 0 for a moment.
    const int detour = rows.indexOf(1, rows.indexOf(4));
    // Row 4 stands for group 3 and row 1 for group 0, so the list goes 4, 1, 4 around that code.
    // The search for 1 starts at the first 4; with that one entry taken out, the rows must be in
    // ascending order.
    QVERIFY(detour > 0);
    rows.removeAt(detour);
    QVERIFY(std::is_sorted(rows.begin(), rows.end()));
    // Group B is the last of the twelve and sits on list row 12.
    QCOMPARE(f.groupList()->currentRow(), 12);
    // Every catalogue code was read once, a 32-bit one with two registers.
    QVERIFY(f.sent.contains(readRequest(0x2130, 2)));
    QVERIFY(f.sent.contains(readRequest(0x2007, 1)));
}

// Values outside their rows' limits or their registers are named, not sent; a hex value
// typed with "0X" comes back from a .scp file and is written as it reads; read-only and
// reserved rows are never written; 32-bit values keep both words; every value ends black.
void tst_EditorRequests::pageWriteKeeps32BitValuesSkipsWhatItMustNotAndLeavesBlack()
{
    QTemporaryDir dir;
    const QString scp = dir.filePath("set.scp");

    EditorFixture f;
    f.answerPatiently();
    f.drive.setRegister(0xE130, 0x0001);
    f.drive.setRegister(0xE131, 0x2345);
    // 74565 is 0x12345, so the words are 0x0001 and 0x2345. A write that kept only one register
    // would lose 65536 of it.
    f.valueCell("Pn-304")->setText("74565");
    f.valueCell("Pn-003")->setText("0X0012");
    {
        DialogRecorder boxes;
        // The recorder answers the file dialogs of both saving and opening with this name. The
        // cell is changed in between, so the 0X0012 seen afterwards must come from the file.
        boxes.fileName = scp;
        f.invoke("saveParameters");
        f.valueCell("Pn-003")->setText("0x0000");
        f.invoke("openExistParameter");
    }
    QCOMPARE(f.valueCell("Pn-003")->text(), QStringLiteral("0X0012"));
    f.valueCell("Pn-001")->setText("0x0000"); // below 0x1000
    f.valueCell("Pn-007")->setText("7000");   // above 6000
    f.valueCell("Pn-109")->setText("0");      // below 1
    f.valueCell("Pn-336")->setText("65536");  // beyond its one register
    // Red beforehand, so that the colour check at the end has a cell that really had to change.
    f.valueCell("Pn-008")->setForeground(Qt::red);
    DialogRecorder boxes;
    f.invoke("writePageSlt");
    QTRY_VERIFY_WITH_TIMEOUT(!boxes.messages.isEmpty(), RunBound);
    const QString text = boxes.messages.first().text;
    QVERIFY2(text.startsWith(QStringLiteral("Parameters writing completed\nNot written: ")), qPrintable(text));
    // Cuts at the first ": " and splits the rest at the commas. The four codes are looked up in
    // the list, which is not compared as a whole, as other rows of the catalogue may be named too.
    const QStringList skipped = text.section(QStringLiteral(": "), 1).split(QStringLiteral(", "));
    for (const char *code : {"Pn-001", "Pn-007", "Pn-109", "Pn-336"})
        QVERIFY2(skipped.contains(QLatin1String(code)), code);
    // The stored registers of the four skipped codes: offsets 1 and 7, then 109 = 0x6D and 336 =
    // 0x150, each above 0xE000.
    for (int reg : {0xE001, 0xE007, 0xE06D, 0xE150})
        QVERIFY2(!f.wrote(reg), qPrintable(QString::number(reg, 16)));
    QCOMPARE(f.drive.registerValue(0xE003), quint16(0x0012));
    QVERIFY(f.wrote(0xE008));
    QCOMPARE(f.drive.registerValue(0xE130), quint16(0x0001));
    QCOMPARE(f.drive.registerValue(0xE131), quint16(0x2345));
    QCOMPARE(f.drive.registerValue(0x2131), quint16(0x2345));
    // Checks the cells of all twelve groups, 0 to B, including rows that the run did not write.
    for (int group = 0; group < 12; ++group) {
        for (int r = 0; r < f.table(group)->rowCount(); ++r)
            QCOMPARE(f.table(group)->item(r, ValueColumn)->foreground().color(), QColor(Qt::black));
    }
    // Read-only and reserved rows are never written.
    QCOMPARE(f.drive.countOf(writeRequest(0xE000, QByteArray(2, '\0'))), 0);
}

// What the window makes of the read-backs: the third match ends the run with the plain message,
// whatever came in between, while ten read-backs without enough matches add the code to that
// message. The drive's answers are scripted, so the value 1 stands for a drive that did not take
// the 250.
void tst_EditorRequests::verification_data()
{
    QTest::addColumn<QList<Answer>>("readBacks");
    QTest::addColumn<int>("expectedReadBacks");
    QTest::addColumn<QString>("endMessage");

    const Answer match{{250}, 0};
    const Answer mismatch{{1}, 0};
    const Answer refused{{}, 0x02};
    QTest::newRow("match, mismatch, match, match") << QList<Answer>{match, mismatch, match, match} << 4
                                                   << "Parameters writing completed";
    QTest::newRow("an exception is not counted") << QList<Answer>{refused, match, match, match} << 4
                                                 << "Parameters writing completed";
    QList<Answer> neverTaken;
    for (int i = 0; i < 12; ++i)
        neverTaken.append(mismatch);
    QTest::newRow("a drive that never takes it")
        << neverTaken << 10 << "Parameters writing completed\nNot written: Pn-007";
}

void tst_EditorRequests::verification()
{
    QFETCH(QList<Answer>, readBacks);
    QFETCH(int, expectedReadBacks);
    QFETCH(QString, endMessage);

    EditorFixture f;
    // Keeps the stored write from changing 0x2007, so that no read-back matches by itself.
    f.drive.setStoredWritesReachWorking(false);
    f.drive.scriptReads(0x2007, readBacks);
    f.addBatchRow("Pn-007", "250");
    DialogRecorder boxes;
    f.invoke("writeCsvSlot");
    QTRY_VERIFY_WITH_TIMEOUT(!boxes.messages.isEmpty(), RunBound);
    QCOMPARE(boxes.messages.first().text, endMessage);
    // The value goes once to the stored register 0xE007, and the check then reads the working
    // register 0x2007 as often as needed.
    QCOMPARE(f.drive.countOf(writeRequest(0xE007, QByteArray::fromHex("00fa"))), 1);
    QCOMPARE(f.drive.countOf(readRequest(0x2007, 1)), expectedReadBacks);
}

void tst_EditorRequests::writeRunWithNothingToWriteEndsAtOnce()
{
    EditorFixture f(false);
    // The last argument leaves the row unchecked, so it is not queued. A run with an empty queue
    // still ends with its message, and it needs no link, which this fixture does not start.
    f.addBatchRow("Pn-007", "250", {}, {}, {}, {}, "name", false);
    DialogRecorder boxes;
    f.invoke("writeCsvSlot");
    QTRY_COMPARE_WITH_TIMEOUT(boxes.messages.size(), 1, Bound);
    QCOMPARE(boxes.messages.first().text, QStringLiteral("Parameters writing completed"));
    QVERIFY(f.sent.isEmpty());
}

void tst_EditorRequests::unfitRepliesAreDropped()
{
    EditorFixture f(false);
    // The page read asks for this flag. Setting it by hand lets the read start while no link runs,
    // so the replies given below are the only ones the editor sees.
    linkOpen = true;
    const QString before = f.valueCell("Pn-007")->text();
    f.invoke("readPageSlt");
    QCOMPARE(f.sent.size(), 1);
    const QByteArray pending = f.sent.first();
    DialogRecorder boxes;
    // A short frame, a late write echo and a reply of the wrong size change nothing.
    f.reply(QByteArray::fromHex("0103"));
    f.reply(QByteArray::fromHex("0110e0070001"));
    f.reply(QByteArray::fromHex("010304000000fa"));
    f.reply(QByteArray());
    QCOMPARE(f.sent.size(), 1);
    QCOMPARE(f.valueCell("Pn-007")->text(), before);
    QVERIFY(boxes.messages.isEmpty());
    // The fitting reply moves the run on.
    f.reply(QByteArray::fromHex("0103020000b844"));
    // The next request is out when reply() returns, and it differs from the first: the run moved
    // on to another code instead of repeating the pending one.
    QCOMPARE(f.sent.size(), 2);
    QVERIFY(f.sent.at(1) != pending);
}

void tst_EditorRequests::exceptionsAreNeverData()
{
    EditorFixture f;
    const QString before = f.valueCell("Pn-007")->text();
    {
        // Each part has its own recorder in its own scope, so messages of one part are not counted
        // in the next.
        DialogRecorder boxes;
        f.drive.scriptReads(0x2007, {Answer{{}, 0x02}});
        emit f.table(0)->readCurrentVlue({"Pn-007"});
        QTRY_COMPARE_WITH_TIMEOUT(boxes.messages.size(), 1, Bound);
        QVERIFY2(boxes.messages.first().text.contains("Pn-007"), qPrintable(boxes.messages.first().text));
        QCOMPARE(f.valueCell("Pn-007")->text(), before);
    }
    {
        // A refused single write says so and shows the drive's value again.
        DialogRecorder boxes;
        f.drive.setRegister(0x2007, 77);
        f.drive.refuseWrites(0xE007, 0x03);
        emit f.table(0)->writeCurrentValue({"Pn-007", "", "300", "rpm", "0", "6000"}, false);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.messages.size(), 1, Bound);
        QVERIFY(boxes.messages.first().text.contains("Pn-007"));
        // The message comes with the refusal, but the cell changes only when the read that follows
        // has been answered, so it needs a wait of its own. It must show the drive's 77 and not
        // the 300 that was refused.
        QTRY_COMPARE_WITH_TIMEOUT(f.valueCell("Pn-007")->text(), QStringLiteral("77"), Bound);
        f.drive.refuseWrites(0xE007, 0);
    }
    {
        // A refused write in a run fails that parameter only.
        DialogRecorder boxes;
        f.drive.refuseWrites(0xE007, 0x04);
        f.addBatchRow("Pn-007", "250");
        f.addBatchRow("Pn-403", "20");
        f.invoke("writeCsvSlot");
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.messages.isEmpty(), RunBound);
        QCOMPARE(boxes.messages.first().text, QStringLiteral("Parameters writing completed\nNot written: Pn-007"));
        // Pn-403 comes after the refused row. Its value in 0xE193 (403 = 0x193) shows that the run
        // went on to it.
        QCOMPARE(f.drive.registerValue(0xE193), quint16(20));
    }
}

void tst_EditorRequests::batchRowsAndRealCells()
{
    EditorFixture f;
    // The six rows meet three fates. Pn-802 is called Reserved and is passed over without a word.
    // Pn-C00, the empty Pn-007 and the letters of Pn-403 are not written but are named at the end.
    // Pn-211 and Pn-B06 are written.
    f.addBatchRow("Pn-C00", "F");
    f.addBatchRow("Pn-802", "5", {}, {}, {}, {}, "Reserved");
    f.addBatchRow("Pn-007", "");
    f.addBatchRow("Pn-403", "abc");
    f.addBatchRow("Pn-211", "0x0003", "H");
    f.addBatchRow("Pn-B06", "12.5", {}, "0.1rpm", "-6000.0", "6000.0");
    {
        DialogRecorder boxes;
        f.invoke("writeCsvSlot");
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.messages.isEmpty(), RunBound);
        QCOMPARE(boxes.messages.first().text, QStringLiteral("Parameters writing completed\nNot written: Pn-C00, Pn-007, Pn-403"));
    }
    QCOMPARE(f.drive.registerValue(0xE0D3), quint16(3));  // Pn-211
    QCOMPARE(f.drive.registerValue(0xE452), quint16(0));  // Pn-B06~B07: 125 as 32 bits
    QCOMPARE(f.drive.registerValue(0xE453), quint16(125));
    // C is 12, so Pn-C00 would be 12 * 100 = 1200 = 0x4B0, with its stored register at 0xE4B0.
    for (const QByteArray &frame : f.drive.requests())
        QVERIFY2(!(frame.at(1) == 0x10 && frame.mid(2, 2) == QByteArray::fromHex("e4b0")), "Pn-C00 written");

    // Differs from the 3 written above, so the cell checked below shows a fresh read and not the
    // value that was sent.
    f.drive.setRegister(0x20D3, 0x00ab);
    {
        DialogRecorder boxes;
        f.invoke("readParaCsvSlot");
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.messages.isEmpty(), RunBound);
    }
    // Rows 4 and 5 are the fifth and sixth added above. The H flag shows the word with a prefix
    // and four upper-case digits. Pn-B06 holds 125, which its unit of 0.1rpm turns back into 12.5.
    QCOMPARE(f.batch()->item(4, 12)->text(), QStringLiteral("0x00AB"));
    QCOMPARE(f.batch()->item(5, 12)->text(), QStringLiteral("12.5"));
}

// Operations other than read, write and readBack are the names of the slots to invoke. A read-back
// is reported as a write time-out, because it is a step of a write run.
void tst_EditorRequests::timeoutsByState_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("message");
    QTest::newRow("single read") << "read" << "Request Timeout!";
    QTest::newRow("single write") << "write" << "Write Timeout!";
    QTest::newRow("page read") << "readPageSlt" << "Request Timeout!";
    QTest::newRow("write step of a run") << "writeCsvSlot" << "Write Timeout!";
    QTest::newRow("read-back") << "readBack" << "Write Timeout!";
    QTest::newRow("batch read") << "readParaCsvSlot" << "Request Timeout!";
}

void tst_EditorRequests::timeoutsByState()
{
    QFETCH(QString, operation);
    QFETCH(QString, message);
    // Without the link the fixture does not lengthen the answer time, so the editor's own time-out
    // runs out within the bound.
    EditorFixture f(false); // nothing answers
    linkOpen = true;
    // The batch read and the two write runs need a checked row; the other operations do not use
    // it.
    f.addBatchRow("Pn-007", "250");
    DialogRecorder boxes;
    if (operation == "read") {
        emit f.table(0)->readCurrentVlue({"Pn-007"});
    } else if (operation == "write") {
        emit f.table(0)->writeCurrentValue({"Pn-007", "", "5", "", "", ""}, true);
    } else if (operation == "readBack") {
        // The write is answered; its read-back is not.
        f.invoke("writeCsvSlot");
        f.reply(framed("0110e0070001"));
        QCOMPARE(f.sent.last(), readRequest(0x2007, 1));
    } else {
        f.invoke(operation.toLatin1());
    }
    // Noted before the wait, while the request is still pending. For the read-back this is the
    // read, not the write before it.
    const QByteArray awaited = f.sent.last();
    QSignalSpy withdrawn(&f.editor, &ParameterEditor::withdrawRequest);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.messages.size(), 1, Bound);
    QCOMPARE(boxes.messages.first().text, message);
    // The request given up is taken back from the link, so that it never reaches the drive late.
    QCOMPARE(withdrawn.size(), 1);
    // The withdrawal must carry the same frame and sender name as the request, because that is
    // what the link has to find its entry by.
    QCOMPARE(withdrawn.first().at(0).toByteArray(), awaited);
    QCOMPARE(withdrawn.first().at(1).toString(), QStringLiteral("Editor"));
    // The link, started now, writes what waits behind it, and not the request given up.
    const QByteArray behind = readRequest(0x2001, 1);
    // A request of another sender, queued after the one withdrawn. Once it has reached the drive,
    // the link has worked past the place of the older request, so a count of 0 below means that
    // request is gone and not merely late.
    f.link.writeSlot(behind, QStringLiteral("Monitor"));
    f.start();
    QTRY_VERIFY_WITH_TIMEOUT(f.drive.countOf(behind) >= 1, Bound);
    QCOMPARE(f.drive.countOf(awaited), 0);

    if (operation == "readPageSlt") {
        // The next page read starts afresh: its progress counts from 1.
        f.sent.clear();
        f.invoke("readPageSlt");
        QCOMPARE(f.sent.size(), 1);
    }
}

// The link gave the request up: the editor need not wait out its answer timer.
void tst_EditorRequests::givenUpRequestTimesOutAtOnce()
{
    EditorFixture f(false);
    linkOpen = true;
    DialogRecorder boxes;
    emit f.table(0)->readCurrentVlue({"Pn-007"});
    QCOMPARE(f.sent.size(), 1);
    const auto answerTimerRuns = [&f] {
        // Looks only at timers that belong directly to the editor, so that a running timer deeper
        // down, in a child widget for instance, is not taken for the answer timer.
        const QList<QTimer *> timers = f.editor.findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
        return std::any_of(timers.cbegin(), timers.cend(), [](const QTimer *t) { return t->isActive(); });
    };
    QVERIFY(answerTimerRuns());
    // The editor awaits the answer for 0x2007. The link dropping a request for 0x2008 does not
    // concern it and must neither show a message nor end the wait.
    f.editor.requestDropped(readRequest(0x2008, 1));
    QVERIFY(boxes.messages.isEmpty());
    f.editor.requestDropped(f.sent.last());
    // Checked without waiting: the message is there when requestDropped() returns.
    QCOMPARE(boxes.texts(), QStringList{"Request Timeout!"});
    // Its timer is stopped: it does not tell it a second time.
    QVERIFY(!answerTimerRuns());
    linkOpen = false;
}

// The cycle decides (tst_editorrequestcycle); the window says so in its tool bar, tells no
// time-out, and shows the value that comes after Stop.
void tst_EditorRequests::requestTheCaptureHoldsIsToldAndShowsItsValueAfterStop()
{
    constexpr int AnswerMs = 50;
    EditorFixture f(false); // the test is the drive
    f.editor.findChild<EditorRequestCycle *>()->setTiming({AnswerMs, 10});
    auto *note = f.editor.findChild<QLabel *>(QStringLiteral("requestWaitNote"));
    QVERIFY(note);
    QVERIFY(note->text().isEmpty());
    DialogRecorder boxes;
    captureFillsLine = true;
    emit f.table(0)->readCurrentVlue({"Pn-007"});
    // The single read goes out although linkOpen is false in this test; it does not ask for the
    // flag as the page read does. The note must then appear at once.
    QCOMPARE(f.sent.size(), 1);
    QCOMPARE(note->text(), QStringLiteral("The capture fills the RS-485 line: the request waits for the Scope's Stop."));
    // 500 ms, ten answer times. A timer that ran while the request was held would have shown its
    // message by now.
    QTest::qWait(10 * AnswerMs);
    QVERIFY(boxes.messages.isEmpty());

    captureFillsLine = false;
    // No events run between freeing the line and this reply, so the cycle may not yet have noticed
    // the change. The reply must be taken all the same and must clear the note. 0x0141 is 321.
    f.reply(framed("0103020141"));
    QCOMPARE(f.valueCell("Pn-007")->text(), QStringLiteral("321"));
    QVERIFY(note->text().isEmpty());
    QVERIFY(boxes.messages.isEmpty());
}

void tst_EditorRequests::dialogWritesAndColoursTheCell()
{
    EditorFixture f;
    const int row = f.rowOf(0, "Pn-007");
    emit f.table(0)->cellDoubleClicked(row, ValueColumn);
    QDialog *dialog = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->inherits("ParameterSettingHelper") && w->isVisible())
            dialog = qobject_cast<QDialog *>(w);
    }
    QVERIFY(dialog);
    dialog->findChild<QLineEdit *>()->setText(QStringLiteral("321"));
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->text() == QLatin1String("OK"))
            button->click();
    }
    // "OK" sends the value to the working register; its arrival there is awaited before the cell
    // is looked at.
    QTRY_COMPARE_WITH_TIMEOUT(f.drive.registerValue(0x2007), quint16(321), Bound);
    QCOMPARE(f.valueCell("Pn-007")->text(), QStringLiteral("321"));
    // The dialog leaves the cell red, while a page write turns the cells black, so the colour sets
    // a value changed here apart from one written with the page.
    QCOMPARE(f.valueCell("Pn-007")->foreground().color(), QColor(0xFF, 0, 0));
}

void tst_EditorRequests::dialogTakesEitherHexPrefixAndRefusesWhatRegistersCannotHold()
{
    EditorFixture f;
    // Upper-case prefix and only two digits: the text is read as the number 0x12, so the register
    // holds 0x0012.
    f.typeInDialog("Pn-003", "0X12");
    QTRY_COMPARE_WITH_TIMEOUT(f.drive.registerValue(0x2003), quint16(0x0012), Bound);

    // English Pn-336 allows +-1073741824 but takes one register.
    DialogRecorder boxes;
    // One register holds a word that may be read as unsigned or as signed, so the dialog takes
    // -32768 to 65535. Both values lie just one step outside, and the messages name these narrower
    // limits instead of those of the row.
    f.typeInDialog("Pn-336", "65536");
    f.typeInDialog("Pn-336", "-32769");
    QTRY_COMPARE_WITH_TIMEOUT(boxes.messages.size(), 2, Bound);
    QCOMPARE(boxes.messages.at(0).text, QStringLiteral("Input value execteeds the range!\n \nMax:65535"));
    QCOMPARE(boxes.messages.at(1).text, QStringLiteral("Input value execteeds the range!\n \nMin:-32768"));
    // The dialog writes to working registers, so the address to look for is 0x2150 (336 = 0x150)
    // and not the stored one at 0xE150.
    QVERIFY(!f.wrote(0x2150));
}

void tst_EditorRequests::batchWriteSkipsValuesItMustNotWrite()
{
    EditorFixture f;
    // Three rows that must be left out, each for its own reason: below the minimum, above the
    // maximum, and within its limits but too large for one register. The two rows after them show
    // that the run still writes what is good.
    f.addBatchRow("Pn-109", "0", {}, "ms", "1", "1000");
    f.addBatchRow("Pn-007", "7000", {}, "rpm", "0", "6000");
    f.addBatchRow("Pn-336", "65536", {}, "pulse", "-1073741824", "1073741824");
    f.addBatchRow("Pn-211", "0X0012", "H");
    f.addBatchRow("Pn-008", "250", {}, "ms", "0", "10000");
    DialogRecorder boxes;
    f.invoke("writeCsvSlot");
    QTRY_VERIFY_WITH_TIMEOUT(!boxes.messages.isEmpty(), RunBound);
    // The codes are named in the order of the rows, and the two good ones are missing from the
    // list.
    QCOMPARE(boxes.messages.first().text, QStringLiteral("Parameters writing completed\nNot written: Pn-109, Pn-007, Pn-336"));
    for (int reg : {0xE06D, 0xE007, 0xE150})
        QVERIFY2(!f.wrote(reg), qPrintable(QString::number(reg, 16)));
    // The upper-case prefix is accepted, and empty limits set no range, so the value arrives in
    // the register as 0x0012.
    QCOMPARE(f.drive.registerValue(0xE0D3), quint16(0x0012));
    QCOMPARE(f.drive.registerValue(0xE008), quint16(250));
}

QTEST_MAIN(tst_EditorRequests)
#include "tst_editorrequests.moc"
