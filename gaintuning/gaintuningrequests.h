#ifndef GAINTUNINGREQUESTS_H
#define GAINTUNINGREQUESTS_H

#include "gaintuningtimes.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>

class QTimer;

// The gain tuning window's requests: the initial load read one register per answer, the
// poll cycles after it, single writes sent at once, and the gain and notch blocks, paced
// by answers and by a timer. It pairs no read with its answer: every answer advances the
// read list by one, and the window decodes it by the register the link reports with it.
// Writes and the reads that follow a refused one are paired by that register. A frame the
// link gives up counts as answered: a write as a refused one, a read as the end of what it
// belonged to, so that nothing waits for it for ever.
// A write waits for the link from its hand-over until its answer; a gain block's frame not
// yet handed over waits behind the frame in flight whose answer sends it. One that has waited
// writeWaitNoticeMs is told, and that holds until every write is answered or given up.
// A read of the load or of a poll cycle waits from its hand-over until an answer of its
// register and shape, or its giving up, also after the cycle it belonged to was given up:
// the pause before the next cycle begins only once none waits, and one that has waited
// readWaitNoticeMs is told until no read has waited that long.
class GainTuningRequests : public QObject
{
    Q_OBJECT

public:
    enum State { Load = 0, Polling = 15, SingleWrite = 16, GainBlock = 18, NotchBlock = 19 };

    explicit GainTuningRequests(const GainTuningTimes &times = GainTuningTimes(), QObject *parent = nullptr);

    // What the engine is doing: a running block first (the gain block before the notch
    // block), else the load, polling or a single write awaiting its answer.
    int requestState() const;
    bool isLoading() const { return requestState() == Load; }
    bool gainBlockRunning() const { return gainBlock; }
    bool notchBlockRunning() const { return notchBlock; }
    // The register of the answer in hand; the decoders choose the fields by it.
    int answerAddress() const { return lastAnswerAddress; }
    // What waits: the reads of the load or of the cycle in hand (the head is in flight),
    // and the frames of each block.
    int readsWaiting() const { return int(sendQueue.size()); }
    int gainWritesWaiting() const { return int(gainWriteQueue.size()); }
    int notchWritesWaiting() const { return int(notchWriteQueue.size()); }
    bool pollPauseRunning() const;
    bool notchTimerRunning() const;
    // The reads of refused block registers not yet answered, the one in flight first.
    int readBacksWaiting() const { return int(readBackQueue.size()); }
    // True from when a write has waited writeWaitNoticeMs for the link until no write is
    // left to answer.
    bool writeWaiting() const { return writeWaitTold; }
    // How long the write that has waited longest has waited; -1 while none waits for the link.
    qint64 writeWaitingMs() const;
    // True while a read of the load or of a poll cycle has waited readWaitNoticeMs for its
    // answer: the values shown are not live.
    bool readWaiting() const { return readWaitTold; }
    // How long the read that has waited longest has waited; -1 while none waits.
    qint64 readWaitingMs() const;

    // Replaces the read list with the load's frames and sends the first.
    void startLoad(const QList<QByteArray> &loadFrames, const QList<QByteArray> &pollCycle);
    // Sends a write at once, beside whatever read is in flight; a refusal is told at once.
    void sendSingleWrite(const QByteArray &frame);
    // Gain writes wait in their queue; startGainBlock sends them one frame per answer until
    // an answer finds the queue empty.
    void queueGainWrite(const QByteArray &frame);
    void dropGainWrites();
    void startGainBlock();
    // Notch blocks wait in their queue; startNotchBlock sends them one frame per tick until
    // an answer finds the queue empty.
    void queueNotchWrite(const QByteArray &frame);
    void startNotchBlock();

