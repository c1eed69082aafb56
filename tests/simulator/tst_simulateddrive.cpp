#include "frames.h"
#include "simulateddrive.h"

#include <QElapsedTimer>
#include <QtTest>

#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int Bound = 10000;
// Long beside any stall of the server thread, so that copies read apart by less than
// this were read while earlier replies were still pending.
constexpr int LateMs = 2000;
constexpr int Copies = 3;
constexpr quint16 MarkerAddress = 0x2010;
constexpr quint16 MarkerValue = 0x1234;
// A register the tests answer or fault, apart from the marker's.
constexpr quint16 OtherAddress = 0x2011;

const QByteArray Config = framed("01141000200700000000");
// Four 16-bit channels.
const QByteArray FourChannels = framed("01141000100110021003");
const QByteArray Stop = QByteArray::fromHex("01140000000000000000dec2");
const QByteArray Marker = readRequest(MarkerAddress, 1);
const QByteArray MarkerReply = framed("0103021234");

// The program's end of the drive's pty, read and written as raw bytes.
class DriveClient
{
public:
    explicit DriveClient(const QString &path)
        : fd(::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK))
    {
        termios raw{};
        if (fd >= 0 && ::tcgetattr(fd, &raw) == 0) {
            ::cfmakeraw(&raw);
            ::tcsetattr(fd, TCSANOW, &raw);
        }
    }
    ~DriveClient()
    {
        if (fd >= 0)
            ::close(fd);
    }
    DriveClient(const DriveClient &) = delete;
    DriveClient &operator=(const DriveClient &) = delete;

    bool isOpen() const { return fd >= 0; }

    void write(const QByteArray &bytes)
    {
        [[maybe_unused]] const ssize_t n = ::write(fd, bytes.constData(), static_cast<size_t>(bytes.size()));
    }

    // What came until `count` bytes have, or `boundMs` has passed.
    QByteArray read(int count, int boundMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (received.size() < count && !timer.hasExpired(boundMs))
            readSome(int(boundMs - timer.elapsed()));
        return take(count);
    }

    // Writes `frame` and then the marker request: the bytes the drive sent for `frame`,
    // known to be all of them once the marker's reply follows.
    QByteArray answerTo(const QByteArray &frame)
    {
        write(frame + Marker);
        QElapsedTimer timer;
        timer.start();
        while (!received.contains(MarkerReply) && !timer.hasExpired(Bound))
            readSome(int(Bound - timer.elapsed()));
        const int at = received.indexOf(MarkerReply);
        if (at < 0)
            return QByteArray("no marker reply");
        const QByteArray answer = received.left(at);
        received.remove(0, at + MarkerReply.size());
        return answer;
    }

    // One read of what has come within `waitMs`, with the steady-clock time it returned.
    QPair<qint64, QByteArray> readTimed(int waitMs)
    {
        pollfd in{fd, POLLIN, 0};
        if (::poll(&in, 1, std::max(0, waitMs)) <= 0)
            return {steadyNowUs(), {}};
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        return {steadyNowUs(), n > 0 ? QByteArray(buffer, static_cast<int>(n)) : QByteArray()};
    }

private:
    void readSome(int waitMs)
    {
        pollfd in{fd, POLLIN, 0};
        if (::poll(&in, 1, std::max(0, waitMs)) <= 0)
            return;
        char buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            received.append(buffer, static_cast<int>(n));
    }

    QByteArray take(int count)
    {
        const QByteArray bytes = received.left(count);
        received.remove(0, bytes.size());
        return bytes;
    }

    int fd = -1;
    QByteArray received;
};

// A stream on its own, keeping every frame it sends.
class StreamCatcher
{
public:
    void start()
    {
        stream.setEnabled(true);
        stream.configure(framed("01141000000000000000"));
    }

    QList<QByteArray> frames(int count)
    {
        start();
        QElapsedTimer timer;
        timer.start();
        while (sentCount() < count && !timer.hasExpired(Bound))
            QTest::qWait(5);
        stream.setEnabled(false);
        std::lock_guard<std::mutex> lock(mutex);
        return sent.mid(0, count);
    }

