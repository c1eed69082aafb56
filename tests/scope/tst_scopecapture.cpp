/*
 * Runs captures on a real Scope without a drive: the link is a set of global flags, samples are
 * fed in as frames, and outgoing traffic is observed through writeToSerialPort. The tests follow a
 * capture from Run to its end by the Stop action, the link, a stop condition or closing the
 * window, and check record files, plotted curves, notes and signal order. Tests that watch only
 * the ending connect after Run, so the starting signals stay out of their lists. Message boxes go
 * to a recorder that init creates and cleanup inspects.
 */
#include "filecontent.h"
#include "channelconfig.h"
#include "dialogrecorder.h"
#include "linkflags.h"
#include "plotter.h"
#include "quantitycatalogue.h"
#include "resources.h"
#include "scope.h"
#include "settings.h"
#include "streamframes.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

namespace {

// Record files are named after the start time to the minute, here "2024-03-05 14.07", so a fixed
// clock makes the names predictable.
const QDateTime FixedTime(QDate(2024, 3, 5), QTime(14, 7, 31));

// Sorted by name, so files of the same minute come in channel order and the first one is CH1.
QStringList recordFiles(const Scope &scope)
{
    return QDir(scope.scopeFolder).entryList(QDir::Files, QDir::Name);
}

} // namespace

class tst_ScopeCapture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void stopCondition_data();
    void stopCondition();
    void runRecreatesFilesThenConfiguresThenReports();
    void stopSendsEmptyFrameReportThenStopFrame_data();
    void stopSendsEmptyFrameReportThenStopFrame();
    void switchingChannelWhileRunningKeepsOpenFiles();
    void linkStopsOnlyARunningCapture();
    void linkEndingTheCaptureIsItsStopAndSaysWhy_data();
    void linkEndingTheCaptureIsItsStopAndSaysWhy();
    void lateMotionStopIsShownUntilItReachesTheDrive();
    void runWithoutLinkKeepsTheRecording();
    void stopConditionCaptureDrawsFromTheHit();
    void stoppedCaptureIsDrawnToItsLastSample_data();
    void stoppedCaptureIsDrawnToItsLastSample();
    void reenabledConditionIsTheOneShown();
    void unwritableFolderIsToldOncePerRun();
    void closing_data();
    void closing();

private:
    QTemporaryDir workDir;
    // Optional so that init can make a fresh recorder for every test and cleanup can remove it at
    // a fixed moment.
    std::optional<DialogRecorder> dialogs;
    QStringList messages;
};

void tst_ScopeCapture::initTestCase()
{
    initResources();
    QDir::setCurrent(workDir.path());
}

void tst_ScopeCapture::init()
{
    QFile::remove(QLatin1String(SettingsFileName));
    SettingsFile().setValue(QStringLiteral("Language/Language"), QStringLiteral("en_US"));
    // The link flags are globals shared by all tests, so both are put back before each one.
    linkOpen = true;
    linkFailed = false;
    messages.clear();
    dialogs.emplace();
    // Answers each box with OK at once and keeps its text; a real modal box would wait for a user.
    dialogs->onMessage = [this](const DialogRecorder::Message &message) {
        messages.append(message.text);
        return QMessageBox::Ok;
    };
}

