/*
 * Operates the control and run page as a user and as the drive would, and compares the signals it
 * sends, written as lines of text, with the expected ones. Edits travel outwards: finishing a
 * field, choosing a combo item or pressing a button gives one line in the log of logSignals().
 * Values read from the drive travel inwards through handleReadFinishSlot(), which must update the
 * widgets without sending anything back. The servo button depends on slots that report the input
 * source, the number of the enabling input and its state, so the tests call these before they
 * click.
 */
#include "control_run.h"
#include "monitorlanguage.h"

#include <QGroupBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every signal of the page, in emission order.
QStringList *logSignals(Control_Run &page, QObject *context)
{
    // The list belongs to `context` and is deleted with it. The tests declare the page first, so
    // `context` goes first and takes the connections along: the page can't append to a deleted
    // list while it is being destroyed.
    auto *log = new QStringList;
    // Makes a slot that logs a signal's name and its one argument, as in "method 2"; `two` does
    // the same for two arguments, as in "field 3 13". Only the pointer to the name is kept, so it
    // must be a string literal.
    auto one = [log](const char *name) { return [log, name](int a) { log->append(QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(a)); }; };
    auto two = [log](const char *name) {
        return [log, name](int a, int b) { log->append(QStringLiteral("%1 %2 %3").arg(QLatin1String(name)).arg(a).arg(b)); };
    };
    QObject::connect(&page, &Control_Run::methodComboBoxchangedSignal, context, one("method"));
    QObject::connect(&page, &Control_Run::Pn300ComboBoxChangedSignal, context, one("Pn300"));
    QObject::connect(&page, &Control_Run::LineEditChangedSignal, context, two("field"));
    QObject::connect(&page, &Control_Run::otherComboBoxChangedSignal, context, two("combo"));
    QObject::connect(&page, &Control_Run::BtnEnableSignal, context, two("servo"));
    QObject::connect(&page, &Control_Run::readBtnclickedSignal, context, [log] { log->append(QStringLiteral("read")); });
    // Runs in the destructor of `context`, so a caller must not use the returned pointer after
    // that.
    QObject::connect(context, &QObject::destroyed, [log] { delete log; });
    return log;
}

} // namespace

class tst_Control_Run : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void builtInLanguage_data();
    void builtInLanguage();
    void typedTextIsSent_data();
    void typedTextIsSent();
    void focusWithoutChangeSendsNothing();
    void methodTabAndComboStayEqual();
    void inputTerminalSwapsTheWidthList();
    void otherCombosNameTheirParameter();
    void readResultShowsTheDrive_data();
    void readResultShowsTheDrive();
    void pn300WaitsForEveryDigit();
    void servoNeedsAnEnableInput();
    void servoSwitchesItsInput();

private:
    QTemporaryDir dir;
};

void tst_Control_Run::initTestCase()
{
    QVERIFY(dir.isValid());
    // MonitorLanguage writes "settings.ini" to the working directory, so this has to come before
    // the first one is created.
    QDir::setCurrent(dir.path());
}

void tst_Control_Run::builtInLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("texts");
    // The texts stand in the order in which the test collects them: group title, first label,
    // first method, read button, third tab, then items 4 and 3 of the width list.
    QTest::newRow("English") << "en_US"
                             << QStringList{"Control and Run", "Control Method:", "0:Position Mode", "Read",
                                            "Torque Mode", "4:No filtering", "3:9.6us(52K)"};
    QTest::newRow("Simplified Chinese") << "zh_CN"
                                        << QStringList{"控制与运行", "控制方式", "0：位置模式", "读取", "转矩模式",
                                                       "4:无滤波", "3:9.6us(52K)"};
}

void tst_Control_Run::builtInLanguage()
{
    QFETCH(QString, language);
    QFETCH(QStringList, texts);
    MonitorLanguage inLanguage(language);
    Control_Run page;
    QComboBox *width = page.settingCombo(3);
    QCOMPARE((QStringList{page.findChild<QGroupBox *>()->title(), page.findChild<QLabel *>()->text(),
                          page.methodCombo()->itemText(0), page.readButton()->text(), page.methodTabs()->tabText(2),
                          width->itemText(4), width->itemText(3)}),
             texts);
    QCOMPARE(page.methodCombo()->currentIndex(), 0);
    QCOMPARE(page.methodTabs()->currentIndex(), 0);
    // What the fields show before anything is read. Fields 3, 6, 8 and 9 carry one decimal because
    // their values are sent in tenths; the others are sent as whole numbers.
    const QStringList initial{"10000", "131072", "10000", "100.0", "100", "100", "5000.0", "100", "3000.0", "3000.0"};
    for (int index = 0; index < 10; ++index)
        QCOMPARE(page.field(index)->text(), initial.at(index));
    QVERIFY(!page.servoButton()->isEnabled());
    QVERIFY(!page.servoButton()->isChecked());
    QCOMPARE(page.servoButton()->size(), QSize(45, 45));
    QVERIFY(!page.servoButton()->icon().isNull());
    QVERIFY(page.readButton()->isEnabled());
}

