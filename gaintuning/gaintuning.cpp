/*
 * Runs the gain tuning window: it lays out three groups of controls, shows what the drive reports
 * and turns the user's changes into writes. Frames leave through `requests` and
 * writeToSerialPort(); answers enter by handleGaintuning(), pass through `requests` and come back
 * as signals that fill the fields. Filling a field can run the same slots as a user's edit, so the
 * slots ask showsDriveValue() before they write. A change of gain mode or rigidity grade also
 * keeps a snapshot of the group, which settleAttempt() restores when the drive does not take the
 * write.
 */
#include "gaintuning.h"
#include "ui_gaintuning.h"

#include "gainfieldwidgets.h"
#include "gaintuninganswers.h"
#include "gaintuningfields.h"
#include "gaintuningframes.h"
#include "gaintuningregisters.h"
#include "gaintuningrequests.h"
#include "rigiditygrades.h"
#include "settings.h"
#include "taskwindow.h"
#include "userdialogs.h"
#include "windownames.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <array>

using namespace QtCharts;

namespace {

constexpr int ChineseNotchModeWidth = 300;
constexpr int GridColumns = 7;
constexpr int InertiaGridColumns = 5;
constexpr int GroupMargin = 10;
constexpr int TableMinimumWidth = 70;
constexpr int TableMinimumHeight = 105;
constexpr int TableHeaderHeight = 20;
constexpr int ChartMaximumHeight = 100;
// Negative, so that the plot spreads into the space the chart would otherwise leave around it.
constexpr int ChartMargin = -8;
// Which writeGainModeOrGrade writes.
constexpr int WritesGainMode = 0;
constexpr int WritesRigidityGrade = 1;
constexpr int OnlineModeCount = 4;
constexpr int OfflineModeCount = 2;
// The first and last validation index of the gain and notch set fields.
constexpr int FirstGainField = 4;
// Indexes 4 to 10 are seven fields, as many as GainSetFieldCount.
constexpr int LastGainField = 10;
constexpr int FirstNotchField = 11;
// Indexes 11 to 22 are twelve fields: three quantities for each of four filters.
constexpr int LastNotchField = 22;

// A field editable by the user shows black text, one locked by its mode gray.
void showEditable(QWidget *field, bool editable)
{
    field->setEnabled(editable);
    QPalette palette;
    // Setting the role without naming a colour group covers the disabled state too, which is the
    // one a locked field is painted in.
    palette.setColor(QPalette::Text, editable ? QColor(Qt::black) : QColor(Qt::gray));
    field->setPalette(palette);
}

} // namespace

GainTuning::GainTuning(QWidget *parent, const GainTuningTimes &times)
    : QWidget(parent)
    , requests(new GainTuningRequests(times, this))
    , ui(new Ui::GainTuning)
{
    ui->setupUi(this);
    // Bound after setupUi(), which creates the widgets, and before the groups are built: the first
    // item added to a combo box becomes current, which can run a slot connected by name, and those
    // slots go through `fields`.
    fields = std::make_unique<GainFieldWidgets>(*ui);
    QFont windowFont = font();
    windowFont.setFamily(QStringLiteral("微软雅黑"));
    setFont(windowFont);
    setWindowTitle(tr("Gain Tuning"));

    initGainGroup();
    initInertiaGroup();
    initVibrationGroup();
    initRigidityChart();
    initWaitNotes();

    // The first request leaves from the event loop, after the opener has wired the window.
    QTimer::singleShot(0, this, &GainTuning::writeToSerial);
    // The grade's slot runs only when the value changes, so a box that already stands at 0 has its
    // bar coloured here.
    if (ui->spinBoxRigidityGrade->value() == 0)
        colourRigidityBars(0, prevGrade);

    // The window's name goes with each frame because the link hands the answer to the window named
    // with the request.
    connect(requests, &GainTuningRequests::frameReady, this,
            [this](const QByteArray &frame) { emit writeToSerialPort(frame, QLatin1String(WindowNames::GainTuning)); });
    connect(requests, &GainTuningRequests::loadAnswer, this, [this](const QByteArray &data) { decodeLoadAnswer(data); });
    connect(requests, &GainTuningRequests::pollAnswer, this, [this](const QByteArray &data) { decodePollAnswer(data); });
    connect(requests, &GainTuningRequests::gainBlockFinished, this, &GainTuning::gainBlockFinished);
    connect(requests, &GainTuningRequests::notchBlockFinished, this, &GainTuning::notchBlockFinished);
    connect(requests, &GainTuningRequests::readBackAnswer, this, &GainTuning::showReadBack);
    connect(requests, &GainTuningRequests::singleWriteSettled, this, &GainTuning::settleAttempt);
    connect(requests, &GainTuningRequests::writeWaitingChanged, this, &GainTuning::showWaitNote);
    connect(requests, &GainTuningRequests::readWaitingChanged, this, &GainTuning::showWaitNote);
    // Queued: the box waits in its own loop, which must not run inside the answer that ended the block.
    connect(requests, &GainTuningRequests::writeRefused, this, &GainTuning::tellRefusedWrite, Qt::QueuedConnection);
    connect(requests, &GainTuningRequests::writeUnanswered, this, &GainTuning::tellUnansweredWrite,
            Qt::QueuedConnection);

    setStyleSheet(QStringLiteral("font:\"微软雅黑\";"));

    if (QTableWidgetItem *firstHeader = ui->tableWidget->horizontalHeaderItem(0))
        firstHeader->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (QHeaderView *header : {ui->tableWidget->horizontalHeader(), ui->tableWidget->verticalHeader()}) {
        header->setSectionsMovable(false);
        header->setSectionsClickable(false);
        header->setDragEnabled(false);
    }
    ui->tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->tableWidget->setSelectionMode(QAbstractItemView::SingleSelection);

    // The event filter keeps the wheel from changing these three boxes, and without a focus policy
    // they take no focus from Tab, a click or the wheel.
    for (QWidget *wheelless : {static_cast<QWidget *>(ui->comBoxGainMode), static_cast<QWidget *>(ui->spinBoxRigidityGrade),
                               static_cast<QWidget *>(ui->comBoxNotchMode)}) {
        wheelless->installEventFilter(this);
        wheelless->setFocusPolicy(Qt::NoFocus);
    }
    // A spin box's own line edit would hand its policy on to the spin box.
    for (QLineEdit *edit : findChildren<QLineEdit *>()) {
        if (!qobject_cast<QAbstractSpinBox *>(edit->parentWidget()))
            edit->setFocusPolicy(Qt::ClickFocus);
    }
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setFocusPolicy(Qt::NoFocus);
}