void tst_ScopeCapture::cleanup()
{
    // The list is copied because reset destroys its owner. Reset and link flag come before the
    // checks, since a failing QVERIFY leaves cleanup immediately.
    const QList<DialogRecorder::Message> shown = dialogs->messages;
    dialogs.reset();
    linkOpen = false;
    // The capture's boxes are plain ones without a parent, title or icon.
    for (const DialogRecorder::Message &message : shown) {
        QVERIFY(!message.parent);
        QVERIFY(message.title.isEmpty());
        QCOMPARE(message.icon, QMessageBox::NoIcon);
        QCOMPARE(message.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
}

void tst_ScopeCapture::stopCondition_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<double>("level");
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<bool>("met");

    QTest::newRow(">= met") << ">=" << 5.0 << QVector<double>{1, 5} << true;
    QTest::newRow(">= not met") << ">=" << 5.0 << QVector<double>{1, 4.9} << false;
    QTest::newRow("<= met") << "<=" << 100.0 << QVector<double>{200, 100} << true;
    QTest::newRow("<= not met") << "<=" << 100.0 << QVector<double>{200, 101} << false;
    QTest::newRow("= exact") << "=" << 0.5 << QVector<double>{0.5} << true;
    // In doubles 3 * 0.1 is 0.30000000000000004, not 0.3, so "=" must be an exact comparison
    // without tolerance.
    QTest::newRow("= scaled is not the text's double") << "=" << 0.3 << QVector<double>{3 * 0.1} << false;
    QTest::newRow("no values") << ">=" << 0.0 << QVector<double>{} << false;
    // An operation other than the three offered is never met, even though 5 is greater than 0.
    QTest::newRow("other operation") << ">" << 0.0 << QVector<double>{5} << false;
}

void tst_ScopeCapture::stopCondition()
{
    QFETCH(QString, operation);
    QFETCH(double, level);
    QFETCH(QVector<double>, values);
    QFETCH(bool, met);
    QCOMPARE(Scope::checkStopCondition(operation, level, values), met);
}

void tst_ScopeCapture::runRecreatesFilesThenConfiguresThenReports()
{
    Scope scope;
    scope.setClock([] { return FixedTime; });
    scope.channelConfigs[2]->channelCheckBox->click();
    QStringList order;
    connect(&scope, &Scope::writeToSerialPort, this, [&](const QByteArray &frame) {
        // Each frame is noted with the number of record files present at that moment, which shows
        // that the files are created before the drive is configured.
        order.append(QStringLiteral("frame:%1 files:%2").arg(QString::fromLatin1(frame.toHex())).arg(recordFiles(scope).size()));
    });
    connect(&scope, &Scope::scopeRuning, this, [&](bool running) { order.append(QStringLiteral("running:%1").arg(running)); });

    scope.runAction->trigger();

    // After the first two bytes come two bytes per channel: 1000, 1001, 0000 and 1003. Channel 3
    // is unchecked, so its place holds zeros, but it still gets a file.
    QCOMPARE(order, QStringList({"frame:01141000100100001003ad5f files:4", "running:1"}));
    QCOMPARE(recordFiles(scope), QStringList({"2024-03-05 14.07_CH1.txt", "2024-03-05 14.07_CH2.txt",
                                              "2024-03-05 14.07_CH3.txt", "2024-03-05 14.07_CH4.txt"}));
    for (int c = 0; c < 4; ++c) {
        const QStringList record = scope.quantityRecords[c];
        // The header, code and name joined, is read from disk while the capture runs, so it must
        // have been written out by then.
        QCOMPARE(fileContent(scope.channelFiles[c].fileName()),
                 (record[QuantityCode] + record[QuantityName]).toLocal8Bit() + "\r\n");
    }
    QCOMPARE(scope.runAction->text(), QStringLiteral("Stop"));
    QVERIFY(!scope.channelConfigs[0]->channelCheckBox->isEnabled());
    QVERIFY(!scope.scopeStopped);
    // The mode is 1 in a plain capture, 2 in one with a stop condition and 0 when stopped.
    QCOMPARE(scope.captureMode, 1);

    scope.handleParameterScope(channel1Frame({-2, 5, 1234}));
    // The field shows the newest sample of the batch, while the file receives all three, one per
    // line.
    QCOMPARE(scope.channelConfigs[0]->dataEdit->text(), QStringLiteral("1234"));
    QCOMPARE(scope.channelConfigs[2]->dataEdit->text(), QStringLiteral("0"));
    QVERIFY(fileContent(scope.channelFiles[0].fileName()).endsWith("\r\n-2\r\n5\r\n1234\r\n"));
    scope.runAction->trigger();
}

void tst_ScopeCapture::stopSendsEmptyFrameReportThenStopFrame_data()
{
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QStringList>("order");
    // With a working link the last frame has zeros in all four channel places. With a failed link
    // that frame is left out, but the empty frame and the report still come.
    QTest::newRow("link well") << false << QStringList({"frame:", "running:0", "frame:01140000000000000000dec2"});
    QTest::newRow("link failed") << true << QStringList({"frame:", "running:0"});
}

void tst_ScopeCapture::stopSendsEmptyFrameReportThenStopFrame()
{
    QFETCH(bool, failed);
    QFETCH(QStringList, order);
    Scope scope;
    scope.runAction->trigger();
    QStringList seen;
    connect(&scope, &Scope::writeToSerialPort, this, [&](const QByteArray &frame) { seen.append("frame:" + frame.toHex()); });
    connect(&scope, &Scope::scopeRuning, this, [&](bool running) { seen.append(QStringLiteral("running:%1").arg(running)); });
    // The link fails only after the capture has started, so just the stop sees it.
    linkFailed = failed;
    scope.runAction->trigger();
    QCOMPARE(seen, order);
    QCOMPARE(scope.runAction->text(), QStringLiteral("Run"));
    QVERIFY(scope.scopeStopped);
    QVERIFY(!scope.channelFiles[0].isOpen());
    QVERIFY(scope.actions.clearScreen->isEnabled() && scope.channelConfigs[0]->quantityCombo->isEnabled());
}

void tst_ScopeCapture::linkStopsOnlyARunningCapture()
{
    Scope scope;
    QSignalSpy reports(&scope, &Scope::scopeRuning);
    // A stop asked for late, while the scope is stopped, starts nothing.
    scope.stopRunning();
    QCOMPARE(scope.runAction->text(), QStringLiteral("Run"));
    QVERIFY(reports.isEmpty());

    scope.runAction->trigger();
    scope.stopRunning();
    QCOMPARE(scope.runAction->text(), QStringLiteral("Run"));
    // One report is from Run and one from the stop, so the ignored first stop added none.
    QCOMPARE(reports.size(), 2);
    QCOMPARE(reports.last().first().toBool(), false);
}

void tst_ScopeCapture::linkEndingTheCaptureIsItsStopAndSaysWhy_data()
{
    QTest::addColumn<bool>("forMotionStop");
    QTest::addColumn<bool>("running");
    QTest::newRow("the link's stop") << false << true;
    QTest::newRow("ended for a motion stop") << true << true;
    // Here the user has already pressed Stop when the link's ending arrives, so it must neither
    // send anything nor show the note.
    QTest::newRow("ended for a motion stop after Stop") << true << false;
}

// The capture ends as the link's stop ends it, with what it recorded, and says why without
// a box; the next Run takes the reason away.
void tst_ScopeCapture::linkEndingTheCaptureIsItsStopAndSaysWhy()
{
    QFETCH(bool, forMotionStop);
    QFETCH(bool, running);
    Scope scope;
    scope.setClock([] { return FixedTime; });
    scope.runAction->trigger();
    scope.handleParameterScope(channel1Frame({11, 12}));
    if (!running)
        scope.runAction->trigger();
    const QString channel1 = scope.channelFiles[0].fileName();
    QStringList seen;
    connect(&scope, &Scope::writeToSerialPort, this, [&](const QByteArray &frame) { seen.append("frame:" + frame.toHex()); });
    connect(&scope, &Scope::scopeRuning, this, [&](bool on) { seen.append(QStringLiteral("running:%1").arg(on)); });

    forMotionStop ? scope.linkEndedCapture() : scope.stopRunning();
    QCOMPARE(seen, running ? QStringList({"frame:", "running:0", "frame:01140000000000000000dec2"}) : QStringList());
    QCOMPARE(scope.runAction->text(), QStringLiteral("Run"));
    QVERIFY(scope.scopeStopped);
    QCOMPARE(fileContent(channel1), QByteArray("Pn-F00Motor speed\r\n11\r\n12\r\n"));
    // isHidden is used because the window is never shown: isVisible would be false for every
    // child, whatever the scope had set.
    QCOMPARE(!scope.captureEndedNote->isHidden(), forMotionStop && running);
    QCOMPARE(scope.captureEndedNote->text(),
             QStringLiteral("The capture was stopped so that a command stopping the motor could reach the drive: the "
                            "capture fills the RS-485 line."));
    QVERIFY(messages.isEmpty());

    scope.runAction->trigger();
    QCOMPARE(scope.runAction->text(), QStringLiteral("Stop"));
    QVERIFY(!scope.scopeStopped);
    // The note belongs to the capture that was ended, so a new Run hides it.
    QVERIFY(scope.captureEndedNote->isHidden());
    scope.runAction->trigger();
}

// The note neither stops nor starts a capture.
void tst_ScopeCapture::lateMotionStopIsShownUntilItReachesTheDrive()
{
    Scope scope;
    scope.runAction->trigger();
    // The spy starts after Run, so any frame it sees would have been caused by the notes.
    QSignalSpy frames(&scope, &Scope::writeToSerialPort);
    // The note names the line in use.
    const QString lines[] = {QStringLiteral("the drive does not answer over USB."),
                             QStringLiteral("the capture's stream holds the RS-485 line.")};
    for (const bool rs485 : {false, true}) {
        linkOnRs485 = rs485;
        QVERIFY(scope.motionStopNote->isHidden());
        scope.motionStopLate();
        QVERIFY(!scope.motionStopNote->isHidden());
        // The bool serves as the index: false picks the USB text, true the RS-485 one.
        QCOMPARE(scope.motionStopNote->text(),
                 QStringLiteral("A command that stops the motor has not reached the drive yet: ") + lines[rs485]);
        scope.motionStopReached();
        QVERIFY(scope.motionStopNote->isHidden());
    }
    // init resets linkOpen and linkFailed but not this flag, so the test puts it back itself.
    linkOnRs485 = false;
    QVERIFY(frames.isEmpty());
    QVERIFY(!scope.scopeStopped);
    QVERIFY(messages.isEmpty());
    scope.runAction->trigger();
}

void tst_ScopeCapture::switchingChannelWhileRunningKeepsOpenFiles()
{
    Scope scope;
    scope.setClock([] { return FixedTime; });
    scope.runAction->trigger();
    QByteArray twoChannels = QByteArray::fromHex("011400101001000710010008000000000000");
    // Byte 3 carries the frame's length, so it is set from the array, here 18 bytes.
    twoChannels[3] = char(twoChannels.size());
    scope.handleParameterScope(twoChannels);
    const QString file1 = scope.channelFiles[0].fileName();
    const QString file2 = scope.channelFiles[1].fileName();
    const QByteArray recorded2 = fileContent(file2);
    QVERIFY(recorded2.endsWith("\r\n8\r\n"));

    QFile stray(scope.scopeFolder + QStringLiteral("/stray.txt"));
    QVERIFY(stray.open(QIODevice::WriteOnly));
    stray.close();
    // An hour later a newly made name would read 15.07, so the unchanged names below prove that
    // the capture keeps those it started with.
    scope.setClock([] { return FixedTime.addSecs(3600); });
    QSignalSpy frames(&scope, &Scope::writeToSerialPort);
    QCheckBox *box = scope.channelConfigs[1]->channelCheckBox;
    // The boxes are disabled during a plain capture and click() would do nothing, so the state is
    // set and the signal emitted by hand.
    box->setChecked(false);
    emit box->clicked(false);

    QVERIFY(!QFile::exists(stray.fileName()));
    QCOMPARE(scope.channelFiles[0].fileName(), file1);
    QCOMPARE(fileContent(file2), recorded2);
    // Channel 1 starts again with only its header, losing the 7, while channel 2, now switched
    // off, keeps its recorded 8. Foreign files in the folder are removed.
    QCOMPARE(fileContent(file1), QByteArray("Pn-F00Motor speed\r\n"));
    QCOMPARE(recordFiles(scope).size(), 4);
    QCOMPARE(frames.size(), 2);
    QVERIFY(frames[0][0].toByteArray().isEmpty());
    // The new configuration follows the empty frame. Skipping two bytes leaves the four channel
    // places, with zeros for channel 2.
    QCOMPARE(frames[1][0].toByteArray().mid(2, 8).toHex(), QByteArray("1000000010021003"));
    scope.runAction->trigger();
}

void tst_ScopeCapture::stoppedCaptureIsDrawnToItsLastSample_data()
{
    QTest::addColumn<bool>("afterATick");
    QTest::newRow("stopped 50 ms after Run") << false;
    QTest::newRow("stopped between two view ticks") << true;
}

// Whenever Stop comes, the curve handed to the render thread ends with the last sample taken.
void tst_ScopeCapture::stoppedCaptureIsDrawnToItsLastSample()
{
    QFETCH(bool, afterATick);
    Scope scope;
    Plotter *plotter = scope.plotter;
    // With 200 the stop after 50 ms comes before the first view tick; with 20 a tick can draw the
    // first samples.
    plotter->setTimes({afterATick ? 20 : 200});
    scope.runAction->trigger();
    // The trace drops the first batch after Run's clear.
    scope.handleParameterScope(channel1Frame({1}));
    scope.handleParameterScope(channel1Frame({2, 3}));
    if (afterATick) {
        QTRY_COMPARE_WITH_TIMEOUT(plotter->curveMap.value(0).size(), 2, 30000);
        // Once 2 and 3 are drawn, the next tick is moved far away, so 4, 5 and 6 can reach the
        // curve only through Stop.
        plotter->setTimes({30000});
    } else {
        QTest::qWait(50);
    }
    scope.handleParameterScope(channel1Frame({4, 5, 6}));
    scope.runAction->trigger();

    // Of the six samples the first is dropped, which leaves 2 to 6.
    QCOMPARE(plotter->samples[0].size(), 5);
    QCOMPARE(plotter->samples[0].constLast().y(), 6.0);
    const PointSeries drawn = plotter->curveMap.value(0);
    QCOMPARE(drawn.size(), 5);
    QCOMPARE(drawn.constLast(), plotter->samples[0].constLast());
}

void tst_ScopeCapture::runWithoutLinkKeepsTheRecording()
{
    Scope scope;
    scope.runAction->trigger();
    scope.handleParameterScope(channel1Frame({7}));
    scope.runAction->trigger();
    const QStringList before = recordFiles(scope);
    QCOMPARE(before.size(), 4);

    // A refused Run has to be noticed before the old files are cleared, or the last recording
    // would be lost.
    linkOpen = false;
    QSignalSpy running(&scope, &Scope::scopeRuning);
    QSignalSpy frames(&scope, &Scope::writeToSerialPort);
    scope.runAction->trigger();
    QCOMPARE(messages, QStringList({"Fail to connect to the device via USB!"}));
    QCOMPARE(scope.runAction->text(), QStringLiteral("Run"));
    QVERIFY(scope.scopeStopped && scope.captureMode == 0);
    QVERIFY(running.isEmpty() && frames.isEmpty());
    QCOMPARE(recordFiles(scope), before);
    // The sample 7 is still there, so the file was not recreated under the same name.
    QVERIFY(fileContent(scope.scopeFolder + "/" + before.first()).endsWith("\r\n7\r\n"));
}

void tst_ScopeCapture::stopConditionCaptureDrawsFromTheHit()
{
    Scope scope;
    scope.stopConditionCheck->click();
    // Index 6 is an operation button and index 2, used in reenabledConditionIsTheOneShown, a
    // channel button. Without a choice the condition is CH1 with ">=".
    scope.conditionButtons[6]->click(); // "<="
    scope.stopValueEdit->setText(QStringLiteral("100"));
    scope.durationEdit->setText(QStringLiteral("30"));
    QSignalSpy drawn(&scope, &Scope::sendPlotterDataSignal);
    QSignalSpy running(&scope, &Scope::scopeRuning);
    scope.runAction->trigger();
    QCOMPARE(scope.captureMode, 2);
    QVERIFY(!scope.channelConfigs[1]->channelCheckBox->isChecked());
    QVERIFY(scope.channelConfigs[0]->channelCheckBox->isEnabled());

    scope.handleParameterScope(channel1Frame({200, 150}));
    // 200 and 150 are above 100, so this batch goes to the file but not to the plot.
    QVERIFY(drawn.isEmpty());
    // 90 is the first value at or below 100. It starts the timer, and from here to the timer's end
    // batches are drawn whatever their values, as the 300 below shows.
    scope.handleParameterScope(channel1Frame({120, 90}));
    QCOMPARE(drawn.size(), 1);
    QVERIFY(scope.stopTimer->isActive());
    scope.handleParameterScope(channel1Frame({300}));
    QCOMPARE(drawn.size(), 2);
    QCOMPARE(scope.channelConfigs[0]->dataEdit->text(), QStringLiteral("300"));

    QSignalSpy frames(&scope, &Scope::writeToSerialPort);
    QTRY_COMPARE_WITH_TIMEOUT(scope.runAction->text(), QStringLiteral("Run"), 30000);
    QCOMPARE(running.last().at(0).toBool(), false);
    // When the timer ends the capture, only the closing frame is sent, without the empty frame
    // that comes first when Stop is pressed.
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames[0][0].toByteArray().toHex(), QByteArray("01140000000000000000dec2"));
    // The file also holds the samples from before the hit, although they were never drawn.
    QVERIFY(fileContent(scope.channelFiles[0].fileName()).endsWith("\r\n200\r\n150\r\n120\r\n90\r\n300\r\n"));

    // Blocks after the end are recorded and draw only when they meet the condition.
    scope.handleParameterScope(channel1Frame({400}));
    QCOMPARE(drawn.size(), 2);
    // The action then starts a new capture.
    scope.runAction->trigger();
    QCOMPARE(scope.runAction->text(), QStringLiteral("Stop"));
    QCOMPARE(running.last().at(0).toBool(), true);
    scope.runAction->trigger();
    QCOMPARE(scope.captureMode, 0);
}

