/*
 * Runs the main window: it opens the task windows in an MDI area and joins each to the one serial
 * link by signals, frames going out and answers coming back. An action that opens a task window
 * first looks for an open one of that class and builds one only if there is none. A language
 * choice is stored at once and then confirmed in changeEvent, which restarts the program or puts
 * the choice back. That restart and a close share the refusal in refusesToEnd and the steps in
 * endSession, where the link stops before the windows close.
 */
#include "mainwindow.h"
#include "programtitle.h"
#include "ui_mainwindow.h"

#include "communicationsetting.h"
#include "gaintuning.h"
#include "launcher.h"
#include "parameter_monitor.h"
#include "parametereditor.h"
#include "scope.h"
#include "serialport.h"
#include "settings.h"
#include "trialrun.h"
#include "userdialogs.h"
#include "windownames.h"

#include <QCloseEvent>
#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QProcess>
#include <QTranslator>
#include <QVBoxLayout>

namespace {

constexpr char ProgramTranslation[] = ":/lan/kt_zh_CN.qm";
constexpr char LanguageKey[] = "Language/Language";
constexpr int ToolBarHeight = 26;
constexpr int ToolBarRightMargin = 100;

// What every task window shares: its frames go to the link through `write`, the link's
// `answer` signal reaches its `handler`, and its window state shows in the main title.
template <typename Window, typename LinkAnswer, typename WindowHandler,
          typename LinkWrite = decltype(&SerialPort::writeSlot)>
void wireTaskWindow(MainWindow *main, SerialPort *link, Window *window, LinkAnswer answer,
                    WindowHandler handler, LinkWrite write = &SerialPort::writeSlot)
{
    // The scope passes writeScopeData for `write` and Trial Run writeTicketed; the others use
    // writeSlot. Qt drops these connections when the window is deleted, so a window opened again
    // is not served twice.
    QObject::connect(window, &Window::writeToSerialPort, link, write);
    QObject::connect(link, answer, window, handler);
    QObject::connect(window, &Window::windowStateChanged, main, &MainWindow::subwindowStateChanged);
}

// What every window that queues requests under its name shares: it hears of the requests
// the link gave up, its own only, and once it is deleted, whatever way, the link drops the
// frames it still holds for it.
template <typename Window>
void wireWindowRequests(SerialPort *link, Window *window, const char *name)
{
    // The lambdas hold their own copy of the name: the one on `destroyed` runs when the window is
    // already going and must read nothing from it.
    const QString windowName = QLatin1String(name);
    QObject::connect(link, &SerialPort::requestDropped, window,
                     [window, windowName](const QByteArray &frame, const QString &droppedFor) {
                         if (droppedFor == windowName)
                             window->requestDropped(frame);
                     });
    // The link is the context: it is deleted before the windows when the program ends.
    QObject::connect(window, &QObject::destroyed, link, [link, windowName] { link->withdrawWindow(windowName); });
}

// What every window that writes the drive's virtual inputs shares: it hears the link's word
// on its own commands that move the motor.
template <typename Window>
void wireMotionCommands(SerialPort *link, Window *window, const char *name)
{
    const QString windowName = QLatin1String(name);
    // With Trial Run and the Monitor both open, each signal reaches both lambdas; only the one
    // whose name equals `of` hands the ticket to its window.
    QObject::connect(link, &SerialPort::motionCommandVoid, window, [window, windowName](const QString &of, quint64 ticket) {
        if (of == windowName)
            window->motionCommandVoid(ticket);
    });
    QObject::connect(link, &SerialPort::motionStopLate, window, [window, windowName](const QString &of, quint64 ticket) {
        if (of == windowName)
            window->motionStopLate(ticket);
    });
    QObject::connect(link, &SerialPort::motionStopReached, window, [window, windowName](const QString &of, quint64 ticket) {
        if (of == windowName)
            window->motionStopReached(ticket);
    });
}

} // namespace

