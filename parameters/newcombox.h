#ifndef NEWCOMBOX_H
#define NEWCOMBOX_H

#include <QWidget>

class QComboBox;
class QLabel;

// A captioned drop-down: one per digit or digit group of a bit-field parameter. The
// page that places it names, connects and sets the inner `combo` itself.
class NewCombox : public QWidget
{
    Q_OBJECT

public:
    // The digit form: the items "0" to "9".
    explicit NewCombox(QString caption);
    // The list form: the given items, flush with the widget's edges.
    NewCombox(QString caption, QStringList items);

    QComboBox *combo;
    QLabel *label;

private:
    void build(const QString &caption, const QStringList &items);
};

#endif // NEWCOMBOX_H
