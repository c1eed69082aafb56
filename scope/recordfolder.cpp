#include "recordfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {
bool usableFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        return false;
    QTemporaryFile probe(path + QStringLiteral("/.probe-XXXXXX"));
    return probe.open();
}
} // namespace

QString scopeRecordFolder()
{
    const QString named = qEnvironmentVariable(ScopeFolderVariable);
    if (!named.isEmpty())
        return named;
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/scope");
    if (usableFolder(beside))
        return beside;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/scope");
}

void emptyRecordFolder(const QString &folder, const QStringList &keep)
{
    QDir dir(folder);
    if (!dir.exists())
        QDir().mkpath(folder);
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &file : files) {
        if (!keep.contains(file.absoluteFilePath()))
            QFile::remove(file.absoluteFilePath());
    }
}
