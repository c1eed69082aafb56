#include "channelconfig.h"
#include "dialogrecorder.h"
#include "linkfixture.h"
#include "parameter_monitor.h"
#include "plotter.h"
#include "quantitycatalogue.h"
#include "resources.h"
#include "scope.h"
#include "scopestream.h"
#include "settings.h"
#include "windownames.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Far above what a capture takes even on a machine with four busy processes per core.
constexpr int Bound = 60000;
// The stream's bursts: one frame every 10 ms, as the drive sends them; no RS-485 rate
// carries them, so on a wire they follow one another with no gap.
constexpr int SamplesAFrame = 80;
constexpr int BurstEveryMs = 10;

// The scope wired to the link the way the main window wires it, over the simulated drive.
struct ScopeDrive : LinkFixture
{
    Scope scope;

    ScopeDrive()
    {
        // Nothing here is about the view's pace: a slower view tick leaves a busy machine's
        // GUI thread to the stream.
        PlotterTimes times;
        times.viewTickMs = 1000;
        scope.plotter->setTimes(times);
        // A stream is taken for lost after twenty silent waits; on a busy machine the drive's
        // thread can be kept from sending for seconds.
        LinkTimes linkTimes = generousLinkTimes();
        linkTimes.usbWaitMs = 1000;
        // The drive's threads stall with the test process, between the slices of a frame too.
        linkTimes.streamFrameGapMs = 3000;
        link.setTimes(linkTimes);
        drive.scopeStream().setEnabled(true);
        QObject::connect(&scope, SIGNAL(writeToSerialPort(QByteArray)), &link, SLOT(writeScopeData(QByteArray)));
        QObject::connect(&scope, SIGNAL(scopeRuning(bool)), &link, SLOT(scopeIsRunning(bool)));
        QObject::connect(&link, SIGNAL(handleParameterScope(QByteArray)), &scope, SLOT(handleParameterScope(QByteArray)));
        QObject::connect(&link, &SerialPort::stopscope, &scope, &Scope::stopRunning);
    }

    int indexOf(const QString &code) const
    {
        for (int i = 0; i < scope.quantityRecords.size(); ++i) {
            if (scope.quantityRecords[i].at(QuantityCode) == code)
                return i;
        }
        return -1;
    }

    // The Monitor wired to the link as the main window wires it; it polls from now on.
    std::unique_ptr<Parameter_Monitor> openMonitor()
    {
        auto monitor = std::make_unique<Parameter_Monitor>(&link);
        QObject::connect(monitor.get(), &Parameter_Monitor::writeToSerialPort, &link, &SerialPort::writeSlot);
        QObject::connect(&link, &SerialPort::handleParameterMonitor, monitor.get(), &Parameter_Monitor::handleParameterMonitor);
        QObject::connect(&link, &SerialPort::handlefault, monitor.get(), &Parameter_Monitor::handleFalutHistory);
        QObject::connect(monitor.get(), &QObject::destroyed, &link,
                         [this] { link.withdrawWindow(QLatin1String(WindowNames::Monitor)); });
        monitor->show();
        return monitor;
    }

    QList<QByteArray> fileLines(int channel) const
    {
        QFile file(scope.channelFiles[channel].fileName());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QList<QByteArray> lines = file.readAll().split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
};

SimulatedScopeStream::Waveform constant(double value)
{
    SimulatedScopeStream::Waveform waveform;
    waveform.kind = SimulatedScopeStream::Waveform::Constant;
    waveform.value = value;
    return waveform;
}

// Each sample is its own number in the stream, from 0: a record tells which samples it holds.
SimulatedScopeStream::Waveform sampleNumbers()
{
    SimulatedScopeStream::Waveform waveform;
    waveform.kind = SimulatedScopeStream::Waveform::Ramp;
    waveform.value = 0;
    waveform.perSample = 1;
    return waveform;
}

// The stream frames a record of sampleNumbers() holds, in order from the stream's first and
// none missing, or -1 when it holds anything else. The record keeps the quantity's scale,
// which its second sample (number 1) shows, and a 16-bit sample's number wraps.
int wholeFramesInOrder(const QList<QByteArray> &values)
{
    if (values.size() % SamplesAFrame != 0 || (!values.isEmpty() && values.first().trimmed().toDouble() != 0))
        return -1;
    const double scale = values.size() > 1 ? values.at(1).trimmed().toDouble() : 1;
    for (int i = 0; i < values.size(); ++i) {
        const qint64 number = std::llround(values.at(i).trimmed().toDouble() / scale);
        if (scale <= 0 || (number - i) % 65536 != 0)
            return -1;
    }
    return values.size() / SamplesAFrame;
}

bool isReadRequest(const QByteArray &frame)
{
    return frame.size() == 8 && quint8(frame.at(1)) == 0x03;
}

bool isScopeFrame(const QByteArray &frame)
{
    return frame.size() > 1 && quint8(frame.at(1)) == 0x14;
}

} // namespace

