// The window's three steps and the two buttons that move between them.
#include "trialrun.h"

#include "indicationlable.h"
#include "labelgrop.h"
#include "trialrunbuilders.h"
#include "trialrunlook.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace TrialRunLook;

namespace {

// The family name is not ASCII, so this text must be read with QString::fromUtf8; QLatin1String,
// enough for the plain styles below, would garble it.
constexpr char JogTableStyle[] = "background-color:rgb(232, 238, 247);font: 9pt \"微软雅黑\";";
constexpr char OperationTableStyle[] = "background-color:rgb(232, 238, 247)";
constexpr char EnabledGroupStyle[] = "color:black";
constexpr char DisabledGroupStyle[] = "color:gray";
constexpr char TableFont[] = "微软雅黑";

constexpr int StepSpacing = 15;

} // namespace

// Puts the window together from the three step builders, which must run first: each leaves its
// finished row in a member layout that is added here. The widgets are created without a parent and
// get one when the layouts holding them join the layout of contentWidget.
void TrialRun::initUi()
{
    initJogUi();
    initPositionInfoUi();
    initOperationUi();

    jogRunButton = textButton(tr("JOG RUN"));
    // The window opens on the first step, so there is no earlier one to go back to.
    jogRunButton->setEnabled(false);
    connect(jogRunButton, &QPushButton::clicked, this, &TrialRun::previousStepSlt);
    positionRunButton = textButton(tr("Position RUN"));
    connect(positionRunButton, &QPushButton::clicked, this, &TrialRun::nextStepSlt);

    stopLateNote = new QLabel;
    stopLateNote->setObjectName(QStringLiteral("stopLateNote"));
    // With the Ignored policy the width of the note's text does not count, so a long note cannot
    // widen the window; the stretch of 1 gives it what the two buttons leave free.
    stopLateNote->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *stepButtons = new QHBoxLayout;
    stepButtons->addWidget(stopLateNote, 1);
    stepButtons->addWidget(jogRunButton);
    stepButtons->addWidget(positionRunButton);

    auto *layout = new QVBoxLayout(contentWidget);
    // The stretches 3, 3, 3 and 1 share out the height left after the two gaps: with 500 pixels to
    // share, each step gets about 150 and the button row 50, as far as the widgets' own size
    // limits allow.
    layout->addLayout(jogStepLayout, 3);
    layout->addSpacing(StepSpacing);
    layout->addLayout(positionInfoStepLayout, 3);
    layout->addSpacing(StepSpacing);
    layout->addLayout(operationStepLayout, 3);
    layout->addLayout(stepButtons, 1);
}

void TrialRun::initJogUi()
{
    jogGroup = new QGroupBox(tr("Run JOG"));
    jogStepLabel = stepLabel(tr("Frist Step"), ActiveStepStyle);

    jogTable = new QTableWidget;
    jogTable->setStyleSheet(QString::fromUtf8(JogTableStyle));
    // Filled before itemChanged is connected, so that the cells set here do not reach
    // jogitemChanged as if the user had typed them.
    fillJogTable(jogTable);
    connect(jogTable, &QTableWidget::cellClicked, this, &TrialRun::jogTableWidgetCellClicked);
    connect(jogTable, &QTableWidget::itemChanged, this, &TrialRun::jogitemChanged);

    servoOnButton = textButton(tr("Servo ON"));
    servoOffButton = textButton(tr("Servo OFF"));
    // As wide as an image button and a margin, two thirds of its height.
    const QSize servoSize(buttonSize.width() + 15, static_cast<int>(buttonSize.height() / 1.5));
    // The cast drops the fraction: a button size of 90 by 50 gives 105 by 33, from 33.3.
    fixTextButtonSize(servoOnButton, servoSize);
    fixTextButtonSize(servoOffButton, servoSize);
    connect(servoOnButton, &QPushButton::clicked, this, &TrialRun::servoOnSlt);
    connect(servoOffButton, &QPushButton::clicked, this, &TrialRun::servoOFFSlt);

    jogForwardButton = imageButton(buttonSize, JogForwardPressedStyle);
    jogRollbackButton = imageButton(buttonSize, JogRollbackPressedStyle);
    jogForwardButton->setEnabled(false);
    jogRollbackButton->setEnabled(false);
    // Press and release are connected apart because clicked comes only after the release, too late
    // to start something that lasts while the button is held.
    connect(jogForwardButton, &QPushButton::pressed, this, &TrialRun::jogforewardPressedSlt);
    connect(jogForwardButton, &QPushButton::released, this, &TrialRun::jogforewardReleasedSlt);
    connect(jogRollbackButton, &QPushButton::pressed, this, &TrialRun::jogrollbackPressedSlt);
    connect(jogRollbackButton, &QPushButton::released, this, &TrialRun::jogrollbackReleasedSlt);

    auto *groupLayout = new QVBoxLayout(jogGroup);
    groupLayout->addWidget(jogTable);
    groupLayout->addLayout(tightRow({servoOnButton, servoOffButton}));
    groupLayout->addLayout(tightRow({jogForwardButton, jogRollbackButton}));
    groupLayout->setContentsMargins(0, 0, 0, 5);

    jogStepLayout = stepRow(jogStepLabel, jogGroup);
}