GainTuning::~GainTuning()
{
    // The form object only holds pointers; the widgets themselves are children of this window and
    // are destroyed with it.
    delete ui;
}

void GainTuning::initGainGroup()
{
    ui->groupGainMode->setTitle(tr("Gain Mode"));
    ui->labGainAdjustmentMode->setText(tr("Gain Adjustment Mode"));
    ui->labRigidityGrade->setText(tr("Rigidity Grade"));

    ui->comBoxGainMode->addItem(tr("0 : Manual adjustment"));
    ui->comBoxGainMode->addItem(tr("1 : Rigid table"));
    // No mode shows until the drive's arrives.
    ui->comBoxGainMode->setCurrentIndex(-1);

    // The maximum must be set before initRigidityChart() runs, which reads it and makes one bar
    // per grade: 0 to 31 gives 32 bars.
    ui->spinBoxRigidityGrade->setMaximum(31);
    ui->spinBoxRigidityGrade->setMinimum(0);
    ui->spinBoxRigidityGrade->setSingleStep(1);

    ui->labSettings->setText(tr("Settings"));
    ui->labCurrentValue_gain->setText(tr("Current Value"));
    ui->lab_InertiaRatio->setText(tr("Inertia Ratio"));
    ui->labSpeedLoopGain->setText(tr("Speed Loop Gain"));
    ui->labSpeedLoopIntegralTime->setText(tr("Integral Time Constant of Speed Loop"));
    ui->labTorqueInstructFilterTime->setText(tr("Time Constant of Torque Instruction Filtering"));
    ui->labSpeedFeedforwardGain->setText(tr("Speed Feedforward Gain"));
    ui->labSpeedFeedforwardTime->setText(tr("Time Constant of Speed Feedforward Filtering"));
    ui->pbtnSettingsToCurrent->setText(tr("==>"));

    auto *grid = new QGridLayout;
    // The chart covers rows 0 to 3 and columns 3 to 5, to the right of the mode and the grade.
    grid->addWidget(ui->chartViewBar, 0, 3, 4, 3);
    grid->addWidget(ui->labGainAdjustmentMode, 2, 0);
    grid->addWidget(ui->comBoxGainMode, 2, 1);
    grid->addWidget(ui->labRigidityGrade, 3, 0);
    grid->addWidget(ui->spinBoxRigidityGrade, 3, 1);
    // An empty label forms the blank row between the mode controls and the value columns.
    grid->addWidget(new QLabel(ui->groupGainMode), 4, 0, 1, 5);
    grid->addWidget(ui->labSettings, 5, 1);
    grid->addWidget(ui->labCurrentValue_gain, 5, 5);
    // Each row holds a label, the field the user sets and the field with the current value.
    const QList<std::array<QWidget *, 3>> rows = {
        {ui->lab_InertiaRatio, ui->setInertiaRatio, ui->curInertiaRatio},
        {ui->labPositionLoopGain, ui->setPositionLoopGain, ui->curPositionLoopGain},
        {ui->labSpeedLoopGain, ui->setSpeedLoopGain, ui->curSpeedLoopGain},
        {ui->labSpeedLoopIntegralTime, ui->setSpeedLoopIntegralTime, ui->curSpeedLoopIntegralTime},
        {ui->labTorqueInstructFilterTime, ui->setTorqueFilterTime, ui->curTorqueFilterTime},
        {ui->labSpeedFeedforwardGain, ui->setSpeedFeedforwardGain, ui->curSpeedFeedforwardGain},
        {ui->labSpeedFeedforwardTime, ui->setSpeedFeedforwardFilterTime, ui->curSpeedFeedforwardFilterTime},
    };
    for (int i = 0; i < rows.size(); ++i) {
        grid->addWidget(rows.at(i)[0], 6 + i, 0);
        grid->addWidget(rows.at(i)[1], 6 + i, 1);
        grid->addWidget(rows.at(i)[2], 6 + i, 5);
    }
    // The seven value rows take grid rows 6 to 12, so row 9 puts the button level with the middle
    // one.
    grid->addWidget(ui->pbtnSettingsToCurrent, 9, 3);
    for (int column = 0; column < GridColumns; ++column)
        grid->setColumnStretch(column, 1);
    ui->groupGainMode->setLayout(grid);
}

