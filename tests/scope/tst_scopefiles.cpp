/*
 * Drives a Scope window through its tool bar and Run action, then checks the files it leaves on
 * disk, the points on its plot and the boxes it shows. init() replaces the dialogs with a
 * recorder: a file dialog is answered with `chosen`, so a test sets that before it triggers open
 * or save, and finds what was asked and told in `requests` and `messages`. Captures need no serial
 * port: a test raises the global linkOpen, triggers Run, hands frames straight to
 * handleParameterScope() and triggers Run again to stop. Readings run on after the open command
 * returns, so those tests wait for the stop signal and for the reader to go. cleanup() lowers
 * linkOpen again and checks the form of the boxes shown.
 */
#include "filecontent.h"
#include "channelconfig.h"
#include "dialogrecorder.h"
#include "linkflags.h"
#include "plotter.h"
#include "quantitycatalogue.h"
#include "readplotdata.h"
#include "resources.h"
#include "scope.h"
#include "settings.h"
#include "streamframes.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

#include <memory>
#include <optional>

#include <sys/mount.h>

namespace {

// Milliseconds a wait may last before it counts as failed; a wait ends as soon as its condition
// holds, so a generous value costs a passing test nothing.
constexpr int Bound = 30000;

// The actions are found by their place in the tool bar, open at 0 and save at 1.
// fileCommandsAreRefusedDuringACapture_data() uses the same numbers, so a new order has to be
// followed in both places.
QAction *openAction(Scope &scope) { return scope.toolBar->actions().at(0); }
QAction *saveAction(Scope &scope) { return scope.toolBar->actions().at(1); }

// Sorted by name, so that lists from two folders compare equal when they hold the same names; the
// tests also rely on channel 1's file coming first.
QStringList recordFiles(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// A really full file system: a tmpfs of 64 KiB, mounted while it lives (as root only), that
// a filler file takes to its last byte.
class SmallFileSystem
{
    QTemporaryDir mountPoint; // before `mounted`, which is made from it

public:
    // To be checked before fill(): without the mount, filePath() leads to a plain folder on the
    // ordinary disk, and fill() would write until that disk is full.
    const bool mounted;

    SmallFileSystem()
        : mounted(::mount("velmoric-test", mountPoint.path().toLocal8Bit().constData(), "tmpfs", 0, "size=64k") == 0)
    {
    }
    // The body runs before `mountPoint` is destroyed, so the temporary folder is removed only
    // after the unmount. A file still open in there would keep umount() from succeeding, so
    // whatever writes to it has to be declared after this object.
    ~SmallFileSystem()
    {
        if (mounted)
            ::umount(mountPoint.path().toLocal8Bit().constData());
    }
    // A copy would unmount the same folder a second time.
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    QString filePath(const QString &name) const { return QDir(mountPoint.path()).filePath(name); }

    // Unbuffered, so that write() itself reports the lack of room. At most 16 blocks of 4096 bytes
    // fit into 64 KiB; the first short or failed block ends that loop, and single bytes then take
    // what is left. False means only that the filler could not be opened.
    bool fill() const
    {
        QFile filler(filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        const QByteArray byte(1, 'x');
        while (filler.write(byte) == 1) {
        }
        return true;
    }
    // Gives back the filler's room and leaves the other files as they are; false when there is no
    // filler to remove.
    bool empty() const { return QFile::remove(filePath(QStringLiteral("filler"))); }
};

} // namespace

class tst_ScopeFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void reopenedFileIsDrawnAsChannel1_data();
    void reopenedFileIsDrawnAsChannel1();
    void refusedFiles_data();
    void refusedFiles();
    void oddValueLinesNeverEndTheProgram_data();
    void oddValueLinesNeverEndTheProgram();
    void savingTwiceKeepsTheFirstCopies();
    void captureIsKeptUntilTheNextRun();
    void secondScopeRecordsInAFolderOfItsOwn();
    void linkStopLeavesAReadingAlone();
    void fileCommandsAreRefusedDuringACapture_data();
    void fileCommandsAreRefusedDuringACapture();
    void severalOpensLeaveNoReaderBehind();
    void fullFileSystemDuringACapture();
    void headersThatCannotBeWrittenAreAWriteFailure();

private:
    // The header brings its own line end. Value number i is i * 0.5, so three values give 0.5, 1
    // and 1.5. Returns an empty path when the file cannot be opened.
    QString writeRecord(const QString &name, const QByteArray &header, int values);
    // Writes the bytes exactly as given, without text translation, so unusual line ends reach the
    // disk unchanged. Returns an empty path when the file cannot be opened or takes fewer bytes.
    QString writeFile(const QString &name, const QByteArray &content);
    // Opens `path` through the tool bar and waits for the stop that ends the reading.
    void openAndWait(Scope &scope, const QString &path);

    // Shared by all tests of the run and removed with the test object; files of earlier tests stay
    // in it, so a test that needs a fresh target picks a name of its own.
    QTemporaryDir workDir;
    // Optional, so that init() can build a fresh recorder for each test and cleanup() can destroy
    // it before the next.
    std::optional<DialogRecorder> dialogs;
    // Box texts since init() or the test's last clear(); the recorder's own list keeps them all
    // for cleanup().
    QStringList messages;
    // File dialogs in the order they were asked for; an empty list shows that a command was
    // refused before its dialog.
    QList<DialogRecorder::FileRequest> requests;
    // Read when the dialog is asked for, not when the handler is installed. init() does not reset
    // it.
    QString chosen;
};

// Relative paths resolve inside the temporary folder from here on, so what is written through them
// goes away with it.
void tst_ScopeFiles::initTestCase()
{
    initResources();
    QDir::setCurrent(workDir.path());
}

// Qt Test calls this before each data row as well, so rows do not see one another's settings,
// boxes or requests.
void tst_ScopeFiles::init()
{
    // Paths remembered by one test must not reach the next: savingTwiceKeepsTheFirstCopies()
    // expects its first save dialog to start in /home.
    QFile::remove(QLatin1String(SettingsFileName));
    // The expected box texts are the English ones.
    SettingsFile().setValue(QStringLiteral("Language/Language"), QStringLiteral("en_US"));
    messages.clear();
    requests.clear();
    dialogs.emplace();
    dialogs->onMessage = [this](const DialogRecorder::Message &message) {
        messages.append(message.text);
        return QMessageBox::Ok;
    };
    dialogs->onFile = [this](const DialogRecorder::FileRequest &request) {
        requests.append(request);
        return DialogRecorder::FileChoice{chosen, QString()};
    };
}

void tst_ScopeFiles::cleanup()
{
    // Copied first, because reset() destroys the recorder and its list.
    const QList<DialogRecorder::Message> shown = dialogs->messages;
    dialogs.reset();
    // Lowered before the checks: a failing QVERIFY returns at once and would leave the global flag
    // raised for the next test.
    linkOpen = false;
    // The file commands' boxes are plain ones without a parent, title or icon.
    for (const DialogRecorder::Message &message : shown) {
        QVERIFY(!message.parent && message.title.isEmpty() && message.icon == QMessageBox::NoIcon);
        QCOMPARE(message.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
}

QString tst_ScopeFiles::writeRecord(const QString &name, const QByteArray &header, int values)
{
    const QString path = workDir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(header);
    // Six significant digits round large halves, 199999.5 becoming 200000, but the last values the
    // tests compare (5, 1000, 1250, 4000 and 200000) are written exactly.
    for (int i = 1; i <= values; ++i)
        file.write(QByteArray::number(i * 0.5, 'g', 6) + "\r\n");
    return path;
}

QString tst_ScopeFiles::writeFile(const QString &name, const QByteArray &content)
{
    const QString path = workDir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

void tst_ScopeFiles::openAndWait(Scope &scope, const QString &path)
{
    chosen = path;
    // Created before the trigger, so that no stop can slip past it.
    QSignalSpy running(&scope, &Scope::scopeRuning);
    openAction(scope)->trigger();
    // The reading must still be under way when trigger() returns, even for a header alone; its end
    // arrives later through the event loop.
    QCOMPARE(scope.runAction->text(), QStringLiteral("Stop"));
    QVERIFY(!scope.channelConfigs[0]->quantityCombo->isEnabled());
    // The stop does not mean that the reader object is gone; callers wait for scope.reader
    // separately.
    QTRY_VERIFY_WITH_TIMEOUT(!running.isEmpty(), Bound);
    QCOMPARE(running.last().at(0).toBool(), false);
    QCOMPARE(scope.runAction->text(), QStringLiteral("Run"));
}

void tst_ScopeFiles::reopenedFileIsDrawnAsChannel1_data()
{
    // Number of value lines after the header; each must become one point, and 0 must still end the
    // reading properly.
    QTest::addColumn<int>("values");
    QTest::newRow("several batches") << 2500;
    QTest::newRow("exact multiple") << 2000;
    QTest::newRow("fewer than a batch") << 10;
    QTest::newRow("header alone") << 0;
    // 8000 samples a second.
    QTest::newRow("1 s") << 8000;
    QTest::newRow("50 s") << 400000;
}

void tst_ScopeFiles::reopenedFileIsDrawnAsChannel1()
{
    QFETCH(int, values);
    const QString path = writeRecord(QStringLiteral("record.txt"), "Pn-F07Position feedback\r\n", values);
    Scope scope;
    scope.setTimes({10});
    // No view tick comes while the file is read: its end alone must hand the curve on.
    scope.plotter->setTimes({Bound * 10});
    openAndWait(scope, path);

    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].kind, DialogRecorder::FileRequest::Open);
    QVERIFY(!requests[0].parent);
    QCOMPARE(requests[0].caption, QStringLiteral("Open txt file"));
    QCOMPARE(requests[0].filter, QStringLiteral("Parameter File(*.txt)"));
    // The folder is remembered, without the file name.
    QCOMPARE(SettingsFile().value("SavePath/openFilePath").toString(), workDir.path());
    // The code in the header selects channel 1's quantity; the combo's index is also the index
    // into quantityRecords.
    const int index = scope.channelConfigs[0]->quantityCombo->currentIndex();
    QCOMPARE(scope.quantityRecords[index].at(QuantityCode), QStringLiteral("Pn-F07"));
    QCOMPARE(scope.channelConfigs[0]->typeEdit->text(), QStringLiteral("32bit"));
    // `samples` holds what was read and `curveMap` what was handed on for drawing. With no view
    // tick in between, both are complete only if the end of the reading passes the curve on.
    QCOMPARE(scope.plotter->samples[0].size(), values);
    const PointSeries drawn = scope.plotter->curveMap.value(0);
    QCOMPARE(drawn.size(), values);
    // An empty series has no last point, so the row with a header alone stops at the sizes.
    if (values > 0) {
        QCOMPARE(drawn.constLast(), scope.plotter->samples[0].constLast());
        QCOMPARE(scope.plotter->samples[0].last().y(), values * 0.5);
        QCOMPARE(scope.channelConfigs[0]->dataEdit->text(), QString::number(values * 0.5, 'g', 6));
    }
    QVERIFY(scope.channelConfigs[0]->quantityCombo->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(scope.reader.isNull(), Bound);
}

void tst_ScopeFiles::refusedFiles_data()
{
    // An empty message marks a header that is accepted; `code` is the quantity channel 1 shows
    // afterwards.
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("code");

    // Accepted because "pn" occurs in it in some letter case, yet it names no known quantity, so
    // channel 1 stays at Pn-F00. The next row shows that a code in lower case selects nothing
    // either.
    QTest::newRow("pn in the middle, upper case") << QByteArray("abcPNx\r\n") << true << QString() << "Pn-F00";
    QTest::newRow("lower case code") << QByteArray("pn-f01\r\n") << true << QString() << "Pn-F00";
    QTest::newRow("no pn") << QByteArray("Motor speed\r\n") << true << "Open Scope Data File Error!" << "Pn-F00";
    // A header is at most 4096 bytes, its line end not counted.
    const QByteArray longHeader = "Pn-F07" + QByteArray(4090, 'x');
    // "Pn-F07" is 6 bytes, and 6 + 4090 = 4096, just allowed; the next row's extra x makes 4097.
    QTest::newRow("header at its bound") << QByteArray(longHeader + "\r\n") << true << QString() << "Pn-F07";
    QTest::newRow("header past its bound") << QByteArray(longHeader + "x\r\n") << true
                                           << "Open Scope Data File Error!" << "Pn-F00";
    // `exists` is false, so no file is written and the header is not used.
    QTest::newRow("cannot be opened") << QByteArray() << false << "Open Scope File Failed!" << "Pn-F00";
}

// openAndWait() would not do here: after a refused header no stop comes by itself, and the window
// waits for a click on the Run action.
void tst_ScopeFiles::refusedFiles()
{
    QFETCH(QByteArray, header);
    QFETCH(bool, exists);
    QFETCH(QString, message);
    QFETCH(QString, code);
    const QString path = exists ? writeRecord(QStringLiteral("header.txt"), header, 3) : workDir.filePath("missing.txt");
    Scope scope;
    scope.setTimes({10});
    chosen = path;
    openAction(scope)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(scope.reader.isNull(), Bound);
    const int index = scope.channelConfigs[0]->quantityCombo->currentIndex();
    QCOMPARE(scope.quantityRecords[index].at(QuantityCode), code);
    // An accepted file returns the action to "Run" without a click and without a box.
    if (message.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(scope.runAction->text(), QStringLiteral("Run"), Bound);
        QVERIFY(messages.isEmpty());
        return;
    }
    QCOMPARE(messages, QStringList{message});
    // The refusal leaves the window in its reading state, with clearing disabled; the click below
    // brings both back.
    QCOMPARE(scope.runAction->text(), QStringLiteral("Stop"));
    QVERIFY(!scope.actions.clearScreen->isEnabled());
    scope.runAction->trigger();
    QCOMPARE(scope.runAction->text(), QStringLiteral("Run"));
    QVERIFY(scope.actions.clearScreen->isEnabled());
}

void tst_ScopeFiles::oddValueLinesNeverEndTheProgram_data()
{
    // The bytes that follow the header text, the points they must give, and the boxes expected.
    QTest::addColumn<QByteArray>("values");
    QTest::addColumn<QVector<double>>("drawn");
    QTest::addColumn<QStringList>("boxes");

    // Each row begins with the header's line end.
    QTest::newRow("no finite number") << QByteArray("\r\ninf\r\nnan\r\n1e999\r\n-inf\r\n-1e999\r\n5\r\n")
                                      << QVector<double>{0, 0, 0, 0, 0, 5} << QStringList();
    QTest::newRow("CR only") << QByteArray("\r1\r2.5\r-3\r") << QVector<double>{1, 2.5, -3} << QStringList();
    QTest::newRow("LF only, last line without end") << QByteArray("\n1\n2.5\n-3") << QVector<double>{1, 2.5, -3}
                                                    << QStringList();
    // CR CR LF counts as one line end here: three values give three points, with no extra zeros
    // from empty lines between them.
    QTest::newRow("CR CR LF") << QByteArray("\r\r\n1\r\r\n2.5\r\r\n-3\r\r\n") << QVector<double>{1, 2.5, -3}
                              << QStringList();

    // A value line is at most 64 bytes: a longer one ends the reading, and what came before
    // it, a batch and more, stays drawn.
    QByteArray before = "\r\n";
    QVector<double> drawn;
    // The value equals the line's number, so a lost, doubled or misplaced line shows up in the
    // comparison.
    for (int i = 1; i <= 1500; ++i) {
        before += QByteArray::number(i) + "\r\n";
        drawn.append(i);
    }
    const QStringList refused{"Open Scope Data File Error!"};
    const QByteArray widest(64, '7');
    QTest::newRow("value line at its bound") << QByteArray(before + widest + "\r\n")
                                             << drawn + QVector<double>{widest.toDouble()} << QStringList();
    // The 8 after the long line must not be drawn: the reading ends there and does not skip to the
    // next line.
    QTest::newRow("value line past its bound") << QByteArray(before + QByteArray(65, '7') + "\r\n8\r\n")
                                               << drawn << refused;
    // 1 << 20 is 1048576 bytes; the line is refused like the one of 65 bytes, with the 1500 points
    // before it kept.
    QTest::newRow("megabyte without a line end") << QByteArray(before + QByteArray(1 << 20, '7')) << drawn << refused;
}

void tst_ScopeFiles::oddValueLinesNeverEndTheProgram()
{
    QFETCH(QByteArray, values);
    QFETCH(QVector<double>, drawn);
    QFETCH(QStringList, boxes);
    const QString path = writeFile(QStringLiteral("odd.txt"), "Pn-F07Position feedback" + values);
    Scope scope;
    scope.setTimes({10});
    // A refusal among the values still ends with a stop of its own, unlike a refused header, so
    // the common wait serves all rows.
    openAndWait(scope, path);

    QCOMPARE(messages, boxes);
    const int index = scope.channelConfigs[0]->quantityCombo->currentIndex();
    QCOMPARE(scope.quantityRecords[index].at(QuantityCode), QStringLiteral("Pn-F07"));
    QVector<double> shown;
    for (const QPointF &point : scope.plotter->samples[0].toVector())
        shown.append(point.y());
    QCOMPARE(shown, drawn);
    QCOMPARE(scope.channelConfigs[0]->dataEdit->text(), QString::number(drawn.last(), 'g', 6));
    QTRY_VERIFY_WITH_TIMEOUT(scope.reader.isNull(), Bound);
}

void tst_ScopeFiles::savingTwiceKeepsTheFirstCopies()
{
    Scope scope;
    linkOpen = true;
    scope.runAction->trigger();
    scope.handleParameterScope(channel1Frame({11, 12}));
    // The second trigger stops the capture; a save is refused while one runs.
    scope.runAction->trigger();
    const QStringList names = QDir(scope.scopeFolder).entryList(QDir::Files, QDir::Name);
    // All four channels get a file, though only channel 1 received samples.
    QCOMPARE(names.size(), 4);

    // Nothing in the test makes this folder, so the save has to.
    chosen = workDir.filePath(QStringLiteral("saved/run"));
    saveAction(scope)->trigger();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].kind, DialogRecorder::FileRequest::Folder);
    QCOMPARE(requests[0].parent, &scope);
    QCOMPARE(requests[0].caption, QStringLiteral("Save File"));
    QCOMPARE(requests[0].directory, QStringLiteral("/home"));
    QCOMPARE(messages, QStringList{"Successfully save scope data file!"});
    QCOMPARE(QDir(chosen).entryList(QDir::Files, QDir::Name), names);
    const QString copy1 = chosen + QLatin1Char('/') + names.first();
    QFile first(copy1);
    QVERIFY(first.open(QIODevice::ReadOnly));
    const QByteArray copied = first.readAll();
    first.close();
    QVERIFY(copied.endsWith("\r\n11\r\n12\r\n"));

    // A later recording under the same names is not written over the first copies.
    QFile again(scope.scopeFolder + QLatin1Char('/') + names.first());
    // Opening for writing empties the recording, and the new content differs from the copy, so an
    // overwritten copy would be noticed at the end.
    QVERIFY(again.open(QIODevice::WriteOnly));
    again.write("changed");
    again.close();
    messages.clear();
    saveAction(scope)->trigger();
    // The dialog now starts in the folder chosen for the previous save.
    QCOMPARE(requests[1].directory, chosen);
    QCOMPARE(messages, QStringList{"These files were not copied:\n" + names.join('\n')});
    QVERIFY(first.open(QIODevice::ReadOnly));
    QCOMPARE(first.readAll(), copied);
}

void tst_ScopeFiles::captureIsKeptUntilTheNextRun()
{
    linkOpen = true;
    // File names follow the clock's minute, so a fixed time makes them repeatable.
    const QDateTime minute(QDate(2024, 3, 5), QTime(14, 7, 31));
    auto scope = std::make_unique<Scope>();
    scope->setClock([minute] { return minute; });
    scope->runAction->trigger();
    scope->handleParameterScope(channel1Frame({11, 12}));
    scope->runAction->trigger();
    const QString folder = scope->scopeFolder;
    const QStringList names = recordFiles(folder);
    QCOMPARE(names.size(), 4);
    const QString channel1 = folder + QLatin1Char('/') + names.first();
    QCOMPARE(fileContent(channel1), QByteArray("Pn-F00Motor speed\r\n11\r\n12\r\n"));
    QVERIFY(scope->close());
    // Destroyed before the next window is built: two living windows get different folders, and the
    // new one would not find this capture.
    scope.reset();

    scope = std::make_unique<Scope>();
    QCOMPARE(scope->scopeFolder, folder);
    QCOMPARE(recordFiles(folder), names);
    QCOMPARE(fileContent(channel1), QByteArray("Pn-F00Motor speed\r\n11\r\n12\r\n"));

    // One minute on, 14:08:31, gives other names. Four files in the folder, none of them an old
    // one, means that Run removed the earlier capture.
    scope->setClock([minute] { return minute.addSecs(60); });
    scope->runAction->trigger();
    const QStringList next = recordFiles(folder);
    QCOMPARE(next.size(), 4);
    for (const QString &name : names)
        QVERIFY2(!next.contains(name), qPrintable(name));
    scope->runAction->trigger();
}

// Two programs (here two windows) name their files after the same minute.
void tst_ScopeFiles::secondScopeRecordsInAFolderOfItsOwn()
{
    linkOpen = true;
    const auto sameMinute = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 31)); };
    Scope first;
    first.setClock(sameMinute);
    first.runAction->trigger();
    first.handleParameterScope(channel1Frame({11}));
    const QStringList names = recordFiles(first.scopeFolder);
    QCOMPARE(names.size(), 4);

    // Built while the first capture is still running, so its start must neither share nor clear
    // the first folder.
    Scope second;
    second.setClock(sameMinute);
    QVERIFY(second.scopeFolder != first.scopeFolder);
    QCOMPARE(QFileInfo(second.scopeFolder).path(), QFileInfo(first.scopeFolder).path());
    second.runAction->trigger();
    second.handleParameterScope(channel1Frame({22}));
    QCOMPARE(recordFiles(second.scopeFolder), names);

    // The first capture goes on after the second has started; 11 and 12 in one file show that its
    // recording was not disturbed.
    first.handleParameterScope(channel1Frame({12}));
    first.runAction->trigger();
    second.runAction->trigger();
    QCOMPARE(recordFiles(first.scopeFolder), names);
    const QString channel1 = QLatin1Char('/') + names.first();
    QCOMPARE(fileContent(first.scopeFolder + channel1), QByteArray("Pn-F00Motor speed\r\n11\r\n12\r\n"));
    QCOMPARE(fileContent(second.scopeFolder + channel1), QByteArray("Pn-F00Motor speed\r\n22\r\n"));

    // The second window's save copies its own recording.
    chosen = workDir.filePath(QStringLiteral("saved/second"));
    saveAction(second)->trigger();
    QCOMPARE(messages, QStringList{"Successfully save scope data file!"});
    QCOMPARE(recordFiles(chosen), names);
    QCOMPARE(fileContent(chosen + channel1), QByteArray("Pn-F00Motor speed\r\n22\r\n"));
}

