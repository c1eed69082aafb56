#ifndef MODBUSFRAME_H
#define MODBUSFRAME_H

#include <QByteArray>
#include <QString>

#include <optional>

// Modbus RTU frames as the drive speaks them: slave 0x01, big-endian fields,
// CRC-16/MODBUS appended low byte first.

// The link's own first request of a run: read two registers from 0x2060.
constexpr char ProbeFrame[] = "010320600002cfd5";
// Function 0x14 with every scope channel off: stops the drive's scope stream.
constexpr char ScopeStopFrame[] = "01140000000000000000dec2";

// Value of a hexadecimal digit (either case), or -1 for any other character.
int hexDigitValue(QChar c);

// CRC-16/MODBUS (init 0xFFFF, reflected polynomial 0xA001, no final XOR).
quint16 crc16(const QByteArray &bytes);

// Appends the CRC of the frame's bytes, low byte first: the frame as it goes on the wire.
void appendCrc(QByteArray &frame);

// True when the last two bytes are the CRC of the bytes before them, low byte first.
bool hasValidCrc(const QByteArray &frame);

// CRC of the bytes a hex text spells, as four upper-case hex digits, low byte first,
// ready to append to that text. A blank is skipped only where a byte begins; a last
// single digit is ignored.
QString calcCrc16(const QString &hexText);

// The value field of a function-0x10 request: the value right-aligned in a 4- or
// 2-byte zero field; a longer value keeps its last bytes.
QByteArray toFourBytes(const QByteArray &value);
QByteArray toTwoBytes(const QByteArray &value);

// The requests the task windows send, built as hex text with the CRC appended:
// function 0x03 reading `count` registers from `address`, and function 0x10 writing
// the value field (2 or 4 bytes, see toTwoBytes/toFourBytes) from `address`.
QByteArray readRequest(quint16 address, int count);
QByteArray writeRequest(quint16 address, const QByteArray &valueField);
// Function 0x06: one register written with `value`.
QByteArray writeSingleRequest(quint16 address, quint16 value);

// The register a request names (bytes 2 and 3, big-endian); 0, which no request of this
// program names, for a frame too short to hold one.
quint16 requestRegister(const QByteArray &request);

// Reply checks. Modbus RTU replies carry no register, so a reply is matched to the
// request it answers by its shape alone. None of them looks at the CRC (hasValidCrc
// does) or reads outside the reply, whatever bytes it holds.

// An exception reply: slave, the function with its high bit set, one code byte, CRC.
bool isExceptionReply(const QByteArray &reply);

// A normal read (0x03) reply whose length bears out its byte count: the shape a read's
// answer has whatever number of registers was asked for.
bool isReadReply(const QByteArray &reply);

// True when `reply` has the shape of the drive's answer to `request`: an exception of
// the request's function; for a read (0x03) the function and a byte count of two per
// register asked for, which the reply's length bears out; for a write (0x06, 0x10) the
// echo of the function, the register and the count or value. Any other request (the
// scope's 0x14 among them) is answered by no such reply.
bool replyAnswers(const QByteArray &reply, const QByteArray &request);

// True when a normal reply (not an exception) could answer both requests: reads of the
// same number of registers, or writes whose echo is the same. The exception reply of a
// function is shared by all its requests and is not counted here.
bool sameAnswerShape(const QByteArray &request, const QByteArray &other);

// The data bytes of a read reply: the byte count's worth after the third byte, never
// reaching into the CRC; empty when the reply is too short to hold any.
QByteArray replyData(const QByteArray &reply);

// The value every window reads from a read reply's data: the bytes as one big-endian
// unsigned number, of more than eight bytes the last eight; no bytes read as 0. A caller
// that wants a signed value casts to the width it reads (qint16 for one register, qint32
// for two).
quint64 bigEndianValue(const QByteArray &data);

// The value of a read reply (isReadReply) holding one to four data bytes, unsigned;
// nothing for any other reply.
std::optional<quint32> replyValue(const QByteArray &reply);

#endif // MODBUSFRAME_H
