/*
 * Builds the Modbus requests a trial run sends and turns their answers into values and table text,
 * without sending anything itself. The operation table is driven by register tables indexed by
 * row, which choose the registers for the reads and writes and the way a cell is shown. An answer
 * is decoded by the register its read asked for, so callers must pass that register along with the
 * bytes. Lists of frames are in sending order, and some depend on it. ShownInputs is the only
 * state kept here, and it decides which input word goes out.
 */
#include "trialrunframes.h"

#include "modbusframe.h"
#include "parametercodes.h"

#include <limits>

namespace {

constexpr quint8 ReadHolding = 0x03;
constexpr quint8 WriteSingle = 0x06;
constexpr int JogRows = 4;
// Jog speed travels in tenths of the shown unit.
constexpr double JogSpeedScale = 0.1;

// Register and count of each opening read.
struct SavedRange
{
    quint16 reg;
    int count;
};

// A register that the writes below can change needs an entry here, or there is no saved answer to
// build its restoreFrame from. Pn-011, for example, is 0x200B. A count of 2 reads a 32-bit value
// whole, so both halves are put back together.
const SavedRange OpeningReads[] = {
    {0x20CA, 1}, {0x200B, 1}, {0x20C8, 1}, {0x20DB, 1}, {0x20DC, 1}, {0x20DD, 1}, {0x2007, 1}, {0x2008, 1},
    {0x2009, 1}, {0x200A, 1}, {0x213A, 2}, {0x213C, 1}, {0x213D, 1}, {0x2322, 1}, {0x2329, 1}, {0x2327, 2},
    {0x23EC, 2}, {0x23EE, 1}, {0x23EF, 1}, {0x23F0, 2}, {0x23F2, 2}, {0x23F4, 1}, {0x23F5, 1}, {0x23F6, 2},
    {0x2064, 1}, {0x2332, 2}, {0x2334, 2}, {0x212C, 1}, {0x23E8, 1}, {0x23E9, 1},
};

// Control method (Pn-100), set to 0 with function 0x10.
constexpr quint16 ControlMethod = 0x2064;

} // namespace

QByteArray literalFrame(const char *hexText)
{
    return QByteArray::fromHex(QByteArray(hexText));
}

QList<QByteArray> openingReadFrames()
{
    QList<QByteArray> frames;
    for (const SavedRange &read : OpeningReads)
        frames.append(readRequest(read.reg, read.count));
    return frames;
}

QList<QByteArray> initialWriteFrames()
{
    return {packParameterWrite(QStringLiteral("Pn011"), QStringLiteral("0001")),
            packParameterWrite(QStringLiteral("Pn219"), QStringLiteral("0027")),
            packParameterWrite(QStringLiteral("Pn220"), QStringLiteral("0028")),
            packParameterWrite(QStringLiteral("Pn221"), QStringLiteral("0025")),
            packParameterWrite(QStringLiteral("Pn200"), QStringLiteral("0701")),
            writeRequest(ControlMethod, QByteArray(2, '\0'))};
}

QList<QByteArray> jogReadFrames()
{
    QList<QByteArray> frames;
    // One read per register, so that each answer fills exactly one row in jogCellFromReply.
    for (int row = 0; row < JogRows; ++row)
        frames.append(readRequest(static_cast<quint16>(TrialRunRegister::JogSpeed + row), 1));
    frames.append(literalFrame(PositionPollFrame));
    return frames;
}

// Only the last four characters of the value count, parsed as hex: "0027" sends 39. Text that is
// not hex sends 0, because toUShort returns 0 on failure.
QByteArray packParameterWrite(const QString &code, const QString &value)
{
    return writeSingleRequest(static_cast<quint16>(codeToRegister(code, false)), value.right(4).toUShort(nullptr, 16));
}

QByteArray inputWordFrame(quint16 word)
{
    return writeSingleRequest(TrialRunRegister::Pn202, word);
}

quint16 ShownInputs::word() const
{
    // Servo off wins over a held button. The words for held buttons all include the servo-on bit
    // (0x0101 is 0x0100 plus 0x0001), so pressing or releasing a button leaves the servo on.
    if (!on)
        return InputWord::Off;
    switch (button) {
    case Held::ForwardJog:
        return InputWord::ForwardJog;
    case Held::ReverseJog:
        return InputWord::ReverseJog;
    case Held::PositionTrigger:
        return InputWord::PositionTrigger;
    case Held::None:
        break;
    }
    return InputWord::ServoOn;
}

bool ShownInputs::release(Held released)
{
    // A release of another button must leave the held one alone, and None never counts as a
    // change. switchServo clears the button, so a release arriving after it returns false and the
    // caller sends nothing.
    if (released == Held::None || button != released)
        return false;
    button = Held::None;
    return true;
}

