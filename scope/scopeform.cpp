/*
 * Builds the widgets of the window's form, sets their starting states and hands them back in
 * structs or as bare pointers; no signal is connected here. Most widgets are made without a parent
 * and gain one when their layout sits on a parent widget, so the caller has to place what it gets.
 * The struct methods later switch groups of these widgets between open and closed. Some of them
 * pick a widget by its index in a list, so the order in which the builders append must be kept.
 */
#include "scopeform.h"

#include "channelconfig.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

constexpr int EditWidth = 80;

// The form's texts belong to the window.
QString tr(const char *text)
{
    // A free function has no class context of its own, so the context is passed by hand and the
    // texts are looked up under "Scope".
    return QCoreApplication::translate("Scope", text);
}

QHBoxLayout *rowWithoutMargins()
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

QLineEdit *conditionEdit(const QString &text)
{
    auto *edit = new QLineEdit(text);
    edit->setFixedWidth(EditWidth);
    edit->setEnabled(false);
    return edit;
}

} // namespace

void ScopeToolBarActions::showRunAsStop(bool stop) const
{
    run->setText(stop ? tr("Stop") : tr("Run"));
    run->setIcon(QIcon(stop ? QStringLiteral(":/pic/pic/stop.png") : QStringLiteral(":/pic/pic/start.png")));
}

// Run is not in the list, so its state is untouched while it reads "Stop"; the file, zoom, shift
// and background commands are not switched here either.
void ScopeToolBarActions::setActionsEnabled(bool enabled) const
{
    for (QAction *action : {clearScreen, printScreen, showAllAdjust, showAll, xMeasurement, yMeasurement, fft})
        action->setEnabled(enabled);
}

QToolBar *buildScopeToolBar(QObject *actionParent, ScopeToolBarActions *actions)
{
    struct Entry {
        const char *icon;
        QString text;
        // Points at a member of the caller's struct, so the one loop below can both create the
        // action and store it there.
        QAction **action;
    };
    const Entry entries[] = {
        {":/pic/pic/OpenSCP.png", tr("Open a SCP File"), &actions->open},
        {":/pic/pic/saveScp.png", tr("Save as a SCP File"), &actions->save},
        {":/pic/pic/saveImage.png", tr("Print Screen"), &actions->printScreen},
        {":/pic/pic/scopeBg.png", tr("Change Backgrond Color"), &actions->background},
        {":/pic/pic/ZoomIn.png", tr("Zoom in"), &actions->zoomIn},
        {":/pic/pic/ZoomOut.png", tr("Zoom Out"), &actions->zoomOut},
        {":/pic/pic/showAllData.png", tr("Show all data in screen"), &actions->showAll},
        {":/pic/pic/showAllDataMaxMin.png", tr("Show all data in screen, and adjust max/min value automatically"),
         &actions->showAllAdjust},
        {":/pic/pic/wavaLeft.png", tr("Shift Left"), &actions->left},
        {":/pic/pic/waveRight.png", tr("Shift Right"), &actions->right},
        {":/pic/pic/waveTop.png", tr("Shift Up"), &actions->up},
        {":/pic/pic/waveBottom.png", tr("Shift Down"), &actions->down},
        {":/pic/pic/xAxis.png", tr("X-Axis measurement"), &actions->xMeasurement},
        {":/pic/pic/yAxis.png", tr("Y-Axis measurement"), &actions->yMeasurement},
        {":/pic/pic/ClearScreen.png", tr("Clear Screen"), &actions->clearScreen},
        {":/pic/pic/FFT.png", tr("FFT"), &actions->fft},
        {":/pic/pic/start.png", tr("Run"), &actions->run},
    };
    auto *toolBar = new QToolBar;
    for (const Entry &entry : entries) {
        *entry.action = new QAction(QIcon(QLatin1String(entry.icon)), entry.text, actionParent);
        // Compares the member's address, not its text, so the separator stays before Run in every
        // language.
        if (entry.action == &actions->run)
            toolBar->addSeparator();
        toolBar->addAction(*entry.action);
    }
    actions->zoomIn->setEnabled(false);
    actions->zoomOut->setEnabled(false);
    return toolBar;
}

QString borderImage(const char *picture)
{
    return QStringLiteral("border-image: url(%1);").arg(QLatin1String(picture));
}

QPushButton *pictureButton(const char *picture)
{
    auto *button = new QPushButton;
    button->setFlat(true);
    // A fixed size also resizes the button at once, so width() is right before any layout has run;
    // bottomBlock and ScopePanels measure their blanks by it.
    button->setFixedSize(QPixmap(QLatin1String(picture)).size());
    button->setStyleSheet(borderImage(picture));
    return button;
}

