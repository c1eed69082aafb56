/*
 * Assembles the window's columns around the trace and lets the two side panels fold away. The
 * calls have an order: build creates the columns and buttons the others use, addPlot goes before
 * addChannelRows because both append to plotColumn, and finish closes the right column once the
 * groups are in. The toggles need the scroll areas that addChannelRows and finish create.
 */
#include "scopepanels.h"

#include "scopeform.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr char HideBottomPicture[] = ":/pic/pic/DownUp1.bmp";
constexpr char ShowBottomPicture[] = ":/pic/pic/DownUp2.bmp";
constexpr char HideRightPicture[] = ":/pic/pic/ScrR.bmp";
constexpr char ShowRightPicture[] = ":/pic/pic/ScrL.bmp";
constexpr int GroupSpacing = 10;

} // namespace

void ScopePanels::build(QWidget *content)
{
    mainColumn = new QVBoxLayout(content);

    plotColumn = new QVBoxLayout;
    hideBottomButton = pictureButton(HideBottomPicture);

    rightFrame = new QFrame;
    hideRightButton = pictureButton(HideRightPicture);
    hideRightRow = new QHBoxLayout;
    hideRightRow->addWidget(hideRightButton);
    hideRightRow->addStretch();
    hideRightRow->setContentsMargins(0, 5, -20, 0);
    rightContent = new QVBoxLayout(rightFrame);
    rightContent->setContentsMargins(0, 0, 0, 0);
}

void ScopePanels::addPlot(QWidget *plotter)
{
    plotSpacer = new QLabel;
    plotSpacer->setFixedWidth(hideBottomButton->width());
    auto *plotRow = new QHBoxLayout;
    plotRow->addWidget(plotter);
    plotRow->addWidget(plotSpacer);
    plotColumn->addLayout(plotRow);
    plotColumn->setContentsMargins(hideBottomButton->width(), 5, 2, 0);
}

void ScopePanels::addChannelRows(const QList<QWidget *> &rows)
{
    bottomFrame = new QFrame;
    bottomFrame->setContentsMargins(-10, 0, 0, 0);
    bottomFrame->setObjectName(QStringLiteral("bottomFrame"));
    bottomScroll = new QScrollArea;
    plotColumn->addLayout(bottomBlock(hideBottomButton, bottomFrame, bottomScroll, rows));
    // Measured only now, as the frame's size hint depends on the rows it holds.
    fitChannelRow();
}

void ScopePanels::addGroup(QWidget *group, bool spaceAfter)
{
    rightContent->addWidget(group);
    if (spaceAfter)
        rightContent->addSpacing(GroupSpacing);
}

void ScopePanels::finish()
{
    rightContent->setSpacing(GroupSpacing);
    rightContent->addStretch();
    rightColumn = new QVBoxLayout;
    rightColumn->setSpacing(5);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->addLayout(hideRightRow);
    rightScroll = heightScroller(rightFrame);
    rightColumn->addWidget(rightScroll, 1);
    // Has to follow the addGroup calls, since the width is measured from the groups already in
    // rightFrame.
    fitRightColumn();
    rightColumn->addStretch();

    mainRow = new QHBoxLayout;
    mainRow->setContentsMargins(0, 0, 0, 0);
    // Stretch 2 against 0 gives spare width to the trace, not to the property groups.
    mainRow->addLayout(plotColumn, 2);
    mainRow->addLayout(rightColumn, 0);

    mainColumn->setContentsMargins(0, 0, 0, 0);
    mainColumn->setSpacing(0);
    mainColumn->addWidget(sunkenRule());
    // mainColumn is installed on the content widget, so this step gives the widgets in both
    // columns their parent; until then those layouts have no widget to hand them to.
    mainColumn->addLayout(mainRow);
}

void ScopePanels::toggleBottom()
{
    if (bottomScroll->isVisible()) {
        bottomScroll->hide();
        hideBottomButton->setStyleSheet(borderImage(ShowBottomPicture));
    } else {
        bottomScroll->show();
        hideBottomButton->setStyleSheet(borderImage(HideBottomPicture));
    }
}

// The button sits in hideRightRow, outside rightScroll, so it stays on screen to bring the panel
// back.
void ScopePanels::toggleRight()
{
    if (rightScroll->isHidden()) {
        rightScroll->show();
        hideRightButton->setStyleSheet(borderImage(HideRightPicture));
    } else {
        rightScroll->hide();
        hideRightButton->setStyleSheet(borderImage(ShowRightPicture));
        hideRightRow->setContentsMargins(0, 0, 0, 0);
        hideRightRow->addStretch(0);
    }
}

// The property groups keep every control at its size hint; only their height scrolls.
void ScopePanels::fitRightColumn()
{
    // Horizontal scrolling is off here, so a narrower area would cut the controls. A content
    // minimum of 200 with a bar of 16 gives 216.
    if (rightScroll)
        rightScroll->setMinimumWidth(rightFrame->minimumSizeHint().width()
                                     + rightScroll->verticalScrollBar()->sizeHint().width());
}

// The channel row keeps its height, with room for the scroll bar below it.
void ScopePanels::fitChannelRow()
{
    // A frame hint of 120 with a bar of 16 fixes the height at 136, so the bar takes no height
    // from the rows when it appears.
    if (bottomScroll)
        bottomScroll->setFixedHeight(bottomFrame->sizeHint().height()
                                     + bottomScroll->horizontalScrollBar()->sizeHint().height());
}
