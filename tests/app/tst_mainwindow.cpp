/*
 * Checks the main window from outside: it builds a MainWindow in each test that needs one, finds
 * actions, menus and the tool bar by object name, then calls slots, triggers actions or hands
 * events to the filter and compares what shows. Building the window opens a modal port dialog, so
 * those tests close it, nearly all of them before anything else. The settings file and the
 * installed translators belong to the whole process: init() removes the file before each test, and
 * a test that installs a translator removes it again. Message boxes and program launches are
 * caught by recorders, whose lists the tests read afterwards.
 */
#include "mainwindow.h"
#include "dialogrecorder.h"
#include "recordinglauncher.h"
#include "resources.h"
#include "settings.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTranslator>
#include <QtTest>

namespace {

// Searches the whole object tree below the window. The name must exist, since callers use the
// result without a check.
QAction *action(MainWindow &window, const char *name)
{
    return window.findChild<QAction *>(QLatin1String(name));
}

// Gives the actions in order, so comparing the lists checks the order too. A separator becomes
// "|", and an action that opens a submenu is given by the menu's object name rather than its own.
QStringList names(const QList<QAction *> &actions)
{
    QStringList result;
    for (QAction *a : actions)
        result.append(a->isSeparator() ? QStringLiteral("|") : a->menu() ? a->menu()->objectName() : a->objectName());
    return result;
}

// QIcon has no equality operator, so both icons are drawn at 16 pixels and their images compared.
// A ":/" path needs initResources() to have run.
bool sameIcon(const QIcon &icon, const char *path)
{
    return icon.pixmap(16).toImage() == QIcon(QLatin1String(path)).pixmap(16).toImage();
}

// The dialog is matched by its class name through the meta-object, so its header is not needed
// here. With no such dialog open this does nothing.
void closePortDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->inherits("CommunicationSetting"))
            w->close();
    }
}

} // namespace

// QtTest runs the slots in the order declared, initTestCase() once at the start and init() before
// each test and each data row. A slot ending in _data fills the table for the test of the same
// name.
class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void startsOfflineWithPortDialogAndWindowActionsDisabled();
    void indicatorFollowsTheLink();
    void titleFollowsMaximizedTaskWindow();
    void menusAndToolBarHoldTheirActions();
    void menuTitlesInSimplifiedChinese();
    void toolBarMenuAndComboWheelAreSwallowed();
    void languageFollowsTheSettingsFile_data();
    void languageFollowsTheSettingsFile();
    void languageChoiceOffersARestart();
    void englishWhileRunningInEnglishShowsNoPrompt();
    void missingToolIsTold_data();
    void missingToolIsTold();

private:
    // Deletes the directory when destroyed, so it has to live as long as the test object: it is
    // the current directory throughout.
    QTemporaryDir workDir;
};

// The resources come first, as icons and translations are loaded from ":/" paths. Relative file
// names resolve in the temporary directory from here on.
void tst_MainWindow::initTestCase()
{
    initResources();
    QVERIFY(workDir.isValid());
    QDir::setCurrent(workDir.path());
}

// Tests here depend on starting without a stored language: the "missing key" row would otherwise
// read the value left by the row before it. Removing a file that is not there just fails, which is
// ignored.
void tst_MainWindow::init()
{
    QFile::remove(QString::fromLatin1(SettingsFileName));
}

void tst_MainWindow::startsOfflineWithPortDialogAndWindowActionsDisabled()
{
    QTranslator translator;
    MainWindow window(&translator);
    QCOMPARE(window.windowTitle(), QStringLiteral("Velmoric V1.0.3"));
    QCOMPARE(action(window, "actionOnOff")->toolTip(), QStringLiteral("离线"));
    QVERIFY(sameIcon(action(window, "actionOnOff")->icon(), ":/pic/pic/offline.png"));
    for (const char *name : {"actionCascade", "actionTitle_Horizontally", "actionTitle_Vertically", "actionMinimize_All"})
        QVERIFY2(!action(window, name)->isEnabled(), name);
    // Hidden but not taken out: menusAndToolBarHoldTheirActions() still finds it in menuFile.
    QVERIFY(!action(window, "actionPrint")->isVisible());
    QCOMPARE(action(window, "actionExit")->statusTip(), QStringLiteral("Exit the application"));
    QCOMPARE(action(window, "actionParameterEditor")->statusTip(), QStringLiteral("Open Parameter Editor"));

    QWidget *dialog = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->inherits("CommunicationSetting") && w->isVisible())
            dialog = w;
    }
    QVERIFY(dialog);
    QVERIFY(dialog->isModal());
    // Closed only now, because the checks above need the dialog open.
    closePortDialog();
}

