#include "gaintuning.h"
#include "gaintuningrequests.h"
#include "gaintuningfixture.h"
#include "dialogrecorder.h"
#include "frames.h"
#include "settings.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

#include <functional>
#include <memory>

using Answer = SimulatedDrive::ScriptedAnswer;
Q_DECLARE_METATYPE(SimulatedDrive::ScriptedAnswer)
using FixtureAction = std::function<void(WindowFixture &)>;
using Shown = std::function<QString(WindowFixture &)>;
Q_DECLARE_METATYPE(FixtureAction)
Q_DECLARE_METATYPE(Shown)

namespace {


// The initial load, in the order the drive must see it.
const QList<int> LoadRegisters = {
    0x2259, 0x225A, 0x2262, 0x2263, 0x2264, 0x21F6, 0x227D, 0x227E, 0x2258,
    0x225D, 0x225E, 0x225F, 0x2260, 0x2618, 0x225A, 0x225C, 0x22AE,
    0x2600, 0x2601, 0x2602, 0x2297, 0x2298, 0x2299, 0x229A, 0x229B, 0x229C,
    0x229D, 0x229E, 0x229F, 0x22A0, 0x22A1, 0x22A2, 0x2296};
const QList<int> PollRegisters = {0x2618, 0x2600, 0x2601, 0x2602};

QList<QByteArray> reads(const QList<int> &registers)
{
    QList<QByteArray> frames;
    for (const int address : registers)
        frames.append(readRequest(static_cast<quint16>(address), 1));
    return frames;
}

} // namespace

class tst_GainTuning : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void formHasItsWidgets_data();
    void formHasItsWidgets();
    void modeCombosShowNoModeAfterConstruction();
    void gradeSpinBoxSteps();
    void notchModeWidthFollowsLanguage_data();
    void notchModeWidthFollowsLanguage();
    void currentFieldsAreReadOnly();
    void contentsScrollBelowTheirMinimumWidth();
    void wheelLeavesFilteredWidgets_data();
    void wheelLeavesFilteredWidgets();
    void maximizingReportsTheTitle();
    void waitNoteShowsInItsOwnLineUntilTheAnswer_data();
    void waitNoteShowsInItsOwnLineUntilTheAnswer();

    void openingReadsEveryRegisterThenPolls();
    void pollingGoesOnAfterAnOutage();
    void loadShowsEachRegisterInItsOwnFields();
    void unfitAnswerDuringTheLoad_data();
    void unfitAnswerDuringTheLoad();
    void blockFinishesDespiteASingleWrite_data();
    void blockFinishesDespiteASingleWrite();
    void refusedBlockWriteShowsTheDrivesValue_data();
    void refusedBlockWriteShowsTheDrivesValue();
    void singleWriteNotTakenIsToldAndReadBack_data();
    void singleWriteNotTakenIsToldAndReadBack();
    void givenUpReadBackHoldsNoLaterOne();
    void refusedModeOrGradeLeavesTheSettingsAsBefore_data();
    void refusedModeOrGradeLeavesTheSettingsAsBefore();
    void givenUpReadEndsTheLoadOrCycle_data();
    void givenUpReadEndsTheLoadOrCycle();

    void cleanupTestCase();

private:
    QTemporaryDir workDir;
    std::unique_ptr<GainTuning> form;
};

void tst_GainTuning::initTestCase()
{
    QVERIFY(workDir.isValid());
    QDir::setCurrent(workDir.path());
    SettingsFile().setValue(QStringLiteral("Language/Language"), QStringLiteral("en_US"));
}

void tst_GainTuning::cleanupTestCase()
{
    form.reset();
}

void tst_GainTuning::formHasItsWidgets_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parentName");

    const QList<std::array<const char *, 3>> widgets = {
        {"scrollArea", "QScrollArea", "GainTuning"},
        {"scrollAreaWidgetContents", "QWidget", "qt_scrollarea_viewport"},
        {"groupInertiaIdentification", "QGroupBox", "scrollAreaWidgetContents"},
        {"groupGainMode", "QGroupBox", "scrollAreaWidgetContents"},
        {"groupVibrationSuppression", "QGroupBox", "scrollAreaWidgetContents"},
        {"radioButtonOffline", "QRadioButton", "groupInertiaIdentification"},
        {"comBoxoffline", "QComboBox", "groupInertiaIdentification"},
        {"comBoxonline", "QComboBox", "groupInertiaIdentification"},
        {"tableWidget", "QTableWidget", "groupInertiaIdentification"},
        {"calculated", "QLineEdit", "groupInertiaIdentification"},
        {"btnCalculatedToCurrent", "QPushButton", "groupInertiaIdentification"},
        {"lineEditCurrent", "QLineEdit", "groupInertiaIdentification"},
        {"chartViewBar", "QtCharts::QChartView", "groupGainMode"},
        {"comBoxGainMode", "QComboBox", "groupGainMode"},
        {"spinBoxRigidityGrade", "QSpinBox", "groupGainMode"},
        {"labCurrentValue_gain", "QLabel", "groupGainMode"},
        {"lab_InertiaRatio", "QLabel", "groupGainMode"},
        {"labSpeedFeedforwardTime", "QLabel", "groupGainMode"},
        {"setSpeedFeedforwardFilterTime", "QLineEdit", "groupGainMode"},
        {"curTorqueFilterTime", "QLineEdit", "groupGainMode"},
        {"pbtnSettingsToCurrent", "QPushButton", "groupGainMode"},
        {"comBoxNotchMode", "QComboBox", "groupVibrationSuppression"},
        {"ResonanceFrequency", "QLineEdit", "groupVibrationSuppression"},
        {"labNotch1DeepGrade", "QLabel", "groupVibrationSuppression"},
        {"setNotch4DeepGrade", "QLineEdit", "groupVibrationSuppression"},
        {"curNotch3WidthGrade", "QLineEdit", "groupVibrationSuppression"},
        {"pbtnSettingsToCurrent_Notch", "QPushButton", "groupVibrationSuppression"},
    };
    for (const auto &w : widgets)
        QTest::newRow(w[0]) << w[0] << w[1] << w[2];
}

