#include "serialport.h"

#include "linkflags.h"
#include "modbusframe.h"
#include "motioncommand.h"
#include "portlist.h"
#include "receivedbytes.h"
#include "userdialogs.h"
#include "windownames.h"

#include <QMutexLocker>
#include <QSerialPort>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <optional>

namespace {

constexpr quint16 FaultHistoryRegister = 0x2352;
// Reads before a pass's deadlines: a device that never falls silent cannot hold the pass,
// and what it sends keeps the line from counting as silent anyway.
constexpr int MaxReadsBeforeDeadlines = 4;

bool beginsScopeChunk(const QByteArray &chunk)
{
    return chunk.size() >= 2 && chunk.at(0) == 0x01 && chunk.at(1) == 0x14;
}

bool dataWaiting(QSerialPort &port)
{
    return port.bytesAvailable() > 0 || port.waitForReadyRead(0);
}

} // namespace

SerialPort::SerialPort()
    : keepOnline(false),
      usbTimer(new QTimer(this)),
      linkState(LinkDown),
      stopRequested(false),
      baudRate(UsbRate),
      closing(false)
{
    connect(usbTimer, &QTimer::timeout, this, &SerialPort::checkUsbSlt);
    connect(this, &SerialPort::connetFailedSig, this, &SerialPort::connetFailedSlt);
    connect(this, &SerialPort::scopeConfigurationRefused, this, &SerialPort::scopeConfigurationRefusedSlt,
            Qt::QueuedConnection);
}

SerialPort::~SerialPort()
{
    // The owner ends the thread first; this only guards against a forgotten wait.
    if (isRunning()) {
        stopRequested = true;
        waiter.wake();
        wait();
    }
}

void SerialPort::setTimes(const LinkTimes &times)
{
    linkTimes = times;
}

LinkTimes SerialPort::times() const
{
    return linkTimes;
}

bool SerialPort::checkAnswer(const QByteArray &answer, bool dispatch)
{
    if (!hasValidCrc(answer))
        return false;
    if (dispatch) {
        QString sender;
        int address = 0;
        {
            // The link thread writes both when it takes a frame from the queue.
            QMutexLocker lock(&queueMutex);
            sender = currentSender;
            address = requestRegister(lastTaken);
        }
        dispatchAnswer(answer, sender, address);
    }
    return true;
}

// Routes an answer by the window and register of the request it answers.
void SerialPort::dispatchAnswer(const QByteArray &answer, const QString &window, int address)
{
    if (window == QLatin1String(WindowNames::Monitor)) {
        emit handleParameterMonitor(answer);
        if (address == FaultHistoryRegister)
            emit handlefault(answer);
    } else if (window == QLatin1String(WindowNames::Editor)) {
        emit handleBaseParameter(answer);
    } else if (window == QLatin1String(WindowNames::GainTuning)) {
        emit handleGaintuning(answer, address);
    } else if (window == QLatin1String(WindowNames::TrialRun)) {
        emit handleTrialRun(answer);
    }
}

void SerialPort::writeSlot(QByteArray data, QString windowName)
{
    writeTicketed(data, windowName, 0);
}

void SerialPort::writeTicketed(QByteArray data, QString windowName, quint64 ticket)
{
    const bool scope = beginsScopeChunk(data);
    if (ticket != 0)
        noteTicket(ticket);
    if (MotionCommand::inputWordWritten(data)) {
        handOverMotion(data, windowName, ticket);
        return;
    }
    {
        QMutexLocker lock(&queueMutex);
        if (scope) {
            scopeFrame = data;
        } else if (!data.isEmpty()) {
            writeQueue.append(data);
            senderQueue.append(windowName);
            ticketQueue.append(ticket);
        }
    }
    if (scope)
        scopeHandOff = true;
    waiter.wake();
}