// While a file is read back the Run action shows "Stop", but no capture runs for the link
// to stop.
void tst_ScopeFiles::linkStopLeavesAReadingAlone()
{
    const QString path = writeRecord(QStringLiteral("read.txt"), "Pn-F00Motor speed\r\n", 50);
    Scope scope;
    scope.setTimes({10});
    chosen = path;
    QSignalSpy frames(&scope, &Scope::writeToSerialPort);
    QSignalSpy running(&scope, &Scope::scopeRuning);
    openAction(scope)->trigger();
    QCOMPARE(scope.runAction->text(), QStringLiteral("Stop"));
    // Called before the event loop runs again, so the reading cannot have ended yet. No frame may
    // go out and no stop may be signalled.
    scope.stopRunning();
    QVERIFY(frames.isEmpty());
    QVERIFY(running.isEmpty());
    QCOMPARE(scope.runAction->text(), QStringLiteral("Stop"));

    QTRY_VERIFY_WITH_TIMEOUT(!running.isEmpty(), Bound);
    // The one stop is the reading's own end, and all 50 values arrive in spite of the call above.
    QCOMPARE(running.size(), 1);
    QCOMPARE(running.last().at(0).toBool(), false);
    QCOMPARE(scope.runAction->text(), QStringLiteral("Run"));
    QCOMPARE(scope.plotter->samples[0].size(), 50);
    QTRY_VERIFY_WITH_TIMEOUT(scope.reader.isNull(), Bound);
    QVERIFY(messages.isEmpty());
}

