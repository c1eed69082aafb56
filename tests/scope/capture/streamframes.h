#ifndef STREAMFRAMES_H
#define STREAMFRAMES_H

#include <QByteArray>
#include <QList>

// One stream frame with channel 1's 16-bit samples only, the other three channels empty,
// as the scope window takes it from the link (no checksum).
inline QByteArray channel1Frame(const QList<qint16> &values)
{
    QByteArray body;
    body.append('\x10');
    body.append(static_cast<char>(values.size()));
    for (qint16 value : values) {
        body.append(static_cast<char>(quint16(value) >> 8));
        body.append(static_cast<char>(quint16(value) & 0xFF));
    }
    body.append(QByteArray(6, '\0'));
    QByteArray frame = QByteArray::fromHex("0114");
    const int length = 4 + body.size();
    frame.append(static_cast<char>(length >> 8));
    frame.append(static_cast<char>(length & 0xFF));
    return frame + body;
}

#endif // STREAMFRAMES_H
