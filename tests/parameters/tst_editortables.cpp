// The editor's tables as plain values and back, on bare tables without the editor window,
// and the progress steps of its runs.
#include "editortables.h"
#include "grouptable.h"
#include "runprogress.h"

#include <QTableWidget>
#include <QtTest>

#include <memory>

namespace {

// The calls under test get this text as an argument, so a row counts as reserved here when its
// name cell holds exactly this word.
const QString Reserved = QStringLiteral("Reserved");

// A group table of rows given as [code, read-only mark, hex flag, value, unit, min, max, name].
std::unique_ptr<QTableWidget> groupTable(const QList<QStringList> &rows)
{
    // The caller owns the table and the table owns its items, so the items made with new need no
    // delete.
    auto table = std::make_unique<QTableWidget>(rows.size(), GroupTable::ColumnCount);
    for (int row = 0; row < rows.size(); ++row) {
        const QStringList &texts = rows.at(row);
        // The code sits in the row header and not in a cell, which is why the loop below reads
        // from i + 1. A short row such as {"Pn-100", "", "", "3"} still gets all seven cells,
        // because value() gives an empty text past the end of the list.
        table->setVerticalHeaderItem(row, new QTableWidgetItem(texts.value(0)));
        const int columns[] = {GroupTable::ReadOnly, GroupTable::Hex, GroupTable::Value, GroupTable::Unit,
                               GroupTable::Min,      GroupTable::Max, GroupTable::Name};
        for (int i = 0; i < 7; ++i)
            table->setItem(row, columns[i], new QTableWidgetItem(texts.value(i + 1)));
    }
    return table;
}

// A batch row: checked or not, then [code, read-only mark, hex flag, value, unit, min, max, name].
void addBatchRow(QTableWidget *batch, bool checked, const QStringList &texts)
{
    // Read before the insert, the row count is the index of the new last row.
    const int row = batch->rowCount();
    batch->insertRow(row);
    // In a batch the code has a cell of its own, which also carries the check box. The Real column
    // gets no item here.
    auto *code = new QTableWidgetItem(texts.value(0));
    code->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    batch->setItem(row, BatchColumn::Code, code);
    // The order must match the texts, and the 7 in the loop must match the length of this list.
    const int columns[] = {BatchColumn::ReadOnly, BatchColumn::Hex, BatchColumn::Value, BatchColumn::Unit,
                           BatchColumn::Min,      BatchColumn::Max, BatchColumn::Description};
    for (int i = 0; i < 7; ++i)
        batch->setItem(row, columns[i], new QTableWidgetItem(texts.value(i + 1)));
}

} // namespace

// Each test builds its own tables and shares nothing with the others, so the tests may run in any
// order. The table tests feed cell texts in, call EditorTables and compare either the lists it
// returns or the cells it changed. Only the progress test takes its cases from a data function.
class tst_EditorTables : public QObject
{
    Q_OBJECT

private slots:
    void scpValuesGoBackToTheirRows();
    void pageWriteSkipsReadOnlyAndReservedRows();
    void batchWriteTakesCheckedRowsAndKnowsTheirCodes();
    void batchValueIsShownAsItsRowReadsIt();
    void progressMovesOnWholePercents_data();
    void progressMovesOnWholePercents();
};

// Takes the values out of two tables, checks the shape that values must have to fit them, and then
// puts other values of that shape back.
void tst_EditorTables::scpValuesGoBackToTheirRows()
{
    auto first = groupTable({{"Pn-000", "", "H", "0x0012"}, {"Pn-001", "", "", "7"}});
    auto second = groupTable({{"Pn-100", "", "", "3"}});
    // The list holds plain pointers, so both tables must outlive it.
    const EditorTables::Tables tables{first.get(), second.get()};

    const QList<ParameterFiles::ScpGroup> groups = EditorTables::scpGroups(tables);
    QCOMPARE(groups.size(), 2);
    QCOMPARE(groups.at(0).firstCode, QStringLiteral("Pn-000"));
    QCOMPARE(groups.at(0).values, (QStringList{"0x0012", "7"}));
    QVector<int> rowCounts;
    QStringList firstCodes;
    EditorTables::scpShape(tables, &rowCounts, &firstCodes);
    // One entry per table, in the order of the list: 2 rows starting at Pn-000, then 1 row
    // starting at Pn-100.
    QCOMPARE(rowCounts, (QVector<int>{2, 1}));
    QCOMPARE(firstCodes, (QStringList{"Pn-000", "Pn-100"}));

    // A row without a Value cell gets one; the others keep their items.
    QTableWidgetItem *kept = first->item(0, GroupTable::Value);
    // takeItem hands the item over to the caller, so it has to be deleted here; the cell is then
    // null, not just empty.
    delete second->takeItem(0, GroupTable::Value);
    EditorTables::showScpValues(tables, {{"0x0034", "8"}, {"4"}});
    // Compares the pointers: the old item must be changed in place, not replaced by a new one with
    // the same text.
    QCOMPARE(first->item(0, GroupTable::Value), kept);
    QCOMPARE(kept->text(), QStringLiteral("0x0034"));
    QCOMPARE(first->item(1, GroupTable::Value)->text(), QStringLiteral("8"));
    QCOMPARE(second->item(0, GroupTable::Value)->text(), QStringLiteral("4"));
}

