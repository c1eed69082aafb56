#ifndef CATALOGUEFIXTURES_H
#define CATALOGUEFIXTURES_H

#include <QFile>
#include <QTemporaryDir>

// The bytes of a catalogue file as built in (empty when it cannot be read).
inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes a small catalogue for a reader test; each call replaces the one before.
inline QString writeFixture(const QTemporaryDir &dir, const QByteArray &content)
{
    const QString path = dir.filePath(QStringLiteral("fixture.xml"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
    return path;
}

#endif // CATALOGUEFIXTURES_H