void tst_ScopeFiles::fileCommandsAreRefusedDuringACapture_data()
{
    // Index into the tool bar's actions, as in openAction() and saveAction().
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("message");
    // A file mixed into a live trace would show neither; a save would copy half-written files.
    QTest::newRow("open") << 0 << "Stop the scope before opening a file!";
    QTest::newRow("save") << 1 << "Stop the scope before saving!";
}

void tst_ScopeFiles::fileCommandsAreRefusedDuringACapture()
{
    QFETCH(int, action);
    QFETCH(QString, message);
    Scope scope;
    linkOpen = true;
    scope.runAction->trigger();
    scope.handleParameterScope(channel1Frame({11, 12}));
    chosen = workDir.filePath(QStringLiteral("refused"));
    scope.toolBar->actions().at(action)->trigger();
    QCOMPARE(messages, QStringList{message});
    // The refusal comes before any dialog, and the capture goes on.
    QVERIFY(requests.isEmpty());
    QVERIFY(!QFileInfo::exists(chosen));
    QVERIFY(!scope.scopeStopped);
    QCOMPARE(scope.runAction->text(), QStringLiteral("Stop"));
    scope.runAction->trigger();
}

void tst_ScopeFiles::severalOpensLeaveNoReaderBehind()
{
    const QString path = writeRecord(QStringLiteral("many.txt"), "Pn-F00Motor speed\r\n", 1500);
    Scope scope;
    scope.setTimes({10});
    for (int i = 0; i < 3; ++i) {
        openAndWait(scope, path);
        QTRY_VERIFY_WITH_TIMEOUT(scope.reader.isNull(), Bound);
    }
    // 1500 and not 4500: each open replaces the points of the one before.
    QCOMPARE(scope.plotter->samples[0].size(), 1500);
}