void tst_GainTuning::formHasItsWidgets()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, parentName);
    // One window serves every row: building the form and its chart is the slow part.
    if (!form)
        form.reset(new GainTuning);
    QWidget *widget = form->findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), className);
    QCOMPARE(widget->parentWidget()->objectName(), parentName);
}

void tst_GainTuning::modeCombosShowNoModeAfterConstruction()
{
    GainTuning window;
    for (const char *name : {"comBoxGainMode", "comBoxNotchMode", "comBoxoffline", "comBoxonline"})
        QCOMPARE(window.findChild<QComboBox *>(name)->currentIndex(), -1);
    QCOMPARE(window.findChild<QComboBox *>("comBoxGainMode")->itemText(1), QStringLiteral("1 : Rigid table"));
    QCOMPARE(window.findChild<QComboBox *>("comBoxNotchMode")->count(), 5);
    QCOMPARE(window.windowTitle(), QStringLiteral("Gain Tuning"));
}

void tst_GainTuning::gradeSpinBoxSteps()
{
    GainTuning window;
    auto *grade = window.findChild<QSpinBox *>("spinBoxRigidityGrade");
    QCOMPARE(grade->minimum(), 0);
    QCOMPARE(grade->maximum(), 31);
    QCOMPARE(grade->singleStep(), 1);
    QCOMPARE(grade->value(), 0);
}

void tst_GainTuning::notchModeWidthFollowsLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("fixed");
    QTest::newRow("Simplified Chinese") << "zh_CN" << true;
    QTest::newRow("English") << "en_US" << false;
    QTest::newRow("another locale") << "de_DE" << false;
}

void tst_GainTuning::notchModeWidthFollowsLanguage()
{
    QFETCH(QString, language);
    QFETCH(bool, fixed);
    SettingsFile().setValue(QStringLiteral("Language/Language"), language);
    GainTuning window;
    SettingsFile().setValue(QStringLiteral("Language/Language"), QStringLiteral("en_US"));
    window.resize(1300, 900);
    window.show();
    auto *combo = window.findChild<QComboBox *>("comBoxNotchMode");
    QTRY_VERIFY_WITH_TIMEOUT(combo->isVisible(), 30000);
    if (fixed) {
        QCOMPARE(combo->minimumWidth(), 300);
        QCOMPARE(combo->maximumWidth(), 300);
        QCOMPARE(combo->width(), 300);
    } else {
        QCOMPARE(combo->maximumWidth(), QWIDGETSIZE_MAX);
        QVERIFY(combo->width() > window.findChild<QLineEdit *>("ResonanceFrequency")->width());
    }
}

void tst_GainTuning::currentFieldsAreReadOnly()
{
    GainTuning window;
    int current = 0;
    for (QLineEdit *edit : window.findChildren<QLineEdit *>()) {
        const QString name = edit->objectName();
        if (name.startsWith(QLatin1String("cur")) || name == QLatin1String("ResonanceFrequency")
            || name == QLatin1String("calculated") || name == QLatin1String("lineEditCurrent")) {
            QVERIFY2(!edit->isEnabled(), qPrintable(name));
            ++current;
        } else if (name.startsWith(QLatin1String("set"))) {
            QVERIFY2(edit->isEnabled(), qPrintable(name));
        }
    }
    QCOMPARE(current, 7 + 12 + 3);
    QVERIFY(!window.findChild<QGroupBox *>("groupInertiaIdentification")->isEnabled());
    QVERIFY(!window.findChild<QTableWidget *>("tableWidget")->isEnabled());
}

void tst_GainTuning::contentsScrollBelowTheirMinimumWidth()
{
    GainTuning window;
    window.resize(700, 600);
    window.show();
    auto *area = window.findChild<QScrollArea *>("scrollArea");
    QTRY_VERIFY_WITH_TIMEOUT(area->horizontalScrollBar()->isVisible(), 30000);
    QVERIFY(area->widget()->width() >= 950);
}

void tst_GainTuning::wheelLeavesFilteredWidgets_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("gain mode") << "comBoxGainMode";
    QTest::newRow("rigidity grade") << "spinBoxRigidityGrade";
    QTest::newRow("notch mode") << "comBoxNotchMode";
}

