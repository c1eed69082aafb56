// The file formats on plain values: no window, no catalogue, no application object.
#include "parameterfiles.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ParameterFiles;
// Columns of these types go through Qt's meta-type system when a data table stores them and QFETCH
// takes them out again. The macro has to stand at global scope, outside any namespace.
Q_DECLARE_METATYPE(ParameterFiles::Refusal::Reason)
Q_DECLARE_METATYPE(ParameterFiles::Refusal)
Q_DECLARE_METATYPE(ParameterFiles::SaveOutcome)

namespace {

// Gives the raw line form of a .scp file: the base64 of each text, closed by CR LF. "Pn-000"
// becomes "UG4tMDAw\r\n", and an empty text becomes a bare "\r\n". It checks neither order nor
// count, so a test can build files whose groups are wrong.
QByteArray scpLines(const QStringList &texts)
{
    QByteArray content;
    for (const QString &text : texts)
        content += text.toLocal8Bit().toBase64() + "\r\n";
    return content;
}

// Two small tables: group 0 of three rows from Pn-000, group 1 of two rows from Pn-100.
const QVector<int> RowCounts{3, 2};
// The index in both lists is the group number, so they must keep the same length. A marker is
// looked up here, and the number of values after it is held against RowCounts.
const QStringList FirstCodes{"Pn-000", "Pn-100"};

// A file in memory whose writes and closes fail on demand, counted from 1 in the order
// the save makes them. A failed write leaves half the bytes; a failed close loses the
// last write's bytes past the first.
class FailingFile : public InPlaceFile
{
public:
    // What a reader would find on the disk at this moment. The failing operations cut it short,
    // and the test compares it at the end.
    QByteArray disk;
    bool present = true;
    // Numbers of the writes that fail, matched against `writes`. An empty list lets them all
    // succeed.
    QList<int> failingWrites;
    QList<int> failingCloses;
    bool removeFails = false;
    bool isOpen = false;
    // Counts just the writes tried on an open file. A write refused because the file is closed
    // does not use up a number.
    int writes = 0;
    int closes = 0;

