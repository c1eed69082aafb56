/*
 * Exercises the I/O control page from both sides: register words arriving from the drive and
 * choices made in its combo boxes and buttons. Requests leave the page as signals, which
 * logRequests writes into one list, so the tests can check values, order and the absence of a
 * request together. Words from the drive change the display without asking for a write, whereas
 * user choices and forced inputs do ask for one. Some tests also compare the frame that
 * monitorWriteFrame builds for such a request, and the last one connects the page to a
 * Control_Run.
 */
#include "control_run.h"
#include "frames.h"
#include "io_control.h"
#include "monitorframes.h"
#include "monitorlanguage.h"

#include <QGroupBox>
#include <QPixmap>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Two bytes, high byte first, as a register holds them: 0x27 becomes 00 27. The padding to four
// digits keeps small values from shrinking to one byte.
QByteArray word(int value)
{
    return QByteArray::fromHex(QByteArray::number(value, 16).rightJustified(4, '0'));
}

// Every request signal of the page, in emission order.
QStringList *logRequests(io_control &page, QObject *context)
{
    // The list lives on the heap because the connected lambdas write to it after this function has
    // returned. It belongs to the context object, whose destruction deletes it.
    auto *log = new QStringList;
    // Builds a slot that logs the signal's name and its argument, for example "DIsource 1". The
    // name is captured as a pointer, which works because the callers pass string literals.
    auto one = [log](const char *name) { return [log, name](int a) { log->append(QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(a)); }; };
    auto two = [log](const char *name) {
        return [log, name](int a, int b) { log->append(QStringLiteral("%1 %2 %3").arg(QLatin1String(name)).arg(a).arg(b)); };
    };
    QObject::connect(&page, &io_control::DIsourceChangedSignal, context, one("DIsource"));
    QObject::connect(&page, &io_control::DOsourceChangedSignal, context, one("DOsource"));
    QObject::connect(&page, &io_control::DIfunctionChangedSignal, context, two("DIfunction"));
    QObject::connect(&page, &io_control::DOfunctionChangedSignal, context, two("DOfunction"));
    QObject::connect(&page, &io_control::DIBtnclickedSignal, context, one("DIforcing"));
    QObject::connect(&page, &io_control::DOBtnclickedSignal, context, one("DOforcing"));
    // The flag is logged as a number, 1 for on and 0 for off.
    QObject::connect(&page, &io_control::DIEnableSignal, context, [log](bool on) { log->append(QStringLiteral("DIEnable %1").arg(on)); });
    QObject::connect(&page, &io_control::DIEnableNumSignal, context, one("DIEnableNum"));
    // Callers declare the context after the page, so it goes first and takes its connections with
    // it. The page can then no longer reach the deleted list while it is being destroyed.
    QObject::connect(context, &QObject::destroyed, [log] { delete log; });
    return log;
}

} // namespace

class tst_io_control : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void initialState_data();
    void initialState();
    void functionWordChoosesItsItem_data();
    void functionWordChoosesItsItem();
    void otherRegistersChangeNothing();
    void sourceEnablesItsButtons();
    void forcingSendsTheWholeMask();
    void userFunctionChoiceIsRequested();
    void controlPageForcesAnInput();
    void servoEnableSearch_data();
    void servoEnableSearch();
    void forcingTheServoInputShowsTheServoOn();

private:
    QTemporaryDir dir;
};

// Prepares an empty working directory shared by the tests of this class.
void tst_io_control::initTestCase()
{
    QVERIFY(dir.isValid());
    QDir::setCurrent(dir.path());
}

void tst_io_control::initialState_data()
{
    // Order of the texts: group title, two input sources, two output sources, item 0 of the
    // function lists, item 1 of the input lists and the last item of the first output list.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("English") << "en_US"
                             << QStringList{"I/O Control", "0:External hardware terminal control", "1:Auxiliary input control",
                                            "0:Internal program control", "1:Auxiliary output control",
                                            "0:Non-function", "1:Enabled Servo", "13:Origin return finish"};
    QTest::newRow("Simplified Chinese") << "zh_CN"
                                        << QStringList{"I/O控制", "0：外部端子控制", "1：辅助输入控制", "0：内部程序控制",
                                                       "1：辅助输出控制", "0:无功能", "1:伺服使能", "42:32位计数器"};
}