void TrialRun::initPositionInfoUi()
{
    positionInfoGroup = new QGroupBox(tr("Position Pnformation(Uint: PUU)"));
    positionInfoStepLabel = stepLabel(tr("Second Step"), InactiveStepStyle);

    forwardLimitGroup = new LabelGrop(tr("Forward limit position"));
    currentPositionGroup = new LabelGrop(tr("Current position"));
    rollbackLimitGroup = new LabelGrop(tr("Rollback limit position"));

    positionIndicator = new IndicationLable;
    auto *groupLayout = new QVBoxLayout(positionInfoGroup);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    // Two empty labels keep the three values apart.
    groupLayout->addLayout(tightRow({forwardLimitGroup, new QLabel, currentPositionGroup, new QLabel, rollbackLimitGroup}));
    groupLayout->addSpacing(StepSpacing);
    groupLayout->addWidget(positionIndicator);
    // Hidden, it takes no room; the session decides when it shows.
    positionWaitNote = new QLabel(tr("Waiting for the drive: the position shown is not live."));
    positionWaitNote->setObjectName(QStringLiteral("positionWaitNote"));
    // The sentence breaks into lines instead of forcing the group to be as wide as its text.
    positionWaitNote->setWordWrap(true);
    positionWaitNote->hide();
    groupLayout->addWidget(positionWaitNote);

    positionInfoStepLayout = stepRow(positionInfoStepLabel, positionInfoGroup);
    // Has to come last, since it touches the label, the indicator, the group and the row layout,
    // which must all exist by then.
    setPositionInfoStepEnabled(false);
}

