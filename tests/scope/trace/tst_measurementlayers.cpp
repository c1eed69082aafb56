/*
 * Draws cursor lines, axis readouts and the pointer probe on small pixmaps and checks them by
 * pixel colour, size and whether a layer is still null. Each overlay has a pixmap of its own that
 * starts out null, so a null layer proves that a call left it alone. The tests build fresh layers
 * and cursors, call a drawing step with a widget size and read the pixmaps back. Table-driven
 * tests get their rows from the function of the same name ending in _data, which Qt Test calls
 * first.
 */
#include "measurementlayers.h"

#include <QtTest>

class tst_MeasurementLayers : public QObject
{
    Q_OBJECT

private slots:
    void cursorLineIsRedOnATransparentLayer();
    void clearingAnAxisLeavesTheOther();
    void probeBoxesAreFilledGray();
    void switchedOnCursorsStandAtTheirFirstPlaces_data();
    void switchedOnCursorsStandAtTheirFirstPlaces();
    void droppedCursorIsDrawnWhereItLands_data();
    void droppedCursorIsDrawnWhereItLands();
    void refitRedrawsOnlyTheShownAxes_data();
    void refitRedrawsOnlyTheShownAxes();
    void onlyTheShownReadoutsArePainted_data();
    void onlyTheShownReadoutsArePainted();
    void probeIsPaintedOnlyForAClickInThePlot_data();
    void probeIsPaintedOnlyForAClickInThePlot();
};

namespace {

// Four empty channels, CH1 shown, in the default view.
struct EmptyTrace
{
    ZoomRecord view;
    SampleBuffer samples[4];
    bool rising[4] = {true, true, true, true};
    double channelMin[4] = {};
    double channelMax[4] = {};
    QVector<bool> visible{true, false, false, false};
    QVector<QColor> colors{Qt::red, Qt::green, Qt::blue, Qt::yellow};
    QVector<uint> decimals{0, 0, 0, 0};

    // The C arrays are passed on by address, so the tests keep the EmptyTrace as a named local for
    // as long as the result is in use.
    MeasuredTrace measured() const
    {
        return {view, samples, rising, channelMin, channelMax, visible, colors, decimals};
    }
};

// The bounds check comes first because a null pixmap has an empty rectangle: a layer that was
// never drawn, or is too small, gives false instead of an invalid pixel read.
bool redAt(const QPixmap &layer, int x, int y)
{
    return layer.rect().contains(x, y) && layer.toImage().pixelColor(x, y) == QColor(Qt::red);
}

} // namespace

void tst_MeasurementLayers::cursorLineIsRedOnATransparentLayer()
{
    MeasurementLayers layers;
    MeasurementCursors cursors;
    cursors.x2CursorPos = 120;
    const QSize size(300, 200);
    layers.drawCursor(MeasurementCursors::X2, cursors.mark(MeasurementCursors::X2, size), size);
    const QImage image = layers.x2CursorLayer.toImage();
    QCOMPARE(image.size(), size);
    QCOMPARE(image.pixelColor(120, 100), QColor(Qt::red));
    // The next column must stay transparent, which shows that the line does not spread to the
    // right and that the layer has no fill hiding the plot below.
    QCOMPARE(image.pixelColor(121, 100).alpha(), 0);
    QVERIFY(layers.x1CursorLayer.isNull());
}

void tst_MeasurementLayers::clearingAnAxisLeavesTheOther()
{
    MeasurementLayers layers;
    MeasurementCursors cursors;
    const QSize size(300, 200);
    for (const auto cursor : {MeasurementCursors::X1, MeasurementCursors::Y2})
        layers.drawCursor(cursor, cursors.mark(cursor, size), size);
    // Naming one cursor clears its whole axis. The X readout was never painted, yet it comes back
    // as a transparent pixmap of full size, while the Y readout stays null.
    layers.clearAxis(MeasurementCursors::X1, size);
    QCOMPARE(layers.x1CursorLayer.toImage().pixelColor(0, 100).alpha(), 0);
    QCOMPARE(layers.xReadoutLayer.size(), size);
    QVERIFY(layers.yReadoutLayer.isNull());
    QCOMPARE(layers.y2CursorLayer.toImage().pixelColor(100, 0), QColor(Qt::red));
    // The pointer readout is drawn last, over the measurements.
    QCOMPARE(layers.inPaintOrder().size(), 7);
    // Addresses are compared, so the list has to point at the members themselves and not at
    // copies.
    QCOMPARE(layers.inPaintOrder().last(), &layers.probeLayer);
}

