/*
 * Checks the rules that follow from the two mode selections: which gain writes are queued, and
 * which notch filters the drive adapts by itself. Both tests start from an item's index, turn it
 * into a mode and then ask the rule functions about that mode. An index without an item leads to a
 * mode that queues and writes nothing.
 */
#include "gaintuningmodes.h"

#include <QtTest>

Q_DECLARE_METATYPE(GainMode)
Q_DECLARE_METATYPE(NotchMode)

class tst_GainTuningModes : public QObject
{
    Q_OBJECT

private slots:
    void gainModeDecidesTheQueuedWrites_data();
    void gainModeDecidesTheQueuedWrites();
    void notchModeDecidesTheUsersFilters_data();
    void notchModeDecidesTheUsersFilters();
};

// The numbers are gain write indexes, in sending order. The rigid table leaves out 1 to 4, the
// loop gains, the integral time and the torque filter, and keeps the inertia ratio and the two
// feed-forward values.
void tst_GainTuningModes::gainModeDecidesTheQueuedWrites_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<GainMode>("mode");
    QTest::addColumn<QList<int>>("writes");
    QTest::newRow("manual: all seven in order") << 0 << GainMode::Manual << QList<int>{0, 1, 2, 3, 4, 5, 6};
    QTest::newRow("rigid table: what the grade leaves") << 1 << GainMode::RigidTable << QList<int>{0, 5, 6};
    QTest::newRow("no selection") << -1 << GainMode::NoneChosen << QList<int>();
    QTest::newRow("beyond the items") << 2 << GainMode::NoneChosen << QList<int>();
}

void tst_GainTuningModes::gainModeDecidesTheQueuedWrites()
{
    QFETCH(int, index);
    QFETCH(GainMode, mode);
    QFETCH(QList<int>, writes);
    QCOMPARE(gainModeOfIndex(index), mode);
    QCOMPARE(queuedGainWrites(mode), writes);
    // Unfilled comes from none of the indexes above, so it is checked here by itself.
    QVERIFY(queuedGainWrites(GainMode::Unfilled).isEmpty());
}

// The code is the index plus 10 for a real item and 0 for none, so a mode cannot be compared with
// an index directly.
void tst_GainTuningModes::notchModeDecidesTheUsersFilters_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<NotchMode>("mode");
    QTest::addColumn<int>("code");
    QTest::addColumn<QList<int>>("adapted");
    QTest::addColumn<bool>("writes");
    QTest::newRow("0 manual") << 0 << NotchMode::Manual << 10 << QList<int>() << true;
    QTest::newRow("1 filter 3 adaptive") << 1 << NotchMode::Filter3Adaptive << 11 << QList<int>{3} << true;
    QTest::newRow("2 filters 3 and 4 adaptive") << 2 << NotchMode::Filters3And4Adaptive << 12 << QList<int>{3, 4} << true;
    // Once the drive adapts all four filters, nothing is left for the user to write. Modes 3 and 4
    // behave alike but stay distinct values.
    QTest::newRow("3 adaptive") << 3 << NotchMode::Adaptive << 13 << QList<int>{1, 2, 3, 4} << false;
    QTest::newRow("4 adaptive") << 4 << NotchMode::AdaptiveToo << 14 << QList<int>{1, 2, 3, 4} << false;
    QTest::newRow("no selection") << -1 << NotchMode::Unfilled << 0 << QList<int>() << false;
    QTest::newRow("beyond the items") << 5 << NotchMode::Unfilled << 0 << QList<int>() << false;
}

void tst_GainTuningModes::notchModeDecidesTheUsersFilters()
{
    QFETCH(int, index);
    QFETCH(NotchMode, mode);
    QFETCH(int, code);
    QFETCH(QList<int>, adapted);
    QFETCH(bool, writes);
    QCOMPARE(notchModeOfIndex(index), mode);
    QCOMPARE(static_cast<int>(mode), code);
    QList<int> adaptedFilters;
    // The filters are numbered 1 to 4. The loop goes one past each end to show that 0 and 5 count
    // as adapted in no mode.
    for (int filter = 0; filter <= 5; ++filter) {
        if (driveAdaptsNotchFilter(mode, filter))
            adaptedFilters.append(filter);
    }
    QCOMPARE(adaptedFilters, adapted);
    QCOMPARE(driveAdaptsEveryNotchFilter(mode), adapted.size() == 4);
    QCOMPARE(notchModeWritesFilters(mode), writes);
}

QTEST_APPLESS_MAIN(tst_GainTuningModes)
#include "tst_gaintuningmodes.moc"
