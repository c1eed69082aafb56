#ifndef REPEATINGSENDER_H
#define REPEATINGSENDER_H

#include <QByteArray>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Sends a chunk again and again from a thread of its own: a device that never stops
// sending. The thread starts with the first chunk, as most drives never flood.
class RepeatingSender
{
public:
    using Sender = std::function<void(const QByteArray &bytes)>;

    explicit RepeatingSender(Sender sender);
    ~RepeatingSender();
    RepeatingSender(const RepeatingSender &) = delete;
    RepeatingSender &operator=(const RepeatingSender &) = delete;

    // Sends `chunk` every `everyMs` from now on; an empty chunk pauses.
    void repeat(const QByteArray &chunk, int everyMs);
    // Ends the thread for good.
    void stop();

private:
    void loop();

    Sender send;
    std::mutex mutex;
    std::condition_variable changed;
    QByteArray chunk;
    int everyMs = 0;
    bool stopping = false;
    std::thread worker;
};

#endif // REPEATINGSENDER_H
