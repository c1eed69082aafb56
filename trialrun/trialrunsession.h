#ifndef TRIALRUNSESSION_H
#define TRIALRUNSESSION_H

#include "trialrunengine.h"
#include "trialruntimes.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QStringList>

class QTimer;

// The trial run's session with the drive, apart from the window that shows it: what the
// answers now arriving mean (the request mode), the saving of the parameters a trial run
// changes once the link is open, the trial-run configuration, the jog read, the position
// poll, and the write-back that must end before the window may close. It shows nothing:
// the window learns of each outcome from a signal and shows it. From the write-back on it
// takes no action: what the user does then sends nothing and changes no mode.
class TrialRunSession : public QObject
{
    Q_OBJECT

public:
    enum class CloseDecision {
        // Nothing of the trial run reached the link, or the write-back has ended.
        CloseNow,
        // Trial-run settings were handed to the link and cannot be restored (the link is
        // down, or nothing was saved): the user must be told.
        CloseUnrestored,
        // The write-back of the saved values has begun; `writeBackEnded` or
        // `writeBackAbandoned` follows.
        AwaitWriteBack,
    };
    Q_ENUM(CloseDecision)

    explicit TrialRunSession(const TrialRunTimes &times, QObject *parent = nullptr);

    RequestMode requestMode() const { return mode; }
    void setRequestMode(RequestMode newMode);

    // Enters `newMode`, queues the frames behind whatever waits and starts sending; `press`
    // names the press that starts motion they belong to (0: none).
    void queueFrames(RequestMode newMode, const QList<QByteArray> &frames, quint64 press = 0);
    // The same in the mode in force.
    void queueInCurrentMode(const QList<QByteArray> &frames);
    void sendDirect(const QByteArray &frame, quint64 press = 0);
    // Sends behind the queued frames while some wait, at once otherwise.
    void sendBehindQueue(const QByteArray &frame);
    void handleTrialRun(const QByteArray &answer);
    // The link gave `frame` up. An opening read ends the opening, a restore frame counts as
    // not restored, a position poll is sent again while the position is polled; the queue
    // goes on past any other.
    void requestDropped(const QByteArray &frame);

    // A press that starts motion reaches the drive when the user gives it, or never. It is
    // void when the link is lost before the answer to its last frame; while the link is
    // shown lost it is refused. Either way the servo is switched off (`servoSwitchedOff`):
    // the inputs' switch-off goes first, and every input word after it switches off too,
    // until the user switches the servo on again.
    // While the scope's capture fills the RS-485 line the press is refused too
    // (`refusedForCapture`): it could only reach the drive after Stop, and nothing changes.
    // Returns the ticket for the press's frames, or 0 when it is refused.
    quint64 beginMotionPress();
    // Servo ON, the one press that lets the inputs be switched on again.
    quint64 pressServoOn();
    // A move of the position step: while the link is shown lost it is refused as any press
    // is. After a loss switched the servo off it is refused too (`moveNeedsServoOn`) and
    // hands nothing over: its trigger would only go as a switch-off, and the way back is
    // Servo ON, which the position step does not have.
    // Returns the ticket for the move's frames, or 0 when it is refused.
    quint64 beginPositionMove();
    // While the link is shown lost, a release switches the inputs off as a press would, and
    // returns true: nothing it hands may switch an input on.
    bool switchedOffForLoss();
    // What the main window's online indicator shows: a report of the link.
    void linkReported(bool online);
    // The link could not write a press in time, and never will: the servo is switched off
    // as after a loss.
    void motionVoid(quint64 ticket);
    bool linkShownLost() const { return shownLost; }

    // Entering step 3: the limits and the inputs off are queued; the moves wait for the
    // answer to the limits frame.
    void enterOperationStep(const QList<QByteArray> &frames);
    bool operationStepReady() const { return limitsAnswered; }

    // A frame that changes the drive's settings for the trial run was handed to the link
    // (the link may have written it or still hold it).
    bool trialSettingsHandedOver() const { return handedOver; }
    // The opening reads ended without all their answers: nothing of the trial run is written.
    bool openingFailed() const { return openingUnread; }

    // Enters the poll mode and sends a position poll, unless one is on its way already.
    void readAbsolutePosition();
    // While set, each position answered brings the next poll.
    void setPositionPolling(bool on);
    // True while the position is polled and either the poll in flight has waited
    // positionWaitNoticeMs for its answer, or the drive refused a poll and no position has
    // come since: the position shown is not live.
    bool positionWaiting() const { return positionWaitTold; }

