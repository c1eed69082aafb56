#ifndef SERIALPORT_H
#define SERIALPORT_H

#include "linktimes.h"
#include "portwaiter.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <chrono>

class QSerialPort;
class QTimer;

// The one object that talks to the drive. Its slots run in the GUI thread; only run()
// runs in the link thread, which owns the serial port for the length of one run.
class SerialPort : public QThread
{
    Q_OBJECT

public:
    enum LinkState { LinkDown = 0, LinkProbing = 1, LinkConnected = 2, LinkClosing = 4 };

    // The rate the port dialog passes for its "USB" entry.
    static constexpr int UsbRate = 100;

    SerialPort();
    ~SerialPort() override;

    // True when the reply's CRC is good; with dispatch, a good reply is routed first.
    bool checkAnswer(const QByteArray &answer, bool dispatch);

    // Prepares the link for the end of the program; the caller then waits for the thread.
    void stopLink();

    // The times and counts the link works by; change them only while no run is in progress.
    void setTimes(const LinkTimes &times);
    LinkTimes times() const;

signals:
    void servoONOFFLine(bool state);
    void handleParameterScope(QByteArray b);
    void handleBaseParameter(QByteArray data);
    void handleParameterMonitor(QByteArray data);
    void handlefault(QByteArray b);
    void handleGaintuning(QByteArray b, int address);
    void handleTrialRun(QByteArray b);
    void connetFailedSig();
    void stopscope();

public slots:
    void writeSlot(QByteArray data, QString windowName);
    void writeScopeData(QByteArray data);
    void scopeIsRunning(bool isRunning);
    void getPortName(QString portName, int baud);
    void checkUsbSlt();
    void connetFailedSlt();

protected:
    void run() override;

private:
    using Clock = std::chrono::steady_clock;

    // What is in flight during a run: at most one request (a window's frame or the
    // probe) and one scope configuration frame, each until its answer comes.
    struct InFlight
    {
        QByteArray request;
        bool isProbe = false;
        QByteArray scopeFrame;
        bool isEmpty() const { return request.isEmpty() && scopeFrame.isEmpty(); }
    };
    // What one arrival of data brought for the frames in flight.
    struct Arrival
    {
        bool answered = false; // a frame in flight got its answer
        bool dropped = false;  // bytes that are neither a reply nor stream data
        bool streamed = false; // whole stream frames
        bool replyIncomplete = false; // a reply has begun and its rest is still to come
    };

    void dispatchAnswer(const QByteArray &answer);
    void stopRun(bool reportOffline);
    void startLink(int baud);
    void restartLink();
    Arrival handleArrival(QSerialPort &port, InFlight &inFlight, bool &firstChunk, int &probeTries);
    void markConnected(int &probeTries);
    void handStreamFrames(QSerialPort &port, const QByteArray &frames, bool &firstChunk);
    void flushBeforeRequest(QSerialPort &port, bool &firstChunk);
    void putBack(const InFlight &inFlight);
    void drainInput(QSerialPort &port);
    void keepInterFrameGap() const;
    void sendStopFrame(QSerialPort &port);
    void loseLink();

    std::atomic<bool> keepOnline;
    int requestTimeouts;
    int streamTimeouts;
    QTimer *usbTimer;
    QList<QByteArray> writeQueue;
    QStringList senderQueue;
    bool readyForNext;
    std::atomic<int> linkState;
    std::atomic<bool> stopRequested;
    QByteArray scopeFrame;
    QString currentSender;
    QString portName;
    int baudRate;
    std::atomic<bool> closing;

    // Guards writeQueue, senderQueue and scopeFrame, held only for the hand-off.
    QMutex queueMutex;

    LinkTimes linkTimes;
    // Wakes the link thread from its wait when a frame is handed over or the run must end.
    PortWaiter waiter;
    // The last frame taken from writeQueue: its register tells the windows which read an
    // answer belongs to. Once answered, a second reply of its shape is a duplicate.
    QByteArray lastTaken;
    bool lastTakenAnswered = true;
    // Bytes read but not yet a whole frame; emptied at the start of a run and when the
    // scope stops (the GUI thread asks for that through dropCarried).
    QByteArray carried;
    std::atomic<bool> dropCarried{false};
    // When the link thread last read from the port, for the RS-485 inter-frame gap.
    Clock::time_point lastReception;
};

#endif // SERIALPORT_H
