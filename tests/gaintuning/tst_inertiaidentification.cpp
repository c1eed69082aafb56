#include "gaintuningfixture.h"
#include "dialogrecorder.h"
#include "settings.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

// QTest runs the private slots in the order declared. A slot ending in _data fills the table for
// the slot of the same name, which then runs once per row, and QFETCH must repeat the column's
// name and type exactly.
class tst_InertiaIdentification : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, ahead of all the cases.
    void initTestCase();

    void loadShowsTheIdentificationLook_data();
    void loadShowsTheIdentificationLook();
    void onlyTheValueColumnOpensAnEditor_data();
    void onlyTheValueColumnOpensAnEditor();
    void tableValueIsCheckedThenWritten_data();
    void tableValueIsCheckedThenWritten();
    void offlineRadioTurnsOnlineIdentificationOff();
    void calculatedRatioMadeCurrent_data();
    void calculatedRatioMadeCurrent();

private:
    // Lives as long as the test object, since the directory is deleted when this is destroyed and
    // the process works inside it.
    QTemporaryDir workDir;
};

void tst_InertiaIdentification::initTestCase()
{
    // The working directory is changed before the settings object is created, so a relative path
    // used from here on resolves inside the temporary directory. The language is fixed before any
    // window exists because later checks compare English texts such as "0 : Online Closed".
    QVERIFY(workDir.isValid());
    QDir::setCurrent(workDir.path());
    SettingsFile().setValue(QStringLiteral("Language/Language"), QStringLiteral("en_US"));
}

// The offline look is expected exactly in the rows whose online mode is 0; an unknown mode such as
// 9 still counts as online.
void tst_InertiaIdentification::loadShowsTheIdentificationLook_data()
{
    QTest::addColumn<int>("onlineMode");
    QTest::addColumn<int>("offlineMode");
    QTest::addColumn<bool>("offlineLook");
    QTest::addColumn<QString>("onlineItem");
    QTest::addColumn<int>("offlineIndex");
    QTest::newRow("online off") << 0 << 1 << true << "0 : Online Closed" << 1;
    QTest::newRow("online, slow variation") << 2 << 0 << false << "2 : Variation Slow" << 0;
    // A value with no matching item clears the selection instead of falling back to the first
    // item: offline mode 5 gives index -1, and online mode 9 gives an empty text.
    QTest::newRow("offline mode beyond the items") << 0 << 5 << true << "0 : Online Closed" << -1;
    QTest::newRow("online mode beyond the items") << 9 << 0 << false << QString() << 0;
}

void tst_InertiaIdentification::loadShowsTheIdentificationLook()
{
    QFETCH(int, onlineMode);
    QFETCH(int, offlineMode);
    QFETCH(bool, offlineLook);
    QFETCH(QString, onlineItem);
    QFETCH(int, offlineIndex);
    WindowFixture f;
    f.drive.setRegister(0x22AE, quint16(onlineMode));
    f.drive.setRegister(0x225C, quint16(offlineMode));
    QVERIFY(waitForLoad(f));

    // The group itself is disabled after loading, so isEnabled() would be false for everything in
    // it. isEnabledTo(group) leaves the group's own state out and shows whether each widget would
    // be usable once the group is enabled.
    QCOMPARE(f.widget<QRadioButton>("radioButtonOffline")->isChecked(), offlineLook);
    QCOMPARE(f.widget<QRadioButton>("radioButtonOnline")->isChecked(), !offlineLook);
    QCOMPARE(f.widget<QComboBox>("comBoxoffline")->isEnabledTo(f.widget<QGroupBox>("groupInertiaIdentification")), offlineLook);
    QCOMPARE(f.widget<QComboBox>("comBoxonline")->isEnabledTo(f.widget<QGroupBox>("groupInertiaIdentification")), !offlineLook);
    QCOMPARE(f.widget<QTableWidget>("tableWidget")->isEnabledTo(f.widget<QGroupBox>("groupInertiaIdentification")), offlineLook);
    QCOMPARE(f.widget<QComboBox>("comBoxonline")->currentText(), onlineItem);
    QCOMPARE(f.widget<QComboBox>("comBoxoffline")->currentIndex(), offlineIndex);
    // The group and all in it stay disabled.
    QVERIFY(!f.widget<QGroupBox>("groupInertiaIdentification")->isEnabled());
    for (QWidget *child : f.widget<QGroupBox>("groupInertiaIdentification")->findChildren<QWidget *>()) {
        if (child->window() == &f.window) // a combo box's popup is a window of its own
            QVERIFY2(!child->isEnabled(), child->metaObject()->className());
    }
    // Filling the widgets from the registers must not echo the values back to the drive as writes.
    QVERIFY(f.driveWrites().isEmpty());
}

void tst_InertiaIdentification::onlyTheValueColumnOpensAnEditor_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("editable");
    QTest::newRow("Parameter") << 0 << false;
    QTest::newRow("Range") << 1 << false;
    QTest::newRow("Unit") << 2 << false;
    QTest::newRow("Value") << 3 << true;
}

// Needs no drive: the signal is emitted directly on a freshly built window. Editing is off at
// first, and only a double click in column 3 may switch on the DoubleClicked trigger.
void tst_InertiaIdentification::onlyTheValueColumnOpensAnEditor()
{
    QFETCH(int, column);
    QFETCH(bool, editable);
    GainTuning window;
    auto *table = window.findChild<QTableWidget *>("tableWidget");
    QCOMPARE(table->horizontalHeaderItem(3)->text(), QStringLiteral(" Value "));
    QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    emit table->cellDoubleClicked(1, column);
    QCOMPARE(table->editTriggers().testFlag(QAbstractItemView::DoubleClicked), editable);
}

