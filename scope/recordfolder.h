#ifndef RECORDFOLDER_H
#define RECORDFOLDER_H

#include <QString>
#include <QStringList>

// Names a folder for the scope's record files in place of the one beside the program.
constexpr char ScopeFolderVariable[] = "VELMORIC_SCOPE_FOLDER";

// The folder "scope" beside the program when it can be created and written there (an
// installed program's folder usually cannot), else "scope" in the user's data folder.
QString scopeRecordFolder();

// Creates the folder when needed and deletes the plain files in it, except `keep`.
void emptyRecordFolder(const QString &folder, const QStringList &keep = {});

// What copying the record files elsewhere left undone: the files not copied, and those
// copied that had lost data.
struct RecordCopyReport
{
    QStringList notCopied;
    QStringList incomplete;
};

// Copies the plain files of `from` into `to`, made when needed, by name order; a file is
// never overwritten and no partial copy is left. `lostData` names the files known to have
// lost data.
RecordCopyReport copyRecordFiles(const QString &from, const QString &to, const QStringList &lostData);
// What the window tells after a copy: the lists of what was left undone, or success.
QString recordCopyMessage(const RecordCopyReport &report);

#endif // RECORDFOLDER_H