    int sentCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return sent.size();
    }

private:
    std::mutex mutex;
    QList<QByteArray> sent;

public:
    // Last, so that its thread ends before the list goes.
    SimulatedScopeStream stream{[this](const QByteArray &bytes, int) {
        std::lock_guard<std::mutex> lock(mutex);
        sent.append(bytes);
    }};
};

// Everything read from the drive's line.
class LineLog
{
public:
    explicit LineLog(DriveClient &client)
        : client(client)
    {
    }

    // Reads until `count` bytes have come, or `boundMs` has passed.
    bool readUntil(int count, int boundMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (bytes.size() < count && !timer.hasExpired(boundMs))
            readOnce(int(boundMs - timer.elapsed()));
        return bytes.size() >= count;
    }

    void readOnce(int waitMs)
    {
        const QPair<qint64, QByteArray> read = client.readTimed(waitMs);
        if (read.second.isEmpty())
            return;
        bytes.append(read.second);
    }

    // The length of the stream frame at `at`, 0 when no stream frame begins there.
    int frameLengthAt(int at) const
    {
        if (at + 4 > bytes.size() || bytes.at(at) != '\x01' || bytes.at(at + 1) != '\x14')
            return 0;
        return (quint8(bytes.at(at + 2)) << 8) | quint8(bytes.at(at + 3));
    }

    QByteArray bytes;

private:
    DriveClient &client;
};

// The drive's own writes of each stream frame it began, in order: the writes that carried
// its bytes, from the one that began it. Writes of anything else between frames are passed over.
QList<QList<DrivePort::Sent>> writesByFrame(const QList<DrivePort::Sent> &writes)
{
    QList<QList<DrivePort::Sent>> frames;
    int left = 0;
    for (const DrivePort::Sent &write : writes) {
        if (left > 0) {
            frames.last().append(write);
            left -= write.bytes.size();
        } else if (write.bytes.startsWith("\x01\x14") && write.bytes.size() >= 4) {
            frames.append({write});
            left = ((quint8(write.bytes.at(2)) << 8) | quint8(write.bytes.at(3))) - write.bytes.size();
        }
    }
    return frames;
}

// Microseconds that `characters` take on an 8N1 line at `baud`.
qint64 lineUs(int characters, int baud)
{
    return characters * 10LL * 1000000LL / baud;
}

} // namespace

class tst_SimulatedDrive : public QObject
{
    Q_OBJECT

private slots:
    void delayEachCopyAnswersEveryCopyOnItsOwnTime();
    void scopeConfigIsRefused_data();
    void scopeConfigIsRefused();
    void scopeConfigIsRefusedForATime();
    void streamHeadComesAlone();
    void streamFramesLoseBytesAndCrc_data();
    void streamFramesLoseBytesAndCrc();
    void silentDriveAnswersNothingForItsTime();
    void frameReadBeforeASilenceKeepsItsFault();
    void pausedStreamSendsNothingThenGoesOn();
    void frameReadDuringABurstIsServedBetweenBursts_data();
    void frameReadDuringABurstIsServedBetweenBursts();
    void burstKeepsItsOwnClock();
    void nothingOfALeftPortReachesTheNext_data();
    void nothingOfALeftPortReachesTheNext();
};

void tst_SimulatedDrive::delayEachCopyAnswersEveryCopyOnItsOwnTime()
{
    SimulatedDrive drive;
    drive.setRegister(MarkerAddress, MarkerValue);
    drive.setFault(SimulatedDrive::Fault::DelayEachCopy, SimulatedDrive::UntilCleared, LateMs);
    DriveClient client(drive.portName());
    QVERIFY(client.isOpen());

    for (int copy = 0; copy < Copies; ++copy) {
        client.write(Marker);
        QVERIFY(drive.waitForRequests(copy + 1, Bound));
    }
    const QList<qint64> readUs = drive.requestTimesUs();
    QCOMPARE(readUs.size(), Copies);
    QVERIFY2(readUs.last() - readUs.first() < LateMs * 1000LL, "the drive stopped reading while a reply was pending");

    for (int copy = 0; copy < Copies; ++copy) {
        QCOMPARE(client.read(MarkerReply.size(), Bound + LateMs), MarkerReply);
        QVERIFY2(steadyNowUs() >= readUs.at(copy) + LateMs * 1000LL, "a copy was answered early");
    }
}