    bool exists() override { return present; }
    // Opening makes the file exist but leaves `disk` as it is. The old content can therefore still
    // be read after the open and kept for a write-back.
    bool open() override
    {
        present = isOpen = true;
        return true;
    }
    // The bytes are handed out even from a closed file; the result alone tells the caller that the
    // read does not count.
    bool read(qint64 maxSize, QByteArray *bytes) override
    {
        *bytes = disk.left(int(maxSize));
        return isOpen;
    }
    // Replaces the whole content, not a part of it. If write 1 of "new content" fails, 11 / 2 = 5
    // bytes stay and the disk holds "new c". If the write-back of "old" fails, 3 / 2 = 1 byte
    // stays, "o".
    bool replaceWith(const QByteArray &bytes) override
    {
        if (!isOpen)
            return false;
        const bool fails = failingWrites.contains(++writes);
        disk = fails ? bytes.left(bytes.size() / 2) : bytes;
        return !fails;
    }
    // Closing a closed file succeeds and is not counted, so a second close shifts no number in
    // failingCloses.
    bool close() override
    {
        if (!isOpen)
            return true;
        // A close that fails still leaves the file closed. A write-back after it has to open the
        // file again, or replaceWith refuses the bytes.
        isOpen = false;
        if (!failingCloses.contains(++closes))
            return true;
        // This loses data although the write before it reported success: "new content" shrinks to
        // "n". A save that looked only at the write's result would miss it.
        disk = disk.left(1);
        return false;
    }
    // A refused removal changes nothing, so the damaged new file stays present with whatever bytes
    // it had.
    bool remove() override
    {
        if (removeFails)
            return false;
        present = false;
        disk.clear();
        return true;
    }
};

// Exit codes of the child process, 0 to 2 in this order. The parent turns SetUpRefused into a
// skipped test, so a machine without the needed rights does not count as a failure.
enum LockedSaveOutcome { AsExpected, NotAsExpected, SetUpRefused };

// Run in a child process, which may change its mounts and drop its privileges: a folder
// made read-only holds a writable old file (on a 400 KiB file system when `fullDisk`),
// and a user for whom the folder's mode counts saves `content` over that file.
LockedSaveOutcome saveInLockedFolder(const QString &base, bool fullDisk, const QByteArray &oldContent,
                                     const QByteArray &content, bool saved)
{
    // Used both as user id and as group id when root gives up its rights.
    constexpr uid_t Nobody = 65534;
    const QByteArray baseName = QFile::encodeName(base);
    // The order matters. The child first gets a mount namespace of its own, then makes all mounts
    // in it private so that nothing spreads to the parent's, and only then mounts the small file
    // system over `base`. The mount goes away with the child, and the parent's view of `base`
    // never holds the folder made below.
    if (fullDisk
        && (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || mount("velmoric-test", baseName.constData(), "tmpfs", 0, "size=400k") != 0))
        return SetUpRefused;
    const QString folder = base + QLatin1String("/locked");
    const QString target = folder + QLatin1String("/set.scp");
    const QByteArray folderName = QFile::encodeName(folder);
    const QByteArray targetName = QFile::encodeName(target);
    QFile old(target);
    // The folder starts out writable because the old file has to be created in it. QFile buffers
    // its writes, so the flush is what shows here whether the old content reached the file system.
    if (mkdir(folderName.constData(), 0755) != 0 || !old.open(QIODevice::WriteOnly)
        || old.write(oldContent) != oldContent.size() || !old.flush())
        return NotAsExpected;
    old.close();
    // From here on no entry of the folder can be created, renamed or removed by a user bound by
    // its mode, while the file inside can still be written. It has to come after the file was
    // made.
    if (chmod(folderName.constData(), 0555) != 0)
        return NotAsExpected;
    // The file must belong to the new user, or that user could not write it. setuid comes last
    // since the calls before it need root's rights, and setgroups drops extra groups that might
    // still open the folder. A process that is not root skips all this: it owns the folder, and
    // mode 0555 locks out the owner as well.
    if (geteuid() == 0
        && (chown(targetName.constData(), Nobody, Nobody) != 0 || setgroups(0, nullptr) != 0 || setgid(Nobody) != 0
            || setuid(Nobody) != 0))
        return SetUpRefused;
    // Root, or a user the folder cannot lock out, would not test the fallback.
    if (access(folderName.constData(), W_OK) == 0 || access(targetName.constData(), R_OK | W_OK) != 0)
        return SetUpRefused;

    // Failed and FailedNotRestored both count as not saved here. The comparison of the bytes below
    // tells them apart, since a lost old file does not equal oldContent.
    const bool written = writeWholeFile(target, content) == SaveOutcome::Saved;
    QByteArray now;
    readFile(target, &now);
    if (written != saved || now != (saved ? content : oldContent)) {
        // The child reports by its exit code alone, so the details go to stderr for whoever reads
        // the test log.
        fprintf(stderr, "save gave %d, the file holds %d bytes\n", int(written), int(now.size()));
        return NotAsExpected;
    }
    return AsExpected;
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data fills the rows
// for the test of the same name, which then runs once for each row.
class tst_ParameterFileFormats : public QObject
{
    Q_OBJECT

private slots:
    void scpHasAMarkerAndAValueLineEach();
    void scpReadsBackWhatWasWritten();
    void scpRefusals_data();
    void scpRefusals();
    void parameterCsvQuotesOnlyWhatNeedsIt();
    void batchCsvLinesCarryTheCheckDigit();
    void batchCodeField_data();
    void batchCodeField();
    void batchFileWithoutRows_data();
    void batchFileWithoutRows();
    void saveTargetFollowsEndingThenFilter_data();
    void saveTargetFollowsEndingThenFilter();
    void refusalDetailNamesWhereAndSaysNothingLoaded_data();
    void refusalDetailNamesWhereAndSaysNothingLoaded();
    void wholeFileIsReadWithABound();
    void inPlaceSaveCountsOnlyWhatTheDiskTook_data();
    void inPlaceSaveCountsOnlyWhatTheDiskTook();
    void saveFailureDetailTellsALostOldFile();
    void saveIntoALockedFolderKeepsTheOldFileOrReplacesIt_data();
    void saveIntoALockedFolderKeepsTheOldFileOrReplacesIt();
};

void tst_ParameterFileFormats::scpHasAMarkerAndAValueLineEach()
{
    // The "" between "1" and "0x0027" is a value too and must leave an empty line, since values
    // are matched to rows by position. The group with neither code nor values leaves no line at
    // all.
    const QByteArray content = writeScp({{"Pn-000", {"1", "", "0x0027"}}, {QString(), {}}, {"Pn-200", {"7"}}});
    QCOMPARE(content, QByteArray("UG4tMDAw\r\nMQ==\r\n\r\nMHgwMDI3\r\nUG4tMjAw\r\nNw==\r\n"));
}

void tst_ParameterFileFormats::scpReadsBackWhatWasWritten()
{
    const QByteArray content = writeScp({{"Pn-000", {"5", "-1.5", ""}}, {"Pn-100", {"0x00AB", "+3"}}});
    QVector<QStringList> values;
    // The Refusal converts to true when the content was refused, so `!` reads as "was accepted".
    QVERIFY(!readScp(content, RowCounts, FirstCodes, &values));
    QCOMPARE(values, (QVector<QStringList>{{"5", "-1.5", ""}, {"0x00AB", "+3"}}));

    // A file of one group leaves the other without values.
    QVERIFY(!readScp(scpLines({"pn-100", "1", "2"}), RowCounts, FirstCodes, &values));
    // The marker was written as "pn-100", so its case does not matter. Group 0 comes back empty
    // instead of keeping "5", "-1.5" and "" from the read above: the result is replaced, not
    // merged.
    QCOMPARE(values, (QVector<QStringList>{{}, {"1", "2"}}));
}

void tst_ParameterFileFormats::scpRefusals_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Refusal::Reason>("reason");
    QTest::addColumn<int>("line");

    QTest::newRow("damaged line") << scpLines({"Pn-000"}) + "@@not base64@@\r\n" << Refusal::DamagedLine << 2;
    QTest::newRow("value before any group") << scpLines({"5", "Pn-000"}) << Refusal::ValueBeforeGroup << 1;
    QTest::newRow("group C") << scpLines({"Pn-C00", "1"}) << Refusal::ForeignGroup << 1;
    // Pn-001 lies inside group 0, but a group starts only at its first code, here Pn-000.
    QTest::newRow("another first code") << scpLines({"Pn-001", "1", "2", "3"}) << Refusal::ForeignGroup << 1;
    QTest::newRow("group repeated") << scpLines({"Pn-100", "1", "2", "Pn-100"}) << Refusal::ForeignGroup << 4;
    QTest::newRow("a value that is no number") << scpLines({"Pn-000", "1", "one"}) << Refusal::NoValue << 3;
    // The test for a marker comes before the test for a number, so "spn" is a foreign group and
    // not a missing value.
    QTest::newRow("value with pn read as a marker") << scpLines({"Pn-000", "1", "spn"}) << Refusal::ForeignGroup << 3;
    QTest::newRow("one value short") << scpLines({"Pn-000", "1", "2"}) << Refusal::GroupSizeMismatch << 0;
    QTest::newRow("one value too many") << scpLines({"Pn-100", "1", "2", "3"}) << Refusal::GroupSizeMismatch << 0;
    QTest::newRow("empty file") << QByteArray() << Refusal::NoParameters << 0;
    // The size is given because the bytes hold NULs: without it QByteArray would stop at the first
    // one and drop the tail.
    QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << Refusal::DamagedLine << 1;
}

void tst_ParameterFileFormats::scpRefusals()
{
    QFETCH(QByteArray, content);
    QFETCH(Refusal::Reason, reason);
    QFETCH(int, line);

    // A mark that must survive. The last check proves that a refused read leaves the caller's list
    // alone, even when some lines before the bad one were good.
    QVector<QStringList> values{{"untouched"}};
    const Refusal refusal = readScp(content, RowCounts, FirstCodes, &values);
    QCOMPARE(refusal.reason, reason);
    QCOMPARE(refusal.line, line);
    QCOMPARE(values, QVector<QStringList>{{"untouched"}});
}

void tst_ParameterFileFormats::parameterCsvQuotesOnlyWhatNeedsIt()
{
    // What the expected text fixes: the header starts with an empty cell above the codes, each
    // field is followed by a comma, the last one included, and a quote inside a quoted field is
    // doubled. Lines end in "\n", while the blank line between two blocks is "\r\n".
    const QByteArray content = writeParameterCsv({{{"★", "Value"}, {{"Pn-000", "a,b", "say \"hi\""}}},
                                                  {{"H"}, {{"Pn-100", "two\nlines"}}}});
    QCOMPARE(QString::fromLocal8Bit(content),
             QStringLiteral(",★,Value,\nPn-000,\"a,b\",\"say \"\"hi\"\"\",\n\r\n,H,\nPn-100,\"two\nlines\",\n"));
}

void tst_ParameterFileFormats::batchCsvLinesCarryTheCheckDigit()
{
    BatchRow checked{"Pn-003", true, true, {"★", "1,5"}};
    BatchRow unchecked{"Pn-312", false, true, {"", "x"}};
    // The check state travels as a digit behind the code: Pn-003 checked becomes "Pn-003-1",
    // Pn-312 unchecked becomes "Pn-312-0". The cell "1,5" needs quotes, or it would come back as
    // two cells.
    const QByteArray content = writeBatchCsv({"Function code", "★"}, {checked, unchecked});
    QCOMPARE(QString::fromLocal8Bit(content), QStringLiteral("Function code,★,\nPn-003-1,★,\"1,5\",\nPn-312-0,,x,\n"));

    QList<BatchRow> rows;
    // Three lines were written and two rows come back, so the header is not taken for a row. The
    // digit is off the code again.
    QVERIFY(!readBatchCsv(content, &rows));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).code, QStringLiteral("Pn-003"));
    QVERIFY(rows.at(0).checked);
    QCOMPARE(rows.at(0).cells, (QStringList{"★", "1,5"}));
    QCOMPARE(rows.at(1).code, QStringLiteral("Pn-312"));
    QVERIFY(!rows.at(1).checked);
}