void tst_ScopeCapture::reenabledConditionIsTheOneShown()
{
    Scope scope;
    scope.stopConditionCheck->click();
    QCOMPARE(scope.stopCondition, (QMap<QString, QString>{{"CH1", ">="}}));
    scope.conditionButtons[2]->click();
    scope.conditionButtons[6]->click();
    scope.stopConditionCheck->click();
    QVERIFY(!scope.conditionButtons[2]->isEnabled());
    scope.stopConditionCheck->click();
    // Switching the condition back on must rebuild it from the buttons still pressed, CH3 and
    // "<=", not from the defaults.
    QCOMPARE(scope.stopCondition, (QMap<QString, QString>{{"CH3", "<="}}));
}

void tst_ScopeCapture::unwritableFolderIsToldOncePerRun()
{
    Scope scope;
    // A plain file stands where a folder is needed, so creating "not-a-folder/scope" fails
    // whatever rights the user has.
    QFile blocker(workDir.filePath("not-a-folder"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    scope.scopeFolder = blocker.fileName() + QStringLiteral("/scope");
    QSignalSpy running(&scope, &Scope::scopeRuning);
    scope.runAction->trigger();
    QCOMPARE(running.size(), 1);
    // The capture starts all the same, and the box may appear only once the event loop runs, hence
    // the wait.
    QTRY_COMPARE_WITH_TIMEOUT(messages, QStringList({"Failed to create the scope record files!"}), 30000);
    scope.handleParameterScope(channel1Frame({1}));
    // Enabled by hand so that the trigger takes effect. A new batch and Clear Screen are two more
    // chances for the message, which must not come again in this run.
    scope.actions.clearScreen->setEnabled(true);
    scope.actions.clearScreen->trigger();
    // Lets the event loop deliver a box that was queued, so that a second message would be
    // counted.
    QTest::qWait(0);
    QCOMPARE(messages.size(), 1);
    scope.runAction->trigger();
}

void tst_ScopeCapture::closing_data()
{
    QTest::addColumn<bool>("capturing");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QStringList>("sent");
    // Even an idle window reports that it is not running when it closes; the closing frame is sent
    // only if a capture was on.
    QTest::newRow("idle") << false << false << QStringList({"running:0"});
    QTest::newRow("capturing, ranges kept") << true << true
                                            << QStringList({"running:0", "frame:01140000000000000000dec2"});
}

void tst_ScopeCapture::closing()
{
    QFETCH(bool, capturing);
    QFETCH(bool, keep);
    QFETCH(QStringList, sent);
    // Allocated with new because WA_DeleteOnClose makes the window delete itself, which would be
    // wrong for a local object.
    auto *scope = new Scope;
    scope->setAttribute(Qt::WA_DeleteOnClose);
    if (capturing)
        scope->runAction->trigger();
    scope->keepMaxMinCheck->setChecked(keep);
    QStringList seen;
    connect(scope, &Scope::writeToSerialPort, this, [&](const QByteArray &frame) { seen.append("frame:" + frame.toHex()); });
    connect(scope, &Scope::scopeRuning, this, [&](bool running) { seen.append(QStringLiteral("running:%1").arg(running)); });
    scope->show();
    QVERIFY(scope->close());
    QCOMPARE(seen, sent);
    SettingsFile settings;
    // The choice itself is always stored, but the axis limits only when they are to be kept. Qt
    // deletes a closed window later, from the event loop, so these values were written by the
    // closing itself.
    QCOMPARE(settings.value("NeedSetYaxis/NeedSetYaxis").toBool(), keep);
    QCOMPARE(settings.contains("NeedSetYaxis/Channel1Max"), keep);
}

QTEST_MAIN(tst_ScopeCapture)
#include "tst_scopecapture.moc"