void tst_SimulatedDrive::scopeConfigIsRefused_data()
{
    QTest::addColumn<int>("times");
    QTest::addColumn<int>("code");
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<QList<QByteArray>>("answers");
    QTest::addColumn<int>("taken");

    const QByteArray refused = framed("019404");
    QTest::newRow("refused twice, then taken")
        << 2 << 0x04 << QList<QByteArray>{Config, Config, Config} << QList<QByteArray>{refused, refused, {}} << 1;
    QTest::newRow("the stop frame still stops, unanswered")
        << 1 << 0x04 << QList<QByteArray>{Stop, Config, Config} << QList<QByteArray>{{}, refused, {}} << 2;
    QTest::newRow("refused until cleared") << int(SimulatedDrive::UntilCleared) << 0x04
                                           << QList<QByteArray>{Config, Config, Config}
                                           << QList<QByteArray>{refused, refused, refused} << 0;
    QTest::newRow("with the code given") << 1 << 0x06 << QList<QByteArray>{Config, Config}
                                         << QList<QByteArray>{framed("019406"), {}} << 1;
}

void tst_SimulatedDrive::scopeConfigIsRefused()
{
    QFETCH(int, times);
    QFETCH(int, code);
    QFETCH(QList<QByteArray>, frames);
    QFETCH(QList<QByteArray>, answers);
    QFETCH(int, taken);

    SimulatedDrive drive;
    drive.setRegister(MarkerAddress, MarkerValue);
    drive.refuseScopeConfig(static_cast<quint8>(code), times);
    DriveClient client(drive.portName());
    QVERIFY(client.isOpen());

    QList<QByteArray> seen;
    for (const QByteArray &frame : frames)
        seen.append(client.answerTo(frame));
    QCOMPARE(seen, answers);
    QCOMPARE(drive.scopeStream().configurationCount(), taken);
}

void tst_SimulatedDrive::scopeConfigIsRefusedForATime()
{
    constexpr int RefuseMs = 2000;
    SimulatedDrive drive;
    drive.setRegister(MarkerAddress, MarkerValue);
    DriveClient client(drive.portName());
    QVERIFY(client.isOpen());

    QElapsedTimer sinceRefused;
    sinceRefused.start();
    drive.refuseScopeConfigFor(0x04, RefuseMs);
    QCOMPARE(client.answerTo(Config), framed("019404"));
    QCOMPARE(drive.scopeStream().configurationCount(), 0);
    // Asked again until taken: each try that is refused leaves the count as it was.
    QByteArray answer = client.answerTo(Config);
    while (!answer.isEmpty() && !sinceRefused.hasExpired(RefuseMs + Bound)) {
        QTest::qWait(20);
        answer = client.answerTo(Config);
    }
    QCOMPARE(answer, QByteArray());
    QVERIFY(sinceRefused.elapsed() >= RefuseMs);
    QCOMPARE(drive.scopeStream().configurationCount(), 1);
}

void tst_SimulatedDrive::streamHeadComesAlone()
{
    SimulatedDrive drive;
    drive.setRegister(MarkerAddress, MarkerValue);
    DriveClient client(drive.portName());
    QVERIFY(client.isOpen());

    drive.pushStreamHead(4096);
    QCOMPARE(client.answerTo({}), QByteArray::fromHex("01141000"));
}

void tst_SimulatedDrive::streamFramesLoseBytesAndCrc_data()
{
    QTest::addColumn<int>("dropEvery");
    QTest::addColumn<int>("dropOffset");
    QTest::addColumn<bool>("withCrc");
    QTest::addColumn<QByteArray>("whole");

    // Three samples of 0x1234 on channel 1, the other three channels off.
    const QByteArray withCrc = framed("011400141003123412341234000000000000");
    const QByteArray withoutCrc = QByteArray::fromHex("011400121003123412341234000000000000");
    QTest::newRow("whole frames") << 0 << -1 << true << withCrc;
    QTest::newRow("without CRC") << 0 << -1 << false << withoutCrc;
    QTest::newRow("every third loses byte 6") << 3 << 6 << true << withCrc;
    QTest::newRow("every second loses a seeded byte") << 2 << -1 << true << withCrc;
    QTest::newRow("never a byte of the head") << 1 << 1 << false << withoutCrc;
}