void tst_GainTuning::wheelLeavesFilteredWidgets()
{
    QFETCH(QString, name);
    GainTuning window;
    window.show();
    QWidget *widget = window.findChild<QWidget *>(name);
    widget->setEnabled(true);
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        combo->setCurrentIndex(1);
    else
        qobject_cast<QSpinBox *>(widget)->setValue(5);
    const auto value = [widget] {
        if (auto *combo = qobject_cast<QComboBox *>(widget))
            return combo->currentIndex();
        return qobject_cast<QSpinBox *>(widget)->value();
    };
    const int before = value();
    for (const int delta : {120, -120}) {
        const QPoint centre = widget->rect().center();
        QWheelEvent wheel(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &wheel);
        QVERIFY(!wheel.isAccepted());
        QCOMPARE(value(), before);
    }
    QCOMPARE(widget->focusPolicy(), Qt::NoFocus);
}

void tst_GainTuning::maximizingReportsTheTitle()
{
    GainTuning window;
    window.show();
    QSignalSpy states(&window, &GainTuning::windowStateChanged);
    window.setWindowState(Qt::WindowMaximized);
    QTRY_VERIFY_WITH_TIMEOUT(!states.isEmpty(), 30000);
    QCOMPARE(states.last().at(0).toString(), QStringLiteral("Gain Tuning"));
    window.setWindowState(Qt::WindowNoState);
    QTRY_COMPARE_WITH_TIMEOUT(states.last().at(0).toString(), QString(), 30000);
}

// The drive falls silent while the window polls: the link is lost once and comes back, and
// after the probe's answer the window's frames reach the drive at least at 0.8 of their pace
// before (see readPaceUs).
void tst_GainTuning::pollingGoesOnAfterAnOutage()
{
    DialogRecorder dialogs;
    WindowFixture f;
    f.link.setTimes(outageLinkTimes());
    f.start(SerialPort::UsbRate, true);
    QTRY_VERIFY_WITH_TIMEOUT(f.loaded(), LoadBound);
    // The pace of the window's frames the drive read from `fromUs`, a copy written again
    // counted once.
    const auto paceUs = [&f](qint64 fromUs) {
        return readPaceUs(f.drive, fromUs, PaceGaps, [](const QByteArray &frame) { return frame != QByteArray::fromHex(ProbeFrame); },
                          true, Bound);
    };
    const qint64 before = paceUs(steadyNowUs());
    QVERIFY(before >= 0);
    QVERIFY(f.outage(1500, Bound));
    const int backAt = f.onlineReports.size();
    const qint64 after = paceUs(f.lastProbeReadUs());
    QVERIFY(after >= 0);
    QVERIFY2(after <= before / 0.8, qPrintable(QStringLiteral("a frame every %1 us before, every %2 us after").arg(before).arg(after)));
    QVERIFY(!f.onlineReports.mid(backAt).contains(false));
    f.drive.clearRequests();
    const QList<QByteArray> cycle = reads(PollRegisters);
    QTRY_VERIFY_WITH_TIMEOUT(f.driveRequests().size() >= 2 * cycle.size(), Bound);
    QVERIFY(f.driveRequests().contains(cycle.first()));
}

void tst_GainTuning::waitNoteShowsInItsOwnLineUntilTheAnswer_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("frame"); // sent by the test; none: the load's first read
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("address");
    // Only the wait of the row is told: the other's notice never falls due.
    QTest::addColumn<int>("writeNoticeMs");
    QTest::addColumn<int>("readNoticeMs");
    QTest::newRow("a write") << "Waiting for the drive to take the write…" << write(0xE258, 1)
                             << framed(write(0xE258, 1).left(6).toHex()) << 0xE258 << 20 << Bound;
    QTest::newRow("a read of the values shown") << "Waiting for the drive: the values shown are not live." << QByteArray()
                                                << framed("0103020001") << 0x2259 << Bound << 20;
}

// The engine decides when a write or a read waits; the window says so above its groups, in
// a line kept for it: the fields stay where the pointer found them.
void tst_GainTuning::waitNoteShowsInItsOwnLineUntilTheAnswer()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, answer);
    QFETCH(int, address);
    QFETCH(int, writeNoticeMs);
    QFETCH(int, readNoticeMs);
    GainTuningTimes times{PollPauseMs, NotchIntervalMs, writeNoticeMs, readNoticeMs};
    GainTuning window(nullptr, times);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, Bound));
    auto *note = window.findChild<QLabel *>(QStringLiteral("waitNote"));
    QVERIFY(note);
    auto *area = window.findChild<QScrollArea *>(QStringLiteral("scrollArea"));
    auto *field = window.findChild<QLineEdit *>(QStringLiteral("setInertiaRatio"));
    QVERIFY(area && field);
    const auto placed = [&] {
        window.layout()->activate();
        return QList<QRect>{area->geometry(), QRect(field->mapTo(&window, QPoint()), field->size())};
    };
    const QList<QRect> before = placed();
    QVERIFY(note->isVisible());
    QVERIFY(note->text().isEmpty());

    if (!frame.isEmpty())
        window.requestEngine()->sendSingleWrite(frame);
    QTRY_COMPARE_WITH_TIMEOUT(note->text(), text, Bound);
    QCOMPARE(placed(), before);
    window.handleGaintuning(answer, address);
    QVERIFY(note->text().isEmpty());
    QCOMPARE(placed(), before);
}

