#ifndef TRIALRUNFRAMES_H
#define TRIALRUNFRAMES_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include "trialrunvalues.h"

#include <optional>

// The frames the "Trial Run" window sends and the decoding of its answers, as pure
// functions: nothing here touches a widget or a timer.

// Registers the window reads or writes by number.
namespace TrialRunRegister {
constexpr quint16 Pn202 = 0x20CA;  // virtual (auxiliary) input word
constexpr quint16 JogSpeed = 0x2007; // first of the four jog registers
constexpr quint16 MovingDistance = 0x213A;
constexpr quint16 WaitTime = 0x23F0;
constexpr quint16 Position = 0x25EB; // PnF15, two registers
constexpr quint16 SoftwareLimits = 0x2332;
constexpr quint16 DeviationThreshold = 0x2327; // Pn-807, the last register of both table reads
} // namespace TrialRunRegister

// Words of the virtual inputs (Pn-202).
namespace InputWord {
constexpr quint16 Off = 0x0000;
constexpr quint16 ServoOn = 0x0001;
constexpr quint16 ForwardJog = 0x0101;
constexpr quint16 ReverseJog = 0x0201;
constexpr quint16 PositionTrigger = 0x0401;
} // namespace InputWord

// The virtual inputs as the window shows them: every Pn-202 word the window hands over is
// computed here from what it shows, so a release after Servo OFF, or after a press that
// never went, switches nothing on.
class ShownInputs
{
public:
    enum class Held { None, ForwardJog, ReverseJog, PositionTrigger };

    bool servoOn() const { return on; }
    Held held() const { return button; }
    quint16 word() const;

    void switchServo(bool servoOn)
    {
        on = servoOn;
        button = Held::None;
    }
    // A press that went: its input is held, with the servo on.
    void press(Held pressed)
    {
        on = true;
        button = pressed;
    }
    // Returns whether the release changed what is shown: only the button held lets go.
    bool release(Held released);

private:
    bool on = false;
    Held button = Held::None;
};

// The absolute position read, sent directly while the servo is on.
constexpr char PositionPollFrame[] = "010325eb0002bf33";

// The 30 reads of the parameters a trial run changes, in the order they are saved.
QList<QByteArray> openingReadFrames();
// The writes that put the drive into its trial-run configuration.
QList<QByteArray> initialWriteFrames();
// The four jog parameters and the position, read into the jog table.
QList<QByteArray> jogReadFrames();

// A complete frame stored as hex text (its CRC included).
QByteArray literalFrame(const char *hexText);

// Function-0x06 write of a four-digit hex value to the working register of a code
// written without dash ("Pn202").
QByteArray packParameterWrite(const QString &code, const QString &value);

// Function-0x06 write of a word to the virtual inputs (Pn-202).
QByteArray inputWordFrame(quint16 word);

// True for a function-0x03 request.
bool isReadRequest(const QByteArray &frame);
// True for a function-0x06 write of the virtual inputs (Pn-202).
bool isInputWordWrite(const QByteArray &frame);

// The function-0x10 frame that writes a read answer's data back to the register it was
// read from; empty when the answer holds no whole registers (an exception, a short frame).
QByteArray restoreFrame(quint16 reg, const QByteArray &answer);

// The saved section-1 wait time: the answer's value, 0 when it is above 2147483647.
std::optional<int> waitTimeFromReply(const QByteArray &answer);

// What the jog table shows for an answer to a read of `reg`: the row and its Value text.
struct JogCell
{
    int row;
    QString text;
};
std::optional<JogCell> jogCellFromReply(quint16 reg, const QByteArray &answer);

// The write of a jog-table row's drive value (rows 0 to 3: Pn-007 to Pn-010).
QByteArray jogWriteFrame(int row, int value);

// The software forward and reverse limits (Pn-818, Pn-820), each 32-bit, high word first.
QByteArray limitsFrame(qint32 forwardLimit, qint32 rollbackLimit);

// Entering step 3: jog control off (Pn-011 := 0000), the limits seen, the virtual inputs off.
QList<QByteArray> operationEntryFrames(qint32 forwardLimit, qint32 rollbackLimit);

// The signed position of an answer to the position read; nothing for any other answer.
std::optional<qint32> positionFromReply(const QByteArray &answer);

// The rows of the operation table.
namespace OperationRow {
constexpr int MovingDistance = 0;
constexpr int Speed = 1;
constexpr int Acceleration = 2;
constexpr int WaitTime = 3;
constexpr int OverloadGain = 4;
constexpr int OverspeedThreshold = 5;
constexpr int DeviationThreshold = 6;
constexpr int Count = 7;
// Rows 0 to 3 have a second segment in the continuous run.
constexpr int SegmentRows = 4;
} // namespace OperationRow

// The first read of the operation table for a run type, with the parameter writes that
// set the run type up: Pn-300 := 0001 for Once; Pn-A00 := 0001, Pn-A01 := 0002 for Continuous.
QList<QByteArray> onceReadFrames();
QList<QByteArray> continuousReadFrames();

// The function-0x10 write of a value to one register (its low 16 bits) or, for a 32-bit
// value, two (high word first), in two's complement.
QByteArray operationWriteFrame(quint16 reg, int registerCount, qint32 value);

// A single move: the distance (negative backwards), then the trigger input.
QList<QByteArray> positionMoveFrames(qint32 distance);

// The Once frame of a row; empty for the Wait Time row, which a single move has not.
QByteArray onceRowFrame(int row, double value);
// The Continuous frames of a row: segment 1, then for rows 0 to 3 segment 2 (the
// distance negated).
QList<QByteArray> continuousRowFrames(int row, double value);
// Segment 2 alone, for rows 0 to 3; empty for the others.
QByteArray sectionTwoFrame(int row, double value);

// The operation-table cell an answer to a read of `reg` fills, by run type: the row, the
// text shown (tenths rows with one decimal) and the drive's value as a signed number.
struct OperationCell
{
    int row;
    QString text;
    qint32 value;
};
std::optional<OperationCell> onceCellFromReply(quint16 reg, const QByteArray &answer);
std::optional<OperationCell> continuousCellFromReply(quint16 reg, const QByteArray &answer);

#endif // TRIALRUNFRAMES_H
