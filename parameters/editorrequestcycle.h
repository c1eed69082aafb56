#ifndef EDITORREQUESTCYCLE_H
#define EDITORREQUESTCYCLE_H

#include "parametercodes.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

// The Parameter Editor's exchanges with the drive, without a widget: one request in
// flight at a time, its reply decoded by what was asked, the answer timer, and the four
// runs (page read and write, batch read and write) that work through a queue. It says
// what to send and what came back by its signals; the editor sends, shows and tells.
// The answer timer does not run while the link holds the request because the capture
// fills the line: the request waits for room, is told waiting, and has its whole time
// once the line is free. Only the link gives a held request up (requestDropped).
class EditorRequestCycle : public QObject
{
    Q_OBJECT

public:
    // What the request in flight is; its reply is decoded by it.
    enum RequestState { Idle = 0, SingleRead = 2, PageRead = 3, RunWrite = 4, SingleWrite = 5, ReadBack = 8, BatchRead = 9 };
    // Which message a missing answer gives in the state the cycle is in.
    enum class TimeoutMessage { None, Request, Write };

    // What is in flight, and the runs' queues and counts.
    struct State
    {
        int requestState = Idle;
        QByteArray lastRegister;
        QStringList readQueue;
        QList<QStringList> paramWriteQueue;
        int pageReadTotal = 0;
        int batchReadTotal = 0;
        int writeTotal = 0;
        bool batchWriteRun = false;
        int progressCount = 0;
        int matchCount = 0;
    };

    // The answer timer's interval is fixed by the drive's protocol; tests shorten it.
    struct Timing
    {
        int answerTimeoutMs = 1000;
        // How often a request awaited looks whether the capture holds it.
        int lineLookMs = 100;
    };

    // `answerTimer` is started for every request and stopped by its reply; the editor
    // connects its timeout. `doubleWordCodes` gives each code its register count.
    EditorRequestCycle(QTimer &answerTimer, const QStringList &doubleWordCodes, QObject *parent = nullptr);

    void setTiming(const Timing &timing) { times = timing; }
    // The cycle's own state, to look at (and for tests, to set) from outside.
    const State &currentState() const { return state; }
    State &currentState() { return state; }

    // Single read and write.
    void readParameter(const QString &code);
    void writeParameter(const ParameterValueList &list, bool toRam);
    // The function-0x10 frame of the list's value to its working (toRam) or stored register.
    void sendWriteFrame(const ParameterValueList &list, bool toRam);

    // Page and batch reads: the codes in order.
    void startPageRead(const QStringList &codes);
    void startBatchRead(const QStringList &codes);
    void readNextParameter();
    void readNextCsvParameter();

    // Page and batch writes: begin, queue the candidate rows, start. A row the catalogue
    // does not know as writable, or a value that must not be written, is named at the end
    // instead of being sent.
    void beginWriteRun(bool batch);
    void queueWrite(const ParameterValueList &list, bool knownWritable = true);
    void startWriteRun();
    void writeNextParameter();
    // The read-back of the write run's head from its working register.
    void readBack();

    // A reply of the link for the editor. Only one that has the shape of an answer to the
    // request in flight is taken; anything else leaves the answer timer running.
    void takeReply(const QByteArray &reply);
    void handleReadCurrentParameter(const QByteArray &reply);
    void handleReadPageAnswer(const QByteArray &reply);
    void handleReadCsvAnswer(const QByteArray &reply);
    void handleWriteAnswer(const QByteArray &reply);
    void handleWriteVerifyAnswer(const QByteArray &reply);

    // The answer timer ran out: the run stops where it is, and the request awaited is given up.
    TimeoutMessage timeOut();
    // True while `frame` is the request whose answer the timer waits for, also while the
    // link holds it.
    bool awaits(const QByteArray &frame) const;
    // True from when the request awaited is seen held by the capture until it ends.
    bool requestWaiting() const { return waitTold; }

    // A value a run may write: a number text of its kind (anything else would encode as
    // 0), inside its row's Min and Max, and small enough for its registers.
    bool isWritableValue(const ParameterValueList &list) const;
    int registerCountOf(const QString &code) const;

signals:
    // A request to hand to the link under the editor's name.
    void requestReady(const QByteArray &frame);
    // The request awaited when the timer ran out: the link is not to write it any more.
    void requestGivenUp(const QByteArray &frame);
    // A parameter's reply data (hex text) for a group table row; `pageRead` while the
    // page read runs, so that the group shown follows it.
    void parameterRead(int group, int number, const QString &dataHex, bool pageRead);
    // A batch read's reply data for a batch table row.
    void batchParameterRead(int row, const QString &dataHex);
    // The drive answered a single read or write with an exception.
    void readRefused(const QString &code, int exceptionCode);
    void writeRefused(const QString &code, int exceptionCode);
    // Progress of a run: shown with the total (if not shown yet), then each request.
    void readProgressStarted(int total);
    void writeProgressStarted(int total);
    void progressAdvanced(int count);
    // A read run ended, with the codes the drive refused.
    void readRunFinished(const QStringList &notRead);
    // A write run is over (`pageWrite` tells which), then it ends with the codes not written.
    void writeRunClosing(bool pageWrite, int total);
    void writeRunFinished(const QStringList &notWritten);
    // requestWaiting() changed.
    void requestWaitingChanged(bool waiting);

private:
    void send(const QByteArray &frame, const QString &code);
    void startAnswerTimer();
    // The request awaited has been answered, timed out or given up.
    void stopAnswerTimer();
    void lookAtLine();
    void setWaiting(bool waiting);
    void sendRead(const QString &code);
    int pendingRegister() const;
    void startReadRun(const QStringList &codes, RequestState run, int &total);
    void readNextOf(int total);
    void skipReadHead();
    void failWriteHead();

    State state;
    QTimer &timer;
    const QStringList &doubleWordCodes;
    Timing times;
    QByteArray pendingRequest;
    QString pendingCode;
    int refusedReadBacks = 0;
    QStringList runProblems;
    QTimer lineLook;
    // The capture held the request awaited at the last look; its answer timer is stopped.
    bool lineHeld = false;
    bool waitTold = false;
};

#endif // EDITORREQUESTCYCLE_H
