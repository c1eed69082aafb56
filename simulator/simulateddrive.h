#ifndef SIMULATEDDRIVE_H
#define SIMULATEDDRIVE_H

#include "driveline.h"
#include "driveport.h"
#include "driveregisters.h"
#include "faultplans.h"
#include "repeatingsender.h"
#include "simulatedscopestream.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

// A drive that answers Modbus RTU requests on the master side of a pseudo-terminal.
// The program opens portName() like any serial port. Its framing and CRC are written
// apart from the program's own, so that one mistake cannot pass on both sides.
class SimulatedDrive
{
public:
    using Fault = DriveFault;
    static constexpr int UntilCleared = -1;

    SimulatedDrive();
    ~SimulatedDrive();
    SimulatedDrive(const SimulatedDrive &) = delete;
    SimulatedDrive &operator=(const SimulatedDrive &) = delete;

    bool isOpen() const;
    // A stable path (a link to the current pty) that survives vanish() and reappear().
    QString portName() const;

    // Gives every parameter register of the built-in catalogue of `language` ("zh_CN", or
    // else the English one) the catalogue's factory value, working and stored copy alike,
    // as a drive fresh from the factory holds them. Until then every register reads 0.
    void loadCatalogueDefaults(const QString &language);
    // The parameters a trial run saves, at values a drive in service might hold.
    void loadTrialRunValues();
    void setRegister(quint16 address, quint16 value);
    quint16 registerValue(quint16 address) const;

    // The Monitor's view of the drive. Live: the quantities move, the state words change now
    // and then, an alarm or a fault comes now and then (tests leave it off and set registers).
    void setLive(bool on);
    // Function words, Pn-100 and the control settings a working machine might hold.
    void loadPlausibleSettings();
    // The drive reports fault `number`: current fault and newest history entry (Pn-850).
    void raiseDriveFault(quint16 number);
    // The history registers Pn-850 onwards, newest first; the rest become 0.
    void setFaultHistory(const QList<quint16> &numbers);

    // Answers for reads that start at `address`, used up one per read, in order: the
    // values to return, or an exception code (values empty). Afterwards reads are normal.
    using ScriptedAnswer = DriveRegisters::ReadAnswer;
    void scriptReads(quint16 address, const QList<ScriptedAnswer> &answers);
    // Writes that start at `address` are refused with this exception code (0: accepted again).
    void refuseWrites(quint16 address, quint8 exceptionCode);
    // When false, a stored write (0xE000 + n) leaves the working register 0x2000 + n as it
    // was, as a drive that takes the value only after a power cycle.
    void setStoredWritesReachWorking(bool reach);

    // Applies a fault to the next `times` requests, or to all until clearFault().
    void setFault(Fault fault, int times = 1, int faultMs = 0, quint8 exceptionCode = 0x04);
    // The same for the next `times` requests whose register field is `address` only; other
    // requests are served as before. A plan for an address goes before the general one.
    void setFaultFor(quint16 address, Fault fault, int times = 1, int faultMs = 0, quint8 exceptionCode = 0x04);
    // Clears the general plan and every plan for an address.
    void clearFault();
    // What Fault::StrayFirst sends ahead of the reply: a duplicate, a late answer, noise.
    void setStray(const QByteArray &bytes);

    // Configuration frames of the scope stream that turn a channel on are answered with the
    // exception reply 01 94 <exceptionCode> CRC and leave the stream as it was: the next
    // `times` of them, or all until called again with times 0 (UntilCleared). The stop frame
    // still stops the stream, unanswered. A refused frame is not counted by the stream.
    void refuseScopeConfig(quint8 exceptionCode, int times = 1);
    // The same for every such frame read within `forMs` from now; afterwards they are taken.
    void refuseScopeConfigFor(quint8 exceptionCode, int forMs);

    // Paces requests, replies and stream bursts at the character time of an 8N1 wire; 0
    // (the default): at the RS-485 rate the program set the port to, if any; NoPacing: none.
    // On a paced line a burst comes in slices as an adapter hands them over (at most 62
    // bytes, and no more than cross the line in 16 ms), each once it has crossed the line;
    // unpaced, in one write (or two, see setCutBursts). Either way the drive reads on while
    // a burst is on the line; a reply goes after that burst and before the next one, and a
    // stop frame read meanwhile makes that burst the last.
    static constexpr int NoPacing = -1;
    void setWireRate(int baud);