void TrialRun::initOperationUi()
{
    operationGroup = new QGroupBox(tr("Position Operation"));
    operationStepLabel = stepLabel(tr("Third Step"), InactiveStepStyle);

    operationTable = new QTableWidget;
    operationTable->setStyleSheet(QLatin1String(OperationTableStyle));
    // Changing a copy of the table's own font replaces the family alone and keeps the size and
    // weight.
    QFont tableFont = operationTable->font();
    tableFont.setFamily(QString::fromUtf8(TableFont));
    operationTable->setFont(tableFont);
    fillOperationTable(operationTable);
    operationTable->setEditTriggers(QAbstractItemView::DoubleClicked);
    connect(operationTable, &QTableWidget::cellClicked, this, &TrialRun::operationTableWidgetCellClicked);

    onceRadio = new QRadioButton(tr("Once"));
    continuousRadio = new QRadioButton(tr("Continuous"));

    positionForwardButton = imageButton(buttonSize, PositionForwardPressedStyle);
    runPauseButton = imageButton(buttonSize, RunPressedStyle);
    // The name is state, not just a label: positionPauseBtnSlt compares it with "Run" to choose
    // between starting and pausing, and swaps it on each accepted click. Starting with "Run" makes
    // the first click a start.
    runPauseButton->setObjectName(QStringLiteral("Run"));
    positionRollbackButton = imageButton(buttonSize, PositionRollbackPressedStyle);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(positionForwardButton);
    buttonRow->addWidget(runPauseButton);
    buttonRow->addWidget(positionRollbackButton);

    auto *groupLayout = new QVBoxLayout(operationGroup);
    groupLayout->addWidget(operationTable);
    groupLayout->addLayout(runTypeRow(onceRadio, continuousRadio));
    groupLayout->addLayout(buttonRow);

    // A switch between the radios toggles both, one off and one on. Each slot returns at once when
    // its radio goes off, so the table is read or written once for each change.
    connect(onceRadio, &QRadioButton::toggled, this, &TrialRun::singleBtnToggledSlt);
    connect(continuousRadio, &QRadioButton::toggled, this, &TrialRun::continuousBtnToggledSlt);
    connect(positionForwardButton, &QPushButton::pressed, this, &TrialRun::positionforewardPressedSlt);
    connect(positionForwardButton, &QPushButton::released, this, &TrialRun::positionforewardReleasedSlt);
    // One click toggles the continuous run, so clicked is enough here, while a single move begins
    // with the press and is ended by the release.
    connect(runPauseButton, &QPushButton::clicked, this, &TrialRun::positionPauseBtnSlt);
    connect(positionRollbackButton, &QPushButton::pressed, this, &TrialRun::positionrollbackPressedSlt);
    connect(positionRollbackButton, &QPushButton::released, this, &TrialRun::positionrollbackReleasedSlt);

    operationStepLayout = stepRow(operationStepLabel, operationGroup);
    // Connected after the table is filled and both radios exist: positionItemChanged would
    // otherwise take the filling for edits and ask radios not yet created which run type is
    // chosen.
    connect(operationTable, &QTableWidget::itemChanged, this, &TrialRun::positionItemChanged);
    setOperationStepEnabled(false);
    setPositionButtonsEnabled(false);
    operationTable->horizontalHeader()->setHighlightSections(false);
    operationTable->horizontalHeader()->setFocusPolicy(Qt::NoFocus);
}

void TrialRun::jogTableWidgetCellClicked(int, int column)
{
    editOnlyValueColumn(jogTable, column);
}

void TrialRun::operationTableWidgetCellClicked(int, int column)
{
    editOnlyValueColumn(operationTable, column);
}

// Steps ---------------------------------------------------------------------------------------

void TrialRun::setJogStepEnabled(bool on)
{
    // Disabling the group box disables all its children with it. Enabling it again does not wake a
    // child that was disabled by its own call, such as the jog buttons after initJogUi.
    jogGroup->setEnabled(on);
    jogStepLabel->setEnabled(on);
    jogGroup->setStyleSheet(QLatin1String(on ? EnabledGroupStyle : DisabledGroupStyle));
}

// The group box itself stays enabled and only changes its text colour, so the three position
// values are not disabled along with the label and the indicator.
void TrialRun::setPositionInfoStepEnabled(bool on)
{
    positionInfoStepLabel->setEnabled(on);
    positionInfoStepLayout->setEnabled(on);
    positionIndicator->setEnabled(on);
    positionInfoGroup->setStyleSheet(QLatin1String(on ? EnabledGroupStyle : DisabledGroupStyle));
}

// QLayout::setEnabled does not change the enabled state of the widgets in the layout, so the table
// and the radios are switched one by one. The three run buttons are left out: enabling the step
// must not by itself allow a move.
void TrialRun::setOperationStepEnabled(bool on)
{
    operationStepLabel->setEnabled(on);
    operationStepLayout->setEnabled(on);
    operationTable->setEnabled(on);
    onceRadio->setEnabled(on);
    continuousRadio->setEnabled(on);
    operationGroup->setStyleSheet(QLatin1String(on ? EnabledGroupStyle : DisabledGroupStyle));
}

// Changes only whether the buttons react, not their pictures. showMoveButtons sets both, according
// to the run type and whether the limits frame has been answered.
void TrialRun::setPositionButtonsEnabled(bool on)
{
    positionForwardButton->setEnabled(on);
    positionRollbackButton->setEnabled(on);
    runPauseButton->setEnabled(on);
}