void tst_GainTuning::openingReadsEveryRegisterThenPolls()
{
    WindowFixture f;
    const QList<QByteArray> expected = reads(LoadRegisters) + reads(PollRegisters) + reads(PollRegisters);
    QTRY_VERIFY_WITH_TIMEOUT(f.driveRequests().size() >= expected.size(), Bound);
    QCOMPARE(f.driveRequests().mid(0, expected.size()), expected);
    QCOMPARE(f.emitted.first().first, QByteArray::fromHex("010322590001 5e61"));

    // The drive's settings, each with its scale.
    QCOMPARE(f.widget<QSpinBox>("spinBoxRigidityGrade")->value(), 12);
    for (const char *name : {"setInertiaRatio", "curInertiaRatio", "lineEditCurrent"})
        QCOMPARE(f.text(name), QStringLiteral("3.0"));
    QCOMPARE(f.text("curSpeedLoopGain"), QStringLiteral("22.0"));
    QCOMPARE(f.text("setTorqueFilterTime"), QStringLiteral("1.03"));
    QCOMPARE(f.text("curSpeedFeedforwardFilterTime"), QStringLiteral("0.50"));
    QCOMPARE(f.text("curNotch4Frequency"), QStringLiteral("5000"));
    QCOMPARE(f.widget<QComboBox>("comBoxGainMode")->currentIndex(), 0);
    QCOMPARE(f.widget<QComboBox>("comBoxNotchMode")->currentIndex(), 0);
    QCOMPARE(f.widget<QComboBox>("comBoxoffline")->currentIndex(), 0);
    QCOMPARE(f.widget<QComboBox>("comBoxonline")->currentIndex(), 0);
    QCOMPARE(f.widget<QTableWidget>("tableWidget")->item(0, 3)->text(), QStringLiteral("800"));
    QCOMPARE(f.widget<QTableWidget>("tableWidget")->item(3, 3)->text(), QStringLiteral("1000"));

    // The live readings move from one cycle to the next.
    const QString calculated = f.text("calculated");
    const QString resonance = f.text("ResonanceFrequency");
    QVERIFY(calculated.contains(QLatin1Char('.')));
    QTRY_VERIFY_WITH_TIMEOUT(f.text("calculated") != calculated && f.text("ResonanceFrequency") != resonance, Bound);
    QVERIFY(f.loaded());
}

void tst_GainTuning::loadShowsEachRegisterInItsOwnFields()
{
    WindowFixture f;
    // A word of its own in every register, so that a field shown from the wrong one stands out.
    const QList<std::pair<int, const char *>> gains = {
        {0x225A, "InertiaRatio"},        {0x2262, "PositionLoopGain"},        {0x2263, "SpeedLoopGain"},
        {0x2264, "SpeedLoopIntegralTime"}, {0x21F6, "TorqueFilterTime"}, {0x227D, "SpeedFeedforwardGain"},
        {0x227E, "SpeedFeedforwardFilterTime"}};
    for (int i = 0; i < gains.size(); ++i)
        f.drive.setRegister(quint16(gains.at(i).first), quint16(200 + i));
    const QStringList quantities = {"Frequency", "WidthGrade", "DeepGrade"};
    for (int i = 0; i < 4 * quantities.size(); ++i)
        f.drive.setRegister(quint16(0x2297 + i), quint16(100 + i));
    QVERIFY(waitForLoad(f));

    for (int i = 0; i < gains.size(); ++i) {
        const bool hundredths = gains.at(i).first == 0x21F6 || gains.at(i).first == 0x227E;
        const QString shown = QString::number((200 + i) * (hundredths ? 0.01 : 0.1), 'f', hundredths ? 2 : 1);
        for (const char *column : {"set", "cur"})
            QCOMPARE(f.text(qPrintable(QLatin1String(column) + QLatin1String(gains.at(i).second))), shown);
    }
    QCOMPARE(f.text("lineEditCurrent"), QStringLiteral("20.0"));
    for (int i = 0; i < 4 * quantities.size(); ++i) {
        const QString name = QStringLiteral("Notch%1%2").arg(i / 3 + 1).arg(quantities.at(i % 3));
        for (const char *column : {"set", "cur"})
            QCOMPARE(f.text(qPrintable(QLatin1String(column) + name)), QString::number(100 + i));
    }
}

void tst_GainTuning::unfitAnswerDuringTheLoad_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("loadGoesOn");
    QTest::addColumn<QString>("shown");
    QTest::newRow("exception") << Answer{{}, 0x02} << false << QString();
    // The link drops a reply of the wrong size; the request's resend brings the value.
    QTest::newRow("two registers for one") << Answer{{220, 7}, 0} << true << QStringLiteral("22.0");
}

void tst_GainTuning::unfitAnswerDuringTheLoad()
{
    QFETCH(Answer, answer);
    QFETCH(bool, loadGoesOn);
    QFETCH(QString, shown);
    WindowFixture f;
    f.drive.scriptReads(0x2263, {answer});
    const int at = LoadRegisters.indexOf(0x2263);
    const QList<QByteArray> expected = loadGoesOn ? reads(LoadRegisters) + reads(PollRegisters)
                                                  : reads(LoadRegisters.mid(0, at + 1)) + reads(PollRegisters);
    QTRY_VERIFY_WITH_TIMEOUT(f.driveRequests().size() >= expected.size(), Bound);
    QCOMPARE(f.driveRequests().mid(0, expected.size()), expected);
    // The unfit answer shows nowhere; what came before it does.
    QCOMPARE(f.text("setSpeedLoopGain"), shown);
    QCOMPARE(f.text("setPositionLoopGain"), QStringLiteral("39.0"));
    QCOMPARE(f.text("setNotch1Frequency").isEmpty(), !loadGoesOn);
}