MainWindow::MainWindow(QTranslator *translator, QWidget *parent)
    : QMainWindow(parent),
      ui(new Ui::MainWindow),
      translator(translator),
      // Start-up loads the program translation only to install it.
      translationInstalled(!translator->isEmpty()),
      title(QString::fromLatin1(ProgramTitle))
{
    launcher = std::make_unique<Launcher>();
    ui->setupUi(this);
    setWindowTitle(title);
    scopeIdle = true;

    mdiArea = new QMdiArea;
    connect(mdiArea, &QMdiArea::subWindowActivated, this, &MainWindow::updateMenus);
    // Called once by hand, as no sub-window has been activated yet: the list is empty, so the
    // arranging actions start disabled. It needs the form's actions, hence after setupUi.
    updateMenus();
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);

    ui->actionExit->setStatusTip(tr("Exit the application"));
    ui->actionParameterEditor->setStatusTip(tr("Open Parameter Editor"));

    ui->toolBar->setContentsMargins(0, 0, ToolBarRightMargin, 0);
    ui->toolBar->setFixedHeight(ToolBarHeight);

    serial = new SerialPort;
    connect(serial, &SerialPort::servoONOFFLine, this, &MainWindow::servoONOFFLine);

    // On a first start nothing is stored; the empty array makes restoreGeometry fail and the
    // window keeps its size.
    restoreGeometry(SettingsFile().value(QStringLiteral("geometry")).toByteArray());

    calc = new QProcess;

    communicationSetting = new CommunicationSetting;
    connect(communicationSetting, &CommunicationSetting::setPortName, serial, &SerialPort::getPortName);
    // Modality must be set before show(), since it does not take effect on a visible window.
    // show() returns at once, so the constructor goes on while the dialog is open.
    communicationSetting->setModal(true);
    communicationSetting->show();

    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mdiArea);
    setCentralWidget(central);

    ui->toolBar->setMovable(false);
    // eventFilter knows the tool bar by this very name; with another one its context menu would
    // come up again.
    ui->toolBar->setObjectName(QStringLiteral("ToolBar"));
    ui->toolBar->installEventFilter(this);
}

MainWindow::~MainWindow()
{
    // The MDI area and the task windows outlive this destructor (they go with the base
    // class) and report their closing; by then the form is gone.
    disconnect(mdiArea, nullptr, this, nullptr);
    const QList<QMdiSubWindow *> windows = mdiArea->subWindowList();
    for (QMdiSubWindow *window : windows) {
        if (window->widget())
            disconnect(window->widget(), nullptr, this, nullptr);
    }
    // The link, the form, the settings dialog and the calculator's process were created without a
    // parent, so they are deleted by hand.
    delete serial;
    delete ui;
    delete communicationSetting;
    // A calculator the user still has open outlives the program, as it would have been
    // started on its own; QProcess would end it on deletion.
    if (calc->state() == QProcess::NotRunning)
        delete calc;
}

void MainWindow::setLauncher(std::unique_ptr<Launcher> replacement)
{
    // Takes ownership and deletes the launcher held before. The replacement must not be null, as
    // the actions call it unchecked.
    launcher = std::move(replacement);
}

void MainWindow::stopLink()
{
    // The order matters: the link is told to stop, its event loop to end, and wait() then blocks,
    // with no time limit, until the thread has finished.
    serial->stopLink();
    serial->quit();
    serial->wait();
}

void MainWindow::servoONOFFLine(bool state)
{
    // The link reports after every arrival of data; only a change is worth an icon load.
    if (state == shownOnline)
        return;
    shownOnline = state;
    ui->actionOnOff->setIcon(QIcon(state ? QStringLiteral(":/pic/pic/online.png") : QStringLiteral(":/pic/pic/offline.png")));
    ui->actionOnOff->setToolTip(state ? tr("在线") : tr("离线"));
}

void MainWindow::subwindowStateChanged(QString windowTitle)
{
    // The suffix is put after the fixed `title`, not after the present one, so it never piles up:
    // "Scope" gives the title followed by " - [Scope]", and an empty text takes the suffix away.
    if (windowTitle.isEmpty())
        setWindowTitle(title);
    else
        setWindowTitle(title + QStringLiteral(" - [") + windowTitle + QLatin1Char(']'));
}

void MainWindow::hidePrintAct()
{
    ui->actionPrint->setVisible(false);
}

void MainWindow::on_actionPrint_triggered()
{
    // Reaches the Parameter Editor's print preview, which is connected while that window exists.
    emit doPrint();
}

void MainWindow::on_actionCommunication_triggered()
{
    communicationSetting->show();
}

