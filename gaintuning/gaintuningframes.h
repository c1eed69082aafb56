#ifndef GAINTUNINGFRAMES_H
#define GAINTUNINGFRAMES_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "gaintuningregisters.h"

#include <array>

// The write frames of the gain tuning window: function 0x10 to the drive's stored
// parameters (0xE000 + n), each value a 16-bit word.

// The stored registers that single writes and gain writes go to.
namespace GainStoredRegister {
// The stored copy of a register the window reads.
constexpr int of(int reg)
{
    return reg + GainRegister::StoredOffset;
}

constexpr int GainMode = of(GainRegister::GainMode);
constexpr int RigidityGrade = of(GainRegister::RigidityGrade);
constexpr int InertiaRatio = of(GainRegister::InertiaRatio);
constexpr int OfflineMode = of(GainRegister::OfflineMode);
constexpr int IdentificationRow0 = of(GainRegister::OfflineMaximumSpeed); // Pn-605 to Pn-608, one per table row
constexpr int NotchMode = of(GainRegister::NotchMode);
constexpr int Notch12 = of(GainRegister::Notch1Frequency); // Pn-663 to Pn-668
constexpr int Notch3 = of(GainRegister::Notch3Frequency); // Pn-669 to Pn-671
constexpr int Notch4 = of(GainRegister::Notch4Frequency); // Pn-672 to Pn-674
constexpr int OnlineMode = of(GainRegister::OnlineMode);
} // namespace GainStoredRegister

// The number of gain writes "==>" can queue, by write index 0 to 6.
constexpr int GainWriteCount = static_cast<int>(GainRegister::GainSetValues.size());

// The one-register read of a register.
QByteArray readFrame(int reg);
// One-register reads of each register, in order.
template <std::size_t N>
QList<QByteArray> readFrames(const std::array<int, N> &registers)
{
    QList<QByteArray> frames;
    for (const int reg : registers)
        frames.append(readFrame(reg));
    return frames;
}

// A field's text as a base-10 integer; 0 when it is not one.
int decimalValue(const QString &text);
// A field's text times `scale`, rounded half up when positive and truncated toward zero;
// 0 when the text is not a number.
int scaledValue(const QString &text, int scale);

// One register written with `value` (its low 16 bits).
QByteArray singleWriteFrame(int storedRegister, int value);
// Consecutive registers from `firstRegister`, one value each.
QByteArray blockWriteFrame(int firstRegister, const QList<int> &values);
// The gain write of write index 0 to 6 for a set field's text, scaled by the
// parameter's step; empty for any other index.
QByteArray gainWriteFrame(const QString &text, int index);
// The block of notch filters from `firstFilter` on, its set fields' texts in register
// order, each as a decimal integer.
QByteArray notchBlockFrame(int firstFilter, const QStringList &texts);

// The registers a write frame (function 0x10) writes, by the addresses the window reads
// them at (0x2000 + n); empty for a frame too short to name them.
QList<int> readRegistersOfWrite(const QByteArray &frame);
// The parameter codes of those registers, joined by ", " ("Pn-663, Pn-664").
QString parameterCodesOf(const QList<int> &registers);

#endif // GAINTUNINGFRAMES_H