// Outside the scroll area, so that it shows wherever the form is scrolled to. Its line is
// kept, empty while nothing waits: a note that came and went would move the fields under
// the pointer.
void GainTuning::initWaitNotes()
{
    waitNote = new QLabel(this);
    waitNote->setObjectName(QStringLiteral("waitNote"));
    waitNote->setContentsMargins(GroupMargin, GroupMargin / 2, GroupMargin, GroupMargin / 2);
    // One line whatever it says: a note longer than the window is cut, not wrapped.
    waitNote->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Polishing applies the style first, on which the size hint below depends.
    waitNote->ensurePolished();
    int lineHeight = 0;
    // Both texts are measured and the taller one counts, so a switch from one to the other does
    // not move the form.
    for (const QString &text : {writeWaitText(), readWaitText()}) {
        waitNote->setText(text);
        lineHeight = std::max(lineHeight, waitNote->sizeHint().height());
    }
    waitNote->setFixedHeight(lineHeight);
    waitNote->clear();
    // Index 0 puts the note above everything else in the window's layout.
    ui->verticalLayout->insertWidget(0, waitNote);
}

QString GainTuning::writeWaitText()
{
    return tr("Waiting for the drive to take the write…");
}

QString GainTuning::readWaitText()
{
    return tr("Waiting for the drive: the values shown are not live.");
}

// A write's wait is told first: the write is what the user has just done.
void GainTuning::showWaitNote()
{
    // The state is asked afresh whichever of the two signals led here. When a write ends while a
    // read is still waiting, the note therefore changes to the read's text instead of going empty.
    if (requests->writeWaiting())
        waitNote->setText(writeWaitText());
    else if (requests->readWaiting())
        waitNote->setText(readWaitText());
    else
        waitNote->clear();
}

void GainTuning::initInertiaGroup()
{
    // An item's position is the number written to the drive, so the items must stay in this order:
    // choosing the second one writes offline mode 1. The same holds for the online modes below.
    ui->comBoxoffline->addItem(tr("0 : Constant Torque Positive and Negative Triangular Wave"));
    ui->comBoxoffline->addItem(tr("1 : JOG Mode"));
    // Index -1 shows no mode, and the slot writes nothing for it.
    ui->comBoxoffline->setCurrentIndex(-1);
    ui->comBoxonline->addItem(tr("0 : Online Closed"));
    ui->comBoxonline->addItem(tr("1 : Elementary Invariant"));
    ui->comBoxonline->addItem(tr("2 : Variation Slow"));
    ui->comBoxonline->addItem(tr("3 : Variation Fast"));
    ui->comBoxonline->setCurrentIndex(-1);
    ui->labOnlineMode->setText(tr("Online Inertia Identification Mode"));

    QTableWidget *table = ui->tableWidget;
    table->setColumnCount(4);
    table->setRowCount(4);
    table->setHorizontalHeaderLabels({tr("Parameter"), tr(" Range "), tr(" Unit "), tr(" Value ")});
    table->horizontalHeader()->setVisible(true);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The three texts of a row fill columns 0 to 2; column 3 is left for the value.
    const QList<QStringList> rows = {
        {tr("Maximum speed"), tr("100 ~ 1000"), tr("1rpm")},
        {tr("Acceleration and deceleration time"), tr("20 ~ 800"), tr("1ms")},
        {tr("Motor stroke"), tr("0 ~ 100"), tr("1r")},
        {tr("Interval time"), tr("50 ~ 5000"), tr("1ms")},
    };
    for (int row = 0; row < rows.size(); ++row) {
        for (int column = 0; column < IdentificationValueColumn; ++column) {
            auto *item = new QTableWidgetItem(rows.at(row).at(column));
            item->setTextAlignment(column == 0 ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter));
            table->setItem(row, column, item);
        }
        // The value cell needs its item from the start, because GainFieldWidgets stores a text
        // only where an item exists.
        auto *value = new QTableWidgetItem;
        value->setTextAlignment(Qt::AlignCenter);
        table->setItem(row, IdentificationValueColumn, value);
    }
    table->setMinimumWidth(TableMinimumWidth);
    table->setMinimumHeight(TableMinimumHeight);
    table->resizeColumnsToContents();
    table->resizeRowsToContents();
    // Editing stays off until a double-click in the value column turns it on, see
    // on_tableWidget_cellDoubleClicked().
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);

    ui->labCalculatedValue->setText(tr("Calculated Value"));
    ui->labCurrentValue->setText(tr("Current Value"));
    ui->labInertiaRatio->setText(tr("Inertia Ratio"));
    ui->btnCalculatedToCurrent->setText(tr("==>"));

    auto *grid = new QGridLayout;
    grid->setContentsMargins(GroupMargin, GroupMargin, GroupMargin, GroupMargin);
    for (int column = 0; column < InertiaGridColumns; ++column)
        grid->setColumnStretch(column, 1);
    grid->addWidget(ui->radioButtonOffline, 0, 0);
    grid->addWidget(ui->radioButtonOnline, 0, 4);
    auto *offlineRow = new QHBoxLayout;
    offlineRow->addWidget(ui->labOfflineMode);
    offlineRow->addWidget(ui->comBoxoffline);
    grid->addLayout(offlineRow, 1, 0);
    auto *onlineRow = new QHBoxLayout;
    onlineRow->addWidget(ui->labOnlineMode);
    onlineRow->addWidget(ui->comBoxonline);
    grid->addLayout(onlineRow, 1, 4);
    grid->addWidget(table, 2, 0, 5, 3);
    auto *ratios = new QGridLayout;
    ratios->addWidget(ui->labCalculatedValue, 0, 1);
    ratios->addWidget(ui->labCurrentValue, 0, 3);
    ratios->addWidget(ui->labInertiaRatio, 1, 0);
    ratios->addWidget(ui->calculated, 1, 1);
    ratios->addWidget(ui->btnCalculatedToCurrent, 1, 2);
    ratios->addWidget(ui->lineEditCurrent, 1, 3);
    // The table above takes rows 2 to 6, so the ratios start in row 7.
    grid->addLayout(ratios, 7, 0, 2, 2);
    table->horizontalHeader()->setFixedHeight(TableHeaderHeight);
    ui->groupInertiaIdentification->setLayout(grid);
}

