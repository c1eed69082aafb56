/*
 * Checks how record folders are claimed, emptied and copied, and the message that reports a copy.
 * A claim takes the base folder or the next free "-2", "-3" name and holds it with a lock file
 * inside; the program keeps that lock after the claim object is gone. To get a second program that
 * holds a folder, the test starts its own executable again with a special option, which main
 * handles before any test runs. Claims in different test functions use different bases, so folders
 * kept by one do not shift the names expected in another.
 */
#include "filecontent.h"
#include "recordfolder.h"

#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <iostream>
#include <memory>
#include <string>

namespace {

// Milliseconds, so each wait on the other process may last up to 30 seconds.
constexpr int Bound = 30000;
// Run with this and a folder, the test program holds the folder as a second program would,
// until its input ends.
constexpr char HoldOption[] = "--hold-record-folder";

int holdRecordFolder(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    RecordFolderClaim claim(QString::fromLocal8Bit(argv[2]));
    // std::endl flushes the path into the pipe. The parent waits for this line as the sign that
    // the claim has been made.
    std::cout << claim.folder().toStdString() << std::endl;
    std::string line;
    // Blocks until standard input closes or the process is killed; the claim stays alive
    // meanwhile.
    while (std::getline(std::cin, line)) {
    }
    return 0;
}

// The claims' folders outlive the test functions: a program lets go of the folders it keeps
// for its next window only when it ends.
QTemporaryDir &claimsRoot()
{
    static QTemporaryDir root;
    return root;
}

// A base folder of its own for the running test function.
QString freshBase()
{
    // Calls within one test function give the same path, such as
    // ".../windowsNeverShareAFolder/scope". The folders on that path are not made here; the claim
    // has to make them.
    return claimsRoot().filePath(QLatin1String(QTest::currentTestFunction()) + QStringLiteral("/scope"));
}

QString lockOf(const QString &folder)
{
    return folder + QLatin1Char('/') + QLatin1String(RecordFolderLockName);
}

} // namespace

class tst_RecordFolder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void copiesNeverOverwriteAndNameWhatLostData();
    void emptyingKeepsTheOpenFiles();
    void windowsNeverShareAFolder();
    void folderOfAnotherRunningProgramIsLeftToIt();
    void programTakesBackTheFolderItHeld();
    void emptyingAndCopyingLeaveTheLock();
    void folderThatCannotHoldALockIsUsedAsItIs();
    void copyMessageNamesWhatWasLeftUndone_data();
    void copyMessageNamesWhatWasLeftUndone();

private:
    static void write(const QString &path, const QByteArray &content);
};

void tst_RecordFolder::write(const QString &path, const QByteArray &content)
{
    // The file is closed, and its content flushed, when this object goes out of scope, so a caller
    // can read or copy it right after the call.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

void tst_RecordFolder::initTestCase()
{
    // When initTestCase fails, QtTest runs none of the other test functions, so no claim is tried
    // without a root.
    QVERIFY(claimsRoot().isValid());
}

void tst_RecordFolder::copiesNeverOverwriteAndNameWhatLostData()
{
    QTemporaryDir dir;
    const QString from = dir.filePath("scope");
    const QString to = dir.filePath("saved/run");
    QDir().mkpath(from + "/inner");
    write(from + "/b_CH2.txt", "two");
    write(from + "/a_CH1.txt", "one");

    // "inner" is a folder and is not copied, yet it is not reported either. Of the two names given
    // as having lost data, only b_CH2.txt exists in the source, so gone_CH3.txt must not appear as
    // incomplete.
    RecordCopyReport report = copyRecordFiles(from, to, {"b_CH2.txt", "gone_CH3.txt"});
    QVERIFY(report.notCopied.isEmpty());
    QCOMPARE(report.incomplete, QStringList{"b_CH2.txt"});
    QCOMPARE(QDir(to).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
             QStringList({"a_CH1.txt", "b_CH2.txt"}));
    QCOMPARE(fileContent(to + "/a_CH1.txt"), QByteArray("one"));

    write(from + "/a_CH1.txt", "changed");
    // Both names now exist in the target, so neither is copied, and a_CH1.txt there keeps "one"
    // although the source says "changed".
    report = copyRecordFiles(from, to, {});
    QCOMPARE(report.notCopied, QStringList({"a_CH1.txt", "b_CH2.txt"}));
    QVERIFY(report.incomplete.isEmpty());
    QCOMPARE(fileContent(to + "/a_CH1.txt"), QByteArray("one"));
}

void tst_RecordFolder::emptyingKeepsTheOpenFiles()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("scope");
    // The folder does not exist yet: emptying it also creates it.
    emptyRecordFolder(folder);
    QVERIFY(QFileInfo(folder).isDir());
    write(folder + "/old.txt", "x");
    write(folder + "/open.txt", "y");
    emptyRecordFolder(folder, {folder + "/open.txt"});
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"open.txt"});
}

void tst_RecordFolder::windowsNeverShareAFolder()
{
    const QString base = freshBase();
    RecordFolderClaim first(base);
    RecordFolderClaim second(base);
    RecordFolderClaim third(base);
    QCOMPARE(first.folder(), base);
    QCOMPARE(second.folder(), base + "-2");
    QCOMPARE(third.folder(), base + "-3");
    for (const RecordFolderClaim *claim : {&first, &second, &third}) {
        QVERIFY(claim->held());
        QVERIFY(QFileInfo(claim->folder()).isDir());
    }
}