void tst_GainTuning::blockFinishesDespiteASingleWrite_data()
{
    QTest::addColumn<bool>("notch");
    QTest::newRow("gain block") << false;
    QTest::newRow("notch block") << true;
}

void tst_GainTuning::blockFinishesDespiteASingleWrite()
{
    QFETCH(bool, notch);
    WindowFixture f;
    QTRY_VERIFY_WITH_TIMEOUT(f.loaded(), Bound);
    GainTuningRequests *engine = f.window.requestEngine();
    auto *button = f.widget<QPushButton>(notch ? "pbtnSettingsToCurrent_Notch" : "pbtnSettingsToCurrent");

    const QList<QByteArray> block = notch ? QList<QByteArray>{write(0xE297, 1200), write(0xE29D, 1300), write(0xE2A0, 1400)}
                                          : QList<QByteArray>{write(0xE25A, 45), write(0xE262, 400), write(0xE263, 230)};
    button->setEnabled(false);
    for (const QByteArray &frame : block)
        notch ? engine->queueNotchWrite(frame) : engine->queueGainWrite(frame);
    notch ? engine->startNotchBlock() : engine->startGainBlock();
    const auto sent = [&f](const QByteArray &frame) {
        for (const auto &e : f.emitted) {
            if (e.first == frame)
                return e.second;
        }
        return -1.0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(sent(block.first()) >= 0, Bound);
    const QByteArray modeWrite = write(0xE258, 1);
    engine->sendSingleWrite(modeWrite);

    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), Bound);
    // The block ends with the first answer after its last frame left, which may still be on its way.
    for (const QByteArray &frame : block + QList<QByteArray>{modeWrite}) {
        QTRY_VERIFY_WITH_TIMEOUT(f.drive.countOf(frame) >= 1, Bound);
        QCOMPARE(f.timesEmitted(frame), 1);
    }
    QCOMPARE(f.drive.registerValue(0x2297), quint16(notch ? 1200 : 5000));
    QCOMPARE(f.drive.registerValue(0x2262), quint16(notch ? 390 : 400));
    if (notch) {
        for (int i = 1; i < block.size(); ++i)
            QVERIFY(sent(block.at(i)) - sent(block.at(i - 1)) >= NotchIntervalMs);
    }
    // Polling resumes once the block is over.
    const int before = f.driveRequests().size();
    QTRY_VERIFY_WITH_TIMEOUT(f.driveRequests().size() > before + 4, Bound);
    QCOMPARE(engine->requestState(), int(GainTuningRequests::Polling));
}

void tst_GainTuning::refusedBlockWriteShowsTheDrivesValue_data()
{
    QTest::addColumn<bool>("notch");
    QTest::addColumn<int>("refusedRegister");
    QTest::addColumn<QStringList>("typedFields");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QList<QByteArray>>("readBacks");
    QTest::addColumn<QStringList>("currentFields");
    QTest::addColumn<QStringList>("driveTexts");

    QTest::newRow("a gain register")
        << false << 0xE262 << QStringList{"setPositionLoopGain"} << QStringList{"40"}
        << "The drive refused to write Pn-610 (exception 2)." << QList<QByteArray>{framed("010322620001")}
        << QStringList{"curPositionLoopGain"} << QStringList{"39.0"};
    QTest::newRow("a notch block of three registers")
        << true << 0xE29D << QStringList{"setNotch3Frequency", "setNotch3WidthGrade", "setNotch3DeepGrade"}
        << QStringList{"3000", "3", "30"} << "The drive refused to write Pn-669, Pn-670, Pn-671 (exception 2)."
        << QList<QByteArray>{framed("0103229D0001"), framed("0103229E0001"), framed("0103229F0001")}
        << QStringList{"curNotch3Frequency", "curNotch3WidthGrade", "curNotch3DeepGrade"}
        << QStringList{"5000", "2", "0"};
}