    // One step per answer meant for the window.
    void handleAnswer(const QByteArray &data, int address);
    // The link gave `frame` up: it is never written again and never answered.
    void handleDropped(const QByteArray &frame);
    // Appends one poll cycle and sends its first read unless a read is in flight.
    void startPollCycle();

signals:
    void frameReady(const QByteArray &frame);
    void loadAnswer(const QByteArray &data, int address);
    void pollAnswer(const QByteArray &data, int address);
    void gainBlockFinished();
    void notchBlockFinished();
    // A block frame the drive refused, told once its block has ended (from inside the answer
    // that ended it): the parameter codes of the registers it wrote and the exception code.
    // The reads of those registers follow, one at a time.
    void writeRefused(const QString &codes, int exceptionCode);
    // The same for a write the link gave up: the drive may or may not have taken it.
    void writeUnanswered(const QString &codes);
    // A single write's end: taken by the drive, or refused or given up (`taken` false),
    // told before the refusal and before any read that follows it. `address` is the
    // register written.
    void singleWriteSettled(int address, bool taken);
    // The drive's own value of a register whose write it refused, whatever block runs.
    void readBackAnswer(const QByteArray &data, int address);
    // writeWaiting() changed.
    void writeWaitingChanged(bool waiting);
    // readWaiting() changed.
    void readWaitingChanged(bool waiting);

private:
    // The exception code of a write the link gave up.
    static constexpr int Unanswered = -1;

    struct RefusedWrite
    {
        QByteArray frame;
        int exceptionCode;
    };

    // A frame handed to the link and not yet answered.
    struct SentFrame
    {
        QByteArray frame;
        qint64 handedAtMs;
    };

    // Pairs an answer with the oldest write of `sent` it answers; a refusal is kept.
    static bool takeBlockAnswer(QList<SentFrame> &sent, QList<RefusedWrite> &refusals, const QByteArray &data,
                                int address);
    // Takes a given-up write out of `sent`, kept as refused; false when it is not there.
    static bool takeDroppedWrite(QList<SentFrame> &sent, QList<RefusedWrite> &refusals, const QByteArray &frame);
    void sendWrite(QList<SentFrame> &sent, const QByteArray &frame);
    // Since when the longest waiting write has waited for the link; -1 when none does.
    qint64 writeWaitStart() const;
    bool writesLeft() const;
    // Tells when a write has waited too long, and when no write is left; arms the timer
    // for the moment the notice falls due.
    void updateWriteWait();
    // Takes the read of the read list that `data` answers out of readsSent.
    void takeReadAnswer(const QByteArray &data, int address);
    // Since when the longest waiting read of the read list has waited; -1 when none does.
    qint64 readWaitStart() const;
    // Tells when a read has waited too long and when none has; arms the timer for the moment
    // the notice falls due.
    void updateReadWait();
    // What every answer, or every frame given up, moves on: the blocks, the next poll
    // cycle, the refusals of ended blocks and the next read-back.
    void advance();
    void forgetReadBacks();
    // Tells the refusals of a block that has ended and queues the reads of their registers.
    void reportRefusals(QList<RefusedWrite> &refusals);
    bool answersReadBack(const QByteArray &data, int address) const;
    void sendNextReadBack();
    void emitGainWrite();
    // Sends the head of the read list again; it stays there until an answer comes.
    void sendHead();
    // One notch block frame, on each tick of the notch timer.
    void writeNotchQueued();
    void finishGainBlock();
    void finishNotchBlock();

    const GainTuningTimes fixedTimes;
    QList<QByteArray> sendQueue;
    QList<QByteArray> pollFrames;
    QList<QByteArray> gainWriteQueue;
    QList<QByteArray> notchWriteQueue;
    // Block frames sent and not yet answered, and the refusals of the running blocks.
    QList<SentFrame> gainWritesSent;
    QList<SentFrame> notchWritesSent;
    QList<RefusedWrite> gainRefusals;
    QList<RefusedWrite> notchRefusals;
    // Single writes sent and not yet answered, and their refusals, told as they come.
    QList<SentFrame> singleWritesSent;
    QList<RefusedWrite> singleRefusals;
    // Reads of refused registers; the head is in flight when readBackInFlight.
    QList<QByteArray> readBackQueue;
    bool readBackInFlight = false;
    // The reads of the read list handed over and not yet answered or given up; a cycle given
    // up leaves its read in flight here until the link is done with it.
    QList<SentFrame> readsSent;
    // When the head of the read list and the read-back in flight were handed over.
    qint64 headHandedAtMs = 0;
    qint64 readBackHandedAtMs = 0;
    int lastAnswerAddress = 0;
    QElapsedTimer clock;
    QTimer *pollTimer;
    QTimer *notchWriteTimer;
    QTimer *writeWaitTimer;
    bool writeWaitTold = false;
    QTimer *readWaitTimer;
    bool readWaitTold = false;
    // Load, Polling or SingleWrite; the blocks run beside it, each to its own end.
    State readState = Load;
    bool gainBlock = false;
    bool notchBlock = false;
};

#endif // GAINTUNINGREQUESTS_H