void tst_ParameterFileFormats::batchCodeField_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("hasCheckBox");

    QTest::newRow("checked") << "Pn-003-1,a," << "Pn-003" << true << true;
    QTest::newRow("unchecked") << "Pn-003-0,a," << "Pn-003" << false << true;
    // Only the digit 1 means checked; 2 counts as unchecked, yet it is still removed from the
    // code.
    QTest::newRow("other digit") << "Pn-003-2,a," << "Pn-003" << false << true;
    // The code is whatever stands before the check digit and not a fixed number of characters, so
    // "Pn-3120" keeps its last 0.
    QTest::newRow("long code") << "Pn-3120-1,a," << "Pn-3120" << true << true;
    QTest::newRow("short code") << "Pn-0-1,a," << "Pn-0" << true << true;
    // The "-000" belongs to the code and is not read as a check digit. The row gets a check box,
    // unchecked.
    QTest::newRow("no check digit") << "Pn-000,a," << "Pn-000" << false << true;
    // Without a comma there is no code field, but the line still counts as a row: one with an
    // empty code and no check box.
    QTest::newRow("no comma") << "Pn-000" << "" << false << false;
}

void tst_ParameterFileFormats::batchCodeField()
{
    QFETCH(QString, line);
    QFETCH(QString, code);
    QFETCH(bool, checked);
    QFETCH(bool, hasCheckBox);

    QList<BatchRow> rows;
    // No header stands before the line, so the reader must not drop a first line unseen.
    QVERIFY(!readBatchCsv(line.toLocal8Bit() + '\n', &rows));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().code, code);
    QCOMPARE(rows.first().checked, checked);
    QCOMPARE(rows.first().hasCheckBox, hasCheckBox);
}