void tst_GainTuning::refusedBlockWriteShowsTheDrivesValue()
{
    QFETCH(bool, notch);
    QFETCH(int, refusedRegister);
    QFETCH(QStringList, typedFields);
    QFETCH(QStringList, typed);
    QFETCH(QString, message);
    QFETCH(QList<QByteArray>, readBacks);
    QFETCH(QStringList, currentFields);
    QFETCH(QStringList, driveTexts);
    WindowFixture f;
    f.drive.refuseWrites(quint16(refusedRegister), 0x02);
    QVERIFY(waitForLoad(f));
    for (int i = 0; i < typedFields.size(); ++i)
        f.widget<QLineEdit>(qPrintable(typedFields.at(i)))->setText(typed.at(i));
    auto *button = f.widget<QPushButton>(notch ? "pbtnSettingsToCurrent_Notch" : "pbtnSettingsToCurrent");
    DialogRecorder dialogs;
    bool toldAfterTheEnd = false;
    dialogs.onMessage = [&](const UserDialogs::Message &) {
        toldAfterTheEnd = button->isEnabled();
        return QMessageBox::Ok;
    };
    button->click();
    // The set column as checked and the boxes, which the read-back must leave alone.
    QStringList setTexts;
    for (QLineEdit *edit : f.window.findChildren<QLineEdit *>(QRegularExpression("^set")))
        setTexts.append(edit->text());
    const int gainMode = f.widget<QComboBox>("comBoxGainMode")->currentIndex();
    const int grade = f.widget<QSpinBox>("spinBoxRigidityGrade")->value();
    const int notchMode = f.widget<QComboBox>("comBoxNotchMode")->currentIndex();

    QTRY_COMPARE_WITH_TIMEOUT(dialogs.texts(), QStringList{message}, Bound);
    QVERIFY(toldAfterTheEnd);
    for (int i = 0; i < currentFields.size(); ++i)
        QTRY_COMPARE_WITH_TIMEOUT(f.text(qPrintable(currentFields.at(i))), driveTexts.at(i), Bound);
    // Read from the working registers after the refused write (the load read them, too),
    // in order and each once.
    QList<QByteArray> emittedAfter;
    for (const auto &e : f.emitted) {
        if (!emittedAfter.isEmpty()
            || (e.first.at(1) == 0x10 && requestRegister(e.first) == quint16(refusedRegister)))
            emittedAfter.append(e.first);
    }
    int previous = 0;
    for (const QByteArray &frame : readBacks) {
        QCOMPARE(emittedAfter.count(frame), 1);
        QVERIFY(emittedAfter.indexOf(frame) > previous);
        previous = emittedAfter.indexOf(frame);
    }

    QStringList setTextsAfter;
    for (QLineEdit *edit : f.window.findChildren<QLineEdit *>(QRegularExpression("^set")))
        setTextsAfter.append(edit->text());
    QCOMPARE(setTextsAfter, setTexts);
    QCOMPARE(f.widget<QComboBox>("comBoxGainMode")->currentIndex(), gainMode);
    QCOMPARE(f.widget<QSpinBox>("spinBoxRigidityGrade")->value(), grade);
    QCOMPARE(f.widget<QComboBox>("comBoxNotchMode")->currentIndex(), notchMode);
    QCOMPARE(dialogs.messages.size(), 1);
}

namespace {

Shown comboIndex(const char *name)
{
    return [name](WindowFixture &f) { return QString::number(f.widget<QComboBox>(name)->currentIndex()); };
}

int writesTo(const WindowFixture &f, int storedRegister)
{
    int writes = 0;
    for (const auto &e : f.emitted)
        writes += e.first.at(1) == 0x10 && requestRegister(e.first) == storedRegister ? 1 : 0;
    return writes;
}

} // namespace

void tst_GainTuning::singleWriteNotTakenIsToldAndReadBack_data()
{
    QTest::addColumn<FixtureAction>("action");
    QTest::addColumn<int>("storedRegister");
    QTest::addColumn<QByteArray>("givenUp"); // empty: the drive refuses the write
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("readRegister");
    QTest::addColumn<Shown>("shown");
    QTest::addColumn<QString>("driveValue");

    const auto choose = [](const char *name, int index) {
        return FixtureAction([name, index](WindowFixture &f) { f.widget<QComboBox>(name)->setCurrentIndex(index); });
    };
    QTest::newRow("online mode") << choose("comBoxonline", 2) << 0xE2AE << QByteArray()
                                 << "The drive refused to write Pn-686 (exception 2)." << 0x22AE
                                 << comboIndex("comBoxonline") << "0";
    QTest::newRow("offline mode") << choose("comBoxoffline", 1) << 0xE25C << QByteArray()
                                  << "The drive refused to write Pn-604 (exception 2)." << 0x225C
                                  << comboIndex("comBoxoffline") << "0";
    QTest::newRow("gain mode") << choose("comBoxGainMode", 1) << 0xE258 << QByteArray()
                               << "The drive refused to write Pn-600 (exception 2)." << 0x2258
                               << comboIndex("comBoxGainMode") << "0";
    QTest::newRow("notch mode") << choose("comBoxNotchMode", 3) << 0xE296 << QByteArray()
                                << "The drive refused to write Pn-662 (exception 2)." << 0x2296
                                << comboIndex("comBoxNotchMode") << "0";
    // The grade goes with "==>" in the rigid-table mode, the loop gains of its row behind it.
    QTest::newRow("rigidity grade") << FixtureAction([](WindowFixture &f) {
        f.widget<QComboBox>("comBoxGainMode")->setCurrentIndex(1);
        f.widget<QSpinBox>("spinBoxRigidityGrade")->setValue(20);
        f.widget<QPushButton>("pbtnSettingsToCurrent")->click();
    }) << 0xE259 << QByteArray() << "The drive refused to write Pn-601 (exception 2)." << 0x2259
       << Shown([](WindowFixture &f) { return QString::number(f.widget<QSpinBox>("spinBoxRigidityGrade")->value()); })
       << "12";
    // The drive's ratio has moved since the load, so the read-back shows what it holds now.
    QTest::newRow("calculated inertia ratio") << FixtureAction([](WindowFixture &f) {
        f.widget<QGroupBox>("groupInertiaIdentification")->setEnabled(true);
        f.widget<QLineEdit>("calculated")->setText(QStringLiteral("12.34"));
        f.drive.setRegister(0x225A, 45);
        f.widget<QPushButton>("btnCalculatedToCurrent")->click();
    }) << 0xE25A << QByteArray() << "The drive refused to write Pn-602 (exception 2)." << 0x225A
       << Shown([](WindowFixture &f) { return f.text("curInertiaRatio") + QLatin1Char(' ') + f.text("lineEditCurrent"); })
       << "4.5 4.5";
    QTest::newRow("gain mode given up by the link") << choose("comBoxGainMode", 1) << 0xE258 << write(0xE258, 1)
                                                    << "The drive did not answer the write of Pn-600." << 0x2258
                                                    << comboIndex("comBoxGainMode") << "0";
    QTest::newRow("block write given up by the link") << FixtureAction([](WindowFixture &f) {
        f.widget<QLineEdit>("setPositionLoopGain")->setText(QStringLiteral("40"));
        f.widget<QPushButton>("pbtnSettingsToCurrent")->click();
    }) << 0xE262 << write(0xE262, 400) << "The drive did not answer the write of Pn-610." << 0x2262
       << Shown([](WindowFixture &f) { return f.text("curPositionLoopGain"); }) << "39.0";
}

