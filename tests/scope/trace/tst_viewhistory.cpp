/*
 * Checks the list of views that back and forward step through, and how keys and wheel turns become
 * steps. The history tests push records told apart by CH1's maxX alone and then read the current
 * one. The input tests compare the steps taken from one key code or one wheel delta, without a
 * widget or an event.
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
    void keysScrollOrStepThroughViews_data();
    void keysScrollOrStepThroughViews();
    void wheelScrollsAlongTheAxisTurnedMore_data();
    void wheelScrollsAlongTheAxisTurnedMore();
};

void tst_ViewHistory::backAndForwardMoveBetweenViews()
{
    ViewHistory history;
    // A new history already holds one view, so current() is valid before any push, but there is
    // nothing to go back to.
    QCOMPARE(history.records.size(), 1);
    QVERIFY(!history.back());
    history.push(viewTo(1));
    history.push(viewTo(2));
    QCOMPARE(history.current().maxX[0], 2.0);
    QVERIFY(!history.forward());
    QVERIFY(history.back());
    QVERIFY(history.back());
    QCOMPARE(history.index, 0);
    QVERIFY(!history.canGoBack());
    // Two steps back from view 2 led to the starting view, so one forward lands on view 1 with
    // view 2 still ahead.
    QVERIFY(history.forward());
    QCOMPARE(history.current().maxX[0], 1.0);
    QVERIFY(history.canGoForward());
}

void tst_ViewHistory::aNewViewDropsThoseAfterTheCurrentOne()
{
    ViewHistory history;
    history.reset(viewTo(10));
    history.push(viewTo(1));
    history.push(viewTo(2));
    history.back();
    // The history stood at 1 with 2 ahead. Pushing 3 drops the 2 and leaves 10, 1, 3.
    history.push(viewTo(3));
    QCOMPARE(history.records.size(), 3);
    QCOMPARE(history.current().maxX[0], 3.0);
    history.keepFirst();
    QCOMPARE(history.records.size(), 1);
    QCOMPARE(history.index, 0);
    QCOMPARE(history.current().maxX[0], 10.0);
}

void tst_ViewHistory::keysScrollOrStepThroughViews_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("action");
    QTest::addColumn<QPoint>("steps");

    QTest::newRow("left") << int(Qt::Key_Left) << int(ViewKey::Scroll) << QPoint(-1, 0);
    QTest::newRow("right") << int(Qt::Key_Right) << int(ViewKey::Scroll) << QPoint(1, 0);
    // Up is positive here, against the direction of pixel rows.
    QTest::newRow("up") << int(Qt::Key_Up) << int(ViewKey::Scroll) << QPoint(0, 1);
    QTest::newRow("down") << int(Qt::Key_Down) << int(ViewKey::Scroll) << QPoint(0, -1);
    QTest::newRow("plus") << int(Qt::Key_Plus) << int(ViewKey::Forward) << QPoint();
    QTest::newRow("minus") << int(Qt::Key_Minus) << int(ViewKey::Back) << QPoint();
    QTest::newRow("other") << int(Qt::Key_A) << int(ViewKey::None) << QPoint();
}

void tst_ViewHistory::keysScrollOrStepThroughViews()
{
    QFETCH(int, key);
    QFETCH(int, action);
    QFETCH(QPoint, steps);

    const ViewKey taken = viewKey(key);
    QCOMPARE(int(taken.action), action);
    QCOMPARE(QPoint(taken.dx, taken.dy), steps);
}

void tst_ViewHistory::wheelScrollsAlongTheAxisTurnedMore_data()
{
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QPoint>("steps");

    // One notch is 120, so 240 gives two steps.
    QTest::newRow("two notches up") << QPoint(0, 240) << QPoint(0, 2);
    // The larger turn wins whole: the vertical 30 is dropped, not added as a part step.
    QTest::newRow("one notch left") << QPoint(-120, 30) << QPoint(-1, 0);
    QTest::newRow("equal: the vertical") << QPoint(120, -120) << QPoint(0, -1);
    // Half a notch comes to no step at all; 60 is not rounded up.
    QTest::newRow("less than a notch") << QPoint(0, 60) << QPoint(0, 0);
}

void tst_ViewHistory::wheelScrollsAlongTheAxisTurnedMore()
{
    QFETCH(QPoint, delta);
    QFETCH(QPoint, steps);

    QCOMPARE(wheelSteps(delta), steps);
}

QTEST_APPLESS_MAIN(tst_ViewHistory)
#include "tst_viewhistory.moc"
