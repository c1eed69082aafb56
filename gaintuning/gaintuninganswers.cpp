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

AnswerDisplay lineEdits(const QStringList &names, const QString &text)
{
    AnswerDisplay display;
    display.target = Target::LineEdits;
    display.names = names;
    display.text = text;
    return display;
}

AnswerDisplay box(Target target, const QString &name, int value)
{
    AnswerDisplay display;
    display.target = target;
    display.names = QStringList{name};
    display.value = value;
    return display;
}

// Set field and current field of each gain and notch register the load shows.
const QHash<int, QStringList> &setAndCurrentFields()
{
    static const QHash<int, QStringList> fields = {
        {GainRegister::InertiaRatio, {"setInertiaRatio", "curInertiaRatio", "lineEditCurrent"}},
        {GainRegister::PositionLoopGain, {"setPositionLoopGain", "curPositionLoopGain"}},
        {GainRegister::SpeedLoopGain, {"setSpeedLoopGain", "curSpeedLoopGain"}},
        {GainRegister::SpeedLoopIntegralTime, {"setSpeedLoopIntegralTime", "curSpeedLoopIntegralTime"}},
        {GainRegister::TorqueFilterTime, {"setTorqueFilterTime", "curTorqueFilterTime"}},
        {GainRegister::SpeedFeedforwardGain, {"setSpeedFeedforwardGain", "curSpeedFeedforwardGain"}},
        {GainRegister::SpeedFeedforwardFilterTime, {"setSpeedFeedforwardFilterTime", "curSpeedFeedforwardFilterTime"}},
        {0x2297, {"setNotch1Frequency", "curNotch1Frequency"}},
        {0x2298, {"setNotch1WidthGrade", "curNotch1WidthGrade"}},
        {0x2299, {"setNotch1DeepGrade", "curNotch1DeepGrade"}},
        {0x229A, {"setNotch2Frequency", "curNotch2Frequency"}},
        {0x229B, {"setNotch2WidthGrade", "curNotch2WidthGrade"}},
        {0x229C, {"setNotch2DeepGrade", "curNotch2DeepGrade"}},
        {0x229D, {"setNotch3Frequency", "curNotch3Frequency"}},
        {0x229E, {"setNotch3WidthGrade", "curNotch3WidthGrade"}},
        {0x229F, {"setNotch3DeepGrade", "curNotch3DeepGrade"}},
        {0x22A0, {"setNotch4Frequency", "curNotch4Frequency"}},
        {0x22A1, {"setNotch4WidthGrade", "curNotch4WidthGrade"}},
        {0x22A2, {"setNotch4DeepGrade", "curNotch4DeepGrade"}},
    };
    return fields;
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

    const auto fields = setAndCurrentFields().constFind(address);
    if (fields != setAndCurrentFields().constEnd())
        return lineEdits(*fields, text);

    switch (address) {
    case GainRegister::RigidityGrade:
        return box(Target::SpinBox, QStringLiteral("spinBoxRigidityGrade"), value);
    case GainRegister::GainMode:
        // Only the two modes the combo box offers are taken; any other keeps its choice.
        if (raw > 1)
            return {};
        return box(Target::ComboBox, QStringLiteral("comBoxGainMode"), value);
    case GainRegister::OfflineMaximumSpeed:
    case GainRegister::OfflineAccelerationTime:
    case GainRegister::OfflineMotorStroke:
    case GainRegister::OfflineIntervalTime: {
        AnswerDisplay display;
        display.target = Target::TableValue;
        display.row = address - GainRegister::OfflineMaximumSpeed;
        display.text = text;
        return display;
    }
    case GainRegister::CalculatedInertiaRatio:
        return lineEdits({QStringLiteral("calculated")}, text);
    case GainRegister::OfflineMode:
        return box(Target::ComboBox, QStringLiteral("comBoxoffline"), value);
    case GainRegister::OnlineMode: {
        AnswerDisplay display = box(Target::ComboBox, QStringLiteral("comBoxonline"), value);
        display.switchesOnlineLook = true;
        return display;
    }
    case GainRegister::ResonanceFrequency2:
        return lineEdits({QStringLiteral("ResonanceFrequency")}, text);
    case GainRegister::NotchMode:
        return box(Target::ComboBox, QStringLiteral("comBoxNotchMode"), value);
    default:
        return {};
    }
}

AnswerDisplay pollAnswerDisplay(const QByteArray &answer, int address)
{
    if (address != GainRegister::CalculatedInertiaRatio && address != GainRegister::ResonanceFrequency2)
        return {};
    return loadAnswerDisplay(answer, address);
}
