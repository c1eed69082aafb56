#ifndef SCOPEPANELS_H
#define SCOPEPANELS_H

#include <QList>

class QFrame;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

// The Scope window's frame: the plot column (trace above the channel rows) and the right
// column of property groups, each side panel with the picture button that hides it.
class ScopePanels
{
public:
    // The columns inside `content`, empty but for the two hide buttons.
    void build(QWidget *content);
    void addPlot(QWidget *plotter);
    // The channel rows side by side in `bottomFrame`, below the plot.
    void addChannelRows(const QList<QWidget *> &rows);
    void addGroup(QWidget *group, bool spaceAfter);
    // Puts the right column beside the plot column, below what `content` holds already.
    void finish();

    void toggleBottom();
    void toggleRight();
    // The property groups keep every control at its size hint, the channel row its height.
    void fitRightColumn();
    void fitChannelRow();

    QVBoxLayout *mainColumn = nullptr;
    QVBoxLayout *plotColumn = nullptr;
    QVBoxLayout *rightColumn = nullptr;
    QVBoxLayout *rightContent = nullptr;
    QHBoxLayout *mainRow = nullptr;
    QHBoxLayout *hideRightRow = nullptr;
    QLabel *plotSpacer = nullptr;
    QFrame *bottomFrame = nullptr;
    QScrollArea *bottomScroll = nullptr;
    QFrame *rightFrame = nullptr;
    QScrollArea *rightScroll = nullptr;
    QPushButton *hideBottomButton = nullptr;
    QPushButton *hideRightButton = nullptr;
};

#endif // SCOPEPANELS_H
