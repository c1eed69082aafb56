// The Trial Run and the Monitor's servo button move the motor while the Scope captures four
// channels, through the main window, its link thread and the simulated drive at the rate
// the port was set to. Every time is the drive's own: when it read each command, and when
// each of its stream frames was on the line.
#include "channelconfig.h"
#include "control_run.h"
#include "dialogrecorder.h"
#include "mainwindowshell.h"
#include "io_control.h"
#include "modbusframe.h"
#include "monitorframes.h"
#include "motioncommand.h"
#include "parameter_monitor.h"
#include "plotter.h"
#include "resources.h"
#include "scope.h"
#include "simulateddrive.h"
#include "trialrunframes.h"
#include "trialrunwidgets.h"
#include "windownames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <optional>

namespace {

// Far above anything a loaded machine takes; the bound judged is B, computed per click.
constexpr int Bound = 60000;
constexpr int JogHeldMs = 1500;
constexpr char RefusedText[] = "The capture fills the RS-485 line: stop the Scope to move the motor.";

// Microseconds that `characters` take on the line at `baud`, ten bits a character.
qint64 lineUs(int characters, int baud)
{
    return characters * 10LL * 1000000LL / baud;
}

struct StreamFrame
{
    qint64 startUs = 0;
    qint64 endUs = 0;
    int bytes = 0;
};

// The stream frames the drive put on the line, on each burst's own clock. A burst's first
// write begins with its head; each slice is written no sooner than its last byte has
// crossed the line, and a late one delays only itself, so the earliest start the slices
// allow is where the frame began.
QList<StreamFrame> streamFramesOnTheLine(const QList<DrivePort::Sent> &writes, int baud)
{
    QList<StreamFrame> frames;
    int left = 0;
    int crossed = 0;
    for (const DrivePort::Sent &write : writes) {
        if (left <= 0) {
            if (!write.bytes.startsWith("\x01\x14") || write.bytes.size() < 4)
                continue;
            const int length = (quint8(write.bytes.at(2)) << 8) | quint8(write.bytes.at(3));
            frames.append({write.us, 0, length});
            left = length;
            crossed = 0;
        }
        crossed += write.bytes.size();
        left -= write.bytes.size();
        StreamFrame &frame = frames.last();
        frame.startUs = std::min(frame.startUs, write.us - lineUs(crossed, baud));
        frame.endUs = frame.startUs + lineUs(frame.bytes, baud);
    }
    return frames;
}

// One click that writes the input word Pn-202.
struct Click
{
    const char *what;
    qint64 atUs = 0; // the drive's clock
    quint16 word = 0; // the word it asks for
    bool start = false; // it switches on an input the drive's word had off
    bool captureMustEnd = false; // a stop for which the link ended the capture
    int endedBefore = 0; // captures the link had ended before the click
};

// B: from the click, the end of the stream frame on the line then (the click itself where
// none was), plus, where the capture must end first, the line time of the frame the drive
// sent after it (where it sent none, one of the same length), plus the link's margin. Over
// "USB" there is no line to wait for: the click plus the margin.
qint64 boundUs(const Click &click, const QList<StreamFrame> &frames, int baud, int marginMs)
{
    qint64 end = click.atUs;
    if (baud != SerialPort::UsbRate) {
        int after = 0;
        while (after < frames.size() && frames.at(after).startUs <= click.atUs) {
            if (frames.at(after).endUs > click.atUs)
                end = frames.at(after).endUs;
            ++after;
        }
        if (click.captureMustEnd && !frames.isEmpty())
            end += lineUs(frames.at(std::min<int>(after, frames.size() - 1)).bytes, baud);
    }
    return end + marginMs * 1000LL;
}

// What the drive read of Pn-202, in order, with when it read each.
struct InputWordRead
{
    qint64 us;
    quint16 word;
};
QList<InputWordRead> inputWordsRead(const SimulatedDrive &drive)
{
    const QList<QByteArray> requests = drive.requests();
    const QList<qint64> times = drive.requestTimesUs();
    QList<InputWordRead> reads;
    for (int i = 0; i < std::min(requests.size(), times.size()); ++i) {
        if (const std::optional<quint16> word = MotionCommand::inputWordWritten(requests.at(i)))
            reads.append({times.at(i), *word});
    }
    return reads;
}

// The first word read after the click that does what it asks: the word itself for a
// start, one with no input on that it has off for a stop.
std::optional<InputWordRead> answeringRead(const QList<InputWordRead> &reads, const Click &click)
{
    for (const InputWordRead &read : reads) {
        if (read.us >= click.atUs && (click.start ? read.word == click.word : (read.word & ~click.word) == 0))
            return read;
    }
    return std::nullopt;
}

// The word the drive held at `us`: the last it read by then (0 before any).
quint16 wordHeldAt(const QList<InputWordRead> &reads, qint64 us)
{
    quint16 word = 0;
    for (const InputWordRead &read : reads) {
        if (read.us <= us)
            word = read.word;
    }
    return word;
}

// For a click that missed its bound: the drive's frames on the line and what it read, from
// two seconds before the click to `toUs`, in milliseconds from the click.
QString lineAround(const Click &click, qint64 toUs, const QList<StreamFrame> &frames, const SimulatedDrive &drive)
{
    const auto ms = [&](qint64 us) { return QString::number((us - click.atUs) / 1000.0, 'f', 1); };
    const qint64 fromUs = click.atUs - 2000000;
    QStringList seen;
    for (const StreamFrame &frame : frames) {
        if (frame.endUs >= fromUs && frame.startUs <= toUs)
            seen.append(QStringLiteral("stream frame %1 .. %2").arg(ms(frame.startUs), ms(frame.endUs)));
    }
    const QList<QByteArray> requests = drive.requests();
    const QList<qint64> times = drive.requestTimesUs();
    for (int i = 0; i < std::min(requests.size(), times.size()); ++i) {
        if (times.at(i) >= fromUs && times.at(i) <= toUs)
            seen.append(QStringLiteral("read %1 at %2").arg(QString::fromLatin1(requests.at(i).toHex()), ms(times.at(i))));
    }
    return seen.join(QStringLiteral("; "));
}

// What the user sees of the servo and jog buttons.
QStringList buttonsShown(const TrialRunWidgets &trialRun)
{
    QStringList shown;
    for (QPushButton *button : {trialRun.button("Servo ON"), trialRun.button("Servo OFF"), trialRun.imageButton(0),
                                trialRun.imageButton(1)})
        shown.append(QStringLiteral("%1 %2").arg(button->isEnabled()).arg(button->styleSheet()));
    return shown;
}

// The Scope opened with its four channels on.
Scope *openFourChannelScope(Shell &shell)
{
    shell.action("actionData_Scope")->trigger();
    auto *scope = shell.window.findChild<Scope *>();
    if (!scope)
        return nullptr;
    // The view's pace is not the subject: a slower tick leaves a busy machine to the stream.
    PlotterTimes plotterTimes;
    plotterTimes.viewTickMs = 1000;
    scope->plotter->setTimes(plotterTimes);
    for (ChannelConfig *channel : scope->channelConfigs) {
        if (!channel->channelCheckBox->isChecked())
            channel->channelCheckBox->click();
    }
    return scope;
}

// The main window on the simulated drive, whose scope streams, with what the link says of
// motion commands and captures. The bound is what is judged, so the link works by the
// program's own times: what it waits after a capture it ended (the stream's quiet, its join
// gap) is part of B.
struct Rig
{
    DialogRecorder boxes;
    SimulatedDrive drive;
    Shell shell;
    SerialPort *serial = shell.serial();
    const LinkTimes times;
    QSignalSpy captureEnded{serial, &SerialPort::captureEndedForMotionStop};
    QSignalSpy late{serial, &SerialPort::motionStopLate};
    QSignalSpy streamed{serial, &SerialPort::handleParameterScope};

