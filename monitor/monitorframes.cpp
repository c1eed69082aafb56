/*
 * Builds the request frames for polling, for reading settings and for writing what the pages ask
 * for. A parameter code is turned into a register address, the value is checked and encoded in the
 * form its field needs, and the frame builders wrap the result. A value or index that does not fit
 * yields an empty optional, which passes up unchanged through the helpers to the caller. The
 * functions keep no state between calls beyond constant tables, so they can be called in any
 * order.
 */
#include "monitorframes.h"

#include "digitcodedvalue.h"
#include "modbusframe.h"
#include "monitorvalues.h"
#include "parametercodes.h"

#include <QHash>
#include <limits>

namespace {

constexpr int DefaultBlockRegisters = 10;
constexpr int LargestDigitCodedValue = 9999;
constexpr quint16 SourceFromPc = 0xFFFF;
constexpr quint16 SourceFromTerminals = 0x0000;

// `stored` picks which of a parameter's registers is addressed: reads, forcing and the fault reset
// pass false, while writes of settings pass true.
quint16 reg(const char *code, bool stored)
{
    return static_cast<quint16>(codeToRegister(QLatin1String(code), stored));
}

// 27 becomes 0x0027: each decimal digit of the value in a nibble of its own.
std::optional<quint16> digitCoded(int value)
{
    if (value < 0 || value > LargestDigitCodedValue)
        return std::nullopt;
    // 1234 is split into 34 for the lower digit pair and 12 for the upper, giving 0x1234. Four
    // nibbles hold no more than 9999, hence the limit above.
    quint16 word = DigitCodedValue::compose(quint16(0), DigitCodedValue::pair(0), value % 100);
    return DigitCodedValue::compose(word, DigitCodedValue::pair(2), value / 100);
}

// Takes an optional so that a failed conversion can be handed straight in and comes out as no
// frame.
std::optional<QByteArray> singleWrite(quint16 address, std::optional<quint16> value)
{
    if (!value)
        return std::nullopt;
    return writeSingleRequest(address, *value);
}

QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    // The shifts run 24, 16, 8, 0, so 0x00012345 becomes the bytes 00 01 23 45, whatever the
    // host's byte order.
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((value >> (8 * (3 - i))) & 0xFF);
    return bytes;
}

// 40000 passes here as 0x9C40 but is rejected by `signed16`; without the check, 65537 would be cut
// down to 1.
std::optional<quint16> unsigned16(int value)
{
    if (value < 0 || value > 0xFFFF)
        return std::nullopt;
    return static_cast<quint16>(value);
}

// Negative values go out in two's complement: -5 becomes 0xFFFB.
std::optional<quint16> signed16(int value)
{
    if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return static_cast<quint16>(static_cast<qint16>(value));
}

// The settings fields of the control page, by field number.
enum class FieldForm { Signed32, Unsigned32, Unsigned16, Signed16 };
struct LineEditField {
    const char *code;
    FieldForm form;
};
// The position in this table is the field number that callers pass, so reordering entries would
// send values to other parameters. The form also fixes the frame: 32-bit fields go out as a
// four-byte write, 16-bit ones as a single-register write.
const LineEditField LineEditFields[] = {
    {"Pn-314", FieldForm::Signed32},   {"Pn-304", FieldForm::Unsigned32}, {"Pn-312", FieldForm::Unsigned32},
    {"Pn-401", FieldForm::Signed32},   {"Pn-403", FieldForm::Unsigned16}, {"Pn-404", FieldForm::Unsigned16},
    {"Pn-411", FieldForm::Unsigned16}, {"Pn-501", FieldForm::Signed16},   {"Pn-511", FieldForm::Unsigned16},
    {"Pn-512", FieldForm::Unsigned16},
};
constexpr int LineEditFieldCount = int(sizeof LineEditFields / sizeof LineEditFields[0]);

// Indexed by the caller's combo number, so the order matters here too.
const char *const OtherComboCodes[] = {"Pn-400", "Pn-500", "Pn-509"};

std::optional<QByteArray> lineEditWrite(int index, int value)
{
    if (index < 0 || index >= LineEditFieldCount)
        return std::nullopt;
    const LineEditField &field = LineEditFields[index];
    const quint16 address = reg(field.code, true);
    switch (field.form) {
    case FieldForm::Signed32:
        // No range check is needed, since every `int` fits: -1 goes out as FF FF FF FF.
        return writeRequest(address, bigEndian32(static_cast<quint32>(value)));
    case FieldForm::Unsigned32:
        // A negative value cast to unsigned would become a huge positive one, so it is refused.
        if (value < 0)
            return std::nullopt;
        return writeRequest(address, bigEndian32(static_cast<quint32>(value)));
    case FieldForm::Unsigned16:
        return singleWrite(address, unsigned16(value));
    case FieldForm::Signed16:
        return singleWrite(address, signed16(value));
    }
    return std::nullopt;
}

} // namespace

