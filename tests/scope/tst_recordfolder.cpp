/*
 * Checks copying, emptying and message building for a record folder, using real files in temporary
 * directories that vanish after each test. The helpers put known bytes on disk and read them back,
 * so a test can compare file contents as well as names. The copy test runs in two stages on the
 * same pair of folders, and its second stage relies on the files the first one left. The message
 * test is table driven and touches no files.
 */
#include "recordfolder.h"

#include <QTemporaryDir>
#include <QtTest>

class tst_RecordFolder : public QObject
{
    Q_OBJECT

private slots:
    void copiesNeverOverwriteAndNameWhatLostData();
    void emptyingKeepsTheOpenFiles();
    void copyMessageNamesWhatWasLeftUndone_data();
    void copyMessageNamesWhatWasLeftUndone();

private:
    static void write(const QString &path, const QByteArray &content);
    static QByteArray read(const QString &path);
};

void tst_RecordFolder::write(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // On a failed open, QVERIFY records the failure and returns from this helper only; the calling
    // test carries on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray tst_RecordFolder::read(const QString &path)
{
    QFile file(path);
    // The marker text keeps a file that cannot be opened distinct from an empty one in
    // comparisons.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void tst_RecordFolder::copiesNeverOverwriteAndNameWhatLostData()
{
    QTemporaryDir dir;
    const QString from = dir.filePath("scope");
    const QString to = dir.filePath("saved/run");
    // Creates the source folder along with a subfolder; the target is left uncreated, so the copy
    // has to make saved/run itself.
    QDir().mkpath(from + "/inner");
    write(from + "/b_CH2.txt", "two");
    write(from + "/a_CH1.txt", "one");

    // b_CH2.txt is copied and still reported as incomplete, while gone_CH3.txt, which has no
    // source file, shows up in neither list.
    RecordCopyReport report = copyRecordFiles(from, to, {"b_CH2.txt", "gone_CH3.txt"});
    QVERIFY(report.notCopied.isEmpty());
    QCOMPARE(report.incomplete, QStringList{"b_CH2.txt"});
    // Directories are listed too, so a copied "inner" would fail here.
    QCOMPARE(QDir(to).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
             QStringList({"a_CH1.txt", "b_CH2.txt"}));
    QCOMPARE(read(to + "/a_CH1.txt"), QByteArray("one"));

    // Changing the source makes an overwrite visible: the target must still hold "one".
    write(from + "/a_CH1.txt", "changed");
    report = copyRecordFiles(from, to, {});
    QCOMPARE(report.notCopied, QStringList({"a_CH1.txt", "b_CH2.txt"}));
    QVERIFY(report.incomplete.isEmpty());
    QCOMPARE(read(to + "/a_CH1.txt"), QByteArray("one"));
}

void tst_RecordFolder::emptyingKeepsTheOpenFiles()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("scope");
    // The folder does not exist yet, so this call must create it.
    emptyRecordFolder(folder);
    QVERIFY(QFileInfo(folder).isDir());
    write(folder + "/old.txt", "x");
    write(folder + "/open.txt", "y");
    emptyRecordFolder(folder, {folder + "/open.txt"});
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"open.txt"});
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
    // The braces fill the report by position, and both lists share a type, so swapping them would
    // still compile.
    QCOMPARE(recordCopyMessage({notCopied, incomplete}), message);
}

QTEST_GUILESS_MAIN(tst_RecordFolder)

#include "tst_recordfolder.moc"
