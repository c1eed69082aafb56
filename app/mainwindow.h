#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include <QMainWindow>
#include <QVariant>
#include <memory>
#include <optional>

class CommunicationSetting;
class Launcher;
class QMdiArea;
class QMdiSubWindow;
class QProcess;
class QTranslator;
class SerialPort;

namespace Ui {
class MainWindow;
}

// The MDI frame: menus, tool bar, online indicator and the task windows, all sharing
// the one drive link it owns.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QTranslator *translator, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Starts the help viewer, the calculator and the restarted program; tests replace it
    // to see what would be started.
    void setLauncher(std::unique_ptr<Launcher> launcher);

    // The drive link this window owns and wires to the task windows.
    SerialPort *driveLink() const { return serial; }

    // Swallows the tool bar's context menu and the mouse wheel on filtered combo boxes.
    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

signals:
    void doPrint();

private slots:
    void updateMenus();
    void on_actionEnglish_triggered();
    void on_actionSimplified_Chinese_triggered();
    void on_actionPrint_triggered();
    void on_actionCommunication_triggered();
    void on_actionAbout_triggered();
    void on_actionUser_Guide_triggered();
    void on_actionData_Scope_triggered();
    void on_actionScope_triggered();
    void on_actionParameterEditor_triggered();
    void on_actionParameter_Monitor_triggered();
    void on_actionStatus_Monitor_triggered();
    void on_actionTrial_run_triggered();
    void on_actionGain_Tuning_triggered();
    void on_actionExit_triggered();
    void on_actionCascade_triggered();
    void on_actionMinimize_All_triggered();
    void on_actionTitle_Horizontally_triggered();
    void on_actionTitle_Vertically_triggered();
    void on_actionCalculation_triggered();
    void on_actionSoftware_Guide_triggered();

public slots:
    void servoONOFFLine(bool state);
    void subwindowStateChanged(QString title);
    void hidePrintAct();
    void scopeIsRunning(bool isRunning);
    void closeTrialRunWindow();

private:
    void stopLink();
    bool refusesToEnd();
    void endSession();
    // Task windows are found by their class: a title is in the language the window was
    // opened in, which a language choice may since have changed.
    template <typename Window>
    bool activateTaskWindow();
    QMdiSubWindow *addTaskWindow(QWidget *window);
    static void placeTaskWindow(QMdiSubWindow *window, const char *icon, const QSize &size);
    // Keeps the language in effect before a choice from the menu, once per choice.
    void rememberLanguage();
    // A choice whose restart did not happen leaves nothing behind.
    void restoreLanguage();
    void tile(Qt::Orientation orientation);

    std::unique_ptr<Launcher> launcher;

    Ui::MainWindow *ui;
    QMdiArea *mdiArea;
    QTranslator *translator;
    // The program translation is installed on the application.
    bool translationInstalled;
    // The stored language (invalid: none stored) and the translation in effect before the
    // menu's choice that waits for its restart prompt.
    struct LanguageBefore {
        QVariant stored;
        bool translated = false;
    };
    std::optional<LanguageBefore> languageBefore;
    // The language change under way puts a choice back: it asks nothing.
    bool languageChangeIsARestore = false;
    SerialPort *serial;
    QProcess *calc;
    const QString title;
    CommunicationSetting *communicationSetting;
    bool scopeIdle;
    // The state the online indicator shows; the form starts offline.
    bool shownOnline = false;
};

#endif // MAINWINDOW_H
