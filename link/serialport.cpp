#include "serialport.h"

#include "linkflags.h"
#include "modbusframe.h"
#include "portlist.h"

#include <QMessageBox>
#include <QMutexLocker>
#include <QSerialPort>
#include <QTimer>
#include <algorithm>

namespace {

constexpr int ProbeTries = 3;
constexpr int LostAfterTimeouts = 20;
constexpr int FirstWaitMs = 50;
constexpr int UsbWaitMs = 1;
constexpr int Rs485WaitMs = 50;
constexpr int PortSettleMs = 20;
constexpr int DrainWaitMs = 5;
constexpr int StopFrameWrites = 10;
constexpr int StopFrameWriteWaitMs = 10;
constexpr int WatchIntervalMs = 1000;
constexpr int NoticeMs = 2000;
// A Modbus RTU frame is at most 256 bytes; joining a split reply never goes past that.
constexpr int MaxJoinedBytes = 256;
// Shortest silence that ends a reply being joined. The wire's 3.5 characters are far
// shorter than what USB adapters insert between two pieces (their latency timers
// commonly hold a partial packet for 16 ms).
constexpr int MinInterCharacterGapMs = 20;
constexpr quint16 FaultHistoryRegister = 0x2352;

bool beginsScopeChunk(const QByteArray &chunk)
{
    return chunk.size() >= 2 && chunk.at(0) == 0x01 && chunk.at(1) == 0x14;
}

int interCharacterGapMs(int baudRate)
{
    if (baudRate <= SerialPort::UsbRate)
        return MinInterCharacterGapMs;
    // 3.5 characters of 10 bits each (8N1), rounded up.
    const int gap = (35 * 1000 + baudRate - 1) / baudRate;
    return std::max(MinInterCharacterGapMs, gap);
}

bool portFailed(const QSerialPort &port)
{
    const auto error = port.error();
    return error == QSerialPort::ReadError || error == QSerialPort::ResourceError
        || error == QSerialPort::WriteError;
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
        wait();
    }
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
    int address = 0;
    if (lastRegister.size() >= 2)
        address = (static_cast<quint8>(lastRegister.at(0)) << 8) | static_cast<quint8>(lastRegister.at(1));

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
    QMutexLocker lock(&queueMutex);
    if (beginsScopeChunk(data)) {
        scopeFrame = data;
    } else if (!data.isEmpty()) {
        writeQueue.append(data);
        senderQueue.append(windowName);
    }
}

void SerialPort::writeScopeData(QByteArray data)
{
    QMutexLocker lock(&queueMutex);
    scopeFrame = data;
}

void SerialPort::scopeIsRunning(bool isRunning)
{
    scopeRunning = isRunning;
    if (!isRunning) {
        QMutexLocker lock(&queueMutex);
        scopeFrame.clear();
    }
}