class tst_ScopeDrive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void liveTracesAndRecordsThroughTheLink_data();
    void liveTracesAndRecordsThroughTheLink();
    void stopConditionCaptureEndsAndLinkStaysOnline();
    void cleanup();

private:
    QTemporaryDir workDir;
    DialogRecorder dialogs;
};

void tst_ScopeDrive::initTestCase()
{
    initResources();
    QDir::setCurrent(workDir.path());
    SettingsFile().setValue(QStringLiteral("Language/Language"), QStringLiteral("en_US"));
}

// A capture through a working link shows no box.
void tst_ScopeDrive::cleanup()
{
    QVERIFY2(dialogs.messages.isEmpty(), qPrintable(dialogs.texts().join(QLatin1Char('\n'))));
}

void tst_ScopeDrive::liveTracesAndRecordsThroughTheLink_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<bool>("monitorPolls");
    QTest::newRow("USB") << int(SerialPort::UsbRate) << false;
    for (const int baud : {9600, 19200, 57600, 115200}) {
        QTest::addRow("%d, the Scope alone", baud) << baud << false;
        QTest::addRow("%d, the Monitor polling", baud) << baud << true;
    }
}

// The record holds whole stream frames from the stream's first, in order and none twice.
// On RS-485, where the stream fills the line, the drive's own record judges the rest: no
// request met a stream frame (the scope's own frames may: a configuration written again
// before the stream showed, the stop where a frame ends and the next begins), the Monitor
// goes on once the stream has ended, and the record holds every frame the drive had
// written whole when it handled the stop frame.
void tst_ScopeDrive::liveTracesAndRecordsThroughTheLink()
{
    QFETCH(int, baud);
    QFETCH(bool, monitorPolls);
    const bool rs485 = baud != SerialPort::UsbRate;
    ScopeDrive fixture;
    Scope &scope = fixture.scope;
    fixture.drive.scopeStream().setBurst(SamplesAFrame, BurstEveryMs);
    fixture.drive.scopeStream().setWaveform(0, constant(-321));
    fixture.drive.scopeStream().setWaveform(fixture.indexOf("Pn-F07"), constant(100000));
    fixture.drive.scopeStream().setWaveform(2, sampleNumbers());
    scope.channelConfigs[1]->quantityCombo->setCurrentIndex(fixture.indexOf("Pn-F07"));
    QVERIFY(!scope.channelConfigs[3]->channelCheckBox->isChecked());

    fixture.start(baud);
    QTRY_VERIFY_WITH_TIMEOUT(linkOpen, Bound);
    std::unique_ptr<Parameter_Monitor> monitor;
    if (monitorPolls) {
        monitor = fixture.openMonitor();
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(fixture.drive.requests().cbegin(), fixture.drive.requests().cend(), isReadRequest), Bound);
    }
    scope.runAction->trigger();

    std::array<ScopeChannelSetting, 4> channels{{{0x10, 0}, {0x20, quint8(fixture.indexOf("Pn-F07"))}, {0x10, 2}, {0, 0}}};
    // The link writes the configuration again on each pass until the stream answers it.
    QTRY_VERIFY_WITH_TIMEOUT(fixture.drive.countOf(scopeConfigFrame(channels)) >= 1, Bound);
    QTRY_COMPARE_WITH_TIMEOUT(scope.channelConfigs[0]->dataEdit->text(), QStringLiteral("-321"), Bound);
    QTRY_COMPARE_WITH_TIMEOUT(scope.channelConfigs[1]->dataEdit->text(), QStringLiteral("100000"), Bound);
    QCOMPARE(scope.channelConfigs[3]->dataEdit->text(), QStringLiteral("0"));
    // The trace drops the first batch after a clear; later ones arrive.
    QTRY_VERIFY_WITH_TIMEOUT(!scope.plotter->samples[0].isEmpty(), Bound);
    QCOMPARE(scope.plotter->samples[0].last().y(), -321.0);

    QSignalSpy frames(&scope, &Scope::writeToSerialPort);
    const int wholeAtStop = fixture.drive.streamFramesWritten();
    const qint64 stopUs = steadyNowUs();
    scope.runAction->trigger();
    QCOMPARE(frames.size(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(!fixture.drive.scopeStream().isStreaming(), Bound);
    QVERIFY(fixture.drive.countOf(scopeStopFrame()) >= 1);

    const QList<QByteArray> ch1 = fixture.fileLines(0);
    QVERIFY(ch1.size() > 80);
    QCOMPARE(ch1.first(), QByteArray("Pn-F00Motor speed\r"));
    for (int i = 1; i < ch1.size(); ++i)
        QCOMPARE(ch1[i], QByteArray("-321\r"));
    const QList<QByteArray> ch2 = fixture.fileLines(1);
    QVERIFY(ch2.size() > 80);
    QCOMPARE(ch2.last(), QByteArray("100000\r"));
    QCOMPARE(fixture.fileLines(3).size(), 1);
    QCOMPARE(QDir(scope.scopeFolder).entryList(QDir::Files).size(), 4);
    QVERIFY(linkOpen);
    QVERIFY(!fixture.onlineReports.contains(false));

    // The third channel's record: whole stream frames from the first, in order.
    const QList<QByteArray> ch3 = fixture.fileLines(2);
    QVERIFY(!ch3.isEmpty());
    const int recorded = wholeFramesInOrder(ch3.mid(1));
    QVERIFY2(recorded >= 1, ch3.mid(1, 3).join(' ').constData());
    QCOMPARE(ch1.size(), ch3.size());
    QCOMPARE(ch2.size(), ch3.size());
    if (!rs485)
        return;
    QTRY_VERIFY_WITH_TIMEOUT(fixture.drive.streamFramesBeforeStop() >= 0, Bound);
    const int beforeStop = fixture.drive.streamFramesBeforeStop();
    QVERIFY(recorded <= fixture.drive.streamFramesWritten());
    const int stopRead = fixture.drive.requests().indexOf(scopeStopFrame());
    if (monitorPolls) {
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(fixture.drive.requests().cbegin() + stopRead, fixture.drive.requests().cend(), isReadRequest),
                                 Bound);
        QVERIFY(!fixture.onlineReports.contains(false));
    }
    QStringList met;
    QStringList scopeFramesMet;
    for (const SimulatedDrive::RequestInFrame &inFrame : fixture.drive.requestsBegunInStreamFrames()) {
        const QString what = QStringLiteral("%1 in frame %2").arg(QString::fromLatin1(inFrame.request.toHex())).arg(inFrame.frame);
        (isScopeFrame(inFrame.request) ? scopeFramesMet : met).append(what);
    }
    qInfo("stream frames whole at Stop %d, when the drive handled the stop frame %d (read %.1f ms after Stop), recorded %d; "
          "the scope's frames that met a stream frame: %s",
          wholeAtStop, beforeStop, (fixture.drive.requestTimesUs().value(stopRead) - stopUs) / 1000.0, recorded,
          scopeFramesMet.isEmpty() ? "none" : qPrintable(scopeFramesMet.join(QStringLiteral(", "))));
    QVERIFY2(met.isEmpty(), qPrintable(met.join(QStringLiteral("; "))));
    // Every frame the drive had written whole when Stop was clicked is in the record; the
    // last may still have been on its way. Stop ends the record at once: what the drive
    // writes until the stop frame reaches it is not recorded.
    QVERIFY2(recorded >= wholeAtStop - 1, qPrintable(QStringLiteral("%1 of the %2 frames written whole before Stop are not recorded")
                                                         .arg(wholeAtStop - recorded)
                                                         .arg(wholeAtStop)));
    QVERIFY(beforeStop >= wholeAtStop);
}

