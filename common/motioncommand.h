#ifndef MOTIONCOMMAND_H
#define MOTIONCOMMAND_H

#include <QByteArray>

#include <optional>

// Commands that move the motor: every write of the virtual input word Pn-202, from any
// window. One starts motion when it switches on an input that the last word written to the
// drive had off; any other stops it (or keeps it as it is).
namespace MotionCommand {

// Pn-202, the drive's virtual input word: its working register and the one it stores.
constexpr quint16 InputWordRegister = 0x20CA;
constexpr quint16 StoredInputWordRegister = 0xE0CA;

enum class Kind { Start, Stop };

inline quint16 wordAt(const QByteArray &frame, int at)
{
    return quint16((quint8(frame.at(at)) << 8) | quint8(frame.at(at + 1)));
}

// The word a request writes to Pn-202 (function 0x06, or 0x10 over a range that holds it);
// nothing for any other frame, a short or malformed one included.
inline std::optional<quint16> inputWordWritten(const QByteArray &frame)
{
    constexpr quint8 WriteSingle = 0x06;
    constexpr quint8 WriteMultiple = 0x10;
    constexpr int MultipleDataAt = 7; // 01 10 register count bytes data...
    if (frame.size() < 6)
        return std::nullopt;
    const quint8 function = quint8(frame.at(1));
    const quint16 reg = wordAt(frame, 2);
    if (function == WriteSingle) {
        if (reg == InputWordRegister || reg == StoredInputWordRegister)
            return wordAt(frame, 4);
        return std::nullopt;
    }
    if (function != WriteMultiple)
        return std::nullopt;
    const int count = wordAt(frame, 4);
    for (const quint16 base : {InputWordRegister, StoredInputWordRegister}) {
        const int index = int(base) - int(reg);
        const int at = MultipleDataAt + 2 * index;
        if (index >= 0 && index < count && at + 2 <= frame.size() - 2) // the CRC follows the data
            return wordAt(frame, at);
    }
    return std::nullopt;
}

// Against the last word written (nothing: not known, taken as every input off).
inline Kind kindOf(quint16 word, std::optional<quint16> lastWritten)
{
    return (word & ~lastWritten.value_or(0)) != 0 ? Kind::Start : Kind::Stop;
}

} // namespace MotionCommand

#endif // MOTIONCOMMAND_H