void GainTuning::initVibrationGroup()
{
    ui->pbtnSettingsToCurrent_Notch->setText(tr("==>"));
    // As with the other combo boxes, the position of an item is the mode number that is written,
    // so the order must be kept.
    ui->comBoxNotchMode->addItem(tr("0 : Manual setting"));
    ui->comBoxNotchMode->addItem(tr("1 : Notch-filter3 adaptive setting"));
    ui->comBoxNotchMode->addItem(tr("2 : Notch-filter3 and Notch-filter4 adaptive setting"));
    ui->comBoxNotchMode->addItem(tr("3 : Adaptive setting"));
    ui->comBoxNotchMode->addItem(tr("4 : Adaptive setting"));
    ui->comBoxNotchMode->setCurrentIndex(-1);

    auto *grid = new QGridLayout;
    grid->addWidget(ui->labAdaptiveNotchMode, 0, 0);
    grid->addWidget(ui->comBoxNotchMode, 0, 1, 1, 3);
    grid->addWidget(ui->labResonanceFrequency, 1, 0);
    grid->addWidget(ui->ResonanceFrequency, 1, 1);
    grid->addWidget(new QLabel(ui->groupVibrationSuppression), 2, 0, 1, 5);
    grid->addWidget(ui->labSettings_Notch, 3, 1);
    grid->addWidget(ui->labCurrentValue_Notch, 3, 5);
    // The order follows the field ids: filter by filter the frequency, the width grade and the
    // depth grade.
    const QList<std::array<QWidget *, 3>> rows = {
        {ui->labNotch1Frequency, ui->setNotch1Frequency, ui->curNotch1Frequency},
        {ui->labNotch1WidthGrade, ui->setNotch1WidthGrade, ui->curNotch1WidthGrade},
        {ui->labNotch1DeepGrade, ui->setNotch1DeepGrade, ui->curNotch1DeepGrade},
        {ui->labNotch2Frequency, ui->setNotch2Frequency, ui->curNotch2Frequency},
        {ui->labNotch2WidthGrade, ui->setNotch2WidthGrade, ui->curNotch2WidthGrade},
        {ui->labNotch2DeepGrade, ui->setNotch2DeepGrade, ui->curNotch2DeepGrade},
        {ui->labNotch3Frequency, ui->setNotch3Frequency, ui->curNotch3Frequency},
        {ui->labNotch3WidthGrade, ui->setNotch3WidthGrade, ui->curNotch3WidthGrade},
        {ui->labNotch3DeepGrade, ui->setNotch3DeepGrade, ui->curNotch3DeepGrade},
        {ui->labNotch4Frequency, ui->setNotch4Frequency, ui->curNotch4Frequency},
        {ui->labNotch4WidthGrade, ui->setNotch4WidthGrade, ui->curNotch4WidthGrade},
        {ui->labNotch4DeepGrade, ui->setNotch4DeepGrade, ui->curNotch4DeepGrade},
    };
    for (int i = 0; i < rows.size(); ++i) {
        grid->addWidget(rows.at(i)[0], 4 + i, 0);
        grid->addWidget(rows.at(i)[1], 4 + i, 1);
        grid->addWidget(rows.at(i)[2], 4 + i, 5);
    }
    // The twelve value rows take grid rows 4 to 15, and row 9 sets the button near their middle.
    grid->addWidget(ui->pbtnSettingsToCurrent_Notch, 9, 3);
    for (int column = 0; column < GridColumns; ++column)
        grid->setColumnStretch(column, 1);
    if (isSimplifiedChinese(currentLanguage()))
        ui->comBoxNotchMode->setFixedWidth(ChineseNotchModeWidth);
    grid->setContentsMargins(GroupMargin, GroupMargin, GroupMargin, GroupMargin);
    ui->groupVibrationSuppression->setLayout(grid);
}

void GainTuning::initRigidityChart()
{
    auto *chart = new QChart;
    chart->setAnimationOptions(QChart::SeriesAnimations);
    ui->chartViewBar->setChart(chart);
    chart->setMaximumHeight(ChartMaximumHeight);
    chart->setContentsMargins(0, 0, 0, 0);
    chart->setMargins(QMargins(ChartMargin, ChartMargin, ChartMargin, ChartMargin));
    ui->chartViewBar->setRenderHint(QPainter::Antialiasing);
    chart->setPos(0, 0);

    barSeries = new QBarSeries;
    for (int grade = 0; grade <= ui->spinBoxRigidityGrade->maximum(); ++grade) {
        // A bar set has one colour for all its bars, so each grade gets a set of its own to be
        // coloured separately.
        auto *bar = new QBarSet(tr("Grade"));
        bar->append(rigidityBarHeight(grade));
        bar->setColor(unchosenBarColour());
        // The index in `barSets` is the grade. These pointers are borrowed: the series takes
        // ownership of the sets, and the chart takes that of the series.
        barSets.append(bar);
        barSeries->append(bar);
    }
    chart->addSeries(barSeries);
    chart->legend()->hide();
    chart->setBackgroundBrush(QBrush(Qt::gray, Qt::NoBrush));
    // Neighbouring bars touch.
    barSeries->setBarWidth(1.0);
}

