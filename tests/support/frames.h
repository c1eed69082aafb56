#ifndef FRAMES_H
#define FRAMES_H

#include "modbusframe.h"

#include <QByteArray>

// A frame from its hex text with its CRC appended, low byte first: replies and requests
// written in tests as the drive would put them on the wire.
inline QByteArray framed(const QByteArray &hex)
{
    QByteArray frame = QByteArray::fromHex(hex);
    appendCrc(frame);
    return frame;
}

#endif // FRAMES_H
