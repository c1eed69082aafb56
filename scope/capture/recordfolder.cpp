/*
 * Picks the folder that captures are recorded in, holds it against other programs with a lock
 * file, and empties it or copies its records out. A RecordFolderClaim takes a folder this program
 * has parked, or else locks the first one free; its destructor parks the lock instead of releasing
 * it, so a later claim gets the same folder back. The lock file lies among the records, which is
 * why both emptying and copying pass over it.
 */
#include "recordfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <algorithm>
#include <vector>

namespace {

// Folders tried beside the base one while other programs hold it; past them, a folder named
// after the process.
constexpr int MaxRecordFolders = 32;

// The folder stays locked for as long as its entry lives, since destroying a QLockFile releases
// it.
struct ParkedFolder
{
    QString path;
    std::unique_ptr<QLockFile> lock;
};

// The folders this program holds while none of its windows records into them.
std::vector<ParkedFolder> &parkedFolders()
{
    static std::vector<ParkedFolder> parked;
    return parked;
}

// For a base ending in "scope", 1 gives "scope" and 2 gives "scope-2".
QString numberedFolder(const QString &base, int number)
{
    return number == 1 ? base : base + QLatin1Char('-') + QString::number(number);
}

// The constructor moves on to the next number only for HeldElsewhere; Unusable ends its search
// just as Taken does.
enum class LockResult { Taken, HeldElsewhere, Unusable };

LockResult lockFolder(const QString &folder, std::unique_ptr<QLockFile> *lock)
{
    // The folder has to exist before a lock file can be created in it.
    QDir().mkpath(folder);
    auto next = std::make_unique<QLockFile>(folder + QLatin1Char('/') + QLatin1String(RecordFolderLockName));
    // A lock is stale only when its program has ended, however long a capture lasts.
    next->setStaleLockTime(0);
    // A timeout of 0 means no waiting: a held folder is passed over at once, and `lock` stays as
    // it was.
    if (next->tryLock(0)) {
        *lock = std::move(next);
        return LockResult::Taken;
    }
    return next->error() == QLockFile::LockFailedError ? LockResult::HeldElsewhere : LockResult::Unusable;
}

bool isFolderLock(const QFileInfo &file)
{
    return file.fileName() == QLatin1String(RecordFolderLockName);
}

bool usableFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        return false;
    // Creates a real file, because a folder that exists may still refuse writes. The probe deletes
    // itself when it goes out of scope.
    QTemporaryFile probe(path + QStringLiteral("/.probe-XXXXXX"));
    return probe.open();
}
} // namespace

QString scopeRecordFolder()
{
    // A folder named by the environment is taken as it stands, without the write probe.
    const QString named = qEnvironmentVariable(ScopeFolderVariable);
    if (!named.isEmpty())
        return named;
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/scope");
    if (usableFolder(beside))
        return beside;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/scope");
}

RecordFolderClaim::RecordFolderClaim(const QString &base)
{
    std::vector<ParkedFolder> &parked = parkedFolders();
    // Parked folders come before any new lock: tryLock would find this program's own lock file and
    // take the folder for one held elsewhere.
    for (int number = 1; number <= MaxRecordFolders; ++number) {
        const QString folder = numberedFolder(base, number);
        const auto kept = std::find_if(parked.begin(), parked.end(),
                                       [&folder](const ParkedFolder &entry) { return entry.path == folder; });
        if (kept != parked.end()) {
            path = folder;
            // The lock is moved out before the entry is erased; erased with it, the lock would be
            // released.
            lock = std::move(kept->lock);
            parked.erase(kept);
            return;
        }
    }
    for (int number = 1; number <= MaxRecordFolders; ++number) {
        const QString folder = numberedFolder(base, number);
        // A folder that cannot hold a lock cannot hold records either: recording there fails
        // and is told.
        if (lockFolder(folder, &lock) != LockResult::HeldElsewhere) {
            path = folder;
            return;
        }
    }
    // With every numbered folder held, the process id gives a name no other running program on
    // this machine derives. The path is set whether or not the lock succeeds.
    path = base + QLatin1Char('-') + QString::number(QCoreApplication::applicationPid());
    lockFolder(path, &lock);
}

RecordFolderClaim::~RecordFolderClaim()
{
    // A claim that got no lock has nothing to hand on, so its folder is not parked.
    if (lock)
        parkedFolders().push_back({path, std::move(lock)});
}

RecordCopyReport copyRecordFiles(const QString &from, const QString &to, const QStringList &lostData)
{
    RecordCopyReport report;
    QDir().mkpath(to);
    QFileInfoList files = QDir(from).entryInfoList(QDir::Files, QDir::Name);
    files.erase(std::remove_if(files.begin(), files.end(), isFolderLock), files.end());
    for (const QFileInfo &file : files) {
        // QFile::copy does not overwrite, so a name already present in `to` ends up in
        // `notCopied`.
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
    // Hidden and system files are listed too, so that they do not stay behind; subfolders are not
    // touched.
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &file : files) {
        // Deleting the lock file would let another program claim the folder while this one still
        // records in it.
        if (!keep.contains(file.absoluteFilePath()) && !isFolderLock(file))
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
    // Success is told only when both lists are empty; otherwise one or both follow, parted by a
    // line break.
    return lists.isEmpty() ? QCoreApplication::translate("Scope", "Successfully save scope data file!")
                           : lists.join(QLatin1Char('\n'));
}
