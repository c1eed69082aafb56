/*
 * Feeds the alarm and fault page two-byte code words together with their register numbers, and
 * compares its text fields, tool tips and reset button with the expected state. The register
 * number picks the block a word belongs to, and a word of zero empties that block. The tests of
 * the page create a MonitorLanguage before the page, so that texts and catalogues are loaded in
 * that language; it writes its setting into the working directory, which initTestCase() first
 * moves to a temporary one. The last test leaves the page out and checks the catalogue warning by
 * itself.
 */
#include "alarm_error.h"
#include "faulthistory.h"
#include "monitorlanguage.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A word sent with this address fills the alarm block, one sent with the next address the fault
// block.
constexpr int AlarmRegister = 9719;
constexpr int FaultRegister = 9720;

// Builds the word with its high byte first: 45 becomes "2d", is padded to "002d" and ends as the
// bytes 00 2D. The value must lie between 0 and 65535, since more than four hex digits would give
// more than two bytes.
QByteArray word(int value)
{
    return QByteArray::fromHex(QByteArray::number(value, 16).rightJustified(4, '0'));
}

QStringList texts(const QList<QLineEdit *> &fields)
{
    QStringList shown;
    for (QLineEdit *field : fields)
        shown.append(field->text());
    return shown;
}

// Leaves out the first field, which shows the code, so a block of four fields yields three tips.
QStringList toolTips(const QList<QLineEdit *> &fields)
{
    QStringList tips;
    for (QLineEdit *field : fields.mid(1))
        tips.append(field->toolTip());
    return tips;
}

// Null strings compare equal to empty ones, so this list matches fields that were never filled as
// well as cleared ones.
QStringList emptyTexts(int count)
{
    QStringList none;
    for (int i = 0; i < count; ++i)
        none.append(QString());
    return none;
}

// Looks for the colour as text in the style sheet, so the page must write it with exactly this
// spacing.
bool isRed(QPushButton *button)
{
    return button->styleSheet().contains(QLatin1String("rgb(255, 0, 0)"));
}

} // namespace

class tst_Alarm_Error : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void builtInLanguage_data();
    void builtInLanguage();
    void codeWordFillsItsBlock_data();
    void codeWordFillsItsBlock();
    void zeroClearsTheBlock_data();
    void zeroClearsTheBlock();
    void pressWaitsForTheNextWord();
    void faultCatalogueReachesTheHistoryPage();
    void unreadCatalogueWarns_data();
    void unreadCatalogueWarns();

private:
    // Lives as long as the test object, because it stays the working directory through all the
    // tests; the directory is removed on destruction.
    QTemporaryDir dir;
};

void tst_Alarm_Error::initTestCase()
{
    QVERIFY(dir.isValid());
    // Must happen before the first MonitorLanguage, whose "settings.ini" would otherwise land in
    // the directory the test was started from.
    QDir::setCurrent(dir.path());
}

void tst_Alarm_Error::builtInLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("button");
    QTest::newRow("English") << "en_US"
                             << QStringList{"Alarm and Fault", "Alarm Current", "Alarm Name", "Alaem Cause",
                                            "Alarm Corrective", "Fault Current", "Fault Name", "Fault Cause",
                                            "Fault Corrective"}
                             << "Fault\nReset";
    QTest::newRow("Simplified Chinese") << "zh_CN"
                                        << QStringList{"警告与故障", "当前警告", "报警名称", "可能原因", "解决方案",
                                                       "当前故障", "故障名称", "可能原因", "解决方案"}
                                        << "故障\n复位";
}