void MainWindow::on_actionAbout_triggered()
{
}

void MainWindow::on_actionUser_Guide_triggered()
{
}

void MainWindow::updateMenus()
{
    const bool hasWindows = !mdiArea->subWindowList().isEmpty();
    ui->actionCascade->setEnabled(hasWindows);
    ui->actionTitle_Horizontally->setEnabled(hasWindows);
    ui->actionMinimize_All->setEnabled(hasWindows);
    ui->actionTitle_Vertically->setEnabled(hasWindows);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ContextMenu && watched->objectName() == QLatin1String("ToolBar"))
        return true;
    if (event->type() == QEvent::Wheel && qobject_cast<QComboBox *>(watched))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::on_actionSimplified_Chinese_triggered()
{
    // Must come first, as it records the stored setting and the installed state that the lines
    // below overwrite. Installing raises a language change that Qt posts to the windows, so the
    // prompt in changeEvent comes up after this slot has stored the choice.
    rememberLanguage();
    translator->load(QString::fromLatin1(ProgramTranslation));
    QCoreApplication::installTranslator(translator);
    translationInstalled = true;
    SettingsFile().setValue(QLatin1String(LanguageKey), QString::fromLatin1(SimplifiedChineseLocale));
}

void MainWindow::on_actionEnglish_triggered()
{
    // Removing a translation that is not installed raises no prompt: the choice just stays.
    if (translationInstalled)
        rememberLanguage();
    QCoreApplication::removeTranslator(translator);
    translationInstalled = false;
    SettingsFile().setValue(QLatin1String(LanguageKey), QString::fromLatin1(EnglishLocale));
}

void MainWindow::rememberLanguage()
{
    // A record still waiting is kept: if the user picks Chinese and then English before the prompt
    // is answered, a Cancel goes back to the state before the first pick, not to the one between.
    if (!languageBefore)
        languageBefore = LanguageBefore{SettingsFile().value(QLatin1String(LanguageKey)), translationInstalled};
}

void MainWindow::restoreLanguage()
{
    if (!languageBefore)
        return;
    // Copied out, because the reset on the next line destroys the value inside the optional.
    const LanguageBefore before = *languageBefore;
    languageBefore.reset();
    // An invalid value means the key was not there before the choice, so it is removed again
    // rather than stored empty.
    SettingsFile settings;
    if (before.stored.isValid())
        settings.setValue(QLatin1String(LanguageKey), before.stored);
    else
        settings.remove(QLatin1String(LanguageKey));
    // Putting the translation back raises a language change of its own, which must not ask again.
    if (before.translated && !translationInstalled) {
        translator->load(QString::fromLatin1(ProgramTranslation));
        // The flag can be set after the call because the windows get the event later, from the
        // queue. It is set only when the call reports success; otherwise it would stay up and
        // swallow the next real choice.
        languageChangeIsARestore = QCoreApplication::installTranslator(translator) && !translator->isEmpty();
    } else if (!before.translated && translationInstalled) {
        // Example: English was in effect and Chinese was picked, so `translated` is false and
        // `translationInstalled` true. The translator is removed, the flag goes up and the state
        // ends as false.
        languageChangeIsARestore = QCoreApplication::removeTranslator(translator);
    }
    translationInstalled = before.translated;
}

void MainWindow::changeEvent(QEvent *event)
{
    if (event->type() != QEvent::LanguageChange) {
        QMainWindow::changeEvent(event);
        return;
    }
    if (languageChangeIsARestore) {
        // Good for one event only: the next language change asks the user again.
        languageChangeIsARestore = false;
        return;
    }
    UserDialogs::Message prompt = UserDialogs::notice(tr("The language has been modified."),
                                                      tr("Do you want to restart application?"));
    prompt.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    prompt.defaultButton = QMessageBox::Ok;
    // The restart ends this program as a close does: a Trial Run still holding the drive
    // in its trial settings, or a running scope, refuses it alike.
    if (UserDialogs::show(prompt) != QMessageBox::Ok || refusesToEnd()) {
        restoreLanguage();
        return;
    }
    // The choice now stands, so there is nothing left to put back.
    languageBefore.reset();
    // The session ends before the new program starts, so that the link has stopped and the
    // geometry is written by then. quit() only asks the event loop to end, so the start after it
    // still runs.
    endSession();
    QCoreApplication::quit();
    launcher->startDetached({QCoreApplication::applicationFilePath(), {}});
}

