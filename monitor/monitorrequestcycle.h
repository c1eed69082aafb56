#ifndef MONITORREQUESTCYCLE_H
#define MONITORREQUESTCYCLE_H

#include "monitorframes.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QStringList>

#include <array>
#include <optional>

class QTimer;

// The Monitor's times, shortened by tests.
struct MonitorTimes {
    int firstShotMs = 50;     // from opening to the first poll
    int cyclePauseMs = 200;   // between the last answer of a cycle and the next cycle
    int restartMs = 10;       // from returning to the first tab to its first poll
    int stallMs = 2000;       // an answer awaited this long on an open link: the values are not live
};

// The Monitor's exchanges with the drive, apart from its widgets: the poll cycle, the
// pages' pending requests and the Read button's sequence. One request follows each
// answer; every answer is matched to the request it answers before anything is decoded.
// A write of the input word Pn-202 moves the motor: it goes beside the cycle, at once.
class MonitorRequestCycle : public QObject
{
    Q_OBJECT

public:
    explicit MonitorRequestCycle(const MonitorTimes &times = MonitorTimes(), QObject *parent = nullptr);

    // The window's events.
    void start();
    void packData(const QString &code);
    void pollTimerShot();
    void showTab(int index);
    void handleAnswer(const QByteArray &answer);
    // The link gave `frame` up: it and every request before it are lost, and the cycle
    // starts again from its first poll (a read sequence ends with what it has).
    void handleDropped(const QByteArray &frame);

    // The pages' requests: recorded, the latest arguments winning, sent between polls;
    // but the input word (DIForcing), which is handed over at once, beside the request in
    // flight, unless it starts motion while the capture fills the line.
    enum class WriteOutcome { Pending, Handed, Refused, DoesNotFit };
    WriteOutcome requestWrite(MonitorWrite kind, int first, int second = 0);
    void requestFaultReset();
    void requestReadSequence();

    // The input word last handed over and not void: what the forcing shows. Nothing before
    // the first, which counts as every input off.
    std::optional<quint16> inputWord() const { return lastInputWord; }
    // The link will never write a command of this window's (a start void, or a command
    // another window's replaced): every forced input is switched off.
    void inputCommandVoid();
    // The last input word handed over awaits its answer.
    bool inputWriteAwaited() const { return inputWrite.has_value(); }

    // Requests of the cycle awaited (input word writes beside it not counted).
    int outstandingCount() const { return outstanding.size(); }
    // Answers never received, counted when a later answer passes them or the link gives
    // one up.
    int lostAnswers() const { return lost; }
    // The stall time has passed on an open link without the answer the cycle awaits.
    bool waitingForDrive() const { return waiting; }

    QStringList pollList;
    int pollIndex = 0;
    QByteArray lastRegister;
    QTimer *pollTimer;
    bool faultTabActive = false;
    bool faultResetPending = false;
    bool readSequenceActive = false;
    int controlMethod = 0;
    QStringList readValues;
    int readIndex = 0;

signals:
    void frameReady(QByteArray frame);
    // A polled block (or the history read on the first tab) answered with these data bytes.
    void blockAnswered(quint16 firstRegister, QByteArray data);
    void readFinished(int controlMethod, QStringList values);
    // The values shown stop (true) or start again (false) being live.
    void waitingForDriveChanged(bool waiting);
    // The drive took the last input word handed over.
    void inputWordTaken(quint16 word);

private:
    enum class Role { Poll, History, FaultReset, Write, ReadStep };
    struct SentRequest {
        QByteArray frame;
        Role role;
        int readStep; // the step a read-sequence frame was sent for
    };

    void afterAnswer();
    void handInputWord(const QByteArray &frame, quint16 word);
    bool takeInputWordAnswer(const QByteArray &answer);
    void setWaiting(bool on);
    void sendNextPoll();
    void send(const QByteArray &frame, Role role, int readStep = -1);
    void handleReadStep(const SentRequest &request, const QByteArray &answer);
    void finishReadSequence();
    void checkStall();
    void restartCycle();

    MonitorTimes times;
    std::array<std::optional<QByteArray>, MonitorWriteKinds> pendingWrites;
    QList<SentRequest> outstanding;
    // The input word handed last, awaiting its answer; the link writes the ones before it
    // in order, or replaces them, and says when one of them is void.
    std::optional<QByteArray> inputWrite;
    std::optional<quint16> lastInputWord;
    int lost = 0;
    bool waiting = false;
    QTimer *stallTimer;
    QElapsedTimer awaitingClock;
};

#endif // MONITORREQUESTCYCLE_H