void tst_SimulatedDrive::streamFramesLoseBytesAndCrc()
{
    QFETCH(int, dropEvery);
    QFETCH(int, dropOffset);
    QFETCH(bool, withCrc);
    QFETCH(QByteArray, whole);
    constexpr int Frames = 6;

    StreamCatcher catcher;
    SimulatedScopeStream::Waveform constant;
    constant.kind = SimulatedScopeStream::Waveform::Constant;
    constant.value = 0x1234;
    catcher.stream.setWaveform(0, constant);
    catcher.stream.setBurst(3, 1);
    catcher.stream.setFrameCrc(withCrc);
    catcher.stream.setDropByte(dropEvery, dropOffset);

    const QList<QByteArray> frames = catcher.frames(Frames);
    QCOMPARE(frames.size(), Frames);
    for (int n = 1; n <= Frames; ++n) {
        const QByteArray &frame = frames.at(n - 1);
        if (dropEvery == 0 || n % dropEvery != 0) {
            QCOMPARE(frame, whole);
            continue;
        }
        QCOMPARE(frame.size(), whole.size() - 1);
        QCOMPARE(frame.left(4), whole.left(4));
        if (dropOffset >= 4) {
            QCOMPARE(frame, QByteArray(whole).remove(dropOffset, 1));
            continue;
        }
        bool oneByteLess = false;
        for (int at = 4; at < whole.size() && !oneByteLess; ++at)
            oneByteLess = QByteArray(whole).remove(at, 1) == frame;
        QVERIFY(oneByteLess);
    }
}

void tst_SimulatedDrive::silentDriveAnswersNothingForItsTime()
{
    constexpr int SilentMs = 500;
    SimulatedDrive drive;
    drive.setRegister(MarkerAddress, MarkerValue);
    drive.setRegister(OtherAddress, 0x0042);
    DriveClient client(drive.portName());
    QVERIFY(client.isOpen());
    QCOMPARE(client.answerTo(readRequest(OtherAddress, 1)), framed("0103020042"));

    QElapsedTimer silence;
    silence.start();
    drive.fallSilentFor(SilentMs);
    client.write(readRequest(OtherAddress, 1));
    QTRY_COMPARE_WITH_TIMEOUT(drive.silencedRequests(), 1, Bound);
    // Once the time is over, the request made in it is still unanswered; the next ones are.
    QTRY_VERIFY_WITH_TIMEOUT(silence.elapsed() > SilentMs, Bound);
    QCOMPARE(client.answerTo({}), QByteArray());
    QCOMPARE(client.answerTo(readRequest(OtherAddress, 1)), framed("0103020042"));
    QCOMPARE(drive.silencedRequests(), 1);
}

// Whether the drive answers is settled as it reads a frame: a silence that begins, and a
// fault cleared, while it still takes the frame's own line time change nothing for it.
void tst_SimulatedDrive::frameReadBeforeASilenceKeepsItsFault()
{
    constexpr int SilentMs = 300;
    SimulatedDrive drive;
    // The request's own line time, 67 ms, outlasts the test's wake-up on its reading.
    drive.setWireRate(1200);
    drive.setRegister(MarkerAddress, MarkerValue);
    drive.setFaultFor(OtherAddress, SimulatedDrive::Fault::Silent, SimulatedDrive::UntilCleared);
    DriveClient client(drive.portName());
    QVERIFY(client.isOpen());
    client.write(readRequest(OtherAddress, 1));
    QVERIFY(drive.waitForRequests(1, Bound));

    QElapsedTimer silence;
    silence.start();
    drive.fallSilentFor(SilentMs);
    drive.clearFault();
    QTRY_VERIFY_WITH_TIMEOUT(silence.elapsed() > SilentMs, Bound);
    QCOMPARE(client.answerTo({}), QByteArray());
}