// Tells the user, as a close does, what must be closed first.
bool MainWindow::refusesToEnd()
{
    const QList<QMdiSubWindow *> windows = mdiArea->subWindowList();
    for (QMdiSubWindow *window : windows) {
        // An open Trial Run refuses at once, a scope only while it captures. The first window that
        // refuses is named and ends the search, so the user sees one message at a time.
        QString refusal;
        if (qobject_cast<TrialRun *>(window->widget()))
            refusal = tr("Please close \"Trial Run\" window frist");
        else if (qobject_cast<Scope *>(window->widget()) && !scopeIdle)
            refusal = tr("Please close \"Scope\" window frist");
        if (!refusal.isEmpty()) {
            UserDialogs::show(UserDialogs::okBox(QMessageBox::Warning, nullptr, tr("Warnig"), refusal));
            return true;
        }
    }
    return false;
}

// What an accepted close and the language restart both do before the program ends; the
// stored geometry brings the next start back where this one was.
void MainWindow::endSession()
{
    // Blocks until the link's thread is done, so the task windows close with no link running
    // beside them.
    stopLink();
    mdiArea->closeAllSubWindows();
    SettingsFile().setValue(QStringLiteral("geometry"), saveGeometry());
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (refusesToEnd()) {
        event->ignore();
        return;
    }
    endSession();
    SettingsFile settings;
    // The three remembered paths are emptied, not removed: their keys stay in the group with an
    // empty text.
    settings.beginGroup(QLatin1String(SavePathGroup));
    for (const char *key : {OpenFilePathKey, SaveFilePathKey, SavePixmapPathKey})
        settings.setValue(QLatin1String(key), QString());
    settings.endGroup();
    event->accept();
}

template <typename Window>
bool MainWindow::activateTaskWindow()
{
    // A false result tells the caller to build the window. A sub-window without a widget is passed
    // over, as the cast of null gives null.
    const QList<QMdiSubWindow *> windows = mdiArea->subWindowList();
    for (QMdiSubWindow *window : windows) {
        if (qobject_cast<Window *>(window->widget())) {
            mdiArea->setActiveSubWindow(window);
            return true;
        }
    }
    return false;
}

QMdiSubWindow *MainWindow::addTaskWindow(QWidget *window)
{
    QMdiSubWindow *subWindow = mdiArea->addSubWindow(window);
    // Closing deletes the widget, so the next menu choice builds a fresh one. The deletion also
    // raises `destroyed`, on which the link withdraws the requests queued under the window's name.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return subWindow;
}

void MainWindow::placeTaskWindow(QMdiSubWindow *window, const char *icon, const QSize &size)
{
    window->setWindowIcon(QIcon(QLatin1String(icon)));
    window->move(0, 0);
    window->resize(size);
}

void MainWindow::on_actionData_Scope_triggered()
{
    if (activateTaskWindow<Scope>())
        return;
    auto *scope = new Scope;
    QMdiSubWindow *subWindow = addTaskWindow(scope);
    wireTaskWindow(this, serial, scope, &SerialPort::handleParameterScope, &Scope::handleParameterScope,
                   &SerialPort::writeScopeData);
    // One signal, two listeners: this window locks the other task windows' actions and notes that
    // the scope is busy, and the link learns that a capture runs.
    connect(scope, &Scope::scopeRuning, this, &MainWindow::scopeIsRunning);
    connect(scope, &Scope::scopeRuning, serial, &SerialPort::scopeIsRunning);
    connect(serial, &SerialPort::stopscope, scope, &Scope::stopRunning);
    // A stop of the motor that the capture keeps from the drive, from whichever window.
    connect(serial, &SerialPort::captureEndedForMotionStop, scope, &Scope::linkEndedCapture);
    connect(serial, &SerialPort::motionStopLate, scope, &Scope::motionStopLate);
    connect(serial, &SerialPort::motionStopReached, scope, &Scope::motionStopReached);
    placeTaskWindow(subWindow, ":/pic/pic/scope.png", QSize(900, 685));
}

void MainWindow::on_actionScope_triggered()
{
    on_actionData_Scope_triggered();
}

