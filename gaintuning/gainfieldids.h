#ifndef GAINFIELDIDS_H
#define GAINFIELDIDS_H

// The fields of the gain tuning window that its logic reads or fills. The window binds
// each id to its widget once, when it builds its form; everything else speaks in ids.
enum class GainFieldId {
    // The seven gain set fields in write-index order, then their current fields.
    SetInertiaRatio,
    SetPositionLoopGain,
    SetSpeedLoopGain,
    SetSpeedLoopIntegralTime,
    SetTorqueFilterTime,
    SetSpeedFeedforwardGain,
    SetSpeedFeedforwardFilterTime,
    CurInertiaRatio,
    CurPositionLoopGain,
    CurSpeedLoopGain,
    CurSpeedLoopIntegralTime,
    CurTorqueFilterTime,
    CurSpeedFeedforwardGain,
    CurSpeedFeedforwardFilterTime,
    // Filter by filter the frequency, width grade and depth grade: set fields, then current fields.
    SetNotch1Frequency,
    SetNotch1WidthGrade,
    SetNotch1DeepGrade,
    SetNotch2Frequency,
    SetNotch2WidthGrade,
    SetNotch2DeepGrade,
    SetNotch3Frequency,
    SetNotch3WidthGrade,
    SetNotch3DeepGrade,
    SetNotch4Frequency,
    SetNotch4WidthGrade,
    SetNotch4DeepGrade,
    CurNotch1Frequency,
    CurNotch1WidthGrade,
    CurNotch1DeepGrade,
    CurNotch2Frequency,
    CurNotch2WidthGrade,
    CurNotch2DeepGrade,
    CurNotch3Frequency,
    CurNotch3WidthGrade,
    CurNotch3DeepGrade,
    CurNotch4Frequency,
    CurNotch4WidthGrade,
    CurNotch4DeepGrade,
    // The inertia group's calculated ratio and the ratio in use, and the resonance reading.
    CalculatedRatio,
    InertiaRatioInUse,
    ResonanceFrequency,
    // The value cells of the identification table, rows 0 to 3.
    IdentificationRow0,
    IdentificationRow1,
    IdentificationRow2,
    IdentificationRow3,
    // Fields that hold a number rather than a text.
    GainModeBox,
    RigidityGradeBox,
    NotchModeBox,
    OfflineModeBox,
    OnlineModeBox,
};

constexpr int GainFieldCount = static_cast<int>(GainFieldId::OnlineModeBox) + 1;
constexpr int GainSetFieldCount = 7;
// The four loop gains that a rigidity grade brings, by their write indexes.
constexpr int FirstLoopGainWrite = 1;
constexpr int LoopGainCount = 4;
constexpr int NotchFilterCount = 4;
constexpr int NotchQuantityCount = 3; // frequency, width grade, depth grade
constexpr int IdentificationRowCount = 4;

constexpr GainFieldId gainFieldAfter(GainFieldId first, int offset)
{
    return static_cast<GainFieldId>(static_cast<int>(first) + offset);
}

// The set and current field of gain write index 0 to 6.
constexpr GainFieldId gainSetField(int writeIndex)
{
    return gainFieldAfter(GainFieldId::SetInertiaRatio, writeIndex);
}
constexpr GainFieldId gainCurrentField(int writeIndex)
{
    return gainFieldAfter(GainFieldId::CurInertiaRatio, writeIndex);
}

// The set and current field of a quantity (0 to 2) of notch filter 1 to 4.
constexpr GainFieldId notchSetField(int filter, int quantity)
{
    return gainFieldAfter(GainFieldId::SetNotch1Frequency, NotchQuantityCount * (filter - 1) + quantity);
}
constexpr GainFieldId notchCurrentField(int filter, int quantity)
{
    return gainFieldAfter(GainFieldId::CurNotch1Frequency, NotchQuantityCount * (filter - 1) + quantity);
}

// The value cell of identification table row 0 to 3, and the row of such a cell (-1 for any other field).
constexpr GainFieldId identificationCell(int row)
{
    return gainFieldAfter(GainFieldId::IdentificationRow0, row);
}
constexpr int identificationRowOf(GainFieldId field)
{
    const int row = static_cast<int>(field) - static_cast<int>(GainFieldId::IdentificationRow0);
    return row >= 0 && row < IdentificationRowCount ? row : -1;
}

// The helpers above count on the order of the ids.
static_assert(gainCurrentField(GainSetFieldCount - 1) == GainFieldId::CurSpeedFeedforwardFilterTime);
static_assert(notchSetField(NotchFilterCount, NotchQuantityCount - 1) == GainFieldId::SetNotch4DeepGrade);
static_assert(notchCurrentField(NotchFilterCount, NotchQuantityCount - 1) == GainFieldId::CurNotch4DeepGrade);
static_assert(identificationCell(IdentificationRowCount - 1) == GainFieldId::IdentificationRow3);

#endif // GAINFIELDIDS_H
