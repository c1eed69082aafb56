#include "curvedrawer.h"

#include <QPainter>
#include <QtTest>
#include <cmath>

Q_DECLARE_METATYPE(ZoomRecord)

namespace {

constexpr int FullBuffer = 800000;
// Enough points for every column of the plot to be traced densely.
constexpr int ShortBuffer = 20000;
const QSize ImageSize(800, 500);

enum DataKind { Noisy, Sine, Step };

// `count` points 1.25 apart; the slow drift and the steps keep their number whatever the count.
QVector<QPointF> makeCurve(DataKind kind, int count)
{
    QVector<QPointF> points;
    points.reserve(count);
    quint32 seed = 12345;
    for (int i = 0; i < count; ++i) {
        double y = 0;
        switch (kind) {
        case Noisy:
            seed = seed * 1664525u + 1013904223u;
            y = 300 * std::sin(40.0 * i / count) + (int(seed >> 8) % 1200 - 600);
            break;
        case Sine:
            y = 400 * std::sin(2 * M_PI * i / 8000) + 100 * std::sin(2 * M_PI * i / 160);
            break;
        case Step:
            y = (i / (count / 20)) % 2 ? 500 : -500;
            break;
        }
        points.append(QPointF(i * SampleSpacing, y));
    }
    return points;
}

// The channel `channel` showing `curve` through the time range minX..maxX, on ±1000.
RenderParameters oneChannel(int channel, const QVector<QPointF> &curve, double minX, double maxX)
{
    RenderParameters p;
    p.plotArea = QRect(QPoint(50, 50), QPoint(ImageSize.width() - 51, ImageSize.height() - 51));
    p.imageWidth = ImageSize.width();
    p.imageHeight = ImageSize.height();
    p.view.minX[channel] = minX;
    p.view.maxX[channel] = maxX;
    p.curveColors = {Qt::yellow, Qt::green, Qt::cyan, Qt::magenta};
    p.channelVisible = {true, true, true, true};
    p.curveRising = {true, true, true, true};
    p.curves[channel] = curve;
    return p;
}

int differingPixels(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *la = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *lb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            count += la[x] != lb[x];
    }
    return count;
}

bool anyPainted(const QImage &image, const QRect &area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
    return false;
}

// Alpha differences up to a quarter are the antialiasing fringe, which the stroker places
// by sub-pixel positions.
constexpr int FaintAlpha = 64;

// Topmost and bottommost rows of a column more opaque than `alpha`; -1 when none is.
QPair<int, int> rowsAbove(const QImage &image, int x, int alpha)
{
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        if (qAlpha(image.pixel(x, y)) <= alpha)
            continue;
        if (top < 0)
            top = y;
        bottom = y;
    }
    return {top, bottom};
}

// What `image` paints at least half opaque in column x lies within one row of what
// `other` paints there at all.
bool reachesWithinOnePixel(const QImage &image, const QImage &other, int x)
{
    const QPair<int, int> strong = rowsAbove(image, x, 127);
    if (strong.first < 0)
        return true;
    const QPair<int, int> any = rowsAbove(other, x, 0);
    return any.first >= 0 && strong.first >= any.first - 1 && strong.second <= any.second + 1;
}

const QVector<QPointF> &curveOf(DataKind kind, int count = ShortBuffer)
{
    if (count == ShortBuffer) {
        static const QVector<QPointF> curves[3] = {makeCurve(Noisy, ShortBuffer), makeCurve(Sine, ShortBuffer),
                                                   makeCurve(Step, ShortBuffer)};
        return curves[kind];
    }
    static const QVector<QPointF> curves[3] = {makeCurve(Noisy, FullBuffer), makeCurve(Sine, FullBuffer),
                                               makeCurve(Step, FullBuffer)};
    return curves[kind];
}

} // namespace

class tst_CurveDrawer : public QObject
{
    Q_OBJECT

private slots:
    void fastDrawingMatchesTheFullDraw_data();
    void fastDrawingMatchesTheFullDraw();
    void curveStaysInsideTheClipBorder();
    void hiddenChannelsAndOtherKeysAreNotDrawn();
    void zeroSpanChannelDrawsNothing_data();
    void zeroSpanChannelDrawsNothing();
    void bufferThatDoesNotRiseIsWalkedWhole();
    void channelsTogetherEqualChannelsOneAfterAnother_data();
    void channelsTogetherEqualChannelsOneAfterAnother();
};