void MainWindow::on_actionParameterEditor_triggered()
{
    if (activateTaskWindow<ParameterEditor>())
        return;
    auto *editor = new ParameterEditor;
    QMdiSubWindow *subWindow = addTaskWindow(editor);
    wireTaskWindow(this, serial, editor, &SerialPort::handleBaseParameter, &ParameterEditor::handleBaseParameter);
    wireWindowRequests(serial, editor, WindowNames::Editor);
    connect(editor, &ParameterEditor::withdrawRequest, serial, &SerialPort::withdrawRequest);
    connect(editor, &ParameterEditor::subWindowClosed, this, &MainWindow::hidePrintAct);
    connect(this, &MainWindow::doPrint, editor, &ParameterEditor::doPrintPreviewSlot);
    // Sized from the main window, not the MDI area: a width of 1000 gives 900.
    placeTaskWindow(subWindow, ":/pic/pic/Parameter.png", QSize(int(0.9 * width()), int(0.9 * height())));
    // Printing is offered only from here until the editor reports its closing, which calls
    // hidePrintAct.
    ui->actionPrint->setVisible(true);
}

void MainWindow::on_actionTrial_run_triggered()
{
    if (activateTaskWindow<TrialRun>())
        return;
    auto *trialRun = new TrialRun;
    QMdiSubWindow *subWindow = addTaskWindow(trialRun);
    wireTaskWindow(this, serial, trialRun, &SerialPort::handleTrialRun, &TrialRun::handleTrialRun,
                   &SerialPort::writeTicketed);
    wireWindowRequests(serial, trialRun, WindowNames::TrialRun);
    // A press that starts motion is dropped again when the link is lost before its answer.
    connect(trialRun, &TrialRun::withdrawTicket, serial, &SerialPort::withdrawTicket);
    connect(serial, &SerialPort::servoONOFFLine, trialRun, &TrialRun::linkStateChanged);
    wireMotionCommands(serial, trialRun, WindowNames::TrialRun);
    // Trial Run asks to be removed through this signal; closeTrialRunWindow does it.
    connect(trialRun, &TrialRun::closeTrialRunWindow, this, &MainWindow::closeTrialRunWindow);
    placeTaskWindow(subWindow, ":/pic/pic/trialrun.png", QSize(980, 650));
}

void MainWindow::on_actionGain_Tuning_triggered()
{
    if (activateTaskWindow<GainTuning>())
        return;
    auto *gainTuning = new GainTuning;
    QMdiSubWindow *subWindow = addTaskWindow(gainTuning);
    wireTaskWindow(this, serial, gainTuning, &SerialPort::handleGaintuning, &GainTuning::handleGaintuning);
    wireWindowRequests(serial, gainTuning, WindowNames::GainTuning);
    placeTaskWindow(subWindow, ":/pic/pic/gain.png", QSize(1000, int(0.85 * mdiArea->height())));
}

void MainWindow::on_actionParameter_Monitor_triggered()
{
    if (activateTaskWindow<Parameter_Monitor>())
        return;
    auto *monitor = new Parameter_Monitor(serial);
    // Wired before addTaskWindow shows it, so frames the Monitor sends while being shown already
    // have their way to the link.
    wireTaskWindow(this, serial, monitor, &SerialPort::handleParameterMonitor,
                   &Parameter_Monitor::handleParameterMonitor);
    connect(serial, &SerialPort::handlefault, monitor, &Parameter_Monitor::handleFalutHistory);
    wireWindowRequests(serial, monitor, WindowNames::Monitor);
    wireMotionCommands(serial, monitor, WindowNames::Monitor);
    placeTaskWindow(addTaskWindow(monitor), ":/pic/pic/StatusMonitor.png",
                    QSize(mdiArea->width() - 50, int(0.99 * mdiArea->height())));
    // The wheel would change a drive setting by accident while the user scrolls the page.
    const QList<QComboBox *> combos = findChildren<QComboBox *>();
    // The search covers the whole main window, so it must follow addTaskWindow and also finds
    // combo boxes in other open windows. Installing the same filter on a box again does not make
    // it run twice.
    for (QComboBox *combo : combos)
        combo->installEventFilter(this);
}

void MainWindow::on_actionStatus_Monitor_triggered()
{
    on_actionParameter_Monitor_triggered();
}

