#ifndef SCOPEGROUPS_H
#define SCOPEGROUPS_H

#include <QList>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

// The property groups of the "Scope" window's right-hand column, built with their widgets
// in place and in their initial states. The window keeps the widgets it reads, connects
// them to its slots and adds the groups to its column.

struct PropertiesGroup
{
    QGroupBox *group = nullptr;
    QCheckBox *showGrid = nullptr;
    QCheckBox *autoScale = nullptr;
    QCheckBox *keepMaxMin = nullptr;
    QRadioButton *individualCoordinate = nullptr;
    QRadioButton *sameCoordinate = nullptr;
};
PropertiesGroup buildPropertiesGroup();

struct FineTuningGroup
{
    QGroupBox *group = nullptr;
    QCheckBox *enable = nullptr;
    // CH1 .. CH4, then the time axis and the value axis; all disabled at first.
    QList<QCheckBox *> boxes;
};
FineTuningGroup buildFineTuningGroup();

struct StopConditionGroup
{
    QGroupBox *group = nullptr;
    QCheckBox *enable = nullptr;
    // CH1 .. CH4, then >=, =, <=; all disabled at first, CH1 and >= checked.
    QList<QRadioButton *> conditionButtons;
    QLineEdit *stopValue = nullptr;
    QLineEdit *duration = nullptr;
};
StopConditionGroup buildStopConditionGroup();

// The condition's buttons and edits open (or closed) for the user.
void setConditionEditable(const QList<QRadioButton *> &buttons, QLineEdit *stopValue, QLineEdit *duration, bool on);

#endif // SCOPEGROUPS_H
