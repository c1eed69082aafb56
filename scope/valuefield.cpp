#include "valuefield.h"

#include <QPaintEvent>
#include <QPainter>

ValueField::ValueField(QWidget *parent)
    : QLineEdit(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ValueField::paintEvent(QPaintEvent *event)
{
    // What the parent would show around the frame's rounded corners.
    const QWidget *behind = parentWidget() ? parentWidget() : this;
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), behind->palette().brush(behind->backgroundRole()));
    }
    QLineEdit::paintEvent(event);
}