void MainWindow::scopeIsRunning(bool isRunning)
{
    // refusesToEnd reads this flag. The loop below blocks only the opening of other windows; those
    // already open stay as they are.
    scopeIdle = !isRunning;
    for (QAction *action : {ui->actionParameterEditor, ui->actionParameter_Monitor, ui->actionGain_Tuning,
                            ui->actionTrial_run, ui->actionElectroic_cam, ui->actionMechanical_analysis})
        action->setEnabled(!isRunning);
}

void MainWindow::closeTrialRunWindow()
{
    // The request comes from the Trial Run window itself, so its frame is deleted later, from the
    // event loop, and not while the window's own code is still running. The widget inside goes
    // with the frame.
    const QList<QMdiSubWindow *> windows = mdiArea->subWindowList();
    for (QMdiSubWindow *window : windows) {
        if (qobject_cast<TrialRun *>(window->widget()))
            window->deleteLater();
    }
}

void MainWindow::on_actionCascade_triggered()
{
    // The list is in order of creation and each window is activated in turn, so later ones lie
    // over earlier ones. In an area of 1000 by 600 each gets 850 by 510, and the third sits at 40,
    // 40.
    const QList<QMdiSubWindow *> windows = mdiArea->subWindowList();
    const QSize size(int(0.85 * mdiArea->width()), int(0.85 * mdiArea->height()));
    for (int i = 0; i < windows.size(); ++i) {
        QMdiSubWindow *window = windows.at(i);
        mdiArea->setActiveSubWindow(window);
        if (window->isMinimized())
            return;
        window->showNormal();
        window->resize(size);
        window->move(20 * i, 20 * i);
    }
}

void MainWindow::tile(Qt::Orientation orientation)
{
    const QList<QMdiSubWindow *> windows = mdiArea->subWindowList();
    if (windows.isEmpty())
        return;
    const int count = windows.size();
    // The empty list has returned above, so `count` is not zero. Whole-number division leaves the
    // rest free at the far edge: three windows in a width of 1000 get 333 each, at 0, 333 and 666,
    // with one pixel over.
    const int step = (orientation == Qt::Horizontal ? mdiArea->width() : mdiArea->height()) / count;
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow *window = windows.at(i);
        if (window->isMinimized())
            return;
        if (orientation == Qt::Horizontal) {
            window->resize(step, mdiArea->height());
            window->move(i * step, 0);
        } else {
            window->resize(mdiArea->width(), step);
            window->move(0, i * step);
        }
    }
}

void MainWindow::on_actionTitle_Horizontally_triggered()
{
    tile(Qt::Horizontal);
}

void MainWindow::on_actionTitle_Vertically_triggered()
{
    tile(Qt::Vertical);
}

void MainWindow::on_actionMinimize_All_triggered()
{
    const QList<QMdiSubWindow *> windows = mdiArea->subWindowList();
    for (QMdiSubWindow *window : windows)
        window->showMinimized();
}

void MainWindow::on_actionExit_triggered()
{
    // Each window gets a close event, so refusesToEnd can still keep this one open. The exit
    // follows only if it has really gone.
    QApplication::closeAllWindows();
    if (!isVisible())
        QCoreApplication::exit(0);
}

void MainWindow::on_actionCalculation_triggered()
{
    const ToolCommand command = launcher->calculator();
    if (command.program.isEmpty()) {
        UserDialogs::show(UserDialogs::notice(tr("No calculator program was found.")));
        return;
    }
    // One QProcess serves every calculator start, and it refuses to start while its program runs,
    // so the earlier calculator is ended first.
    if (calc->state() != QProcess::NotRunning)
        calc->close();
    launcher->start(calc, command);
}

void MainWindow::on_actionSoftware_Guide_triggered()
{
    const QString guide = QCoreApplication::applicationDirPath() + QStringLiteral("/ServoHelp.CHM");
    // Checked before the viewer starts, so the user gets a notice here rather than a viewer opened
    // on a file that is not there.
    if (!launcher->guideExists(guide)) {
        UserDialogs::show(UserDialogs::notice(tr("The software guide (ServoHelp.CHM) was not found beside the program.")));
        return;
    }
    launcher->startDetached(helpViewerCommand(guide));
}
