#ifndef OWEDREPLIES_H
#define OWEDREPLIES_H

#include <QByteArray>
#include <QList>

#include <chrono>
#include <optional>

// Every copy of a request the link has written, until its reply is accounted for: the
// drive answers each frame it hears, so a request written k times may bring k replies.
// A copy is forgotten when its reply comes (replies settle the oldest copies first), or
// when the drive has answered a frame written after it (it serves in order). Owed
// replies are told apart by the replies a request accepts, never by their bytes.
//
// Once the request's whole give-up wait has passed since the copy left the line, the copy
// is let go: its reply may still come, late, so it stays counted by its reply's shape
// (holding requests of that shape back and taking a reply that fits it) until the ledger's
// own give-up wait passes with no reply of that shape; then it expires. But a copy that a
// lost run wrote and that expires unanswered is kept as an old one, the probe's included: a
// drive that held frames through an outage releases their replies in order, however late,
// and a late probe reply nobody owes would pass for a repeat (the settling read's copies
// are forgotten as they expire: no reply of theirs follows a probe's). An old copy is
// nobody's (even the request put back takes none of its replies), takes a reply that fits
// it (unless the probe asks otherwise), and holds back requests of its shape until the
// drive answers a frame written after it. The probe's answer may be one of theirs, so it
// settles them by its own rule (forgetOld). A lost run's copy still in its bound whose reply
// would pass for the probe's leaves the probe its answer too, and is settled by the same rule:
// a drive that never heard it answers only the probe.
//
// A copy the drive held through a stall, or one written while such a copy is still owed or
// let go, belongs to a backlog: its reply comes at the pace the drive releases what it held.
class OwedReplies
{
public:
    using Time = std::chrono::microseconds;

    enum class State { Owed, LetGo, Expired, Old };
    // The owner of copies no request may take a reply of.
    static constexpr quint64 Nobody = ~quint64(0);
    struct Copy
    {
        QByteArray frame;
        quint64 owner = 0; // the request's serial in the engine, or Nobody
        Time leftLine{};
        Time expires{};
        Time giveUpWait{};
        bool pushed = false;  // its bound was moved once by a stream frame
        bool carried = false; // ...and once into the run after a lost one
        bool mayGrowOld = true; // the link's own settling read never does
        bool recalled = false;  // owed again from the probe's answer (forgetOld)
        bool backlog = false;   // held through a stall, or queued behind such a copy
        Time letGoAt = Time::max();
        State state = State::Owed;
    };

    // How long a copy let go stays counted with no reply of its shape.
    void setLetGoWait(Time wait) { letGoWait = wait; }

    // The old copies kept at most, the oldest forgotten first: far more frames than a
    // drive's receive buffer holds.
    static constexpr int MostOld = 64;

    void clear() { copies.clear(); }
    bool isEmpty() const { return copies.isEmpty(); }
    void add(const QByteArray &frame, quint64 owner, Time leftLine, Time giveUpWait, bool mayGrowOld = true);

    // The frames whose replies are owed to requests other than `except`, oldest first, one
    // per frame: the cutter tells their replies apart from the others. Old copies, those
    // let go, and a lost run's in the probe's shape count where `old` says so.
    QList<QByteArray> awaited(quint64 except, bool old = true) const;
    struct Settled
    {
        Time leftLine{};
        bool old = false;
        Time letGoAt = Time::max(); // when it was let go, if it was
        bool backlog = false;
    };
    // A reply (or a spoiled one) in the shape of `frame` came for another request than
    // `except` at `now`: it settles the oldest such copy, and every copy written before it
    // is forgotten (but a lost run's where `old` is false). The copies forgetOld recalled
    // are owed a whole bound from it, and those let go in its shape stay counted a whole
    // give-up wait from it.
    // Returns the copy settled, if one was owed.
    std::optional<Settled> settle(const QByteArray &frame, quint64 except, bool old = true, Time now = Time::min());
    // The request `owner` was answered: its oldest copy is taken as the one answered, and
    // every copy written before it is forgotten (but a lost run's where `keepOld`); its
    // other copies stay owed.
    void answered(quint64 owner, bool keepOld = false);
    // One reply to a copy of `owner` came spoiled: it settles that copy.
    void spoiled(quint64 owner);
    // Whether a copy owed to a request other than `except`, let go or old, could take the
    // normal reply of `request`: such a request is not written until the copy is settled
    // or expires.
    bool holds(const QByteArray &request, quint64 except) const;
    // When nothing holds `request` back any more unless a reply comes: Time::min() when
    // nothing does now, Time::max() when only a reply frees it (an old copy).
    Time heldUntil(const QByteArray &request, quint64 except) const;
    int count(quint64 owner) const;
    // When the oldest copy still owed or let go left the line; Time::max() for none.
    Time oldestAwaited() const;
    // A reply ended a stall: the copies on the line before it are a backlog, and so are
    // those written while any of them is still owed or let go.
    void stalled();
    // When the oldest copy that holds `request` back left the line; Time::max() for none.
    Time oldestHolding(const QByteArray &request, quint64 except) const;
    // A stream frame held the line until `end`: a copy that left the line before has its
    // bound counted from the frame's end instead, once.
    void streamFrame(Time end);

    // A run begins at `now`: copies a lost run wrote are owed for a whole bound of this run
    // (once), since the drive may release what it held only now; those that expired
    // already are old.
    void carryOver(Time now);
    // Copies past their bound are let go, and expire once counted for the give-up wait; a
    // lost run's become old.
    void expire(Time now);
    // The probe (`probe`) was answered at `now`, after answered(): the answer is its own
    // reply or one owed to a lost run's copy of its shape (old, or still in its bound), and
    // the drive serves in order, so a lost run's copies written before the oldest of that
    // shape are forgotten (all of them where none has it). Those from it on are owed again,
    // to nobody, for a whole bound from `now`, pushed by each reply settled, then let go: a
    // drive releasing what it held sends the rest at its pace, the probe's own reply last.
    // So no old copy outlives a run's probe, and the request put back takes none of their
    // replies.
    void forgetOld(const QByteArray &probe, Time now);
    int oldCount() const;

private:
    // Old, or a lost run's still in its bound: a guess the probe's answer settles.
    static bool fromLostRun(const Copy &copy);
    // Whether `copy` may take a reply for a request other than `except`; where `old` is false,
    // `except` is the probe in flight, written as `probe`.
    static bool owedTo(const Copy &copy, quint64 except, bool old, const QByteArray &probe = QByteArray());
    QByteArray frameOf(quint64 owner) const;
    static bool holdsBack(const Copy &copy, const QByteArray &request, quint64 except);
    bool backlogAwaited() const;
    void forgetUpTo(int index, bool keepOld = false);
    void forgetExpired();
    void capOld();

    QList<Copy> copies; // in the order written
    Time letGoWait{};
};

#endif // OWEDREPLIES_H