void tst_ScopeDrive::stopConditionCaptureEndsAndLinkStaysOnline()
{
    ScopeDrive fixture;
    Scope &scope = fixture.scope;
    SimulatedScopeStream::Waveform step;
    step.kind = SimulatedScopeStream::Waveform::Step;
    step.value = 200;
    step.stepAtMs = 100;
    step.stepValue = 50;
    fixture.drive.scopeStream().setWaveform(0, step);
    scope.stopConditionCheck->click();
    scope.conditionButtons[6]->click(); // "<="
    scope.stopValueEdit->setText(QStringLiteral("100"));
    scope.durationEdit->setText(QStringLiteral("150"));
    QSignalSpy drawn(&scope, &Scope::sendPlotterDataSignal);
    QSignalSpy running(&scope, &Scope::scopeRuning);

    fixture.start();
    QTRY_VERIFY_WITH_TIMEOUT(linkOpen, Bound);
    scope.runAction->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(scope.runAction->text(), QStringLiteral("Run"), Bound);
    QCOMPARE(running.last().at(0).toBool(), false);
    QVERIFY(!scopeRunning);
    QTRY_VERIFY_WITH_TIMEOUT(!fixture.drive.scopeStream().isStreaming(), Bound);

    QVERIFY(!drawn.isEmpty());
    const QVector<double> firstDrawn = drawn.first().at(0).value<QVector<double>>();
    QVERIFY(std::any_of(firstDrawn.begin(), firstDrawn.end(), [](double v) { return v <= 100; }));
    const QList<QByteArray> recorded = fixture.fileLines(0);
    QVERIFY(recorded.contains("200\r"));
    QVERIFY(recorded.contains("50\r"));
    QVERIFY(linkOpen);
    QVERIFY(!fixture.onlineReports.contains(false));
    scope.runAction->trigger();
    QCOMPARE(scope.runAction->text(), QStringLiteral("Stop"));
    scope.runAction->trigger();
}

QTEST_MAIN(tst_ScopeDrive)
#include "tst_scopedrive.moc"
