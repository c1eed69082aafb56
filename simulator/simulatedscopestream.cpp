/*
 * Generates a simulated drive's scope stream: a worker thread samples waveforms, packs the values
 * into frames and hands each one to the send callback. setEnabled(true) starts the thread, but
 * bursts flow only after a later configure() turns a channel on. One mutex guards the settings and
 * counters shared with callers, and it is released while the line or send callback runs. Changed
 * settings therefore show from the next burst built, not in one already being sent.
 */
#include "simulatedscopestream.h"

#include "drivecrc.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {
constexpr int ConfigFrameBytes = 12;
constexpr int FrameHeadBytes = 4;
constexpr quint8 Wide = 0x20;
constexpr quint32 DropSeed = 20260114;
} // namespace

// Depends only on the sample's position, never on the clock, so a pause leaves no jump in the
// curve. A ramp with value 10 and perSample 2 gives 16 at index 3.
double SimulatedScopeStream::Waveform::at(double ms, qint64 index) const
{
    switch (kind) {
    case Constant:
        return value;
    case Ramp:
        return value + perSample * double(index);
    case Sine:
        return value + amplitude * std::sin(2 * M_PI * ms / periodMs);
    case Step:
        return ms < stepAtMs ? value : stepValue;
    }
    return value;
}

SimulatedScopeStream::SimulatedScopeStream(Sender sender, LineHold hold)
    : send(std::move(sender))
    , holdLine(std::move(hold))
{
}

// The flag is set under the lock so that the worker cannot miss it between its check and its wait.
// The join also waits for a send in progress.
SimulatedScopeStream::~SimulatedScopeStream()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    if (worker.joinable())
        worker.join();
}

void SimulatedScopeStream::configure(const QByteArray &frame)
{
    // The channel bytes end at index 9, so ten bytes are enough; the last two of the twelve are
    // not read here.
    if (frame.size() < ConfigFrameBytes - 2)
        return;
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++configurations;
        bool anyOn = false;
        for (int c = 0; c < 4; ++c) {
            channels[c].type = static_cast<quint8>(frame.at(2 + 2 * c));
            channels[c].index = static_cast<quint8>(frame.at(3 + 2 * c));
            anyOn = anyOn || channels[c].type != 0;
        }
        // A change of channels during a stream keeps the sample count running; only a start from
        // standstill goes back to 0.
        if (anyOn && !streaming)
            sampleIndex = 0;
        streaming = anyOn && enabled;
    }
    changed.notify_all();
}

void SimulatedScopeStream::setEnabled(bool on)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        enabled = on;
        // Switching on again does not resume the stream; that takes a new configuration frame.
        if (!on)
            streaming = false;
        else if (!worker.joinable())
            worker = std::thread([this] { loop(); });
    }
    changed.notify_all();
}

void SimulatedScopeStream::pauseFor(int ms)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Replaces any earlier pause, so a shorter call can also end one sooner.
        pausedUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    }
    changed.notify_all();
}

void SimulatedScopeStream::setWaveform(int quantityIndex, const Waveform &waveform)
{
    std::lock_guard<std::mutex> lock(mutex);
    waveforms.insert(quantityIndex, waveform);
}

void SimulatedScopeStream::setBurst(int samplesPerChannel, int everyMs)
{
    std::lock_guard<std::mutex> lock(mutex);
    // The sample count has a single byte in the frame, hence the limit of 255.
    burstSamples = std::max(1, std::min(255, samplesPerChannel));
    burstEveryMs = std::max(1, everyMs);
}

void SimulatedScopeStream::setCutBursts(bool cut)
{
    std::lock_guard<std::mutex> lock(mutex);
    cutBursts = cut;
}

void SimulatedScopeStream::setDropByte(int everyNth, int offset)
{
    std::lock_guard<std::mutex> lock(mutex);
    dropEvery = std::max(0, everyNth);
    // Negative means a pseudo-random place for each drop. Other offsets start behind the head, so
    // the length field stays intact.
    dropOffset = offset < 0 ? -1 : std::max(FrameHeadBytes, offset);
    framesSinceDropSet = 0;
    // The same offsets after every call, so that a failing run can be repeated.
    dropOffsets.seed(DropSeed);
}

void SimulatedScopeStream::setFrameCrc(bool on)
{
    std::lock_guard<std::mutex> lock(mutex);
    frameCrc = on;
}

bool SimulatedScopeStream::isStreaming() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return streaming;
}

int SimulatedScopeStream::configurationCount() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return configurations;
}

qint64 SimulatedScopeStream::samplesSent() const
{
    std::lock_guard<std::mutex> lock(mutex);
    // Counts per channel, and includes a burst as soon as it is built, before it is sent.
    return sampleIndex;
}