QScrollArea *heightScroller(QWidget *content)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Without a horizontal bar, content wider than the viewport is cut off, so the scroller must
    // be kept wide enough; ScopePanels::fitRightColumn does that.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    return scroll;
}

QLabel *sunkenRule()
{
    auto *rule = new QLabel;
    rule->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    rule->setFixedHeight(2);
    return rule;
}

QVBoxLayout *bottomBlock(QPushButton *hideButton, QFrame *frame, QScrollArea *scroll, const QList<QWidget *> &rows)
{
    QHBoxLayout *hideRow = rowWithoutMargins();
    hideRow->addStretch();
    hideRow->addWidget(hideButton);
    // ScopePanels::addPlot puts an equally wide blank beside the trace, so the button ends up
    // under the trace's right edge instead of the column's.
    auto *buttonSpacer = new QLabel;
    buttonSpacer->setFixedWidth(hideButton->width());
    hideRow->addWidget(buttonSpacer);

    // The frame needs its layout before scroll->setWidget below, which takes the frame over as its
    // child.
    auto *frameRow = new QHBoxLayout(frame);
    frameRow->setContentsMargins(0, 0, 0, 0);
    for (QWidget *row : rows)
        frameRow->addWidget(row);

    auto *block = new QVBoxLayout;
    block->setContentsMargins(0, 0, 0, 0);
    block->addLayout(hideRow);
    // The channel frames scroll sideways where the window is too narrow for all four.
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setWidget(frame);
    block->addWidget(scroll);
    return block;
}

QList<ChannelConfig *> buildChannelRows(const QStringList &quantityNames, const QString (&colors)[4])
{
    const QString titles[4] = {tr("CH1"), tr("CH2"), tr("CH3"), tr("CH4")};
    QList<ChannelConfig *> rows;
    for (int c = 0; c < 4; ++c) {
        auto *row = new ChannelConfig(titles[c], quantityNames);
        row->setChannelColor(colors[c]);
        rows.append(row);
    }
    // Row 0 keeps the selection it was built with; rows 1 to 3 move to quantity indexes 1 to 3, so
    // CH2 starts on the second name.
    for (int c = 1; c < 4; ++c)
        rows[c]->quantityCombo->setCurrentIndex(c);
    // Object names stay untranslated, unlike the titles, so they are the same in any language: c =
    // 0 gives CH1, c = 3 gives CH4.
    for (int c = 0; c < 4; ++c)
        rows[c]->quantityCombo->setObjectName(QStringLiteral("CH%1").arg(c + 1));
    return rows;
}

PropertiesGroup buildPropertiesGroup()
{
    PropertiesGroup built;
    built.group = new QGroupBox(tr("Properties"));
    built.showGrid = new QCheckBox(tr("Show Grid Line"));
    built.showGrid->setChecked(true);
    built.autoScale = new QCheckBox(tr("Auto adjust the scope display"));
    built.keepMaxMin = new QCheckBox(tr("Keep current max/min value next start"));

    auto *coordinateGroup = new QGroupBox(tr("When display all data in sceen,"));
    built.individualCoordinate = new QRadioButton(tr("channels use individual coordinate"));
    built.sameCoordinate = new QRadioButton(tr("channels use the same coordinate"));
    built.sameCoordinate->setChecked(true);
    auto *coordinateLayout = new QVBoxLayout(coordinateGroup);
    coordinateLayout->addWidget(built.individualCoordinate);
    coordinateLayout->addWidget(built.sameCoordinate);

    auto *layout = new QVBoxLayout(built.group);
    layout->addWidget(built.showGrid);
    layout->addWidget(built.autoScale);
    layout->addWidget(built.keepMaxMin);
    layout->addWidget(coordinateGroup);
    return built;
}

FineTuningGroup buildFineTuningGroup()
{
    FineTuningGroup built;
    built.group = new QGroupBox(tr("Fine Tuning"));
    built.enable = new QCheckBox(tr("Enable Fine Tuning"));

    struct Box {
        QString text;
        const char *name;
        int row;
        int column;
    };
    const Box boxes[] = {{tr("CH1"), "CH1", 0, 0}, {tr("CH2"), "CH2", 1, 0},
                         {tr("CH3"), "CH3", 2, 0}, {tr("CH4"), "CH4", 3, 0},
                         {tr("zoom Time-Axis"), "Time-Axis", 0, 1}, {tr("Zoom Value-axis"), "Value-axis", 1, 1}};
    auto *grid = new QGridLayout;
    for (const Box &choice : boxes) {
        auto *box = new QCheckBox(choice.text);
        box->setObjectName(QLatin1String(choice.name));
        box->setEnabled(false);
        grid->addWidget(box, choice.row, choice.column);
        // The table fixes the list order: timeAxis() reads index 4, valueAxis() index 5, and
        // openBoxes treats everything from 4 up as an axis.
        built.boxes.append(box);
    }

    auto *layout = new QVBoxLayout(built.group);
    layout->addWidget(built.enable);
    layout->addLayout(grid);
    return built;
}