void tst_CurveDrawer::fastDrawingMatchesTheFullDraw_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("minX");
    QTest::addColumn<double>("maxX");
    QTest::addColumn<bool>("rising");
    // Views as shares of the buffer's time span.
    const struct { const char *name; double from; double to; } views[] = {
        {"start", 0, 0.6}, {"middle", 0.2, 0.8}, {"end", 0.4, 1}, {"all", 0, 1}};
    const char *kinds[] = {"noisy", "sine", "step"};
    const double span = ShortBuffer * SampleSpacing;
    for (int kind = Noisy; kind <= Step; ++kind) {
        for (const auto &view : views)
            QTest::addRow("%s, %s", kinds[kind], view.name)
                << kind << ShortBuffer << view.from * span << view.to * span << true;
        // Zoomed in on 8000 points, about eleven a column, at thirteen places a twentieth of
        // the buffer apart: each cuts the columns' slices from other points.
        for (int step = 0; step <= 12; ++step)
            QTest::addRow("%s, zoomed from %d/20", kinds[kind], step)
                << kind << ShortBuffer << step * span / 20 << (step + 8) * span / 20 << true;
        // A fifth of the buffer, about six points a column, just above the fewest that are
        // traced by slices: a column's strokes reach its neighbours as the full draw's do.
        for (int step = 0; step <= 16; ++step)
            QTest::addRow("%s, a fifth from %d/20", kinds[kind], step)
                << kind << ShortBuffer << step * span / 20 << (step + 4) * span / 20 << true;
    }
    // Drawn in order, point by point, as a buffer that does not rise is.
    QTest::addRow("noisy, zoomed, not known to rise") << int(Noisy) << ShortBuffer << 0.45 * span << 0.85 * span << false;
    QTest::addRow("sine, all, not known to rise") << int(Sine) << ShortBuffer << 0.0 << span << false;
    // A full buffer draws the same.
    QTest::addRow("noisy, all, full buffer") << int(Noisy) << FullBuffer << 0.0 << FullBuffer * SampleSpacing << true;
}

void tst_CurveDrawer::fastDrawingMatchesTheFullDraw()
{
    QFETCH(int, kind);
    QFETCH(int, count);
    QFETCH(double, minX);
    QFETCH(double, maxX);
    QFETCH(bool, rising);

    RenderParameters p = oneChannel(1, curveOf(DataKind(kind), count), minX, maxX);
    p.curveRising[1] = rising;
    const QImage full = renderCurveImage(p, CurveDrawOptions::plain());
    QVERIFY(anyPainted(full, p.plotArea));

    // Drawing only the visible range changes no pixel.
    CurveDrawOptions rangeOnly;
    rangeOnly.reducePerColumn = false;
    const QImage ranged = renderCurveImage(p, rangeOnly);
    QCOMPARE(differingPixels(ranged, full), 0);

    // Reducing per pixel column keeps nearly every pixel and each column's reach: at most
    // 1 % of the plot area differs by more than a quarter in alpha.
    const QImage reduced = renderCurveImage(p);
    int strayPixels = 0;
    for (int y = p.plotArea.top(); y <= p.plotArea.bottom(); ++y)
        for (int x = p.plotArea.left(); x <= p.plotArea.right(); ++x)
            strayPixels += std::abs(qAlpha(reduced.pixel(x, y)) - qAlpha(full.pixel(x, y))) > FaintAlpha;
    const int areaPixels = p.plotArea.width() * p.plotArea.height();
    QVERIFY2(strayPixels <= areaPixels / 100, qPrintable(QString::number(strayPixels)));
    for (int x = p.plotArea.left(); x <= p.plotArea.right(); ++x) {
        QVERIFY2(reachesWithinOnePixel(reduced, full, x), qPrintable(QStringLiteral("column %1").arg(x)));
        QVERIFY2(reachesWithinOnePixel(full, reduced, x), qPrintable(QStringLiteral("column %1").arg(x)));
    }
}

