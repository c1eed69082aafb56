#include "serialport.h"

#include "linkflags.h"
#include "linknotice.h"
#include "modbusframe.h"
#include "portlist.h"

#include <QMutexLocker>
#include <QSerialPort>
#include <QTimer>
#include <algorithm>

namespace {

// A Modbus RTU frame is at most 256 bytes; joining a split reply never goes past that.
constexpr int MaxJoinedBytes = 256;
constexpr quint16 FaultHistoryRegister = 0x2352;
// Modbus RTU's silence between frames: 3.5 characters of 11 bits, and a fixed 1.75 ms
// above 19200 baud.
constexpr int FixedGapAboveBaud = 19200;
constexpr int FixedInterFrameGapUs = 1750;

const QByteArray &stopFrameBytes()
{
    static const QByteArray frame = QByteArray::fromHex(ScopeStopFrame);
    return frame;
}

bool beginsScopeChunk(const QByteArray &chunk)
{
    return chunk.size() >= 2 && chunk.at(0) == 0x01 && chunk.at(1) == 0x14;
}

int joinGapMs(int baudRate, int shortestGapMs)
{
    if (baudRate <= SerialPort::UsbRate)
        return shortestGapMs;
    // 3.5 characters of 10 bits each (8N1), rounded up.
    const int gap = (35 * 1000 + baudRate - 1) / baudRate;
    return std::max(shortestGapMs, gap);
}

int interFrameGapUs(int baudRate)
{
    if (baudRate > FixedGapAboveBaud)
        return FixedInterFrameGapUs;
    return int((3.5 * 11 * 1000000 + baudRate - 1) / baudRate);
}

} // namespace

SerialPort::SerialPort()
    : keepOnline(false),
      requestTimeouts(0),
      streamTimeouts(0),
      usbTimer(new QTimer(this)),
      readyForNext(true),
      linkState(LinkDown),
      stopRequested(false),
      baudRate(UsbRate),
      closing(false)
{
    connect(usbTimer, SIGNAL(timeout()), this, SLOT(checkUsbSlt()));
    connect(this, SIGNAL(connetFailedSig()), this, SLOT(connetFailedSlt()));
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
    if (dispatch)
        dispatchAnswer(answer);
    return true;
}

void SerialPort::dispatchAnswer(const QByteArray &answer)
{
    // The register field of the request the answer belongs to.
    int address = 0;
    if (lastTaken.size() >= 4)
        address = (static_cast<quint8>(lastTaken.at(2)) << 8) | static_cast<quint8>(lastTaken.at(3));

    if (currentSender == QLatin1String("Monitor")) {
        emit handleParameterMonitor(answer);
        if (address == FaultHistoryRegister)
            emit handlefault(answer);
    } else if (currentSender == QLatin1String("Editor")) {
        emit handleBaseParameter(answer);
    } else if (currentSender == QLatin1String("Gain Tuning")) {
        emit handleGaintuning(answer, address);
    } else if (currentSender == QLatin1String("Trial Run")) {
        emit handleTrialRun(answer);
    }
}

void SerialPort::writeSlot(QByteArray data, QString windowName)
{
    {
        QMutexLocker lock(&queueMutex);
        if (beginsScopeChunk(data)) {
            scopeFrame = data;
        } else if (!data.isEmpty()) {
            writeQueue.append(data);
            senderQueue.append(windowName);
        }
    }
    waiter.wake();
}

void SerialPort::writeScopeData(QByteArray data)
{
    {
        QMutexLocker lock(&queueMutex);
        scopeFrame = data;
    }
    waiter.wake();
}

void SerialPort::scopeIsRunning(bool isRunning)
{
    scopeRunning = isRunning;
    if (!isRunning) {
        {
            QMutexLocker lock(&queueMutex);
            scopeFrame.clear();
        }
        waiter.wake();
    }
}

void SerialPort::run()
{
    const LinkTimes &t = linkTimes;
    const QByteArray &stopFrame = stopFrameBytes();
    QByteArray probeFrame = QByteArray::fromHex(ProbeFrame);

    QSerialPort port;
    port.setPortName(portName);
    port.setBaudRate(baudRate);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    linkOpen = port.open(QIODevice::ReadWrite);

    msleep(t.portSettleMs);

    readyForNext = true;
    linkState = LinkProbing;
    int probeTries = t.probeTries;
    QByteArray currentFrame;
    bool firstChunk = true;
    lastReception = Clock::time_point();
    // Only a frame in flight (the probe too) must sit out its wait; with none, a hand-off
    // or a stop ends the wait at once.
    const auto wakeEndsWait = [this, &currentFrame] { return currentFrame.isEmpty() || stopRequested; };

    while (!stopRequested && linkOpen) {
        int waitMs;
        if (!probeFrame.isEmpty()) {
            currentFrame = probeFrame;
            probeFrame.clear();
            waitMs = t.firstWaitMs;
        } else {
            waitMs = baudRate == UsbRate ? t.usbWaitMs : t.rs485WaitMs;
        }
        {
            QMutexLocker lock(&queueMutex);
            if (!scopeFrame.isEmpty() && scopeFrame != stopFrame) {
                currentFrame = scopeFrame;
                scopeFrame.clear();
                waitMs = t.scopeWaitMs;
            }
            if (!writeQueue.isEmpty() && readyForNext) {
                currentFrame = writeQueue.takeFirst();
                currentSender = senderQueue.takeFirst();
                lastTaken = currentFrame;
                waitMs = t.firstWaitMs;
                readyForNext = false;
            }
        }

        if (!currentFrame.isEmpty()) {
            if (linkFailed)
                drainInput(port);
            keepInterFrameGap();
            port.write(currentFrame);
            // QSerialPort only buffers a write; send it now rather than inside the wait.
            port.flush();
        }

        // A reply that answers nothing in flight is dropped and the wait goes on for the
        // rest of its time, so the awaited reply behind it is not taken for lost.
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
        PortWaiter::Outcome outcome = PortWaiter::TimedOut;
        bool dataArrived = false;
        for (;;) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            outcome = waiter.wait(port, int(std::max<qint64>(0, left)), wakeEndsWait);
            if (outcome != PortWaiter::DataArrived)
                break;
            dataArrived = true;
            if (handleArrival(port, currentFrame, firstChunk, probeTries) || stopRequested || Clock::now() >= deadline)
                break;
        }
        if (outcome == PortWaiter::PortFailed && !dataArrived) {
            // The device went away (a pulled adapter, a closed pty): waiting again would spin.
            loseLink();
            break;
        }
        if (dataArrived || outcome == PortWaiter::Woken)
            continue;

        if (linkState == LinkProbing) {
            if (--probeTries == 0) {
                linkOpen = false;
                linkState = LinkDown;
                stopRequested = true;
            }
        } else if (linkState == LinkConnected) {
            if (!currentFrame.isEmpty() && ++requestTimeouts >= t.lostAfterTimeouts) {
                loseLink();
            } else if (scopeRunning && ++streamTimeouts >= t.lostAfterTimeouts) {
                loseLink();
            }
        }
    }

    port.close();
    linkOpen = false;
    stopRequested = false;
    if (!keepOnline)
        emit servoONOFFLine(false);
    keepOnline = false;
}