void tst_SimulatedDrive::pausedStreamSendsNothingThenGoesOn()
{
    constexpr int PauseMs = 1000;
    StreamCatcher catcher;
    catcher.stream.setBurst(3, 1);
    catcher.start();
    QTRY_VERIFY_WITH_TIMEOUT(catcher.sentCount() >= 3, Bound);
    QElapsedTimer paused;
    paused.start();
    catcher.stream.pauseFor(PauseMs);
    // A burst already on its way may still land.
    const int atPause = catcher.sentCount() + 1;
    QTest::qWait(PauseMs / 2);
    const int within = catcher.sentCount();
    if (paused.elapsed() < PauseMs)
        QVERIFY2(within <= atPause, qPrintable(QString::number(within - atPause)));
    QTRY_VERIFY_WITH_TIMEOUT(catcher.sentCount() > atPause + 3, Bound);
    QVERIFY(paused.elapsed() >= PauseMs);
    catcher.stream.setEnabled(false);
}

void tst_SimulatedDrive::frameReadDuringABurstIsServedBetweenBursts_data()
{
    QTest::addColumn<QList<QByteArray>>("writes");
    QTest::addColumn<QByteArray>("between");
    QTest::addColumn<bool>("streamGoesOn");

    // A request and the copy a master writes when no reply has come: both are read at once
    // and answered after the burst they came in, before the next one.
    QTest::newRow("a request and its copy") << QList<QByteArray>{Marker, Marker} << MarkerReply + MarkerReply << true;
    // The stop frame is answered by silence: the burst under way is the last. The marker,
    // written once that burst is over, is answered on a line that stays quiet.
    QTest::newRow("the stop frame") << QList<QByteArray>{Stop} << MarkerReply << false;
}

