#ifndef SUNKENLABEL_H
#define SUNKENLABEL_H

#include <QLabel>

// The framed, centred caption of the setting dialog and the editor's legend.
class SunkenLabel : public QLabel
{
public:
    // `weightName` is "Black" for a heavy caption; any other name gives the normal weight.
    SunkenLabel(QString text, QString weightName, int pointSize);
    ~SunkenLabel() override;
};

#endif // SUNKENLABEL_H