void tst_ParameterFileFormats::batchFileWithoutRows_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("taken");

    // Neither line is a header or a parameter row, so the file is refused. The header alone, in
    // the last case below, is enough for a file to be accepted with no rows.
    QTest::newRow("plain text") << QByteArray("hello\nworld\n") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("a batch file of no rows")
        << QStringLiteral("Function code,★,■,●,▲,H,Value,Uint,Min,Max,Default,Description,Real,\n").toLocal8Bit() << true;
}

void tst_ParameterFileFormats::batchFileWithoutRows()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, taken);

    // One row to start with makes the two outcomes differ: an accepted file empties the list, a
    // refused one leaves this row in it.
    QList<BatchRow> rows{BatchRow{}};
    const Refusal refusal = readBatchCsv(content, &rows);
    QCOMPARE(!refusal, taken);
    QCOMPARE(rows.isEmpty(), taken);
    if (!taken)
        QCOMPARE(refusal.reason, Refusal::NoRows);
}

void tst_ParameterFileFormats::wholeFileIsReadWithABound()
{
    QTemporaryDir dir;
    const QString name = dir.filePath("set.scp");
    QCOMPARE(writeWholeFile(name, "abc"), SaveOutcome::Saved);
    QByteArray content;
    QVERIFY(!readFile(name, &content));
    QCOMPARE(content, QByteArray("abc"));

    // One byte over the limit. Writing has no such bound; the refusal comes from readFile.
    QCOMPARE(writeWholeFile(name, QByteArray(MaxFileSize + 1, 'A')), SaveOutcome::Saved);
    QCOMPARE(readFile(name, &content).reason, Refusal::TooLarge);
    QCOMPARE(readFile(dir.filePath("missing.scp"), &content).reason, Refusal::Unreadable);
    // The missing folders are not created. There was no old file to lose, so the outcome is plain
    // Failed.
    QCOMPARE(writeWholeFile(dir.filePath("no/such/folder/set.scp"), "abc"), SaveOutcome::Failed);
}

