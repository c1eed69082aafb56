#ifndef OWEDREPLIES_H
#define OWEDREPLIES_H

#include <QByteArray>
#include <QList>

#include <chrono>
#include <optional>

// Every copy of a request the link has written, until its reply is accounted for: the
// drive answers each frame it hears, so a request written k times may bring k replies.
// A copy is forgotten when its reply comes (replies settle the oldest copies first), when
// the drive has answered a frame written after it (it serves in order), or when the
// request's whole give-up wait has passed since the copy left the line. Owed replies are
// told apart by the replies a request accepts, never by their bytes.
class OwedReplies
{
public:
    using Time = std::chrono::microseconds;

    struct Copy
    {
        QByteArray frame;
        quint64 owner = 0; // the request's serial in the engine
        Time leftLine{};
        Time expires{};
        Time giveUpWait{};
        bool pushed = false; // its bound was moved once by a stream frame
        bool carried = false; // ...and once into the run after a lost one
    };

    void clear() { copies.clear(); }
    bool isEmpty() const { return copies.isEmpty(); }
    void add(const QByteArray &frame, quint64 owner, Time leftLine, Time giveUpWait);

    // The frames whose replies are owed to requests other than `except`, oldest first, one
    // per frame: the cutter tells their replies apart from the others.
    QList<QByteArray> awaited(quint64 except) const;
    // A reply (or a spoiled one) in the shape of `frame` came for another request than
    // `except`: it settles the oldest such copy, and every copy written before it is
    // forgotten.
    // Returns when the copy settled had left the line, if one was owed.
    std::optional<Time> settle(const QByteArray &frame, quint64 except);
    // The request `owner` was answered: its oldest copy is taken as the one answered, and
    // every copy written before it is forgotten; its other copies stay owed.
    void answered(quint64 owner);
    // One reply to a copy of `owner` came spoiled: it settles that copy.
    void spoiled(quint64 owner);
    // Whether a copy owed to a request other than `except` could take the normal reply of
    // `request`: such a request is not written until the copy is settled or forgotten.
    bool holds(const QByteArray &request, quint64 except) const;
    int count(quint64 owner) const;
    // When the oldest copy that holds `request` back left the line; Time::max() for none.
    Time oldestHolding(const QByteArray &request, quint64 except) const;
    // A stream frame held the line until `end`: a copy that left the line before has its
    // bound counted from the frame's end instead, once.
    void streamFrame(Time end);

    // A run begins at `now`: copies a lost run wrote are owed for a whole bound of this run
    // (once), since the drive may release what it held only now.
    void carryOver(Time now);
    void expire(Time now);
    Time nextExpiry() const;

private:
    void forgetUpTo(int index);

    QList<Copy> copies; // in the order written
};

#endif // OWEDREPLIES_H