// Moves the coloured part of the chart from one grade to another. Going from 10 to 7 resets bars
// 8, 9 and 10 and then colours 7 down to 0; going from 7 to 10 resets nothing and colours 10 down
// to 0.
void GainTuning::colourRigidityBars(int newGrade, int oldGrade)
{
    // The lower bound keeps a negative new grade from giving a negative index.
    for (int grade = std::max(newGrade + 1, 0); grade <= oldGrade && grade < barSets.size(); ++grade)
        barSets.at(grade)->setColor(unchosenBarColour());
    // A grade without a bar only clears the old ones.
    if (newGrade < 0 || newGrade >= barSets.size())
        return;
    for (int grade = newGrade; grade >= 0; --grade)
        barSets.at(grade)->setColor(rigidityBarColour(grade));
}

// Manual mode opens the four loop gains, write indexes 1 to 4, and locks the grade. The rigid
// table does the reverse, because the grade then decides those gains. The inertia ratio and the
// two feedforward fields are not touched.
void GainTuning::setGainFieldsManual(bool manual)
{
    for (int index = FirstLoopGainWrite; index < FirstLoopGainWrite + LoopGainCount; ++index)
        showEditable(fields->lineEdit(gainSetField(index)), manual);
    ui->spinBoxRigidityGrade->setEnabled(!manual);
}

void GainTuning::applyRigidityGrade(int grade)
{
    // Empty outside the grades: nothing changes.
    const QStringList row = rigidityGradeRow(grade);
    // The texts go to write indexes 1 to 4 in turn, so a row must list position loop gain, speed
    // loop gain, integral time and torque filter time in that order. Only the form changes here;
    // nothing is sent.
    for (int i = 0; i < row.size(); ++i)
        fields->setText(gainSetField(FirstLoopGainWrite + i), row.at(i));
}

bool GainTuning::isLoading() const
{
    return requests->isLoading();
}

// True while the load, a read-back or the undoing of a change fills the fields. Each slot that
// writes on a change asks this first; without it, a value shown from the drive would be sent
// straight back.
bool GainTuning::showsDriveValue() const
{
    return isLoading() || showingReadBack || restoringAttempt;
}

// Takes the snapshot that restoreAttempt() puts back. Mode and grade come from the caller, because
// the box that changed already shows its new value when its slot runs. The rest is read from the
// widgets, so this must be called before the change alters them.
GainAttempt GainTuning::gainGroupNow(int modeIndex, int grade) const
{
    GainAttempt now;
    now.modeIndex = modeIndex;
    now.grade = grade;
    // The first loop gain stands for all four, which setGainFieldsManual() switches together.
    now.loopGainsEditable = fields->lineEdit(gainSetField(FirstLoopGainWrite))->isEnabled();
    now.gradeEditable = ui->spinBoxRigidityGrade->isEnabled();
    for (int index = FirstLoopGainWrite; index < FirstLoopGainWrite + LoopGainCount; ++index)
        now.keepText(gainSetField(index), fields->text(gainSetField(index)));
    return now;
}

// Ends the attempt that a settled write belongs to. The address tells whether it was the mode or
// the grade; other addresses, and writes for which no snapshot was kept, change nothing here.
void GainTuning::settleAttempt(int address, bool taken)
{
    std::optional<GainAttempt> *attempt = nullptr;
    if (address == GainStoredRegister::GainMode)
        attempt = &modeAttempt;
    else if (address == GainStoredRegister::RigidityGrade)
        attempt = &gradeAttempt;
    if (!attempt || !*attempt)
        return;
    // A copy is needed: restoring sets the grade box, whose slot resets gradeAttempt, and a
    // reference into it would then be left dangling.
    const GainAttempt before = **attempt;
    attempt->reset();
    if (!taken)
        restoreAttempt(before);
}

// Nothing is written meanwhile: the drive holds these values already.
void GainTuning::restoreAttempt(const GainAttempt &before)
{
    restoringAttempt = true;
    // Mode and grade go first because their slots may refill the loop gains from the grade table
    // and switch what is editable. The kept texts and flags follow and so have the last word.
    ui->comBoxGainMode->setCurrentIndex(before.modeIndex);
    ui->spinBoxRigidityGrade->setValue(before.grade);
    for (auto field = before.texts.cbegin(); field != before.texts.cend(); ++field)
        fields->setText(field.key(), field.value());
    for (int index = FirstLoopGainWrite; index < FirstLoopGainWrite + LoopGainCount; ++index)
        showEditable(fields->lineEdit(gainSetField(index)), before.loopGainsEditable);
    ui->spinBoxRigidityGrade->setEnabled(before.gradeEditable);
    restoringAttempt = false;
}

// Checks a field by its validation index and warns the user when the value is refused. It also
// changes the field: an accepted text is replaced by the form the check returns, and a refused one
// is cleared, except for the calculated ratio. An index without a check counts as accepted.
bool GainTuning::validateField(int index)
{
    if (index < 0 || index >= CheckedFieldCount)
        return true;
    const GainField &field = gainField(index);
    const ValueCheck check = checkGainField(index, fields->text(field.input));
    // The calculated ratio is the drive's: checked, never rewritten.
    const bool rewritten = field.form != GainField::Form::Unchanged;
    if (!check.refused()) {
        if (rewritten)
            fields->setText(field.input, check.text);
        return true;
    }
    UserDialogs::Message warning = UserDialogs::okBox(QMessageBox::Warning, this, tr(field.title), tr(field.warning));
    // The toolkit's own warning box makes its one button the default, too.
    warning.defaultButton = QMessageBox::Ok;
    // The box is modal, so the refused text stays visible behind it and is cleared only after the
    // user has closed it.
    UserDialogs::show(warning);
    if (rewritten)
        fields->clear(field.input);
    return false;
}

