/*
 * Checks the CommunicationSetting dialog through its widgets. Each test hands over a made-up port
 * list, builds the dialog, finds combo boxes by object name and buttons by their visible text, and
 * then looks at the widgets, the setPortName signal and the shared linkFailed flag. The port list
 * has to be in place before the dialog is constructed, because the dialog fills its port box
 * without a click. The port list and linkFailed both outlive a dialog, so they are put back
 * between tests.
 */
#include "communicationsetting.h"
#include "linkflags.h"
#include "portlist.h"
#include "resources.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTranslator>
#include <QtTest>

Q_DECLARE_METATYPE(QList<PortEntry>)

class tst_CommunicationSetting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void makerPortsComeFirst();
    void detectingAgainReplacesTheList();
    void framesWithoutMinimizeOrMaximize();
    void okEmitsEntryAndRate_data();
    void okEmitsEntryAndRate();
    void okWithoutPortEmitsNothing();
    void cancelOnlyCloses();
    void textsInSimplifiedChinese();

private:
    static void offer(const QList<PortEntry> &ports)
    {
        // The lambda captures the list by value, so it stays valid after a caller's temporary, as
        // in offer({}), is gone.
        setPortLister([ports] { return ports; });
    }
    static QComboBox *combo(CommunicationSetting &dialog, const char *name)
    {
        return dialog.findChild<QComboBox *>(QLatin1String(name));
    }
    static QPushButton *button(CommunicationSetting &dialog, const QString &text)
    {
        // The match is exact and on the text as shown, so a translated dialog needs the translated
        // caption. No match gives nullptr, which textsInSimplifiedChinese uses as its check.
        for (QPushButton *b : dialog.findChildren<QPushButton *>()) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }
};

namespace {
const QList<PortEntry> ThreePorts = {
    {"ttyS0", "/dev/ttyS0", "A", ""},
    {"ttyUSB0", "/dev/ttyUSB0", "B Tarravex", "Tarravex"},
    {"ttyUSB1", "/dev/ttyUSB1", "C Tarravex", "Tarravex"},
};
const char RateCombo[] = "baudComboBox";
const char PortCombo[] = "portComboBox";
const char DeviceCombo[] = "deviceComboBox";
} // namespace

void tst_CommunicationSetting::initTestCase()
{
    initResources();
}

void tst_CommunicationSetting::cleanup()
{
    // Qt Test runs this after each test and each data row, failed ones included, so no list leaks
    // into the next. It leaves linkFailed alone.
    setPortLister({});
}

void tst_CommunicationSetting::makerPortsComeFirst()
{
    offer(ThreePorts);
    CommunicationSetting dialog;
    QComboBox *ports = combo(dialog, PortCombo);
    QStringList entries;
    for (int i = 0; i < ports->count(); ++i)
        entries.append(ports->itemText(i));
    // The list went in as A, B, C. The two entries with a fourth field move ahead of A, and the
    // later of them, C, leads.
    QCOMPARE(entries, QStringList({"C Tarravex (ttyUSB1)", "B Tarravex (ttyUSB0)", "A (ttyS0)"}));
    QCOMPARE(ports->currentIndex(), 0);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Tarravex_Soft Setting"));
    QCOMPARE(combo(dialog, DeviceCombo)->itemText(0), QStringLiteral("HZ270"));
}

void tst_CommunicationSetting::detectingAgainReplacesTheList()
{
    offer(ThreePorts);
    CommunicationSetting dialog;
    button(dialog, "Start Auto Detect")->click();
    button(dialog, "Start Auto Detect")->click();
    // Construction already filled the box, so a detection that appended would give 3 + 3 + 3 = 9
    // entries.
    QCOMPARE(combo(dialog, PortCombo)->count(), 3);
}

void tst_CommunicationSetting::framesWithoutMinimizeOrMaximize()
{
    offer(ThreePorts);
    CommunicationSetting dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, 10000));
    const Qt::WindowFlags flags = dialog.windowFlags();
    // The window type is a value of several bits, and Qt::Dialog includes the Qt::Window bit, so
    // the whole masked value is compared.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
}

