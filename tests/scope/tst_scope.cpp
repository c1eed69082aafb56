/*
 * Drives a real Scope window through its own widgets and checks what reaches the plotter, the
 * settings and the serial signal. It covers colours, tool bar, fine tuning, the limit of four
 * words shared by four channels, the record folder, and window size and state. Each test builds
 * its own Scope after init has replaced the settings file, so state passes between two windows
 * only where a test opens a second one. Dialogs are answered by a DialogRecorder instead of a
 * user.
 */
#include "channelconfig.h"
#include "channelrowstates.h"
#include "dialogrecorder.h"
#include "plotter.h"
#include "quantitycatalogue.h"
#include "resources.h"
#include "scope.h"
#include "settings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

namespace {

// Returns the position of the first record with this code, or -1. The position also serves as the
// index in a row's quantity combo, which lists the records in the same order.
int indexOfCode(const Scope &scope, const QString &code)
{
    for (int i = 0; i < scope.quantityRecords.size(); ++i) {
        if (scope.quantityRecords[i].at(QuantityCode) == code)
            return i;
    }
    return -1;
}

// Gives one token per channel: its number, then n or w for a checked row with a one-word or
// two-word quantity, - or W for an unchecked one. The token does not tell whether the row is
// enabled.
QString rowStates(const Scope &scope)
{
    return rowStates(scope.channelConfigs);
}

} // namespace

class tst_Scope : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void defaultColoursWithoutSettings();
    void chosenColoursAreKeptForTheNextOpening();
    void toolBarOrderAndEnabling();
    void fineTuningSwitch();
    void measurementTogglesReachTheTrace();
    void viewControlsReachTheTrace();
    void channelRowsStartOnTheFirstFourQuantities();
    void channelBudget_data();
    void channelBudget();
    void overBudgetSetIsBroughtBackToFourWords();
    void recordFolderIsKeptOnOpening();
    void resizeRule();
    void windowStateReport();

private:
    // Becomes the current directory, so relative paths used by the tests end up here.
    // QTemporaryDir deletes it with the test object.
    QTemporaryDir workDir;
};

void tst_Scope::initTestCase()
{
    initResources();
    QVERIFY(workDir.isValid());
    QDir::setCurrent(workDir.path());
}

void tst_Scope::init()
{
    // Without this, a colour saved by one test would show up as a default in the next. The
    // language is then fixed because the tests compare English texts.
    QFile::remove(QLatin1String(SettingsFileName));
    SettingsFile().setValue(QStringLiteral("Language/Language"), QStringLiteral("en_US"));
}

void tst_Scope::cleanup()
{
}

void tst_Scope::defaultColoursWithoutSettings()
{
    Scope scope;
    // Strings are compared with their exact letter case, while the QColor comparison below sees
    // only the parsed colour.
    QCOMPARE(QStringList({scope.color1, scope.color2, scope.color3, scope.color4}),
             QStringList({"#FF0000", "#55ff7f", "#ffaaff", "#FF00FF"}));
    QCOMPARE(scope.plotter->curveColors,
             QVector<QColor>({QColor("#FF0000"), QColor("#55ff7f"), QColor("#ffaaff"), QColor("#FF00FF")}));
    QCOMPARE(scope.plotter->backgroundColor, QColor(Qt::white));
    QCOMPARE(scope.channelConfigs[1]->colorButton->styleSheet(), QStringLiteral("background-color:#55ff7f"));
}