bool isReadRequest(const QByteArray &frame)
{
    return frame.size() >= 2 && static_cast<quint8>(frame.at(1)) == ReadHolding;
}

bool isInputWordWrite(const QByteArray &frame)
{
    // Four bytes cover the address, the function and the register, so the size is tested before
    // the register is read.
    return frame.size() >= 4 && static_cast<quint8>(frame.at(1)) == WriteSingle
        && requestRegister(frame) == TrialRunRegister::Pn202;
}

namespace {

// The data of a well-formed read answer; empty for anything else.
QByteArray readReplyData(const QByteArray &answer)
{
    return isReadReply(answer) ? replyData(answer) : QByteArray();
}

} // namespace

QByteArray restoreFrame(quint16 reg, const QByteArray &answer)
{
    const QByteArray data = readReplyData(answer);
    if (data.isEmpty() || data.size() % 2 != 0)
        return QByteArray();
    return writeRequest(reg, data);
}

std::optional<int> waitTimeFromReply(const QByteArray &answer)
{
    const std::optional<quint32> value = replyValue(answer);
    if (!value)
        return std::nullopt;
    // Values above the int range become 0 instead of turning negative: 0x80000000 gives 0. An
    // answer without a value gives nullopt, which callers can tell from a real 0.
    return *value > static_cast<quint32>(std::numeric_limits<int>::max()) ? 0 : static_cast<int>(*value);
}

std::optional<JogCell> jogCellFromReply(quint16 reg, const QByteArray &answer)
{
    // The subtraction is done in int, so a lower register gives a negative row: 0x2006 gives -1.
    // The position read that ends jogReadFrames falls far above row 3 and is rejected as well.
    const int row = reg - TrialRunRegister::JogSpeed;
    if (row < 0 || row >= JogRows)
        return std::nullopt;
    const std::optional<quint32> value = replyValue(answer);
    if (!value)
        return std::nullopt;
    // The speed row comes in tenths: a raw 305 is shown as "30.5".
    if (row == 0)
        return JogCell{row, QString::number(*value * JogSpeedScale, 'f', 1)};
    return JogCell{row, QString::number(static_cast<double>(*value), 'g', 6)};
}

// The value must already be in the drive's units, and the row must be 0 to 3, since it is added
// straight to the first jog register.
QByteArray jogWriteFrame(int row, int value)
{
    return writeSingleRequest(static_cast<quint16>(TrialRunRegister::JogSpeed + row), static_cast<quint16>(value));
}

namespace {

QByteArray bigEndian32(qint32 value)
{
    // Shifting the unsigned bits gives two's complement, high byte first: -2 becomes FF FF FF FE.
    const quint32 bits = static_cast<quint32>(value);
    QByteArray bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(static_cast<char>((bits >> shift) & 0xFF));
    return bytes;
}

} // namespace

QByteArray limitsFrame(qint32 forwardLimit, qint32 rollbackLimit)
{
    // Eight bytes fill four registers from 0x2332, so one request sets both limits.
    return writeRequest(TrialRunRegister::SoftwareLimits, bigEndian32(forwardLimit) + bigEndian32(rollbackLimit));
}

QList<QByteArray> operationEntryFrames(qint32 forwardLimit, qint32 rollbackLimit)
{
    // The inputs-off write must stay in this list: nextStepSlt shows the servo off and sends no
    // input word of its own.
    return {packParameterWrite(QStringLiteral("Pn011"), QStringLiteral("0000")), limitsFrame(forwardLimit, rollbackLimit),
            inputWordFrame(InputWord::Off)};
}

std::optional<qint32> positionFromReply(const QByteArray &answer)
{
    constexpr int PositionBytes = 4;
    // Requiring exactly four data bytes rejects exceptions and one-register answers before the
    // value is dereferenced below.
    if (readReplyData(answer).size() != PositionBytes)
        return std::nullopt;
    return static_cast<qint32>(*replyValue(answer));
}

// Operation table -------------------------------------------------------------------------------

