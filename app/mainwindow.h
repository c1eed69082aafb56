#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include <QMainWindow>
#include <functional>

class CommunicationSetting;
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

    // Starts a program detached, with an argument list and never through a shell.
    // Tests replace it to see what would be started.
    std::function<bool(const QString &, const QStringList &)> startDetached;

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

public slots:
    void servoONOFFLine(bool state);
    void subwindowStateChanged(QString title);
    void hidePrintAct();

private:
    void stopLink();

    Ui::MainWindow *ui;
    QMdiArea *mdiArea;
    QTranslator *translator;
    SerialPort *serial;
    QProcess *calc;
    const QString title;
    CommunicationSetting *communicationSetting;
    bool scopeIdle;
};

#endif // MAINWINDOW_H
