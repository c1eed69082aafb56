/*
 * Runs the gain tuning window's notch filter section against a simulated drive and compares the
 * frames that reach it with blocks built here by hand. The helpers tie the two ends together: one
 * types a distinct value into each notch field, the other encodes the same values as the write the
 * drive should get. The tests follow the mode from the combo box to locked fields and a disabled
 * button, then a button press through checking, queueing and spaced writing. Tests that talk to
 * the drive wait for the initial load first, because the load overwrites the mode shown.
 */
#include "gaintuningfixture.h"
#include "dialogrecorder.h"
#include "settings.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds a field's object name: "set", 3 and "Frequency" give "setNotch3Frequency". The "set"
// fields take the user's input, the "cur" fields show the current values.
QString notchField(const char *column, int filter, const char *quantity)
{
    return QStringLiteral("%1Notch%2%3").arg(QLatin1String(column)).arg(filter).arg(QLatin1String(quantity));
}

// The order matters: typeNotchValues pairs these by index with its values, and notchBlock lays out
// its registers in the same order.
const QList<const char *> Quantities = {"Frequency", "WidthGrade", "DeepGrade"};

// Notch n set to 1000 n Hz, width grade n, depth grade 10 n.
void typeNotchValues(GainTuning &window)
{
    for (int filter = 1; filter <= 4; ++filter) {
        const QList<int> values = {1000 * filter, filter, 10 * filter};
        for (int q = 0; q < Quantities.size(); ++q)
            window.findChild<QLineEdit *>(notchField("set", filter, Quantities.at(q)))->setText(QString::number(values.at(q)));
    }
}

// The write expected for a run of neighbouring filters, three registers each. For filter 3 alone
// the values 3000, 3 and 30 become 0bb8 0003 001e, starting at 0xE297 + 6 = 0xE29D.
QByteArray notchBlock(int firstFilter, int lastFilter)
{
    QList<int> values;
    for (int filter = firstFilter; filter <= lastFilter; ++filter)
        values += {1000 * filter, filter, 10 * filter};
    QByteArray fields;
    // Padding to four hex digits makes each value exactly two bytes, high byte first; a bare "3"
    // would fill only one.
    for (const int value : values)
        fields += QByteArray::fromHex(QByteArray::number(value, 16).rightJustified(4, '0'));
    return writeRequest(static_cast<quint16>(0xE297 + 3 * (firstFilter - 1)), fields);
}

} // namespace

class tst_VibrationSuppression : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void modeLocksTheAdaptedFilters_data();
    void modeLocksTheAdaptedFilters();
    void manualModeUnlocksEveryFilter();
    void modeIsWrittenOnlyAfterTheLoad();
    void setButtonWritesTheUserFilters_data();
    void setButtonWritesTheUserFilters();
    void refusedValueStopsThePress_data();
    void refusedValueStopsThePress();
    void modeChangeWhileBlocksAreQueued_data();
    void modeChangeWhileBlocksAreQueued();

private:
    QTemporaryDir workDir;
};

void tst_VibrationSuppression::initTestCase()
{
    QVERIFY(workDir.isValid());
    // Changed before the settings are written, so that a file opened by a relative path lands in
    // the temporary directory. English is set because refusedValueStopsThePress compares dialog
    // titles as text.
    QDir::setCurrent(workDir.path());
    SettingsFile().setValue(QStringLiteral("Language/Language"), QStringLiteral("en_US"));
}

void tst_VibrationSuppression::modeLocksTheAdaptedFilters_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<int>>("locked");
    QTest::addColumn<bool>("buttonEnabled");
    QTest::newRow("0 : manual") << 0 << QList<int>{} << true;
    QTest::newRow("1 : notch 3 adapted") << 1 << QList<int>{3} << true;
    QTest::newRow("2 : notches 3 and 4 adapted") << 2 << QList<int>{3, 4} << true;
    // With all four filters adapted there is nothing left for the user to write, so the button is
    // disabled too.
    QTest::newRow("3 : all adapted") << 3 << QList<int>{1, 2, 3, 4} << false;
    QTest::newRow("4 : all adapted") << 4 << QList<int>{1, 2, 3, 4} << false;
}

