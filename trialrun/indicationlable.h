#ifndef INDICATIONLABLE_H
#define INDICATIONLABLE_H

#include <QLabel>

// Left edge of the position marker on a bar `width` pixels wide: centred while the range
// is 0, otherwise placed between the limits, forward positions to the left.
int indicationMarkerX(int width, double position, double range, int forwardLimit, int rollbackLimit);

// The bar that places the current position between the reverse and forward limits.
class IndicationLable : public QLabel
{
    Q_OBJECT

public:
    IndicationLable() = default;

    double position = 0;
    // The span between the limits: |forwardLimit| + |rollbackLimit|.
    double range = 0;
    int forwardLimit = 0;
    int rollbackLimit = 0;

protected:
    void paintEvent(QPaintEvent *event) override;
};

#endif // INDICATIONLABLE_H