// One arrival of data in a pass. Returns false only for a reply with a good CRC that
// answers neither the frame in flight nor the last queued one (a duplicate, a late
// answer of another shape): it reaches no window, and the pass goes on waiting.
bool SerialPort::handleArrival(QSerialPort &port, QByteArray &currentFrame, bool &firstChunk, int &probeTries)
{
    const QByteArray chunk = readReply(port);
    const bool streamChunk = beginsScopeChunk(chunk);
    const bool goodCrc = !chunk.isEmpty() && !streamChunk && hasValidCrc(chunk);
    const bool answers = goodCrc && (replyAnswers(chunk, currentFrame) || replyAnswers(chunk, lastTaken));
    if (streamChunk || answers) {
        linkState = LinkConnected;
        readyForNext = true;
        currentFrame.clear();
        requestTimeouts = 0;
        streamTimeouts = 0;
        linkFailed = false;
        probeTries = linkTimes.probeTries;
    }
    if (closing)
        sendStopFrame(port);
    bool stopPending = false;
    {
        QMutexLocker lock(&queueMutex);
        if (scopeFrame == stopFrameBytes()) {
            stopPending = true;
            scopeFrame.clear();
        }
    }
    if (stopPending)
        sendStopFrame(port);
    if (!streamChunk) {
        if (answers)
            dispatchAnswer(chunk);
    } else {
        QByteArray block = chunk;
        if (firstChunk && !scopeRunning) {
            // A stream left running by an earlier session: stop it and drop the data.
            sendStopFrame(port);
            block.clear();
        }
        emit handleParameterScope(block);
        firstChunk = false;
    }
    emit servoONOFFLine(true);
    return !(goodCrc && !answers);
}

QByteArray SerialPort::readReply(QSerialPort &port)
{
    QByteArray chunk = port.readAll();
    lastReception = Clock::now();
    if (chunk.isEmpty() || beginsScopeChunk(chunk) || hasValidCrc(chunk))
        return chunk;
    // A reply may come in pieces (RS-485 at low rates, USB adapters): join what follows
    // within the inter-character gap until it makes a whole frame.
    const int gapMs = joinGapMs(baudRate, linkTimes.joinGapMs);
    while (chunk.size() < MaxJoinedBytes) {
        if (port.bytesAvailable() == 0 && !port.waitForReadyRead(gapMs))
            break;
        chunk += port.readAll();
        lastReception = Clock::now();
        if (hasValidCrc(chunk))
            break;
    }
    return chunk;
}

// Throws away what a failed link left in the input. A device that never stops sending
// (garbage, or a stream read out of step) must not hold the thread, or a port change,
// a vanished device and the end of the program would wait for ever: the drain is
// bounded in time and ends on a stop request.
void SerialPort::drainInput(QSerialPort &port)
{
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(linkTimes.drainBoundMs);
    bool lastWasStream = false;
    while (!stopRequested && Clock::now() < until) {
        if (port.bytesAvailable() == 0 && !port.waitForReadyRead(linkTimes.drainWaitMs))
            return;
        if (lastWasStream)
            return;
        lastWasStream = beginsScopeChunk(port.readAll());
        lastReception = Clock::now();
    }
}

// On an RS-485 line the drive takes a frame as ended only after 3.5 characters of
// silence; a request sent sooner would run into its reply. A USB drive needs no gap.
void SerialPort::keepInterFrameGap() const
{
    if (baudRate == UsbRate || lastReception == Clock::time_point())
        return;
    const Clock::time_point clear = lastReception + std::chrono::microseconds(interFrameGapUs(baudRate));
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(clear - Clock::now()).count();
    if (left > 0)
        usleep(static_cast<unsigned long>(left));
}

void SerialPort::sendStopFrame(QSerialPort &port)
{
    for (int i = 0; i < linkTimes.stopFrameWrites; ++i) {
        port.write(stopFrameBytes());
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
    const QList<PortEntry> ports = listSerialPorts();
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
    LinkNotice::show(tr("Fail to connect to the device via \nRead Modbus Failed!"), linkTimes.noticeMs);
}

void SerialPort::stopLink()
{
    closing = true;
    stopRequested = true;
    linkState = LinkClosing;
    waiter.wake();
}