namespace {

struct RowRegister
{
    quint16 reg;
    int count; // 0: the row has no register here
    OperationEncoding encoding;
};

constexpr OperationEncoding Whole = OperationEncoding::Whole;
constexpr OperationEncoding Tenths = OperationEncoding::Tenths;

// Entries must follow the OperationRow order. The zero-count entry for Wait Time keeps the later
// rows at their own index.
const RowRegister OnceRegisters[OperationRow::Count] = {
    {0x213A, 2, Whole}, {0x213C, 1, Tenths}, {0x213D, 1, Whole}, {0, 0, Whole},
    {0x2322, 1, Whole}, {0x2329, 1, Tenths}, {TrialRunRegister::DeviationThreshold, 2, Whole},
};

// The last three rows use the same registers as the Once table, so an edit there under one run
// type changes the other's value too.
const RowRegister SegmentOneRegisters[OperationRow::Count] = {
    {0x23EC, 2, Whole}, {0x23EE, 1, Tenths}, {0x23EF, 1, Whole}, {0x23F0, 2, Whole},
    {0x2322, 1, Whole}, {0x2329, 1, Tenths}, {TrialRunRegister::DeviationThreshold, 2, Whole},
};

const RowRegister SegmentTwoRegisters[OperationRow::SegmentRows] = {
    {0x23F2, 2, OperationEncoding::Negated}, {0x23F4, 1, Tenths}, {0x23F5, 1, Whole}, {0x23F6, 2, Whole},
};

constexpr double TenthsPerUnit = 10.0;

// The reads of every row that has a register, in row order.
QList<QByteArray> rowReads(const RowRegister (&rows)[OperationRow::Count])
{
    QList<QByteArray> frames;
    for (const RowRegister &row : rows) {
        if (row.count != 0)
            frames.append(readRequest(row.reg, row.count));
    }
    return frames;
}

QByteArray rowFrame(const RowRegister &target, double value)
{
    // Without this exit, a row with no register would produce a write to register 0.
    if (target.count == 0)
        return QByteArray();
    return operationWriteFrame(target.reg, target.count, operationDriveValue(value, target.encoding));
}

std::optional<OperationCell> cellFromReply(const RowRegister (&rows)[OperationRow::Count], quint16 reg,
                                           const QByteArray &answer)
{
    for (int row = 0; row < OperationRow::Count; ++row) {
        // The count is checked as well as the register, so the placeholder's register 0 can never
        // match an answer.
        if (rows[row].count == 0 || rows[row].reg != reg)
            continue;
        const std::optional<quint32> raw = replyValue(answer);
        if (!raw)
            return std::nullopt;
        const qint32 value = static_cast<qint32>(*raw);
        const QString text = rows[row].encoding == OperationEncoding::Tenths
            ? QString::number(value / TenthsPerUnit, 'f', 1)
            : QString::number(value);
        // The text is scaled but the value stays raw: in a tenths row, 125 gives "12.5" and 125.
        return OperationCell{row, text, value};
    }
    return std::nullopt;
}

} // namespace

QList<QByteArray> onceReadFrames()
{
    QList<QByteArray> frames = rowReads(OnceRegisters);
    frames.append(packParameterWrite(QStringLiteral("Pn300"), QStringLiteral("0001")));
    return frames;
}

QList<QByteArray> continuousReadFrames()
{
    QList<QByteArray> frames = rowReads(SegmentOneRegisters);
    frames.append(packParameterWrite(QStringLiteral("PnA00"), QStringLiteral("0001")));
    frames.append(packParameterWrite(QStringLiteral("PnA01"), QStringLiteral("0002")));
    return frames;
}

// For example, 70000 is 0x00011170: two registers carry it whole, while one register gets 0x1170,
// which is 4464.
QByteArray operationWriteFrame(quint16 reg, int registerCount, qint32 value)
{
    // A one-register field keeps the low 16 bits.
    const QByteArray bytes = bigEndian32(value);
    return writeRequest(reg, registerCount == 2 ? bytes : toTwoBytes(bytes));
}

QList<QByteArray> positionMoveFrames(qint32 distance)
{
    // The distance must go first, because the trigger starts the move with whatever distance the
    // drive then holds.
    return {operationWriteFrame(TrialRunRegister::MovingDistance, 2, distance), inputWordFrame(InputWord::PositionTrigger)};
}

QByteArray onceRowFrame(int row, double value)
{
    if (row < 0 || row >= OperationRow::Count)
        return QByteArray();
    return rowFrame(OnceRegisters[row], value);
}

QByteArray sectionTwoFrame(int row, double value)
{
    // The segment 2 table has only four entries, so this bound also keeps the index inside it.
    if (row < 0 || row >= OperationRow::SegmentRows)
        return QByteArray();
    return rowFrame(SegmentTwoRegisters[row], value);
}

QList<QByteArray> continuousRowFrames(int row, double value)
{
    if (row < 0 || row >= OperationRow::Count)
        return {};
    QList<QByteArray> frames{rowFrame(SegmentOneRegisters[row], value)};
    // Row 0 gives two frames, with the distance negated in the second; row 4 gives one.
    if (row < OperationRow::SegmentRows)
        frames.append(sectionTwoFrame(row, value));
    return frames;
}

std::optional<OperationCell> onceCellFromReply(quint16 reg, const QByteArray &answer)
{
    return cellFromReply(OnceRegisters, reg, answer);
}

std::optional<OperationCell> continuousCellFromReply(quint16 reg, const QByteArray &answer)
{
    // Only segment 1 registers fill cells; an answer for a segment 2 register such as 0x23F2 gives
    // nullopt.
    return cellFromReply(SegmentOneRegisters, reg, answer);
}