void GainTuning::writeOnlineMode(int mode)
{
    requests->sendSingleWrite(singleWriteFrame(GainStoredRegister::OnlineMode, mode));
}

void GainTuning::writeOfflineMode(int mode)
{
    requests->sendSingleWrite(singleWriteFrame(GainStoredRegister::OfflineMode, mode));
}

void GainTuning::writeIdentificationRow(const QString &text, int row)
{
    if (row < 0 || row >= IdentificationRowCount)
        return;
    // The four rows have consecutive register addresses: row 2 is written to the address of row 0
    // plus 2.
    requests->sendSingleWrite(singleWriteFrame(GainStoredRegister::IdentificationRow0 + row, decimalValue(text)));
}

void GainTuning::writeInertiaRatio()
{
    // The same word as the gain group's write of the inertia ratio.
    requests->sendSingleWrite(gainWriteFrame(ui->calculated->text(), 0));
}

void GainTuning::writeGainModeOrGrade(int value, int which)
{
    // Any value of `which` other than WritesRigidityGrade selects the gain mode.
    requests->sendSingleWrite(singleWriteFrame(which == WritesRigidityGrade ? GainStoredRegister::RigidityGrade
                                                                  : GainStoredRegister::GainMode,
                                     value));
}

void GainTuning::writeNotchMode(int mode)
{
    requests->sendSingleWrite(singleWriteFrame(GainStoredRegister::NotchMode, mode));
}

// Adds one gain to the queue that startGainBlock() sets going. When gainWriteFrame() returns
// nothing for the text, the gain is skipped.
void GainTuning::queueGainWrite(const QString &text, int index)
{
    const QByteArray frame = gainWriteFrame(text, index);
    if (!frame.isEmpty())
        requests->queueGainWrite(frame);
}

// Puts neighbouring filters into one frame, three texts per filter. For filters 1 and 2 that makes
// six texts, and the second loop walks them in the same order, with `at` running from 0 to 5.
void GainTuning::queueNotchBlock(int firstFilter, int lastFilter)
{
    QStringList texts;
    for (int filter = firstFilter; filter <= lastFilter; ++filter) {
        for (int quantity = 0; quantity < NotchQuantityCount; ++quantity)
            texts.append(fields->text(notchSetField(filter, quantity)));
    }
    requests->queueNotchWrite(notchBlockFrame(firstFilter, texts));
    // The current column shows the block as soon as it is queued.
    for (int filter = firstFilter, at = 0; filter <= lastFilter; ++filter) {
        for (int quantity = 0; quantity < NotchQuantityCount; ++quantity)
            fields->setText(notchCurrentField(filter, quantity), texts.at(at++));
    }
}

// Filters 1 and 2 share a frame, while 3 and 4 have one each because a mode may leave either of
// them to the drive.
void GainTuning::queueNotch12Write()
{
    queueNotchBlock(1, 2);
}

void GainTuning::queueNotch3Write()
{
    queueNotchBlock(3, 3);
}

void GainTuning::queueNotch4Write()
{
    queueNotchBlock(4, 4);
}

// Starts the load. The reads are joined in the order gain, inertia, vibration, whatever the order
// of the three calls that prepare them, and the poll reads are handed over at the same time.
void GainTuning::writeToSerial()
{
    writeToSerial_ReadVibration();
    writeToSerial_ReadInertia();
    writeToSerial_ReadGainMode();

    requests->startLoad(gainReads + inertiaReads + vibrationReads, readFrames(GainRegister::PollReads));
}

void GainTuning::writeToSerial_ReadGainMode()
{
    gainReads = readFrames(GainRegister::GainReads);
}

void GainTuning::writeToSerial_ReadInertia()
{
    inertiaReads = readFrames(GainRegister::InertiaReads);
}

void GainTuning::writeToSerial_ReadVibration()
{
    vibrationReads = readFrames(GainRegister::VibrationReads);
}

void GainTuning::handleGaintuning(QByteArray data, int address)
{
    // The request object sorts the answer and reports back through the signals connected in the
    // constructor.
    requests->handleAnswer(data, address);
}

void GainTuning::timeout_count()
{
    requests->startPollCycle();
}

void GainTuning::requestDropped(QByteArray frame)
{
    requests->handleDropped(frame);
}

void GainTuning::decodeLoadAnswer(const QByteArray &data)
{
    // The address is taken from `requests` at this moment, not from the signal. The connection
    // must therefore stay direct: a queued call could find the address of a later answer.
    showAnswer(loadAnswerDisplay(data, requests->answerAddress()));
}

void GainTuning::decodePollAnswer(const QByteArray &data)
{
    showAnswer(pollAnswerDisplay(data, requests->answerAddress()));
}

// Puts one decoded answer into each field it names, as a text or as a number. Setting a box to a
// new number runs that box's slot.
void GainTuning::showAnswer(const AnswerDisplay &display)
{
    for (const GainFieldId field : display.fields) {
        if (display.target == AnswerDisplay::Target::Text)
            fields->setText(field, display.text);
        else
            fields->setValue(field, display.value);
    }
    // A value of 0 gives the offline look and any other value the online look. The slot is called
    // as a plain function and writes nothing.
    if (display.switchesOnlineLook)
        on_radioButtonOnline_clicked(display.value != 0);
}

// Opens the button again that on_pbtnSettingsToCurrent_clicked() locked for the length of the
// block.
void GainTuning::gainBlockFinished()
{
    ui->pbtnSettingsToCurrent->setEnabled(true);
}

