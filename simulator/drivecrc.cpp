/*
 * Computes the checksum a byte at a time from a table built on the first call, and appends it to
 * frames. Running driveCrc over a frame that already carries its checksum gives 0.
 */
#include "drivecrc.h"

#include <array>

// By table, the drive's own way of computing it.
quint16 driveCrc(const QByteArray &bytes)
{
    static const auto table = [] {
        std::array<quint16, 256> t{};
        for (int i = 0; i < 256; ++i) {
            quint16 value = static_cast<quint16>(i);
            for (int bit = 0; bit < 8; ++bit)
                value = (value & 1) ? static_cast<quint16>((value >> 1) ^ 0xA001) : static_cast<quint16>(value >> 1);
            t[i] = value;
        }
        return t;
    }();
    // The starting value is also the result for an empty input.
    quint16 crc = 0xFFFF;
    for (char c : bytes)
        crc = static_cast<quint16>((crc >> 8) ^ table[(crc ^ static_cast<quint8>(c)) & 0xFF]);
    return crc;
}

QByteArray withDriveCrc(QByteArray frame)
{
    const quint16 crc = driveCrc(frame);
    frame.append(static_cast<char>(crc & 0xFF));
    frame.append(static_cast<char>(crc >> 8));
    return frame;
}