void tst_MeasurementLayers::probeBoxesAreFilledGray()
{
    MeasurementLayers layers;
    const QSize size(300, 200);
    // The box runs from x = 100 to 349 and so past the 300 pixel wide layer; its border is read at
    // its corner and its fill at a point well inside.
    layers.paintProbe(QLine(60, 50, 60, 149), {{QRect(100, 60, 250, 15), Qt::green, QString()}}, size);
    const QImage image = layers.probeLayer.toImage();
    QCOMPARE(image.pixelColor(60, 55), QColor(Qt::red));
    QCOMPARE(image.pixelColor(100, 60), QColor(Qt::darkCyan));
    QCOMPARE(image.pixelColor(150, 67), QColor(80, 80, 80));
}

void tst_MeasurementLayers::switchedOnCursorsStandAtTheirFirstPlaces_data()
{
    // The cursor travels through the table as an int, which needs no metatype declaration, and the
    // test casts it back.
    QTest::addColumn<int>("first");
    QTest::addColumn<QPoint>("firstAt");
    QTest::addColumn<QPoint>("secondAt");

    // 300 x 200: x1 and x2 at the plot's edges, y1 and y2 at 65 % and 35 % of its height.
    QTest::newRow("X") << int(MeasurementCursors::X1) << QPoint(50, 100) << QPoint(250, 100);
    // The plot lies between margins of 50 pixels, so it is 100 high here: 50 + 65 = 115 for y1 and
    // 50 + 35 = 85 for y2.
    QTest::newRow("Y") << int(MeasurementCursors::Y1) << QPoint(150, 115) << QPoint(150, 85);
}

void tst_MeasurementLayers::switchedOnCursorsStandAtTheirFirstPlaces()
{
    QFETCH(int, first);
    QFETCH(QPoint, firstAt);
    QFETCH(QPoint, secondAt);

    MeasurementLayers layers;
    MeasurementCursors cursors;
    const QSize size(300, 200);
    const auto cursor = MeasurementCursors::Cursor(first);
    layers.showAxisCursors(cursors, cursor, size);
    const bool xAxis = cursor == MeasurementCursors::X1;
    QCOMPARE(cursors.position(cursor), double(xAxis ? firstAt.x() : firstAt.y()));
    QVERIFY(redAt(layers.cursorLayer(cursor), firstAt.x(), firstAt.y()));
    // Adding 1 relies on the enum listing X2 right after X1 and Y2 right after Y1.
    QVERIFY(redAt(layers.cursorLayer(MeasurementCursors::Cursor(first + 1)), secondAt.x(), secondAt.y()));
    QVERIFY(layers.cursorLayer(xAxis ? MeasurementCursors::Y1 : MeasurementCursors::X1).isNull());
}

void tst_MeasurementLayers::droppedCursorIsDrawnWhereItLands_data()
{
    QTest::addColumn<int>("held");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QPoint>("drawnAt");

    // Only the coordinate along the cursor's own axis counts: x1 dropped at (120, 40) becomes the
    // line at column 120, which is looked up halfway down the widget.
    QTest::newRow("x1") << int(MeasurementCursors::X1) << QPoint(120, 40) << QPoint(120, 100);
    QTest::newRow("y2") << int(MeasurementCursors::Y2) << QPoint(40, 80) << QPoint(150, 80);
    QTest::newRow("none held") << int(MeasurementCursors::None) << QPoint(120, 40) << QPoint();
}

void tst_MeasurementLayers::droppedCursorIsDrawnWhereItLands()
{
    QFETCH(int, held);
    QFETCH(QPoint, at);
    QFETCH(QPoint, drawnAt);

    MeasurementLayers layers;
    MeasurementCursors cursors;
    cursors.xMeasurementOn = cursors.yMeasurementOn = true;
    cursors.grabX1 = held == MeasurementCursors::X1;
    cursors.grabY2 = held == MeasurementCursors::Y2;
    const auto cursor = MeasurementCursors::Cursor(held);
    // Dropping returns the cursor that was held and has to release its grab flag; with no flag set
    // it returns None and draws nothing.
    QCOMPARE(layers.dropCursor(cursors, at, QSize(300, 200)), cursor);
    QVERIFY(!cursors.grabX1 && !cursors.grabY2);
    if (cursor == MeasurementCursors::None) {
        for (const QPixmap *layer : layers.inPaintOrder())
            QVERIFY(layer->isNull());
    } else {
        QVERIFY(redAt(layers.cursorLayer(cursor), drawnAt.x(), drawnAt.y()));
    }
}