void GainTuning::showReadBack(const QByteArray &data, int address)
{
    // The slots run inside showAnswer(), so the flag has to be up only for that call to keep them
    // from writing the value again.
    showingReadBack = true;
    showAnswer(readBackAnswerDisplay(data, address));
    showingReadBack = false;
}

void GainTuning::tellRefusedWrite(const QString &codes, int exceptionCode)
{
    UserDialogs::show(UserDialogs::notice(tr("The drive refused to write %1 (exception %2).").arg(codes).arg(exceptionCode)));
}

void GainTuning::tellUnansweredWrite(const QString &codes)
{
    UserDialogs::show(UserDialogs::notice(tr("The drive did not answer the write of %1.").arg(codes)));
}

void GainTuning::notchBlockFinished()
{
    // The adaptive modes keep the button locked after the block, too.
    ui->pbtnSettingsToCurrent_Notch->setEnabled(!driveAdaptsEveryNotchFilter(notchModeCode));
}

bool GainTuning::eventFilter(QObject *watched, QEvent *event)
{
    // The wheel scrolls the form instead of changing the value under the pointer.
    if (event->type() == QEvent::Wheel) {
        // Returning true keeps the event from the box, and leaving it ignored lets Qt pass it on
        // to the parent, up to the scroll area.
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void GainTuning::changeEvent(QEvent *event)
{
    reportWindowState(this, event, [this](const QString &title) { emit windowStateChanged(title); });
}

void GainTuning::on_tableWidget_cellDoubleClicked(int, int column)
{
    // Only the value column opens an editor, on this same double-click.
    ui->tableWidget->setEditTriggers(column == IdentificationValueColumn
                                         ? QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                                         : QAbstractItemView::NoEditTriggers);
}

// Checks and writes an identification value the user has typed. An empty text is passed over,
// which also covers the change that validateField() causes when it clears a refused cell.
void GainTuning::on_tableWidget_itemChanged(QTableWidgetItem *item)
{
    // The load and the read-back fill the value cells this way.
    if (showsDriveValue() || !item || !item->tableWidget() || item->text().isEmpty())
        return;
    const int row = item->row();
    if (row < 0 || row > LastIdentificationRow)
        return;
    // The row number is the validation index as well: rows 0 to 3 are the first four checked
    // fields.
    if (validateField(row))
        writeIdentificationRow(item->text(), row);
}

// Changes only what is checked and enabled. setChecked() does not emit clicked(), so the radio
// buttons' slots, one of which writes, do not run from here.
void GainTuning::showIdentificationLook(bool offline)
{
    // The radios exclude each other: checking one unchecks the other.
    (offline ? ui->radioButtonOffline : ui->radioButtonOnline)->setChecked(true);
    ui->comBoxoffline->setEnabled(offline);
    ui->comBoxonline->setEnabled(!offline);
    ui->tableWidget->setEnabled(offline);
    ui->btnCalculatedToCurrent->setEnabled(offline);
}

void GainTuning::on_radioButtonOffline_clicked(bool checked)
{
    showIdentificationLook(checked);
    if (!checked)
        return;
    // Offline identification goes with online mode 0. It is written here because the combo box
    // below runs its slot only when its index really changes.
    if (!showsDriveValue())
        writeOnlineMode(0);
    ui->comBoxonline->setCurrentIndex(0);
}

// Writes nothing: the online mode goes out when the user picks one in the combo box. showAnswer()
// uses this slot too, with false for the offline look.
void GainTuning::on_radioButtonOnline_clicked(bool checked)
{
    showIdentificationLook(!checked);
}

void GainTuning::on_comBoxoffline_currentIndexChanged(int index)
{
    if (index >= 0 && index < OfflineModeCount && !showsDriveValue())
        writeOfflineMode(index);
}

void GainTuning::on_comBoxonline_currentIndexChanged(int index)
{
    // A combo without a selection has no mode to write.
    if (index >= 0 && index < OnlineModeCount && !showsDriveValue())
        writeOnlineMode(index);
}

// Makes the calculated ratio the one in use. Nothing happens during the load or when the check
// refuses the ratio.
void GainTuning::on_btnCalculatedToCurrent_clicked()
{
    if (isLoading() || !validateField(CalculatedRatioField))
        return;
    writeInertiaRatio();
    // Shown with one decimal, so "3" becomes "3.0". Both current fields get it at once, without
    // waiting for the drive's answer.
    const QString ratio = QString::number(ui->calculated->text().toDouble(), 'f', 1);
    ui->lineEditCurrent->setText(ratio);
    ui->curInertiaRatio->setText(ratio);
}

void GainTuning::on_comBoxGainMode_currentIndexChanged(int index)
{
    // Kept for the snapshot below: the box already shows the new index, so the old mode is known
    // only from here.
    const GainMode before = gainModeCode;
    gainModeCode = gainModeOfIndex(index);
    // Without a selection nothing is locked, filled or written, but gainModeCode has already taken
    // over that state.
    if (gainModeCode == GainMode::NoneChosen)
        return;
    // Only the first change takes a snapshot. If the user changes the mode again before the drive
    // has answered, the kept one still holds the state from before the first change.
    if (!showsDriveValue() && !modeAttempt) {
        modeAttempt = gainGroupNow(indexOfGainMode(before), ui->spinBoxRigidityGrade->value());
        // The mode's own attempt now stands for the group.
        gradeAttempt.reset();
    }
    // From here on the fields change, so the snapshot must have been taken by now.
    setGainFieldsManual(gainModeCode == GainMode::Manual);
    if (gainModeCode == GainMode::RigidTable)
        applyRigidityGrade(ui->spinBoxRigidityGrade->value());
    // During the load and a read-back the drive's own mode is being shown, not chosen.
    if (!showsDriveValue())
        writeGainModeOrGrade(index, WritesGainMode);
}

// Follows the grade box in the chart and, with the rigid table, in the four loop gains. The grade
// is not written here; it goes out with the settings button.
void GainTuning::on_spinBoxRigidityGrade_valueChanged(int grade)
{
    // The grade the drive holds ends any change of it; the user's first change begins one.
    if (showsDriveValue())
        gradeAttempt.reset();
    else if (!gradeAttempt)
        gradeAttempt = gainGroupNow(ui->comBoxGainMode->currentIndex(), prevGrade);
    // prevGrade must still hold the old grade here, as it did for the snapshot above, so it is
    // updated only afterwards.
    colourRigidityBars(grade, prevGrade);
    prevGrade = grade;
    if (gainModeCode == GainMode::RigidTable)
        applyRigidityGrade(grade);
}

void GainTuning::on_pbtnSettingsToCurrent_clicked()
{
    // The first refused field ends the click with its warning, before anything is sent or shown as
    // current.
    for (int index = FirstGainField; index <= LastGainField; ++index) {
        if (!validateField(index))
            return;
    }
    // Collected after the checks, since those may have rewritten the fields. The position in the
    // list is the write index.
    QStringList texts;
    for (int index = 0; index < GainSetFieldCount; ++index)
        texts.append(fields->text(gainSetField(index)));

    const QList<int> writes = queuedGainWrites(gainModeCode);
    if (!isLoading() && !writes.isEmpty()) {
        // Locked until gainBlockFinished(), so that a second click cannot start another block
        // meanwhile.
        ui->pbtnSettingsToCurrent->setEnabled(false);
        if (gainModeCode == GainMode::RigidTable) {
            // The grade brings the four loop values with it; the rest follow one by one.
            // Until the drive takes it, the loop gains it replaces are kept.
            const int grade = ui->spinBoxRigidityGrade->value();
            // If the user has changed the grade since the drive's last word, a snapshot exists
            // already and its older state must be kept.
            if (!gradeAttempt)
                gradeAttempt = gainGroupNow(ui->comBoxGainMode->currentIndex(), grade);
            // The loop at the end of this method overwrites these current fields. keepText()
            // ignores a field it already holds, so another click before the answer does not
            // replace the earlier texts.
            for (int index = FirstLoopGainWrite; index < FirstLoopGainWrite + LoopGainCount; ++index)
                gradeAttempt->keepText(gainCurrentField(index), fields->text(gainCurrentField(index)));
            writeGainModeOrGrade(grade, WritesRigidityGrade);
            // Must come before the loop below, which fills the queue for this block.
            requests->dropGainWrites();
        }
        for (const int index : writes)
            queueGainWrite(texts.at(index), index);
        // Started once all writes are queued, so that they count as one block.
        requests->startGainBlock();
    }

    // The current column shows the new values right away. With the rigid table, settleAttempt()
    // puts the old loop gains back if the grade is not taken.
    for (int index = 0; index < GainSetFieldCount; ++index)
        fields->setText(gainCurrentField(index), texts.at(index));
    // Write index 0 is the inertia ratio, which the inertia group shows as well.
    ui->lineEditCurrent->setText(texts.at(0));
}

void GainTuning::on_comBoxNotchMode_currentIndexChanged(int index)
{
    const NotchMode mode = notchModeOfIndex(index);
    // Turned away before the assignment, so notchModeCode keeps the last real mode while the box
    // has no selection.
    if (mode == NotchMode::Unfilled)
        return;
    notchModeCode = mode;
    applyNotchModeUi(notchModeCode);
    if (!showsDriveValue())
        writeNotchMode(index);
}

// Locks the filters that the mode leaves to the drive and opens the others. The button is locked
// only when the drive adapts all of them, since there is then nothing for the user to send.
void GainTuning::applyNotchModeUi(NotchMode code)
{
    if (code == NotchMode::Unfilled)
        return;
    for (int filter = 1; filter <= NotchFilterCount; ++filter)
        setNotchEditable(filter, !driveAdaptsNotchFilter(code, filter));
    ui->pbtnSettingsToCurrent_Notch->setEnabled(!driveAdaptsEveryNotchFilter(code));
}

void GainTuning::setNotchEditable(int filter, bool editable)
{
    for (int quantity = 0; quantity < NotchQuantityCount; ++quantity)
        showEditable(fields->lineEdit(notchSetField(filter, quantity)), editable);
}

void GainTuning::on_pbtnSettingsToCurrent_Notch_clicked()
{
    // Locked filters too: the drive gets all twelve values in range or none.
    for (int index = FirstNotchField; index <= LastNotchField; ++index) {
        if (!validateField(index))
            return;
    }
    if (isLoading() || !notchModeWritesFilters(notchModeCode))
        return;
    // Locked until notchBlockFinished(), which opens it again unless the mode adapts every filter.
    ui->pbtnSettingsToCurrent_Notch->setEnabled(false);
    queueNotch12Write();
    // Filters 1 and 2 go out in each mode that reaches this point; 3 and 4 only where the drive
    // does not set them itself, so that its own values are not overwritten.
    if (!driveAdaptsNotchFilter(notchModeCode, 3))
        queueNotch3Write();
    if (!driveAdaptsNotchFilter(notchModeCode, 4))
        queueNotch4Write();
    // Comes last, when up to three frames are waiting in the queue.
    requests->startNotchBlock();
}