void tst_EditorTables::pageWriteSkipsReadOnlyAndReservedRows()
{
    auto table = groupTable({{"Pn-000", "", "", "1", "ms", "0", "10", "first"},
                             {"Pn-001", GroupTable::markText(GroupTable::ReadOnly), "", "2", "", "", "", "read-only"},
                             {"Pn-002", "", "", "", "", "", "", Reserved},
                             {"Pn-003", "", "H", "0x0001", "", "0x0000", "0x0199", "last"}});
    const QList<ParameterValueList> writes = EditorTables::pageWrites({table.get()}, Reserved);
    // A write holds code, hex flag, value, unit, minimum and maximum; the read-only mark and the
    // name only decide whether the row is taken.
    QCOMPARE(writes, (QList<ParameterValueList>{{"Pn-000", "", "1", "ms", "0", "10"},
                                                {"Pn-003", "H", "0x0001", "", "0x0000", "0x0199"}}));
    QVERIFY(EditorTables::isWritableCode({table.get()}, "Pn-000", Reserved));
    QVERIFY(!EditorTables::isWritableCode({table.get()}, "Pn-001", Reserved));
    QVERIFY(!EditorTables::isWritableCode({table.get()}, "Pn-002", Reserved));
    // A code found in none of the tables is not writable either.
    QVERIFY(!EditorTables::isWritableCode({table.get()}, "Pn-009", Reserved));
}

void tst_EditorTables::batchWriteTakesCheckedRowsAndKnowsTheirCodes()
{
    // The value here is 0 and in the batch 250, so the comparison below shows that the batch's own
    // text is written.
    auto group = groupTable({{"Pn-007", "", "", "0", "rpm", "0", "6000", "speed"}});
    QTableWidget batch(0, BatchColumn::Count);
    addBatchRow(&batch, true, {"Pn-007", "", "", "250", "rpm", "0", "6000", "speed"});
    addBatchRow(&batch, false, {"Pn-007", "", "", "300", "rpm", "0", "6000", "speed"});
    addBatchRow(&batch, true, {"Pn-C00", "", "", "5", "", "", "", "typed"});
    addBatchRow(&batch, true, {"Pn-001", GroupTable::markText(GroupTable::ReadOnly), "", "5", "", "", "", "ro"});
    addBatchRow(&batch, true, {"Pn-002", "", "", "5", "", "", "", Reserved});

    const QList<EditorTables::BatchWrite> writes = EditorTables::batchWrites(&batch, {group.get()}, Reserved);
    // Of five rows, the unchecked, the read-only and the reserved one drop out.
    QCOMPARE(writes.size(), 2);
    QCOMPARE(writes.at(0).list, (ParameterValueList{"Pn-007", "", "250", "rpm", "0", "6000"}));
    QVERIFY(writes.at(0).knownWritable);
    QCOMPARE(writes.at(1).list.value(ParameterValueField::Code), QStringLiteral("Pn-C00"));
    // A checked code that no group table has is still written, but marked as not known.
    QVERIFY(!writes.at(1).knownWritable);
    // The codes come from every row, whatever its check box, mark or name, with duplicates kept.
    QCOMPARE(EditorTables::batchCodes(&batch), (QStringList{"Pn-007", "Pn-007", "Pn-C00", "Pn-001", "Pn-002"}));
}

void tst_EditorTables::batchValueIsShownAsItsRowReadsIt()
{
    QTableWidget batch(0, BatchColumn::Count);
    addBatchRow(&batch, true, {"Pn-211", "", "H", "0x0012"});
    addBatchRow(&batch, true, {"Pn-B06", "", "", "12.5", "0.1rpm", "-6000.0", "6000.0"});
    EditorTables::showBatchValue(&batch, 0, QStringLiteral("00ab"));
    // 0x7d is 125, shown with the one decimal of this row as 12.5.
    EditorTables::showBatchValue(&batch, 1, QStringLiteral("0000007d"));
    // Only rows 0 and 1 exist, so this call must do nothing; the row count at the end confirms
    // that no row was added.
    EditorTables::showBatchValue(&batch, 2, QStringLiteral("0001")); // a row deleted meanwhile
    QCOMPARE(batch.item(0, BatchColumn::Real)->text(), QStringLiteral("0x00AB"));
    QCOMPARE(batch.item(1, BatchColumn::Real)->text(), QStringLiteral("12.5"));
    QCOMPARE(batch.item(1, BatchColumn::Real)->textAlignment(), int(Qt::AlignCenter));
    QCOMPARE(batch.rowCount(), 2);
}

void tst_EditorTables::progressMovesOnWholePercents_data()
{
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("next");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<bool>("changes");

    // Steps 1010 and 1050 of 10001 both lie between 10 and 11 percent, while 1101 is just past 11.
    // With a maximum of 11 each step is about 9 percent, so it always shows.
    QTest::newRow("same percent of many") << 1010 << 1050 << 10001 << false;
    QTest::newRow("next percent of many") << 1010 << 1101 << 10001 << true;
    QTest::newRow("every step of few") << 1 << 2 << 11 << true;
    // With a maximum of 0 there is no percentage to divide out; the answer then depends on whether
    // the step itself differs.
    QTest::newRow("empty range") << 0 << 0 << 0 << false;
    QTest::newRow("empty range, a step") << 0 << 1 << 0 << true;
}

void tst_EditorTables::progressMovesOnWholePercents()
{
    QFETCH(int, shown);
    QFETCH(int, next);
    QFETCH(int, maximum);
    QFETCH(bool, changes);
    QCOMPARE(RunProgress::changesPercent(shown, next, 0, maximum), changes);
}

// A QTableWidget can't be made without an application object, which this main creates first.
QTEST_MAIN(tst_EditorTables)
#include "tst_editortables.moc"