void tst_Scope::chosenColoursAreKeptForTheNextOpening()
{
    {
        // The recorder is declared before the scope so that it outlives it: locals are destroyed
        // in reverse order. The block closes the first window before the settings are read.
        DialogRecorder dialogs;
        Scope scope;
        // The row whose button asked gets the colour; the others keep theirs.
        dialogs.color = Qt::blue;
        scope.channelConfigs[1]->colorButton->click();
        QCOMPARE(dialogs.colorRequests.size(), 1);
        QCOMPARE(dialogs.colorRequests[0].parent, &scope);
        // The dialog opens on white, not on the row's present colour #55ff7f.
        QCOMPARE(dialogs.colorRequests[0].initial, QColor(Qt::white));
        QVERIFY(dialogs.colorRequests[0].title.isEmpty());
        // The style sheet carries the colour with its alpha, #ff0000ff, whereas the setting
        // checked below holds the same blue as #0000ff.
        QCOMPARE(scope.channelConfigs[1]->colorButton->styleSheet(), QStringLiteral("background-color:#ff0000ff"));
        QCOMPARE(scope.channelConfigs[0]->colorButton->styleSheet(), QStringLiteral("background-color:#FF0000"));
        QCOMPARE(scope.plotter->curveColors[1], QColor(Qt::blue));

        // An invalid QColor is what a cancelled colour dialog returns, so row 3 has to keep its
        // colour.
        dialogs.color = QColor();
        scope.channelConfigs[2]->colorButton->click();
        QCOMPARE(scope.channelConfigs[2]->colorButton->styleSheet(), QStringLiteral("background-color:#ffaaff"));

        dialogs.color = Qt::black;
        // Index 3 is the background colour action. Two row requests came before it, which makes
        // this the third.
        scope.toolBar->actions()[3]->trigger();
        QCOMPARE(dialogs.colorRequests.size(), 3);
        QCOMPARE(dialogs.colorRequests[2].parent, &scope);
        QCOMPARE(dialogs.colorRequests[2].initial, QColor(Qt::white));
        QCOMPARE(scope.plotter->backgroundColor, QColor(Qt::black));

        dialogs.color = QColor();
        scope.toolBar->actions()[3]->trigger();
        QCOMPARE(scope.plotter->backgroundColor, QColor(Qt::black));
        QVERIFY(dialogs.messages.isEmpty());
    }
    SettingsFile settings;
    QCOMPARE(settings.value("ScopeColor/color2").toString(), QStringLiteral("#0000ff"));
    QCOMPARE(settings.value("ScopeColor/backgroudColor").toString(), QStringLiteral("#ff000000"));
    // Only a colour that was really chosen is written; row 1 was never asked about and leaves no
    // key.
    QVERIFY(!settings.contains("ScopeColor/color1"));

    Scope reopened;
    QCOMPARE(reopened.color2, QStringLiteral("#0000ff"));
    QCOMPARE(reopened.plotter->curveColors[1], QColor(Qt::blue));
    QCOMPARE(reopened.plotter->backgroundColor, QColor(Qt::black));
}

void tst_Scope::toolBarOrderAndEnabling()
{
    Scope scope;
    QStringList texts;
    QStringList enabled;
    for (QAction *action : scope.toolBar->actions()) {
        texts.append(action->isSeparator() ? QStringLiteral("|") : action->text());
        if (!action->isSeparator() && action->isEnabled())
            enabled.append(action->text());
        QVERIFY(!action->isCheckable());
    }
    // The order matters beyond looks: the colour test triggers an action by its index in this
    // list, so an entry inserted before index 3 would shift it.
    QCOMPARE(texts, QStringList({"Open a SCP File", "Save as a SCP File", "Print Screen", "Change Backgrond Color",
                                 "Zoom in", "Zoom Out", "Show all data in screen",
                                 "Show all data in screen, and adjust max/min value automatically", "Shift Left",
                                 "Shift Right", "Shift Up", "Shift Down", "X-Axis measurement", "Y-Axis measurement",
                                 "Clear Screen", "FFT", "|", "Run"}));
    // A fresh window has captured nothing yet. Zooming in and out becomes available through the
    // fine tuning switch, which fineTuningSwitch checks.
    QCOMPARE(enabled, QStringList({"Open a SCP File", "Save as a SCP File", "Change Backgrond Color", "Shift Left",
                                   "Shift Right", "Shift Up", "Shift Down", "Run"}));
    QCOMPARE(scope.toolBar->height(), 26);
}

