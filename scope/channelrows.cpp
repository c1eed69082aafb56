/*
 * Keeps the channel rows, their type labels and the curves' visibility in step, and holds the
 * checked channels within what the drive can stream. The widgets are the state: uses() reads the
 * check boxes and type labels afresh, the budget rules name channels to drop, and drop() or
 * switched() writes the outcome back. Because widths come from the labels,
 * updateChannelTypeLabels() must follow a quantity change before uses() is asked.
 */
#include "channelrows.h"

#include "channelconfig.h"
#include "plotter.h"
#include "quantitycatalogue.h"
#include "scopequantities.h"
#include "scopestream.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

ChannelRows::ChannelRows(const QList<ChannelConfig *> &rows, Plotter *plotter, const QList<QStringList> &records,
                         const QStringList &wideCodes, const uint (&decimals)[4])
    : rows(rows), plotter(plotter), records(records), wideCodes(wideCodes), decimals(decimals)
{
}

ChannelUses ChannelRows::uses() const
{
    ChannelUses uses;
    for (int c = 0; c < 4 && c < rows.size(); ++c) {
        uses[c].checked = rows[c]->channelCheckBox->isChecked();
        // The width is taken from the label text, not from the selected code, so a stale label
        // gives a wrong budget.
        uses[c].wide = rows[c]->typeEdit->text().contains(QLatin1String("32bit"));
    }
    return uses;
}

QString ChannelRows::code(int channel) const
{
    return quantityRecordAt(records, rows[channel]->quantityCombo->currentIndex()).at(QuantityCode);
}

// Each entry is a map of one pair, row index to code. With only rows 0 and 2 checked the list has
// two entries, so a position in it is not a channel number.
QList<QMap<int, QString>> ChannelRows::channelMap(bool checkedOnly) const
{
    QList<QMap<int, QString>> map;
    for (int c = 0; c < rows.size(); ++c) {
        if (!checkedOnly || rows[c]->channelCheckBox->isChecked())
            map.append({{c, code(c)}});
    }
    return map;
}

void ChannelRows::updateChannelTypeLabels()
{
    for (int c = 0; c < rows.size(); ++c) {
        ChannelConfig *row = rows[c];
        row->typeEdit->setText(wideCodes.contains(code(c)) ? QStringLiteral("32bit") : QStringLiteral("16bit"));
        // Only hides; curves are shown again by switched() and clearValues().
        if (!row->channelCheckBox->isChecked())
            plotter->setChannelVisible(c, false);
    }
}

void ChannelRows::drop(int channel)
{
    ChannelConfig *row = rows[channel];
    row->setEnabled(false);
    row->channelCheckBox->setChecked(false);
    // setChecked() does not emit clicked(), so it is emitted by hand for whatever listens to it.
    emit row->channelCheckBox->clicked(false);
}

// The budget rules leave some sets over four words (three checked 32-bit channels, or four
// checked with two of them 32-bit); the drive cannot stream those, so the last one gives way.
void ChannelRows::dropOverBudget()
{
    // Asked anew after each drop, since the unchecked box changes uses(). Three wide channels take
    // six words; dropping one leaves four.
    for (int channel = channelOverBudget(uses()); channel >= 0; channel = channelOverBudget(uses()))
        drop(channel);
}

void ChannelRows::quantityChanged(const QObject *combo)
{
    updateChannelTypeLabels();
    int channel = -1;
    for (int c = 0; c < rows.size(); ++c) {
        // "CH1" is row 0. A null or unknown combo leaves channel at -1, and only the labels are
        // refreshed.
        if (combo && combo->objectName() == QStringLiteral("CH%1").arg(c + 1))
            channel = c;
    }
    if (channel < 0 || !rows[channel]->channelCheckBox->isChecked())
        return;
    const ChannelUses before = uses();
    // Rows disabled by an earlier choice get another chance; this must come before the drops, or
    // it would undo their disabling.
    for (ChannelConfig *row : rows)
        row->setEnabled(true);
    for (int dropped : channelsDroppedOnQuantityChange(before, channel))
        drop(dropped);
    dropOverBudget();
}