void tst_Control_Run::typedTextIsSent_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("sent");
    // 1.25 is 12.5 tenths and goes up to 13, while -1.25 in the next row is -12.5 tenths and
    // becomes -12: a half goes towards the larger number on both sides of zero.
    QTest::newRow("tenths round half up") << 3 << "1.25" << QStringList{"field 3 13"};
    QTest::newRow("negative tenths lose the fraction") << 3 << "-1.25" << QStringList{"field 3 -12"};
    QTest::newRow("tenths") << 3 << "12.34" << QStringList{"field 3 123"};
    QTest::newRow("fraction dropped") << 0 << "1.9" << QStringList{"field 0 1"};
    QTest::newRow("fraction dropped, negative") << 0 << "-1.9" << QStringList{"field 0 -1"};
    // Field 1 accepts whole numbers only, so "1.5" counts as unreadable and is sent as 0. Field 0
    // takes a decimal and drops its fraction, as in the rows above.
    QTest::newRow("whole field, fraction") << 1 << "1.5" << QStringList{"field 1 0"};
    QTest::newRow("not a number") << 8 << "fast" << QStringList{"field 8 0"};
    QTest::newRow("signed 16") << 7 << "-300" << QStringList{"field 7 -300"};
    QTest::newRow("largest whole") << 2 << "2147483647" << QStringList{"field 2 2147483647"};
    // One more than the largest 32-bit int. A value out of range sends nothing, unlike text that
    // is no number, which sends 0.
    QTest::newRow("whole beyond 32 bits") << 2 << "2147483648" << QStringList();
    QTest::newRow("decimal beyond 32 bits") << 0 << "3e9" << QStringList();
    // Fits as typed, but makes 3000000000 in tenths, beyond 2147483647: the limit applies to the
    // value after scaling.
    QTest::newRow("tenths beyond 32 bits") << 6 << "300000000" << QStringList();
    // Qt reads "inf" as a valid double, so it has to be stopped as out of range, not as unreadable
    // text.
    QTest::newRow("infinite") << 0 << "inf" << QStringList();
}

void tst_Control_Run::typedTextIsSent()
{
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QStringList, sent);
    Control_Run page;
    QObject context;
    const QStringList *log = logSignals(page, &context);
    QLineEdit *edit = page.field(field);
    // Keystrokes change nothing on the wire; finishing sends the final text once.
    edit->setText(QStringLiteral("7"));
    edit->setText(text);
    QVERIFY(log->isEmpty());
    emit edit->editingFinished();
    // A line edit can report the end of one edit twice, on Enter and again when it loses focus.
    // The text is unchanged the second time, so nothing more may be sent.
    emit edit->editingFinished();
    QCOMPARE(*log, sent);
}

void tst_Control_Run::focusWithoutChangeSendsNothing()
{
    Control_Run page;
    QObject context;
    const QStringList *log = logSignals(page, &context);
    page.show();
    // Focus moves only in a window that is on screen. The move from field 0 to field 1 then ends
    // an edit in which nothing was typed.
    QVERIFY(QTest::qWaitForWindowExposed(&page, 60000));
    page.field(0)->setFocus();
    page.field(1)->setFocus();
    for (int index = 0; index < 10; ++index)
        emit page.field(index)->editingFinished();
    QVERIFY(log->isEmpty());
}

void tst_Control_Run::methodTabAndComboStayEqual()
{
    Control_Run page;
    QObject context;
    const QStringList *log = logSignals(page, &context);
    page.methodTabs()->setCurrentIndex(2);
    QCOMPARE(page.methodCombo()->currentIndex(), 2);
    page.methodCombo()->setCurrentIndex(1);
    QCOMPARE(page.methodTabs()->currentIndex(), 1);
    // Each change gives a single line, so bringing the partner widget into step must not send the
    // method a second time.
    QCOMPARE(*log, (QStringList{"method 2", "method 1"}));
}