void tst_ParameterFileFormats::inPlaceSaveCountsOnlyWhatTheDiskTook_data()
{
    QTest::addColumn<bool>("existed");
    QTest::addColumn<QList<int>>("failingWrites"); // 1 the new content, 2 the old one written back
    QTest::addColumn<QList<int>>("failingCloses"); // 1 after the new content, then after the write-back
    QTest::addColumn<bool>("removeFails");
    QTest::addColumn<SaveOutcome>("outcome");
    QTest::addColumn<QByteArray>("left"); // on disk afterwards; "-" for no file

    using L = QList<int>;
    QTest::newRow("written and closed") << true << L{} << L{} << false << SaveOutcome::Saved << QByteArray("new content");
    // Write 1 leaves "new c" on the disk, then write 2 puts "old" back and the close after it
    // succeeds.
    QTest::newRow("write fails, old written back") << true << L{1} << L{} << false << SaveOutcome::Failed
                                                   << QByteArray("old");
    // Write 1 succeeds but close 1 cuts the file to "n". The save has to notice this, open the
    // file again and write "old" back.
    QTest::newRow("close fails, old written back") << true << L{} << L{1} << false << SaveOutcome::Failed
                                                   << QByteArray("old");
    QTest::newRow("write fails, write-back fails") << true << L{1, 2} << L{} << false << SaveOutcome::FailedNotRestored
                                                   << QByteArray("o");
    QTest::newRow("close fails, write-back fails") << true << L{2} << L{1} << false << SaveOutcome::FailedNotRestored
                                                   << QByteArray("o");
    // Both writes succeed. Close 1 loses the new content and close 2 the restored one, which
    // leaves "o": a write-back counts only once its close has succeeded.
    QTest::newRow("close fails, write-back's close fails")
        << true << L{} << L{1, 2} << false << SaveOutcome::FailedNotRestored << QByteArray("o");
    // Close 1 belongs to the write that already failed. Its failure must not stop the write-back,
    // which uses write 2 and close 2.
    QTest::newRow("write fails after a failed close of the failed write")
        << true << L{1} << L{1} << false << SaveOutcome::Failed << QByteArray("old");
    // With no old content to bring back, removing the file is the restoration.
    QTest::newRow("new file: close fails, removed") << false << L{} << L{1} << false << SaveOutcome::Failed
                                                    << QByteArray("-");
    QTest::newRow("new file: close fails, not removed") << false << L{} << L{1} << true
                                                        << SaveOutcome::FailedNotRestored << QByteArray("n");
}

