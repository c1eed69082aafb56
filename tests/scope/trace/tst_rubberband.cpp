/*
 * Checks the rectangle dragged out over a plot to choose a zoom: where a drag may begin, which
 * pixel strips outline it, when a finished drag zooms and what gets painted. The starting point
 * stays the rectangle's top left and the moving point its bottom right, so a drag up or left gives
 * a negative size that the band has to normalise. Each test builds its own band, and the functions
 * ending in _data supply the rows that QFETCH reads.
 */
#include "rubberband.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

class tst_RubberBand : public QObject
{
    Q_OBJECT

private slots:
    void startsOnlyInsideThePlot_data();
    void startsOnlyInsideThePlot();
    void edgesAreOnePixelRowsAndColumnsOfTheNormalisedBand();
    void stretchingRepaintsTheOldAndTheNewEdges();
    void zoomsFromFourPixelsEachWay_data();
    void zoomsFromFourPixelsEachWay();
    void shownBandIsPaintedOnePixelIn_data();
    void shownBandIsPaintedOnePixelIn();
};

void tst_RubberBand::startsOnlyInsideThePlot_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("started");

    QTest::newRow("inside") << QPoint(200, 150) << true;
    QTest::newRow("top left corner") << QPoint(50, 50) << true;
    // A QRect built from two points includes both, so this is the last pixel inside; x = 49 and y
    // = 250 are the first ones out.
    QTest::newRow("bottom right corner") << QPoint(349, 249) << true;
    QTest::newRow("left of the plot") << QPoint(49, 150) << false;
    QTest::newRow("below the plot") << QPoint(200, 250) << false;
}

void tst_RubberBand::startsOnlyInsideThePlot()
{
    QFETCH(QPoint, at);
    QFETCH(bool, started);

    RubberBand band;
    // A recognisable rectangle shows that a refused start leaves rect as it was, while an accepted
    // one replaces it with the single pixel at the point.
    band.rect = QRect(1, 2, 3, 4);
    QCOMPARE(band.start(at, QRect(QPoint(50, 50), QPoint(349, 249))), started);
    QCOMPARE(band.shown, started);
    QCOMPARE(band.rect, started ? QRect(at, at) : QRect(1, 2, 3, 4));
}

void tst_RubberBand::edgesAreOnePixelRowsAndColumnsOfTheNormalisedBand()
{
    RubberBand band;
    // The second corner lies up and left, so the width is 60 - 100 + 1 = -39; normalised, the band
    // covers x 60 to 100, which is 41 pixels.
    band.rect = QRect(QPoint(100, 80), QPoint(60, 40));
    QCOMPARE(band.edges(), (QVector<QRect>{QRect(60, 40, 41, 1), QRect(60, 40, 1, 41), QRect(60, 80, 41, 1),
                                           QRect(100, 40, 1, 41)}));
}

void tst_RubberBand::stretchingRepaintsTheOldAndTheNewEdges()
{
    RubberBand band;
    band.rect = QRect(QPoint(60, 40), QPoint(100, 80));
    // Taken before stretchTo() moves the corner. Without the old strips in the repaint, the
    // previous outline would stay on screen.
    const QVector<QRect> old = band.edges();
    const QVector<QRect> repaint = band.stretchTo(QPoint(30, 20));
    QCOMPARE(band.rect, QRect(QPoint(60, 40), QPoint(30, 20)));
    QCOMPARE(repaint, old + band.edges());
}

void tst_RubberBand::zoomsFromFourPixelsEachWay_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<bool>("zooms");

    QTest::newRow("click") << QPoint(100, 100) << QPoint(100, 100) << false;
    // Both end pixels count: 100 to 103 is four wide and zooms, 100 to 102 is three and does not,
    // however long the other side is.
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

void tst_RubberBand::shownBandIsPaintedOnePixelIn_data()
{
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<bool>("shown");

    QTest::newRow("drawn down and right") << QPoint(10, 10) << QPoint(20, 15) << true;
    QTest::newRow("drawn up and left") << QPoint(20, 15) << QPoint(10, 10) << true;
    QTest::newRow("hidden") << QPoint(10, 10) << QPoint(20, 15) << false;
}

void tst_RubberBand::shownBandIsPaintedOnePixelIn()
{
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(bool, shown);

    RubberBand band;
    band.shown = shown;
    band.rect = QRect(from, to);
    QImage image(30, 30, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the pixels are read.
        QPainter painter(&image);
        band.paint(painter, Qt::green);
    }
    const QColor inked = shown ? QColor(Qt::green) : QColor(Qt::transparent);
    // The outline lies on the band's own corner pixels, nothing outside or inside it.
    for (const QPoint &corner : {QPoint(10, 10), QPoint(20, 10), QPoint(10, 15), QPoint(20, 15)})
        QCOMPARE(image.pixelColor(corner), inked);
    // QPainter::drawRect outlines one pixel beyond a QRect's right and bottom, so passing the 11
    // by 6 band unshortened would ink this pixel.
    QCOMPARE(image.pixelColor(21, 16).alpha(), 0);
    QCOMPARE(image.pixelColor(15, 12).alpha(), 0);
}

QTEST_APPLESS_MAIN(tst_RubberBand)
#include "tst_rubberband.moc"
