/*
 * Builds request frames for the drive, and checks and decodes the replies. A request is spelled as
 * hex text, given its CRC by calcCrc16 and turned into bytes in withCrc, while appendCrc and
 * hasValidCrc work on raw bytes; both ways rest on crc16. For a reply, replyAnswers compares its
 * shape with the request, replyData cuts out the data, and bigEndianValue or replyValue makes it a
 * number. No state is kept between calls.
 */
#include "modbusframe.h"

#include <algorithm>

namespace {

constexpr quint16 CrcInit = 0xFFFF;
constexpr quint16 CrcPolynomial = 0xA001;
constexpr quint8 ReadHolding = 0x03;
constexpr quint8 WriteSingle = 0x06;
constexpr quint8 WriteMultiple = 0x10;
constexpr quint8 ExceptionFlag = 0x80;
constexpr int ExceptionReplySize = 5;
constexpr int WriteEchoSize = 8;
// Slave, function, byte count before the data; the CRC after it.
constexpr int ReadReplyHead = 3;
constexpr int CrcSize = 2;

QByteArray rightAligned(const QByteArray &value, int width)
{
    // A longer value loses its leading bytes, a shorter one gains zeros in front: 01 F4 in four
    // bytes becomes 00 00 01 F4.
    if (value.size() >= width)
        return value.right(width);
    return QByteArray(width - value.size(), '\0') + value;
}

} // namespace