void tst_ParameterFileFormats::inPlaceSaveCountsOnlyWhatTheDiskTook()
{
    QFETCH(bool, existed);
    QFETCH(QList<int>, failingWrites);
    QFETCH(QList<int>, failingCloses);
    QFETCH(bool, removeFails);
    QFETCH(SaveOutcome, outcome);
    QFETCH(QByteArray, left);

    FailingFile file;
    file.present = existed;
    file.disk = existed ? "old" : "";
    file.failingWrites = failingWrites;
    file.failingCloses = failingCloses;
    file.removeFails = removeFails;
    QCOMPARE(writeInPlace(file, "new content"), outcome);
    QVERIFY(!file.isOpen);
    // A result of Saved or Failed without one real close would rest on the write alone.
    QVERIFY(file.closes >= 1);
    QCOMPARE(file.present ? file.disk : QByteArray("-"), left);
}

// Just the outcome that lost the old file adds a sentence; for the others the detail is empty.
void tst_ParameterFileFormats::saveFailureDetailTellsALostOldFile()
{
    QCOMPARE(saveFailureDetail(SaveOutcome::Saved), QString());
    QCOMPARE(saveFailureDetail(SaveOutcome::Failed), QString());
    QCOMPARE(saveFailureDetail(SaveOutcome::FailedNotRestored), QStringLiteral("The old file could not be restored either."));
}

void tst_ParameterFileFormats::saveIntoALockedFolderKeepsTheOldFileOrReplacesIt_data()
{
    QTest::addColumn<bool>("fullDisk");
    QTest::addColumn<bool>("saved");

    QTest::newRow("room for the new content: replaced") << false << true;
    QTest::newRow("disk full: the old file kept") << true << false;
}

// No temporary file can be made beside the old one, so the save goes in place.
void tst_ParameterFileFormats::saveIntoALockedFolderKeepsTheOldFileOrReplacesIt()
{
    QFETCH(bool, fullDisk);
    QFETCH(bool, saved);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The unprivileged user must reach the folder; it is made writable again for the clean-up.
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                  | QFileDevice::ReadOther | QFileDevice::ExeOther));
    // Declared after `dir`, so it runs before the temporary folder is deleted, also when a check
    // returns early. With the full disk the folder existed in the child's mount alone; chmod then
    // fails and the result is ignored.
    const auto unlock = qScopeGuard([&] { chmod(QFile::encodeName(dir.filePath("locked")).constData(), 0755); });
    const QByteArray oldContent = "the old file, kept whole\n";
    // 800,000 bytes against the 409,600 of the 400 KiB file system, so the new content cannot fit
    // there. Without that mount it is expected to fit.
    const QByteArray content(800 * 1000, 'n');

    // Dropped privileges and changed mounts cannot be taken back within a process, so a child does
    // the save. It leaves by _exit, which runs no destructors and no exit handlers; otherwise it
    // would delete the parent's temporary folder.
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0)
        _exit(saveInLockedFolder(dir.path(), fullDisk, oldContent, content, saved));
    int status = 0;
    // waitpid with WNOHANG returns 0 while the child runs and its pid once it has ended, so the
    // wait polls for up to 60 seconds. A child that hangs is killed and then waited for, which
    // leaves no zombie behind.
    if (!QTest::qWaitFor([&] { return waitpid(child, &status, WNOHANG) == child; }, 60000)) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        QFAIL("the saving process did not end");
    }
    // False if a signal ended the child; its exit code would then mean nothing.
    QVERIFY(WIFEXITED(status));
    if (WEXITSTATUS(status) == SetUpRefused)
        QSKIP("no unprivileged user or no small file system can be had here");
    QCOMPARE(WEXITSTATUS(status), int(AsExpected));
}