void tst_Scope::fineTuningSwitch()
{
    Scope scope;
    QCOMPARE(scope.fineTuningBoxes.size(), 6);
    for (QCheckBox *box : scope.fineTuningBoxes)
        QVERIFY(!box->isEnabled() && !box->isChecked());

    scope.fineTuning.enable->setChecked(true);
    QVERIFY(scope.actions.zoomIn->isEnabled() && scope.actions.zoomOut->isEnabled());
    // Switching fine tuning on also ticks both axes, but no channel: index 0 is still off below
    // after only index 2 was ticked.
    QVERIFY(scope.fineTuning.timeAxis()->isChecked() && scope.fineTuning.valueAxis()->isChecked());
    scope.fineTuningBoxes[2]->setChecked(true);
    QVERIFY(scope.plotter->tuneChannels[2]);
    QVERIFY(!scope.plotter->tuneChannels[0]);

    scope.fineTuning.enable->setChecked(false);
    QVERIFY(!scope.actions.zoomIn->isEnabled() && !scope.actions.zoomOut->isEnabled());
    for (QCheckBox *box : scope.fineTuningBoxes)
        QVERIFY(!box->isEnabled() && !box->isChecked());
    // Unticking the boxes has to reach the plotter as well, or channel 3 would stay tuned while
    // its box is disabled.
    QVERIFY(!scope.plotter->tuneChannels[2]);
}

void tst_Scope::measurementTogglesReachTheTrace()
{
    Scope scope;
    // The flags are inverted: true means that the measurement is off. X is triggered twice and Y
    // once, so X ends off and Y on, which shows that they do not affect each other.
    QVERIFY(scope.xMeasurementOff && scope.yMeasurementOff);
    scope.actions.xMeasurement->trigger();
    QVERIFY(!scope.xMeasurementOff);
    scope.actions.yMeasurement->trigger();
    scope.actions.xMeasurement->trigger();
    QVERIFY(scope.xMeasurementOff && !scope.yMeasurementOff);
}

void tst_Scope::viewControlsReachTheTrace()
{
    Scope scope;
    QVERIFY(scope.plotter->showGrid);
    QVERIFY(!scope.plotter->individualCoordinates);
    scope.properties.showGrid->click();
    QVERIFY(!scope.plotter->showGrid);
    scope.properties.individualCoordinate->click();
    QVERIFY(scope.plotter->individualCoordinates);
    auto *autoAdjust = scope.findChild<QCheckBox *>();
    // The box is looked up by its text among all check boxes; the first one found only gives the
    // variable its type and a starting value.
    for (QCheckBox *box : scope.findChildren<QCheckBox *>()) {
        if (box->text() == QLatin1String("Auto adjust the scope display"))
            autoAdjust = box;
    }
    autoAdjust->setChecked(true);
    QVERIFY(scope.plotter->autoScale);
    // Auto adjustment and kept ranges must not be on together.
    QVERIFY(!scope.keepMaxMinCheck->isChecked());
}

void tst_Scope::channelRowsStartOnTheFirstFourQuantities()
{
    Scope scope;
    QCOMPARE(scope.channelConfigs.size(), 4);
    QCOMPARE(scope.quantityRecords.size(), 50);
    QCOMPARE(rowStates(scope), QStringLiteral("1n 2n 3n 4n"));
    for (int c = 0; c < 4; ++c) {
        const ChannelConfig *row = scope.channelConfigs[c];
        QCOMPARE(row->objectName(), QStringLiteral("CH%1").arg(c + 1));
        // Row and combo share the names CH1 to CH4, so a lookup by object name needs the type as
        // well.
        QCOMPARE(row->quantityCombo->objectName(), QStringLiteral("CH%1").arg(c + 1));
        QCOMPARE(row->quantityCombo->currentIndex(), c);
        // An entry maps the channel index to its quantity code, for example 2 to Pn-F02. Unchecked
        // channels have no entry, so list position and channel index agree only while all four are
        // checked.
        QCOMPARE(scope.channelMap[c], (QMap<int, QString>{{c, QStringLiteral("Pn-F0%1").arg(c)}}));
        QVERIFY(row->isEnabled() && row->channelCheckBox->isEnabled());
    }
    QCOMPARE(scope.channelConfigs[0]->quantityCombo->itemText(0), QStringLiteral("Motor speed[1RPM]"));
    const int diStatus = scope.channelConfigs[0]->quantityCombo->findText(QStringLiteral("DI status"));
    QVERIFY(diStatus >= 0);
    // A quantity without a unit is listed by its bare name, without the brackets seen in "Motor
    // speed[1RPM]".
    QVERIFY(scope.quantityRecords[diStatus].at(QuantityUnit).isEmpty());
    QCOMPARE(scope.doubleCodes.size(), 21);
}