// The record folder on a file system that fills up once the capture has written its headers.
void tst_ScopeFiles::fullFileSystemDuringACapture()
{
    // Declared before the scope, so that the scope and its files are gone when the file system is
    // unmounted.
    const SmallFileSystem fileSystem;
    if (!fileSystem.mounted)
        QSKIP("mounting a small tmpfs is refused here (needs root)");

    Scope scope;
    scope.scopeFolder = fileSystem.filePath(QStringLiteral("scope"));
    linkOpen = true;
    scope.runAction->trigger();
    const QStringList names = QDir(scope.scopeFolder).entryList(QDir::Files, QDir::Name);
    QCOMPARE(names.size(), 4);
    // Filled only after Run has written the headers, so the loss strikes the samples; the next
    // test covers the headers.
    QVERIFY(fileSystem.fill());

    // The file's last page fills up within a few blocks; the first lost block is told once
    // and the capture goes on drawing.
    const QList<qint16> block = QVector<qint16>(200, 12345).toList();
    // A sample takes 7 bytes as "12345" with CR LF, so a block takes 1400 and the third one passes
    // a 4096-byte page. Waiting between blocks lets the event loop deliver the box.
    QVERIFY(QTest::qWaitFor([&] {
        scope.handleParameterScope(channel1Frame(block));
        return !messages.isEmpty();
    }, Bound));
    QCOMPARE(messages, QStringList{"Failed to write the scope record files!"});
    // The file keeps the lines written whole, none cut by the loss.
    QFile record(scope.channelFiles[0].fileName());
    QVERIFY(record.open(QIODevice::ReadOnly));
    const QByteArray kept = record.readAll();
    QVERIFY(kept.count('\n') > 1);
    QVERIFY2(kept.endsWith("\r\n"), kept.right(20).constData());
    // Taken after the loss: three frames of two samples must add exactly 6 points, though nothing
    // more fits into the file.
    const int drawn = scope.plotter->samples[0].size();
    for (int i = 0; i < 3; ++i)
        scope.handleParameterScope(channel1Frame({2, 3}));
    // Lets pending events run, so that a second box would be seen.
    QTest::qWait(0);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(scope.plotter->samples[0].size(), drawn + 6);
    QCOMPARE(scope.channelConfigs[0]->dataEdit->text(), QStringLiteral("3"));
    scope.runAction->trigger();

    // The save copies every file and names the one that lost data.
    messages.clear();
    // This target lies outside the full file system, so the copies themselves have room.
    chosen = workDir.filePath(QStringLiteral("saved/full"));
    saveAction(scope)->trigger();
    // Only channel 1 received samples, so only its file can have lost some.
    QCOMPARE(messages, QStringList{"These files are incomplete:\n" + names.first()});
    QCOMPARE(QDir(chosen).entryList(QDir::Files, QDir::Name), names);

    // The next Run forgets it.
    QVERIFY(fileSystem.empty());
    scope.runAction->trigger();
    scope.handleParameterScope(channel1Frame({5}));
    scope.runAction->trigger();
    messages.clear();
    // A new folder, because files of the same name are not copied over.
    chosen = workDir.filePath(QStringLiteral("saved/again"));
    saveAction(scope)->trigger();
    QCOMPARE(messages, QStringList{"Successfully save scope data file!"});
}

// The files are made on a full file system, but not even a header goes into them.
void tst_ScopeFiles::headersThatCannotBeWrittenAreAWriteFailure()
{
    const SmallFileSystem fileSystem;
    if (!fileSystem.mounted)
        QSKIP("mounting a small tmpfs is refused here (needs root)");
    Scope scope;
    scope.scopeFolder = fileSystem.filePath(QStringLiteral("scope"));
    // Made while there is still room, so that only creating the files and writing their headers is
    // left to Run.
    QVERIFY(QDir().mkpath(scope.scopeFolder));
    QVERIFY(fileSystem.fill());
    linkOpen = true;
    scope.runAction->trigger();
    // Four headers fail, but one box tells of it.
    QTRY_COMPARE_WITH_TIMEOUT(messages, QStringList{"Failed to write the scope record files!"}, Bound);
    const QFileInfoList files = QDir(scope.scopeFolder).entryInfoList(QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 4);
    for (const QFileInfo &file : files)
        QCOMPARE(file.size(), 0);
    scope.runAction->trigger();
}

// The test class is declared in this source file, so its moc output has to be included here as
// well.
QTEST_MAIN(tst_ScopeFiles)
#include "tst_scopefiles.moc"
