#ifndef DRIVECRC_H
#define DRIVECRC_H

#include <QByteArray>

// The simulated drive's own CRC-16/MODBUS, apart from the program's, so that the two
// check each other.
quint16 driveCrc(const QByteArray &bytes);

// The frame with its CRC appended, low byte first.
QByteArray withDriveCrc(QByteArray frame);

#endif // DRIVECRC_H