void tst_Scope::channelBudget_data()
{
    QTest::addColumn<QStringList>("steps"); // "q<channel>=<code>" or "c<channel>" (click its box)
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QList<bool>>("enabled");

    // A 32-bit quantity takes two words: 2+1+1+1 is five, one over the limit, so the last channel
    // is dropped and its row disabled.
    QTest::newRow("32-bit on channel 1 drops 4") << QStringList{"q1=Pn-F15"} << "1w 2n 3n 4-"
                                                  << QList<bool>{true, true, true, false};
    // The channel just changed is kept, so the drop falls on the last of the others, channel 3.
    QTest::newRow("32-bit on channel 4 drops 3") << QStringList{"q4=Pn-F15"} << "1n 2n 3- 4w"
                                                  << QList<bool>{true, true, false, true};
    QTest::newRow("channels 1 and 2 32-bit") << QStringList{"q1=Pn-F15", "q2=Pn-F07"} << "1w 2w 3- 4-"
                                             << QList<bool>{true, true, false, false};
    // Channel 4 first drops 3 (1+1+1+2 is five), then channel 1 drops 2 (2+1+2 is five), leaving
    // four words.
    QTest::newRow("channels 1 and 4 32-bit") << QStringList{"q4=Pn-F07", "q1=Pn-F15"} << "1w 2- 3- 4w"
                                             << QList<bool>{true, false, false, true};
    // An unchecked channel costs nothing: 1+1+1 is three. Its row stays enabled although ticking
    // it would need five.
    QTest::newRow("unchecked channel only retyped") << QStringList{"c4", "q4=Pn-F15"} << "1n 2n 3n 4W"
                                                    << QList<bool>{true, true, true, true};
    // Before the last click channels 1 and 2 use 1+2 words. Ticking 3 makes five, so channel 1
    // goes and 2+2 remains.
    QTest::newRow("checking a third channel")
        << QStringList{"c3", "c4", "q2=Pn-F15", "q3=Pn-F07", "c3"} << "1- 2w 3w 4-"
        << QList<bool>{false, true, true, false};
}

void tst_Scope::channelBudget()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, rows);
    QFETCH(QList<bool>, enabled);

    Scope scope;
    for (const QString &step : steps) {
        ChannelConfig *row = scope.channelConfigs[step.mid(1, 1).toInt() - 1];
        if (step.startsWith(QLatin1Char('q'))) {
            // The code starts after the three characters "q1=", and the single digit at index 1 is
            // the channel, counted from 1.
            const int index = indexOfCode(scope, step.mid(3));
            QVERIFY(index >= 0);
            row->quantityCombo->setCurrentIndex(index);
        } else {
            // click() does nothing on a disabled widget, so a row wrongly disabled is caught here
            // rather than as a puzzling mismatch later.
            QVERIFY(row->isEnabled());
            row->channelCheckBox->click();
        }
    }
    QCOMPARE(rowStates(scope), rows);
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(scope.channelConfigs[c]->isEnabled(), enabled[c]);
        if (!scope.channelConfigs[c]->channelCheckBox->isChecked())
            QVERIFY(!scope.plotter->channelVisible[c]);
    }
    QList<int> mapped;
    for (const auto &entry : scope.channelMap)
        mapped.append(entry.firstKey());
    QList<int> checked;
    for (int c = 0; c < 4; ++c) {
        if (scope.channelConfigs[c]->channelCheckBox->isChecked())
            checked.append(c);
    }
    // The map is compared when the last step was a click or when a channel was dropped. That
    // leaves out just the case that retypes an unchecked channel.
    if (steps.last().startsWith(QLatin1Char('c')) || rows.contains(QLatin1Char('-')))
        QCOMPARE(mapped, checked);
}

