#include "gaintuningfixture.h"
#include "dialogrecorder.h"
#include "rigiditygrades.h"
#include "settings.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace QtCharts;

namespace {

QList<QBarSet *> bars(GainTuning &window)
{
    QChart *chart = window.findChild<QChartView *>("chartViewBar")->chart();
    auto *series = qobject_cast<QBarSeries *>(chart->series().value(0));
    return series ? series->barSets() : QList<QBarSet *>();
}

const QStringList LoopFields = {"setPositionLoopGain", "setSpeedLoopGain", "setSpeedLoopIntegralTime", "setTorqueFilterTime"};
const QStringList GainSetFields = {"setInertiaRatio", "setPositionLoopGain", "setSpeedLoopGain", "setSpeedLoopIntegralTime",
                                   "setTorqueFilterTime", "setSpeedFeedforwardGain", "setSpeedFeedforwardFilterTime"};
const QStringList GainCurrentFields = {"curInertiaRatio", "curPositionLoopGain", "curSpeedLoopGain",
                                       "curSpeedLoopIntegralTime", "curTorqueFilterTime", "curSpeedFeedforwardGain",
                                       "curSpeedFeedforwardFilterTime"};

} // namespace

class tst_GainMode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void chartColoursFollowTheGrade_data();
    void chartColoursFollowTheGrade();
    void modeSetsTheLookOfTheLoopFields_data();
    void modeSetsTheLookOfTheLoopFields();
    void gradeRefillsLoopGainsInRigidModeOnly_data();
    void gradeRefillsLoopGainsInRigidModeOnly();
    void rigidLoadShowsTheGradeRowAndWritesNothing();
    void setButtonWritesTheGroup_data();
    void setButtonWritesTheGroup();
    void setButtonDuringTheLoadOnlyCopies();
    void refusedFieldStopsTheSetButton();
    void onlyAFiniteNumberInRangeIsWritten_data();
    void onlyAFiniteNumberInRangeIsWritten();
    void modeChangeDuringAManualBlockLetsItFinish();

    void cleanupTestCase();

private:
    QTemporaryDir workDir;
    std::unique_ptr<WindowFixture> typingWindow;
};

void tst_GainMode::initTestCase()
{
    QVERIFY(workDir.isValid());
    QDir::setCurrent(workDir.path());
    SettingsFile().setValue(QStringLiteral("Language/Language"), QStringLiteral("en_US"));
}

void tst_GainMode::cleanupTestCase()
{
    typingWindow.reset();
}

void tst_GainMode::chartColoursFollowTheGrade_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("raised 5 to 20") << 5 << 20;
    QTest::newRow("lowered 20 to 5") << 20 << 5;
    QTest::newRow("end of the first band") << 0 << 3;
    QTest::newRow("start of the second band") << 0 << 4;
    QTest::newRow("three-bar band") << 31 << 28;
    QTest::newRow("lowered to 0") << 31 << 0;
}

void tst_GainMode::chartColoursFollowTheGrade()
{
    QFETCH(int, from);
    QFETCH(int, to);
    GainTuning window;
    auto *grade = window.findChild<QSpinBox *>("spinBoxRigidityGrade");
    const QList<QBarSet *> sets = bars(window);
    QCOMPARE(sets.size(), RigidityGradeCount);
    QCOMPARE(sets.at(0)->color(), QColor(200, 248, 200)); // grade 0 from the start
    grade->setValue(from);
    grade->setValue(to);
    for (int i = 0; i < sets.size(); ++i) {
        QCOMPARE(sets.at(i)->at(0), qreal(i * (i + 2) + 10));
        QCOMPARE(sets.at(i)->color(), i <= to ? rigidityBarColour(i) : QColor(160, 160, 164));
    }
}

void tst_GainMode::modeSetsTheLookOfTheLoopFields_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("manual");
    QTest::newRow("manual adjustment") << 0 << true;
    QTest::newRow("rigid table") << 1 << false;
}

