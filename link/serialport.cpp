#include "serialport.h"

#include "linkflags.h"
#include "modbusframe.h"
#include "portlist.h"
#include "receivedbytes.h"
#include "userdialogs.h"
#include "windownames.h"

#include <QMutexLocker>
#include <QSerialPort>
#include <QTimer>
#include <algorithm>

namespace {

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
    connect(usbTimer, &QTimer::timeout, this, &SerialPort::checkUsbSlt);
    connect(this, &SerialPort::connetFailedSig, this, &SerialPort::connetFailedSlt);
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
    const int address = requestRegister(lastTaken);

    if (currentSender == QLatin1String(WindowNames::Monitor)) {
        emit handleParameterMonitor(answer);
        if (address == FaultHistoryRegister)
            emit handlefault(answer);
    } else if (currentSender == QLatin1String(WindowNames::Editor)) {
        emit handleBaseParameter(answer);
    } else if (currentSender == QLatin1String(WindowNames::GainTuning)) {
        emit handleGaintuning(answer, address);
    } else if (currentSender == QLatin1String(WindowNames::TrialRun)) {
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
        QMutexLocker lock(&queueMutex);
        scopeFrame.clear();
        dropCarried = true;
    }
    // A running scope needs its stream watched, and a stopped one no longer does.
    waiter.wake();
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
    InFlight inFlight;
    bool firstChunk = true;
    lastReception = Clock::time_point();
    carried.clear();
    dropCarried = false;
    // Only a frame in flight (the probe too) must sit out its wait; with none, a hand-off
    // or a stop ends the wait at once.
    const auto wakeEndsWait = [this, &inFlight] { return inFlight.isEmpty() || stopRequested; };
    const int joinGap = joinGapMs(baudRate, t.joinGapMs);

    while (!stopRequested && linkOpen) {
        int waitMs = baudRate == UsbRate ? t.usbWaitMs : t.rs485WaitMs;
        QByteArray frame;
        bool newRequest = false;
        bool scopeFrameTaken = false;
        if (!probeFrame.isEmpty()) {
            inFlight.request = probeFrame;
            inFlight.isProbe = true;
            probeFrame.clear();
            frame = inFlight.request;
            waitMs = t.firstWaitMs;
        }
        {
            QMutexLocker lock(&queueMutex);
            if (!scopeFrame.isEmpty() && scopeFrame != stopFrame) {
                inFlight.scopeFrame = scopeFrame;
                scopeFrame.clear();
                frame = inFlight.scopeFrame;
                waitMs = t.scopeWaitMs;
                scopeFrameTaken = true;
            }
            // A scope frame taken in this pass goes first and the queued request waits for
            // the next pass: letting the request replace it would lose the scope's
            // configuration, and a window that polls would keep the scope from ever
            // starting. A probe not yet written is still replaced.
            if (!writeQueue.isEmpty() && readyForNext && !scopeFrameTaken) {
                inFlight.request = writeQueue.takeFirst();
                inFlight.isProbe = false;
                currentSender = senderQueue.takeFirst();
                lastTaken = inFlight.request;
                lastTakenAnswered = false;
                frame = inFlight.request;
                newRequest = true;
                waitMs = t.firstWaitMs;
                readyForNext = false;
            }
        }
        // An unanswered scope frame goes again first; a request it replaced follows once
        // the stream has answered it.
        if (frame.isEmpty())
            frame = !inFlight.scopeFrame.isEmpty() ? inFlight.scopeFrame : inFlight.request;

        if (!frame.isEmpty()) {
            if (linkFailed)
                drainInput(port);
            if (newRequest)
                flushBeforeRequest(port, firstChunk);
            keepInterFrameGap();
            port.write(frame);
            // QSerialPort only buffers a write; send it now rather than inside the wait.
            port.flush();
            // The stream that follows is the one this configuration asks for, not one left
            // running by an earlier session: the scope's report that it runs is handed over
            // after its frame and may reach the link after the stream's first frame.
            if (frame == inFlight.scopeFrame)
                firstChunk = false;
            // Nothing queued is taken while the probe written is outstanding.
            if (frame == inFlight.request && inFlight.isProbe)
                readyForNext = false;
        }

        // With nothing in flight and no stream to watch, nothing is sent or counted in
        // this wait: where a hand-off can end it, it need not end by itself.
        if (inFlight.isEmpty() && !scopeRunning && waiter.canWake(port))
            waitMs = -1;
        Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(0, waitMs));
        PortWaiter::Outcome outcome = PortWaiter::TimedOut;
        bool dataArrived = false;
        Arrival pass;
        for (;;) {
            int left = -1;
            if (waitMs >= 0)
                left = int(std::max<qint64>(0, std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count()));
            outcome = waiter.wait(port, left, wakeEndsWait);
            if (outcome != PortWaiter::DataArrived)
                break;
            dataArrived = true;
            const Arrival arrival = handleArrival(port, inFlight, firstChunk, probeTries);
            pass.answered = pass.answered || arrival.answered;
            pass.dropped = pass.dropped || arrival.dropped;
            pass.streamed = pass.streamed || arrival.streamed;
            // A reply cut by a read is joined: its rest gets the inter-character gap.
            if (waitMs >= 0 && arrival.replyIncomplete)
                deadline = std::max(deadline, lastReception + std::chrono::milliseconds(joinGap));
            // Bytes that answer nothing (a spoiled reply, a late duplicate, stream data)
            // leave the frame in flight its schedule: the answer may still be on its way.
            if (arrival.answered || stopRequested || (waitMs >= 0 && Clock::now() >= deadline))
                break;
        }
        if (outcome == PortWaiter::PortFailed && !dataArrived) {
            // The device went away (a pulled adapter, a closed pty): waiting again would spin.
            loseLink();
            break;
        }
        if (outcome == PortWaiter::Woken && !dataArrived)
            continue;
        // A spoiled reply counts as data, as an answer does; stream data alone does not
        // keep a request from counting towards a lost link.
        if (pass.answered || pass.dropped)
            continue;

