#ifndef DRIVEFIXTURE_H
#define DRIVEFIXTURE_H

#include "labelgrop.h"
#include "linkfixture.h"
#include "trialrunfixture.h"
#include "trialrunframes.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMetaType>
#include <QTranslator>
#include <QtTest>

#include <functional>

// The trial-run window on the program's link to the simulated drive, shared by the test
// programs that each take one concern of it, so that they run side by side.

constexpr int Bound = 60000;
// Waits on the simulated motor, which keeps wall-clock time however loaded the machine is.
constexpr int MotionBound = 120000;
// Long enough for the link, on the program's own waits, to lose a silent drive.
constexpr int OutageMs = 1500;

// The window wired to the link the way the main window wires it, over the simulated drive.
struct DriveFixture : LinkFixture, TrialRunWidgets {
    explicit DriveFixture(const TrialRunTimes &times = generousTrialRunTimes()) : times(times)
    {
        initResources();
        drive.loadTrialRunValues();
    }
    ~DriveFixture() override { delete window; }

    // Starts the link and, once its probe has been answered, opens the window. The window
    // reads the drive as soon as the port is open; a frame of it queued before the probe
    // has left would take the probe's place, which is the link's concern, not this one's.
    bool start(bool watch = false, const std::function<void()> &beforeOpening = {})
    {
        LinkFixture::start(SerialPort::UsbRate, watch);
        if (!QTest::qWaitFor([this] { return drive.requestCount() >= 1 && onlineReports.contains(true); }, Bound))
            return false;
        if (beforeOpening)
            beforeOpening();
        window = new TrialRun(times);
        window->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(window, &TrialRun::writeToSerialPort, &link, &SerialPort::writeTicketed);
        QObject::connect(window, &TrialRun::withdrawTicket, &link, &SerialPort::withdrawTicket);
        QObject::connect(&link, &SerialPort::servoONOFFLine, window, &TrialRun::linkStateChanged);
        // As the main window wires them: the link's word on the window's own commands.
        QObject::connect(&link, &SerialPort::motionCommandVoid, window, [w = window](const QString &of, quint64 ticket) {
            if (of == QLatin1String("Trial Run"))
                w->motionCommandVoid(ticket);
        });
        QObject::connect(&link, SIGNAL(handleTrialRun(QByteArray)), window, SLOT(handleTrialRun(QByteArray)));
        return true;
    }

    const TrialRunTimes times;

    // The jog buttons: forward, then rollback, the first of the image buttons.
    QPushButton *jogButton(int index) const { return imageButton(index); }
    QString shown(int group) const { return window->findChildren<LabelGrop *>().at(group)->valueLabel->text(); }
    qint32 driveValue(quint16 reg) const
    {
        return static_cast<qint32>((static_cast<quint32>(drive.registerValue(reg)) << 16) | drive.registerValue(reg + 1));
    }

    // The drive works its motion out when a request arrives: this read, routed to no
    // window, keeps it moving on while the window is quiet. One at a time, so that a slow
    // link never holds a pile of them ahead of the window's frames.
    qint32 observedPosition()
    {
        const QByteArray probe = readRequest(TrialRunRegister::Position, 2);
        if (drive.countOf(probe) >= probesSent) {
            link.writeSlot(probe, QStringLiteral("Position probe"));
            ++probesSent;
        }
        return driveValue(TrialRunRegister::Position);
    }
    int probesSent = 0;

    bool enterStepThree()
    {
        if (!start() || !QTest::qWaitFor([this] { return jogTable()->item(3, 3)->text() == QLatin1String("100"); }, Bound))
            return false;
        button("Position RUN")->click();
        return QTest::qWaitFor([this] { return drive.countOf(packParameterWrite("Pn202", "0000")) == 1; }, Bound);
    }
};

// The program's Simplified Chinese translation, installed while this lives when asked for.
class Translation
{
public:
    explicit Translation(const QString &language)
    {
        initResources();
        if (language == QLatin1String("zh_CN") && translator.load(QStringLiteral(":/lan/kt_zh_CN.qm")))
            QCoreApplication::installTranslator(&translator);
    }
    ~Translation() { QCoreApplication::removeTranslator(&translator); }
    Translation(const Translation &) = delete;
    Translation &operator=(const Translation &) = delete;

private:
    QTranslator translator;
};

// The window opened and done with its opening: the jog reads, the position read last.
inline bool openedAndIdle(DriveFixture &f)
{
    return f.start() && QTest::qWaitFor([&f] { return f.drive.requestCount() >= 1 + 41; }, Bound);
}

// Long enough that a press made once the loss is shown still falls in the silence.
constexpr int LongOutageMs = 3000;
constexpr qint64 SecondUs = 1000000;
constexpr char SwitchedOffText[] = "The drive did not confirm the command: the servo has been switched off.";

// What the drive received since its last probe: since the link's return, once it is back.
inline QList<QByteArray> sinceTheReturn(const SimulatedDrive &drive)
{
    const QList<QByteArray> requests = drive.requests();
    return requests.mid(requests.lastIndexOf(literalFrame(ProbeFrame)) + 1);
}

enum class Stage { ServoOff, ServoOn, MovesReady };
using Press = std::function<void(DriveFixture &)>;

// The window opened on a watched link that loses a silent drive quickly, taken to `stage`.
inline bool openedAt(DriveFixture &f, Stage stage)
{
    f.link.setTimes(outageLinkTimes());
    if (!f.start(true) || !QTest::qWaitFor([&f] { return f.jogTable()->item(3, 3)->text() == QLatin1String("100"); }, Bound))
        return false;
    switch (stage) {
    case Stage::ServoOff:
        return true;
    case Stage::ServoOn:
        f.button("Servo ON")->click();
        return QTest::qWaitFor([&f] { return f.shown(1) == QLatin1String("0"); }, Bound);
    case Stage::MovesReady:
        f.button("Position RUN")->click();
        f.radio("Once")->click();
        return QTest::qWaitFor([&f] { return f.imageButton(2)->isEnabled() && f.drive.registerValue(0x212C) == 1; }, Bound);
    }
    return false;
}

Q_DECLARE_METATYPE(Stage)
Q_DECLARE_METATYPE(Press)

#endif // DRIVEFIXTURE_H
