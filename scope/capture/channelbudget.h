#ifndef CHANNELBUDGET_H
#define CHANNELBUDGET_H

#include <QList>

#include <array>

// The drive streams at most four 16-bit words a sample: a checked 16-bit channel takes one,
// a checked 32-bit channel two. These rules decide which channel rows give way.

struct ChannelUse
{
    bool checked = true;
    bool wide = false; // the row's type reads "32bit"
};

using ChannelUses = std::array<ChannelUse, 4>;

constexpr int StreamWordBudget = 4;

int wordsNeeded(const ChannelUses &uses);

// After the quantity of channel `changed` (0-3) changed: the channels to drop, ascending.
// Nothing is dropped when the changed channel is not checked.
QList<int> channelsDroppedOnQuantityChange(const ChannelUses &uses, int changed);

// After a channel was switched on or off: the rows to enable and those to disable (a
// disabled row is also unchecked, without its click being reported).
struct RowChanges
{
    QList<int> enable;
    QList<int> disable;
};
RowChanges rowChangesOnSwitch(const ChannelUses &uses);

// The highest checked channel while the checked ones need more than four words, else -1;
// dropping it, repeatedly, brings any set back within the budget.
int channelOverBudget(const ChannelUses &uses);

#endif // CHANNELBUDGET_H