void tst_CommunicationSetting::okEmitsEntryAndRate_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<int>("baud");
    // The USB entry carries 100 as its data, and the signal must pass it on like any rate.
    QTest::newRow("USB") << "USB" << 100;
    QTest::newRow("9600") << "9600(485)" << 9600;
    QTest::newRow("19200") << "19200(485)" << 19200;
    QTest::newRow("38400") << "38400(485)" << 38400;
    QTest::newRow("57600") << "57600(485)" << 57600;
    QTest::newRow("115200") << "115200(485)" << 115200;
}

void tst_CommunicationSetting::okEmitsEntryAndRate()
{
    QFETCH(QString, rate);
    QFETCH(int, baud);
    offer(ThreePorts);
    CommunicationSetting dialog;
    dialog.show();
    combo(dialog, RateCombo)->setCurrentText(rate);
    QCOMPARE(combo(dialog, RateCombo)->currentText(), rate);
    QCOMPARE(combo(dialog, RateCombo)->currentData().toInt(), baud);

    linkFailed = true;
    QList<bool> failedWhenEmitted;
    // Records the flag at the moment of emission. A check after the click could not tell whether
    // linkFailed was cleared before or after receivers ran.
    connect(&dialog, &CommunicationSetting::setPortName, this, [&] { failedWhenEmitted.append(linkFailed); });
    QSignalSpy spy(&dialog, &CommunicationSetting::setPortName);
    button(dialog, "Ok")->click();

    QCOMPARE(spy.count(), 1);
    // No port was picked, so the first entry counts. The signal carries the displayed text, not
    // the device path.
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("C Tarravex (ttyUSB1)"));
    QCOMPARE(spy.at(0).at(1).toInt(), baud);
    QCOMPARE(failedWhenEmitted, QList<bool>{false});
    QVERIFY(!dialog.isVisible());
}

void tst_CommunicationSetting::okWithoutPortEmitsNothing()
{
    offer({});
    CommunicationSetting dialog;
    dialog.show();
    linkFailed = true;
    QSignalSpy spy(&dialog, &CommunicationSetting::setPortName);
    button(dialog, "Ok")->click();
    QCOMPARE(spy.count(), 0);
    // With no port to report, Ok still closes the dialog but must leave the failure flag as it
    // was.
    QVERIFY(linkFailed);
    QVERIFY(!dialog.isVisible());
    linkFailed = false;
}

void tst_CommunicationSetting::cancelOnlyCloses()
{
    offer(ThreePorts);
    CommunicationSetting dialog;
    dialog.show();
    linkFailed = true;
    QSignalSpy spy(&dialog, &CommunicationSetting::setPortName);
    button(dialog, "Cancel")->click();
    QCOMPARE(spy.count(), 0);
    QVERIFY(linkFailed);
    QVERIFY(!dialog.isVisible());
    linkFailed = false;
}

void tst_CommunicationSetting::textsInSimplifiedChinese()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/lan/kt_zh_CN.qm")));
    QCoreApplication::installTranslator(&translator);
    offer(ThreePorts);
    CommunicationSetting dialog;
    // The translator is installed only while the dialog is built, so the checks below also need
    // the dialog to keep those texts after its removal.
    QCoreApplication::removeTranslator(&translator);

    QStringList labels;
    for (QLabel *label : dialog.findChildren<QLabel *>())
        labels.append(label->text());
    // Sorting both lists makes the order of the child widgets irrelevant, yet an extra or missing
    // label still fails.
    labels.sort();
    QStringList expected({"端口：", "波特率：", "选择设备 :"});
    expected.sort();
    QCOMPARE(labels, expected);
    QVERIFY(button(dialog, "开始自动检测"));
    QVERIFY(button(dialog, "取消"));
    QVERIFY(button(dialog, "确定"));
    QCOMPARE(dialog.findChild<QGroupBox *>()->title(), QStringLiteral("自动检测"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Tarravex_Soft Setting"));
    QCOMPARE(combo(dialog, RateCombo)->itemText(0), QStringLiteral("USB"));
}

QTEST_MAIN(tst_CommunicationSetting)
#include "tst_communicationsetting.moc"
