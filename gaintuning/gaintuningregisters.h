#ifndef GAINTUNINGREGISTERS_H
#define GAINTUNINGREGISTERS_H

#include <array>

// The drive registers the gain tuning window reads (0x2000 + parameter) and writes
// (the stored copy, 0xE000 + parameter).
namespace GainRegister {

constexpr int GainMode = 0x2258;               // Pn-600
constexpr int RigidityGrade = 0x2259;          // Pn-601
constexpr int InertiaRatio = 0x225A;           // Pn-602
constexpr int OfflineMode = 0x225C;            // Pn-604
constexpr int OfflineMaximumSpeed = 0x225D;    // Pn-605
constexpr int OfflineAccelerationTime = 0x225E;// Pn-606
constexpr int OfflineMotorStroke = 0x225F;     // Pn-607
constexpr int OfflineIntervalTime = 0x2260;    // Pn-608
constexpr int PositionLoopGain = 0x2262;       // Pn-610
constexpr int SpeedLoopGain = 0x2263;          // Pn-611
constexpr int SpeedLoopIntegralTime = 0x2264;  // Pn-612
constexpr int TorqueFilterTime = 0x21F6;       // Pn-502
constexpr int SpeedFeedforwardGain = 0x227D;   // Pn-637
constexpr int SpeedFeedforwardFilterTime = 0x227E; // Pn-638
constexpr int NotchMode = 0x2296;              // Pn-662
constexpr int Notch1Frequency = 0x2297;        // Pn-663
constexpr int Notch1WidthGrade = 0x2298;       // Pn-664
constexpr int Notch1DeepGrade = 0x2299;        // Pn-665
constexpr int Notch2Frequency = 0x229A;        // Pn-666
constexpr int Notch2WidthGrade = 0x229B;       // Pn-667
constexpr int Notch2DeepGrade = 0x229C;        // Pn-668
constexpr int Notch3Frequency = 0x229D;        // Pn-669
constexpr int Notch3WidthGrade = 0x229E;       // Pn-670
constexpr int Notch3DeepGrade = 0x229F;        // Pn-671
constexpr int Notch4Frequency = 0x22A0;        // Pn-672
constexpr int Notch4WidthGrade = 0x22A1;       // Pn-673
constexpr int Notch4DeepGrade = 0x22A2;        // Pn-674
constexpr int OnlineMode = 0x22AE;             // Pn-686
constexpr int ResonanceFrequency1 = 0x2600;    // drive readings
constexpr int ResonanceFrequency2 = 0x2601;
constexpr int ResonanceFrequency3 = 0x2602;
constexpr int CalculatedInertiaRatio = 0x2618;

// The stored copy a write goes to.
constexpr int StoredOffset = 0xE000 - 0x2000;

// The register of a quantity (0 frequency, 1 width grade, 2 depth grade) of notch filter 1 to 4:
// the filters' three registers follow each other.
constexpr int notchRegister(int filter, int quantity)
{
    return Notch1Frequency + 3 * (filter - 1) + quantity;
}
static_assert(notchRegister(4, 2) == Notch4DeepGrade);

// The seven gain set-values by their write index.
constexpr std::array<int, 7> GainSetValues = {InertiaRatio, PositionLoopGain, SpeedLoopGain, SpeedLoopIntegralTime,
                                              TorqueFilterTime, SpeedFeedforwardGain, SpeedFeedforwardFilterTime};

// The initial load, in its order: the gain group, the inertia group, the vibration group.
constexpr std::array<int, 9> GainReads = {RigidityGrade, InertiaRatio, PositionLoopGain, SpeedLoopGain,
                                          SpeedLoopIntegralTime, TorqueFilterTime, SpeedFeedforwardGain,
                                          SpeedFeedforwardFilterTime, GainMode};
constexpr std::array<int, 8> InertiaReads = {OfflineMaximumSpeed, OfflineAccelerationTime, OfflineMotorStroke,
                                             OfflineIntervalTime, CalculatedInertiaRatio, InertiaRatio,
                                             OfflineMode, OnlineMode};
constexpr std::array<int, 16> VibrationReads = {ResonanceFrequency1, ResonanceFrequency2, ResonanceFrequency3,
                                                Notch1Frequency, Notch1WidthGrade, Notch1DeepGrade,
                                                Notch2Frequency, Notch2WidthGrade, Notch2DeepGrade,
                                                Notch3Frequency, Notch3WidthGrade, Notch3DeepGrade,
                                                Notch4Frequency, Notch4WidthGrade, Notch4DeepGrade, NotchMode};
// Read over and over once the load is over, in this order.
constexpr std::array<int, 4> PollReads = {CalculatedInertiaRatio, ResonanceFrequency1, ResonanceFrequency2,
                                          ResonanceFrequency3};

} // namespace GainRegister

#endif // GAINTUNINGREGISTERS_H