void tst_VibrationSuppression::modeLocksTheAdaptedFilters()
{
    QFETCH(int, mode);
    QFETCH(QList<int>, locked);
    QFETCH(bool, buttonEnabled);
    GainTuning window;
    window.findChild<QComboBox *>("comBoxNotchMode")->setCurrentIndex(mode);
    for (int filter = 1; filter <= 4; ++filter) {
        for (const char *quantity : Quantities) {
            auto *field = window.findChild<QLineEdit *>(notchField("set", filter, quantity));
            const bool editable = !locked.contains(filter);
            QCOMPARE(field->isEnabled(), editable);
            QCOMPARE(field->palette().color(QPalette::Text), editable ? QColor(Qt::black) : QColor(160, 160, 164));
        }
    }
    QCOMPARE(window.findChild<QPushButton *>("pbtnSettingsToCurrent_Notch")->isEnabled(), buttonEnabled);
}

void tst_VibrationSuppression::manualModeUnlocksEveryFilter()
{
    GainTuning window;
    auto *combo = window.findChild<QComboBox *>("comBoxNotchMode");
    // The detour through mode 3 matters: a combo box signals only a changed index, so choosing 0
    // when it is already selected would unlock nothing.
    combo->setCurrentIndex(3);
    combo->setCurrentIndex(0);
    for (QLineEdit *field : window.findChildren<QLineEdit *>(QRegularExpression("^setNotch")))
        QVERIFY(field->isEnabled());
    QVERIFY(window.findChild<QPushButton *>("pbtnSettingsToCurrent_Notch")->isEnabled());
}

void tst_VibrationSuppression::modeIsWrittenOnlyAfterTheLoad()
{
    WindowFixture f;
    auto *combo = f.widget<QComboBox>("comBoxNotchMode");
    // A choice made before the load is done must neither reach the drive nor survive it.
    combo->setCurrentIndex(3);
    QVERIFY(waitForLoad(f));
    QCOMPARE(combo->currentIndex(), 0); // the drive's mode
    QVERIFY(f.driveWrites().isEmpty());
    combo->setCurrentIndex(2);
    QTRY_COMPARE_WITH_TIMEOUT(f.driveWrites(), QList<QByteArray>{write(0xE296, 2)}, Bound);
}

void tst_VibrationSuppression::setButtonWritesTheUserFilters_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<QByteArray>>("blocks");
    QTest::newRow("0 : three blocks") << 0 << QList<QByteArray>{notchBlock(1, 2), notchBlock(3, 3), notchBlock(4, 4)};
    QTest::newRow("1 : notch 3 left out") << 1 << QList<QByteArray>{notchBlock(1, 2), notchBlock(4, 4)};
    QTest::newRow("2 : notches 1 and 2 only") << 2 << QList<QByteArray>{notchBlock(1, 2)};
}

void tst_VibrationSuppression::setButtonWritesTheUserFilters()
{
    QFETCH(int, mode);
    QFETCH(QList<QByteArray>, blocks);
    WindowFixture f;
    // Set in the drive before the load, so the window takes the mode over without writing it; a
    // mode write would break the exact comparison of the writes below.
    f.drive.setRegister(0x2296, quint16(mode));
    QVERIFY(waitForLoad(f));
    typeNotchValues(f.window);
    auto *button = f.widget<QPushButton>("pbtnSettingsToCurrent_Notch");
    button->click();
    QVERIFY(!button->isEnabled());
    // The current fields show each queued block at once.
    for (int filter = 1; filter <= 4; ++filter) {
        // Notches 1 and 2 are the user's in each mode tested here, notch 3 only in mode 0, notch 4
        // in modes 0 and 1. A filter left out keeps showing 5000.
        const bool written = filter <= 2 || (filter == 3 && mode == 0) || (filter == 4 && mode < 2);
        QCOMPARE(f.text(qPrintable(notchField("cur", filter, "Frequency"))), written ? QString::number(1000 * filter)
                                                                                      : QStringLiteral("5000"));
    }
    QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), Bound);
    QTRY_COMPARE_WITH_TIMEOUT(f.driveWrites(), blocks, Bound);
    // Negative until the first block is found, which has no predecessor to keep its distance from.
    // Other emitted frames are skipped, so the interval is measured from block to block.
    double previous = -1;
    for (const auto &e : f.emitted) {
        if (!blocks.contains(e.first))
            continue;
        if (previous >= 0)
            QVERIFY(e.second - previous >= NotchIntervalMs);
        previous = e.second;
    }
    QVERIFY(!f.window.requestEngine()->notchTimerRunning());
}

