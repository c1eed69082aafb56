#ifndef VALUEFIELD_H
#define VALUEFIELD_H

#include <QLineEdit>

// A read-only field whose text changes many times a second ("Data:"): it paints all of its
// rectangle itself, the parent's background first, so a new text repaints the field alone
// and not the group box and rows behind it.
class ValueField : public QLineEdit
{
    Q_OBJECT

public:
    explicit ValueField(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

#endif // VALUEFIELD_H