        if (linkState == LinkProbing && !dataArrived) {
            if (--probeTries == 0) {
                linkOpen = false;
                linkState = LinkDown;
                stopRequested = true;
            }
        } else if (linkState == LinkConnected) {
            if (!inFlight.isEmpty() && ++requestTimeouts >= t.lostAfterTimeouts) {
                loseLink();
            } else if (!dataArrived && scopeRunning && ++streamTimeouts >= t.lostAfterTimeouts) {
                loseLink();
            }
        }
    }

    port.close();
    if (!closing)
        putBack(inFlight);
    linkOpen = false;
    stopRequested = false;
    if (!keepOnline)
        emit servoONOFFLine(false);
    keepOnline = false;
}

void SerialPort::markConnected(int &probeTries)
{
    linkState = LinkConnected;
    requestTimeouts = 0;
    streamTimeouts = 0;
    linkFailed = false;
    probeTries = linkTimes.probeTries;
}

// One arrival of data: the bytes read are cut into stream frames and replies. A reply
// is routed only when it answers the request in flight; one that fits the last request
// already answered is a duplicate and reaches no window.
SerialPort::Arrival SerialPort::handleArrival(QSerialPort &port, InFlight &inFlight, bool &firstChunk, int &probeTries)
{
    Arrival arrival;
    if (dropCarried.exchange(false))
        carried.clear();
    carried += port.readAll();
    lastReception = Clock::now();

    QList<QByteArray> awaited{inFlight.request};
    if (lastTakenAnswered && lastTaken != inFlight.request)
        awaited.append(lastTaken);
    const CutResult cut = cutReceived(carried, awaited);
    arrival.replyIncomplete = cut.replyIncomplete;

    QByteArray streamFrames;
    QList<QByteArray> answers;
    for (const ReceivedPiece &piece : cut.pieces) {
        switch (piece.kind) {
        case ReceivedPiece::StreamFrame:
            streamFrames += piece.bytes;
            arrival.streamed = true;
            break;
        case ReceivedPiece::Dropped:
            arrival.dropped = true;
            break;
        case ReceivedPiece::Reply:
            if (piece.request == 0 && !inFlight.request.isEmpty()) {
                const bool probe = inFlight.isProbe;
                inFlight.request.clear();
                inFlight.isProbe = false;
                readyForNext = true;
                arrival.answered = true;
                markConnected(probeTries);
                if (!probe) {
                    lastTakenAnswered = true;
                    answers.append(piece.bytes);
                }
            } else {
                qDebug("Drive link: a second reply to an answered request is dropped");
            }
            break;
        }
    }
    if (arrival.streamed) {
        linkState = LinkConnected;
        streamTimeouts = 0;
        linkFailed = false;
        if (!inFlight.scopeFrame.isEmpty()) {
            // The stream the configuration asked for is its answer.
            inFlight.scopeFrame.clear();
            arrival.answered = true;
        }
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
    for (const QByteArray &answer : qAsConst(answers))
        dispatchAnswer(answer);
    if (arrival.streamed)
        handStreamFrames(port, streamFrames, firstChunk);
    emit servoONOFFLine(true);
    return arrival;
}

// The scope gets whole stream frames only. The first of a run while the scope is not
// running is a stream left running by an earlier session: stop it and drop the data.
void SerialPort::handStreamFrames(QSerialPort &port, const QByteArray &frames, bool &firstChunk)
{
    QByteArray block = frames;
    if (firstChunk && !scopeRunning) {
        sendStopFrame(port);
        block.clear();
    }
    firstChunk = false;
    emit handleParameterScope(block);
}

// Before a new request is written, nothing received so far can be its answer: replies
// and noise go, stream data still reaches the scope.
void SerialPort::flushBeforeRequest(QSerialPort &port, bool &firstChunk)
{
    if (dropCarried.exchange(false))
        carried.clear();
    if (port.bytesAvailable() > 0 || port.waitForReadyRead(0)) {
        carried += port.readAll();
        lastReception = Clock::now();
    }
    const CutResult cut = cutReceived(carried, {});
    QByteArray streamFrames;
    for (const ReceivedPiece &piece : cut.pieces) {
        if (piece.kind == ReceivedPiece::StreamFrame)
            streamFrames += piece.bytes;
    }
    if (!streamFrames.isEmpty())
        handStreamFrames(port, streamFrames, firstChunk);
}

// A window's request still in flight when a run ends goes first in the next run; the
// probe and scope frames are the link's own and are not kept.
void SerialPort::putBack(const InFlight &inFlight)
{
    if (inFlight.request.isEmpty() || inFlight.isProbe)
        return;
    QMutexLocker lock(&queueMutex);
    writeQueue.prepend(inFlight.request);
    senderQueue.prepend(currentSender);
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