// A write the drive refuses, or that the link gives up, is told once; the register is read
// back and its control shows the drive's value without writing it again.
void tst_GainTuning::singleWriteNotTakenIsToldAndReadBack()
{
    QFETCH(FixtureAction, action);
    QFETCH(int, storedRegister);
    QFETCH(QByteArray, givenUp);
    QFETCH(QString, message);
    QFETCH(int, readRegister);
    QFETCH(Shown, shown);
    QFETCH(QString, driveValue);
    WindowFixture f;
    if (givenUp.isEmpty())
        f.drive.refuseWrites(quint16(storedRegister), 0x02);
    else
        f.toGiveUp.append(givenUp);
    QVERIFY(waitForLoad(f));
    DialogRecorder dialogs;
    const int before = f.emitted.size();
    action(f);
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.texts(), QStringList{message}, Bound);
    const QByteArray readBack = readRequest(quint16(readRegister), 1);
    QTRY_COMPARE_WITH_TIMEOUT(f.window.requestEngine()->readBacksWaiting(), 0, Bound);
    QCOMPARE(f.emittedFrom(before).count(readBack), 1);
    QTRY_COMPARE_WITH_TIMEOUT(shown(f), driveValue, Bound);
    // Polling goes on, and what the read-back showed is not written back.
    const int polled = f.drive.countOf(readRequest(0x2618, 1));
    QTRY_VERIFY_WITH_TIMEOUT(f.drive.countOf(readRequest(0x2618, 1)) >= polled + 2, Bound);
    QCOMPARE(writesTo(f, storedRegister), 1);
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(f.givenUp.size(), givenUp.isEmpty() ? 0 : 1);
}

// A read-back the link gives up leaves nothing in flight: the refusal of a later block is read back.
void tst_GainTuning::givenUpReadBackHoldsNoLaterOne()
{
    WindowFixture f;
    f.drive.refuseWrites(0xE262, 0x02);
    f.drive.refuseWrites(0xE29D, 0x02);
    QVERIFY(waitForLoad(f));
    f.toGiveUp.append(readRequest(0x2262, 1));
    DialogRecorder dialogs;
    f.widget<QLineEdit>("setPositionLoopGain")->setText(QStringLiteral("40"));
    f.widget<QPushButton>("pbtnSettingsToCurrent")->click();
    QTRY_COMPARE_WITH_TIMEOUT(f.givenUp.size(), 1, Bound);
    QTRY_COMPARE_WITH_TIMEOUT(f.window.requestEngine()->readBacksWaiting(), 0, Bound);
    QCOMPARE(dialogs.texts(), QStringList{"The drive refused to write Pn-610 (exception 2)."});

    const int before = f.emitted.size();
    const QStringList typed = {"3000", "3", "30"};
    const QStringList names = {"Notch3Frequency", "Notch3WidthGrade", "Notch3DeepGrade"};
    for (int i = 0; i < names.size(); ++i)
        f.widget<QLineEdit>(qPrintable(QLatin1String("set") + names.at(i)))->setText(typed.at(i));
    f.widget<QPushButton>("pbtnSettingsToCurrent_Notch")->click();
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.messages.size(), 2, Bound);
    QCOMPARE(dialogs.texts().last(), QStringLiteral("The drive refused to write Pn-669, Pn-670, Pn-671 (exception 2)."));
    const QStringList driveTexts = {"5000", "2", "0"};
    for (int i = 0; i < names.size(); ++i) {
        QTRY_COMPARE_WITH_TIMEOUT(f.text(qPrintable(QLatin1String("cur") + names.at(i))), driveTexts.at(i), Bound);
        QCOMPARE(f.emittedFrom(before).count(readRequest(quint16(0x229D + i), 1)), 1);
    }
    QCOMPARE(f.window.requestEngine()->readBacksWaiting(), 0);
}