void tst_GainMode::modeSetsTheLookOfTheLoopFields()
{
    QFETCH(int, mode);
    QFETCH(bool, manual);
    GainTuning window;
    window.findChild<QComboBox *>("comBoxGainMode")->setCurrentIndex(mode);
    for (const QString &name : LoopFields) {
        auto *field = window.findChild<QLineEdit *>(name);
        QCOMPARE(field->isEnabled(), manual);
        QCOMPARE(field->palette().color(QPalette::Active, QPalette::Text), manual ? QColor(Qt::black) : QColor(Qt::gray));
        QCOMPARE(field->palette().color(QPalette::Disabled, QPalette::Text), manual ? QColor(Qt::black) : QColor(Qt::gray));
    }
    for (const char *name : {"setInertiaRatio", "setSpeedFeedforwardGain", "setSpeedFeedforwardFilterTime"})
        QVERIFY(window.findChild<QLineEdit *>(name)->isEnabled());
    QCOMPARE(window.findChild<QSpinBox *>("spinBoxRigidityGrade")->isEnabled(), !manual);
}

void tst_GainMode::gradeRefillsLoopGainsInRigidModeOnly_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("rigid table") << 1 << QStringList{"39.0", "22.0", "25.0", "1.03"};
    QTest::newRow("manual adjustment") << 0 << QStringList{"1.0", "2.0", "3.0", "4.00"};
    QTest::newRow("no mode") << -1 << QStringList{"1.0", "2.0", "3.0", "4.00"};
}

void tst_GainMode::gradeRefillsLoopGainsInRigidModeOnly()
{
    QFETCH(int, mode);
    QFETCH(QStringList, shown);
    GainTuning window;
    auto *combo = window.findChild<QComboBox *>("comBoxGainMode");
    combo->setCurrentIndex(mode);
    const QStringList typed = {"1.0", "2.0", "3.0", "4.00"};
    for (int i = 0; i < LoopFields.size(); ++i)
        window.findChild<QLineEdit *>(LoopFields.at(i))->setText(typed.at(i));
    window.findChild<QSpinBox *>("spinBoxRigidityGrade")->setValue(12);
    for (int i = 0; i < LoopFields.size(); ++i)
        QCOMPARE(window.findChild<QLineEdit *>(LoopFields.at(i))->text(), shown.at(i));
}

void tst_GainMode::rigidLoadShowsTheGradeRowAndWritesNothing()
{
    WindowFixture f;
    f.drive.setRegister(0x2258, 1);
    f.drive.setRegister(0x2259, 10);
    QVERIFY(waitForLoad(f));
    QCOMPARE(f.widget<QComboBox>("comBoxGainMode")->currentIndex(), 1);
    QCOMPARE(f.widget<QSpinBox>("spinBoxRigidityGrade")->value(), 10);
    const QStringList row = rigidityGradeRow(10);
    for (int i = 0; i < LoopFields.size(); ++i)
        QCOMPARE(f.widget<QLineEdit>(qPrintable(LoopFields.at(i)))->text(), row.at(i));
    QCOMPARE(f.text("curPositionLoopGain"), QStringLiteral("39.0"));
    QCOMPARE(bars(f.window).at(10)->color(), QColor(23, 211, 23));
    QVERIFY(f.driveWrites().isEmpty());
}

void tst_GainMode::setButtonWritesTheGroup_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<QByteArray>>("writes");
    QTest::newRow("manual: seven, one per answer")
        << 0
        << QList<QByteArray>{write(0xE25A, 45), write(0xE262, 400), write(0xE263, 230),
                             write(0xE264, 201), write(0xE1F6, 29), write(0xE27D, 500), write(0xE27E, 10)};
    QTest::newRow("rigid table: the grade, then three")
        << 1 << QList<QByteArray>{write(0xE258, 1), write(0xE259, 12), write(0xE25A, 45), write(0xE27D, 500), write(0xE27E, 10)};
}

