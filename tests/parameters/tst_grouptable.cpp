// The group table's rules on plain texts: which rows may be written and which texts
// are numbers, each case as the setting dialog, the runs and the files need it.
#include "grouptable.h"

#include <QtTest>

// Checks the fixed column numbers, the look of the marks, and the rules that decide from plain
// texts whether a row may be written or a text counts as a number. Each function ending in _data
// fills a table of named cases, and QtTest runs the test of the same name once per case, which
// fetches its columns by name. Column names and types must therefore agree in both. The three
// number rules differ on purpose in strictness, so the same text can pass one and fail another. No
// state passes between tests.
class tst_GroupTable : public QObject
{
    Q_OBJECT

private slots:
    void batchColumnsFollowTheGroupColumns();
    void marks_data();
    void marks();
    void rowsThatMayBeWritten();
    void typedHexText_data();
    void typedHexText();
    void typedDecimalText_data();
    void typedDecimalText();
    void writtenValueText_data();
    void writtenValueText();
    void storedValueText_data();
    void storedValueText();
};

void tst_GroupTable::batchColumnsFollowTheGroupColumns()
{
    // The batch puts the code in column 0, which moves the eleven group columns to 1 to 11: Value
    // goes from 5 to 6. Real follows at 12, giving 13 columns. Code that uses plain indexes
    // depends on these numbers.
    QCOMPARE(int(GroupTable::ColumnCount), 11);
    QCOMPARE(int(GroupTable::Value), 5);
    QCOMPARE(int(BatchColumn::ReadOnly), 1);
    QCOMPARE(int(BatchColumn::Hex), 5);
    QCOMPARE(int(BatchColumn::Value), 6);
    QCOMPARE(int(BatchColumn::Description), 11);
    QCOMPARE(int(BatchColumn::Real), 12);
    QCOMPARE(int(BatchColumn::Count), 13);
}

void tst_GroupTable::marks_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pointSize");

    QTest::newRow("read-only") << 0 << "★" << "#008080" << "Helvetica" << 17;
    QTest::newRow("servo off") << 1 << "■" << "#0000ff" << "Helvetica" << 17;
    QTest::newRow("re-power") << 2 << "●" << "#ff0000" << "Helvetica" << 17;
    QTest::newRow("volatile") << 3 << "▲" << "#000000" << "Helvetica" << 17;
    // The only mark that is a letter, with its own font family and a smaller size.
    QTest::newRow("hexadecimal") << 4 << "H" << "#bc00f3" << "Tahoma" << 15;
    // Stands for a column without a mark: the empty text makes the test skip the colour, family
    // and size given here.
    QTest::newRow("value") << 5 << "" << "" << "Helvetica" << 17;
}

void tst_GroupTable::marks()
{
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, colour);
    QFETCH(QString, family);
    QFETCH(int, pointSize);

    QCOMPARE(GroupTable::markText(column), text);
    // A column is a mark column exactly when it has a mark text, so the two functions must change
    // together.
    QCOMPARE(GroupTable::isMarkColumn(column), !text.isEmpty());
    // The legend check after this block runs for the unmarked column too, which must also give 18
    // points.
    if (!text.isEmpty()) {
        QCOMPARE(GroupTable::markColour(column).name(), colour);
        // QColor::name() gives lower-case digits, so the style sheet is lowered to leave its own
        // letter case open.
        QCOMPARE(GroupTable::markStyleSheet(column).toLower(), QStringLiteral("color:") + colour);
        QCOMPARE(GroupTable::markFont(column).family(), family);
        QCOMPARE(GroupTable::markFont(column).pointSize(), pointSize);
    }
    // The legend's symbols are a size larger; its "H" is not.
    QCOMPARE(GroupTable::markFont(column, GroupTable::LegendMarkPointSize).pointSize(), text == "H" ? 15 : 18);
}

void tst_GroupTable::rowsThatMayBeWritten()
{
    const QString reserved = QStringLiteral("保留");
    QVERIFY(GroupTable::contextMenuWritesRow(QString()));
    QVERIFY(!GroupTable::contextMenuWritesRow(QStringLiteral("★")));

    // The texts lie in batch column order, with the code first: 1 is the read-only cell, 6 the
    // value and 11 the name.
    const QStringList plain{"Pn-007", "", "■", "", "", "", "100", "rpm", "0", "6000", "100", "Speed"};
    QStringList readOnly = plain;
    readOnly[1] = QStringLiteral("★");
    QStringList namedReserved = plain;
    namedReserved[11] = reserved;
    // A star outside the read-only cell is what tells the two dialog rules apart.
    QStringList starAsValue = plain;
    starAsValue[6] = QStringLiteral("★");
    QVERIFY(GroupTable::dialogEditsRow(plain, reserved));
    QVERIFY(GroupTable::dialogWritesRow(plain, reserved));
    QVERIFY(!GroupTable::dialogEditsRow(readOnly, reserved));
    QVERIFY(!GroupTable::dialogWritesRow(readOnly, reserved));
    QVERIFY(!GroupTable::dialogEditsRow(namedReserved, reserved));
    QVERIFY(!GroupTable::dialogWritesRow(namedReserved, reserved));
    // The buttons look at the read-only cell alone; the value field at every text.
    QVERIFY(!GroupTable::dialogEditsRow(starAsValue, reserved));
    QVERIFY(GroupTable::dialogWritesRow(starAsValue, reserved));

    // Runs pass just the read-only cell and the name instead of the whole row.
    QVERIFY(GroupTable::runWritesRow(QString(), QStringLiteral("Speed"), reserved));
    QVERIFY(!GroupTable::runWritesRow(QStringLiteral("★"), QStringLiteral("Speed"), reserved));
    QVERIFY(!GroupTable::runWritesRow(QString(), reserved, reserved));
    // Only the text passed as reserved counts; the English word is an ordinary name when the
    // reserved text is another.
    QVERIFY(GroupTable::runWritesRow(QString(), QStringLiteral("Reserved"), reserved));
}

