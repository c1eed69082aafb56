/*
 * Checks the transparent pixmaps on which cursors, readouts and the pointer box are drawn. Each
 * test draws on one or two layers, turns them into images and looks at single pixels: on the line,
 * beside it, or on a layer that should be untouched.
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
};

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
    // One column further is clear again, so the line is one pixel wide.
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
    // Clearing X1 covers the whole X axis: the readout layer, not drawn so far, gets the full size
    // too, while the Y readout stays null.
    layers.clearAxis(MeasurementCursors::X1, size);
    QCOMPARE(layers.x1CursorLayer.toImage().pixelColor(0, 100).alpha(), 0);
    QCOMPARE(layers.xReadoutLayer.size(), size);
    QVERIFY(layers.yReadoutLayer.isNull());
    QCOMPARE(layers.y2CursorLayer.toImage().pixelColor(100, 0), QColor(Qt::red));
    // The pointer readout is drawn last, over the measurements.
    QCOMPARE(layers.inPaintOrder().size(), 7);
    QCOMPARE(layers.inPaintOrder().last(), &layers.probeLayer);
}

void tst_MeasurementLayers::probeBoxesAreFilledGray()
{
    MeasurementLayers layers;
    const QSize size(300, 200);
    // The box is 250 wide from column 100 and so runs past the 300 of the layer; the pixels
    // checked lie on its border and inside it.
    layers.paintProbe(QLine(60, 50, 60, 149), {{QRect(100, 60, 250, 15), Qt::green, QString()}}, size);
    const QImage image = layers.probeLayer.toImage();
    QCOMPARE(image.pixelColor(60, 55), QColor(Qt::red));
    QCOMPARE(image.pixelColor(100, 60), QColor(Qt::darkCyan));
    QCOMPARE(image.pixelColor(150, 67), QColor(80, 80, 80));
}

QTEST_MAIN(tst_MeasurementLayers)
#include "tst_measurementlayers.moc"