// A command that moves the motor leaves the queue behind, with the frames of its ticket
// still queued, and ends the link thread's wait at once. It is stamped here, at the click.
void SerialPort::handOverMotion(const QByteArray &frame, const QString &windowName, quint64 ticket)
{
    MotionHandOff command{{}, windowName, ticket, now()};
    {
        QMutexLocker lock(&queueMutex);
        command.at = ticketsSeen.value(ticket, command.at);
        for (int i = 0; ticket != 0 && i < writeQueue.size();) {
            if (ticketQueue.at(i) == ticket) {
                command.frames.append(writeQueue.takeAt(i));
                senderQueue.removeAt(i);
                ticketQueue.removeAt(i);
            } else {
                ++i;
            }
        }
        command.frames.append(frame);
        motionQueue.append(command);
    }
    motionHandOff = true;
    waiter.wake();
}

void SerialPort::noteTicket(quint64 ticket)
{
    // Tickets are never reused; those of presses long past are forgotten.
    constexpr int TicketsKept = 256;
    constexpr std::chrono::seconds TicketKeptFor{60};
    const LinkEngine::Time at = now();
    QMutexLocker lock(&queueMutex);
    if (ticketsSeen.contains(ticket))
        return;
    if (ticketsSeen.size() >= TicketsKept) {
        for (auto it = ticketsSeen.begin(); it != ticketsSeen.end();)
            it = at - it.value() > TicketKeptFor ? ticketsSeen.erase(it) : std::next(it);
    }
    ticketsSeen.insert(ticket, at);
}

void SerialPort::writeScopeData(QByteArray data)
{
    {
        QMutexLocker lock(&queueMutex);
        scopeFrame = data;
    }
    scopeHandOff = true;
    waiter.wake();
}

void SerialPort::scopeIsRunning(bool isRunning)
{
    scopeRunning = isRunning;
    if (!isRunning) {
        QMutexLocker lock(&queueMutex);
        scopeFrame.clear();
        ++scopeStops;
    }
    // A running scope needs its stream watched, and a stopped one no longer does.
    scopeHandOff = true;
    waiter.wake();
}

void SerialPort::withdrawWindow(QString windowName)
{
    withdraw(QByteArray(), windowName);
}

void SerialPort::withdrawRequest(QByteArray data, QString windowName)
{
    withdraw(data, windowName);
}

// Drops the window's queued frames (all of them, or the first that is `frame`); what the
// link thread holds of them, in flight or kept for the next run, it drops at its next
// hand-off. A single frame found in the queue was not also in flight.
void SerialPort::withdraw(const QByteArray &frame, const QString &windowName)
{
    {
        QMutexLocker lock(&queueMutex);
        bool queued = false;
        for (int i = 0; i < writeQueue.size() && (frame.isEmpty() || !queued);) {
            if (senderQueue.at(i) == windowName && (frame.isEmpty() || writeQueue.at(i) == frame)) {
                writeQueue.removeAt(i);
                senderQueue.removeAt(i);
                ticketQueue.removeAt(i);
                queued = true;
            } else {
                ++i;
            }
        }
        if (frame.isEmpty())
            motionQueue.erase(std::remove_if(motionQueue.begin(), motionQueue.end(),
                                             [&](const MotionHandOff &command) { return command.window == windowName; }),
                              motionQueue.end());
        if (frame.isEmpty() || !queued)
            withdrawals.append({frame, windowName});
    }
    withdrawHandOff = true;
    waiter.wake();
}

// The link thread drops what it holds of the ticket at its next hand-off.
void SerialPort::withdrawTicket(quint64 ticket)
{
    if (ticket == 0)
        return;
    {
        QMutexLocker lock(&queueMutex);
        for (int i = writeQueue.size() - 1; i >= 0; --i) {
            if (ticketQueue.at(i) == ticket) {
                writeQueue.removeAt(i);
                senderQueue.removeAt(i);
                ticketQueue.removeAt(i);
            }
        }
        motionQueue.erase(std::remove_if(motionQueue.begin(), motionQueue.end(),
                                         [ticket](const MotionHandOff &command) { return command.ticket == ticket; }),
                          motionQueue.end());
        withdrawals.append({QByteArray(), QString(), ticket});
    }
    withdrawHandOff = true;
    waiter.wake();
}