void tst_Control_Run::inputTerminalSwapsTheWidthList()
{
    Control_Run page;
    QObject context;
    const QStringList *log = logSignals(page, &context);
    page.settingCombo(3)->setCurrentIndex(2);
    page.settingCombo(2)->setCurrentIndex(1);
    // The new terminal replaces the items of the width list, yet the chosen position must survive
    // and the refill must send nothing of its own.
    QCOMPARE(page.settingCombo(3)->currentIndex(), 2);
    QCOMPARE(page.settingCombo(3)->currentText(), QStringLiteral("2:1.2us(416K)"));
    page.settingCombo(1)->setCurrentIndex(2);
    page.settingCombo(0)->setCurrentIndex(1);
    // Each of the four combos supplies one decimal digit, combo 3 the thousands down to combo 0
    // the units. Width 2 gives 2000, terminal 1 makes it 2100, combo 1 at 2 gives 2120 and combo 0
    // at 1 gives 2121.
    QCOMPARE(*log, (QStringList{"Pn300 2000", "Pn300 2100", "Pn300 2120", "Pn300 2121"}));
}

void tst_Control_Run::otherCombosNameTheirParameter()
{
    Control_Run page;
    QObject context;
    const QStringList *log = logSignals(page, &context);
    page.settingCombo(4)->setCurrentIndex(2);
    page.settingCombo(5)->setCurrentIndex(1);
    page.settingCombo(6)->setCurrentIndex(2);
    // Combos 4, 5 and 6 are reported as 0, 1 and 2, followed by the chosen index.
    QCOMPARE(*log, (QStringList{"combo 0 2", "combo 1 1", "combo 2 2"}));
}

void tst_Control_Run::readResultShowsTheDrive_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QList<int>>("fields");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QList<int>>("combos");
    QTest::addColumn<QList<int>>("indexes");
    // The digits of "1121" go to combos 3 down to 0. 0x0012d687 is 1234567, which is shown with
    // six significant digits as 1.23457e+06; 0x20000 is 131072 and 0x2710 is 10000.
    QTest::newRow("position") << 0 << QStringList{"1121", "0012d687", "00020000", "00002710"} << QList<int>{0, 1, 2}
                              << QStringList{"1.23457e+06", "131072", "10000"} << QList<int>{0, 1, 2, 3}
                              << QList<int>{1, 2, 1, 1};
    // Only two entries arrive, so field 1 keeps the 131072 it started with.
    QTest::newRow("position, six digits plain") << 0 << QStringList{"0000", "00002710"} << QList<int>{0, 1}
                                                 << QStringList{"10000", "131072"} << QList<int>{0, 3}
                                                 << QList<int>{0, 0};
    // The first entry sets combo 4. 0xfffffc18 is -1000 as a signed 32-bit value and shows as
    // -100.0, whereas 0xc350 is read unsigned: 50000 tenths give 5000.0.
    QTest::newRow("speed") << 1 << QStringList{"0002", "fffffc18", "0064", "00c8", "c350"} << QList<int>{3, 4, 5, 6}
                           << QStringList{"-100.0", "100", "200", "5000.0"} << QList<int>{4} << QList<int>{2};
    // Entries 0 and 2 set the combos 5 and 6. 0xfed4 is taken as signed 16-bit, 65236 - 65536 =
    // -300; 0x7530 is 30000 tenths, shown as 3000.0.
    QTest::newRow("torque") << 2 << QStringList{"0001", "fed4", "0002", "7530", "0001"} << QList<int>{7, 8, 9}
                            << QStringList{"-300", "3000.0", "0.1"} << QList<int>{5, 6} << QList<int>{1, 2};
    QTest::newRow("method 5 changes no tab") << 5 << QStringList() << QList<int>{0, 3, 7}
                                             << QStringList{"10000", "100.0", "100"} << QList<int>{0, 4, 5}
                                             << QList<int>{0, 0, 0};
}