namespace {

// What the gain group shows: every Settings field, the loop gains' editability, the mode
// and the grade, and the loop gains' current fields.
QStringList gainGroupShown(WindowFixture &f)
{
    QStringList shown;
    for (const char *name : {"setInertiaRatio", "setPositionLoopGain", "setSpeedLoopGain", "setSpeedLoopIntegralTime",
                             "setTorqueFilterTime", "setSpeedFeedforwardGain", "setSpeedFeedforwardFilterTime",
                             "curPositionLoopGain", "curSpeedLoopGain", "curSpeedLoopIntegralTime", "curTorqueFilterTime"})
        shown.append(QLatin1String(name) + QLatin1Char('=') + f.text(name));
    shown.append(QStringLiteral("editable=%1").arg(f.widget<QLineEdit>("setPositionLoopGain")->isEnabled()));
    shown.append(QStringLiteral("mode=%1").arg(f.widget<QComboBox>("comBoxGainMode")->currentIndex()));
    shown.append(QStringLiteral("grade=%1 %2")
                     .arg(f.widget<QSpinBox>("spinBoxRigidityGrade")->value())
                     .arg(f.widget<QSpinBox>("spinBoxRigidityGrade")->isEnabled()));
    return shown;
}

} // namespace

void tst_GainTuning::refusedModeOrGradeLeavesTheSettingsAsBefore_data()
{
    QTest::addColumn<bool>("rigidBefore"); // the drive takes the rigid table before the attempt
    QTest::addColumn<FixtureAction>("attempt");
    QTest::addColumn<int>("refused");
    QTest::newRow("Rigid table") << false << FixtureAction([](WindowFixture &f) {
        f.widget<QComboBox>("comBoxGainMode")->setCurrentIndex(1);
    }) << 0xE258;
    QTest::newRow("rigidity grade") << true << FixtureAction([](WindowFixture &f) {
        f.widget<QSpinBox>("spinBoxRigidityGrade")->setValue(20);
        f.widget<QPushButton>("pbtnSettingsToCurrent")->click();
    }) << 0xE259;
}

// The gains an attempt filled in would look like the user's own and "==>" would write them.
void tst_GainTuning::refusedModeOrGradeLeavesTheSettingsAsBefore()
{
    QFETCH(bool, rigidBefore);
    QFETCH(FixtureAction, attempt);
    QFETCH(int, refused);
    WindowFixture f;
    // Manual gains of the drive's own, none of them a grade's.
    f.drive.setRegister(0x2262, 480);
    f.drive.setRegister(0x2263, 270);
    f.drive.setRegister(0x2264, 2100);
    f.drive.setRegister(0x21F6, 0);
    f.drive.refuseWrites(quint16(refused), 0x02);
    QVERIFY(waitForLoad(f));
    if (rigidBefore) {
        f.widget<QComboBox>("comBoxGainMode")->setCurrentIndex(1);
        QTRY_COMPARE_WITH_TIMEOUT(f.drive.countOf(write(0xE258, 1)), 1, Bound);
    }
    DialogRecorder dialogs;
    const QStringList before = gainGroupShown(f);
    attempt(f);
    QVERIFY(gainGroupShown(f) != before);
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.messages.size(), 1, Bound);
    QTRY_COMPARE_WITH_TIMEOUT(f.window.requestEngine()->readBacksWaiting(), 0, Bound);
    QTRY_COMPARE_WITH_TIMEOUT(f.window.requestEngine()->requestState(), int(GainTuningRequests::Polling), Bound);
    QCOMPARE(gainGroupShown(f), before);
    // Nothing the attempt filled in went to the drive afterwards.
    QCOMPARE(writesTo(f, refused), 1);
    for (const int loopGain : {0xE262, 0xE263, 0xE264, 0xE1F6})
        QCOMPARE(writesTo(f, loopGain), 0);
}

void tst_GainTuning::givenUpReadEndsTheLoadOrCycle_data()
{
    QTest::addColumn<int>("givenUpRegister");
    QTest::addColumn<QString>("notLoaded"); // a field the load would have filled after it; empty: given up after the load
    QTest::newRow("a read of the load") << 0x2263 << "setSpeedLoopIntegralTime";
    QTest::newRow("a read of a poll cycle") << 0x2601 << QString();
}

void tst_GainTuning::givenUpReadEndsTheLoadOrCycle()
{
    QFETCH(int, givenUpRegister);
    QFETCH(QString, notLoaded);
    WindowFixture f;
    if (!notLoaded.isEmpty())
        f.toGiveUp.append(readRequest(quint16(givenUpRegister), 1));
    QVERIFY(waitForLoad(f));
    if (notLoaded.isEmpty())
        f.toGiveUp.append(readRequest(quint16(givenUpRegister), 1));
    QTRY_COMPARE_WITH_TIMEOUT(f.givenUp.size(), 1, Bound);
    // Polling resumes: whole cycles reach the drive after the read given up.
    const int polled = f.drive.countOf(readRequest(0x2602, 1));
    QTRY_VERIFY_WITH_TIMEOUT(f.drive.countOf(readRequest(0x2602, 1)) >= polled + 2, Bound);
    QCOMPARE(f.window.requestEngine()->requestState(), int(GainTuningRequests::Polling));
    if (!notLoaded.isEmpty())
        QVERIFY(f.text(qPrintable(notLoaded)).isEmpty());
    QCOMPARE(f.text("setPositionLoopGain"), QStringLiteral("39.0"));
}

QTEST_MAIN(tst_GainTuning)
#include "tst_gaintuning.moc"
