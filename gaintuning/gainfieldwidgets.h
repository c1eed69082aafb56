#ifndef GAINFIELDWIDGETS_H
#define GAINFIELDWIDGETS_H

#include "gainfieldids.h"

#include <QString>

#include <array>

class QLineEdit;
class QTableWidget;
class QWidget;
namespace Ui {
class GainTuning;
}

// The identification table's column of values.
constexpr int IdentificationValueColumn = 3;

// The gain tuning form's fields by id: bound once to the form's widgets, then read and
// filled through the ids. The identification cells are found in their table each time,
// so that they follow the table's items.
class GainFieldWidgets
{
public:
    explicit GainFieldWidgets(const Ui::GainTuning &form);

    QString text(GainFieldId field) const;
    void setText(GainFieldId field, const QString &text);
    // Empties a field the way the user's delete would: a line edit without an undo step.
    void clear(GainFieldId field);
    // A spin box's value, or a combo box's current index (none for a value beyond its items).
    void setValue(GainFieldId field, int value);
    // The line edit of a text field; nullptr for a table cell or a box.
    QLineEdit *lineEdit(GainFieldId field) const;

private:
    QWidget *widget(GainFieldId field) const { return widgets.at(static_cast<std::size_t>(field)); }

    std::array<QWidget *, GainFieldCount> widgets{};
    QTableWidget *table;
};

#endif // GAINFIELDWIDGETS_H
