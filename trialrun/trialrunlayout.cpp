// The window's three steps and the two buttons that move between them.
#include "trialrun.h"

#include "indicationlable.h"
#include "labelgrop.h"
#include "trialrunlook.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace TrialRunLook;

namespace {

constexpr char JogTableStyle[] = "background-color:rgb(232, 238, 247);font: 9pt \"微软雅黑\";";
constexpr char OperationTableStyle[] = "background-color:rgb(232, 238, 247)";
constexpr char EnabledGroupStyle[] = "color:black";
constexpr char DisabledGroupStyle[] = "color:gray";
constexpr char TableFont[] = "微软雅黑";

constexpr int RowHeight = 20;
constexpr int StepSpacing = 15;
constexpr int StepLeftMargin = 100;
constexpr int StepLabelToGroup = 50;

struct TableRow
{
    const char *parameter;
    const char *range;
    const char *unit;
};

const TableRow JogRows[] = {
    {QT_TRANSLATE_NOOP("TrialRun", "JOG speed value"), "0.0~6000.0", "0.1RPM"},
    {QT_TRANSLATE_NOOP("TrialRun", "JOG acceleration time"), "0~60000", "1MS"},
    {QT_TRANSLATE_NOOP("TrialRun", "JOG deceleration time"), "0~60000", "1MS"},
    {QT_TRANSLATE_NOOP("TrialRun", "JOG torque limit"), "0~300", "1%"},
};

const TableRow OperationRows[] = {
    {QT_TRANSLATE_NOOP("TrialRun", "Moving Distance"), "0~2147483647", "PUU"},
    {QT_TRANSLATE_NOOP("TrialRun", "Maximum running Speed"), "0.0~6000.0", "0.1RPM"},
    {QT_TRANSLATE_NOOP("TrialRun", "Acceleration Time"), "0~60000", "1MS"},
    {QT_TRANSLATE_NOOP("TrialRun", "Wait Time"), "0~3600000", "1ms"},
    {QT_TRANSLATE_NOOP("TrialRun", "Overload protection gain"), "50~300", "1%"},
    {QT_TRANSLATE_NOOP("TrialRun", "Overspeed protection threshold"), "1.0~3.0", "0.1"},
    {QT_TRANSLATE_NOOP("TrialRun", "Position deviation excessive threshold"), "0~13107200", "PULSE"},
};

QLabel *stepLabel(const QString &text, const char *style)
{
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QLatin1String(style));
    return label;
}

// Header, fixed texts and empty Value cells; only a Value cell can ever be edited.
template <int N>
void fillTable(QTableWidget *table, const TableRow (&rows)[N])
{
    table->setRowCount(N);
    table->setColumnCount(4);
    table->setHorizontalHeaderLabels({QCoreApplication::translate("TrialRun", "Parameters"),
                                      QCoreApplication::translate("TrialRun", "Range"),
                                      QCoreApplication::translate("TrialRun", "Uint"),
                                      QCoreApplication::translate("TrialRun", "Value")});
    table->verticalHeader()->hide();
    table->setShowGrid(true);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    for (QHeaderView *header : {table->horizontalHeader(), table->verticalHeader()}) {
        header->setSectionsClickable(false);
        header->setSectionsMovable(false);
    }
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int row = 0; row < N; ++row) {
        const QString texts[] = {QCoreApplication::translate("TrialRun", rows[row].parameter),
                                 QString::fromLatin1(rows[row].range), QString::fromLatin1(rows[row].unit)};
        for (int column = 0; column < ValueColumn; ++column) {
            auto *item = new QTableWidgetItem(texts[column]);
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            if (column > 0)
                item->setTextAlignment(Qt::AlignCenter);
            table->setItem(row, column, item);
        }
        auto *value = new QTableWidgetItem;
        value->setTextAlignment(Qt::AlignCenter);
        table->setItem(row, ValueColumn, value);
        table->setRowHeight(row, RowHeight);
    }
    if (QTableWidgetItem *header = table->horizontalHeaderItem(0))
        header->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QPushButton *imageButton(QSize size, const char *style)
{
    auto *button = new QPushButton;
    button->setFocusPolicy(Qt::NoFocus);
    button->setFlat(true);
    button->setFixedSize(size);
    button->setStyleSheet(QLatin1String(style));
    return button;
}

