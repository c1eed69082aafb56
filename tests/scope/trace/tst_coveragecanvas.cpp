/*
 * Checks CoverageCanvas, which gathers the coverage of strokes inside a clip and then lays it over
 * an image in one colour. The calls go in a fixed order: begin() with the clip, any number of
 * segment() and verticalRun() calls, then composite(), which also empties the buffers. The tests
 * start from a transparent image, so a pixel's alpha shows directly how much of it was covered.
 * QPainter's own antialiased line serves as the reference for single strokes.
 */
#include "coveragecanvas.h"

#include <QPainter>
#include <QtTest>
#include <cmath>

namespace {

// Covers pixels 2 to 37 both ways in a 40 x 40 image, which leaves a border two pixels wide where
// stray paint would show.
const QRect Clip(2, 2, 36, 36);

QImage transparentImage()
{
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// The painter's antialiased polyline of width 1 through `points`, clipped alike.
QImage painted(const QVector<QPointF> &points)
{
    QImage image = transparentImage();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setClipRect(Clip);
    // A pen built this way has square caps, reaching half a pixel past each end; traced() asks for
    // caps at both ends to match.
    painter.setPen(QPen(Qt::green, 1));
    painter.drawPolyline(points.constData(), points.size());
    return image;
}

// The canvas's stroke between the two points, capped at both ends.
QImage traced(const QVector<QPointF> &points)
{
    QImage image = transparentImage();
    CoverageCanvas canvas;
    canvas.begin(Clip);
    // Only the first two points are used, so each row of the table has to be a single line.
    canvas.segment(points.at(0), points.at(1), true, true);
    canvas.composite(image, Qt::green);
    return image;
}

int largestAlphaDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            largest = std::max(largest, std::abs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))));
    return largest;
}

bool paintedOutside(const QImage &image, const QRect &area)
{
    // With an empty area nothing is inside, so any painted pixel counts; the check for cleared
    // buffers relies on this.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!area.contains(x, y) && qAlpha(image.pixel(x, y)) != 0)
                return true;
    return false;
}

} // namespace

class tst_CoverageCanvas : public QObject
{
    Q_OBJECT

private slots:
    void strokesLookLikeThePainters_data();
    void strokesLookLikeThePainters();
    void nothingLandsOutsideTheClip();
    void manyStrokesThroughAPixelAddUp();
    void laterChannelsLieOverEarlierOnes();
};

void tst_CoverageCanvas::strokesLookLikeThePainters_data()
{
    QTest::addColumn<QVector<QPointF>>("points");
    QTest::newRow("level, on a row's centre") << QVector<QPointF>{{4, 8.5}, {30, 8.5}};
    QTest::newRow("level, between rows") << QVector<QPointF>{{4, 8}, {30, 8}};
    QTest::newRow("upright, on a column's centre") << QVector<QPointF>{{6.5, 3}, {6.5, 30}};
    QTest::newRow("upright, between columns") << QVector<QPointF>{{6, 3}, {6, 30}};
    QTest::newRow("shallow") << QVector<QPointF>{{3, 3}, {32, 17.5}};
    QTest::newRow("shallow, falling backwards") << QVector<QPointF>{{30, 20.4}, {18.1, 28}};
    QTest::newRow("steep") << QVector<QPointF>{{9.3, 6.2}, {13.7, 30}};
    QTest::newRow("steep, backwards") << QVector<QPointF>{{20.3, 34}, {11.1, 4.2}};
}

void tst_CoverageCanvas::strokesLookLikeThePainters()
{
    QFETCH(QVector<QPointF>, points);
    // The painter quantises positions to 1/64 pixel and rounds each stroke's alpha; the
    // canvas follows the same geometry in floating point.
    const int difference = largestAlphaDifference(traced(points), painted(points));
    // The limit is 40 of 255 alpha steps, for the worst single pixel and not an average.
    QVERIFY2(difference <= 40, qPrintable(QString::number(difference)));
}