void tst_CurveDrawer::curveStaysInsideTheClipBorder()
{
    // Values far beyond the value range and times beyond the time range on both sides.
    QVector<QPointF> curve;
    for (int i = -2000; i < 2000; ++i)
        curve.append(QPointF(i * 400.0, i % 2 ? 5000 : -5000));
    for (int channel = 0; channel < 4; ++channel) {
        const RenderParameters p = oneChannel(channel, curve, 0, 600000);
        const QImage image = renderCurveImage(p, CurveDrawOptions::plain());
        const QRect inside = p.plotArea.adjusted(1, 1, -1, -1);
        QVERIFY(anyPainted(image, inside));
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (!inside.contains(x, y))
                    QVERIFY2(qAlpha(image.pixel(x, y)) == 0, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        QCOMPARE(renderCurveImage(p), image);
    }
}

void tst_CurveDrawer::hiddenChannelsAndOtherKeysAreNotDrawn()
{
    RenderParameters p = oneChannel(2, curveOf(Sine), 0, ShortBuffer * SampleSpacing);
    p.channelVisible[2] = false;
    p.curves[4] = curveOf(Sine);
    p.curves[-1] = curveOf(Sine);
    const QImage image = renderCurveImage(p);
    QVERIFY(!anyPainted(image, image.rect()));
}

void tst_CurveDrawer::zeroSpanChannelDrawsNothing_data()
{
    QTest::addColumn<ZoomRecord>("view");
    ZoomRecord zeroValueSpan;
    zeroValueSpan.minY[0] = zeroValueSpan.maxY[0] = 0;
    ZoomRecord zeroTimeSpan;
    zeroTimeSpan.minX[0] = zeroTimeSpan.maxX[0] = 5000;
    ZoomRecord infinite;
    infinite.maxY[0] = std::numeric_limits<double>::infinity();
    QTest::newRow("value span 0, as loaded without stored ranges") << zeroValueSpan;
    QTest::newRow("time span 0") << zeroTimeSpan;
    QTest::newRow("unbounded value range") << infinite;
}

void tst_CurveDrawer::zeroSpanChannelDrawsNothing()
{
    QFETCH(ZoomRecord, view);
    RenderParameters p = oneChannel(0, curveOf(Step), 0, 600000);
    p.view = view;
    p.curves[1] = curveOf(Step); // CH2 keeps a good range and is drawn
    for (const CurveDrawOptions &options : {CurveDrawOptions(), CurveDrawOptions::plain()}) {
        const QImage image = renderCurveImage(p, options);
        bool ch1Painted = false;
        bool ch2Painted = false;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                ch1Painted |= c.alpha() > 0 && c.red() > 0; // yellow has red, green does not
                ch2Painted |= c.alpha() > 0 && c.green() > 0;
            }
        QVERIFY(!ch1Painted);
        QVERIFY(ch2Painted);
    }
}

void tst_CurveDrawer::bufferThatDoesNotRiseIsWalkedWhole()
{
    // A channel that restarted at 0 holds its old points after later times: both parts
    // stay on screen.
    QVector<QPointF> curve;
    for (int i = 0; i < 4000; ++i)
        curve.append(QPointF(300000 + i * 1.25, 500));
    for (int i = 0; i < 4000; ++i)
        curve.append(QPointF(i * 1.25, -500));
    RenderParameters p = oneChannel(0, curve, 0, 600000);
    p.curveRising[0] = false;
    CurveDrawOptions rangeOnly;
    rangeOnly.reducePerColumn = false;
    const QImage image = renderCurveImage(p, rangeOnly);
    QCOMPARE(image, renderCurveImage(p, CurveDrawOptions::plain()));
    QVERIFY(anyPainted(image, QRect(400, 51, 10, 200)));
    QVERIFY(anyPainted(image, QRect(51, 250, 10, 199)));
}

void tst_CurveDrawer::channelsTogetherEqualChannelsOneAfterAnother_data()
{
    QTest::addColumn<double>("maxX");
    QTest::newRow("four dense channels") << ShortBuffer * SampleSpacing;
    // About three points a column: CH3 is stroked by the painter between the others.
    QTest::newRow("dense and sparse channels") << 2500.0;
}

void tst_CurveDrawer::channelsTogetherEqualChannelsOneAfterAnother()
{
    // The channels are traced two at a time and laid over the image by two threads; the
    // picture is the one of drawing them one by one, in channel order.
    QFETCH(double, maxX);
    RenderParameters p = oneChannel(0, curveOf(Noisy), 0, ShortBuffer * SampleSpacing);
    p.curves[1] = curveOf(Sine);
    p.curves[2] = curveOf(Step);
    p.curves[3] = curveOf(Noisy);
    p.view.maxX[2] = maxX;
    const QImage together = renderCurveImage(p);

    QImage oneByOne(together.size(), QImage::Format_ARGB32);
    oneByOne.fill(Qt::transparent);
    for (int channel = 0; channel < 4; ++channel) {
        RenderParameters alone = p;
        alone.curves.clear();
        alone.curves[channel] = p.curves[channel];
        QPainter painter(&oneByOne);
        painter.setRenderHint(QPainter::Antialiasing, true);
        drawCurves(&painter, alone);
    }
    QVERIFY(anyPainted(together, p.plotArea));
    QCOMPARE(differingPixels(together, oneByOne), 0);
}

QTEST_MAIN(tst_CurveDrawer)
#include "tst_curvedrawer.moc"