QPushButton *textButton(const QString &text)
{
    auto *button = new QPushButton(text);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

void TrialRun::initUi()
{
    initJogUi();
    initPositionInfoUi();
    initOperationUi();

    jogRunButton = textButton(tr("JOG RUN"));
    jogRunButton->setEnabled(false);
    connect(jogRunButton, &QPushButton::clicked, this, &TrialRun::previousStepSlt);
    positionRunButton = textButton(tr("Position RUN"));
    connect(positionRunButton, &QPushButton::clicked, this, &TrialRun::nextStepSlt);

    auto *stepButtons = new QHBoxLayout;
    stepButtons->addStretch();
    stepButtons->addWidget(jogRunButton);
    stepButtons->addWidget(positionRunButton);

    auto *layout = new QVBoxLayout(contentWidget);
    layout->addLayout(jogStepLayout, 3);
    layout->addSpacing(StepSpacing);
    layout->addLayout(positionInfoStepLayout, 3);
    layout->addSpacing(StepSpacing);
    layout->addLayout(operationStepLayout, 3);
    layout->addLayout(stepButtons, 1);
}

QHBoxLayout *TrialRun::stepRow(QLabel *label, QGroupBox *group)
{
    auto *labelColumn = new QVBoxLayout;
    labelColumn->addStretch(3);
    labelColumn->addWidget(label, 15);
    labelColumn->addStretch(3);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(StepLeftMargin, 0, 0, 0);
    row->addLayout(labelColumn, 1);
    row->addSpacing(StepLabelToGroup);
    row->addWidget(group, 15);
    return row;
}

void TrialRun::initJogUi()
{
    jogGroup = new QGroupBox(tr("Run JOG"));
    jogStepLabel = stepLabel(tr("Frist Step"), ActiveStepStyle);

    jogTable = new QTableWidget;
    jogTable->setStyleSheet(QString::fromUtf8(JogTableStyle));
    fillTable(jogTable, JogRows);
    connect(jogTable, &QTableWidget::cellClicked, this, &TrialRun::jogTableWidgetCellClicked);
    connect(jogTable, &QTableWidget::itemChanged, this, &TrialRun::jogitemChanged);

    servoOnButton = textButton(tr("Servo ON"));
    servoOffButton = textButton(tr("Servo OFF"));
    // As wide as an image button and a margin, two thirds of its height.
    const QSize servoSize(buttonSize.width() + 15, static_cast<int>(buttonSize.height() / 1.5));
    // Where the installed font draws a text wider than that, its button grows to its size hint.
    for (QPushButton *button : {servoOnButton, servoOffButton}) {
        const int room = servoSize.width() - 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        const bool fits = button->fontMetrics().horizontalAdvance(button->text()) <= room;
        button->setFixedSize(fits ? servoSize : QSize(button->sizeHint().width(), servoSize.height()));
    }
    connect(servoOnButton, &QPushButton::clicked, this, &TrialRun::servoOnSlt);
    connect(servoOffButton, &QPushButton::clicked, this, &TrialRun::servoOFFSlt);
    auto *servoRow = new QHBoxLayout;
    servoRow->setContentsMargins(0, 0, 0, 0);
    servoRow->addWidget(servoOnButton);
    servoRow->addWidget(servoOffButton);

    jogForwardButton = imageButton(buttonSize, JogForwardPressedStyle);
    jogRollbackButton = imageButton(buttonSize, JogRollbackPressedStyle);
    jogForwardButton->setEnabled(false);
    jogRollbackButton->setEnabled(false);
    connect(jogForwardButton, &QPushButton::pressed, this, &TrialRun::jogforewardPressedSlt);
    connect(jogForwardButton, &QPushButton::released, this, &TrialRun::jogforewardReleasedSlt);
    connect(jogRollbackButton, &QPushButton::pressed, this, &TrialRun::jogrollbackPressedSlt);
    connect(jogRollbackButton, &QPushButton::released, this, &TrialRun::jogrollbackReleasedSlt);
    auto *jogRow = new QHBoxLayout;
    jogRow->setContentsMargins(0, 0, 0, 0);
    jogRow->addWidget(jogForwardButton);
    jogRow->addWidget(jogRollbackButton);

    auto *groupLayout = new QVBoxLayout(jogGroup);
    groupLayout->addWidget(jogTable);
    groupLayout->addLayout(servoRow);
    groupLayout->addLayout(jogRow);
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
    auto *valueRow = new QHBoxLayout;
    valueRow->setContentsMargins(0, 0, 0, 0);
    valueRow->addWidget(forwardLimitGroup);
    valueRow->addWidget(new QLabel);
    valueRow->addWidget(currentPositionGroup);
    valueRow->addWidget(new QLabel);
    valueRow->addWidget(rollbackLimitGroup);

    positionIndicator = new IndicationLable;
    auto *groupLayout = new QVBoxLayout(positionInfoGroup);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    groupLayout->addLayout(valueRow);
    groupLayout->addSpacing(StepSpacing);
    groupLayout->addWidget(positionIndicator);

    positionInfoStepLayout = stepRow(positionInfoStepLabel, positionInfoGroup);
    setPositionInfoStepEnabled(false);
}

void TrialRun::initOperationUi()
{
    operationGroup = new QGroupBox(tr("Position Operation"));
    operationStepLabel = stepLabel(tr("Third Step"), InactiveStepStyle);

    operationTable = new QTableWidget;
    operationTable->setStyleSheet(QLatin1String(OperationTableStyle));
    QFont tableFont = operationTable->font();
    tableFont.setFamily(QString::fromUtf8(TableFont));
    operationTable->setFont(tableFont);
    fillTable(operationTable, OperationRows);
    operationTable->setEditTriggers(QAbstractItemView::DoubleClicked);
    connect(operationTable, &QTableWidget::cellClicked, this, &TrialRun::operationTableWidgetCellClicked);

    onceRadio = new QRadioButton(tr("Once"));
    continuousRadio = new QRadioButton(tr("Continuous"));
    auto *radioRow = new QHBoxLayout;
    radioRow->addStretch();
    radioRow->addWidget(onceRadio);
    radioRow->addStretch();
    radioRow->addStretch();
    radioRow->addSpacing(50);
    radioRow->addWidget(continuousRadio);
    radioRow->addStretch();

    positionForwardButton = imageButton(buttonSize, PositionForwardPressedStyle);
    runPauseButton = imageButton(buttonSize, RunPressedStyle);
    runPauseButton->setObjectName(QStringLiteral("Run"));
    positionRollbackButton = imageButton(buttonSize, PositionRollbackPressedStyle);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(positionForwardButton);
    buttonRow->addWidget(runPauseButton);
    buttonRow->addWidget(positionRollbackButton);

    auto *groupLayout = new QVBoxLayout(operationGroup);
    groupLayout->addWidget(operationTable);
    groupLayout->addLayout(radioRow);
    groupLayout->addLayout(buttonRow);

    connect(onceRadio, &QRadioButton::toggled, this, &TrialRun::singleBtnToggledSlt);
    connect(continuousRadio, &QRadioButton::toggled, this, &TrialRun::continuousBtnToggledSlt);
    connect(positionForwardButton, &QPushButton::pressed, this, &TrialRun::positionforewardPressedSlt);
    connect(positionForwardButton, &QPushButton::released, this, &TrialRun::positionforewardReleasedSlt);
    connect(runPauseButton, &QPushButton::clicked, this, &TrialRun::positionPauseBtnSlt);
    connect(positionRollbackButton, &QPushButton::pressed, this, &TrialRun::positionrollbackPressedSlt);
    connect(positionRollbackButton, &QPushButton::released, this, &TrialRun::positionrollbackReleasedSlt);

    operationStepLayout = stepRow(operationStepLabel, operationGroup);
    connect(operationTable, &QTableWidget::itemChanged, this, &TrialRun::positionItemChanged);
    setOperationStepEnabled(false);
    setPositionButtonsEnabled(false);
    operationTable->horizontalHeader()->setHighlightSections(false);
    operationTable->horizontalHeader()->setFocusPolicy(Qt::NoFocus);
}

void TrialRun::jogTableWidgetCellClicked(int, int column)
{
    jogTable->setEditTriggers(column == jogTable->columnCount() - 1
                                  ? QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                                  : QAbstractItemView::NoEditTriggers);
}

void TrialRun::operationTableWidgetCellClicked(int, int column)
{
    operationTable->setEditTriggers(column == operationTable->columnCount() - 1
                                        ? QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                                        : QAbstractItemView::NoEditTriggers);
}

// Steps ---------------------------------------------------------------------------------------

void TrialRun::setJogStepEnabled(bool on)
{
    jogGroup->setEnabled(on);
    jogStepLabel->setEnabled(on);
    jogGroup->setStyleSheet(QLatin1String(on ? EnabledGroupStyle : DisabledGroupStyle));
}

void TrialRun::setPositionInfoStepEnabled(bool on)
{
    positionInfoStepLabel->setEnabled(on);
    positionInfoStepLayout->setEnabled(on);
    positionIndicator->setEnabled(on);
    positionInfoGroup->setStyleSheet(QLatin1String(on ? EnabledGroupStyle : DisabledGroupStyle));
}

void TrialRun::setOperationStepEnabled(bool on)
{
    operationStepLabel->setEnabled(on);
    operationStepLayout->setEnabled(on);
    operationTable->setEnabled(on);
    onceRadio->setEnabled(on);
    continuousRadio->setEnabled(on);
    operationGroup->setStyleSheet(QLatin1String(on ? EnabledGroupStyle : DisabledGroupStyle));
}

void TrialRun::setPositionButtonsEnabled(bool on)
{
    positionForwardButton->setEnabled(on);
    positionRollbackButton->setEnabled(on);
    runPauseButton->setEnabled(on);
}