void tst_Alarm_Error::builtInLanguage()
{
    QFETCH(QString, language);
    QFETCH(QStringList, captions);
    QFETCH(QString, button);
    // Has to stand before the page, which takes its texts while it is built, and is destroyed
    // after it, when the translator is removed again.
    MonitorLanguage inLanguage(language);
    Alarm_Error page(nullptr);
    QStringList shown{page.findChild<QGroupBox *>()->title()};
    // findChildren() follows the order of the child objects, so the expected captions depend on
    // the order in which the page holds its labels.
    for (QLabel *label : page.findChildren<QLabel *>())
        shown.append(label->text());
    QCOMPARE(shown, captions);
    QCOMPARE(page.faultResetButton()->text(), button);
    QCOMPARE(page.faultResetButton()->size(), QSize(45, 45));
    QVERIFY(!page.faultResetButton()->isEnabled());
    QVERIFY(page.faultResetButton()->styleSheet().contains(QLatin1String("rgb(232, 238, 247)")));
    QCOMPARE(page.font().family(), QStringLiteral("微软雅黑"));
    // fields(false) gives the alarm block and fields(true) the fault block; both start empty and
    // read-only.
    for (bool fault : {false, true}) {
        for (QLineEdit *field : page.fields(fault)) {
            QVERIFY(field->isReadOnly());
            QVERIFY(field->text().isEmpty());
        }
    }
}

void tst_Alarm_Error::codeWordFillsItsBlock_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("number");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("resetOffered");
    QTest::newRow("alarm 1") << "en_US" << AlarmRegister << 1
                             << QStringList{"AL-001", "Emergency stop", "External emergency stop input",
                                            "Ensure emergency button reset when the system is safe"}
                             << false;
    QTest::newRow("fault 45, English") << "en_US" << FaultRegister << 45
                                       << QStringList{"Er-045", "Motor code error",
                                                      "The same function is assigned to more than one digital input",
                                                      "Assign each digital input function to one input only"}
                                       << true;
    QTest::newRow("fault 45, Chinese") << "zh_CN" << FaultRegister << 45
                                       << QStringList{"Er-045", "DI功能重复分配", "同一功能被分配给多个数字输入",
                                                      "每个数字输入功能只分配给一个输入"}
                                       << true;
    // A reserved code has a name but neither cause nor remedy, and still offers the reset: the
    // fault rows expect it for known and unknown codes alike, the alarm rows for none.
    QTest::newRow("reserved fault") << "en_US" << FaultRegister << 2 << QStringList{"Er-002", "Reserved", "", ""} << true;
    QTest::newRow("fault 19, Chinese: unknown") << "zh_CN" << FaultRegister << 19 << QStringList{"Er-019", "", "", ""}
                                                << true;
    QTest::newRow("fault 50: unknown") << "en_US" << FaultRegister << 50 << QStringList{"Er-050", "", "", ""} << true;
    // The number follows a fixed zero and takes at least two digits: 1 gives "001", 45 gives "045"
    // and 100 gives "0100". An unknown code still shows its number and leaves the other three
    // fields empty.
    QTest::newRow("alarm 100: unknown") << "en_US" << AlarmRegister << 100 << QStringList{"AL-0100", "", "", ""}
                                        << false;
}

void tst_Alarm_Error::codeWordFillsItsBlock()
{
    QFETCH(QString, language);
    QFETCH(int, address);
    QFETCH(int, number);
    QFETCH(QStringList, shown);
    QFETCH(bool, resetOffered);
    MonitorLanguage inLanguage(language);
    Alarm_Error page(nullptr);
    const bool fault = address == FaultRegister;
    // Something else on show first: the word replaces it whole.
    page.handAlarmErrorSlot(word(fault ? 3 : 2), address);
    // The word before it was 3 for a fault and 2 for an alarm. No row tests those codes at those
    // addresses, so text left over from the first word would show up in the comparison.
    page.handAlarmErrorSlot(word(number), address);
    QCOMPARE(texts(page.fields(fault)), shown);
    // Each of the three descriptive fields repeats its text as a tool tip, which keeps a text
    // longer than the field readable.
    QCOMPARE(toolTips(page.fields(fault)), shown.mid(1));
    // With the cursor at 0 a long text is shown from its beginning, not from its end.
    for (QLineEdit *field : page.fields(fault))
        QCOMPARE(field->cursorPosition(), 0);
    // The word must leave the other block untouched.
    QCOMPARE(texts(page.fields(!fault)), emptyTexts(4));
    QCOMPARE(page.faultResetButton()->isEnabled(), resetOffered);
    QCOMPARE(isRed(page.faultResetButton()), resetOffered);
}