    // Starts the opening reads once the link is open; called every tick of the link check.
    void saveInitValue();
    // Puts the drive into its trial-run configuration; the jog read follows.
    void initWrite();
    void readJogValues();
    // The first read of the operation table for a run type; the Once read drops what
    // waits, apart from the frames of the step's entry.
    void readOnceTable();
    void readContinuousTable();
    // True while a read of the operation table has answers to come.
    bool operationTableFilling() const;

    // The section-1 wait time as saved from the drive, or as last written.
    int waitTime() const { return savedWaitTime; }
    void setWaitTime(int value) { savedWaitTime = value; }

    // What a close request of the window leads to.
    CloseDecision closeRequested();

signals:
    // `ticket` names the frame, or the press it belongs to, for withdrawTicket.
    void frameReady(const QByteArray &frame, quint64 ticket);
    // The link must no longer write what was handed over with `ticket`.
    void withdrawTicket(quint64 ticket);
    // A press was void or refused: the inputs' switch-off is on its way.
    void servoSwitchedOff();
    // A move was refused because a loss switched the servo off; nothing was handed over.
    void moveNeedsServoOn();
    // A press was refused at the click: the capture fills the RS-485 line.
    void refusedForCapture();
    // The link is shown up again after a loss.
    void linkBack();
    // The limits frame of step 3 has its answer: the moves may start.
    void operationStepReadied();
    // Answers to the reads the window shows, with the register each read.
    void jogAnswer(quint16 reg, const QByteArray &answer);
    void onceAnswer(quint16 reg, const QByteArray &answer);
    void continuousAnswer(quint16 reg, const QByteArray &answer);
    void positionAnswer(const QByteArray &answer);
    // positionWaiting() changed.
    void positionWaitingChanged(bool waiting);
    // The first read of the continuous table has drained: segment 2 is written next.
    void continuousReadDrained();
    // Every restore frame has its answer; `refusedCodes` names those the drive refused.
    void writeBackEnded(const QStringList &refusedCodes);
    // The drive fell silent during the write-back and the close timer gave it up.
    void writeBackAbandoned();
    // The link gave up an opening read: the drive's settings could not be saved.
    void openingReadsFailed();

private:
    // From the write-back on, until the window has gone, the queue is the write-back's alone.
    bool closing() const { return mode == RequestMode::WritingBack || closeAllowed; }
    // Drops every queued frame; the answer to a head already on its way advances nothing.
    void clearQueue();
    void queueFrame(const QByteArray &frame);
    void sendQueuedFrame();
    void decodeAnswer(RequestMode decoder, quint16 reg, const QByteArray &answer);
    void queueDrained(RequestMode drained);
    void saveInitReply(quint16 reg, const QByteArray &answer);
    void sendPositionPoll();
    // A poll ended without a position (an exception answer): the chain would end with it,
    // so the next poll goes after positionRetryPauseMs.
    void pollAgainAfterRefusal();
    // Tells when the poll in flight has waited too long and when it no longer does (its
    // answer, its giving up, or the end of polling); arms the timer for the moment it falls due.
    void updatePositionWait();
    void finishWriteBack();
    void onWriteBackTimeout();
    void queuedFrameDropped(RequestMode queuedIn, quint16 reg);
    void switchOff();

    const TrialRunTimes times;
    TrialRunEngine *engine;
    RequestMode mode = RequestMode::Idle;
    bool positionPolling = false;
    bool closeAllowed = false;
    bool handedOver = false;
    bool openingUnread = false;
    bool shownLost;
    bool limitsAnswered = false;
    int savedWaitTime = 0;
    QList<QByteArray> writeBackFrames;
    // Registers whose restore frame the drive answered with an exception, this write-back.
    QList<quint16> refusedRestores;
    QTimer *saveInitTimer;
    QTimer *closeTimer;
    // Since the hand-over of the position poll last sent.
    QElapsedTimer positionPollClock;
    QTimer *positionWaitTimer;
    bool positionWaitTold = false;
    QTimer *positionRetryTimer;
    // A poll was refused and no position has come since.
    bool positionRefused = false;
};

#endif // TRIALRUNSESSION_H
