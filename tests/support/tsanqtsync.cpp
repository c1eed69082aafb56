// Linked into the tests of the ThreadSanitizer tree only. Debian's Qt is not built with
// ThreadSanitizer, so the order that QMutex, QWaitCondition, a QThread's end and a byte
// array's reference count give is invisible to it and every access they order would look
// like a race. The program's calls of them land here (the executable's definitions go
// first); each forwards to Qt's own and tells ThreadSanitizer what it ordered. Qt's calls
// inside its own libraries stay as they are.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QMutex>
#include <QThread>
#include <QVariant>
#include <QWaitCondition>

#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>

#include <cstdio>
#include <cstdlib>

namespace {

template<typename Function>
Function qtOwn(const char *symbol)
{
    void *found = ::dlsym(RTLD_NEXT, symbol);
    if (!found) {
        std::fprintf(stderr, "tsanqtsync: %s not found in Qt\n", symbol);
        std::abort();
    }
    return reinterpret_cast<Function>(found);
}

} // namespace

void QMutex::lock() QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto own = qtOwn<void (*)(QMutex *)>("_ZN6QMutex4lockEv");
    own(this);
    __tsan_acquire(this);
}

bool QMutex::tryLock(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    static const auto own = qtOwn<bool (*)(QMutex *, int)>("_ZN6QMutex7tryLockEi");
    const bool locked = own(this, timeout);
    if (locked)
        __tsan_acquire(this);
    return locked;
}

void QMutex::unlock() noexcept
{
    static const auto own = qtOwn<void (*)(QMutex *)>("_ZN6QMutex6unlockEv");
    __tsan_release(this);
    own(this);
}

// A wait unlocks the mutex and locks it again before it returns.
bool QWaitCondition::wait(QMutex *lockedMutex, QDeadlineTimer deadline)
{
    static const auto own = qtOwn<bool (*)(QWaitCondition *, QMutex *, QDeadlineTimer)>(
        "_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    __tsan_release(lockedMutex);
    const bool woken = own(this, lockedMutex, deadline);
    __tsan_acquire(lockedMutex);
    return woken;
}

bool QWaitCondition::wait(QMutex *lockedMutex, unsigned long time)
{
    static const auto own = qtOwn<bool (*)(QWaitCondition *, QMutex *, unsigned long)>(
        "_ZN14QWaitCondition4waitEP6QMutexm");
    __tsan_release(lockedMutex);
    const bool woken = own(this, lockedMutex, time);
    __tsan_acquire(lockedMutex);
    return woken;
}

// A thread's end is known to the one that sees it finished: its last signal, sent in the
// thread after run() returned, releases what the thread did to those that wait for it.
void QThread::start(Priority priority)
{
    static const auto own = qtOwn<void (*)(QThread *, Priority)>("_ZN7QThread5startENS_8PriorityE");
    static const char *const Announced = "tsanqtsyncFinish";
    if (!property(Announced).isValid()) {
        setProperty(Announced, true);
        connect(this, &QThread::finished, this, [this] { __tsan_release(this); }, Qt::DirectConnection);
    }
    own(this, priority);
}

bool QThread::wait(QDeadlineTimer deadline)
{
    static const auto own = qtOwn<bool (*)(QThread *, QDeadlineTimer)>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool ended = own(this, deadline);
    if (ended)
        __tsan_acquire(this);
    return ended;
}

bool QThread::wait(unsigned long time)
{
    static const auto own = qtOwn<bool (*)(QThread *, unsigned long)>("_ZN7QThread4waitEm");
    const bool ended = own(this, time);
    if (ended)
        __tsan_acquire(this);
    return ended;
}

bool QThread::isRunning() const
{
    static const auto own = qtOwn<bool (*)(const QThread *)>("_ZNK7QThread9isRunningEv");
    const bool running = own(this);
    if (!running)
        __tsan_acquire(const_cast<QThread *>(this));
    return running;
}

bool QThread::isFinished() const
{
    static const auto own = qtOwn<bool (*)(const QThread *)>("_ZNK7QThread10isFinishedEv");
    const bool finished = own(this);
    if (finished)
        __tsan_acquire(const_cast<QThread *>(this));
    return finished;
}

// A thread whose finished() is connected to its deleteLater() is deleted while, or just
// after, it takes its last steps in Qt: Qt's destructor waits for them, unseen. Waiting
// here first shows the sanitizer that order.
void QObject::deleteLater()
{
    static const auto own = qtOwn<void (*)(QObject *)>("_ZN7QObject11deleteLaterEv");
    static const auto ownIsFinished = qtOwn<bool (*)(const QThread *)>("_ZNK7QThread10isFinishedEv");
    constexpr int LastStepsBoundMs = 60000;
    auto *thread = qobject_cast<QThread *>(this);
    if (thread && thread != QThread::currentThread() && ownIsFinished(thread))
        thread->wait(QDeadlineTimer(LastStepsBoundMs));
    own(this);
}

// A byte array shared between threads is freed by whichever drops the last reference. Qt's
// own assignment and clear() drop the old one inside Qt, where the atomic count's release
// is unseen; the other thread's final drop (inline, seen) would then be reported against
// what this one read while it still held the array.
QByteArray &QByteArray::operator=(const QByteArray &other) noexcept
{
    static const auto own = qtOwn<QByteArray &(*)(QByteArray *, const QByteArray &)>("_ZN10QByteArrayaSERKS_");
    __tsan_release(d);
    return own(this, other);
}

void QByteArray::clear()
{
    static const auto own = qtOwn<void (*)(QByteArray *)>("_ZN10QByteArray5clearEv");
    __tsan_release(d);
    own(this);
}
