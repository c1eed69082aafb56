#ifndef RECORDFOLDER_H
#define RECORDFOLDER_H

#include <QString>
#include <QStringList>

#include <memory>

class QLockFile;

// Names a folder for the scope's record files in place of the one beside the program.
constexpr char ScopeFolderVariable[] = "VELMORIC_SCOPE_FOLDER";

// The folder "scope" beside the program when it can be created and written there (an
// installed program's folder usually cannot), else "scope" in the user's data folder.
QString scopeRecordFolder();

// The lock file by which a program holds a record folder; emptying and copying leave it.
constexpr char RecordFolderLockName[] = ".owner.lock";

// The record folder of one scope window, held by a lock file so that two programs never
// delete or write each other's records (named by the minute, they can share names): `base`,
// or while another running program holds it, the first free folder beside it ("scope-2",
// "scope-3", ...). When the window goes, its program keeps the folder and the next window
// it opens takes it back, so a capture stays until that program's next Run or Clear Screen.
class RecordFolderClaim
{
public:
    explicit RecordFolderClaim(const QString &base);
    ~RecordFolderClaim();
    RecordFolderClaim(const RecordFolderClaim &) = delete;
    RecordFolderClaim &operator=(const RecordFolderClaim &) = delete;

    QString folder() const { return path; }
    // False when no lock could be made (a folder that cannot be written): the folder is then
    // used as it is.
    bool held() const { return lock != nullptr; }

private:
    QString path;
    std::unique_ptr<QLockFile> lock;
};

// Creates the folder when needed and deletes the plain files in it, except `keep` and the
// folder's lock file.
void emptyRecordFolder(const QString &folder, const QStringList &keep = {});

// What copying the record files elsewhere left undone: the files not copied, and those
// copied that had lost data.
struct RecordCopyReport
{
    QStringList notCopied;
    QStringList incomplete;
};

// Copies the plain files of `from` (its lock file aside) into `to`, made when needed, by name order; a file is
// never overwritten and no partial copy is left. `lostData` names the files known to have
// lost data.
RecordCopyReport copyRecordFiles(const QString &from, const QString &to, const QStringList &lostData);
// What the window tells after a copy: the lists of what was left undone, or success.
QString recordCopyMessage(const RecordCopyReport &report);

#endif // RECORDFOLDER_H