// A refusal only matters to the capture it answers: the scope stops, and the user hears
// of it once.
void SerialPort::scopeConfigurationRefusedSlt(int exceptionCode)
{
    if (!scopeRunning || closing)
        return;
    emit stopscope();
    scopeRunning = false;
    UserDialogs::show(UserDialogs::notice(tr("The drive refused the scope configuration (exception %1).").arg(exceptionCode)));
}

LinkEngine::Time SerialPort::now() const
{
    return std::chrono::duration_cast<LinkEngine::Time>(Clock::now().time_since_epoch());
}

void SerialPort::run()
{
    const LinkTimes t = linkTimes;

    QSerialPort port;
    port.setPortName(portName);
    port.setBaudRate(baudRate);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    linkOpen = port.open(QIODevice::ReadWrite);

    msleep(t.portSettleMs);

    linkState = LinkProbing;
    LinkEngine::Setup setup;
    setup.baudRate = baudRate;
    setup.times = t;
    const bool wakeable = waiter.canWake(port);
    // A scope stopped between two runs reaches the engine at the run's first hand-off.
    engine.startRun(setup, now());
    linkOnRs485 = setup.baudRate != UsbBaudRate;
    const auto endsWait = [this] { return stopRequested || scopeHandOff || withdrawHandOff || motionHandOff || engine.idle(); };

    bool lookAgain = false;
    std::optional<LinkEngine::Time> dataReadAt;
    while (!stopRequested && linkOpen) {
        handOver();
        engine.setLinkFailed(linkFailed);
        // What came during a wait that a deadline or a hand-off ended is read before the
        // deadlines take effect, and they take effect only up to the last look that found
        // the port empty: a thread held up under load must not take its own lateness for a
        // silence inside a frame. A wait that ended with data has read it, and that read is
        // its last look: the thread may have been held since. Once a wait: after a drain the
        // loop comes back here without waiting, and a port that never falls silent would
        // have it drained again and again.
        LinkEngine::Time looked = dataReadAt ? *dataReadAt : now();
        for (int reads = 0; lookAgain && reads < MaxReadsBeforeDeadlines && dataWaiting(port); ++reads) {
            looked = receive(port);
        }
        lookAgain = false;
        dataReadAt.reset();
        engine.advance(looked);
        if (engine.drainWanted(now())) {
            drainInput(port);
            continue;
        }
        while (const std::optional<LinkEngine::Write> write = writeOnFreshLine(port)) {
            if (write->stopFrame) {
                sendStopFrame(port, write->bytes);
                continue;
            }
            port.write(write->bytes);
            // QSerialPort only buffers a write; send it now rather than inside the wait.
            port.flush();
        }
        perform(engine.takeEvents());
        captureFillsLine = engine.captureFillsLine(now());
        driveInputsSurelyOn = engine.inputsSurelyOn();
        if (engine.runEnded() || stopRequested)
            break;

        // Down to the microsecond: the RS-485 gap before a request is under two milliseconds.
        const LinkEngine::Time due = engine.deadline(now());
        LinkEngine::Time wait(-1);
        if (due != LinkEngine::Never)
            wait = std::max(LinkEngine::Time::zero(), due - now());
        else if (!wakeable)
            wait = std::chrono::milliseconds(t.idleWaitMs);
        // A hand-off whose wake a wait consumed while the engine could not take it, which it
        // now can, is taken at once: no wake is left to end the wait for it.
        if (engine.wantsRequest() && requestQueued())
            wait = LinkEngine::Time::zero();
        const PortWaiter::Outcome outcome = waiter.wait(port, wait, endsWait);
        lookAgain = outcome != PortWaiter::DataArrived;
        if (outcome == PortWaiter::DataArrived) {
            dataReadAt = receive(port);
            perform(engine.takeEvents());
        } else if (outcome == PortWaiter::PortFailed) {
            // The device went away (a pulled adapter, a closed pty): waiting again would spin.
            engine.portFailed();
            loseLink();
        }
    }

    // The program closes: a stop still waiting goes first, and a drive still sending is
    // told to stop.
    if (closing && linkOpen) {
        if (const std::optional<QByteArray> stop = engine.closingMotionStop()) {
            sendStopFrame(port, *stop);
            QThread::usleep(static_cast<unsigned long>(engine.interFrameGap().count()));
        }
        if (const std::optional<LinkEngine::Write> write = engine.closingWrite(dataWaiting(port)))
            sendStopFrame(port, write->bytes);
    }
    port.close();
    const std::optional<LinkEngine::Request> dropped = engine.endRun();
    if (dropped && !closing)
        emit requestDropped(dropped->frame, dropped->window);
    if (!closing)
        perform(engine.takeEvents());
    linkOpen = false;
    captureFillsLine = false;
    driveInputsSurelyOn = 0;
    stopRequested = false;
    if (!keepOnline)
        emit servoONOFFLine(false);
    keepOnline = false;
}

