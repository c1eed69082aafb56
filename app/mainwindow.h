#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include <QMainWindow>
#include <memory>

class CommunicationSetting;
class Launcher;
class QMdiArea;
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
    bool activateTaskWindow(const QString &windowTitle);
    void addTaskWindow(QWidget *window);
    void placeTaskWindows(const QString &windowTitle, const char *icon, const QSize &size);
    void tile(Qt::Orientation orientation);

    std::unique_ptr<Launcher> launcher;

    Ui::MainWindow *ui;
    QMdiArea *mdiArea;
    QTranslator *translator;
    SerialPort *serial;
    QProcess *calc;
    const QString title;
    CommunicationSetting *communicationSetting;
    bool scopeIdle;
    // The state the online indicator shows; the form starts offline.
    bool shownOnline = false;
};

#endif // MAINWINDOW_H