void tst_MainWindow::indicatorFollowsTheLink()
{
    QTranslator translator;
    MainWindow window(&translator);
    closePortDialog();
    window.servoONOFFLine(true);
    QCOMPARE(action(window, "actionOnOff")->toolTip(), QStringLiteral("在线"));
    QVERIFY(sameIcon(action(window, "actionOnOff")->icon(), ":/pic/pic/online.png"));
    // The link reports after every arrival: a report of the state shown changes nothing.
    QSignalSpy changes(action(window, "actionOnOff"), &QAction::changed);
    window.servoONOFFLine(true);
    // The spy was made after the first report, so it counts only what the repeated one does.
    // Setting an icon emits changed() even for the same picture, so 0 means the action was not
    // touched.
    QCOMPARE(changes.count(), 0);
    QCOMPARE(action(window, "actionOnOff")->toolTip(), QStringLiteral("在线"));
    window.servoONOFFLine(false);
    QCOMPARE(action(window, "actionOnOff")->toolTip(), QStringLiteral("离线"));
    QVERIFY(sameIcon(action(window, "actionOnOff")->icon(), ":/pic/pic/offline.png"));
}

// The name is added in brackets after the bare title, and an empty name brings the bare title
// back.
void tst_MainWindow::titleFollowsMaximizedTaskWindow()
{
    QTranslator translator;
    MainWindow window(&translator);
    closePortDialog();
    window.subwindowStateChanged(QStringLiteral("Scope"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Velmoric V1.0.3 - [Scope]"));
    window.subwindowStateChanged(QString());
    QCOMPARE(window.windowTitle(), QStringLiteral("Velmoric V1.0.3"));
}

void tst_MainWindow::menusAndToolBarHoldTheirActions()
{
    QTranslator translator;
    MainWindow window(&translator);
    closePortDialog();

    QCOMPARE(names(window.menuBar()->actions()),
             QStringList({"menuFile", "menuSetting", "menuView", "menuWindow", "menuHelp", "menuHep"}));
    const QMap<QString, QStringList> menus = {
        {"menuFile", {"actionSave", "actionPrint", "actionExit"}},
        {"menuSetting", {"menuLanguage"}},
        {"menuLanguage", {"actionSimplified_Chinese", "actionEnglish"}},
        {"menuView", {"actionCommunication", "actionTrial_run", "actionStatus_Monitor", "actionParameterEditor",
                      "actionGain_Tuning", "actionData_Scope", "actionMechanical_analysis", "actionElectroic_cam"}},
        {"menuWindow", {"actionCascade", "actionTitle_Horizontally", "actionTitle_Vertically", "actionMinimize_All"}},
        {"menuHelp", {"actionUser_Guide", "actionCalculation"}},
        {"menuHep", {"actionAbout", "actionSoftware_Guide"}},
    };
    for (auto it = menus.begin(); it != menus.end(); ++it)
        QCOMPARE(names(window.findChild<QMenu *>(it.key())->actions()), it.value());

    auto *toolBar = window.findChild<QToolBar *>(QStringLiteral("ToolBar"));
    QVERIFY(toolBar);
    QCOMPARE(names(toolBar->actions()),
             QStringList({"|", "actionCommunication", "actionTrial_run", "actionParameter_Monitor", "actionParameterEditor",
                          "actionGain_Tuning", "actionData_Scope", "actionMechanical_analysis", "actionElectroic_cam", "|",
                          "actionOnOff"}));
    QVERIFY(!toolBar->isMovable());
    QCOMPARE(toolBar->height(), 26);
    // The pattern leaves out menus and unnamed separators. The menus above name 21 actions and the
    // tool bar adds two, actionParameter_Monitor and actionOnOff, which leaves three matches
    // beyond those 23 names.
    QCOMPARE(window.findChildren<QAction *>(QRegularExpression("^action")).size(), 26);
}

void tst_MainWindow::menuTitlesInSimplifiedChinese()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/lan/kt_zh_CN.qm")));
    // Installed before the window is built, so that the window takes its texts from the
    // translation.
    QCoreApplication::installTranslator(&translator);
    MainWindow window(&translator);
    closePortDialog();
    {
        // Removing the translator is a language change: decline the restart it offers.
        DialogRecorder prompts;
        prompts.answer = QMessageBox::Cancel;
        QCoreApplication::removeTranslator(&translator);
        // The prompt comes through the event loop, which this wait keeps running. The recorder
        // must stay in scope until then to answer it.
        QTRY_COMPARE_WITH_TIMEOUT(prompts.messages.size(), 1, 30000);
    }

    QStringList titles;
    for (QAction *menu : window.menuBar()->actions())
        titles.append(menu->text());
    // Read after the translator was removed: with the restart declined, the window keeps the
    // language it was built with.
    QCOMPARE(titles, QStringList({"文件(F)", "编辑(E)", "视图(V)", "窗口(W)", "工具(T)", "帮助(H)"}));
    QCOMPARE(window.windowTitle(), QStringLiteral("Velmoric V1.0.3"));
    window.servoONOFFLine(true);
    QCOMPARE(action(window, "actionOnOff")->toolTip(), QStringLiteral("在线"));
}

// Calls the filter directly, where true means the event goes no further. The last two checks swap
// the pairs: the filter must match both the object and the event type, or it would also swallow a
// combo box's context menu.
void tst_MainWindow::toolBarMenuAndComboWheelAreSwallowed()
{
    QTranslator translator;
    MainWindow window(&translator);
    closePortDialog();
    auto *toolBar = window.findChild<QToolBar *>(QStringLiteral("ToolBar"));

    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5));
    QVERIFY(window.eventFilter(toolBar, &menuEvent));
    QComboBox combo;
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QVERIFY(window.eventFilter(&combo, &wheel));
    QVERIFY(!window.eventFilter(&combo, &menuEvent));
    QVERIFY(!window.eventFilter(window.menuBar(), &wheel));
}

