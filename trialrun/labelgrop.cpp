/*
 * Stacks a centred caption over a centred, framed value and gives the value the caption's size
 * after each resize.
 */
#include "labelgrop.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr char ValueStyle[] = "background-color:rgb(232, 238, 247);border:2px solid rgb(0, 0, 0)";
}

LabelGrop::LabelGrop(const QString &caption)
    : titleLabel(new QLabel(caption)), valueLabel(new QLabel)
{
    titleLabel->setAlignment(Qt::AlignCenter);
    valueLabel->setAlignment(Qt::AlignCenter);
    valueLabel->setStyleSheet(QLatin1String(ValueStyle));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(titleLabel);
    layout->addWidget(valueLabel);
}

void LabelGrop::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Done after the base handler, and it replaces whatever size the layout gave the value.
    valueLabel->resize(titleLabel->size());
}