void tst_VibrationSuppression::refusedValueStopsThePress_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("title");
    QTest::newRow("editable filter") << 0 << "setNotch1WidthGrade" << "Notch-filter1 Width Grade";
    // Mode 1 locks notch 3 and leaves it out of the blocks, yet a bad value in it still stops the
    // press.
    QTest::newRow("locked filter") << 1 << "setNotch3Frequency" << "Notch-filter3 Frequency";
}

void tst_VibrationSuppression::refusedValueStopsThePress()
{
    QFETCH(int, mode);
    QFETCH(QString, field);
    QFETCH(QString, title);
    WindowFixture f;
    f.drive.setRegister(0x2296, quint16(mode));
    QVERIFY(waitForLoad(f));
    typeNotchValues(f.window);
    // Put in after the valid values, so this is the one field to be refused: 10 as a frequency or
    // 4097 as a width grade.
    f.window.findChild<QLineEdit *>(field)->setText(field.contains("Frequency") ? "10" : "4097");
    DialogRecorder dialogs;
    auto *button = f.widget<QPushButton>("pbtnSettingsToCurrent_Notch");
    button->click();
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages.first().title, title);
    QCOMPARE(f.window.findChild<QLineEdit *>(field)->text(), QString());
    QVERIFY(button->isEnabled());
    // One refused value holds back the whole press: no block waits, and notch 1 still shows its
    // old frequency even when its own was valid.
    QCOMPARE(f.window.requestEngine()->notchWritesWaiting(), 0);
    QCOMPARE(f.text("curNotch1Frequency"), QStringLiteral("5000"));
}

void tst_VibrationSuppression::modeChangeWhileBlocksAreQueued_data()
{
    QTest::addColumn<int>("newMode");
    QTest::addColumn<bool>("buttonEnabled");
    QTest::newRow("to another writable mode") << 1 << true;
    QTest::newRow("to an adaptive mode") << 3 << false;
}

void tst_VibrationSuppression::modeChangeWhileBlocksAreQueued()
{
    QFETCH(int, newMode);
    QFETCH(bool, buttonEnabled);
    WindowFixture f;
    QVERIFY(waitForLoad(f));
    typeNotchValues(f.window);
    auto *button = f.widget<QPushButton>("pbtnSettingsToCurrent_Notch");
    button->click();
    // Changed right after the click, while the blocks are still queued.
    f.widget<QComboBox>("comBoxNotchMode")->setCurrentIndex(newMode);
    QCOMPARE(button->isEnabled(), buttonEnabled);

    const QList<QByteArray> blocks = {notchBlock(1, 2), notchBlock(3, 3), notchBlock(4, 4)};
    GainTuningRequests *engine = f.window.requestEngine();
    QTRY_VERIFY_WITH_TIMEOUT(!engine->notchBlockRunning(), Bound);
    QVERIFY(!engine->notchTimerRunning());
    // The mode overtakes the queued blocks, and all three still follow, including those of filters
    // the new mode adapts.
    QTRY_COMPARE_WITH_TIMEOUT(f.driveWrites(), QList<QByteArray>{write(0xE296, newMode)} + blocks, Bound);
    // Checked again once the queue has run out, since its end must not enable the button in an
    // adaptive mode.
    QCOMPARE(button->isEnabled(), buttonEnabled);
    double previous = -1;
    for (const auto &e : f.emitted) {
        if (!blocks.contains(e.first))
            continue;
        if (previous >= 0)
            QVERIFY(e.second - previous >= NotchIntervalMs);
        previous = e.second;
    }
}

QTEST_MAIN(tst_VibrationSuppression)
#include "tst_vibrationsuppression.moc"