void tst_MainWindow::languageFollowsTheSettingsFile_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("chinese");
    QTest::newRow("zh_CN") << QVariant("zh_CN") << true;
    QTest::newRow("en_US") << QVariant("en_US") << false;
    QTest::newRow("another Chinese locale") << QVariant("zh_TW") << false;
    QTest::newRow("other letter case") << QVariant("ZH_CN") << false;
    QTest::newRow("empty") << QVariant("") << false;
    // An invalid variant stands for a key that was never written, and then the system locale
    // decides. An empty string is a stored value and gives English whatever the system locale is.
    QTest::newRow("missing key") << QVariant() << (QLocale::system().name() == QLatin1String("zh_CN"));
}

void tst_MainWindow::languageFollowsTheSettingsFile()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, chinese);
    if (stored.isValid())
        SettingsFile().setValue(QStringLiteral("Language/Language"), stored);
    // Only the exact name counts as Simplified Chinese: "zh_TW" and "ZH_CN" give false here and
    // "en_US" as the catalogue.
    QCOMPARE(isSimplifiedChinese(currentLanguage()), chinese);
    QCOMPARE(catalogueLanguage(), chinese ? QStringLiteral("zh_CN") : QStringLiteral("en_US"));
}

void tst_MainWindow::languageChoiceOffersARestart()
{
    QTranslator translator;
    MainWindow window(&translator);
    closePortDialog();
    QList<RecordingLauncher::Launch> started;
    window.setLauncher(std::make_unique<RecordingLauncher>(&started));

    {
        DialogRecorder prompts;
        prompts.answer = QMessageBox::Cancel;
        action(window, "actionSimplified_Chinese")->trigger();
        // Read before the event loop runs again: the choice is stored at the click, ahead of the
        // answer, so Cancel has something to take back.
        QCOMPARE(SettingsFile().value("Language/Language").toString(), QStringLiteral("zh_CN"));
        QTRY_COMPARE_WITH_TIMEOUT(prompts.messages.size(), 1, 30000);
        // The prompt is already in the language just chosen, while the window still shows English.
        QCOMPARE(prompts.messages.first().text, QStringLiteral("语言发生了改变。"));
        QCOMPARE(prompts.messages.first().informativeText, QStringLiteral("重启应用？"));
        QCOMPARE(prompts.messages.first().buttons, QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(prompts.messages.first().defaultButton, QMessageBox::Ok);
        QCOMPARE(prompts.messages.first().parent, nullptr);
        QCOMPARE(prompts.messages.first().title, QString());
        QVERIFY(started.isEmpty());
        // Cancel keeps the running language on screen, and takes the choice back: none
        // was stored before it, and the translation is out again, without a second prompt.
        QCOMPARE(window.menuBar()->actions().first()->text(), QStringLiteral("File(F)"));
        QVERIFY(!SettingsFile().contains("Language/Language"));
        QCOMPARE(QCoreApplication::translate("MainWindow", "Exit"), QStringLiteral("Exit"));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(prompts.messages.size(), 1);
    }
    {
        DialogRecorder prompts;
        // The same choice again, with the recorder's answer left at its default, which lets the
        // restart go ahead.
        action(window, "actionSimplified_Chinese")->trigger();
        QCOMPARE(SettingsFile().value("Language/Language").toString(), QStringLiteral("zh_CN"));
        QTRY_COMPARE_WITH_TIMEOUT(started.size(), 1, 30000);
        QCOMPARE(prompts.messages.first().text, QStringLiteral("语言发生了改变。"));
    }
    // The restart runs this same executable without arguments, detached so that it can outlive the
    // process that started it.
    QCOMPARE(started.first().command.program, QCoreApplication::applicationFilePath());
    QVERIFY(started.first().command.arguments.isEmpty());
    QVERIFY(started.first().detached);
}

// Choosing the language already in use is still stored, but offers no restart.
void tst_MainWindow::englishWhileRunningInEnglishShowsNoPrompt()
{
    QTranslator translator;
    MainWindow window(&translator);
    closePortDialog();
    DialogRecorder prompts;
    prompts.answer = QMessageBox::Cancel;
    action(window, "actionEnglish")->trigger();
    // A language change is posted to the application, which posts it on to the windows:
    // two rounds of posted events would deliver one.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    QVERIFY(prompts.messages.isEmpty());
    QCOMPARE(SettingsFile().value("Language/Language").toString(), QStringLiteral("en_US"));
}

void tst_MainWindow::missingToolIsTold_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("guide"); // else the calculator
    QTest::addColumn<QString>("text");
    QTest::newRow("en_US guide") << EnglishLocale << true
                                 << "The software guide (ServoHelp.CHM) was not found beside the program.";
    QTest::newRow("en_US calculator") << EnglishLocale << false << "No calculator program was found.";
    QTest::newRow("zh_CN guide") << SimplifiedChineseLocale << true << "未在程序目录中找到软件说明文件（ServoHelp.CHM）。";
    QTest::newRow("zh_CN calculator") << SimplifiedChineseLocale << false << "未找到计算器程序。";
}

