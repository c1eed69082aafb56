/*
 * Chooses the folder for the scope's record files, empties it, copies its files elsewhere and
 * words the outcome for the user. Copying fills a report of two lists, and the message is built
 * from that report alone, so two empty lists mean success.
 */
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
    // Only creating a file proves that the folder can be written, since an existing folder may
    // still refuse it; the probe removes itself on return.
    QTemporaryFile probe(path + QStringLiteral("/.probe-XXXXXX"));
    return probe.open();
}
} // namespace

QString scopeRecordFolder()
{
    // A folder named in the environment is taken as it stands, without the write probe.
    const QString named = qEnvironmentVariable(ScopeFolderVariable);
    if (!named.isEmpty())
        return named;
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/scope");
    if (usableFolder(beside))
        return beside;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/scope");
}

RecordCopyReport copyRecordFiles(const QString &from, const QString &to, const QStringList &lostData)
{
    RecordCopyReport report;
    QDir().mkpath(to);
    const QFileInfoList files = QDir(from).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &file : files) {
        // QFile::copy refuses an existing target, so a name already taken in `to` ends up in
        // notCopied.
        if (!QFile::copy(file.absoluteFilePath(), to + QLatin1Char('/') + file.fileName()))
            report.notCopied.append(file.fileName());
    }
    // Files that lost data are copied all the same, but never reported as saved whole.
    for (const QFileInfo &file : files) {
        if (lostData.contains(file.fileName()))
            report.incomplete.append(file.fileName());
    }
    return report;
}

void emptyRecordFolder(const QString &folder, const QStringList &keep)
{
    QDir dir(folder);
    if (!dir.exists())
        QDir().mkpath(folder);
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &file : files) {
        // Entries of `keep` must be absolute paths; a bare file name matches nothing here.
        if (!keep.contains(file.absoluteFilePath()))
            QFile::remove(file.absoluteFilePath());
    }
}

QString recordCopyMessage(const RecordCopyReport &report)
{
    QStringList lists;
    if (!report.notCopied.isEmpty())
        lists.append(QCoreApplication::translate("Scope", "These files were not copied:") + QLatin1Char('\n')
                     + report.notCopied.join(QLatin1Char('\n')));
    if (!report.incomplete.isEmpty())
        lists.append(QCoreApplication::translate("Scope", "These files are incomplete:") + QLatin1Char('\n')
                     + report.incomplete.join(QLatin1Char('\n')));
    return lists.isEmpty() ? QCoreApplication::translate("Scope", "Successfully save scope data file!")
                           : lists.join(QLatin1Char('\n'));
}
