#ifndef SERIALPORT_H
#define SERIALPORT_H

#include "linkengine.h"
#include "linktimes.h"
#include "portwaiter.h"

#include <QByteArray>
#include <QHash>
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

    static constexpr int UsbRate = UsbBaudRate;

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
    // From the link thread: the drive refused the scope configuration.
    void scopeConfigurationRefused(int exceptionCode);
    // From the link thread: `frame` of `windowName` went unanswered through three runs that
    // lost the link and will not be written again.
    void requestDropped(QByteArray frame, QString windowName);
    // From the link thread, about commands that move the motor (writes of Pn-202), named by
    // the window and the ticket they were handed over with (0: none).
    // A command that starts motion was not written within its bound, or the line could not
    // take it: it never will be, nor the frames handed over with its ticket.
    void motionCommandVoid(QString windowName, quint64 ticket);
    // A command that stops motion has not reached the drive within its bound: the capture's
    // stream fills the line and the drive has not yet heard the capture's stop...
    void motionStopLate(QString windowName, quint64 ticket);
    // ...and it has reached the drive since.
    void motionStopReached(QString windowName, quint64 ticket);
    // The link ended the capture so that a command that stops motion could reach the drive.
    void captureEndedForMotionStop();

public slots:
    void writeSlot(QByteArray data, QString windowName);
    // As writeSlot, the frame named by `ticket` (0: none) for withdrawTicket.
    void writeTicketed(QByteArray data, QString windowName, quint64 ticket);
    void writeScopeData(QByteArray data);
    void scopeIsRunning(bool isRunning);
    // A window has gone: none of its frames is written any more, and no answer reaches it.
    void withdrawWindow(QString windowName);
    // A window gave up one request: it is not written any more if it is still held.
    void withdrawRequest(QByteArray data, QString windowName);
    // Every frame handed over with `ticket` is no longer written, queued or held.
    void withdrawTicket(quint64 ticket);
    void getPortName(QString portName, int baud);
    void checkUsbSlt();
    void connetFailedSlt();

private slots:
    void scopeConfigurationRefusedSlt(int exceptionCode);

protected:
    void run() override;

private:
    using Clock = std::chrono::steady_clock;

    LinkEngine::Time now() const;
    void dispatchAnswer(const QByteArray &answer, const QString &window, int address);
    void handOver();
    bool requestQueued();
    LinkEngine::Time receive(QSerialPort &port);
    std::optional<LinkEngine::Write> writeOnFreshLine(QSerialPort &port);
    void perform(const QList<LinkEngine::Event> &events);
    void stopRun(bool reportOffline);
    void startLink(int baud);
    void restartLink();
    void withdraw(const QByteArray &frame, const QString &windowName);
    void handOverMotion(const QByteArray &frame, const QString &windowName, quint64 ticket);
    void noteTicket(quint64 ticket);
    void drainInput(QSerialPort &port);
    void sendStopFrame(QSerialPort &port, const QByteArray &frame);
    void loseLink();

    std::atomic<bool> keepOnline;
    QTimer *usbTimer;
    QList<QByteArray> writeQueue;
    QStringList senderQueue;
    QList<quint64> ticketQueue; // beside writeQueue, 0 for a frame without a ticket
    // Commands that move the motor, each with the frames of its ticket handed over before it:
    // they go before the queue.
    struct MotionHandOff
    {
        QList<QByteArray> frames;
        QString window;
        quint64 ticket = 0;
        LinkEngine::Time at{};
    };
    QList<MotionHandOff> motionQueue; // under queueMutex
    // When each ticket was first handed over, under queueMutex: a press's frames share the
    // bound counted from its click, however long its first frames waited for their answers.
    QHash<quint64, LinkEngine::Time> ticketsSeen;
    std::atomic<bool> motionHandOff{false};
    std::atomic<int> linkState;
    std::atomic<bool> stopRequested;
    QByteArray scopeFrame;
    QString currentSender;
    QString portName;
    int baudRate;
    std::atomic<bool> closing;

    // Guards writeQueue, senderQueue, scopeFrame, withdrawals, and currentSender with
    // lastTaken, held only for the hand-off.
    QMutex queueMutex;

    LinkTimes linkTimes;
    // Wakes the link thread from its wait when a frame is handed over or the run must end.
    PortWaiter waiter;
    // Every decision of a run; lives in the link thread during a run. It keeps the scope's
    // last configuration from run to run, as the drive does.
    LinkEngine engine;
    // The last frame taken from writeQueue, for checkAnswer's routing.
    QByteArray lastTaken;
    // Counted by scopeIsRunning(false), so that the link thread sees every stop.
    std::atomic<int> scopeStops{0};
    int seenScopeStops = 0; // the link thread's count of them
    // A scope frame or report was handed over: it ends the link thread's wait.
    std::atomic<bool> scopeHandOff{false};
    // A window's frames withdrawn, for the link thread to drop what it holds of them.
    struct Withdrawal
    {
        QByteArray frame; // empty: all of the window's
        QString window;
        quint64 ticket = 0; // when set, the frames of this ticket instead
    };
    QList<Withdrawal> withdrawals; // under queueMutex
    std::atomic<bool> withdrawHandOff{false};
};

#endif // SERIALPORT_H