void tst_SimulatedDrive::frameReadDuringABurstIsServedBetweenBursts()
{
    QFETCH(QList<QByteArray>, writes);
    QFETCH(QByteArray, between);
    QFETCH(bool, streamGoesOn);
    constexpr int Baud = 9600;
    // What an adapter hands over at a time: what crosses the line in its 16 ms, at 9600.
    constexpr int SliceBytes = 15;
    // The drive's read of a frame, after the frame was written to it: far inside the 600 ms
    // that the burst under way still takes, which a reader waiting for it would add, and
    // far above a stall of the whole process in the moment between the write and the read.
    constexpr qint64 ReadWithinUs = 300000;
    // Between the writes, well inside one burst's 681 ms.
    constexpr qint64 WritesApartUs = 50000;

    SimulatedDrive drive;
    drive.setRegister(MarkerAddress, MarkerValue);
    drive.setWireRate(Baud);
    drive.scopeStream().setEnabled(true);
    DriveClient client(drive.portName());
    QVERIFY(client.isOpen());
    LineLog line(client);

    // Four 16-bit channels: bursts of 654 bytes, longer on the line than the 10 ms between them.
    client.write(FourChannels);
    QVERIFY(line.readUntil(4, Bound));
    const int first = line.frameLengthAt(0);
    QCOMPARE(first, 654);
    // Inside the second burst, so that the first has run back to back into it.
    QVERIFY(line.readUntil(first + 1, Bound));
    QCOMPARE(line.frameLengthAt(first), first);

    QList<qint64> writtenUs;
    for (const QByteArray &frame : writes) {
        while (!writtenUs.isEmpty() && steadyNowUs() < writtenUs.last() + WritesApartUs)
            line.readOnce(1);
        writtenUs.append(steadyNowUs());
        client.write(frame);
    }
    QVERIFY(drive.waitForRequests(1 + writes.size(), Bound));
    const QList<qint64> readUs = drive.requestTimesUs();
    for (int i = 0; i < writes.size(); ++i) {
        const qint64 late = readUs.at(1 + i) - writtenUs.at(i);
        QVERIFY2(late < ReadWithinUs, qPrintable(QStringLiteral("frame %1 read after %2 us").arg(i).arg(late)));
    }

    const int second = 2 * first;
    if (streamGoesOn) {
        // Each frame is answered after the burst the drive read it in, before the next: the
        // second burst for both, unless a stall of the whole process between the two writes
        // put the copy in a later one.
        const auto burstOf = [&](qint64 us) {
            const QList<QList<DrivePort::Sent>> frames = writesByFrame(drive.writes());
            return int(std::count_if(frames.begin(), frames.end(), [&](const QList<DrivePort::Sent> &f) { return f.first().us <= us; })) - 1;
        };
        int at = second;
        int answered = 0;
        for (int burst = 1; answered < writes.size() && burst < 1 + Bound / 681; ++burst) {
            QByteArray replies;
            for (int i = 0; i < writes.size(); ++i) {
                if (burstOf(readUs.at(1 + i)) == burst)
                    replies += between.mid(answered * MarkerReply.size(), MarkerReply.size());
            }
            answered += replies.size() / MarkerReply.size();
            QVERIFY(line.readUntil(at + replies.size() + 4, Bound));
            QCOMPARE(line.bytes.mid(at, replies.size()), replies);
            QCOMPARE(line.frameLengthAt(at + replies.size()), first);
            at += replies.size() + first;
            QVERIFY(line.readUntil(at, Bound));
        }
        QCOMPARE(answered, writes.size());
    } else {
        QVERIFY(line.readUntil(second, Bound));
        QTRY_VERIFY_WITH_TIMEOUT(!drive.scopeStream().isStreaming(), Bound);
        client.write(Marker);
        // A burst begun after the stop would come before the reply, or with it.
        QVERIFY(line.readUntil(second + between.size(), Bound));
        QCOMPARE(line.bytes.mid(second), between);
        // The stop was written once the first frame had been read whole, and the burst under
        // way when the drive handled it is the only one after it.
        QVERIFY(drive.streamFramesBeforeStop() >= 1);
        QCOMPARE(drive.streamFramesWritten(), 2);
    }
    // Whatever the drive read while a frame was going out was written inside the second
    // one or later, never before the stream began or inside the first, which was read whole.
    for (const SimulatedDrive::RequestInFrame &inFrame : drive.requestsBegunInStreamFrames()) {
        QVERIFY(writes.contains(inFrame.request));
        QVERIFY(inFrame.frame >= 2);
    }

    // The drive wrote the stream frames as an adapter hands them over: a slice at a time,
    // each no sooner than its last byte has crossed the line since its burst could begin
    // (the first once the configuration was read, the second once the first was written).
    const QList<QList<DrivePort::Sent>> frames = writesByFrame(drive.writes());
    QVERIFY(frames.size() >= 2);
    qint64 mayBeginUs = readUs.first();
    for (int frame = 0; frame < 2; ++frame) {
        int crossed = 0;
        for (const DrivePort::Sent &write : frames.at(frame)) {
            QVERIFY2(write.bytes.size() <= SliceBytes,
                     qPrintable(QStringLiteral("frame %1: a write of %2 bytes").arg(frame).arg(write.bytes.size())));
            crossed += write.bytes.size();
            // A microsecond for the rounding of the two times.
            QVERIFY2(write.us + 1 >= mayBeginUs + lineUs(crossed, Baud),
                     qPrintable(QStringLiteral("frame %1: %2 bytes written after %3 us").arg(frame).arg(crossed).arg(write.us - mayBeginUs)));
        }
        QCOMPARE(crossed, first);
        mayBeginUs = frames.at(frame).last().us;
    }
}

