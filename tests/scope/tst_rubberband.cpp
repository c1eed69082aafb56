/*
 * Checks the rubber band that marks a zoom area on a plot. A drag is played as start, then a moved
 * bottom right corner, then finish; the cases cover where it may begin, the outline it draws and
 * the smallest size that zooms. Each test builds its own RubberBand, so none depends on another.
 */
#include "rubberband.h"

#include <QtTest>

class tst_RubberBand : public QObject
{
    Q_OBJECT

private slots:
    void startsOnlyInsideThePlot_data();
    void startsOnlyInsideThePlot();
    void edgesAreOnePixelRowsAndColumnsOfTheNormalisedBand();
    void zoomsFromFourPixelsEachWay_data();
    void zoomsFromFourPixelsEachWay();
};

void tst_RubberBand::startsOnlyInsideThePlot_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("started");

    QTest::newRow("inside") << QPoint(200, 150) << true;
    QTest::newRow("top left corner") << QPoint(50, 50) << true;
    QTest::newRow("bottom right corner") << QPoint(349, 249) << true;
    QTest::newRow("left of the plot") << QPoint(49, 150) << false;
    QTest::newRow("below the plot") << QPoint(200, 250) << false;
}

void tst_RubberBand::startsOnlyInsideThePlot()
{
    QFETCH(QPoint, at);
    QFETCH(bool, started);

    RubberBand band;
    band.rect = QRect(1, 2, 3, 4);
    // A QRect built from two points includes both, so y 249 is still inside and y 250 is not.
    QCOMPARE(band.start(at, QRect(QPoint(50, 50), QPoint(349, 249))), started);
    QCOMPARE(band.shown, started);
    // A refused start must leave the previous rectangle untouched.
    QCOMPARE(band.rect, started ? QRect(at, at) : QRect(1, 2, 3, 4));
}

void tst_RubberBand::edgesAreOnePixelRowsAndColumnsOfTheNormalisedBand()
{
    RubberBand band;
    band.rect = QRect(QPoint(100, 80), QPoint(60, 40));
    // Both end pixels count, so 60 to 100 is 41 columns, although the corners were given in
    // reverse.
    QCOMPARE(band.edges(), (QVector<QRect>{QRect(60, 40, 41, 1), QRect(60, 40, 1, 41), QRect(60, 80, 41, 1),
                                           QRect(100, 40, 1, 41)}));
}

void tst_RubberBand::zoomsFromFourPixelsEachWay_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<bool>("zooms");

    QTest::newRow("click") << QPoint(100, 100) << QPoint(100, 100) << false;
    // Pixels count inclusively: 100 to 103 is four, 100 to 102 only three.
    QTest::newRow("four by four") << QPoint(100, 100) << QPoint(103, 103) << true;
    QTest::newRow("three wide") << QPoint(100, 100) << QPoint(102, 150) << false;
    QTest::newRow("three high") << QPoint(100, 100) << QPoint(150, 102) << false;
    QTest::newRow("drawn up and left") << QPoint(150, 150) << QPoint(100, 100) << true;
}

void tst_RubberBand::zoomsFromFourPixelsEachWay()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(bool, zooms);

    RubberBand band;
    QVERIFY(band.start(from, QRect(0, 0, 400, 300)));
    band.rect.setBottomRight(to);
    QCOMPARE(band.finish(), zooms);
    QVERIFY(!band.shown);
}

QTEST_APPLESS_MAIN(tst_RubberBand)
#include "tst_rubberband.moc"
