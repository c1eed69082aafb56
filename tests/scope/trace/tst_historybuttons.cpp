/*
 * Checks a back and a forward button kept in the corner of a widget: how they are made, placed and
 * enabled. Each test calls create first, because place and enable work on the tool buttons it
 * makes. The parent is never shown, so position and state are read straight from the button
 * objects.
 */
#include "historybuttons.h"
#include "viewhistory.h"

#include <QToolButton>
#include <QWidget>
#include <QtTest>

class tst_HistoryButtons : public QObject
{
    Q_OBJECT

private slots:
    void madeHiddenWithTheirTips();
    void keptInTheTopRightCorner_data();
    void keptInTheTopRightCorner();
    void enabledWhereTheHistoryHasAView_data();
    void enabledWhereTheHistoryHasAView();
};

void tst_HistoryButtons::madeHiddenWithTheirTips()
{
    QWidget parent;
    HistoryButtons buttons;
    buttons.create(&parent, QStringLiteral("back"), QStringLiteral("forward"));
    // Comparing lists also fixes the order: back comes before forward among the children of
    // parent, which deletes them with itself.
    QCOMPARE(parent.findChildren<QToolButton *>(), (QList<QToolButton *>{buttons.back, buttons.forward}));
    QVERIFY(buttons.back->isHidden());
    QVERIFY(buttons.forward->isHidden());
    QCOMPARE(buttons.back->toolTip(), QStringLiteral("back"));
    QCOMPARE(buttons.forward->toolTip(), QStringLiteral("forward"));
}

void tst_HistoryButtons::keptInTheTopRightCorner_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("600") << 600;
    QTest::newRow("300") << 300;
}

void tst_HistoryButtons::keptInTheTopRightCorner()
{
    QFETCH(int, width);

    QWidget parent;
    HistoryButtons buttons;
    buttons.create(&parent, QString(), QString());
    // A known size makes the gaps countable: at width 600 forward covers 575 to 595 and back 550
    // to 570, leaving 5 pixels between them and 5 to the edge.
    buttons.back->resize(20, 20);
    buttons.forward->resize(20, 20);
    buttons.place(width);
    QCOMPARE(buttons.forward->pos(), QPoint(width - 25, 5));
    QCOMPARE(buttons.back->pos(), QPoint(width - 50, 5));
}

void tst_HistoryButtons::enabledWhereTheHistoryHasAView_data()
{
    QTest::addColumn<int>("views");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("back");
    QTest::addColumn<bool>("forward");

    // Back needs index > 0 and forward needs index < views - 1, so a single view leaves both
    // disabled.
    QTest::newRow("one view") << 1 << 0 << false << false;
    QTest::newRow("at the first of three") << 3 << 0 << false << true;
    QTest::newRow("in the middle") << 3 << 1 << true << true;
    QTest::newRow("at the last") << 3 << 2 << true << false;
}

void tst_HistoryButtons::enabledWhereTheHistoryHasAView()
{
    QFETCH(int, views);
    QFETCH(int, index);
    QFETCH(bool, back);
    QFETCH(bool, forward);

    QWidget parent;
    HistoryButtons buttons;
    buttons.create(&parent, QString(), QString());
    ViewHistory history;
    history.records = QVector<ZoomRecord>(views);
    history.index = index;
    buttons.enable(history);
    QCOMPARE(buttons.back->isEnabled(), back);
    QCOMPARE(buttons.forward->isEnabled(), forward);
}

// Widgets need an application object, which QTEST_MAIN creates and QTEST_APPLESS_MAIN does not.
QTEST_MAIN(tst_HistoryButtons)
#include "tst_historybuttons.moc"