void tst_Alarm_Error::zeroClearsTheBlock_data()
{
    QTest::addColumn<int>("address");
    QTest::newRow("alarm") << AlarmRegister;
    QTest::newRow("fault") << FaultRegister;
}

void tst_Alarm_Error::zeroClearsTheBlock()
{
    QFETCH(int, address);
    MonitorLanguage inLanguage(QStringLiteral("en_US"));
    Alarm_Error page(nullptr);
    const bool fault = address == FaultRegister;
    page.handAlarmErrorSlot(word(1), address);
    // Makes sure there is something to clear, so the checks after the zero word can't pass on a
    // block that was empty all along.
    QVERIFY(!page.fields(fault).first()->text().isEmpty());
    page.handAlarmErrorSlot(word(0), address);
    QCOMPARE(texts(page.fields(fault)), emptyTexts(4));
    QCOMPARE(toolTips(page.fields(fault)), emptyTexts(3));
    QVERIFY(!page.faultResetButton()->isEnabled());
    QVERIFY(!isRed(page.faultResetButton()));
}

void tst_Alarm_Error::pressWaitsForTheNextWord()
{
    MonitorLanguage inLanguage(QStringLiteral("en_US"));
    Alarm_Error page(nullptr);
    QSignalSpy cleared(&page, &Alarm_Error::sendFaultClearSignal);
    page.handAlarmErrorSlot(word(9), FaultRegister);
    QTest::mouseClick(page.faultResetButton(), Qt::LeftButton);
    QCOMPARE(cleared.size(), 1);
    // The press itself disables the button, so a second click can't send another clear before the
    // next word arrives.
    QVERIFY(!page.faultResetButton()->isEnabled());
    // Any word brings the button back in line with the fault still shown.
    page.handAlarmErrorSlot(word(0), 9692);
    QVERIFY(page.faultResetButton()->isEnabled());
    // The zero came from 9692, which is neither code register, so it clears nothing; the same zero
    // at 9720 would have emptied this block.
    QCOMPARE(texts(page.fields(true)).first(), QStringLiteral("Er-009"));
    QCOMPARE(texts(page.fields(false)), emptyTexts(4));
}

void tst_Alarm_Error::faultCatalogueReachesTheHistoryPage()
{
    MonitorLanguage inLanguage(QStringLiteral("zh_CN"));
    // Created before the page, which gets a pointer to it, and therefore destroyed after it.
    FaultHistory history;
    Alarm_Error page(&history);
    // The history page now names Chinese faults.
    history.handleFaultHistorySlot(QByteArray::fromHex("010302000cffff"));
    QCOMPARE(history.historyTable()->item(0, 2)->text(), QStringLiteral("温度过高"));
}

void tst_Alarm_Error::unreadCatalogueWarns_data()
{
    // The enum travels as an int and is cast back in the test, so it needs no metatype of its own.
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("text");
    QTest::newRow("read") << int(CatalogueReadResult::Read) << true << QString();
    QTest::newRow("missing") << int(CatalogueReadResult::Missing) << false << "missing";
    QTest::newRow("unopenable") << int(CatalogueReadResult::Unopenable) << false << "unopenable";
}

void tst_Alarm_Error::unreadCatalogueWarns()
{
    QFETCH(int, result);
    QFETCH(bool, read);
    QFETCH(QString, text);
    DialogRecorder taken;
    QWidget page;
    QCOMPARE(catalogueRead(&page, CatalogueReadResult(result), QStringLiteral("title"),
                                          QStringLiteral("missing"), QStringLiteral("unopenable")),
             read);
    // With nothing recorded there is no message to inspect, and first() may not be called on an
    // empty list.
    if (read) {
        QVERIFY(taken.messages.isEmpty());
        return;
    }
    // A failed comparison leaves the function here, so first() is reached only when a message
    // exists.
    QCOMPARE(taken.messages.size(), 1);
    const UserDialogs::Message &notice = taken.messages.first();
    QCOMPARE(notice.icon, QMessageBox::Warning);
    QCOMPARE(notice.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(notice.parent, &page);
    QCOMPARE(notice.title, QStringLiteral("title"));
    QCOMPARE(notice.text, text);
}

QTEST_MAIN(tst_Alarm_Error)
#include "tst_alarm_error.moc"
