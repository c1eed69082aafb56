#include "linkfixture.h"
#include "trialrunfixture.h"
#include "trialrunframes.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

constexpr int Bound = 20000;

// The window wired to the link the way the main window wires it, over the simulated drive.
struct DriveFixture : LinkFixture {
    QPointer<TrialRun> window;

    DriveFixture()
    {
        initResources();
        drive.loadTrialRunValues();
        window = new TrialRun;
        window->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(window, SIGNAL(writeToSerialPort(QByteArray,QString)), &link, SLOT(writeSlot(QByteArray,QString)));
        QObject::connect(&link, SIGNAL(handleTrialRun(QByteArray)), window, SLOT(handleTrialRun(QByteArray)));
    }
    ~DriveFixture() override { delete window; }

    QTableWidget *jogTable() const
    {
        for (QTableWidget *t : window->findChildren<QTableWidget *>()) {
            if (t->rowCount() == 4)
                return t;
        }
        return nullptr;
    }
};

const quint16 SavedRegisters[] = {0x20CA, 0x200B, 0x20C8, 0x20DB, 0x20DC, 0x20DD, 0x2007, 0x2008, 0x2009, 0x200A,
                                  0x213A, 0x213B, 0x213C, 0x213D, 0x2322, 0x2329, 0x2327, 0x2328, 0x23EC, 0x23ED,
                                  0x23EE, 0x23EF, 0x23F0, 0x23F1, 0x23F2, 0x23F3, 0x23F4, 0x23F5, 0x23F6, 0x23F7,
                                  0x2064, 0x2332, 0x2333, 0x2334, 0x2335, 0x212C, 0x23E8, 0x23E9};

} // namespace

class tst_TrialRunDrive : public QObject
{
    Q_OBJECT

private slots:
    void openingConfiguresTheDriveAndCloseRestoresIt();
};

void tst_TrialRunDrive::openingConfiguresTheDriveAndCloseRestoresIt()
{
    DriveFixture f;
    QHash<quint16, quint16> before;
    for (quint16 reg : SavedRegisters)
        before.insert(reg, f.drive.registerValue(reg));
    f.start();
    QTRY_COMPARE_WITH_TIMEOUT(f.jogTable()->item(3, 3)->text(), QString("100"), Bound);
    QCOMPARE(f.jogTable()->item(0, 3)->text(), QString("100.0"));
    QCOMPARE(f.drive.registerValue(0x200B), quint16(1));
    QCOMPARE(f.drive.registerValue(0x20DB), quint16(0x0027));
    QCOMPARE(f.drive.registerValue(0x20DC), quint16(0x0028));
    QCOMPARE(f.drive.registerValue(0x20DD), quint16(0x0025));
    QCOMPARE(f.drive.registerValue(0x20C8), quint16(0x0701));

    // The jog reads end with the position read; once it is answered the window is idle.
    // The link's probe, then the window's frames.
    QVERIFY(f.drive.waitForRequests(1 + 41, Bound));
    QCOMPARE(f.drive.requests().first(), literalFrame(ProbeFrame));
    QCOMPARE(f.drive.requests().mid(1, 30), openingReadFrames());
    f.drive.clearRequests();
    QSignalSpy removal(f.window.data(), &TrialRun::closeTrialRunWindow);
    QVERIFY(!f.window->close());
    QTRY_VERIFY_WITH_TIMEOUT(f.window.isNull(), Bound);
    QCOMPARE(removal.size(), 1);
    const QList<QByteArray> restores = f.drive.requests();
    QCOMPARE(restores.size(), 30);
    QCOMPARE(frameRegister(restores.first()), TrialRunRegister::Pn202);
    for (quint16 reg : SavedRegisters)
        QCOMPARE(f.drive.registerValue(reg), before.value(reg));
}

QTEST_MAIN(tst_TrialRunDrive)
#include "tst_trialrundrive.moc"
