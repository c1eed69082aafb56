/*
 * Checks how four channels share a limited capture budget: which are dropped when one changes its
 * quantity, which rows a switch enables or disables, and which checked channel goes when the cost
 * is too high. The expected results fit a cost of 1 for a 16-bit channel, 2 for a 32-bit one, and
 * a limit of 4. Each row writes its channels as text, which one helper turns into states; results
 * count from 0, so "4n" is index 3.
 */
#include "channelbudget.h"

#include <QtTest>

namespace {
// "1w": channel 1 checked and 32-bit; "2n": channel 2 checked, 16-bit; "3-": unchecked
// 16-bit; "4W": unchecked 32-bit.
ChannelUses uses(const QString &text)
{
    // The digit is never read, the position in the text decides the channel. All four parts need
    // two characters, because at(0) requires the second one to exist.
    ChannelUses result;
    const QStringList parts = text.split(QLatin1Char(' '));
    for (int c = 0; c < 4; ++c) {
        const QChar kind = parts.value(c).mid(1, 1).at(0);
        result[c].checked = kind == QLatin1Char('w') || kind == QLatin1Char('n');
        result[c].wide = kind == QLatin1Char('w') || kind == QLatin1Char('W');
    }
    return result;
}
} // namespace

class tst_ChannelBudget : public QObject
{
    Q_OBJECT

private slots:
    void quantityChangeDropsChannels_data();
    void quantityChangeDropsChannels();
    void switchEnablesAndDisablesRows_data();
    void switchEnablesAndDisablesRows();
    void overBudgetSetsLoseTheirLastChannel_data();
    void overBudgetSetsLoseTheirLastChannel();
};

void tst_ChannelBudget::quantityChangeDropsChannels_data()
{
    // The changed channel is never among the dropped. "1w 2n 3n 4n" costs 5: a change on index 0
    // drops 3, a change on index 3 drops 2. Two 32-bit channels bring the cost to 6, so both
    // 16-bit ones go.
    QTest::addColumn<QString>("channels");
    QTest::addColumn<int>("changed");
    QTest::addColumn<QList<int>>("dropped");

    QTest::newRow("all 16-bit") << "1n 2n 3n 4n" << 0 << QList<int>{};
    QTest::newRow("32-bit on channel 1 drops 4") << "1w 2n 3n 4n" << 0 << QList<int>{3};
    QTest::newRow("32-bit on channel 4 drops 3") << "1n 2n 3n 4w" << 3 << QList<int>{2};
    QTest::newRow("change on channel 4, 32-bit elsewhere") << "1w 2n 3n 4n" << 3 << QList<int>{2};
    QTest::newRow("unchecked 32-bit counts too") << "1n 2W 3n 4n" << 0 << QList<int>{3};
    QTest::newRow("1 and 2 wide") << "1w 2w 3n 4n" << 1 << QList<int>{2, 3};
    QTest::newRow("1 and 3 wide") << "1w 2n 3w 4n" << 2 << QList<int>{1, 3};
    QTest::newRow("1 and 4 wide") << "1w 2n 3n 4w" << 3 << QList<int>{1, 2};
    QTest::newRow("2 and 3 wide") << "1n 2w 3w 4n" << 1 << QList<int>{0, 3};
    QTest::newRow("2 and 4 wide") << "1n 2w 3n 4w" << 1 << QList<int>{0, 2};
    QTest::newRow("3 and 4 wide") << "1n 2n 3w 4w" << 2 << QList<int>{0, 1};
    QTest::newRow("three wide") << "1w 2w 3w 4n" << 2 << QList<int>{};
    QTest::newRow("unchecked changed channel") << "1w 2n 3n 4-" << 3 << QList<int>{};
}

void tst_ChannelBudget::quantityChangeDropsChannels()
{
    QFETCH(QString, channels);
    QFETCH(int, changed);
    QFETCH(QList<int>, dropped);
    QCOMPARE(channelsDroppedOnQuantityChange(uses(channels), changed), dropped);
}

void tst_ChannelBudget::switchEnablesAndDisablesRows_data()
{
    // An index in neither list is expected to get no change. "1n 2n 3- 4n" costs 3, so index 2 can
    // still be enabled; "1n 2w 3n 4-" costs 4 already, so index 3 is disabled.
    QTest::addColumn<QString>("channels");
    QTest::addColumn<QList<int>>("enabled");
    QTest::addColumn<QList<int>>("disabled");

    QTest::newRow("one checked") << "1n 2- 3- 4-" << QList<int>{0, 1, 2, 3} << QList<int>{};
    QTest::newRow("none checked") << "1- 2- 3- 4-" << QList<int>{0, 1, 2, 3} << QList<int>{};
    QTest::newRow("two wide") << "1w 2w 3- 4-" << QList<int>{} << QList<int>{2, 3};
    QTest::newRow("two, one wide") << "1w 2n 3- 4-" << QList<int>{2, 3} << QList<int>{};
    QTest::newRow("three, two wide") << "1n 2w 3w 4-" << QList<int>{} << QList<int>{0, 3};
    QTest::newRow("three, one wide") << "1n 2w 3n 4-" << QList<int>{} << QList<int>{3};
    QTest::newRow("three narrow") << "1n 2n 3- 4n" << QList<int>{2} << QList<int>{};
    QTest::newRow("four, wide in 2") << "1n 2w 3n 4n" << QList<int>{} << QList<int>{3};
    QTest::newRow("four, wide in 4") << "1n 2n 3n 4w" << QList<int>{} << QList<int>{2};
    QTest::newRow("four narrow") << "1n 2n 3n 4n" << QList<int>{} << QList<int>{};
}

void tst_ChannelBudget::switchEnablesAndDisablesRows()
{
    QFETCH(QString, channels);
    QFETCH(QList<int>, enabled);
    QFETCH(QList<int>, disabled);
    const RowChanges changes = rowChangesOnSwitch(uses(channels));
    QCOMPARE(changes.enable, enabled);
    QCOMPARE(changes.disable, disabled);
}

void tst_ChannelBudget::overBudgetSetsLoseTheirLastChannel_data()
{
    QTest::addColumn<QString>("channels");
    QTest::addColumn<int>("dropped");

    // -1 stands for nothing to drop. "1w 2n 3w 4n" costs 6 and gives index 3, a single channel
    // although 5 would remain. Unlike on a quantity change, unchecked 32-bit channels add nothing
    // here.
    QTest::newRow("within budget") << "1w 2n 3n 4-" << -1;
    QTest::newRow("three wide") << "1w 2w 3w 4-" << 2;
    QTest::newRow("four with two wide") << "1w 2n 3w 4n" << 3;
    QTest::newRow("unchecked wide does not count") << "1w 2w 3W 4W" << -1;
}

void tst_ChannelBudget::overBudgetSetsLoseTheirLastChannel()
{
    QFETCH(QString, channels);
    QFETCH(int, dropped);
    QCOMPARE(channelOverBudget(uses(channels)), dropped);
}

QTEST_APPLESS_MAIN(tst_ChannelBudget)
#include "tst_channelbudget.moc"
