#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "communicationsetting.h"
#include "serialport.h"
#include "settings.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QProcess>
#include <QTranslator>
#include <QVBoxLayout>

namespace {

constexpr char MainTitle[] = "Velmoric V1.0.3";
constexpr char ProgramTranslation[] = ":/lan/kt_zh_CN.qm";
constexpr int ToolBarHeight = 26;
constexpr int ToolBarRightMargin = 100;

} // namespace

MainWindow::MainWindow(QTranslator *translator, QWidget *parent)
    : QMainWindow(parent),
      startDetached([](const QString &program, const QStringList &arguments) {
          return QProcess::startDetached(program, arguments);
      }),
      ui(new Ui::MainWindow),
      translator(translator),
      title(QString::fromLatin1(MainTitle))
{
    ui->setupUi(this);
    setWindowTitle(title);
    scopeIdle = true;

    mdiArea = new QMdiArea;
    connect(mdiArea, &QMdiArea::subWindowActivated, this, &MainWindow::updateMenus);
    updateMenus();
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);

    ui->actionExit->setStatusTip(tr("Exit the application"));
    ui->actionParameterEditor->setStatusTip(tr("Open Parameter Editor"));

    ui->toolBar->setContentsMargins(0, 0, ToolBarRightMargin, 0);
    ui->toolBar->setFixedHeight(ToolBarHeight);

    serial = new SerialPort;
    connect(serial, SIGNAL(servoONOFFLine(bool)), this, SLOT(servoONOFFLine(bool)));

    restoreGeometry(SettingsFile().value(QStringLiteral("geometry")).toByteArray());

    calc = new QProcess;

    communicationSetting = new CommunicationSetting;
    connect(communicationSetting, SIGNAL(setPortName(QString,qint32)), serial, SLOT(getPortName(QString,qint32)));
    communicationSetting->setModal(true);
    communicationSetting->show();

    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mdiArea);
    setCentralWidget(central);

    ui->toolBar->setMovable(false);
    ui->toolBar->setObjectName(QStringLiteral("ToolBar"));
    ui->toolBar->installEventFilter(this);
}

MainWindow::~MainWindow()
{
    delete serial;
    delete ui;
    delete communicationSetting;
    // A calculator the user still has open outlives the program, as it would have been
    // started on its own; QProcess would end it on deletion.
    if (calc->state() == QProcess::NotRunning)
        delete calc;
}

void MainWindow::stopLink()
{
    serial->stopLink();
    serial->quit();
    serial->wait();
}

void MainWindow::servoONOFFLine(bool state)
{
    ui->actionOnOff->setIcon(QIcon(state ? QStringLiteral(":/pic/pic/online.png") : QStringLiteral(":/pic/pic/offline.png")));
    ui->actionOnOff->setToolTip(state ? tr("在线") : tr("离线"));
}

void MainWindow::subwindowStateChanged(QString windowTitle)
{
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
    translator->load(QString::fromLatin1(ProgramTranslation));
    QCoreApplication::installTranslator(translator);
    SettingsFile().setValue(QStringLiteral("Language/Language"), QString::fromLatin1(SimplifiedChineseLocale));
}

void MainWindow::on_actionEnglish_triggered()
{
    QCoreApplication::removeTranslator(translator);
    SettingsFile().setValue(QStringLiteral("Language/Language"), QString::fromLatin1(EnglishLocale));
}

void MainWindow::changeEvent(QEvent *event)
{
    if (event->type() != QEvent::LanguageChange) {
        QMainWindow::changeEvent(event);
        return;
    }
    QMessageBox prompt;
    prompt.setText(tr("The language has been modified."));
    prompt.setInformativeText(tr("Do you want to restart application?"));
    prompt.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    prompt.setDefaultButton(QMessageBox::Ok);
    if (prompt.exec() != QMessageBox::Ok)
        return;
    stopLink();
    QCoreApplication::quit();
    startDetached(QCoreApplication::applicationFilePath(), {});
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    const QList<QMdiSubWindow *> windows = mdiArea->subWindowList();
    for (QMdiSubWindow *window : windows) {
        QString refusal;
        if (window->windowTitle() == tr("Trial Run"))
            refusal = tr("Please close \"Trial Run\" window frist");
        else if (window->windowTitle() == tr("Scope") && !scopeIdle)
            refusal = tr("Please close \"Scope\" window frist");
        if (!refusal.isEmpty()) {
            QMessageBox::warning(nullptr, tr("Warnig"), refusal, QMessageBox::Ok);
            event->ignore();
            return;
        }
    }

    stopLink();
    mdiArea->closeAllSubWindows();
    SettingsFile settings;
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    settings.setValue(QStringLiteral("SavePath/openFilePath"), QString());
    settings.setValue(QStringLiteral("SavePath/saveFilePath"), QString());
    settings.setValue(QStringLiteral("SavePath/savePixmapPath"), QString());
    event->accept();
}