void tst_InertiaIdentification::tableValueIsCheckedThenWritten_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("warningTitle");
    // The fraction is cut off, not rounded: 150.7 becomes 150. The refused value 99 lies just
    // below the lower bound of 100 and leaves the cell empty.
    QTest::newRow("accepted and truncated") << 0 << "150.7" << "150" << QString();
    QTest::newRow("refused") << 0 << "99" << QString() << "Maxinum speed";
    QTest::newRow("motor stroke at its lower bound") << 2 << "0" << "0" << QString();
}

void tst_InertiaIdentification::tableValueIsCheckedThenWritten()
{
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, warningTitle);
    WindowFixture f;
    QVERIFY(waitForLoad(f));
    f.widget<QGroupBox>("groupInertiaIdentification")->setEnabled(true);
    // Must exist before the cell changes, because the warning is expected to be recorded by the
    // time setText() returns.
    DialogRecorder dialogs;
    f.widget<QTableWidget>("tableWidget")->item(row, 3)->setText(typed);
    QCOMPARE(f.widget<QTableWidget>("tableWidget")->item(row, 3)->text(), shown);
    if (warningTitle.isEmpty()) {
        QVERIFY(dialogs.messages.isEmpty());
        // Rows map to consecutive addresses, so row 2 goes to 0xE25D + 2 = 0xE25F.
        QTRY_COMPARE_WITH_TIMEOUT(f.drive.registerValue(quint16(0xE25D + row)), quint16(shown.toInt()), Bound);
        for (const QByteArray &frame : f.driveWrites())
            QCOMPARE(frame, write(0xE25D + row, shown.toInt()));
    } else {
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages.first().title, warningTitle);
        // The range belongs to row 0, so a refused case for another row would need its own
        // expected text.
        QCOMPARE(dialogs.messages.first().text, QStringLiteral("Input value execteeds the range!\nRange: 100 ~ 1000"));
        // A write would have gone out before the next poll cycle.
        const int seen = f.driveRequests().size();
        QTRY_VERIFY_WITH_TIMEOUT(f.driveRequests().size() > seen + 4, Bound);
        QVERIFY(f.driveWrites().isEmpty());
    }
}

// Starts from online mode 2, so the click has to change the combo box, swap which widgets are
// enabled and write 0 to the drive.
void tst_InertiaIdentification::offlineRadioTurnsOnlineIdentificationOff()
{
    WindowFixture f;
    f.drive.setRegister(0x22AE, 2);
    QVERIFY(waitForLoad(f));
    f.widget<QGroupBox>("groupInertiaIdentification")->setEnabled(true);
    f.widget<QRadioButton>("radioButtonOffline")->click();
    QCOMPARE(f.widget<QComboBox>("comBoxonline")->currentText(), QStringLiteral("0 : Online Closed"));
    QVERIFY(f.widget<QTableWidget>("tableWidget")->isEnabled());
    QVERIFY(!f.widget<QComboBox>("comBoxonline")->isEnabled());
    // The value is read back at 0x22AE although the frame carries 0xE2AE, which is the same
    // address plus 0xC000.
    QTRY_COMPARE_WITH_TIMEOUT(f.drive.registerValue(0x22AE), quint16(0), Bound);
    // Checked first because the loop below would pass on an empty list.
    QVERIFY(!f.driveWrites().isEmpty());
    for (const QByteArray &frame : f.driveWrites())
        QCOMPARE(frame, write(0xE2AE, 0));
}

void tst_InertiaIdentification::calculatedRatioMadeCurrent_data()
{
    QTest::addColumn<QString>("calculated");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("in range") << "12.34" << true;
    QTest::newRow("zero") << "0.00" << false;
    QTest::newRow("above") << "120.50" << false;
}

// An accepted ratio is cut to one decimal and sent in tenths: 12.34 shows as 12.3 and is written
// as 123. A refused one raises a single message and leaves both fields as they were.
void tst_InertiaIdentification::calculatedRatioMadeCurrent()
{
    QFETCH(QString, calculated);
    QFETCH(bool, accepted);
    WindowFixture f;
    QVERIFY(waitForLoad(f));
    // click() does nothing on a disabled button, and the button would inherit the disabled state
    // of its group.
    f.widget<QGroupBox>("groupInertiaIdentification")->setEnabled(true);
    const QString currentBefore = f.text("lineEditCurrent");
    DialogRecorder dialogs;
    f.widget<QLineEdit>("calculated")->setText(calculated);
    f.widget<QPushButton>("btnCalculatedToCurrent")->click();
    if (accepted) {
        // These expected values fit only the 12.34 row; another accepted row would need columns of
        // its own.
        QCOMPARE(f.text("lineEditCurrent"), QStringLiteral("12.3"));
        QCOMPARE(f.text("curInertiaRatio"), QStringLiteral("12.3"));
        QTRY_COMPARE_WITH_TIMEOUT(f.driveWrites(), QList<QByteArray>{write(0xE25A, 123)}, Bound);
    } else {
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(dialogs.messages.first().title, QStringLiteral("Calculated"));
        QCOMPARE(f.text("calculated"), calculated);
        QCOMPARE(f.text("lineEditCurrent"), currentBefore);
        // A write would have gone out before the next poll cycle.
        const int seen = f.driveRequests().size();
        QTRY_VERIFY_WITH_TIMEOUT(f.driveRequests().size() > seen + 4, Bound);
        QVERIFY(f.driveWrites().isEmpty());
    }
}

// Creates the application object that widgets require before any of them can be built.
QTEST_MAIN(tst_InertiaIdentification)
#include "tst_inertiaidentification.moc"
