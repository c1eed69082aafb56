/*
 * Connects the field ids of the gain tuning window with the widgets of its form. The constructor
 * fills an array indexed by the id's number, and the other methods look the widget up there and
 * act according to its real type. The identification ids have no place in that array: their cells
 * are fetched from the table on each call, so the table must hold items before a text can be
 * stored. Widgets are kept as plain pointers and must outlive their use here.
 */
#include "gainfieldwidgets.h"
#include "ui_gaintuning.h"

GainFieldWidgets::GainFieldWidgets(const Ui::GainTuning &form)
    : table(form.tableWidget)
{
    using Id = GainFieldId;
    // Each widget is paired with its id by name, so the order of the lines is free. An id missing
    // here keeps nullptr: it then reads as an empty text, and setting it does nothing. The
    // identification rows are absent because table items are not widgets.
    const std::pair<GainFieldId, QWidget *> bound[] = {
        {Id::SetInertiaRatio, form.setInertiaRatio},
        {Id::SetPositionLoopGain, form.setPositionLoopGain},
        {Id::SetSpeedLoopGain, form.setSpeedLoopGain},
        {Id::SetSpeedLoopIntegralTime, form.setSpeedLoopIntegralTime},
        {Id::SetTorqueFilterTime, form.setTorqueFilterTime},
        {Id::SetSpeedFeedforwardGain, form.setSpeedFeedforwardGain},
        {Id::SetSpeedFeedforwardFilterTime, form.setSpeedFeedforwardFilterTime},
        {Id::CurInertiaRatio, form.curInertiaRatio},
        {Id::CurPositionLoopGain, form.curPositionLoopGain},
        {Id::CurSpeedLoopGain, form.curSpeedLoopGain},
        {Id::CurSpeedLoopIntegralTime, form.curSpeedLoopIntegralTime},
        {Id::CurTorqueFilterTime, form.curTorqueFilterTime},
        {Id::CurSpeedFeedforwardGain, form.curSpeedFeedforwardGain},
        {Id::CurSpeedFeedforwardFilterTime, form.curSpeedFeedforwardFilterTime},
        {Id::SetNotch1Frequency, form.setNotch1Frequency},
        {Id::SetNotch1WidthGrade, form.setNotch1WidthGrade},
        {Id::SetNotch1DeepGrade, form.setNotch1DeepGrade},
        {Id::SetNotch2Frequency, form.setNotch2Frequency},
        {Id::SetNotch2WidthGrade, form.setNotch2WidthGrade},
        {Id::SetNotch2DeepGrade, form.setNotch2DeepGrade},
        {Id::SetNotch3Frequency, form.setNotch3Frequency},
        {Id::SetNotch3WidthGrade, form.setNotch3WidthGrade},
        {Id::SetNotch3DeepGrade, form.setNotch3DeepGrade},
        {Id::SetNotch4Frequency, form.setNotch4Frequency},
        {Id::SetNotch4WidthGrade, form.setNotch4WidthGrade},
        {Id::SetNotch4DeepGrade, form.setNotch4DeepGrade},
        {Id::CurNotch1Frequency, form.curNotch1Frequency},
        {Id::CurNotch1WidthGrade, form.curNotch1WidthGrade},
        {Id::CurNotch1DeepGrade, form.curNotch1DeepGrade},
        {Id::CurNotch2Frequency, form.curNotch2Frequency},
        {Id::CurNotch2WidthGrade, form.curNotch2WidthGrade},
        {Id::CurNotch2DeepGrade, form.curNotch2DeepGrade},
        {Id::CurNotch3Frequency, form.curNotch3Frequency},
        {Id::CurNotch3WidthGrade, form.curNotch3WidthGrade},
        {Id::CurNotch3DeepGrade, form.curNotch3DeepGrade},
        {Id::CurNotch4Frequency, form.curNotch4Frequency},
        {Id::CurNotch4WidthGrade, form.curNotch4WidthGrade},
        {Id::CurNotch4DeepGrade, form.curNotch4DeepGrade},
        {Id::CalculatedRatio, form.calculated},
        {Id::InertiaRatioInUse, form.lineEditCurrent},
        {Id::ResonanceFrequency, form.ResonanceFrequency},
        {Id::GainModeBox, form.comBoxGainMode},
        {Id::RigidityGradeBox, form.spinBoxRigidityGrade},
        {Id::NotchModeBox, form.comBoxNotchMode},
        {Id::OfflineModeBox, form.comBoxoffline},
        {Id::OnlineModeBox, form.comBoxonline},
    };
    for (const auto &[field, boundWidget] : bound)
        widgets.at(static_cast<std::size_t>(field)) = boundWidget;
}

QString GainFieldWidgets::text(GainFieldId field) const
{
    // IdentificationRow2, for example, gives row 2 and reads column 3 of it; ids outside the table
    // give -1 and go on to the line edits.
    if (const int row = identificationRowOf(field); row >= 0) {
        const QTableWidgetItem *cell = table->item(row, IdentificationValueColumn);
        return cell ? cell->text() : QString();
    }
    // A combo or spin box fails the cast and reads as an empty text.
    const QLineEdit *edit = lineEdit(field);
    return edit ? edit->text() : QString();
}

void GainFieldWidgets::setText(GainFieldId field, const QString &text)
{
    if (const int row = identificationRowOf(field); row >= 0) {
        // A cell without an item is left alone; none is created for it.
        if (QTableWidgetItem *cell = table->item(row, IdentificationValueColumn))
            cell->setText(text);
    } else if (QLineEdit *edit = lineEdit(field)) {
        edit->setText(text);
    }
}

void GainFieldWidgets::clear(GainFieldId field)
{
    // Table cells are not line edits and get an empty text instead; for a box, setText() finds
    // nothing to change.
    if (QLineEdit *edit = lineEdit(field))
        edit->clear();
    else
        setText(field, QString());
}

void GainFieldWidgets::setValue(GainFieldId field, int value)
{
    if (auto *combo = qobject_cast<QComboBox *>(widget(field)))
        combo->setCurrentIndex(value < combo->count() ? value : -1);
    else if (auto *spinBox = qobject_cast<QSpinBox *>(widget(field)))
        spinBox->setValue(value);
}

QLineEdit *GainFieldWidgets::lineEdit(GainFieldId field) const
{
    return qobject_cast<QLineEdit *>(widget(field));
}