QByteArray SimulatedScopeStream::frame(const std::array<QByteArray, 4> &types, const std::array<QByteArray, 4> &samples,
                                       bool withCrc)
{
    QByteArray body;
    for (int c = 0; c < 4; ++c) {
        const int width = (types[c].isEmpty() ? 0 : static_cast<quint8>(types[c].at(0))) == Wide ? 4 : 2;
        body.append(types[c].isEmpty() ? '\0' : types[c].at(0));
        body.append(static_cast<char>(samples[c].size() / width));
        body.append(samples[c]);
    }
    // The length covers head and CRC too: one channel with two narrow samples and three empty ones
    // make 4 + 8 + 4 = 16, or 18 with CRC.
    const int length = FrameHeadBytes + body.size() + (withCrc ? 2 : 0);
    QByteArray whole;
    whole.append('\x01');
    whole.append('\x14');
    whole.append(static_cast<char>(length >> 8));
    whole.append(static_cast<char>(length & 0xFF));
    whole.append(body);
    return withCrc ? withDriveCrc(whole) : whole;
}

// Called with the lock held.
QByteArray SimulatedScopeStream::nextBurst()
{
    std::array<QByteArray, 4> types;
    std::array<QByteArray, 4> samples;
    for (int c = 0; c < 4; ++c) {
        types[c] = QByteArray(1, static_cast<char>(channels[c].type));
        if (channels[c].type == 0)
            continue;
        const bool wide = channels[c].type == Wide;
        // Looked up by the index from the configuration frame, not by channel position, so two
        // channels with the same index carry the same curve.
        const Waveform waveform = waveforms.value(channels[c].index, Waveform());
        for (int n = 0; n < burstSamples; ++n) {
            const qint64 index = sampleIndex + n;
            const qint64 raw = std::llround(waveform.at(double(index) * 1000.0 / SamplesPerSecond, index));
            if (wide) {
                const quint32 bits = static_cast<quint32>(raw);
                samples[c].append(static_cast<char>(bits >> 24));
                samples[c].append(static_cast<char>(bits >> 16));
            }
            // A narrow channel keeps only the low 16 bits: 70000 goes out as 11 70, while a wide
            // one sends 00 01 11 70. Negative values come out in two's complement.
            const quint16 low = static_cast<quint16>(raw);
            samples[c].append(static_cast<char>(low >> 8));
            samples[c].append(static_cast<char>(low & 0xFF));
        }
    }
    sampleIndex += burstSamples;
    QByteArray burst = frame(types, samples, frameCrc);
    dropByteFrom(burst);
    return burst;
}

// Called with the lock held.
void SimulatedScopeStream::dropByteFrom(QByteArray &burst)
{
    // With dropEvery 3, frames 3, 6, 9 and so on lose a byte. The count advances only while
    // dropping is on.
    if (dropEvery <= 0 || ++framesSinceDropSet % dropEvery != 0 || burst.size() <= FrameHeadBytes)
        return;
    const int inside = burst.size() - FrameHeadBytes;
    const int at = dropOffset < 0 ? FrameHeadBytes + int(dropOffsets() % quint32(inside))
                                  : std::min(dropOffset, burst.size() - 1);
    // The head was written before this, so it still announces one byte more than is sent.
    burst.remove(at, 1);
}

void SimulatedScopeStream::loop()
{
    std::unique_lock<std::mutex> lock(mutex);
    auto next = std::chrono::steady_clock::now();
    while (!stopping) {
        if (!streaming) {
            changed.wait(lock);
            // Restarts the schedule, so that the first burst after idling goes out at once.
            next = std::chrono::steady_clock::now();
            continue;
        }
        if (std::chrono::steady_clock::now() < pausedUntil) {
            changed.wait_until(lock, pausedUntil, [this] { return stopping; });
            next = std::chrono::steady_clock::now();
            continue;
        }
        if (holdLine) {
            // Taking the line may block, so the mutex is given up first; configure() and
            // pauseFor() can then still get through, which is why the state is checked again
            // afterwards.
            lock.unlock();
            holdLine(true);
            lock.lock();
            // Stopped or paused while the line was busy: the burst is not made.
            if (stopping || !streaming || std::chrono::steady_clock::now() < pausedUntil) {
                lock.unlock();
                holdLine(false);
                lock.lock();
                continue;
            }
        }
        const QByteArray burst = nextBurst();
        next += std::chrono::milliseconds(burstEveryMs);
        // The cut falls between 1 and size - 1, so neither part is empty; 0 means one piece.
        const int cutAt = cutBursts ? 1 + int(cutOffsets() % quint32(burst.size() - 1)) : 0;
        lock.unlock();
        send(burst, cutAt);
        if (holdLine)
            holdLine(false);
        lock.lock();
        // Late bursts are not caught up with a flood; the stream just goes on from now.
        const auto now = std::chrono::steady_clock::now();
        if (next < now)
            next = now;
        // Only stopping ends this wait early; a stop of the stream or a new pause is noticed when
        // the interval is over.
        changed.wait_until(lock, next, [this] { return stopping; });
    }
}