    // Unsolicited bytes, as a drive that streams on its own would send them, in two writes
    // cut at `at` with `gapMs` between them; nothing else the drive sends comes between
    // the two, as on a wire.
    void pushCut(const QByteArray &bytes, int at, int gapMs);
    // The head of a stream frame, 01 14 and a big-endian `frameLength`, in one write with
    // nothing behind it: a frame that never comes whole.
    void pushStreamHead(quint16 frameLength);
    // Sends `chunk` every `everyMs` until called with an empty chunk: a device that never
    // stops sending.
    void flood(const QByteArray &chunk, int everyMs);
    // Answers nothing for `ms` from now, and its scope stream pauses as long: a drive busy
    // or cut off for a time, whose port stays open. Requests still count as received.
    void fallSilentFor(int ms);
    // While a silence is under way, keeps it on for at least `ms` from now; never shortens
    // one, never starts one.
    void keepSilentFor(int ms);
    // Hands the next burst's slice number `slice` (from 0) over `ms` late, as an adapter
    // that holds a packet back; on a paced line only, and the slices after it keep time.
    void holdBackStreamSlice(int slice, int ms);
    // Closes the drive's side now: the program's port sees the device go. What it owed
    // the program, or was writing, is dropped: nothing of it reaches the next pty.
    void vanish();
    // A new pty behind the same portName(), as a drive plugged in again.
    void reappear();

    // The function-0x14 stream the drive sends once a configuration frame turns it on.
    SimulatedScopeStream &scopeStream();

    QList<QByteArray> requests() const;
    int requestCount() const;
    // Requests that came while the drive was silent.
    int silencedRequests() const;
    int countOf(const QByteArray &frame) const;
    bool waitForRequests(int count, int timeoutMs) const;
    void clearRequests();
    // For each request that followed a reply: microseconds between the drive's last write
    // and the first byte of the request, never less than the silence on the line.
    QList<qint64> silenceBeforeRequestsUs() const;
    // For each of requests(): steady-clock microseconds when the drive read its last byte.
    QList<qint64> requestTimesUs() const;
    // What the drive wrote onto its pty, one entry a write, with the time it began: what it
    // sent and when, however late the program reads it.
    QList<DrivePort::Sent> writes() const;
    // The stream frames the drive wrote whole since its stream last started, and of them
    // those it had written whole when it handled the stop frame that ended the stream (-1
    // until one has). Told by the order of its writes and its reads, not by a clock.
    int streamFramesWritten() const;
    int streamFramesBeforeStop() const;
    // A request whose first byte the drive read while one of its stream frames was going
    // out (after the frame's first write and before its last): on a wire the two would
    // have met. `frame` counts the stream's frames from 1 since it last started.
    struct RequestInFrame
    {
        QByteArray request;
        int frame = 0;
    };
    QList<RequestInFrame> requestsBegunInStreamFrames() const;

private:
    void serve();
    void handleFrame(const QByteArray &frame, qint64 readUs, const DrivePort::StreamLine &lineAtFirstByte);
    QByteArray replyTo(const QByteArray &frame, qint64 streamFramesEnded);
    bool scopeConfigRefused(const QByteArray &frame);
    void sendDueReplies();
    int pollTimeoutMs(bool framePending, qint64 lastReadUs) const;
    void send(const QByteArray &bytes);
    void writeBurst(const QByteArray &bytes, int cutAt);
    void writeCut(const QByteArray &bytes, int at, int gapMs, int connection, bool streamFrame = false);
    void writeBytes(const QByteArray &bytes, int connection, DrivePort::FramePart part = DrivePort::FramePart::None);
    int pacedRate() const;
    void pace(int characters) const;
    void wake();

    // Shared by the server thread and the callers' threads, under `mutex`.
    mutable std::mutex mutex;
    mutable std::condition_variable requestArrived;
    DriveRegisters registers;
    FaultPlans faults;
    QList<QByteArray> received;
    QList<qint64> receivedUs;
    QList<qint64> silences;
    // Counted from the port's frames ended (see DrivePort::StreamLine).
    qint64 streamStartedAfter = 0;
    qint64 streamStoppedAfter = -1;
    QList<RequestInFrame> readInStreamFrames;
    int wireRate = 0;
    struct ScopeRefusal
    {
        quint8 exceptionCode = 0;
        int times = 0;       // negative: until cleared
        qint64 untilUs = 0;  // steady clock; 0: no time
    } scopeRefusal;
    bool stopping = false;
    bool vanishRequested = false;
    qint64 silentUntilUs = 0; // steady clock
    struct HeldSlice
    {
        int slice = -1;
        int ms = 0;
    } heldSlice;
    int unansweredWhileSilent = 0;

    // Replies of Fault::DelayEachCopy, by the time they are due; the server thread's alone.
    struct LateReply
    {
        qint64 dueUs = 0;
        QByteArray bytes;
        int connection = 0;
    };
    QList<LateReply> lateReplies;

    DrivePort port;
    // Replies are queued on it by the server thread; unsolicited bytes hold it for all
    // their writes. After the port, which its writer thread writes to.
    DriveLine line;
    int wakePipe[2] = {-1, -1};
    RepeatingSender flooder;
    std::thread server;
    // Last, so that it is gone before anything it sends through.
    std::unique_ptr<SimulatedScopeStream> stream;
};

#endif // SIMULATEDDRIVE_H
