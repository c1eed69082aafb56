#ifndef VALUECHECK_H
#define VALUECHECK_H

#include <QString>

#include <utility>

// What a check of a typed value found: the one result of every window's value checks.
struct ValueCheck
{
    enum Result {
        Accepted,
        AboveMaximum,
        BelowMinimum,
        Unreadable, // not a number the field takes
    };
    ValueCheck() = default;
    ValueCheck(Result result, QString limit = QString(), QString text = QString())
        : result(result), limit(std::move(limit)), text(std::move(text))
    {
    }

    Result result = Accepted;
    QString limit; // the limit crossed, as the range messages show it
    QString text;  // accepted: the value as the field keeps it, where the check rewrites it

    bool refused() const { return result != Accepted; }
};

#endif // VALUECHECK_H
