#ifndef INDICATIONLABLE_H
#define INDICATIONLABLE_H

#include <QLabel>

// The bar that places the current position between the reverse and forward limits.
class IndicationLable : public QLabel
{
public:
    IndicationLable() = default;

    double position = 0;
    // The span between the limits: |forwardLimit| + |rollbackLimit|.
    double range = 0;
    int forwardLimit = 0;
    int rollbackLimit = 0;
};

#endif // INDICATIONLABLE_H