QStringList monitorPollList()
{
    return {QStringLiteral("Pn-F00"), QStringLiteral("Pn-F07"), QStringLiteral("Pn-F17"), QStringLiteral("Pn-F25"),
            QStringLiteral("Pn-F29"), QStringLiteral("Pn-F40"), QStringLiteral("Pn-F46"), QStringLiteral("Pn-F50"),
            QStringLiteral("Pn-F56"), QStringLiteral("Pn-F70"), QStringLiteral("Pn-F80"), QStringLiteral("Pn-211"),
            QStringLiteral("Pn-219"), QStringLiteral("Pn-231"), QStringLiteral("Pn-239")};
}

int monitorRegisterCount(const QString &code)
{
    static const QHash<QString, int> counts = {
        {QStringLiteral("Pn-F00"), 7}, {QStringLiteral("Pn-F56"), 7}, {QStringLiteral("Pn-F40"), 6},
        {QStringLiteral("Pn-F80"), 6}, {QStringLiteral("Pn-211"), 8}, {QStringLiteral("Pn-219"), 8},
        {QStringLiteral("Pn-F17"), 8}, {QStringLiteral("Pn-231"), 8}, {QStringLiteral("Pn-239"), 8},
        {QStringLiteral("Pn-F25"), 4}, {QStringLiteral("Pn-F46"), 4}, {QStringLiteral("Pn-F50"), 5},
        {QStringLiteral("Pn-F70"), 3},
    };
    // Pn-F07 and Pn-F29 from the poll list, and the fault history code, are absent from the table
    // and get the default of 10.
    return counts.value(code, DefaultBlockRegisters);
}

QByteArray monitorReadFrame(const QString &code)
{
    return readRequest(static_cast<quint16>(codeToRegister(code, false)), monitorRegisterCount(code));
}

QByteArray faultResetFrame()
{
    return writeSingleRequest(reg("Pn-800", false), 1);
}

QByteArray controlMethodReadFrame()
{
    return readRequest(reg("Pn-100", false), 1);
}

QList<QByteArray> methodReadFrames(int controlMethod)
{
    struct Read {
        const char *code;
        int registers;
    };
    // The outer index is the control method. Parameters written as 32-bit fields are read as two
    // registers, the others as one.
    static const QList<QList<Read>> lists = {
        {{"Pn-300", 1}, {"Pn-314", 2}, {"Pn-304", 2}, {"Pn-312", 2}},
        {{"Pn-400", 1}, {"Pn-401", 2}, {"Pn-403", 1}, {"Pn-404", 1}, {"Pn-411", 1}},
        {{"Pn-500", 1}, {"Pn-501", 1}, {"Pn-509", 1}, {"Pn-511", 1}, {"Pn-512", 1}},
    };
    QList<QByteArray> frames;
    // An unknown method gives an empty list, which the read sequence treats as nothing left to
    // ask.
    if (controlMethod < 0 || controlMethod >= lists.size())
        return frames;
    for (const Read &read : lists.at(controlMethod))
        frames.append(readRequest(reg(read.code, false), read.registers));
    return frames;
}

std::optional<QByteArray> monitorWriteFrame(MonitorWrite kind, int first, int second)
{
    switch (kind) {
    case MonitorWrite::DISource:
    case MonitorWrite::DOSource: {
        if (first != 0 && first != 1)
            return std::nullopt;
        const char *code = kind == MonitorWrite::DISource ? "Pn-200" : "Pn-201";
        return writeSingleRequest(reg(code, true), first == 1 ? SourceFromPc : SourceFromTerminals);
    }
    case MonitorWrite::DIFunction:
    case MonitorWrite::DOFunction: {
        if (first < 0 || first >= TerminalCount)
            return std::nullopt;
        const char *code = kind == MonitorWrite::DIFunction ? "Pn-211" : "Pn-231";
        // Terminal functions lie in consecutive registers, so row 3 is written three registers
        // after the first. The function number is digit-coded: 12 goes out as 0x0012.
        return singleWrite(static_cast<quint16>(reg(code, true) + first), digitCoded(second));
    }
    case MonitorWrite::DIForcing:
        // The mask is sent as a plain binary word, not digit-coded, and to the working register.
        return singleWrite(reg("Pn-202", false), unsigned16(first));
    case MonitorWrite::DOForcing:
        return singleWrite(reg("Pn-203", false), unsigned16(first));
    case MonitorWrite::ControlMethod:
        return singleWrite(reg("Pn-100", true), digitCoded(first));
    case MonitorWrite::Pn300:
        return singleWrite(reg("Pn-300", true), digitCoded(first));
    case MonitorWrite::LineEdit:
        // Here `first` is the field number and `second` the value, whereas the single-parameter
        // kinds above take their value from `first`.
        return lineEditWrite(first, second);
    case MonitorWrite::OtherCombo:
        if (first < 0 || first >= int(sizeof OtherComboCodes / sizeof OtherComboCodes[0]))
            return std::nullopt;
        return singleWrite(reg(OtherComboCodes[first], true), digitCoded(second));
    }
    return std::nullopt;
}