    bool open(int baud)
    {
        drive.scopeStream().setEnabled(true);
        serial->setTimes(times);
        serial->getPortName(QStringLiteral("drive (%1)").arg(drive.portName()), baud);
        return QTest::qWaitFor([] { return bool(linkOpen); }, Bound);
    }
};

// Run: the stream comes, and on RS-485 the link thread has seen it leave no gap for a command.
void startCapture(Scope *scope, const QSignalSpy &streamed, bool rs485)
{
    const int before = streamed.size();
    scope->runAction->trigger();
    QCOMPARE(scope->runAction->text(), QStringLiteral("Stop"));
    QTRY_VERIFY_WITH_TIMEOUT(streamed.size() >= before + 2, Bound);
    if (rs485)
        QTRY_VERIFY_WITH_TIMEOUT(captureFillsLine, Bound);
    QVERIFY(!captureFillsLine || rs485);
}

// The rates the motion tests run at.
struct LineRate
{
    const char *name;
    int baud;
};
const LineRate Lines[] = {{"9600(485)", 9600}, {"57600(485)", 57600}, {"115200(485)", 115200}, {"USB", SerialPort::UsbRate}};

QList<QByteArray> monitorPolls()
{
    QList<QByteArray> polls;
    for (const QString &code : monitorPollList())
        polls.append(monitorReadFrame(code));
    return polls;
}

// The Monitor opened, DI1 made the input that enables the servo, from the PC: once a cycle
// has answered, and read back over two more; nullptr if the drive never served them.
Parameter_Monitor *openMonitorWithServoFromPc(Shell &shell, const SimulatedDrive &drive)
{
    shell.action("actionParameter_Monitor")->trigger();
    auto *monitor = shell.window.findChild<Parameter_Monitor *>();
    auto *io = monitor ? monitor->findChild<io_control *>() : nullptr;
    if (!io)
        return nullptr;
    const QList<QByteArray> polls = monitorPolls();
    const auto cyclesRead = [&] { return drive.countOf(polls.last()); };
    if (!QTest::qWaitFor([&] { return cyclesRead() >= 1 && drive.countOf(polls.first()) >= 2; }, Bound))
        return nullptr;
    io->sourceCombo(false)->setCurrentIndex(1);
    io->functionCombo(false, 0)->setCurrentIndex(1);
    const int cyclesBefore = cyclesRead();
    if (!QTest::qWaitFor([&] { return cyclesRead() >= cyclesBefore + 2; }, Bound))
        return nullptr;
    return monitor;
}

// A stop given while the stream filled the line ended the capture: the Scope says so and
// stands stopped.
void endedTheCapture(Scope *scope, const QSignalSpy &captureEnded)
{
    QCOMPARE(captureEnded.size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(scope->captureEndedNote->isVisible(), Bound);
    QCOMPARE(scope->runAction->text(), QStringLiteral("Run"));
    QVERIFY(!scopeRunning);
}

} // namespace

class tst_MotionDuringCapture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // A row that fails part-way must not leave the process-wide link flags to the next.
    void cleanup()
    {
        captureFillsLine = false;
        scopeRunning = false;
        linkOpen = false;
        linkFailed = false;
    }
    void commandsReachTheDriveWithinTheirBound_data();
    void commandsReachTheDriveWithinTheirBound();
    void monitorServoReachesTheDriveWithinItsBound_data();
    void monitorServoReachesTheDriveWithinItsBound();
    void driveHoldsTheLastClickOfAnyWindow_data();
    void driveHoldsTheLastClickOfAnyWindow();

private:
    QTemporaryDir workDir;
};