void tst_io_control::initialState()
{
    QFETCH(QString, language);
    QFETCH(QStringList, texts);
    MonitorLanguage inLanguage(language);
    io_control page;
    QCOMPARE(page.findChild<QGroupBox *>()->title(), texts.at(0));
    QComboBox *diSource = page.sourceCombo(false);
    QComboBox *doSource = page.sourceCombo(true);
    QCOMPARE((QStringList{diSource->itemText(0), diSource->itemText(1), doSource->itemText(0), doSource->itemText(1)}),
             texts.mid(1, 4));
    QCOMPARE(diSource->currentIndex(), 0);
    QCOMPARE(doSource->currentIndex(), 0);
    QCOMPARE(diSource->font().pointSize(), 9);
    for (int row = 0; row < 16; ++row) {
        for (bool output : {false, true}) {
            QComboBox *combo = page.functionCombo(output, row);
            QCOMPARE(combo->currentIndex(), 0);
            QCOMPARE(combo->currentText(), texts.at(5));
            // Both sources start at index 0, where the buttons are disabled; they become usable
            // once source 1 is chosen.
            QPushButton *button = page.forcingButton(output, row);
            QVERIFY(button->isCheckable());
            QVERIFY(!button->isChecked());
            QVERIFY(!button->isEnabled());
            QCOMPARE(button->size(), QSize(24, 22));
        }
        QCOMPARE(page.functionCombo(false, row)->itemText(1), texts.at(6));
    }
    // The output list has a different length per language, so its last item is found by count: 13
    // in English, 42 in Chinese.
    QCOMPARE(page.functionCombo(true, 0)->itemText(page.functionCombo(true, 0)->count() - 1), texts.at(7));
    // The switch pictures load by their slash-less names.
    QCOMPARE(QPixmap(QStringLiteral(":pic/pic/on.png")).size(), QSize(37, 32));
    QCOMPARE(QPixmap(QStringLiteral(":pic/pic/off.png")).size(), QSize(37, 32));
    QVERIFY(!page.forcingButton(false, 0)->icon().isNull());
}

// The low byte's hexadecimal digits are the item index written in decimal, so 0x0027 and 0x0127
// both select item 27. Index -1, no selection, stands for digits that form no decimal number
// (0x1A) and for numbers past the end of the list. Output function 20 exists only in the Chinese
// list.
void tst_io_control::functionWordChoosesItsItem_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("index");
    QTest::newRow("DI1 27") << "en_US" << 8403 << 0x0027 << 27;
    QTest::newRow("DI1 27, logic digit 1") << "en_US" << 8403 << 0x0127 << 27;
    QTest::newRow("DI1 1a: no item") << "en_US" << 8403 << 0x001A << -1;
    QTest::newRow("DI1 31: beyond the list") << "en_US" << 8403 << 0x0031 << -1;
    QTest::newRow("DO1 20, English: no item") << "en_US" << 8423 << 0x0020 << -1;
    QTest::newRow("DO1 20, Chinese") << "zh_CN" << 8423 << 0x0020 << 20;
    QTest::newRow("DO16 13") << "en_US" << 8438 << 0x0013 << 13;
}

void tst_io_control::functionWordChoosesItsItem()
{
    QFETCH(QString, language);
    QFETCH(int, address);
    QFETCH(int, value);
    QFETCH(int, index);
    MonitorLanguage inLanguage(language);
    io_control page;
    QObject context;
    const QStringList *log = logRequests(page, &context);
    const bool output = address >= 8423;
    const int row = address - (output ? 8423 : 8403);
    // Selects item 5 first, so that the expected index, above all -1, must come from the word
    // under test.
    page.handleio_DIDOFuncSlot(word(5), address);
    page.handleio_DIDOFuncSlot(word(value), address);
    QCOMPARE(page.functionCombo(output, row)->currentIndex(), index);
    // Showing the drive's assignment asks for nothing.
    QVERIFY(log->isEmpty());
}

