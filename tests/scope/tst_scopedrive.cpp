#include "channelconfig.h"
#include "dialogrecorder.h"
#include "linkfixture.h"
#include "plotter.h"
#include "quantitycatalogue.h"
#include "resources.h"
#include "scope.h"
#include "scopestream.h"
#include "settings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Far above what a capture takes even on a machine with four busy processes per core.
constexpr int Bound = 60000;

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

} // namespace

class tst_ScopeDrive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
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

void tst_ScopeDrive::liveTracesAndRecordsThroughTheLink()
{
    ScopeDrive fixture;
    Scope &scope = fixture.scope;
    fixture.drive.scopeStream().setWaveform(0, constant(-321));
    fixture.drive.scopeStream().setWaveform(fixture.indexOf("Pn-F07"), constant(100000));
    scope.channelConfigs[1]->quantityCombo->setCurrentIndex(fixture.indexOf("Pn-F07"));
    QVERIFY(!scope.channelConfigs[3]->channelCheckBox->isChecked());

    fixture.start();
    QTRY_VERIFY_WITH_TIMEOUT(linkOpen, Bound);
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
