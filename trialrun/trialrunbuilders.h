#ifndef TRIALRUNBUILDERS_H
#define TRIALRUNBUILDERS_H

#include <QMessageBox>
#include <QSize>
#include <QString>

#include <initializer_list>

class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QWidget;

// How the pieces of the "Trial Run" window are made and shown; the window says where
// each goes and when.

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
// The run-type choice, its two buttons apart.
QHBoxLayout *runTypeRow(QRadioButton *once, QRadioButton *continuous);

// The tables' header, fixed texts and empty Value cells; only a Value cell is editable.
void fillJogTable(QTableWidget *table);
void fillOperationTable(QTableWidget *table);
// A click on the Value column lets that cell be edited; a click elsewhere lets none be.
void editOnlyValueColumn(QTableWidget *table, int clickedColumn);
void emptyValueColumn(QTableWidget *table);

// A modal box without parent and with one OK button, as every box of the window.
void showPlainBox(QMessageBox::Icon icon, const QString &title, const QString &text);

#endif // TRIALRUNBUILDERS_H