void tst_RecordFolder::folderOfAnotherRunningProgramIsLeftToIt()
{
    const QString base = freshBase();
    QProcess other;
    other.start(QCoreApplication::applicationFilePath(), {QLatin1String(HoldOption), base});
    QVERIFY(other.waitForStarted(Bound));
    // Runs the event loop while waiting, so the child's output can arrive; this needs the
    // application object made in main.
    QTRY_VERIFY_WITH_TIMEOUT(other.canReadLine(), Bound);
    QCOMPARE(QString::fromLocal8Bit(other.readLine()).trimmed(), base);
    {
        RecordFolderClaim claim(base);
        QCOMPARE(claim.folder(), base + "-2");
        QVERIFY(claim.held());
    }

    // A program that ended without letting go (a crash) holds nothing; the folder "-2" is
    // this program's still, and its next window takes that one back first.
    other.kill();
    // The lock left by the killed process can be taken over once that process is gone, so the wait
    // must come before the claims below. No destructor ran in it, which is why the lock file still
    // exists.
    QVERIFY(other.waitForFinished(Bound));
    QVERIFY(QFile::exists(lockOf(base)));
    RecordFolderClaim next(base);
    QCOMPARE(next.folder(), base + "-2");
    RecordFolderClaim another(base);
    QCOMPARE(another.folder(), base);
    QVERIFY(another.held());
}

void tst_RecordFolder::programTakesBackTheFolderItHeld()
{
    const QString base = freshBase();
    auto first = std::make_unique<RecordFolderClaim>(base);
    auto second = std::make_unique<RecordFolderClaim>(base);
    second.reset();
    // Held still while no window records into it.
    QLockFile outsider(lockOf(base + "-2"));
    // With a stale time of 0 a lock never expires by its age, so the failing tryLock shows a lock
    // really held. A timeout of 0 makes it return at once.
    outsider.setStaleLockTime(0);
    QVERIFY(!outsider.tryLock(0));
    first.reset();
    QVERIFY(!QLockFile(lockOf(base)).tryLock(0));

    // "-2" was let go before the base folder, yet the base comes back first: the order of the
    // names counts, not the order of release.
    RecordFolderClaim again(base);
    RecordFolderClaim andAgain(base);
    QCOMPARE(again.folder(), base);
    QCOMPARE(andAgain.folder(), base + "-2");
}

void tst_RecordFolder::emptyingAndCopyingLeaveTheLock()
{
    QTemporaryDir dir;
    RecordFolderClaim claim(freshBase());
    const QString folder = claim.folder();
    write(folder + "/a_CH1.txt", "one");
    RecordCopyReport report = copyRecordFiles(folder, dir.filePath("saved"), {});
    QVERIFY(report.notCopied.isEmpty());
    // Hidden files are listed too, so a copied lock would show up here even if its name hides it.
    QCOMPARE(QDir(dir.filePath("saved")).entryList(QDir::Files | QDir::Hidden), QStringList{"a_CH1.txt"});
    emptyRecordFolder(folder);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{RecordFolderLockName});
    QVERIFY(!QLockFile(lockOf(folder)).tryLock(0));
}

void tst_RecordFolder::folderThatCannotHoldALockIsUsedAsItIs()
{
    QTemporaryDir dir;
    // A plain file stands where the parent folder should be, so the base cannot be created. The
    // claim still gives the unsuffixed base and reports it as not held.
    write(dir.filePath("not-a-folder"), "x");
    const QString base = dir.filePath("not-a-folder/scope");
    RecordFolderClaim claim(base);
    QCOMPARE(claim.folder(), base);
    QVERIFY(!claim.held());
}

void tst_RecordFolder::copyMessageNamesWhatWasLeftUndone_data()
{
    QTest::addColumn<QStringList>("notCopied");
    QTest::addColumn<QStringList>("incomplete");
    QTest::addColumn<QString>("message");
    QTest::newRow("all copied") << QStringList() << QStringList() << "Successfully save scope data file!";
    QTest::newRow("not copied") << QStringList{"a.txt", "b.txt"} << QStringList()
                                << "These files were not copied:\na.txt\nb.txt";
    QTest::newRow("both") << QStringList{"a.txt"} << QStringList{"c.txt"}
                          << "These files were not copied:\na.txt\nThese files are incomplete:\nc.txt";
}

void tst_RecordFolder::copyMessageNamesWhatWasLeftUndone()
{
    QFETCH(QStringList, notCopied);
    QFETCH(QStringList, incomplete);
    QFETCH(QString, message);
    // The braces fill the report by position: files not copied first, incomplete ones second.
    QCOMPARE(recordCopyMessage({notCopied, incomplete}), message);
}

int main(int argc, char *argv[])
{
    // Checked before the application object is made, because the holding branch makes its own and
    // a process may have just one. Requiring three arguments also guarantees that argv[2], the
    // folder, is there.
    if (argc == 3 && qstrcmp(argv[1], HoldOption) == 0)
        return holdRecordFolder(argc, argv);
    QCoreApplication app(argc, argv);
    tst_RecordFolder test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_recordfolder.moc"