// The engine's next write, planned on what has come since the last read: a slice of a
// drive's frame left in the port while the thread was held must not be written into. One
// read a write, so a port that never falls silent cannot hold writes off; what it reads
// is its last look, as after a wait.
std::optional<LinkEngine::Write> SerialPort::writeOnFreshLine(QSerialPort &port)
{
    if (engine.writeDue(now()) && dataWaiting(port))
        engine.advance(receive(port));
    return engine.nextWrite(now());
}

// What the port holds, stamped after the read: the engine counts a reply's first byte back
// from the stamp, which must not come before the bytes did.
LinkEngine::Time SerialPort::receive(QSerialPort &port)
{
    const QByteArray bytes = port.readAll();
    const LinkEngine::Time at = now();
    engine.received(bytes, at);
    return at;
}

// Takes what the GUI thread handed over, under the mutex, for the engine.
bool SerialPort::requestQueued()
{
    QMutexLocker lock(&queueMutex);
    return !writeQueue.isEmpty();
}

void SerialPort::handOver()
{
    const LinkEngine::Time at = now();
    scopeHandOff = false;
    withdrawHandOff = false;
    QMutexLocker lock(&queueMutex);
    for (const Withdrawal &withdrawal : std::as_const(withdrawals)) {
        if (withdrawal.ticket != 0)
            engine.withdrawTicket(withdrawal.ticket, at);
        else
            engine.withdraw(withdrawal.window, withdrawal.frame, at);
    }
    withdrawals.clear();
    const int stops = scopeStops;
    if (stops != seenScopeStops) {
        seenScopeStops = stops;
        engine.scopeStopped();
    }
    if (!scopeFrame.isEmpty()) {
        if (scopeFrame == LinkEngine::scopeStopFrame())
            engine.takeStopFrame();
        else
            engine.takeScopeFrame(scopeFrame);
        scopeFrame.clear();
    }
    engine.setScopeRunning(scopeRunning, at);
    motionHandOff = false;
    for (const MotionHandOff &command : std::as_const(motionQueue))
        engine.takeMotion(command.frames, command.window, command.ticket, command.at, at);
    motionQueue.clear();
    if (engine.wantsRequest() && !writeQueue.isEmpty()) {
        lastTaken = writeQueue.takeFirst();
        currentSender = senderQueue.takeFirst();
        engine.takeRequest(lastTaken, currentSender, ticketQueue.takeFirst());
    }
}

void SerialPort::perform(const QList<LinkEngine::Event> &events)
{
    for (const LinkEngine::Event &event : events) {
        switch (event.kind) {
        case LinkEngine::Event::Answer:
            dispatchAnswer(event.bytes, event.window, event.address);
            break;
        case LinkEngine::Event::StreamBlock:
            emit handleParameterScope(event.bytes);
            break;
        case LinkEngine::Event::Online:
            emit servoONOFFLine(true);
            break;
        case LinkEngine::Event::Connected:
            linkState = LinkConnected;
            linkFailed = false;
            break;
        case LinkEngine::Event::ScopeRefused:
            emit scopeConfigurationRefused(event.code);
            break;
        case LinkEngine::Event::LinkLost:
            loseLink();
            break;
        case LinkEngine::Event::MotionVoid:
            emit motionCommandVoid(event.window, event.ticket);
            break;
        case LinkEngine::Event::MotionStopLate:
            emit motionStopLate(event.window, event.ticket);
            break;
        case LinkEngine::Event::MotionStopReached:
            emit motionStopReached(event.window, event.ticket);
            break;
        case LinkEngine::Event::CaptureEnded:
            // The capture is over for the link at once; the scope hears of it and stops.
            scopeRunning = false;
            emit captureEndedForMotionStop();
            break;
        case LinkEngine::Event::ProbeFailed:
            linkOpen = false;
            linkState = LinkDown;
            stopRequested = true;
            break;
        }
    }
}