void tst_MotionDuringCapture::initTestCase()
{
    initResources();
    QDir::setCurrent(workDir.path());
    SettingsFile().setValue(QStringLiteral("Language/Language"), QStringLiteral("en_US"));
}

void tst_MotionDuringCapture::commandsReachTheDriveWithinTheirBound_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<bool>("servoOnBeforeRun"); // or during the capture
    for (const LineRate &line : Lines) {
        QTest::addRow("%s, four channels, Servo ON before Run", line.name) << line.baud << true;
        QTest::addRow("%s, four channels, Servo ON during the capture", line.name) << line.baud << false;
    }
}

// Servo ON, a jog held, Servo OFF: a stop reaches the drive within B of its click (where the
// capture's stream fills the RS-485 line, by ending the capture), a start is read within B
// of its click, and on such a line a start during the capture is refused at the click.
void tst_MotionDuringCapture::commandsReachTheDriveWithinTheirBound()
{
    QFETCH(int, baud);
    QFETCH(bool, servoOnBeforeRun);
    const bool rs485 = baud != SerialPort::UsbRate;
    Rig rig;
    auto &[boxes, drive, shell, serial, times, captureEnded, late, streamed] = rig;
    drive.loadTrialRunValues();
    QVERIFY(rig.open(baud));

    shell.action("actionTrial_run")->trigger();
    TrialRunWidgets trialRun{shell.window.findChild<TrialRun *>()};
    QVERIFY(trialRun.window);
    QSignalSpy handedOver(trialRun.window.data(), &TrialRun::writeToSerialPort);
    // The opening reads and writes are done once the jog table is filled.
    QTRY_VERIFY_WITH_TIMEOUT(trialRun.jogTable()->item(3, 3)->text() == QLatin1String("100"), Bound);
    for (const QByteArray &frame : initialWriteFrames())
        QVERIFY(drive.countOf(frame) >= 1);
    QVERIFY(trialRun.button("Servo ON")->isEnabled());

    Scope *scope = openFourChannelScope(shell);
    QVERIFY(scope);
    const auto capture = [&] { startCapture(scope, streamed, rs485); };

    QList<Click> clicks;
    QList<Click> refusals;
    const auto click = [&](const char *what, quint16 word, const std::function<void()> &press) {
        Click made{what, steadyNowUs(), word};
        made.start = MotionCommand::kindOf(word, wordHeldAt(inputWordsRead(drive), made.atUs)) == MotionCommand::Kind::Start;
        made.endedBefore = captureEnded.size();
        handedOver.clear();
        press();
        clicks.append(made);
    };
    // The drive has read what the last click asked for. By then the link has ended the
    // capture if it found no gap for a stop (it ends it before writing the stop): the link
    // thread's judgement, which the flag the window read at the click may lag by a pass.
    const auto read = [&] {
        if (!answeringRead(inputWordsRead(drive), clicks.last()).has_value())
            return false;
        clicks.last().captureMustEnd = captureEnded.size() > clicks.last().endedBefore;
        return true;
    };
    // A start refused at the click: a box, nothing handed over, the window as it was, the
    // capture going on.
    const auto refused = [&](const char *what, quint16 word, const std::function<void()> &press) {
        const QStringList shown = buttonsShown(trialRun);
        const int boxesBefore = boxes.messages.size();
        click(what, word, press);
        refusals.append(clicks.takeLast());
        QVERIFY(refusals.last().start);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.messages.size(), boxesBefore + 1, Bound);
        QCOMPARE(boxes.messages.last().text, QString::fromLatin1(RefusedText));
        // The position poll goes on beside it; nothing of the input word is handed over.
        for (const QList<QVariant> &handed : qAsConst(handedOver))
            QVERIFY(!MotionCommand::inputWordWritten(handed.first().toByteArray()));
        QCOMPARE(buttonsShown(trialRun), shown);
        QVERIFY(scopeRunning);
    };
    const auto servoOn = [&] { trialRun.button("Servo ON")->click(); };

    if (servoOnBeforeRun) {
        click("Servo ON", InputWord::ServoOn, servoOn);
        QTRY_VERIFY_WITH_TIMEOUT(read(), Bound);
    }
    capture();
    if (QTest::currentTestFailed())
        return;
    if (!servoOnBeforeRun) {
        if (rs485) {
            refused("Servo ON", InputWord::ServoOn, servoOn);
        } else {
            click("Servo ON", InputWord::ServoOn, servoOn);
            QTRY_VERIFY_WITH_TIMEOUT(read(), Bound);
        }
        if (QTest::currentTestFailed())
            return;
    }

    // The jog buttons are there to press once the servo is on.
    QPushButton *jog = trialRun.imageButton(0);
    QCOMPARE(jog->isEnabled(), servoOnBeforeRun || !rs485);
    if (jog->isEnabled()) {
        const auto press = [&] { emit jog->pressed(); };
        const bool jogRefused = captureFillsLine;
        if (jogRefused)
            refused("jog pressed", InputWord::ForwardJog, press);
        else
            click("jog pressed", InputWord::ForwardJog, press);
        if (QTest::currentTestFailed())
            return;
        QElapsedTimer held;
        held.start();
        QVERIFY(QTest::qWaitFor([&] { return held.elapsed() >= JogHeldMs && (jogRefused || read()); }, Bound));
        if (jogRefused) {
            // The box took the arrow's release: the button is still down when Servo OFF
            // disables it, which releases it. The press never went, so that release lets go
            // of nothing the window shows held and hands nothing over.
            jog->setDown(true);
        } else {
            click("jog released", InputWord::ServoOn, [&] { emit jog->released(); });
            QTRY_VERIFY_WITH_TIMEOUT(read(), Bound);
            if (clicks.last().captureMustEnd) {
                endedTheCapture(scope, captureEnded);
                if (QTest::currentTestFailed())
                    return;
            }
        }
    }
    QVERIFY(trialRun.button("Servo OFF")->isEnabled());
    click("Servo OFF", InputWord::Off, [&] { trialRun.button("Servo OFF")->click(); });
    for (const QList<QVariant> &handed : qAsConst(handedOver)) {
        const std::optional<quint16> word = MotionCommand::inputWordWritten(handed.first().toByteArray());
        QVERIFY(!word || *word == InputWord::Off);
    }
    QTRY_VERIFY_WITH_TIMEOUT(read(), Bound);
    if (clicks.last().captureMustEnd) {
        endedTheCapture(scope, captureEnded);
        if (QTest::currentTestFailed())
            return;
    }
    // A stop made while the stream filled the line ended the capture (the link may have
    // found room for the jog, and then for its release); Run works again, without the note.
    const bool ended = std::any_of(clicks.cbegin(), clicks.cend(), [](const Click &made) { return !made.start && made.captureMustEnd; });
    QCOMPARE(captureEnded.size(), ended ? 1 : 0);
    if (ended) {
        capture();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!scope->captureEndedNote->isVisible());
    }
    scope->runAction->trigger();
    QCOMPARE(scope->runAction->text(), QStringLiteral("Run"));
    QTRY_VERIFY_WITH_TIMEOUT(!drive.scopeStream().isStreaming(), Bound);
    // A read handed over now reaches the drive after anything handed over before it.
    const QByteArray last = readRequest(0x2000, 1);
    serial->writeSlot(last, QLatin1String(WindowNames::Editor));
    QTRY_VERIFY_WITH_TIMEOUT(drive.countOf(last) >= 1, Bound);

    // Judged by the drive's record, click by click.
    const QList<InputWordRead> reads = inputWordsRead(drive);
    const QList<StreamFrame> frames = rs485 ? streamFramesOnTheLine(drive.writes(), baud) : QList<StreamFrame>();
    for (int i = 0; i < clicks.size(); ++i) {
        const Click &made = clicks.at(i);
        const std::optional<InputWordRead> answer = answeringRead(reads, made);
        QVERIFY(answer);
        const qint64 bound = boundUs(made, frames, baud, times.motionMarginMs);
        qInfo("%s (%04x, a %s%s) read %.1f ms after the click, B %.1f ms", made.what, made.word,
              made.start ? "start" : "stop", made.captureMustEnd ? " that ends the capture" : "",
              (answer->us - made.atUs) / 1000.0, (bound - made.atUs) / 1000.0);
        // A stop the link has not written by B is told from B on, by the window and the Scope.
        const bool told = !made.start && !late.isEmpty();
        if (answer->us > bound && !told)
            QFAIL(qPrintable(QStringLiteral("%1 read after B: %2").arg(made.what, lineAround(made, answer->us, frames, drive))));
        // A stop holds until B, or the next click if that comes first.
        const qint64 heldTo = i + 1 < clicks.size() ? std::min(bound, clicks.at(i + 1).atUs) : bound;
        if (!made.start && answer->us <= bound)
            QCOMPARE(quint16(wordHeldAt(reads, heldTo) & ~made.word), quint16(0));
    }
    // Nothing a refused start would have switched on ever reached the drive after it.
    for (const Click &refusal : qAsConst(refusals)) {
        const quint16 wouldSwitchOn = refusal.word & ~wordHeldAt(reads, refusal.atUs);
        for (const InputWordRead &read : reads)
            QVERIFY2(read.us < refusal.atUs || (read.word & wouldSwitchOn) == 0, refusal.what);
    }
    // A late stop is a note beside the step buttons, gone once the drive has it: no box.
    const QStringList expectedBoxes = rs485 ? QStringList{QString::fromLatin1(RefusedText)} : QStringList();
    QCOMPARE(boxes.texts(), expectedBoxes);
    QCOMPARE(drive.registerValue(TrialRunRegister::Pn202), InputWord::Off);
    QTRY_VERIFY_WITH_TIMEOUT(trialRun.window->findChild<QLabel *>(QStringLiteral("stopLateNote"))->text().isEmpty(), Bound);
    serial->stopLink();
    serial->wait(Bound);
}

