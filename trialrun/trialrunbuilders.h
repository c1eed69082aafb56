#ifndef TRIALRUNBUILDERS_H
#define TRIALRUNBUILDERS_H

#include <QSize>
#include <QString>

#include <initializer_list>

class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;

// How the pieces of the "Trial Run" window are made; the window says where each goes.

// A framed step label with centred text.
QLabel *stepLabel(const QString &text, const char *style);
// A text-less, flat button of a fixed size that shows its state through its image.
QPushButton *imageButton(QSize size, const char *style);
QPushButton *textButton(const QString &text);
// Fixed to `size`; as wide as its size hint where the font draws the text wider than that.
void fixTextButtonSize(QPushButton *button, QSize size);

// Widgets side by side, without margins.
QHBoxLayout *tightRow(std::initializer_list<QWidget *> widgets);
// One step: its label in a column on the left, its group on the right.
QHBoxLayout *stepRow(QLabel *label, QGroupBox *group);

// The tables' header, fixed texts and empty Value cells; only a Value cell is editable.
void fillJogTable(QTableWidget *table);
void fillOperationTable(QTableWidget *table);
// A click on the Value column lets that cell be edited; a click elsewhere lets none be.
void editOnlyValueColumn(QTableWidget *table, int clickedColumn);

#endif // TRIALRUNBUILDERS_H
