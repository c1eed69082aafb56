/*
 * Drives the batch modification window of a ParameterEditor: adding and deleting rows, filling a
 * row from the catalogue when its code is typed, styling, editing rules, check boxes and the write
 * to the drive. Each test creates its own Editor, which waits for the catalogue and then offers
 * helpers that trigger actions, send mouse and key events and read cells. Expected row contents
 * come from the editor's own group tables, so the tests compare the two views instead of repeating
 * catalogue texts. Tests that click or type must call showBatch first.
 */
#include "dialogrecorder.h"
#include "modbusframe.h"
#include "parametereditor.h"
#include "parametertable.h"
#include "resources.h"
#include "settings.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Upper limit in milliseconds for waits on the editor; a wait ends as soon as its condition holds.
constexpr int Bound = 30000;
// Columns of the batch table. Column 0 holds the code and its check box, columns 1 to 11 repeat
// group columns 0 to 10, and column 12 has no counterpart in the group tables.
enum { Code = 0, ReadOnly = 1, Hex = 5, Value = 6, Description = 11, Real = 12 };

// Owns the editor under test and reaches its widgets through the object tree, by type, name, title
// or text.
struct Editor {
    ParameterEditor editor;

    Editor()
    {
        // Row 1 becoming current in the list is the sign that the catalogue has been read. The
        // wait keeps the event loop running, and on time-out the whole program aborts, since no
        // test could go on without the tables.
        if (!QTest::qWaitFor([this] { return editor.findChild<QListWidget *>()->currentRow() == 1; }, Bound))
            qFatal("the catalogue was not read");
    }
    QWidget *batchWindow() { return batch()->window(); }
    bool showBatch()
    {
        // Mouse events need laid-out cells and the line editor needs focus, so the helper returns
        // only once the window is exposed or the wait has run out.
        batchWindow()->show();
        return QTest::qWaitForWindowExposed(batchWindow(), 60000);
    }
    QTableWidget *batch()
    {
        // The list of top-level widgets includes hidden windows, so the table is found before the
        // window is first shown. The title is the English one and depends on the language set in
        // initTestCase.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->windowTitle() == QLatin1String("Batch Parameter Modification"))
                return w->findChild<QTableWidget *>();
        }
        return nullptr;
    }
    // Accepts either the object name of an action in the batch window, such as newRow, or the
    // visible text of an action under the editor, such as "edit parameter". The name is tried
    // first; among equal texts the last one found wins. A failed check leaves this helper, not the
    // calling test.
    void trigger(const QString &action)
    {
        QAction *found = batchWindow()->findChild<QAction *>(action);
        if (!found) {
            for (QAction *a : editor.findChildren<QAction *>()) {
                if (a->text() == action)
                    found = a;
            }
        }
        QVERIFY2(found, qPrintable(action));
        found->trigger();
    }
    // The page index in the stack is the group number, so table(3) holds the Pn-3xx parameters.
    ParameterTable *table(int group) { return qobject_cast<ParameterTable *>(editor.findChild<QStackedWidget *>()->widget(group)); }
    // Texts of group columns 0 to 10 of a parameter, as batch columns 1 to 11 should hold them.
    QStringList groupTexts(const QString &code)
    {
        // The fourth character is the group as a hex digit: Pn-312 gives page 3 and Pn-A05 would
        // give page 10.
        ParameterTable *t = table(code.mid(3, 1).toInt(nullptr, 16));
        for (int r = 0; r < t->rowCount(); ++r) {
            if (t->verticalHeaderItem(r)->text() != code)
                continue;
            QStringList texts;
            // A cell without an item counts as an empty string, here as in batchTexts, so the two
            // lists can be compared directly.
            for (int c = 0; c < 11; ++c)
                texts.append(t->item(r, c) ? t->item(r, c)->text() : QString());
            return texts;
        }
        // An empty list means the code has no row, which differs from a row of eleven empty texts.
        return {};
    }
    QStringList batchTexts(int row)
    {
        QStringList texts;
        for (int c = 1; c <= 11; ++c)
            texts.append(batch()->item(row, c) ? batch()->item(row, c)->text() : QString());
        return texts;
    }
    // A code that the catalogue marks with the given symbol in the given group column.
    QString codeWithSymbol(int groupColumn, const QString &symbol)
    {
        // Pages 0 to 11 are groups 0 to B; the first match in that order is returned, or an empty
        // string if there is none.
        for (int g = 0; g < 12; ++g) {
            for (int r = 0; r < table(g)->rowCount(); ++r) {
                if (table(g)->item(r, groupColumn)->text() == symbol)
                    return table(g)->verticalHeaderItem(r)->text();
            }
        }
        return {};
    }
    // The rectangle is in viewport coordinates, which is why the clicks go to the viewport and not
    // to the table.
    QPoint cellCentre(int row, int column) { return batch()->visualItemRect(batch()->item(row, column)).center(); }
    void doubleClick(int row, int column)
    {
        // As a user's: the first click of the pair presses the cell, the second double-clicks it.
        QTest::mouseClick(batch()->viewport(), Qt::LeftButton, {}, cellCentre(row, column));
        QTest::mouseDClick(batch()->viewport(), Qt::LeftButton, {}, cellCentre(row, column));
    }
    bool editing()
    {
        // An open cell editor is a visible line edit inside the viewport. Visibility is tested
        // because a closed editor may linger, hidden, until the event loop deletes it.
        for (QLineEdit *line : batch()->viewport()->findChildren<QLineEdit *>()) {
            if (line->isVisible())
                return true;
        }
        return false;
    }
    // Double-clicks a cell, types into its editor and commits with Return.
    void type(int row, int column, const QString &text)
    {
        doubleClick(row, column);
        QVERIFY(editing());
        auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(line);
        // Selecting the old text makes the typed keys replace it instead of adding to it.
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!editing(), 30000); // the delegate commits on the next pass of the event loop
    }
};

} // namespace