void tst_MotionDuringCapture::monitorServoReachesTheDriveWithinItsBound_data()
{
    QTest::addColumn<int>("baud");
    QTest::newRow("9600(485), four channels") << 9600;
    QTest::newRow("115200(485), four channels") << 115200;
    QTest::newRow("USB, four channels") << int(SerialPort::UsbRate);
}

// The Monitor's servo button while the Scope captures: over USB on and off are read within
// B; where the stream fills the RS-485 line a start is refused at the click and a stop ends
// the capture within B, or is told late from B on. After Stop the polls go on as one cycle,
// with no backlog of polls handed while the stream held the line.
void tst_MotionDuringCapture::monitorServoReachesTheDriveWithinItsBound()
{
    QFETCH(int, baud);
    const bool rs485 = baud != SerialPort::UsbRate;
    constexpr quint16 ServoWord = 0x0001; // DI1, which enables the servo
    constexpr int BacklogMargin = 2;
    Rig rig;
    auto &[boxes, drive, shell, serial, times, captureEnded, late, streamed] = rig;
    QVERIFY(rig.open(baud));

    // The Monitor opens before Run: its action is off while the Scope runs.
    auto *monitor = openMonitorWithServoFromPc(shell, drive);
    QVERIFY(monitor);
    auto *io = monitor->findChild<io_control *>();
    auto *control = monitor->findChild<Control_Run *>();
    QVERIFY(io && control);
    QPushButton *servo = control->servoButton();
    QSignalSpy handedOver(monitor, &Parameter_Monitor::writeToSerialPort);
    // Whether the Monitor showed its note when the link said a stop was late.
    QList<bool> lateNoteShown;
    connect(serial, &SerialPort::motionStopLate, monitor,
            [&] { lateNoteShown.append(monitor->stopLateNote()->isVisible()); });
    const QList<QByteArray> polls = monitorPolls();
    QCOMPARE(io->functionCombo(false, 0)->currentIndex(), 1);
    QVERIFY(servo->isEnabled());

    Scope *scope = openFourChannelScope(shell);
    QVERIFY(scope);

    QList<Click> clicks;
    const auto click = [&](const char *what, quint16 word) {
        Click made{what, steadyNowUs(), word};
        made.start = MotionCommand::kindOf(word, wordHeldAt(inputWordsRead(drive), made.atUs)) == MotionCommand::Kind::Start;
        made.endedBefore = captureEnded.size();
        servo->click();
        clicks.append(made);
    };
    const auto read = [&] {
        if (!answeringRead(inputWordsRead(drive), clicks.last()).has_value())
            return false;
        clicks.last().captureMustEnd = captureEnded.size() > clicks.last().endedBefore;
        return true;
    };
    // The drive read the last click's word and the Monitor has its answer.
    const auto taken = [&] { return read() && !monitor->requestCycle()->inputWriteAwaited(); };

    // On RS-485 a start during the capture is refused, so the servo goes on before Run.
    if (rs485) {
        click("servo on before Run", ServoWord);
        QTRY_VERIFY_WITH_TIMEOUT(taken(), Bound);
    }
    qint64 lastRunUs = steadyNowUs();
    startCapture(scope, streamed, rs485);
    if (QTest::currentTestFailed())
        return;
    if (!rs485) {
        click("servo on", ServoWord);
        QTRY_VERIFY_WITH_TIMEOUT(taken(), Bound);
    }
    QVERIFY2(servo->isChecked(), qPrintable(boxes.texts().join(QLatin1Char('\n'))));
    click("servo off", 0);
    QTRY_VERIFY_WITH_TIMEOUT(read(), Bound);
    QVERIFY(!servo->isChecked());
    std::optional<qint64> refusedAtUs;
    if (rs485) {
        // Where the link found a gap for the stop, the capture goes on.
        if (clicks.last().captureMustEnd) {
            endedTheCapture(scope, captureEnded);
            if (QTest::currentTestFailed())
                return;
            lastRunUs = steadyNowUs();
            startCapture(scope, streamed, rs485);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(captureFillsLine, Bound);
        }
        if (QTest::currentTestFailed())
            return;
        // A start refused at the click: a box, nothing handed over, the button as it was.
        const int handedBefore = handedOver.size();
        refusedAtUs = steadyNowUs();
        servo->click();
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.messages.isEmpty(), Bound);
        QCOMPARE(boxes.texts().join(QLatin1Char('\n')), QString::fromLatin1(RefusedText));
        for (int i = handedBefore; i < handedOver.size(); ++i)
            QVERIFY(!MotionCommand::inputWordWritten(handedOver.at(i).first().toByteArray()));
        QVERIFY(servo->isEnabled());
        QVERIFY(!servo->isChecked());
        QVERIFY(!io->forcingButton(false, 0)->isChecked());
        QVERIFY(scopeRunning);
        // The capture outlasts the Monitor's stall time, over which a poll handed at each
        // stall would queue behind the stream.
        QTRY_VERIFY_WITH_TIMEOUT(monitor->requestCycle()->waitingForDrive(), Bound);
    }
    scope->runAction->trigger();
    QCOMPARE(scope->runAction->text(), QStringLiteral("Run"));
    QTRY_VERIFY_WITH_TIMEOUT(!drive.scopeStream().isStreaming(), Bound);
    const QList<StreamFrame> frames = streamFramesOnTheLine(drive.writes(), baud);
    QVERIFY(!frames.isEmpty());
    const qint64 streamEndedUs = frames.last().endUs;
    const auto pollTimesAfterTheStream = [&] {
        const QList<QByteArray> requests = drive.requests();
        const QList<qint64> at = drive.requestTimesUs();
        QList<qint64> found;
        for (int i = 0; i < std::min(requests.size(), at.size()); ++i) {
            if (at.at(i) >= streamEndedUs && polls.contains(requests.at(i)))
                found.append(at.at(i));
        }
        return found;
    };
    constexpr qint64 OneSecondUs = 1000000;
    QTRY_VERIFY_WITH_TIMEOUT(!pollTimesAfterTheStream().isEmpty() && pollTimesAfterTheStream().last() > streamEndedUs + OneSecondUs,
                             Bound);

    // No backlog: what the first second brings before the cycle's pause is at most the rest
    // of one cycle, where each stall over the capture would have added a cycle of its own.
    const MonitorTimes monitorTimes;
    int inTheFirstSecond = 0;
    int beforeThePause = 0;
    bool paused = false;
    const QList<qint64> after = pollTimesAfterTheStream();
    for (int i = 0; i < after.size() && after.at(i) <= streamEndedUs + OneSecondUs; ++i) {
        ++inTheFirstSecond;
        paused = paused || (i > 0 && after.at(i) - after.at(i - 1) >= monitorTimes.cyclePauseMs * 1000LL / 2);
        if (!paused)
            ++beforeThePause;
    }
    const qint64 captureUs = streamEndedUs - lastRunUs;
    qInfo("after the stream: %d polls read in the first second, %d before the cycle's pause (a cycle is %d); "
          "the capture lasted %.1f s, %lld stalls",
          inTheFirstSecond, beforeThePause, int(polls.size()), captureUs / 1e6,
          captureUs / (monitorTimes.stallMs * 1000LL));
    QVERIFY(beforeThePause <= polls.size() + BacklogMargin);

    // Judged by the drive's record, click by click.
    const QList<InputWordRead> reads = inputWordsRead(drive);
    const QList<StreamFrame> lineFrames = rs485 ? frames : QList<StreamFrame>();
    for (int i = 0; i < clicks.size(); ++i) {
        const Click &made = clicks.at(i);
        const std::optional<InputWordRead> answer = answeringRead(reads, made);
        QVERIFY(answer);
        const qint64 bound = boundUs(made, lineFrames, baud, times.motionMarginMs);
        qInfo("%s (%04x, a %s%s) read %.1f ms after the click, B %.1f ms", made.what, made.word,
              made.start ? "start" : "stop", made.captureMustEnd ? " that ends the capture" : "",
              (answer->us - made.atUs) / 1000.0, (bound - made.atUs) / 1000.0);
        const bool told = !made.start && !late.isEmpty() && !lateNoteShown.contains(false) && !lateNoteShown.isEmpty();
        if (answer->us > bound && !told)
            QFAIL(qPrintable(QStringLiteral("%1 read after B: %2").arg(made.what, lineAround(made, answer->us, lineFrames, drive))));
        const qint64 heldTo = i + 1 < clicks.size() ? std::min(bound, clicks.at(i + 1).atUs) : bound;
        if (!made.start && answer->us <= bound)
            QCOMPARE(quint16(wordHeldAt(reads, heldTo) & ~made.word), quint16(0));
    }
    QCOMPARE(captureEnded.size(), clicks.last().captureMustEnd ? 1 : 0);
    if (refusedAtUs) {
        for (const InputWordRead &read : reads)
            QVERIFY(read.us < *refusedAtUs || (read.word & ServoWord) == 0);
    }
    QCOMPARE(boxes.texts().join(QLatin1Char('\n')), QString::fromLatin1(rs485 ? RefusedText : ""));
    QCOMPARE(drive.registerValue(TrialRunRegister::Pn202), InputWord::Off);
    serial->stopLink();
    serial->wait(Bound);
}