// A tool that is not there is told in a plain notice, and nothing is started.
void tst_MainWindow::missingToolIsTold()
{
    QFETCH(QString, language);
    QFETCH(bool, guide);
    QFETCH(QString, text);
    QTranslator translator;
    if (isSimplifiedChinese(language)) {
        QVERIFY(translator.load(QStringLiteral(":/lan/kt_zh_CN.qm")));
        QCoreApplication::installTranslator(&translator);
    }
    {
        // The window lives in this inner block so that it is gone before the translator is removed
        // below. That removal is a language change, which would make a living window offer a
        // restart.
        MainWindow window(&translator);
        closePortDialog();
        QList<RecordingLauncher::Launch> started;
        auto launcher = std::make_unique<RecordingLauncher>(&started);
        // Exactly one tool is missing in each row: with guide true the guide is absent and the
        // calculator present, and the other way round with false.
        launcher->guidePresent = !guide;
        launcher->calculatorPresent = guide;
        window.setLauncher(std::move(launcher));
        DialogRecorder boxes;
        action(window, guide ? "actionSoftware_Guide" : "actionCalculation")->trigger();
        // Compared without waiting, so the notice has to be up by the time trigger() returns.
        QCOMPARE(boxes.messages.size(), 1);
        QCOMPARE(boxes.messages.first().text, text);
        QCOMPARE(boxes.messages.first().icon, QMessageBox::NoIcon);
        QCOMPARE(boxes.messages.first().parent, nullptr);
        QCOMPARE(boxes.messages.first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(started.isEmpty());
        // The other tool is there and starts without a word.
        action(window, guide ? "actionCalculation" : "actionSoftware_Guide")->trigger();
        QCOMPARE(boxes.messages.size(), 1);
        QCOMPARE(started.size(), 1);
        // A launch that is not detached leaves a child process, which must be ended here or it
        // would outlast the row.
        if (!started.first().detached) {
            started.first().process->kill();
            QVERIFY(started.first().process->waitForFinished(5000));
        }
    }
    // In the English rows nothing was installed, and the call then has no effect.
    QCoreApplication::removeTranslator(&translator);
}

// Supplies main() with the QApplication that widgets need. The .moc include is required because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