class tst_BatchTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void newRowIsPn000CheckedAndFilled();
    void typedCodeFillsTheRow_data();
    void typedCodeFillsTheRow();
    void attributeSymbolsAreStyled_data();
    void attributeSymbolsAreStyled();
    void onlyCodeAndValueOpenAnEditor();
    void editedValueIsKeptAndSent();
    void deleteRemovesTheLastRow();
    void selectAndDeselectAllSetEveryBox();
    void editActionShowsTheBatchWindow();

private:
    QTemporaryDir workDir;
};

void tst_BatchTable::initTestCase()
{
    initResources();
    QDir::setCurrent(workDir.path());
    // Must precede the first Editor, since the window title and action text used for lookups are
    // English.
    SettingsFile().setValue(QStringLiteral("Language/Language"), QStringLiteral("en_US"));
}

void tst_BatchTable::newRowIsPn000CheckedAndFilled()
{
    Editor e;
    e.trigger("newRow");
    QTableWidget *t = e.batch();
    QCOMPARE(t->rowCount(), 1);
    QCOMPARE(t->item(0, Code)->text(), QStringLiteral("Pn-000"));
    QCOMPARE(t->item(0, Code)->checkState(), Qt::Checked);
    QCOMPARE(t->item(0, Code)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
    QCOMPARE(e.batchTexts(0), e.groupTexts("Pn-000"));
    QCOMPARE(t->item(0, Real)->text(), QStringLiteral("default"));
    for (int c = 1; c <= Real; ++c)
        QCOMPARE(t->item(0, c)->textAlignment(), int(Qt::AlignCenter));
}

void tst_BatchTable::typedCodeFillsTheRow_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("source"); // empty: unknown, the cells read "F"

    // Group and number decide the match, not the prefix or its case. A code with no parameter
    // fills all eleven cells with "F", whereas Pn-0 is read as group 0, number 0.
    QTest::newRow("Pn-312") << "Pn-312" << "Pn-312";
    QTest::newRow("lower case") << "pn-312" << "Pn-312";
    QTest::newRow("any prefix") << "xx-312" << "Pn-312";
    QTest::newRow("missing number reads 0") << "Pn-0" << "Pn-000";
    QTest::newRow("group C") << "Pn-C00" << "";
    QTest::newRow("beyond the group's last") << "Pn-099" << "";
}