void tst_ParameterFileFormats::saveTargetFollowsEndingThenFilter_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("scp");

    const QString scpFilter = QStringLiteral("Parameter File(*.scp)");
    const QString csvFilter = QStringLiteral("CSV File(*.csv)");
    // The ending of the name wins over the chosen filter. The filter decides only where the ending
    // does not.
    QTest::newRow("scp ending") << "/d/set.scp" << csvFilter << "/d/set.scp" << true;
    QTest::newRow("csv ending, either case") << "/d/set.CSV" << scpFilter << "/d/set.CSV" << false;
    QTest::newRow("no ending, scp filter") << "/d/set" << scpFilter << "/d/set.scp" << true;
    QTest::newRow("no ending, csv filter") << "/d/set" << csvFilter << "/d/set.csv" << false;
    // With neither an ending nor a filter, the parameter format is the default.
    QTest::newRow("no ending, no filter") << "/d/set" << QString() << "/d/set.scp" << true;
    // The name stays as typed, without a second ending, but the filter still picks the format of
    // the content.
    QTest::newRow("other ending kept") << "/d/set.txt" << csvFilter << "/d/set.txt" << false;
}

void tst_ParameterFileFormats::saveTargetFollowsEndingThenFilter()
{
    QFETCH(QString, chosen);
    QFETCH(QString, filter);
    QFETCH(QString, fileName);
    QFETCH(bool, scp);
    const SaveTarget target = saveTarget(chosen, filter);
    QCOMPARE(target.fileName, fileName);
    QCOMPARE(target.scp, scp);
}

void tst_ParameterFileFormats::refusalDetailNamesWhereAndSaysNothingLoaded_data()
{
    QTest::addColumn<Refusal>("refusal");
    QTest::addColumn<QString>("detail");

    Refusal unreadable;
    unreadable.reason = Refusal::Unreadable;
    Refusal damaged;
    damaged.reason = Refusal::DamagedLine;
    damaged.line = 7;
    Refusal mismatch;
    mismatch.reason = Refusal::GroupSizeMismatch;
    // The group is shown as one hexadecimal digit: 10 becomes the A of "Pn-AXX".
    mismatch.group = 10;
    mismatch.valueCount = 3;
    mismatch.rowCount = 4;
    Refusal noRows;
    noRows.reason = Refusal::NoRows;
    QTest::newRow("unreadable: no detail") << unreadable << QString();
    QTest::newRow("damaged line") << damaged << "Line 7 is damaged.\nNothing was loaded.";
    QTest::newRow("group of another size")
        << mismatch
        << "Group Pn-AXX holds 3 values, but the table has 4 parameters: the file was saved with another parameter "
           "catalogue.\nNothing was loaded.";
    QTest::newRow("no rows") << noRows << "The file holds no parameter rows.\nNothing was loaded.";
}

void tst_ParameterFileFormats::refusalDetailNamesWhereAndSaysNothingLoaded()
{
    QFETCH(Refusal, refusal);
    QFETCH(QString, detail);
    QCOMPARE(refusalDetail(refusal), detail);
}

// The moc include after it has to stay: a class with Q_OBJECT in a .cpp file gets its meta-object,
// and so its test slots, from there.
QTEST_APPLESS_MAIN(tst_ParameterFileFormats)
#include "tst_parameterfileformats.moc"