void tst_io_control::otherRegistersChangeNothing()
{
    MonitorLanguage inLanguage(QStringLiteral("en_US"));
    io_control page;
    QObject context;
    const QStringList *log = logRequests(page, &context);
    // Neighbours of the two function ranges, 8403 to 8418 and 8423 to 8438, along with the input
    // state register and zero.
    for (int address : {8402, 8419, 8420, 8421, 8422, 8439, 9717, 0})
        page.handleio_DIDOFuncSlot(word(3), address);
    for (int row = 0; row < 16; ++row) {
        QCOMPARE(page.functionCombo(false, row)->currentIndex(), 0);
        QCOMPARE(page.functionCombo(true, row)->currentIndex(), 0);
    }
    QVERIFY(log->isEmpty());
}

void tst_io_control::sourceEnablesItsButtons()
{
    MonitorLanguage inLanguage(QStringLiteral("en_US"));
    io_control page;
    QObject context;
    const QStringList *log = logRequests(page, &context);
    // Changing the index in code emits the same request as a choice by the user.
    page.sourceCombo(false)->setCurrentIndex(1);
    QCOMPARE(*log, QStringList{"DIsource 1"});
    // Source 1 is not written as the value 1: the frame carries ffff. Its first bytes are device
    // 01, function 06 (write one register) and the register number.
    QCOMPARE(monitorWriteFrame(MonitorWrite::DISource, 1)->toHex(), framed("0106e0c8ffff").toHex());
    for (int row = 0; row < 16; ++row) {
        QVERIFY(page.forcingButton(false, row)->isEnabled());
        QVERIFY(!page.forcingButton(true, row)->isEnabled());
    }
    // Row 4 is bit 4 of the mask, hence 16.
    page.forcingButton(false, 4)->click();
    page.sourceCombo(false)->setCurrentIndex(0);
    // Back to the terminals: the buttons keep their state and no mask goes out.
    QCOMPARE(*log, (QStringList{"DIsource 1", "DIforcing 16", "DIsource 0"}));
    for (int row = 0; row < 16; ++row)
        QVERIFY(!page.forcingButton(false, row)->isEnabled());
    QVERIFY(page.forcingButton(false, 4)->isChecked());
    // The outputs have their own source, so their buttons become usable even though the inputs are
    // back at source 0.
    page.sourceCombo(true)->setCurrentIndex(1);
    QVERIFY(page.forcingButton(true, 15)->isEnabled());
    QCOMPARE(log->last(), QStringLiteral("DOsource 1"));
}

void tst_io_control::forcingSendsTheWholeMask()
{
    MonitorLanguage inLanguage(QStringLiteral("en_US"));
    io_control page;
    QObject context;
    const QStringList *log = logRequests(page, &context);
    // Needed before any click, because click() does nothing on a disabled button.
    page.sourceCombo(false)->setCurrentIndex(1);
    page.sourceCombo(true)->setCurrentIndex(1);
    page.forcingButton(false, 2)->click();
    page.forcingButton(false, 0)->click();
    page.forcingButton(true, 15)->click();
    page.forcingButton(false, 2)->click();
    // Each click sends the full state of its side, not just the changed bit. Button 2 gives 4,
    // adding button 0 gives 5, and releasing button 2 leaves 1. Output 15 gives 32768 from a mask
    // of its own. The first two log entries are the source changes.
    QCOMPARE(log->mid(2), (QStringList{"DIforcing 4", "DIforcing 5", "DOforcing 32768", "DIforcing 1"}));
    QCOMPARE(monitorWriteFrame(MonitorWrite::DIForcing, 5)->toHex(), framed("010620ca0005").toHex());
    QCOMPARE(monitorWriteFrame(MonitorWrite::DOForcing, 32768)->toHex(), framed("010620cb8000").toHex());
    QVERIFY(page.forcingButton(false, 0)->isChecked());
    QVERIFY(!page.forcingButton(false, 2)->isChecked());
}