void tst_BatchTable::typedCodeFillsTheRow()
{
    QFETCH(QString, typed);
    QFETCH(QString, source);

    Editor e;
    QVERIFY(e.showBatch());
    e.trigger("newRow");
    e.type(0, Code, typed);
    // The cell keeps the text as typed, so pn-312 is not rewritten as Pn-312.
    QCOMPARE(e.batch()->item(0, Code)->text(), typed);
    QCOMPARE(e.batch()->item(0, Real)->text(), QStringLiteral("default"));
    const QStringList expected = source.isEmpty() ? QStringList(QVector<QString>(11, QStringLiteral("F")).toList())
                                                  : e.groupTexts(source);
    // Catches a source code that is missing from the group tables, apart from any fault in the
    // filling.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(e.batchTexts(0), expected);
}

void tst_BatchTable::attributeSymbolsAreStyled_data()
{
    QTest::addColumn<int>("batchColumn");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<int>("weight");
    QTest::addColumn<QString>("colour");

    QTest::newRow("read-only") << 1 << "★" << "Helvetica" << 17 << int(QFont::Normal) << "#008080";
    QTest::newRow("servo off") << 2 << "■" << "Helvetica" << 17 << int(QFont::Normal) << "#0000ff";
    QTest::newRow("re-power") << 3 << "●" << "Helvetica" << 17 << int(QFont::Normal) << "#ff0000";
    QTest::newRow("hex") << 5 << "H" << "Tahoma" << 15 << 75 << "#bc00f3";
}

void tst_BatchTable::attributeSymbolsAreStyled()
{
    QFETCH(int, batchColumn);
    QFETCH(QString, symbol);
    QFETCH(QString, family);
    QFETCH(int, pointSize);
    QFETCH(int, weight);
    QFETCH(QString, colour);

    Editor e;
    // Batch columns lie one to the right of group columns: H in batch column 5 is searched for in
    // group column 4.
    const QString code = e.codeWithSymbol(batchColumn - 1, symbol);
    QVERIFY2(!code.isEmpty(), "the catalogue has no such parameter");
    e.trigger("newRow");
    e.batch()->item(0, Code)->setText(code);
    // The window is not shown here, so the slot is called by name instead of through typing.
    // Caller and editor share a thread, which makes the call direct, and the cells can be read on
    // the next line.
    QMetaObject::invokeMethod(&e.editor, "Csv_ValueChangedSlot", Q_ARG(int, 0), Q_ARG(int, 0));
    const QTableWidgetItem *cell = e.batch()->item(0, batchColumn);
    QCOMPARE(cell->text(), symbol);
    QCOMPARE(cell->font().family(), family);
    QCOMPARE(cell->font().pointSize(), pointSize);
    QCOMPARE(cell->font().weight(), weight);
    QCOMPARE(cell->font().hintingPreference(), QFont::PreferFullHinting);
    QCOMPARE(cell->foreground().color().name(), colour);
    // An empty attribute cell keeps the table's own font.
    const int other = batchColumn == 5 ? 4 : 5;
    if (e.batch()->item(0, other)->text().isEmpty())
        QCOMPARE(e.batch()->item(0, other)->font(), QFont());
}

void tst_BatchTable::onlyCodeAndValueOpenAnEditor()
{
    Editor e;
    QVERIFY(e.showBatch());
    e.trigger("newRow");
    struct Step {
        int column;
        bool opens;
    };
    // A double-click elsewhere switches editing off until a code or value double-click.
    const Step steps[] = {{Code, true}, {3, false}, {Real, false}, {Value, true}, {Description, false}, {Code, true}};
    for (const Step &step : steps) {
        e.doubleClick(0, step.column);
        QCOMPARE(e.editing(), step.opens);
        // Escape closes the editor without committing, leaving the row unchanged for the next
        // step.
        if (e.editing())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!e.editing(), 30000);
        // No key opens an editor.
        e.batch()->setCurrentCell(0, Value);
        QTest::keyClick(e.batch(), Qt::Key_F2);
        QVERIFY(!e.editing());
    }
}