void tst_CoverageCanvas::nothingLandsOutsideTheClip()
{
    QImage image = transparentImage();
    CoverageCanvas canvas;
    canvas.begin(Clip);
    // The ends lie far outside the clip, up to 1e300, where squares and products overflow a double
    // and a conversion to int has no defined result.
    canvas.segment({-1e7, 5}, {1e7, 30}, true, true);
    canvas.segment({20, -1e9}, {21, 1e9}, true, true);
    canvas.segment({-1e300, -1e300}, {1e300, 1e300}, false, false);
    // The stroke spans 1.7 to 2.7, so part of it falls on column 1, outside the clip, and must be
    // dropped. Column 2 is covered by 0.7, and fifty crossings make it fully opaque.
    canvas.verticalRun(Clip.left() + 0.2, -1e9, 1e9, 50);
    // Spans 37.4 to 38.4: column 37 gets 0.6 per crossing, and three give 1 - 0.4^3 = 0.936, or
    // about 239. Column 38 is outside.
    canvas.verticalRun(Clip.right() + 0.9, Clip.top() - 5, Clip.bottom() + 5, 3);
    canvas.verticalRun(1e12, 0, 30, 2);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    canvas.verticalRun(10, 4, 20, float(nan));
    canvas.verticalRun(12, 4, 20, float(infinity));
    canvas.verticalRun(nan, 4, 20, 2);
    canvas.verticalRun(14, nan, infinity, 2);
    canvas.segment({nan, 4}, {10, 20}, true, true);
    canvas.segment({4, infinity}, {10, 20}, true, true);
    canvas.composite(image, Qt::cyan);
    QVERIFY(!paintedOutside(image, Clip));
    QCOMPARE(qAlpha(image.pixel(Clip.left(), Clip.top() + 10)), 255);
    QVERIFY(qAlpha(image.pixel(Clip.right(), Clip.top() + 10)) > 200);
    // An infinite number of crossings is no number: nothing of it, and the column is clean.
    QCOMPARE(qAlpha(image.pixel(11, 10)), 0);
}

void tst_CoverageCanvas::manyStrokesThroughAPixelAddUp()
{
    // Two strokes of half coverage make three quarters, as two blends of half would; six
    // crossings of a quarter make 1 - 0.75^6, and the run's outer rows are weaker.
    QImage image = transparentImage();
    CoverageCanvas canvas;
    canvas.begin(Clip);
    // A stroke centred on the edge at 6 covers half of column 5 and half of column 6; twice gives
    // 1 - 0.5 * 0.5 = 0.75, or 191.
    canvas.segment({6, 4}, {6, 12}, false, false);
    canvas.segment({6, 4}, {6, 12}, false, false);
    // The run spans 19.75 to 20.75: a quarter of column 19, which six crossings bring to 0.822 or
    // about 209, and three quarters of column 20, which is nearly opaque.
    canvas.verticalRun(20.25, 5, 30, 6);
    canvas.composite(image, Qt::green);
    QVERIFY(std::abs(qAlpha(image.pixel(5, 8)) - 191) <= 2);
    QVERIFY(std::abs(qAlpha(image.pixel(6, 8)) - 191) <= 2);
    QVERIFY(std::abs(qAlpha(image.pixel(19, 18)) - 209) <= 3);
    QVERIFY(qAlpha(image.pixel(19, 5)) < qAlpha(image.pixel(19, 18)));
    QVERIFY(qAlpha(image.pixel(20, 18)) > 250);

    // The buffers are clear for the next channel.
    QImage next = transparentImage();
    // Composites again without a new stroke, so anything that shows was left over from before.
    canvas.composite(next, Qt::green);
    QVERIFY(!paintedOutside(next, QRect()));
}

void tst_CoverageCanvas::laterChannelsLieOverEarlierOnes()
{
    QImage image = transparentImage();
    CoverageCanvas canvas;
    canvas.begin(Clip);
    // Centred on row 10, the red stroke covers that row fully, so the half-covering blue one
    // crosses an opaque pixel at (10, 10) and a transparent one at (10, 15).
    canvas.segment({4, 10.5}, {30, 10.5}, false, false);
    canvas.composite(image, Qt::red);
    canvas.begin(Clip);
    canvas.segment({10, 10}, {10, 20}, false, false); // half coverage in columns 9 and 10
    canvas.composite(image, Qt::blue);

    const QColor under = image.pixelColor(20, 10);
    QCOMPARE(under, QColor(Qt::red));
    const QColor mixed = image.pixelColor(10, 10);
    QCOMPARE(mixed.alpha(), 255);
    QVERIFY(mixed.red() > 100 && mixed.blue() > 100 && mixed.green() == 0);
    const QColor alone = image.pixelColor(10, 15);
    // rgb() leaves the alpha out. Over a transparent pixel the colour stays pure blue and only the
    // alpha is halved, with no dark tint from the empty background.
    QCOMPARE(alone.rgb(), QColor(Qt::blue).rgb());
    QVERIFY(std::abs(alone.alpha() - 128) <= 2);
}

QTEST_MAIN(tst_CoverageCanvas)
#include "tst_coveragecanvas.moc"