void tst_GroupTable::typedHexText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("taken");
    // Accepted without digits, since a text still being typed passes through this state; the rule
    // for written values refuses it.
    QTest::newRow("0x alone") << "0x" << true;
    QTest::newRow("one digit") << "0x1" << true;
    QTest::newRow("four digits, mixed case") << "0x0A3f" << true;
    QTest::newRow("capital X") << "0X12" << true;
    QTest::newRow("no prefix") << "12" << false;
    // Four digits are the limit while typing, against eight for a written value.
    QTest::newRow("five digits") << "0x12345" << false;
    QTest::newRow("not a digit") << "0x1G" << false;
    // The whole text must match; blanks are not trimmed.
    QTest::newRow("blank after") << "0x12 " << false;
}

void tst_GroupTable::typedHexText()
{
    QFETCH(QString, text);
    QFETCH(bool, taken);
    QCOMPARE(GroupTable::isTypedHexText(text), taken);
}

void tst_GroupTable::typedDecimalText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("min");
    QTest::addColumn<QString>("max");
    QTest::addColumn<bool>("taken");
    // 150 is above the maximum of 100 and still taken: this rule looks at the form of the number,
    // not at its range. The same goes for -5 below.
    QTest::newRow("whole") << "150" << "0" << "100" << true;
    QTest::newRow("signed") << "-5" << "0" << "100" << true;
    // Minimum and maximum count here only through their decimals. With "0" and "100" there are
    // none, so even 5.0 is refused.
    QTest::newRow("a point where none is allowed") << "5.0" << "0" << "100" << false;
    QTest::newRow("trailing point") << "5." << "0" << "100" << false;
    QTest::newRow("exponent") << "1e3" << "0" << "100" << false;
    QTest::newRow("empty") << "" << "0" << "100" << false;
    QTest::newRow("one decimal allowed") << "5.2" << "0.0" << "100.0" << true;
    QTest::newRow("two decimals, one allowed") << "5.25" << "0.0" << "100.0" << false;
    // The minimum's two decimals win over the maximum's one, so 5.25 passes.
    QTest::newRow("the minimum decides") << "5.25" << "0.00" << "100.0" << true;
    // The maximum is asked only because "0" has no decimals; its two then allow 5.25.
    QTest::newRow("the maximum when the minimum has none") << "5.25" << "0" << "100.00" << true;
    QTest::newRow("plus sign") << "+5" << "0.0" << "100.0" << true;
}

void tst_GroupTable::typedDecimalText()
{
    QFETCH(QString, text);
    QFETCH(QString, min);
    QFETCH(QString, max);
    QFETCH(bool, taken);
    QCOMPARE(GroupTable::isTypedDecimalText(text, min, max), taken);
}

void tst_GroupTable::writtenValueText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hexadecimal");
    QTest::addColumn<bool>("taken");
    QTest::newRow("eight hex digits") << "0x12345678" << true << true;
    QTest::newRow("nine hex digits") << "0x123456789" << true << false;
    // Unlike the typing rule, a value to be written needs at least one digit after the prefix.
    QTest::newRow("prefix alone") << "0x" << true << false;
    QTest::newRow("capital X") << "0X0012" << true << true;
    // The flag selects the form: with it set, 12 is refused for its missing prefix, although it
    // would be a fine decimal.
    QTest::newRow("decimal text of a hex parameter") << "12" << true << false;
    QTest::newRow("decimal with decimals") << "-12.75" << false << true;
    QTest::newRow("decimal, trailing point") << "12." << false << false;
    QTest::newRow("letters") << "abc" << false << false;
    // An empty text can't be written, yet it may be stored, as the next rule shows.
    QTest::newRow("empty") << "" << false << false;
}

void tst_GroupTable::writtenValueText()
{
    QFETCH(QString, text);
    QFETCH(bool, hexadecimal);
    QFETCH(bool, taken);
    QCOMPARE(GroupTable::isWrittenValueText(text, hexadecimal), taken);
}

// The most lenient of the number rules. It gets no hex flag and no limits, so the text alone must
// show whether it is hexadecimal or decimal.
void tst_GroupTable::storedValueText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("taken");
    QTest::newRow("empty, as reserved rows") << "" << true;
    QTest::newRow("whole") << "12" << true;
    // Refused by both the typing and the writing rule, but accepted when stored.
    QTest::newRow("trailing point") << "12." << true;
    QTest::newRow("leading point") << ".5" << true;
    QTest::newRow("signed decimal") << "-1.25" << true;
    // Nine digits, one more than a written value may have.
    QTest::newRow("hex, many digits") << "0x0012ABCD9" << true;
    QTest::newRow("blanks around") << " 7 " << true;
    QTest::newRow("word") << "one" << false;
    QTest::newRow("hex without digits") << "0x" << false;
}

void tst_GroupTable::storedValueText()
{
    QFETCH(QString, text);
    QFETCH(bool, taken);
    QCOMPARE(GroupTable::isStoredValueText(text), taken);
}

// No application object is made, which suits tests on texts, colours and font settings; a test
// that creates a widget would need QTEST_MAIN.
QTEST_APPLESS_MAIN(tst_GroupTable)
#include "tst_grouptable.moc"