void SerialPort::run()
{
    const QByteArray stopFrame = QByteArray::fromHex(ScopeStopFrame);
    QByteArray probeFrame = QByteArray::fromHex(ProbeFrame);

    QSerialPort port;
    port.setPortName(portName);
    port.setBaudRate(baudRate);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    linkOpen = port.open(QIODevice::ReadWrite);

    msleep(PortSettleMs);

    readyForNext = true;
    linkState = LinkProbing;
    int probeTries = ProbeTries;
    QByteArray currentFrame;
    bool firstChunk = true;

    while (!stopRequested && linkOpen) {
        int waitMs;
        if (!probeFrame.isEmpty()) {
            currentFrame = probeFrame;
            probeFrame.clear();
            waitMs = FirstWaitMs;
        } else {
            waitMs = baudRate == UsbRate ? UsbWaitMs : Rs485WaitMs;
        }
        {
            QMutexLocker lock(&queueMutex);
            if (!scopeFrame.isEmpty() && scopeFrame != stopFrame) {
                currentFrame = scopeFrame;
                scopeFrame.clear();
                waitMs = UsbWaitMs;
            }
            if (!writeQueue.isEmpty() && readyForNext) {
                currentFrame = writeQueue.takeFirst();
                currentSender = senderQueue.takeFirst();
                lastRegister = currentFrame.mid(2, 2);
                waitMs = FirstWaitMs;
                readyForNext = false;
            }
        }

        if (!currentFrame.isEmpty()) {
            if (linkFailed)
                drainInput(port);
            port.write(currentFrame);
            // QSerialPort only buffers a write; send it now rather than inside the next wait.
            port.flush();
        }

        const bool arrived = port.bytesAvailable() > 0 || port.waitForReadyRead(waitMs);
        if (!arrived && portFailed(port)) {
            // The device went away (a pulled adapter, a closed pty): waiting again would spin.
            loseLink();
            break;
        }

        if (arrived) {
            const QByteArray chunk = readReply(port);
            const bool streamChunk = beginsScopeChunk(chunk);
            if (!chunk.isEmpty() && (streamChunk || checkAnswer(chunk, false))) {
                linkState = LinkConnected;
                readyForNext = true;
                currentFrame.clear();
                requestTimeouts = 0;
                streamTimeouts = 0;
                linkFailed = false;
                probeTries = ProbeTries;
            }
            if (closing)
                sendStopFrame(port);
            QByteArray pendingStop;
            {
                QMutexLocker lock(&queueMutex);
                if (scopeFrame == stopFrame) {
                    pendingStop = scopeFrame;
                    scopeFrame.clear();
                }
            }
            if (!pendingStop.isEmpty())
                sendStopFrame(port);
            if (!streamChunk) {
                checkAnswer(chunk, true);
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
        } else if (linkState == LinkProbing) {
            if (--probeTries == 0) {
                linkOpen = false;
                linkState = LinkDown;
                stopRequested = true;
            }
        } else if (linkState == LinkConnected) {
            if (!currentFrame.isEmpty() && ++requestTimeouts >= LostAfterTimeouts) {
                loseLink();
            } else if (scopeRunning && ++streamTimeouts >= LostAfterTimeouts) {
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

QByteArray SerialPort::readReply(QSerialPort &port)
{
    QByteArray chunk = port.readAll();
    if (chunk.isEmpty() || beginsScopeChunk(chunk) || hasValidCrc(chunk))
        return chunk;
    // A reply may come in pieces (RS-485 at low rates, USB adapters): join what follows
    // within the inter-character gap until it makes a whole frame.
    const int gapMs = interCharacterGapMs(baudRate);
    while (chunk.size() < MaxJoinedBytes) {
        if (port.bytesAvailable() == 0 && !port.waitForReadyRead(gapMs))
            break;
        chunk += port.readAll();
        if (hasValidCrc(chunk))
            break;
    }
    return chunk;
}

void SerialPort::drainInput(QSerialPort &port)
{
    bool lastWasStream = false;
    while (port.bytesAvailable() > 0 || port.waitForReadyRead(DrainWaitMs)) {
        if (lastWasStream)
            return;
        lastWasStream = beginsScopeChunk(port.readAll());
    }
}

void SerialPort::sendStopFrame(QSerialPort &port)
{
    const QByteArray stopFrame = QByteArray::fromHex(ScopeStopFrame);
    for (int i = 0; i < StopFrameWrites; ++i) {
        port.write(stopFrame);
        if (port.waitForBytesWritten(StopFrameWriteWaitMs))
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
    if (open >= 0)
        this->portName = portName.mid(open + 1).chopped(1);

    if (isRunning()) {
        keepOnline = true;
        stopRequested = true;
        wait();
    }

    if (!this->portName.isEmpty()) {
        baudRate = baud;
        start(QThread::HighestPriority);
        usbTimer->start(WatchIntervalMs);
    } else {
        emit servoONOFFLine(false);
        usbTimer->stop();
    }
}

void SerialPort::restartLink()
{
    getPortName(portName, baudRate);
}

void SerialPort::stopRun(bool reportOffline)
{
    keepOnline = !reportOffline;
    stopRequested = true;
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
    usbTimer->start(WatchIntervalMs);

    QMessageBox notice;
    notice.setWindowTitle(QString());
    notice.setIcon(QMessageBox::NoIcon);
    notice.setStandardButtons(QMessageBox::NoButton);
    notice.setText(tr("Fail to connect to the device via \nRead Modbus Failed!"));
    QTimer::singleShot(NoticeMs, &notice, &QMessageBox::accept);
    notice.exec();
}

void SerialPort::stopLink()
{
    closing = true;
    stopRequested = true;
    linkState = LinkClosing;
}