int hexDigitValue(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

quint16 crc16(const QByteArray &bytes)
{
    quint16 crc = CrcInit;
    for (const char byte : bytes) {
        // The cast matters where char is signed: 0x80 and above would widen with ones and flip the
        // CRC's high byte too.
        crc ^= static_cast<quint8>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<quint16>((crc >> 1) ^ CrcPolynomial) : static_cast<quint16>(crc >> 1);
    }
    return crc;
}

void appendCrc(QByteArray &frame)
{
    const quint16 crc = crc16(frame);
    frame.append(static_cast<char>(crc & 0xFF));
    frame.append(static_cast<char>(crc >> 8));
}

bool hasValidCrc(const QByteArray &frame)
{
    if (frame.size() < 2)
        return false;
    const quint16 crc = crc16(frame.left(frame.size() - 2));
    return static_cast<quint8>(frame.at(frame.size() - 2)) == (crc & 0xFF)
        && static_cast<quint8>(frame.at(frame.size() - 1)) == (crc >> 8);
}

QString calcCrc16(const QString &hexText)
{
    QByteArray bytes;
    int i = 0;
    while (i < hexText.size()) {
        if (hexText.at(i) == QLatin1Char(' ')) {
            ++i;
            continue;
        }
        if (i + 1 >= hexText.size())
            break;
        // No caller passes other characters; they count as a zero nibble.
        const int high = std::max(0, hexDigitValue(hexText.at(i)));
        const int low = std::max(0, hexDigitValue(hexText.at(i + 1)));
        bytes.append(static_cast<char>((high << 4) | low));
        i += 2;
    }
    const quint16 crc = crc16(bytes);
    // The low byte is spelled first: a CRC of 0xD5CF gives "CFD5", the ending of ProbeFrame.
    return QStringLiteral("%1%2")
        .arg(crc & 0xFF, 2, 16, QLatin1Char('0'))
        .arg(crc >> 8, 2, 16, QLatin1Char('0'))
        .toUpper();
}

QByteArray toFourBytes(const QByteArray &value)
{
    return rightAligned(value, 4);
}

QByteArray toTwoBytes(const QByteArray &value)
{
    return rightAligned(value, 2);
}

namespace {

QByteArray withCrc(const QString &hexText)
{
    return QByteArray::fromHex((hexText + calcCrc16(hexText)).toLatin1());
}

QString hexWord(int value)
{
    // Four digits is a minimum width: above 0xFFFF a fifth digit would shift every later byte, so
    // the value must fit 16 bits.
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0'));
}

} // namespace

QByteArray readRequest(quint16 address, int count)
{
    return withCrc(QStringLiteral("0103") + hexWord(address) + hexWord(count));
}

QByteArray writeRequest(quint16 address, const QByteArray &valueField)
{
    // Registers hold two bytes each, so a four-byte field is announced as 0002 registers, then 04
    // bytes.
    const int count = valueField.size() / 2;
    return withCrc(QStringLiteral("0110") + hexWord(address) + hexWord(count)
                   + QStringLiteral("%1").arg(valueField.size(), 2, 16, QLatin1Char('0'))
                   + QString::fromLatin1(valueField.toHex()));
}

QByteArray writeSingleRequest(quint16 address, quint16 value)
{
    return withCrc(QStringLiteral("0106") + hexWord(address) + hexWord(value));
}

namespace {

quint8 byteAt(const QByteArray &bytes, int index)
{
    return static_cast<quint8>(bytes.at(index));
}

} // namespace

quint16 requestRegister(const QByteArray &request)
{
    // Slave and function come before the register.
    if (request.size() < 4)
        return 0;
    return static_cast<quint16>((byteAt(request, 2) << 8) | byteAt(request, 3));
}

bool isExceptionReply(const QByteArray &reply)
{
    // A read reply without data is five bytes long too, so the function's high bit has to decide.
    return reply.size() == ExceptionReplySize && (byteAt(reply, 1) & ExceptionFlag);
}

bool isReadReply(const QByteArray &reply)
{
    // Four data bytes make a reply of nine, and 9 - 3 - 2 = 4 must equal the byte count. The
    // length is tested first so that the byte reads stay inside.
    return reply.size() >= ReadReplyHead + CrcSize && byteAt(reply, 1) == ReadHolding
        && reply.size() - ReadReplyHead - CrcSize == byteAt(reply, 2);
}

bool replyAnswers(const QByteArray &reply, const QByteArray &request)
{
    // Function, register and count or value: what every request of these functions has.
    if (request.size() < 6 || reply.size() < 2)
        return false;
    const quint8 function = byteAt(request, 1);
    // Exceptions are settled before the switch because their function byte differs from the
    // request's: a refused read comes back as 0x83.
    if (isExceptionReply(reply))
        return byteAt(reply, 1) == (function | ExceptionFlag);
    switch (function) {
    case ReadHolding: {
        const int count = (byteAt(request, 4) << 8) | byteAt(request, 5);
        // Two registers need a byte count of 4. That count is a single byte, so a request for more
        // than 127 registers matches no normal reply.
        return isReadReply(reply) && byteAt(reply, 2) == 2 * count;
    }
    case WriteSingle:
    case WriteMultiple:
        return reply.size() == WriteEchoSize && reply.mid(1, 5) == request.mid(1, 5);
    default:
        return false;
    }
}

bool sameAnswerShape(const QByteArray &request, const QByteArray &other)
{
    if (request.size() < 6 || other.size() < 6 || byteAt(request, 1) != byteAt(other, 1))
        return false;
    switch (byteAt(request, 1)) {
    case ReadHolding:
        return request.mid(4, 2) == other.mid(4, 2);
    case WriteSingle:
    case WriteMultiple:
        return request.mid(1, 5) == other.mid(1, 5);
    default:
        return false;
    }
}

QByteArray replyData(const QByteArray &reply)
{
    if (reply.size() < ReadReplyHead + CrcSize)
        return QByteArray();
    // A byte count larger than the frame is cut to what lies before the CRC: 04 in a seven-byte
    // reply yields 2 bytes.
    const int count = std::min<int>(byteAt(reply, 2), reply.size() - ReadReplyHead - CrcSize);
    return reply.mid(ReadReplyHead, count);
}

quint64 bigEndianValue(const QByteArray &data)
{
    constexpr int LongestValueBytes = 8;
    quint64 value = 0;
    for (int i = std::max(0, data.size() - LongestValueBytes); i < data.size(); ++i)
        value = (value << 8) | byteAt(data, i);
    return value;
}

std::optional<quint32> replyValue(const QByteArray &reply)
{
    constexpr int LongestReplyValue = 4;
    if (!isReadReply(reply))
        return std::nullopt;
    const QByteArray data = replyData(reply);
    // A reply with byte count 0 passes isReadReply, and bigEndianValue would make it look like a
    // real 0, so it is turned away here.
    if (data.isEmpty() || data.size() > LongestReplyValue)
        return std::nullopt;
    return static_cast<quint32>(bigEndianValue(data));
}