void tst_Scope::overBudgetSetIsBroughtBackToFourWords()
{
    Scope scope;
    QSignalSpy frames(&scope, &Scope::writeToSerialPort);
    // Channels 3 and 4 are switched off first, so their two-word quantities cost nothing, and
    // channels 1 and 2 then fill the limit with 2+2 without a drop.
    scope.channelConfigs[2]->channelCheckBox->click();
    scope.channelConfigs[3]->channelCheckBox->click();
    scope.channelConfigs[2]->quantityCombo->setCurrentIndex(indexOfCode(scope, "Pn-F07"));
    scope.channelConfigs[3]->quantityCombo->setCurrentIndex(indexOfCode(scope, "Pn-F09"));
    scope.channelConfigs[0]->quantityCombo->setCurrentIndex(indexOfCode(scope, "Pn-F11"));
    scope.channelConfigs[1]->quantityCombo->setCurrentIndex(indexOfCode(scope, "Pn-F13"));
    QCOMPARE(rowStates(scope), QStringLiteral("1w 2w 3W 4W"));

    // Four 32-bit quantities leave every row enabled, so a third one can be switched on.
    QVERIFY(scope.channelConfigs[2]->isEnabled());
    // A third two-word channel would need six words. The click is undone, and this time the row is
    // disabled, which the row states alone would not show.
    scope.channelConfigs[2]->channelCheckBox->click();
    QCOMPARE(rowStates(scope), QStringLiteral("1w 2w 3W 4W"));
    QVERIFY(!scope.channelConfigs[2]->isEnabled());
    QVERIFY(!scope.plotter->channelVisible[2]);
    QCOMPARE(scope.channelMap.size(), 2);
    QVERIFY(!frames.isEmpty());
    QVERIFY(frames.last().at(0).toByteArray().isEmpty());
}

// The last capture stays until the next Run or Clear Screen.
void tst_Scope::recordFolderIsKeptOnOpening()
{
    // The variable has to be set in the environment the test runs in; the scope takes its folder
    // from it.
    const QString folder = qEnvironmentVariable("VELMORIC_SCOPE_FOLDER");
    QVERIFY(!folder.isEmpty());
    QDir().mkpath(folder);
    QFile stray(folder + QStringLiteral("/old_CH1.txt"));
    QVERIFY(stray.open(QIODevice::WriteOnly));
    stray.close();
    Scope scope;
    QCOMPARE(scope.scopeFolder, folder);
    // The whole listing is compared, so a further file left in this folder fails the test as well.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("old_CH1.txt")});
}

void tst_Scope::resizeRule()
{
    Scope scope;
    scope.resize(700, 500);
    scope.show();
    QVERIFY(QTest::qWaitForWindowExposed(&scope, 60000));
    // The window is smaller than the content's 800 by 646, so the content keeps that size and is
    // scrolled. Layout happens in the event loop, hence the waiting comparison.
    QTRY_COMPARE_WITH_TIMEOUT(scope.contentWidget->size(), QSize(800, 646), 30000);
    QVERIFY(!scope.widgetResizable());

    scope.resize(1000, 700);
    QTRY_VERIFY_WITH_TIMEOUT(scope.widgetResizable(), 30000);
    // Once the window is large enough, the content follows the viewport instead.
    QTRY_COMPARE_WITH_TIMEOUT(scope.contentWidget->size(), scope.viewport()->size(), 30000);
}

void tst_Scope::windowStateReport()
{
    Scope scope;
    QSignalSpy reports(&scope, &Scope::windowStateChanged);
    scope.show();
    QVERIFY(QTest::qWaitForWindowExposed(&scope, 60000));
    // Showing the window may already have produced reports; only those caused by the state changes
    // below should count.
    reports.clear();
    scope.setWindowState(Qt::WindowMaximized);
    QTRY_VERIFY_WITH_TIMEOUT(!reports.isEmpty(), 30000);
    QCOMPARE(reports.last().at(0).toString(), QStringLiteral("Scope"));
    scope.setWindowState(Qt::WindowNoState);
    // Leaving the maximised state is reported with an empty name. The comparison is repeated until
    // the newest report says so.
    QTRY_COMPARE_WITH_TIMEOUT(reports.last().at(0).toString(), QString(), 30000);
}

QTEST_MAIN(tst_Scope)
#include "tst_scope.moc"
