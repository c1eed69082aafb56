/*
 * Turns a Modbus request frame into the reply frame a test hands back. Writes change the register
 * map that later reads are answered from, so the order of requests matters.
 */
#ifndef DRIVEREPLIES_H
#define DRIVEREPLIES_H

#include "modbusframe.h"

#include <QByteArray>
#include <QHash>

// Replies as the drive gives them, built in the test without a link: a read answered
// from `registers` (0 where unset), a write echoed and stored, an exception on demand.
struct DriveReplies
{
    QHash<quint16, quint16> registers;

    static QByteArray withCrc(QByteArray frame)
    {
        appendCrc(frame);
        return frame;
    }

    static quint16 word(const QByteArray &bytes, int offset)
    {
        // High byte first. Without the quint8 casts a low byte of 0x80 or more would sign-extend
        // over the high one; 0x01 0xF4 gives 500.
        return static_cast<quint16>((static_cast<quint8>(bytes.at(offset)) << 8) | static_cast<quint8>(bytes.at(offset + 1)));
    }

    static QByteArray exception(const QByteArray &request, quint8 code = 0x02)
    {
        // The function code's top bit marks a refusal: 0x03 comes back as 0x83.
        return withCrc(QByteArray() + request.at(0) + static_cast<char>(static_cast<quint8>(request.at(1)) | 0x80)
                       + static_cast<char>(code));
    }

    QByteArray answer(const QByteArray &request)
    {
        const quint8 function = static_cast<quint8>(request.at(1));
        const quint16 first = word(request, 2);
        if (function == 0x03) {
            const int count = word(request, 4);
            QByteArray reply = QByteArray::fromHex("0103") + static_cast<char>(2 * count);
            for (int i = 0; i < count; ++i) {
                const quint16 value = registers.value(static_cast<quint16>(first + i));
                reply.append(static_cast<char>(value >> 8));
                reply.append(static_cast<char>(value & 0xFF));
            }
            return withCrc(reply);
        }
        if (function == 0x06) {
            registers.insert(first, word(request, 4));
            // The echo still carries the request's own CRC, so none is appended.
            return request;
        }
        // Any other function code is handled as a multiple-register write, its values starting at
        // byte 7, after the byte count.
        const int count = word(request, 4);
        for (int i = 0; i < count; ++i)
            registers.insert(static_cast<quint16>(first + i), word(request, 7 + 2 * i));
        return withCrc(request.left(6));
    }
};

#endif // DRIVEREPLIES_H