void tst_GainMode::setButtonWritesTheGroup()
{
    QFETCH(int, mode);
    QFETCH(QList<QByteArray>, writes);
    WindowFixture f;
    QVERIFY(waitForLoad(f));
    f.widget<QComboBox>("comBoxGainMode")->setCurrentIndex(mode);
    const QStringList typed = {"4.5", "40", "23", "20.1", "0.29", "50", "0.1"};
    for (int i = 0; i < GainSetFields.size(); ++i) {
        if (f.widget<QLineEdit>(qPrintable(GainSetFields.at(i)))->isEnabled())
            f.widget<QLineEdit>(qPrintable(GainSetFields.at(i)))->setText(typed.at(i));
    }
    QStringList shownBefore;
    for (const QString &name : GainSetFields)
        shownBefore.append(f.widget<QLineEdit>(qPrintable(name))->text());

    auto *button = f.widget<QPushButton>("pbtnSettingsToCurrent");
    button->click();
    QVERIFY(!button->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), Bound);
    QTRY_COMPARE_WITH_TIMEOUT(f.driveWrites(), writes, Bound);
    // The set column as checked, copied to the current column.
    for (int i = 0; i < GainSetFields.size(); ++i) {
        const QString set = f.widget<QLineEdit>(qPrintable(GainSetFields.at(i)))->text();
        QCOMPARE(f.widget<QLineEdit>(qPrintable(GainCurrentFields.at(i)))->text(), set);
    }
    QCOMPARE(f.text("lineEditCurrent"), f.text("setInertiaRatio"));
    QCOMPARE(f.text("setPositionLoopGain"), mode == 0 ? QStringLiteral("40.0") : QStringLiteral("39.0"));
}

void tst_GainMode::setButtonDuringTheLoadOnlyCopies()
{
    WindowFixture f;
    f.widget<QComboBox>("comBoxGainMode")->setCurrentIndex(0);
    f.widget<QLineEdit>("setInertiaRatio")->setText("7");
    for (const char *name : {"setPositionLoopGain", "setSpeedLoopGain", "setSpeedLoopIntegralTime", "setTorqueFilterTime",
                             "setSpeedFeedforwardGain", "setSpeedFeedforwardFilterTime"})
        f.widget<QLineEdit>(name)->setText("1");
    auto *button = f.widget<QPushButton>("pbtnSettingsToCurrent");
    button->click();
    QVERIFY(button->isEnabled());
    QCOMPARE(f.text("curInertiaRatio"), QStringLiteral("7.0"));
    QVERIFY(waitForLoad(f));
    QVERIFY(f.driveWrites().isEmpty());
    QCOMPARE(f.window.requestEngine()->gainWritesWaiting(), 0);
}

void tst_GainMode::refusedFieldStopsTheSetButton()
{
    WindowFixture f;
    QVERIFY(waitForLoad(f));
    f.widget<QLineEdit>("setPositionLoopGain")->setText("0.05");
    f.widget<QLineEdit>("setTorqueFilterTime")->setText("31");
    const QString currentBefore = f.text("curPositionLoopGain");
    DialogRecorder dialogs;
    f.widget<QPushButton>("pbtnSettingsToCurrent")->click();
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages.first().title, QStringLiteral("Position Loop Gain"));
    QCOMPARE(dialogs.messages.first().text, QStringLiteral("Input value execteeds the range!\nRange: 0.1 ~ 900.0"));
    QCOMPARE(dialogs.messages.first().icon, QMessageBox::Warning);
    QCOMPARE(dialogs.messages.first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(dialogs.messages.first().parent, &f.window);
    QCOMPARE(f.text("setPositionLoopGain"), QString());
    QCOMPARE(f.text("setTorqueFilterTime"), QStringLiteral("31")); // not reached
    QCOMPARE(f.text("curPositionLoopGain"), currentBefore);
    QVERIFY(f.widget<QPushButton>("pbtnSettingsToCurrent")->isEnabled());
    QCOMPARE(f.window.requestEngine()->gainWritesWaiting(), 0);
    QVERIFY(f.driveWrites().isEmpty());
}

