#ifndef LABELGROP_H
#define LABELGROP_H

#include <QWidget>

class QLabel;

// A caption with a framed value under it, the value as large as the caption.
class LabelGrop : public QWidget
{
    Q_OBJECT

public:
    explicit LabelGrop(const QString &caption);

    QLabel *titleLabel;
    QLabel *valueLabel;

protected:
    void resizeEvent(QResizeEvent *event) override;
};

#endif // LABELGROP_H
