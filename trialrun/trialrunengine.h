#ifndef TRIALRUNENGINE_H
#define TRIALRUNENGINE_H

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QTimer>

// What the answers now arriving mean to the window, and so what its edits may do. The
// numbers are fixed; 6, 7 and 13 are not used.
enum class RequestMode : int {
    Idle = 0,
    SavingValues = 1,
    InitialWrites = 2,
    WritingBack = 3,
    ServoOnWrite = 4,
    ServoOffWrite = 5,
    JogRead = 8,
    PositionPoll = 9,
    OperationEntry = 10,
    OnceRead = 11,
    ContinuousRead = 12,
    PositionForwardWrite = 14,
    PositionRollbackWrite = 15,
    RunWrite = 16,
    PauseWrite = 17,
    OnceItemWrite = 18,
    ContinuousItemWrite = 19,
    SectionTwoWrite = 20,
    ContinuousTableWrite = 21,
    OnceTableWrite = 22,
};
Q_DECLARE_METATYPE(RequestMode)

// The trial run's traffic with the drive: a queue of frames sent one per answer, and
// frames sent directly beside it. Every frame emitted is remembered, in emission order,
// with what its answer means; an answer is paired with the oldest unanswered frame it
// fits (by the shared reply checks), so neither a direct frame nor a later change of
// mode can make an answer count for another request.
class TrialRunEngine : public QObject
{
    Q_OBJECT

public:
    explicit TrialRunEngine(int inputRestoreGapMs, QObject *parent = nullptr);

    // A new ticket for the frames of one press that starts motion.
    static quint64 newPress();

    // Appends a frame to the queue. A read queued in a read mode (1, 8, 11, 12) is decoded
    // by that mode; anything else by nothing. Draining the queue reports `mode`. `press`
    // (0: none) is the ticket of the press that starts motion the frame belongs to.
    void enqueue(const QByteArray &frame, RequestMode mode, quint64 press = 0);
    // Emits the head of the queue unless it is already on its way.
    void sendQueuedFrame();
    // Drops every queued frame; the answer to a head already on its way advances nothing.
    void clearQueue();
    // The same, keeping the frames `kept` queued; a head kept goes on waiting for its answer.
    void clearQueueKeeping(RequestMode kept);
    // Emits a frame beside the queue; its answer goes to `decoder` (0: none), never to the queue.
    void sendDirect(const QByteArray &frame, RequestMode decoder = RequestMode::Idle, quint64 press = 0);

    // A frame of a press that starts motion is queued or still waits for its answer.
    bool pressUnconfirmed() const;
    // A frame handed over with `ticket` still waits for its answer.
    bool handedOver(quint64 ticket) const;
    // While set, every Pn-202 write handed over switches the inputs off, whatever it asked.
    void setInputsForcedOff(bool on) { inputsForcedOff = on; }
    bool inputsAreForcedOff() const { return inputsForcedOff; }
    // The presses not confirmed are void and the inputs go off first: every frame handed
    // over and not answered is withdrawn; the presses' frames are dropped, the queue keeps
    // the others (its head handed over again), and what was sent directly, apart from
    // input words and polls, is handed over again, all behind the inputs' switch-off.
    void switchOffFirst();
    // The presses not confirmed are void: their frames are withdrawn and dropped, and
    // nothing else changes.
    void dropPresses();

    void handleAnswer(const QByteArray &answer);
    // The link gave `frame` up: it is never written again and never answered. A queued head
    // is taken as passed over, and the queue goes on unless the one told clears it.
    void handleDropped(const QByteArray &frame);

    bool queueIsEmpty() const { return sendQueue.isEmpty(); }
    bool positionPollOutstanding() const;
    // Whether a frame whose answer goes to `decoder` is queued or on its way.
    bool decoderPending(RequestMode decoder) const;

signals:
    // `ticket` names the frame, or the press it belongs to, for its withdrawal.
    void frameReady(const QByteArray &frame, quint64 ticket);
    // The link must no longer write what was handed over with `ticket`.
    void ticketWithdrawn(quint64 ticket);
    // An answer, normal or exception, to the queued frame in flight, which `mode` queued for `reg`.
    void queuedFrameAnswered(RequestMode mode, quint16 reg);
    // A normal answer (not an exception) to a frame that has a decoder.
    void answerForDecoder(RequestMode decoder, quint16 reg, const QByteArray &answer);
    // An exception answer to the queued frame in flight, which `mode` queued for `reg`.
    void queuedFrameRefused(RequestMode mode, quint16 reg);
    // The answer to the last queued frame arrived; `mode` is the one that queued it.
    void queueDrained(RequestMode mode);
    // The link gave up the queued frame in flight, which `mode` queued for `reg`.
    void queuedFrameDropped(RequestMode mode, quint16 reg);
    // The link gave up a frame sent directly, whose answer would have gone to `decoder`.
    void directFrameDropped(RequestMode decoder);

private:
    struct Frame
    {
        QByteArray bytes;
        quint16 reg = 0;
        RequestMode decoder = RequestMode::Idle;
        RequestMode queuedMode = RequestMode::Idle; // Idle for a frame sent directly
        quint64 id = 0;
        quint64 press = 0; // the press that starts motion it belongs to
        quint64 ticket() const { return press != 0 ? press : id; }
    };

    // A command that moves the motor, or a frame of its press: the link writes it first.
    static bool goesAhead(const Frame &frame);
    void emitFrame(Frame frame);
    bool holdsForInputRestore() const;
    void withdrawOutstanding(const QList<Frame> &frames);

    QList<Frame> sendQueue;
    bool headOnItsWay = false;
    QList<Frame> outstanding;
    bool inputsForcedOff = false;

    int inputRestoreGapMs;
    QElapsedTimer sinceInputRestore;
    QTimer holdTimer;
};

#endif // TRIALRUNENGINE_H