StopConditionGroup buildStopConditionGroup()
{
    StopConditionGroup built;
    built.group = new QGroupBox(tr("Stop Condition"));
    built.enable = new QCheckBox(tr("Enable Stop Condition"));

    auto *channelGroup = new QGroupBox(tr("Channel"));
    auto *channelLayout = new QVBoxLayout(channelGroup);
    auto *operationGroup = new QGroupBox(tr("Operation"));
    auto *operationLayout = new QVBoxLayout(operationGroup);
    // chosen() returns these texts as the condition itself, so translating or rewording one
    // changes the data, not just a label.
    const QString texts[] = {QStringLiteral("CH1"), QStringLiteral("CH2"), QStringLiteral("CH3"), QStringLiteral("CH4"),
                             QStringLiteral(">="), QStringLiteral("="), QStringLiteral("<=")};
    // The first four go to the channel box, the last three to the operation box. Radio buttons
    // exclude each other only under the same parent, so index 0 (CH1) and index 4 (>=) can both be
    // checked below.
    for (int i = 0; i < 7; ++i) {
        auto *button = new QRadioButton(texts[i]);
        button->setEnabled(false);
        (i < 4 ? channelLayout : operationLayout)->addWidget(button);
        built.conditionButtons.append(button);
    }
    built.conditionButtons[0]->setChecked(true);
    built.conditionButtons[4]->setChecked(true);

    QHBoxLayout *groupsRow = rowWithoutMargins();
    groupsRow->addWidget(channelGroup);
    groupsRow->addWidget(operationGroup);

    built.stopValue = conditionEdit(QStringLiteral("0"));
    QHBoxLayout *valueRow = rowWithoutMargins();
    valueRow->addWidget(new QLabel(tr("Stop Value:")), 1);
    valueRow->addWidget(built.stopValue);
    valueRow->addWidget(new QLabel(QStringLiteral("  ")));

    built.duration = conditionEdit(QStringLiteral("20000"));
    QHBoxLayout *durationRow = rowWithoutMargins();
    durationRow->addWidget(new QLabel(tr("Condition satisfied,last")));
    durationRow->addWidget(built.duration);
    durationRow->addWidget(new QLabel(tr("ms")));

    auto *layout = new QVBoxLayout(built.group);
    layout->addWidget(built.enable);
    layout->addLayout(groupsRow);
    layout->addLayout(valueRow);
    layout->addLayout(durationRow);
    return built;
}

// Leaves the enable box alone, so the condition can still be switched on while the rest is closed.
void StopConditionGroup::setEditable(bool on) const
{
    for (QRadioButton *button : conditionButtons)
        button->setEnabled(on);
    stopValue->setEnabled(on);
    duration->setEnabled(on);
}

// Splits the one list at index 4: with buttons 1 and 6 checked, channel becomes "CH2" and
// operation "<=", giving a map with the single entry CH2 to <=. Both sets start with one button
// on, so neither text stays empty.
QMap<QString, QString> StopConditionGroup::chosen() const
{
    QString channel;
    QString operation;
    for (int i = 0; i < conditionButtons.size(); ++i) {
        if (conditionButtons[i]->isChecked())
            (i < 4 ? channel : operation) = conditionButtons[i]->text();
    }
    return {{channel, operation}};
}

// Opening enables all six boxes but checks only indexes 4 and 5, leaving CH1 to CH4 as they were;
// closing disables and unchecks all six.
void FineTuningGroup::openBoxes(bool on) const
{
    for (int i = 0; i < boxes.size(); ++i) {
        boxes[i]->setEnabled(on);
        // The time and value axis boxes, last in the list, start checked.
        if (i >= 4 || !on)
            boxes[i]->setChecked(on);
    }
}

void FineTuningGroup::reset() const
{
    // The switch goes first: if unchecking it runs a connected slot, the loop below still has the
    // last word on the boxes.
    enable->setChecked(false);
    for (QCheckBox *box : boxes) {
        box->setChecked(false);
        box->setEnabled(false);
    }
}
