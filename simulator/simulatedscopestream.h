#ifndef SIMULATEDSCOPESTREAM_H
#define SIMULATEDSCOPESTREAM_H

#include <QByteArray>
#include <QHash>

#include <array>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

// The drive's function-0x14 stream: a configuration frame turns channels on (each a
// quantity, by its index, 16 or 32 bits a sample) and the drive streams them at 8000
// samples a second each, in whole frames sent in small bursts, until all are turned off.
// On a slow line a burst outlasts the time between bursts, and they follow one another.
class SimulatedScopeStream
{
public:
    static constexpr int SamplesPerSecond = 8000;

    // Raw sample values over time since the stream started; time in ms.
    struct Waveform
    {
        enum Kind { Constant, Ramp, Sine, Step };
        Kind kind = Sine;
        double value = 0;        // the constant, the ramp's start, the sine's offset, the step's level before
        double amplitude = 1000; // sine
        double periodMs = 1000;  // sine
        double perSample = 1;    // ramp: rise per sample
        double stepAtMs = 0;     // step
        double stepValue = 0;    // step: level from stepAtMs on
        double at(double ms, qint64 sampleIndex) const;
    };

    // Sends a burst whole, or with `cutAt` > 0 in two writes cut there (a paced line
    // hands it over in slices of its own instead).
    using Sender = std::function<void(const QByteArray &bytes, int cutAt)>;
    // Takes the line (true), waiting as long as it is busy, or gives it back (false). A
    // burst is made only once the line is taken, so that a stop read while the line was
    // busy ends the stream before another burst begins.
    using LineHold = std::function<void(bool take)>;

    explicit SimulatedScopeStream(Sender sender, LineHold hold = {});
    ~SimulatedScopeStream();
    SimulatedScopeStream(const SimulatedScopeStream &) = delete;
    SimulatedScopeStream &operator=(const SimulatedScopeStream &) = delete;

    // A whole 12-byte configuration frame; all channels off stops the stream. A repeated
    // configuration goes on where the stream is.
    void configure(const QByteArray &frame);
    // Off by default, so that tests of the link alone see only the frames they script;
    // while off, configuration frames are counted and nothing is streamed.
    void setEnabled(bool on);

    // The waveform of a quantity index (others: a sine of 1000 and 1 s).
    void setWaveform(int quantityIndex, const Waveform &waveform);
    // Samples per channel in a burst, and the time between bursts.
    void setBurst(int samplesPerChannel, int everyMs);
    // Cuts every burst in two writes at an offset drawn from a fixed seed, as a USB
    // adapter's packets or a slow wire cut what the program reads.
    void setCutBursts(bool cut);
    // Cuts one byte out of every `everyNth` frame sent from now on (0: none), as a byte lost
    // on the wire: at `offset` from the frame's start, past the 4-byte head, or where a fixed
    // seed says when negative. The frame keeps the length field and CRC of the whole one.
    void setDropByte(int everyNth, int offset = -1);
    // Frames with the trailing CRC (the default) or without it; the length field counts
    // what is sent.
    void setFrameCrc(bool on);

    // Sends nothing for `ms` from now; the stream then goes on where it stood.
    void pauseFor(int ms);

    bool isStreaming() const;
    int configurationCount() const;
    // Samples streamed per channel since the stream started.
    qint64 samplesSent() const;

    // One stream frame: 01 14, length, four channel blocks, checksum (unless !withCrc).
    static QByteArray frame(const std::array<QByteArray, 4> &types, const std::array<QByteArray, 4> &samples,
                            bool withCrc = true);

private:
    struct Channel
    {
        quint8 type = 0;
        quint8 index = 0;
    };
    void loop();
    QByteArray nextBurst();
    void dropByteFrom(QByteArray &burst);

    Sender send;
    LineHold holdLine;
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::array<Channel, 4> channels;
    QHash<int, Waveform> waveforms;
    bool enabled = false;
    bool streaming = false;
    bool stopping = false;
    std::chrono::steady_clock::time_point pausedUntil;
    int configurations = 0;
    qint64 sampleIndex = 0;
    int burstSamples = 80;
    int burstEveryMs = 10;
    bool cutBursts = false;
    std::mt19937 cutOffsets{20261215};
    bool frameCrc = true;
    int dropEvery = 0;
    int dropOffset = -1;
    int framesSinceDropSet = 0;
    std::mt19937 dropOffsets;
    // Started when the stream is first enabled: most drives never stream.
    std::thread worker;
};

#endif // SIMULATEDSCOPESTREAM_H