// While a failure stands, what the input holds is read before each write, until the
// port has been quiet for a moment: the engine judges it (an answer still counts, a
// stream nobody asked for is told to stop). A device that never stops sending must not
// hold the thread, or a port change, a vanished device and the end of the program would
// wait for ever: the drain is bounded in time and ends on a stop request.
void SerialPort::drainInput(QSerialPort &port)
{
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(linkTimes.drainBoundMs);
    while (!stopRequested && Clock::now() < until) {
        if (port.bytesAvailable() == 0 && !port.waitForReadyRead(linkTimes.drainWaitMs))
            break;
        receive(port);
    }
    engine.drained();
    perform(engine.takeEvents());
}

// A write that does not leave in time is made again, a bounded number of times.
void SerialPort::sendStopFrame(QSerialPort &port, const QByteArray &frame)
{
    for (int i = 0; i < linkTimes.stopFrameWrites; ++i) {
        port.write(frame);
        if (port.waitForBytesWritten(linkTimes.stopFrameWriteWaitMs))
            return;
    }
}

void SerialPort::loseLink()
{
    linkState = LinkDown;
    stopRequested = true;
    emit servoONOFFLine(false);
    linkOpen = false;
    linkFailed = false;
}

void SerialPort::getPortName(QString portName, int baud)
{
    // The running thread reads portName: it changes only once that run has ended.
    if (isRunning())
        stopRun(false);
    const int open = portName.lastIndexOf(QLatin1Char('('));
    if (open >= 0) {
        QString name = portName.mid(open + 1);
        name.chop(1);
        this->portName = name;
    }
    startLink(baud);
}

void SerialPort::startLink(int baud)
{
    if (isRunning())
        stopRun(false);

    if (!portName.isEmpty()) {
        baudRate = baud;
        start(QThread::HighestPriority);
        usbTimer->start(linkTimes.watchIntervalMs);
    } else {
        emit servoONOFFLine(false);
        usbTimer->stop();
    }
}

void SerialPort::restartLink()
{
    startLink(baudRate);
}

void SerialPort::stopRun(bool reportOffline)
{
    keepOnline = !reportOffline;
    stopRequested = true;
    waiter.wake();
    wait();
}

void SerialPort::checkUsbSlt()
{
    if (closing)
        return;
    const QList<PortEntry> ports = portsToWatch(portName);
#ifdef Q_OS_WIN
    // A port is checked once per listed port, as the system lists them.
    const int checks = ports.size();
#else
    // On Linux a pulled adapter leaves the list, so an empty list must still be checked.
    const int checks = 1;
#endif
    for (int i = 0; i < checks; ++i) {
        if (portHasVanished(portName, ports)) {
            if (isRunning())
                stopRun(true);
            if (!linkFailed)
                emit connetFailedSig();
            if (linkFailed)
                restartLink();
        }
        if (isFinished()) {
            if (!linkFailed)
                emit connetFailedSig();
            if (linkFailed)
                restartLink();
        }
    }
}

void SerialPort::connetFailedSlt()
{
    if (closing)
        return;
    usbTimer->stop();
    linkFailed = true;
    if (scopeRunning) {
        emit stopscope();
        scopeRunning = false;
    }
    usbTimer->start(linkTimes.watchIntervalMs);
    // No icon, parent, title or button: it needs nobody and goes by itself.
    UserDialogs::Message notice = UserDialogs::notice(tr("Fail to connect to the device via \nRead Modbus Failed!"));
    notice.buttons = QMessageBox::NoButton;
    notice.closeAfterMs = linkTimes.noticeMs;
    UserDialogs::show(notice);
}

void SerialPort::stopLink()
{
    closing = true;
    stopRequested = true;
    linkState = LinkClosing;
    waiter.wake();
}
