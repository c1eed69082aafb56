#ifndef MEASUREMENTLAYERS_H
#define MEASUREMENTLAYERS_H

#include "measurementcursors.h"

#include <QPixmap>

// The trace widget's transparent overlays for the measurement readouts, the cursor lines and
// the pointer readout: pixmaps of the widget's size, painted from what MeasurementCursors
// and ProbeReadout lay out, and drawn over the curves in the order of inPaintOrder().
class MeasurementLayers
{
public:
    QPixmap xReadoutLayer;
    QPixmap yReadoutLayer;
    QPixmap x1CursorLayer;
    QPixmap x2CursorLayer;
    QPixmap y1CursorLayer;
    QPixmap y2CursorLayer;
    QPixmap probeLayer;

    static QPixmap transparent(QSize size);
    QPixmap &cursorLayer(MeasurementCursors::Cursor cursor);
    // Both cursor lines and the readout of an axis (the first cursor X1 or Y1) cleared.
    void clearAxis(MeasurementCursors::Cursor first, QSize size);
    // Everything but the pointer readout cleared.
    void clearMeasurements(QSize size);

    void drawCursor(MeasurementCursors::Cursor cursor, const CursorMark &mark, QSize size);
    void paintReadout(QPixmap &layer, const QVector<ReadoutText> &texts, QSize size);
    void paintProbe(const QLine &line, const QVector<ProbeReadout::Box> &boxes, QSize size);

    QVector<const QPixmap *> inPaintOrder() const;
};

#endif // MEASUREMENTLAYERS_H
