/*
 * Checks the lookup functions behind the rigidity grades: the gains of a grade, the height of its
 * bar and the colour of its band. Valid grades run from 0 to 31, and the tests also ask for grades
 * just outside to pin down what comes back there. The functions are called directly, with no
 * window or drive.
 */
#include "rigiditygrades.h"

#include <QtTest>

class tst_RigidityGrades : public QObject
{
    Q_OBJECT

private slots:
    void gradeRowHoldsItsFourGains_data();
    void gradeRowHoldsItsFourGains();
    void barsRiseWithTheGrade();
    void bandColoursChangeAtTheirEdges_data();
    void bandColoursChangeAtTheirEdges();
};

void tst_RigidityGrades::gradeRowHoldsItsFourGains_data()
{
    QTest::addColumn<int>("grade");
    QTest::addColumn<QStringList>("row");
    QTest::newRow("0") << 0 << QStringList{"2.0", "1.5", "370.0", "15.00"};
    QTest::newRow("12") << 12 << QStringList{"39.0", "22.0", "25.0", "1.03"};
    QTest::newRow("25") << 25 << QStringList{"500.0", "280.0", "3.5", "0.08"};
    QTest::newRow("31") << 31 << QStringList{"900.0", "500.0", "2.0", "0.05"};
    // Grades on either side of the table give an empty list, so a caller can tell them from a real
    // row of four gains.
    QTest::newRow("below the table") << -1 << QStringList();
    QTest::newRow("above the table") << 32 << QStringList();
}

void tst_RigidityGrades::gradeRowHoldsItsFourGains()
{
    QFETCH(int, grade);
    QFETCH(QStringList, row);
    QCOMPARE(rigidityGradeRow(grade), row);
}

// Only the two ends have fixed heights. They lie 1023 apart over 31 steps, 33 on average, but in
// between each bar just has to be taller than the one before.
void tst_RigidityGrades::barsRiseWithTheGrade()
{
    QCOMPARE(rigidityBarHeight(0), 10);
    QCOMPARE(rigidityBarHeight(31), 1033);
    for (int grade = 1; grade < RigidityGradeCount; ++grade) {
        QVERIFY(rigidityBarHeight(grade) > rigidityBarHeight(grade - 1));
        QCOMPARE(rigidityGradeRow(grade).size(), 4);
    }
}

// Each row names the last grade of a band, and its next colour is the following row's colour, so
// the bands join without gaps. Grades 14 and 17, for example, must share one colour. After 31
// comes grade 32, which has no band and gets grey.
void tst_RigidityGrades::bandColoursChangeAtTheirEdges_data()
{
    QTest::addColumn<int>("lastOfBand");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QColor>("nextColour");
    QTest::newRow("3 | 4") << 3 << QColor(200, 248, 200) << QColor(165, 203, 82);
    QTest::newRow("9 | 10") << 9 << QColor(165, 203, 82) << QColor(23, 211, 23);
    QTest::newRow("13 | 14") << 13 << QColor(23, 211, 23) << QColor(83, 154, 115);
    QTest::newRow("17 | 18") << 17 << QColor(83, 154, 115) << QColor(0, 136, 45);
    QTest::newRow("21 | 22") << 21 << QColor(0, 136, 45) << QColor(255, 174, 34);
    QTest::newRow("25 | 26") << 25 << QColor(255, 174, 34) << QColor(255, 106, 6);
    QTest::newRow("28 | 29") << 28 << QColor(255, 106, 6) << QColor(255, 11, 43);
    QTest::newRow("31 | none") << 31 << QColor(255, 11, 43) << QColor(160, 160, 164);
}

void tst_RigidityGrades::bandColoursChangeAtTheirEdges()
{
    QFETCH(int, lastOfBand);
    QFETCH(QColor, colour);
    QFETCH(QColor, nextColour);
    QCOMPARE(rigidityBarColour(lastOfBand), colour);
    QCOMPARE(rigidityBarColour(lastOfBand + 1), nextColour);
    QCOMPARE(rigidityBarColour(lastOfBand).alpha(), 255);
}

// No application object is created, so code tested here must not need widgets or an event loop.
QTEST_APPLESS_MAIN(tst_RigidityGrades)
#include "tst_rigiditygrades.moc"
