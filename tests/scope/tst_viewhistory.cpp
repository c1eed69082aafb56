/*
 * Checks a view history that steps back and forward through zoom records, which the tests tell
 * apart by maxX[0] alone.
 */
#include "viewhistory.h"

#include <QtTest>

namespace {

ZoomRecord viewTo(double maxX)
{
    ZoomRecord record;
    record.maxX[0] = maxX;
    return record;
}

} // namespace

class tst_ViewHistory : public QObject
{
    Q_OBJECT

private slots:
    void backAndForwardMoveBetweenViews();
    void aNewViewDropsThoseAfterTheCurrentOne();
};

void tst_ViewHistory::backAndForwardMoveBetweenViews()
{
    ViewHistory history;
    QCOMPARE(history.records.size(), 1);
    // A new history already holds one view, so there is nothing to go back to.
    QVERIFY(!history.back());
    history.push(viewTo(1));
    history.push(viewTo(2));
    QCOMPARE(history.current().maxX[0], 2.0);
    QVERIFY(!history.forward());
    QVERIFY(history.back());
    QVERIFY(history.back());
    QCOMPARE(history.index, 0);
    QVERIFY(!history.canGoBack());
    QVERIFY(history.forward());
    QCOMPARE(history.current().maxX[0], 1.0);
    // The index is 1 of 0 to 2 here, so one view is still ahead.
    QVERIFY(history.canGoForward());
}

void tst_ViewHistory::aNewViewDropsThoseAfterTheCurrentOne()
{
    ViewHistory history;
    history.reset(viewTo(10));
    history.push(viewTo(1));
    history.push(viewTo(2));
    history.back();
    // Stepping back left the index on view 1, so this push replaces view 2 and the list becomes
    // 10, 1, 3.
    history.push(viewTo(3));
    QCOMPARE(history.records.size(), 3);
    QCOMPARE(history.current().maxX[0], 3.0);
    history.keepFirst();
    QCOMPARE(history.records.size(), 1);
    QCOMPARE(history.index, 0);
    QCOMPARE(history.current().maxX[0], 10.0);
}

QTEST_APPLESS_MAIN(tst_ViewHistory)
#include "tst_viewhistory.moc"