void tst_Control_Run::readResultShowsTheDrive()
{
    QFETCH(int, method);
    QFETCH(QStringList, entries);
    QFETCH(QList<int>, fields);
    QFETCH(QStringList, texts);
    QFETCH(QList<int>, combos);
    QFETCH(QList<int>, indexes);
    Control_Run page;
    QObject context;
    const QStringList *log = logSignals(page, &context);
    page.readButton()->click();
    // The button stays off until the result arrives, so no second read can be asked for meanwhile.
    QVERIFY(!page.readButton()->isEnabled());
    page.handleReadFinishSlot(method, entries);
    QCOMPARE(*log, QStringList{"read"});
    QVERIFY(page.readButton()->isEnabled());
    // Methods from 3 up have no tab: the combo then shows no item, and the tabs stay on the first
    // page.
    QCOMPARE(page.methodCombo()->currentIndex(), method < 3 ? method : -1);
    QCOMPARE(page.methodTabs()->currentIndex(), method < 3 ? method : 0);
    for (int i = 0; i < fields.size(); ++i)
        QCOMPARE(page.field(fields.at(i))->text(), texts.at(i));
    for (int i = 0; i < combos.size(); ++i)
        QCOMPARE(page.settingCombo(combos.at(i))->currentIndex(), indexes.at(i));
    // Terminal digit 1 must bring in its own width list before the width digit is applied. The
    // method is tested first because the row for method 5 has no entries to look at.
    if (method == 0 && entries.first() == QLatin1String("1121"))
        QCOMPARE(page.settingCombo(3)->currentText(), QStringLiteral("1:600ns(0.83M)"));
    // What the drive holds is shown, not written back: leaving a field sends nothing.
    for (int index = 0; index < 10; ++index)
        emit page.field(index)->editingFinished();
    QCOMPARE(*log, QStringList{"read"});
}

void tst_Control_Run::pn300WaitsForEveryDigit()
{
    Control_Run page;
    QObject context;
    const QStringList *log = logSignals(page, &context);
    // Width digit 7 has no item: the width combo shows none.
    page.handleReadFinishSlot(0, {"7021"});
    // The other digits are still taken over: 0 for the terminal, 2 for combo 1 and 1 for combo 0.
    QCOMPARE(page.settingCombo(3)->currentIndex(), -1);
    page.settingCombo(1)->setCurrentIndex(1);
    // Without a width there is no complete value to send, so the change of combo 1 is held back.
    QVERIFY(log->isEmpty());
    page.settingCombo(3)->setCurrentIndex(4);
    // Choosing a width completes the value: width 4, terminal 0, the held-back 1 and the 1 that
    // was read give 4011.
    QCOMPARE(*log, QStringList{"Pn300 4011"});
}

void tst_Control_Run::servoNeedsAnEnableInput()
{
    MonitorLanguage inLanguage(QStringLiteral("en_US"));
    DialogRecorder taken;
    Control_Run page;
    QObject context;
    const QStringList *log = logSignals(page, &context);
    // Source 1 makes the button usable and source 0 locks it again. No input number has been
    // given, so each click has to end in a message.
    page.DIDOsourceChangedSlot(1);
    QVERIFY(page.servoButton()->isEnabled());
    page.servoButton()->click();
    // The second click shows that the button has sprung back: if it had stayed checked, this click
    // would ask for switching off.
    page.servoButton()->click();
    QCOMPARE(taken.messages.size(), 2);
    QCOMPARE(taken.messages.first().text, QStringLiteral("Failed to enable the servo \nPlease select a DI to Enabled Servo"));
    QVERIFY(taken.messages.first().title.isEmpty());
    QCOMPARE(taken.messages.first().icon, QMessageBox::NoIcon);
    QCOMPARE(taken.messages.first().parent, &page);
    QCOMPARE(taken.messages.first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(!page.servoButton()->isChecked());
    QVERIFY(log->isEmpty());
    page.DIDOsourceChangedSlot(0);
    QVERIFY(!page.servoButton()->isEnabled());
}

void tst_Control_Run::servoSwitchesItsInput()
{
    DialogRecorder taken;
    Control_Run page;
    QObject context;
    const QStringList *log = logSignals(page, &context);
    page.DIDOsourceChangedSlot(1);
    // Names the input that the servo button will switch; its number is the first value in the log
    // lines.
    page.DIEnableNumSlot(4);
    page.servoButton()->click();
    page.servoButton()->click();
    // One click switches input 4 on and the next one off.
    QCOMPARE(*log, (QStringList{"servo 4 1", "servo 4 0"}));
    QVERIFY(taken.messages.isEmpty());
    // The I/O page reports its input forced: the button follows without sending.
    page.DIEnableSlot(true);
    QVERIFY(page.servoButton()->isChecked());
    // Still the two lines from the clicks: an echo here would send the drive a command it has
    // already carried out.
    QCOMPARE(log->size(), 2);
}

QTEST_MAIN(tst_Control_Run)
#include "tst_control_run.moc"
