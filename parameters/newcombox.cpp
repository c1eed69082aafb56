/*
 * Builds a label beside a drop-down in one row, with build() doing the shared work and the two
 * constructors differing in items and margins.
 */
#include "newcombox.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace {
constexpr int SelectorPointSize = 10;

QStringList digitItems()
{
    QStringList digits;
    for (int digit = 0; digit <= 9; ++digit)
        digits.append(QString::number(digit));
    return digits;
}
} // namespace

NewCombox::NewCombox(QString caption)
    : combo(nullptr), label(nullptr)
{
    build(caption, digitItems());
    // A digit selector keeps the style's layout margin around it.
    setContentsMargins(0, 0, 0, 0);
}

NewCombox::NewCombox(QString caption, QStringList items)
    : combo(nullptr), label(nullptr)
{
    build(caption, items);
    // Possible only after build(), which creates the layout; until then layout() is null.
    layout()->setContentsMargins(0, 0, 0, 0);
}

void NewCombox::build(const QString &caption, const QStringList &items)
{
    setFont(QFont(QStringLiteral("Tahoma"), SelectorPointSize));
    auto *row = new QHBoxLayout(this);
    // Both get this widget as parent when the row layout takes them.
    label = new QLabel(caption);
    combo = new QComboBox;
    combo->addItems(items);
    row->addWidget(label, 0);
    row->addWidget(combo, 1);
}