void tst_MeasurementLayers::refitRedrawsOnlyTheShownAxes_data()
{
    QTest::addColumn<bool>("xOn");
    QTest::addColumn<bool>("yOn");

    QTest::newRow("X") << true << false;
    QTest::newRow("Y") << false << true;
    QTest::newRow("both") << true << true;
    QTest::newRow("none") << false << false;
}

void tst_MeasurementLayers::refitRedrawsOnlyTheShownAxes()
{
    QFETCH(bool, xOn);
    QFETCH(bool, yOn);

    MeasurementLayers layers;
    MeasurementCursors cursors;
    // Both axes are drawn at 300 x 200 first, so a layer that refit leaves alone is known by its
    // old size.
    layers.showAxisCursors(cursors, MeasurementCursors::X1, QSize(300, 200));
    layers.showAxisCursors(cursors, MeasurementCursors::Y1, QSize(300, 200));
    cursors.xMeasurementOn = xOn;
    cursors.yMeasurementOn = yOn;
    const QSize size(500, 300);
    layers.refit(cursors, size);
    // A shown axis keeps its ratios: x2 at the right edge, y1 at 65 % of the height.
    QCOMPARE(layers.x2CursorLayer.size(), xOn ? size : QSize(300, 200));
    // x2 belongs at 500 - 50 = 450. With X off, that column lies outside the old 300 pixel wide
    // layer, and redAt gives false.
    QCOMPARE(redAt(layers.x2CursorLayer, 450, 150), xOn);
    QCOMPARE(layers.y1CursorLayer.size(), yOn ? size : QSize(300, 200));
    // y1 belongs at 50 + 65 % of 200 = 180. With Y off, the old layer does contain this point, but
    // its line is still at row 115.
    QCOMPARE(redAt(layers.y1CursorLayer, 250, 180), yOn);
    // Its readout waits, cleared, for the next paint.
    QCOMPARE(layers.xReadoutLayer.size(), xOn ? size : QSize(0, 0));
    QCOMPARE(layers.yReadoutLayer.size(), yOn ? size : QSize(0, 0));
}

void tst_MeasurementLayers::onlyTheShownReadoutsArePainted_data()
{
    QTest::addColumn<bool>("xOn");
    QTest::addColumn<bool>("yOn");

    QTest::newRow("X") << true << false;
    QTest::newRow("Y") << false << true;
    QTest::newRow("both") << true << true;
}

void tst_MeasurementLayers::onlyTheShownReadoutsArePainted()
{
    QFETCH(bool, xOn);
    QFETCH(bool, yOn);

    const EmptyTrace trace;
    MeasurementLayers layers;
    MeasurementCursors cursors;
    cursors.xMeasurementOn = xOn;
    cursors.yMeasurementOn = yOn;
    const QSize size(600, 400);
    layers.paintReadouts(cursors, trace.measured(), size, true);
    QCOMPARE(layers.xReadoutLayer.isNull(), !xOn);
    QCOMPARE(layers.yReadoutLayer.isNull(), !yOn);
    // The red labels of a shown readout are in its layer.
    const auto inked = [](const QPixmap &layer) {
        const QImage image = layer.toImage();
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() > 0)
                    return true;
        return false;
    };
    QCOMPARE(inked(layers.xReadoutLayer), xOn);
    QCOMPARE(inked(layers.yReadoutLayer), yOn);
}

void tst_MeasurementLayers::probeIsPaintedOnlyForAClickInThePlot_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("shown");

    QTest::newRow("in the plot") << QPoint(200, 150) << true;
    // The plot starts at x = 50, so a click at x = 30 falls in the left margin.
    QTest::newRow("left of the plot") << QPoint(30, 150) << false;
}

void tst_MeasurementLayers::probeIsPaintedOnlyForAClickInThePlot()
{
    QFETCH(QPoint, at);
    QFETCH(bool, shown);

    MeasurementLayers layers;
    ProbeReadout probe;
    const EmptyTrace trace;
    QCOMPARE(layers.showProbe(probe, at, trace.measured(), QSize(400, 300)), shown);
    // A rejected click must leave the stored position at its initial 0, as well as paint nothing.
    QCOMPARE(probe.probeX, shown ? double(at.x()) : 0.0);
    QCOMPARE(layers.probeLayer.isNull(), !shown);
    QCOMPARE(redAt(layers.probeLayer, at.x(), 60), shown);
}

QTEST_MAIN(tst_MeasurementLayers)
#include "tst_measurementlayers.moc"