// A slice handed over late delays itself, not the frame's end: the frame ends its line time
// after its first byte, as on a UART, and not the held time later.
void tst_SimulatedDrive::burstKeepsItsOwnClock()
{
    constexpr int Baud = 9600;
    // Longer than any stall of the whole process, so that only a drive whose clock restarts
    // for each slice ends the frame as late as this.
    constexpr int HeldMs = 1500;
    constexpr int HeldSlice = 1;

    SimulatedDrive drive;
    drive.setWireRate(Baud);
    // Four 16-bit channels of 255 samples: a frame of 2054 bytes, 2.1 s on the line.
    drive.scopeStream().setBurst(255, 10);
    drive.scopeStream().setEnabled(true);
    drive.holdBackStreamSlice(HeldSlice, HeldMs);
    DriveClient client(drive.portName());
    QVERIFY(client.isOpen());
    LineLog line(client);

    client.write(FourChannels);
    QVERIFY(line.readUntil(4, Bound));
    const int length = line.frameLengthAt(0);
    QCOMPARE(length, 2054);
    QVERIFY(line.readUntil(length, Bound + HeldMs));
    QVERIFY(drive.waitForRequests(1, Bound));

    const QList<QList<DrivePort::Sent>> frames = writesByFrame(drive.writes());
    QVERIFY(!frames.isEmpty());
    const QList<DrivePort::Sent> &writes = frames.first();
    QVERIFY(writes.size() > HeldSlice + 1);
    int held = 0;
    for (int n = 0; n <= HeldSlice; ++n)
        held += writes.at(n).bytes.size();
    // The held slice came late by its time at least, from when the burst could begin ...
    const qint64 heldAfterUs = writes.at(HeldSlice).us - drive.requestTimesUs().first();
    QVERIFY2(heldAfterUs >= lineUs(held, Baud) + HeldMs * 1000LL - 1,
             qPrintable(QStringLiteral("the held slice was written after %1 us").arg(heldAfterUs)));
    // ... and the frame still ended its line time after its first slice, not that much later.
    const qint64 spanUs = writes.last().us - writes.first().us;
    const qint64 lineAfterFirstUs = lineUs(length - writes.first().bytes.size(), Baud);
    QVERIFY2(spanUs < lineAfterFirstUs + HeldMs * 1000LL,
             qPrintable(QStringLiteral("the frame took %1 us after its first slice, its line %2 us").arg(spanUs).arg(lineAfterFirstUs)));
}

void tst_SimulatedDrive::nothingOfALeftPortReachesTheNext_data()
{
    QTest::addColumn<QString>("what");

    // 100 registers at 1200 baud: a reply of 205 bytes, 1.7 s on the line.
    QTest::newRow("a long paced reply") << "reply";
    // Its first half is read before the drive goes, its second due 800 ms later.
    QTest::newRow("a split reply with a long gap") << "split";
    // A 654-byte burst at 9600, 681 ms on the line.
    QTest::newRow("a burst under way") << "burst";
}

// A drive that goes drops what it owed the program and what it was writing: the program's
// next connection begins with nothing of the last one.
void tst_SimulatedDrive::nothingOfALeftPortReachesTheNext()
{
    QFETCH(QString, what);
    constexpr int SplitGapMs = 800;

    SimulatedDrive drive;
    drive.setRegister(MarkerAddress, MarkerValue);
    {
        DriveClient client(drive.portName());
        QVERIFY(client.isOpen());
        if (what == "reply") {
            drive.setWireRate(1200);
            client.write(readRequest(0x2000, 100));
            QVERIFY(drive.waitForRequests(1, Bound));
        } else if (what == "split") {
            drive.setFault(SimulatedDrive::Fault::SplitReply, 1, SplitGapMs);
            client.write(Marker);
            QCOMPARE(client.read(MarkerReply.size() / 2, Bound), MarkerReply.left(MarkerReply.size() / 2));
        } else {
            drive.setWireRate(9600);
            drive.scopeStream().setEnabled(true);
            client.write(FourChannels);
            QCOMPARE(client.read(4, Bound), QByteArray::fromHex("0114028e"));
        }
        drive.vanish();
        QVERIFY(!drive.isOpen());
        // A stream the drive would still send is not the last connection's.
        drive.scopeStream().setEnabled(false);
    }
    drive.reappear();
    DriveClient client(drive.portName());
    QVERIFY(client.isOpen());
    // Whatever the drive still had of the last connection would come before this reply.
    QCOMPARE(client.answerTo({}), QByteArray());
}

QTEST_GUILESS_MAIN(tst_SimulatedDrive)
#include "tst_simulateddrive.moc"