void tst_GainMode::onlyAFiniteNumberInRangeIsWritten_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("written"); // the register value sent; -1: a warning and nothing sent

    // One field whose range holds 0 and one whose range does not: a text that is not a
    // finite number is refused in both, never written as 0.
    const struct {
        const char *name;
        const char *inRange;
        const char *inRangeShown;
        int inRangeWritten;
        const char *bound;
        const char *boundShown;
        int boundWritten;
    } fields[] = {{"setSpeedFeedforwardGain", "12.5", "12.5", 125, "0", "0.0", 0},
                  {"setPositionLoopGain", "45", "45.0", 450, "900", "900.0", 9000}};
    for (const auto &field : fields) {
        for (const char *typed : {"", "abc", "nan", "inf", "1e9", "0x10", "-"})
            QTest::addRow("%s \"%s\"", field.name, typed) << field.name << typed << QString() << -1;
        QTest::addRow("%s in range", field.name) << field.name << field.inRange << field.inRangeShown << field.inRangeWritten;
        QTest::addRow("%s at a bound", field.name) << field.name << field.bound << field.boundShown << field.boundWritten;
    }
}

void tst_GainMode::onlyAFiniteNumberInRangeIsWritten()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, written);
    // One loaded window serves every row: each press starts from seven valid texts.
    if (!typingWindow) {
        typingWindow.reset(new WindowFixture);
        QVERIFY(waitForLoad(*typingWindow));
        QCOMPARE(typingWindow->widget<QComboBox>("comBoxGainMode")->currentIndex(), 0);
    }
    WindowFixture &f = *typingWindow;
    auto *button = f.widget<QPushButton>("pbtnSettingsToCurrent");
    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), Bound);
    const QStringList valid = {"4.5", "40", "23", "20.1", "0.29", "50", "0.1"};
    for (int i = 0; i < GainSetFields.size(); ++i)
        f.widget<QLineEdit>(qPrintable(GainSetFields.at(i)))->setText(valid.at(i));
    f.widget<QLineEdit>(qPrintable(field))->setText(typed);
    const int reg = field == QLatin1String("setPositionLoopGain") ? 0xE262 : 0xE27D;
    const int writesBefore = f.driveWrites().size();

    DialogRecorder dialogs;
    button->click();
    QCOMPARE(f.widget<QLineEdit>(qPrintable(field))->text(), shown);
    if (written < 0) {
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages.first().title, field == QLatin1String("setPositionLoopGain")
                                                ? QStringLiteral("Position Loop Gain")
                                                : QStringLiteral("Speed Feedforward Gain"));
        QVERIFY(button->isEnabled());
        QCOMPARE(f.window.requestEngine()->gainWritesWaiting(), 0);
        QVERIFY(!f.window.requestEngine()->gainBlockRunning());
        QCOMPARE(f.driveWrites().size(), writesBefore);
        return;
    }
    QVERIFY(dialogs.messages.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), Bound);
    QTRY_COMPARE_WITH_TIMEOUT(f.driveWrites().size(), writesBefore + GainSetFields.size(), Bound);
    QVERIFY(f.driveWrites().mid(writesBefore).contains(write(reg, written)));
    QCOMPARE(f.drive.registerValue(quint16(reg - 0xC000)), quint16(written));
}

void tst_GainMode::modeChangeDuringAManualBlockLetsItFinish()
{
    WindowFixture f;
    QVERIFY(waitForLoad(f));
    auto *button = f.widget<QPushButton>("pbtnSettingsToCurrent");
    button->click(); // manual mode from the drive: seven writes queued
    QVERIFY(!button->isEnabled());
    f.widget<QComboBox>("comBoxGainMode")->setCurrentIndex(1);
    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), Bound);
    QTRY_COMPARE_WITH_TIMEOUT(f.driveWrites().size(), 8, Bound);
    QCOMPARE(f.driveWrites().first(), write(0xE258, 1));
    QCOMPARE(f.drive.registerValue(0xE27E), quint16(50));
    QCOMPARE(f.drive.registerValue(0x2258), quint16(1));
}

QTEST_MAIN(tst_GainMode)
#include "tst_gainmode.moc"
