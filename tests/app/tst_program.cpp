// The program as a user meets it: main window and port dialog over a simulated drive
// announced the way the run command announces it.
#include "linkfixture.h"
#include "mainwindow.h"
#include "portlist.h"
#include "resources.h"
#include "settings.h"
#include "serialport.h"
#include "simulateddrive.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

class tst_Program : public QObject
{
    Q_OBJECT

private slots:
    void confirmingTheDrivePortBringsTheLinkOnline();
};

void tst_Program::confirmingTheDrivePortBringsTheLinkOnline()
{
    initResources();
    QTemporaryDir workDir;
    QDir::setCurrent(workDir.path());
    SimulatedDrive drive;
    qputenv(SimulatedDriveVariable, drive.portName().toLocal8Bit());

    QTranslator translator;
    auto *window = new MainWindow(&translator);
    // This test is about the program's start, not the link's own times.
    window->driveLink()->setTimes(generousLinkTimes());
    window->show();

    QDialog *dialog = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->inherits("CommunicationSetting") && w->isVisible())
            dialog = qobject_cast<QDialog *>(w);
    }
    QVERIFY(dialog);
    auto *ports = dialog->findChild<QComboBox *>(QStringLiteral("portComboBox"));
    QCOMPARE(ports->currentText(), QStringLiteral("Tarravex HZ270 simulated drive (%1)").arg(drive.portName()));
    QPushButton *ok = nullptr;
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->text() == QLatin1String("Ok"))
            ok = button;
    }
    QVERIFY(ok);
    QTest::mouseClick(ok, Qt::LeftButton);

    auto *indicator = window->findChild<QAction *>(QStringLiteral("actionOnOff"));
    QTRY_COMPARE_WITH_TIMEOUT(indicator->toolTip(), QStringLiteral("在线"), 30000);

    // An accepted close stops the link and keeps the window's geometry for the next start.
    QVERIFY(window->close());
    QVERIFY(SettingsFile().contains(QStringLiteral("geometry")));
    QCOMPARE(SettingsFile().value(QStringLiteral("SavePath/openFilePath")).toString(), QString());
    // The link thread has ended: nothing more reaches the drive.
    QVERIFY(window->driveLink()->isFinished());
    delete window;
}

QTEST_MAIN(tst_Program)
#include "tst_program.moc"
