/*
 * Shows the current alarm and fault in two blocks of read-only fields, filled from a catalogue,
 * with a button to reset the fault. Construction builds the widgets, reads the catalogue, hands
 * its fault part on by signal and then sizes the name fields, in that order. Later
 * handAlarmErrorSlot turns a reported number into a code and a catalogue entry, and the text of
 * the fault's code field decides whether the reset button is live. A click disables the button and
 * emits the clear signal; the fields stay until a later number changes them.
 */
#include "alarm_error.h"

#include "alarmcatalogue.h"
#include "faulthistory.h"
#include "cataloguewarning.h"
#include "modbusframe.h"
#include "monitorvalues.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

namespace {

// The order serves three ways at once: as the grid row, as the index into the field arrays and as
// the position inside a catalogue entry. Moving a name here means moving all three.
enum Field { CodeField, NameField, CauseField, CorrectiveField, FieldCount };

constexpr int GroupMargin = 15;
constexpr int GroupSpacing = 5;
constexpr int ResetButtonSize = 45;
constexpr int ButtonRowStretch = 20;

// The radius of 22 is half the 45 pixel button, rounded down, which makes the square a disc; a new
// button size needs a new radius in both styles.
const char IdleDisc[] = "background-color: rgb(232, 238, 247); border-radius: 22px; border: 1px solid black;";
const char FaultDisc[] = "background-color: rgb(255, 0, 0); border-radius: 22px; border: 1px solid black;";

} // namespace

Alarm_Error::Alarm_Error(FaultHistory *faultHistory, QWidget *parent)
    : QWidget(parent)
{
    initWidget();
    readXml();
    if (faultHistory)
        connect(this, &Alarm_Error::sendFaultInformation, faultHistory, &FaultHistory::receiveFaultInformation);
    // The receiver is connected just above, so this one emission reaches it; after a failed read
    // the list is empty.
    emit sendFaultInformation(faultCatalogue);
    setFont(QFont(QStringLiteral("微软雅黑")));
    // A font equal to the present one raises no change event, so the widths are set here in any
    // case.
    fitNameFields();
}

// Each name field is as wide as the longest name of its catalogue in the page's font, so
// that no name is cut; the grid and the Monitor make room for it.
void Alarm_Error::fitNameFields()
{
    constexpr int EditMargin = 2; // the line edit's own, on either side of its text
    const QFontMetrics metrics(font());
    for (const bool fault : {false, true}) {
        QLineEdit *field = (fault ? faultFields : alarmFields)[NameField];
        int widest = 0;
        for (const QStringList &entry : fault ? faultCatalogue : alarmCatalogue)
            widest = std::max(widest, metrics.horizontalAdvance(entry.value(NameField)));
        const QMargins margins = field->textMargins();
        QStyleOptionFrame option;
        option.initFrom(field);
        option.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field);
        const QSize text(widest + 2 * EditMargin + margins.left() + margins.right(), field->sizeHint().height());
        // The style turns the text width into a widget width: with a longest name of 80 and no
        // text margins, 84 goes in and the style adds its frame.
        field->setMinimumWidth(field->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, field).width());
    }
}

void Alarm_Error::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        fitNameFields();
    QWidget::changeEvent(event);
}

QGridLayout *Alarm_Error::createBlock(const QStringList &captions, QLabel **labels, QLineEdit **fields)
{
    auto *grid = new QGridLayout;
    // The code takes one column; name and cause run wider, the corrective action widest.
    const int spans[FieldCount] = {1, 3, 3, 4};
    for (int row = 0; row < FieldCount; ++row) {
        labels[row] = new QLabel(captions.at(row));
        fields[row] = new QLineEdit;
        fields[row]->setReadOnly(true);
        grid->addWidget(labels[row], row, 0);
        grid->addWidget(fields[row], row, 1, 1, spans[row]);
    }
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(2, 3);
    grid->setColumnStretch(3, 4);
    grid->setColumnStretch(4, 5);
    return grid;
}