void ChannelRows::switched(const QObject *box, bool on)
{
    // Reads the boxes as they stand after the switch.
    const RowChanges changes = rowChangesOnSwitch(uses());
    for (int c : changes.enable)
        rows[c]->setEnabled(true);
    for (int c : changes.disable) {
        rows[c]->setEnabled(false);
        rows[c]->channelCheckBox->setChecked(false);
    }
    dropOverBudget();

    for (int c = 0; c < rows.size(); ++c) {
        if (box == rows[c]->channelCheckBox)
            plotter->setChannelVisible(c, on);
    }
    // Must follow the loop above: if the budget dropped the very channel just switched on, this
    // hides its curve again.
    updateChannelTypeLabels();
}

void ChannelRows::setChannelWidgetsEnabled(bool enabled)
{
    // Acts on the two widgets, not the row, so a row that drop() disabled stays unusable even when
    // this enables them.
    for (ChannelConfig *row : rows) {
        row->quantityCombo->setEnabled(enabled);
        row->channelCheckBox->setEnabled(enabled);
    }
}

// The channel counts from 1 here, unlike the row indexes elsewhere: 2 leaves only rows[1] usable
// and checked, and 0 leaves none.
void ChannelRows::lockTo(int channel)
{
    for (int c = 0; c < rows.size(); ++c) {
        QCheckBox *box = rows[c]->channelCheckBox;
        box->setEnabled(c + 1 == channel);
        box->setChecked(c + 1 == channel);
    }
}

void ChannelRows::showDecimals() const
{
    for (int c = 0; c < 4; ++c)
        plotter->setChannelDecimals(c, decimals[c]);
}

// Uses the first row only. An unknown code returns false with the row and *decimals untouched. The
// parameter hides the member of the same name, which is not changed.
bool ChannelRows::showReadQuantity(const QString &code, uint *decimals)
{
    const int index = quantityIndexOfCode(records, code);
    if (index < 0)
        return false;
    const QStringList &record = records[index];
    rows[0]->quantityCombo->setCurrentIndex(index);
    updateChannelTypeLabels();
    *decimals = sampleScale(code, record.at(QuantityMin), record.at(QuantityMax), record.at(QuantityUnit)).decimals;
    return true;
}

void ChannelRows::showValue(int channel, double value)
{
    rows[channel]->dataEdit->setText(QString::number(value, 'f', int(decimals[channel])));
}

// Goes by the boxes as they are now; a checked row without a value shows 0.
void ChannelRows::showValues(const QVector<double> &values)
{
    for (int c = 0; c < rows.size(); ++c) {
        if (rows[c]->channelCheckBox->isChecked() && c < values.size())
            showValue(c, values[c]);
        else
            rows[c]->dataEdit->setText(QStringLiteral("0"));
    }
}

// Goes by the uses passed in, not the boxes. A checked channel with no value keeps its old text,
// and four rows must exist.
void ChannelRows::showLatestValues(const QVector<double> &values, const ChannelUses &uses)
{
    for (int c = 0; c < 4 && c < values.size(); ++c)
        showValue(c, values[c]);
    for (int c = 0; c < 4; ++c) {
        if (!uses[c].checked)
            rows[c]->dataEdit->setText(QStringLiteral("0"));
    }
}

void ChannelRows::clearValues()
{
    // Sets visibility both ways, so a hidden curve of a checked channel returns.
    for (int c = 0; c < rows.size(); ++c)
        plotter->setChannelVisible(c, rows[c]->channelCheckBox->isChecked());
    for (ChannelConfig *row : rows)
        row->dataEdit->setText(QStringLiteral("0"));
}

int ChannelRows::rowTitled(const QString &title) const
{
    for (int c = 0; c < rows.size(); ++c) {
        if (rows[c]->objectName() == title)
            return c;
    }
    return -1;
}
