#ifndef FRAMES_H
#define FRAMES_H

#include "modbusframe.h"

#include <QByteArray>

// A frame from its hex text with its CRC appended, low byte first: replies and requests
// written in tests as the drive would put them on the wire.
inline QByteArray framed(const char *hex)
{
    QByteArray frame = QByteArray::fromHex(hex);
    const quint16 crc = crc16(frame);
    frame.append(static_cast<char>(crc & 0xFF));
    frame.append(static_cast<char>(crc >> 8));
    return frame;
}

#endif // FRAMES_H