void tst_MotionDuringCapture::driveHoldsTheLastClickOfAnyWindow_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<QString>("sequence");
    for (const LineRate &line : Lines) {
        QTest::addRow("%s, Servo OFF right after a jog's release", line.name) << line.baud << "release then off";
        QTest::addRow("%s, the Monitor's servo on, then the Trial Run's Servo OFF", line.name) << line.baud
                                                                                               << "monitor on then off";
        QTest::addRow("%s, the Trial Run closed while its stop waits in a capture", line.name) << line.baud
                                                                                              << "off in a capture, closed";
    }
}

// Whatever the windows and the order of clicks, the drive ends holding the word of the last
// click, every input off here, and reads no word after it that switches one on.
void tst_MotionDuringCapture::driveHoldsTheLastClickOfAnyWindow()
{
    QFETCH(int, baud);
    QFETCH(QString, sequence);
    const bool rs485 = baud != SerialPort::UsbRate;
    Rig rig;
    auto &[boxes, drive, shell, serial, times, captureEnded, late, streamed] = rig;
    drive.loadTrialRunValues();
    QVERIFY(rig.open(baud));
    const auto wordRead = [&](quint16 word) { return !inputWordsRead(drive).isEmpty() && inputWordsRead(drive).last().word == word; };
    qint64 lastClickUs = 0;

    if (sequence.startsWith(QLatin1String("monitor"))) {
        auto *monitor = openMonitorWithServoFromPc(shell, drive);
        QVERIFY(monitor);
        monitor->findChild<Control_Run *>()->servoButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(wordRead(0x0001), Bound);
    }
    shell.action("actionTrial_run")->trigger();
    TrialRunWidgets trialRun{shell.window.findChild<TrialRun *>()};
    QVERIFY(trialRun.window);
    QTRY_VERIFY_WITH_TIMEOUT(trialRun.jogTable()->item(3, 3)->text() == QLatin1String("100"), Bound);
    trialRun.button("Servo ON")->click();
    QTRY_VERIFY_WITH_TIMEOUT(wordRead(InputWord::ServoOn), Bound);

    if (sequence == QLatin1String("release then off")) {
        QPushButton *jog = trialRun.imageButton(0);
        emit jog->pressed();
        QTRY_VERIFY_WITH_TIMEOUT(wordRead(InputWord::ForwardJog), Bound);
        // The release and Servo OFF in the same turn of the event loop.
        emit jog->released();
        lastClickUs = steadyNowUs();
        trialRun.button("Servo OFF")->click();
    } else if (sequence == QLatin1String("monitor on then off")) {
        lastClickUs = steadyNowUs();
        trialRun.button("Servo OFF")->click();
    } else {
        Scope *scope = openFourChannelScope(shell);
        QVERIFY(scope);
        startCapture(scope, streamed, rs485);
        if (QTest::currentTestFailed())
            return;
        const int clickAt = inputWordsRead(drive).size();
        lastClickUs = steadyNowUs();
        trialRun.button("Servo OFF")->click();
        // Closed before the stop could reach the drive on a full line: the stop is not the
        // window's to take back.
        trialRun.window->close();
        QTRY_VERIFY_WITH_TIMEOUT(inputWordsRead(drive).size() > clickAt, Bound);
        if (scope->runAction->text() == QLatin1String("Stop"))
            scope->runAction->trigger();
    }
    QTRY_COMPARE_WITH_TIMEOUT(drive.registerValue(TrialRunRegister::Pn202), InputWord::Off, Bound);
    // A read handed over now reaches the drive after anything handed over before it.
    const QByteArray last = readRequest(0x2000, 1);
    serial->writeSlot(last, QLatin1String(WindowNames::Editor));
    QTRY_VERIFY_WITH_TIMEOUT(drive.countOf(last) >= 1, Bound);
    // From the first "off" after the last click, nothing switched an input on.
    bool off = false;
    for (const InputWordRead &read : inputWordsRead(drive)) {
        if (read.us < lastClickUs)
            continue;
        off = off || read.word == InputWord::Off;
        if (off)
            QCOMPARE(read.word, InputWord::Off);
    }
    QVERIFY(off);
    QCOMPARE(drive.registerValue(TrialRunRegister::Pn202), InputWord::Off);
    serial->stopLink();
    serial->wait(Bound);
}

QTEST_MAIN(tst_MotionDuringCapture)
#include "tst_motionduringcapture.moc"
