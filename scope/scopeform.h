#ifndef SCOPEFORM_H
#define SCOPEFORM_H

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class ChannelConfig;
class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QToolBar;
class QVBoxLayout;
class QWidget;

// The parts of the "Scope" window's form, built with their widgets in place and in their
// initial states. The window keeps the widgets it reads, connects them to its slots and
// places the parts in its layouts.

// The tool bar's actions, in their order on the bar.
struct ScopeToolBarActions
{
    QAction *open = nullptr;
    QAction *save = nullptr;
    QAction *printScreen = nullptr;
    QAction *background = nullptr;
    QAction *zoomIn = nullptr;
    QAction *zoomOut = nullptr;
    QAction *showAll = nullptr;
    QAction *showAllAdjust = nullptr;
    QAction *left = nullptr;
    QAction *right = nullptr;
    QAction *up = nullptr;
    QAction *down = nullptr;
    QAction *xMeasurement = nullptr;
    QAction *yMeasurement = nullptr;
    QAction *clearScreen = nullptr;
    QAction *fft = nullptr;
    QAction *run = nullptr;

    // Run reads "Stop" with its picture while a capture or a reading goes on.
    void showRunAsStop(bool stop) const;
    // The view commands that would disturb a capture or a reading.
    void setActionsEnabled(bool enabled) const;
};
// The actions are children of `actionParent`; Run stands apart behind a separator, and
// the zoom commands start disabled.
QToolBar *buildScopeToolBar(QObject *actionParent, ScopeToolBarActions *actions);

// The style that paints `picture` over a whole widget.
QString borderImage(const char *picture);
// A flat button of the picture's size, painted with it.
QPushButton *pictureButton(const char *picture);
// Scrolls `content` up and down only, without a frame.
QScrollArea *heightScroller(QWidget *content);
// The sunken rule of height 2 under the tool bar.
QLabel *sunkenRule();

// Below the trace: a row with the hide button at its right end (a blank as wide as the
// button after it), then `frame` holding `rows` side by side inside `scroll`.
QVBoxLayout *bottomBlock(QPushButton *hideButton, QFrame *frame, QScrollArea *scroll, const QList<QWidget *> &rows);

// The four channel rows, titled CH1 .. CH4 in `colors`, on the first four quantities; their
// quantity lists are named CH1 .. CH4 too.
QList<ChannelConfig *> buildChannelRows(const QStringList &quantityNames, const QString (&colors)[4]);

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

    QCheckBox *timeAxis() const { return boxes.value(4); }
    QCheckBox *valueAxis() const { return boxes.value(5); }
    // The boxes open, with the two axis boxes checked, or all closed and unchecked.
    void openBoxes(bool on) const;
    // The switch and every box off, the boxes closed.
    void reset() const;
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

    // The condition's buttons and edits open (or closed) for the user.
    void setEditable(bool on) const;
    // The checked channel's text ("CH1" .. "CH4") to the checked operation's.
    QMap<QString, QString> chosen() const;
};
StopConditionGroup buildStopConditionGroup();

#endif // SCOPEFORM_H
