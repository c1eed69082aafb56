/*
 * Checks the table of input fields through its index: which texts a field accepts, how an accepted
 * text is rewritten, and what title and warning belong to it. The first test runs a text through
 * checkGainField and looks at the verdict before the rewritten text. The second reads the table
 * entry itself with gainField. The two share the index, 0 to 23 in these rows, so a reordered
 * table shows up in both.
 */
#include "gaintuningfields.h"

#include <QtTest>

// Needed for the GainFieldId column, since the cells are stored in QVariant.
Q_DECLARE_METATYPE(GainFieldId)

class tst_GainTuningFields : public QObject
{
    Q_OBJECT

private slots:
    void fieldIsCheckedAgainstItsRange_data();
    void fieldIsCheckedAgainstItsRange();
    void fieldNamesItsRangeInItsWarning_data();
    void fieldNamesItsRangeInItsWarning();
};

// An accepted text comes back in the field's own format: whole numbers are cut, not rounded
// ("150.7" becomes "150"), and the others are filled up to their decimals ("45" becomes "45.0",
// "0.5" becomes "0.50"). The rewritten cell of a refused row is not compared.
void tst_GainTuningFields::fieldIsCheckedAgainstItsRange_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("rewritten");

    QTest::newRow("table row, truncated") << 0 << "150.7" << true << "150";
    QTest::newRow("table row, lower bound") << 0 << "100" << true << "100";
    QTest::newRow("table row, below") << 0 << "99.9" << false << QString();
    QTest::newRow("table row, upper bound") << 3 << "5000" << true << "5000";
    QTest::newRow("table row, above") << 3 << "5001" << false << QString();
    QTest::newRow("one decimal, upper bound") << 5 << "900" << true << "900.0";
    QTest::newRow("one decimal") << 5 << "45" << true << "45.0";
    QTest::newRow("one decimal, below") << 5 << "0.05" << false << QString();
    QTest::newRow("one decimal, above") << 6 << "1000.01" << false << QString();
    QTest::newRow("two decimals, lower bound") << 8 << "0" << true << "0.00";
    QTest::newRow("two decimals") << 10 << "0.5" << true << "0.50";
    // A failed number conversion in Qt yields 0, which lies inside this field's range. The failure
    // itself has to refuse the text, or an empty input would pass as 0.00.
    QTest::newRow("empty where 0 fits") << 8 << "" << false << QString();
    QTest::newRow("not a number where 0 fits") << 9 << "abc" << false << QString();
    QTest::newRow("not a number where 0 does not fit") << 4 << "abc" << false << QString();
    QTest::newRow("infinity is no number") << 2 << "inf" << false << QString();
    QTest::newRow("NaN is no number") << 13 << "nan" << false << QString();
    QTest::newRow("hexadecimal is no number") << 13 << "0x10" << false << QString();
    QTest::newRow("a sign alone") << 9 << "-" << false << QString();
    QTest::newRow("exponent out of range") << 12 << "1e9" << false << QString();
    // Exponents are read as numbers and written out in full, so "1e3" becomes "1000". The row
    // before is refused for its size, not for its notation.
    QTest::newRow("exponent in range") << 12 << "1e3" << true << "1000";
    QTest::newRow("blanks around a number") << 13 << " 7 " << true << "7";
    QTest::newRow("zero where 0 fits") << 9 << "0" << true << "0.0";
    QTest::newRow("empty table cell") << 2 << "" << false << QString();
    QTest::newRow("empty calculated ratio") << 23 << "" << false << QString();
    QTest::newRow("width grade, lower bound") << 12 << "1" << true << "1";
    QTest::newRow("width grade, above") << 21 << "4097" << false << QString();
    QTest::newRow("depth grade, above") << 13 << "41" << false << QString();
    QTest::newRow("frequency, below") << 17 << "10" << false << QString();
    // This field keeps the text as typed, with no fixed number of decimals.
    QTest::newRow("calculated ratio kept as it is") << 23 << "12.34" << true << "12.34";
    QTest::newRow("calculated ratio of 0") << 23 << "0" << false << QString();
    // The upper bound is 120.0, so the value is compared before any rounding to one decimal, which
    // would have let 120.01 through.
    QTest::newRow("calculated ratio above") << 23 << "120.01" << false << QString();
    // An index outside the table has no range to check against: the text is accepted and handed
    // back unchanged, number or not.
    QTest::newRow("index below the fields") << -1 << "x" << true << "x";
    QTest::newRow("index above the fields") << 24 << "x" << true << "x";
}

void tst_GainTuningFields::fieldIsCheckedAgainstItsRange()
{
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(QString, rewritten);
    const ValueCheck check = checkGainField(index, text);
    QCOMPARE(!check.refused(), accepted);
    // Just an accepted text has a rewritten form to compare.
    if (accepted)
        QCOMPARE(check.text, rewritten);
}

// Titles and warnings are compared character by character as they are spelled here, so a change of
// wording in the table has to be made in these rows too.
void tst_GainTuningFields::fieldNamesItsRangeInItsWarning_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<GainFieldId>("input");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("warning");

    QTest::newRow("maximum speed") << 0 << GainFieldId::IdentificationRow0 << "Maxinum speed"
                                   << "Input value execteeds the range!\nRange: 100 ~ 1000";
    QTest::newRow("torque filter") << 8 << GainFieldId::SetTorqueFilterTime << "Time Constant of Torque Instruction Filtering"
                                   << "Input value execteeds the range!\nRange: 0.00 ~ 30.00";
    QTest::newRow("notch 4 width") << 21 << GainFieldId::SetNotch4WidthGrade << "Notch-filter4 Width Grade"
                                   << "Input value execteeds the range!\nRange: 1 ~ 4096";
    QTest::newRow("calculated") << 23 << GainFieldId::CalculatedRatio << "Calculated"
                                << "Input value execteeds the range!\nRange: 1.0 ~ 120.0";
}

void tst_GainTuningFields::fieldNamesItsRangeInItsWarning()
{
    QFETCH(int, index);
    QFETCH(GainFieldId, input);
    QFETCH(QString, title);
    QFETCH(QString, warning);
    const GainField &field = gainField(index);
    // Ties the index to the input it stands for, so that a check cannot run against one field
    // while its message points to another.
    QCOMPARE(field.input, input);
    QCOMPARE(QString::fromLatin1(field.title), title);
    QCOMPARE(QString::fromLatin1(field.warning), warning);
}

QTEST_APPLESS_MAIN(tst_GainTuningFields)
#include "tst_gaintuningfields.moc"
