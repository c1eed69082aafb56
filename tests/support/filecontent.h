#ifndef FILECONTENT_H
#define FILECONTENT_H

#include <QByteArray>
#include <QFile>
#include <QString>

// A file's bytes as the tests compare them; a file that cannot be read shows as such.
inline QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

#endif // FILECONTENT_H
