#ifndef LINKTIMES_H
#define LINKTIMES_H

// The rate the port dialog passes for its "USB" entry.
constexpr int UsbBaudRate = 100;

// Every time and count the drive link works by, with the values the program runs with.
// Tests shorten them so they can wait on events instead of sleeping for seconds.
struct LinkTimes
{
    // The link thread's waits for a reply, one a pass. Over "USB" a pass lasts about a
    // desktop timer tick, so that 20 passes are some 0.3 s of silence, not 20 ms: a drive
    // or a USB adapter that holds a reply for a few milliseconds must not lose the link.
    int firstWaitMs = 50;  // after writing the probe or a frame newly taken from the queue
    int usbWaitMs = 16;    // every other pass over "USB"
    int rs485WaitMs = 50;  // every other pass on RS-485
    int scopeWaitMs = 16;  // after writing a scope frame
    int idleWaitMs = 1;    // nothing in flight, where a hand-off cannot end the wait
    // The quiet after the probe's answer, a first wait long: a drive that repeats its
    // replies shows it before any window's request goes out.
    int probeQuietMs = 50;
    // The quiet a run waits for before its probe, a first wait long: replies to the last
    // run's frames and a stream left running show before anything is written.
    int settleQuietMs = 50;

    int portSettleMs = 20; // after opening the port, before the first write

    // Empty waits that end a run: while probing, and while connected with a request in
    // flight or the scope streaming.
    int probeTries = 3;
    int lostAfterTimeouts = 20;
    // A copy whose reply went unanswered past its request's give-up wait is still counted
    // by its reply's shape until this long passes with no reply of that shape: a drive
    // releasing a backlog answers it late, and a request of that shape waits meanwhile.
    int letGoWaitMs = 1000;

    // Draining stale input before a write while a failure stands: a read ends when the
    // port stays silent this long, the whole drain after drainBoundMs whatever comes.
    int drainWaitMs = 5;
    int drainBoundMs = 300;

    // Silence that ends a split reply being joined. USB adapters commonly hold a partial
    // packet for 16 ms, far longer than the wire's 3.5 characters.
    int joinGapMs = 20;
    // Silence inside a stream frame whose head came where a frame may begin: a drive or an
    // adapter under load hands a frame over in slices up to about a tenth of a second apart,
    // and the frame is kept, and counts as on the line, while none is longer than this.
    int streamFrameGapMs = 250;

    // The scope stop frame: writes, and how long each may take to leave.
    int stopFrameWrites = 10;
    int stopFrameWriteWaitMs = 10;

    // A stream nobody asked for is told to stop at most this often.
    int strayStopEveryMs = 100;
    // The shortest quiet after an answer once the drive was seen repeating a reply.
    int repeatQuietMinMs = 5;

    // The bound of a command that moves the motor, past the end of the drive's frame on the
    // line (and, where the capture must end first, the frame after it): a start not through
    // by then is void, a stop not written by then is reported late.
    int motionMarginMs = 400;

    int watchIntervalMs = 1000; // the supervision's look at the port list
    int noticeMs = 2000;        // the connection-failure notice closes itself after this
};

#endif // LINKTIMES_H
