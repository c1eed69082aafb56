#include "gaintuninganswers.h"

#include "gaintuningregisters.h"
#include "modbusframe.h"

#include <QHash>

namespace {

using Target = AnswerDisplay::Target;

// The unsigned big-endian word of a well-formed one-register read reply.
bool readWord(const QByteArray &answer, int address, quint32 *raw)
{
    if (!replyAnswers(answer, readRequest(static_cast<quint16>(address), 1)) || isExceptionReply(answer))
        return false;
    *raw = static_cast<quint32>(bigEndianValue(replyData(answer)));
    return true;
}

AnswerDisplay texts(const QList<GainFieldId> &fields, const QString &text)
{
    AnswerDisplay display;
    display.target = Target::Text;
    display.fields = fields;
    display.text = text;
    return display;
}

AnswerDisplay box(GainFieldId field, int value)
{
    AnswerDisplay display;
    display.target = Target::Value;
    display.fields = {field};
    display.value = value;
    return display;
}

// The fields each register the load shows as text goes to.
const QHash<int, QList<GainFieldId>> &textFields()
{
    static const QHash<int, QList<GainFieldId>> fields = [] {
        QHash<int, QList<GainFieldId>> byRegister;
        // The inertia ratio is shown in the inertia group, too.
        byRegister.insert(GainRegister::InertiaRatio, {GainFieldId::SetInertiaRatio, GainFieldId::CurInertiaRatio,
                                                       GainFieldId::InertiaRatioInUse});
        for (int index = 1; index < GainSetFieldCount; ++index)
            byRegister.insert(GainRegister::GainSetValues.at(std::size_t(index)),
                              {gainSetField(index), gainCurrentField(index)});
        for (int filter = 1; filter <= NotchFilterCount; ++filter) {
            for (int quantity = 0; quantity < NotchQuantityCount; ++quantity)
                byRegister.insert(GainRegister::notchRegister(filter, quantity),
                                  {notchSetField(filter, quantity), notchCurrentField(filter, quantity)});
        }
        for (int row = 0; row < IdentificationRowCount; ++row)
            byRegister.insert(GainRegister::OfflineMaximumSpeed + row, {identificationCell(row)});
        byRegister.insert(GainRegister::CalculatedInertiaRatio, {GainFieldId::CalculatedRatio});
        byRegister.insert(GainRegister::ResonanceFrequency2, {GainFieldId::ResonanceFrequency});
        return byRegister;
    }();
    return fields;
}

// The current fields of the registers that gain and notch blocks write.
const QHash<int, QList<GainFieldId>> &currentFields()
{
    static const QHash<int, QList<GainFieldId>> fields = [] {
        QHash<int, QList<GainFieldId>> byRegister;
        byRegister.insert(GainRegister::InertiaRatio, {GainFieldId::CurInertiaRatio, GainFieldId::InertiaRatioInUse});
        for (int index = 1; index < GainSetFieldCount; ++index)
            byRegister.insert(GainRegister::GainSetValues.at(std::size_t(index)), {gainCurrentField(index)});
        for (int filter = 1; filter <= NotchFilterCount; ++filter) {
            for (int quantity = 0; quantity < NotchQuantityCount; ++quantity)
                byRegister.insert(GainRegister::notchRegister(filter, quantity), {notchCurrentField(filter, quantity)});
        }
        return byRegister;
    }();
    return fields;
}

// The readings the drive makes itself: polled, never written.
bool isDrivesOwnReading(int address)
{
    return address == GainRegister::CalculatedInertiaRatio || address == GainRegister::ResonanceFrequency2;
}

} // namespace

QString gainTuningDisplayText(int address, quint32 raw)
{
    switch (address) {
    case GainRegister::TorqueFilterTime:
    case GainRegister::SpeedFeedforwardFilterTime:
    case GainRegister::CalculatedInertiaRatio:
        return QString::number(raw * 0.01, 'f', 2);
    case GainRegister::PositionLoopGain:
    case GainRegister::SpeedLoopGain:
    case GainRegister::SpeedLoopIntegralTime:
    case GainRegister::InertiaRatio:
    case GainRegister::SpeedFeedforwardGain:
        return QString::number(raw * 0.1, 'f', 1);
    default:
        return QString::number(static_cast<double>(raw), 'g', 6);
    }
}

AnswerDisplay loadAnswerDisplay(const QByteArray &answer, int address)
{
    quint32 raw = 0;
    if (!readWord(answer, address, &raw))
        return {};
    const QString text = gainTuningDisplayText(address, raw);
    // None of the registers shown in a box is scaled, so its value is the raw word.
    const int value = static_cast<int>(raw);

    const auto fields = textFields().constFind(address);
    if (fields != textFields().constEnd())
        return texts(*fields, text);

    switch (address) {
    case GainRegister::RigidityGrade:
        return box(GainFieldId::RigidityGradeBox, value);
    case GainRegister::GainMode:
        // Only the two modes the combo box offers are taken; any other keeps its choice.
        if (raw > 1)
            return {};
        return box(GainFieldId::GainModeBox, value);
    case GainRegister::OfflineMode:
        return box(GainFieldId::OfflineModeBox, value);
    case GainRegister::OnlineMode: {
        AnswerDisplay display = box(GainFieldId::OnlineModeBox, value);
        display.switchesOnlineLook = true;
        return display;
    }
    case GainRegister::NotchMode:
        return box(GainFieldId::NotchModeBox, value);
    default:
        return {};
    }
}

AnswerDisplay pollAnswerDisplay(const QByteArray &answer, int address)
{
    return isDrivesOwnReading(address) ? loadAnswerDisplay(answer, address) : AnswerDisplay();
}

AnswerDisplay readBackAnswerDisplay(const QByteArray &answer, int address)
{
    const auto fields = currentFields().constFind(address);
    if (fields != currentFields().constEnd()) {
        quint32 raw = 0;
        if (!readWord(answer, address, &raw))
            return {};
        return texts(*fields, gainTuningDisplayText(address, raw));
    }
    // The boxes and the identification table show the drive's value as the load does;
    // the drive's own readings are not written, so they never come back here.
    return isDrivesOwnReading(address) ? AnswerDisplay() : loadAnswerDisplay(answer, address);
}
