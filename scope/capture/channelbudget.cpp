/*
 * Decides from the checked and wide flags alone which channel rows give way to the word budget.
 * The functions keep no state and change no row: they return channel indexes, and applying them is
 * left to the caller.
 */
#include "channelbudget.h"

int wordsNeeded(const ChannelUses &uses)
{
    int words = 0;
    for (const ChannelUse &use : uses) {
        if (use.checked)
            words += use.wide ? 2 : 1;
    }
    return words;
}

QList<int> channelsDroppedOnQuantityChange(const ChannelUses &uses, int changed)
{
    if (changed < 0 || changed > 3 || !uses[changed].checked)
        return {};
    QList<int> wide;
    for (int c = 0; c < 4; ++c) {
        // Counts wide rows whether checked or not, unlike rowChangesOnSwitch.
        if (uses[c].wide)
            wide.append(c);
    }
    // One wide and three narrow rows need 2 + 1 + 1 + 1 = 5 words, so one narrow row goes: index
    // 3, or 2 when row 3 is the wide one or the one just changed.
    if (wide.size() == 1)
        return (wide.first() == 3 || changed == 3) ? QList<int>{2} : QList<int>{3};
    if (wide.size() == 2) {
        QList<int> others;
        for (int c = 0; c < 4; ++c) {
            if (!wide.contains(c))
                others.append(c);
        }
        return others;
    }
    return {};
}

RowChanges rowChangesOnSwitch(const ChannelUses &uses)
{
    int checked = 0;
    int wideChecked = 0;
    for (const ChannelUse &use : uses) {
        checked += use.checked ? 1 : 0;
        wideChecked += (use.checked && use.wide) ? 1 : 0;
    }
    RowChanges changes;
    auto unchecked = [&uses] {
        QList<int> rows;
        for (int c = 0; c < 4; ++c) {
            if (!uses[c].checked)
                rows.append(c);
        }
        return rows;
    };
    // One checked row takes at most two words, so a second fits even if wide.
    if (checked <= 1) {
        changes.enable = {0, 1, 2, 3};
    } else if (checked == 2) {
        if (wideChecked == 2)
            changes.disable = unchecked();
        else
            changes.enable = unchecked();
    } else if (checked == 3) {
        // Two wide rows fill the budget, so the checked narrow row is disabled too.
        if (wideChecked == 2) {
            for (int c = 0; c < 4; ++c) {
                if (!(uses[c].checked && uses[c].wide))
                    changes.disable.append(c);
            }
        } else if (wideChecked == 1) {
            // 2 + 1 + 1 words: nothing is left for the fourth row.
            changes.disable = unchecked();
        } else {
            changes.enable = unchecked();
        }
    } else if (wideChecked == 1) {
        changes.disable = {uses[3].wide ? 2 : 3};
    }
    return changes;
}

int channelOverBudget(const ChannelUses &uses)
{
    if (wordsNeeded(uses) <= StreamWordBudget)
        return -1;
    for (int c = 3; c >= 0; --c) {
        if (uses[c].checked)
            return c;
    }
    return -1;
}