void tst_io_control::userFunctionChoiceIsRequested()
{
    MonitorLanguage inLanguage(QStringLiteral("en_US"));
    io_control page;
    QObject context;
    const QStringList *log = logRequests(page, &context);
    // Unlike a word from the drive, this change is logged as a request, with the row first and the
    // function second.
    page.functionCombo(false, 2)->setCurrentIndex(27);
    page.functionCombo(true, 15)->setCurrentIndex(13);
    QCOMPARE(*log, (QStringList{"DIfunction 2 27", "DOfunction 15 13"}));
    // Function 27 is written as 0027, the same digits-as-decimal form in which the page reads it.
    QCOMPARE(monitorWriteFrame(MonitorWrite::DIFunction, 2, 27)->toHex(), framed("0106e0d50027").toHex());
}

void tst_io_control::controlPageForcesAnInput()
{
    MonitorLanguage inLanguage(QStringLiteral("en_US"));
    io_control page;
    QObject context;
    const QStringList *log = logRequests(page, &context);
    page.handleio_DIDOFuncSlot(word(1), 8405); // DI3 carries "Enabled Servo"
    // The buttons are disabled: the control page still switches its input.
    page.handleBtnEnableSlot(2, true);
    QVERIFY(page.forcingButton(false, 2)->isChecked());
    // Rows run from 0 to 15; -1 and 16 must be ignored, and neither adds a log entry.
    page.handleBtnEnableSlot(-1, true);
    page.handleBtnEnableSlot(16, true);
    page.handleBtnEnableSlot(0, true);
    page.handleBtnEnableSlot(2, false);
    // The mask goes from 4 to 5 to 1 as inputs 2 and 0 are set and input 2 is released. There is
    // no DIEnable entry although DI3 carries the servo function: a switch that came from the
    // control page is not reported back to it.
    QCOMPARE(*log, (QStringList{"DIforcing 4", "DIforcing 5", "DIforcing 1"}));
    QVERIFY(!page.forcingButton(false, 2)->isChecked());
}

// The page reports the lowest row that carries function 1, so rows 1 and 4 give 1. With no such
// row it reports 16, one past the last valid row.
void tst_io_control::servoEnableSearch_data()
{
    QTest::addColumn<QList<int>>("servoRows");
    QTest::addColumn<int>("reported");
    QTest::newRow("DI2 and DI5") << QList<int>{1, 4} << 1;
    QTest::newRow("DI16 only") << QList<int>{15} << 15;
    QTest::newRow("none") << QList<int>() << 16;
}

void tst_io_control::servoEnableSearch()
{
    QFETCH(QList<int>, servoRows);
    QFETCH(int, reported);
    MonitorLanguage inLanguage(QStringLiteral("en_US"));
    io_control page;
    QObject context;
    const QStringList *log = logRequests(page, &context);
    for (int row = 0; row < 16; ++row)
        page.handleio_DIDOFuncSlot(word(servoRows.contains(row) ? 1 : 3), 8403 + row);
    // Once per cycle, after DI16's word.
    QCOMPARE(*log, QStringList{QStringLiteral("DIEnableNum %1").arg(reported)});
}

void tst_io_control::forcingTheServoInputShowsTheServoOn()
{
    MonitorLanguage inLanguage(QStringLiteral("en_US"));
    io_control page;
    Control_Run control;
    // Passes the servo state from this page to the control page, one way only.
    connect(&page, &io_control::DIEnableSignal, &control, &Control_Run::DIEnableSlot);
    QSignalSpy servo(&control, &Control_Run::BtnEnableSignal);
    QObject context;
    const QStringList *log = logRequests(page, &context);
    // DI1 has to carry function 1 before it is forced; that is what makes the click report a servo
    // state as well.
    page.handleio_DIDOFuncSlot(word(1), 8403);
    page.sourceCombo(false)->setCurrentIndex(1);
    page.forcingButton(false, 0)->click();
    // The servo state is reported before the mask goes out. The skipped first entry is the source
    // change.
    QCOMPARE(log->mid(1), (QStringList{"DIEnable 1", "DIforcing 1"}));
    QVERIFY(control.servoButton()->isChecked());
    page.forcingButton(false, 0)->click();
    QCOMPARE(log->mid(3), (QStringList{"DIEnable 0", "DIforcing 0"}));
    QVERIFY(!control.servoButton()->isChecked());
    // The servo button followed the input twice without emitting its own request, so showing the
    // state does not send a command back.
    QCOMPARE(servo.size(), 0);
}

QTEST_MAIN(tst_io_control)
#include "tst_io_control.moc"