void Alarm_Error::initWidget()
{
    auto *group = new QGroupBox(tr("Alarm and Fault"));
    groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(GroupMargin, GroupMargin, GroupMargin, GroupMargin);
    groupLayout->setSpacing(GroupSpacing);
    alarmGrid = createBlock({tr("Alarm Current"), tr("Alarm Name"), tr("Alaem Cause"), tr("Alarm Corrective")},
                            alarmLabels, alarmFields);
    faultGrid = createBlock({tr("Fault Current"), tr("Fault Name"), tr("Fault Cause"), tr("Fault Corrective")},
                            faultLabels, faultFields);
    resetButton = new QPushButton(tr("Fault\nReset"));
    resetButton->setFixedSize(ResetButtonSize, ResetButtonSize);
    resetButton->setStyleSheet(QLatin1String(IdleDisc));
    resetButton->setEnabled(false);
    connect(resetButton, &QPushButton::clicked, this, &Alarm_Error::faultResetBntClicked);
    // Columns 4 and 5 of the first two rows are free, since the code field ends in column 1 and
    // the name field in column 3.
    faultGrid->addWidget(resetButton, 0, 4, 2, 2);
    faultGrid->setRowStretch(1, ButtonRowStretch);
    groupLayout->addLayout(alarmGrid);
    groupLayout->addLayout(faultGrid);
    auto *pageLayout = new QHBoxLayout(this);
    pageLayout->addWidget(group);
}

void Alarm_Error::readXml()
{
    AlarmErrorCatalogue catalogue;
    const CatalogueReadResult result = readAlarmCatalogue(alarmCataloguePath(), &catalogue);
    if (!catalogueRead(this, result, tr("Open Failed"), tr("File does not exit"),
                                      tr("Failed opening xmlFile")))
        return;
    alarmCatalogue = catalogue.alarms;
    faultCatalogue = catalogue.faults;
}

QList<QLineEdit *> Alarm_Error::fields(bool fault) const
{
    QLineEdit *const *block = fault ? faultFields : alarmFields;
    return {block[CodeField], block[NameField], block[CauseField], block[CorrectiveField]};
}

void Alarm_Error::showEntry(QLineEdit **fields, const QStringList &entry)
{
    for (int field = CodeField; field < FieldCount; ++field) {
        // value() gives an empty string past the end of the list, so an empty entry clears the
        // whole block, and an entry with the code alone blanks the other three fields and their
        // tooltips.
        fields[field]->setText(entry.value(field));
        if (field != CodeField)
            fields[field]->setToolTip(entry.value(field));
        fields[field]->setCursorPosition(0);
    }
}

void Alarm_Error::handAlarmErrorSlot(QByteArray data, int address)
{
    const bool alarm = address == MonitorRegister::AlarmNumber;
    if (alarm || address == MonitorRegister::FaultNumber) {
        // Only the low 16 bits count and they are read as unsigned, so -1 becomes 65535 and the
        // number is never negative.
        const int number = static_cast<int>(static_cast<quint16>(bigEndianValue(data)));
        QLineEdit **block = alarm ? alarmFields : faultFields;
        if (number == 0) {
            showEntry(block, QStringList());
        } else {
            const QString code = alarm ? alarmCodeText(number) : faultCodeText(number);
            const QStringList entry = findAlarmCatalogueEntry(alarm ? alarmCatalogue : faultCatalogue, code);
            // A number the catalogue lacks still shows as what it is, so a fault the drive
            // reports can always be seen and reset.
            showEntry(block, entry.isEmpty() ? QStringList{code} : entry);
        }
    }
    // Runs whatever the address was, so after a click has disabled the button, the next call
    // enables it again while a fault code is still shown.
    followFaultField();
}

void Alarm_Error::followFaultField()
{
    const bool faultShown = !faultFields[CodeField]->text().isEmpty();
    resetButton->setStyleSheet(QLatin1String(faultShown ? FaultDisc : IdleDisc));
    resetButton->setEnabled(faultShown);
}

void Alarm_Error::faultResetBntClicked()
{
    resetButton->setEnabled(false);
    emit sendFaultClearSignal();
}
