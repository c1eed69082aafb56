#ifndef TRIALRUNBUILDERS_H
#define TRIALRUNBUILDERS_H

#include <QSize>
#include <QString>
#include <QStringList>

#include <initializer_list>

class IndicationLable;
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
// Neither run type chosen; an exclusive radio button cannot be unchecked while checkable.
void clearRunTypeChoice(QRadioButton *once, QRadioButton *continuous);
// The marker at `position` between the limits given, repainted.
void showPositionMarker(IndicationLable *indicator, int position, int forwardLimit, int rollbackLimit);
// The Value texts of a table, one per row (empty where a row has no cell).
QStringList valueColumnTexts(const QTableWidget *table);
// A value the drive sent, shown in a row's Value cell without the table reporting an edit.
void showDriveValue(QTableWidget *table, int row, const QString &text);

// Whether a typed text is a value its row takes, and whether it lies inside the row's range;
// each says why in a box when it refuses.
bool inputAccepted(const QString &range, const QString &text);
bool rangeAccepted(const QString &range, double value);

#endif // TRIALRUNBUILDERS_H