// The value typed into a row is the one the batch write sends, and neither that edit
// nor a later tick of the check box refills the row from the catalogue.
void tst_BatchTable::editedValueIsKeptAndSent()
{
    Editor e;
    QVERIFY(e.showBatch());
    e.trigger("newRow");
    e.type(0, Code, "Pn-007");
    const QStringList filled = e.batchTexts(0);
    e.type(0, Value, "250");
    QCOMPARE(e.batch()->item(0, Value)->text(), QStringLiteral("250"));
    QStringList expected = filled;
    // batchTexts starts at batch column 1, so the value in column 6 is element 5 of the list.
    expected[Value - 1] = QStringLiteral("250");
    QCOMPARE(e.batchTexts(0), expected);

    e.doubleClick(0, 3); // arms the fill without an editor
    e.batch()->item(0, Code)->setCheckState(Qt::Unchecked);
    e.batch()->item(0, Code)->setCheckState(Qt::Checked);
    QCOMPARE(e.batchTexts(0), expected);

    QList<QByteArray> sent;
    // Connected before the write starts, because the first frame is checked as soon as the slot
    // returns.
    QObject::connect(&e.editor, &ParameterEditor::writeToSerialPort, [&](const QByteArray &frame) { sent.append(frame); });
    DialogRecorder boxes; // the drive is absent: the run ends with its time-out
    QMetaObject::invokeMethod(&e.editor, "writeCsvSlot");
    // Pn-007 is written at 0xE007, and 00fa is the typed 250 in hex. If nothing was sent, value(0)
    // yields an empty array and the comparison fails without an index error.
    QCOMPARE(sent.value(0), writeRequest(0xE007, QByteArray::fromHex("00fa")));
    // Waiting for the message lets the run end while the recorder and the list of frames still
    // exist.
    QTRY_VERIFY_WITH_TIMEOUT(!boxes.messages.isEmpty(), Bound);
}

void tst_BatchTable::deleteRemovesTheLastRow()
{
    Editor e;
    // Deleting from an empty table must leave it empty.
    e.trigger("deleteRow");
    QCOMPARE(e.batch()->rowCount(), 0);
    const QStringList codes{"Pn-001", "Pn-002", "Pn-003"};
    for (int r = 0; r < codes.size(); ++r) {
        e.trigger("newRow");
        e.batch()->item(r, Code)->setText(codes.at(r));
    }
    // The selection is on the first row, yet the last one has to go: Pn-001 and Pn-002 remain.
    e.batch()->selectRow(0);
    e.trigger("deleteRow");
    QCOMPARE(e.batch()->rowCount(), 2);
    QCOMPARE(e.batch()->item(0, Code)->text(), codes.at(0));
    QCOMPARE(e.batch()->item(1, Code)->text(), codes.at(1));
}

void tst_BatchTable::selectAndDeselectAllSetEveryBox()
{
    Editor e;
    QVERIFY(e.showBatch());
    e.trigger("newRow");
    e.trigger("newRow");
    // An unknown code gives the row a recognisable "F" content, which the final checks use to see
    // that ticking the boxes left it alone.
    e.type(1, Code, "Pn-C00");
    QCOMPARE(e.batch()->item(1, Hex)->text(), QStringLiteral("F"));
    e.trigger("deselectAll");
    for (int r = 0; r < 2; ++r)
        QCOMPARE(e.batch()->item(r, Code)->checkState(), Qt::Unchecked);
    e.trigger("selectAll");
    for (int r = 0; r < 2; ++r)
        QCOMPARE(e.batch()->item(r, Code)->checkState(), Qt::Checked);
    // Only the boxes change.
    QCOMPARE(e.batch()->item(1, Code)->text(), QStringLiteral("Pn-C00"));
    QCOMPARE(e.batch()->item(1, Hex)->text(), QStringLiteral("F"));
}

void tst_BatchTable::editActionShowsTheBatchWindow()
{
    Editor e;
    QVERIFY(!e.batchWindow()->isVisible());
    e.trigger("edit parameter");
    QVERIFY(e.batchWindow()->isVisible());
    // Confirms that it opens as a window of its own and is not embedded in the editor.
    QVERIFY(e.batchWindow()->isWindow());
}

// Supplies main with an application object, which the widgets need. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_BatchTable)
#include "tst_batchtable.moc"
