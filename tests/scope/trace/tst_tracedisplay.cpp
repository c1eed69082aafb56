/*
 * Checks the display choices of a four-channel trace: flags set by index, per-channel settings,
 * colours, and the selection that shifting and zooming act on. Flags set on the display decide
 * which channels are shifted and are gathered by zoomSelection(); zoomPrompts() turns such a
 * selection into messages for whatever the user has yet to choose. The tests read the display's
 * fields directly after calling its setters.
 */
#include "tracedisplay.h"

#include <QtTest>

class tst_TraceDisplay : public QObject
{
    Q_OBJECT

private slots:
    void displayFlagsByIndex_data();
    void displayFlagsByIndex();
    void channelSettersIgnoreOtherNumbers();
    void backgroundGivesItsInverse();
    void shiftsActOnTheTunedChannelsOrAll();
    void zoomPromptsForWhatIsNotChosen_data();
    void zoomPromptsForWhatIsNotChosen();
};

void tst_TraceDisplay::displayFlagsByIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QVector<bool>>("tune");
    QTest::addColumn<bool>("timeAxis");
    QTest::addColumn<bool>("valueAxis");
    QTest::addColumn<bool>("grid");

    const QVector<bool> none(4, false);
    // Indexes 0 to 3 tune a channel, so CH3 is index 2; 4, 5 and 6 switch the time axis, the value
    // axis and the grid. Index 7 and negative ones must change nothing.
    QTest::newRow("CH3") << 2 << QVector<bool>{false, false, true, false} << false << false << false;
    QTest::newRow("time axis") << 4 << none << true << false << false;
    QTest::newRow("value axis") << 5 << none << false << true << false;
    QTest::newRow("grid") << 6 << none << false << false << true;
    QTest::newRow("ignored") << 7 << none << false << false << false;
    QTest::newRow("out of range") << -1 << none << false << false << false;
}

void tst_TraceDisplay::displayFlagsByIndex()
{
    QFETCH(int, index);
    QFETCH(QVector<bool>, tune);
    QFETCH(bool, timeAxis);
    QFETCH(bool, valueAxis);
    QFETCH(bool, grid);

    TraceDisplay display;
    // A new display has these flags off, so whatever is on afterwards was set by this index.
    display.setDisplayFlag(index, true);
    QCOMPARE(display.tuneChannels, tune);
    QCOMPARE(display.zoomTimeAxis, timeAxis);
    QCOMPARE(display.zoomValueAxis, valueAxis);
    QCOMPARE(display.showGrid, grid);
}

void tst_TraceDisplay::channelSettersIgnoreOtherNumbers()
{
    TraceDisplay display;
    display.setChannelVisible(3, true);
    // 4 is the first number past the last channel. It has to be ignored, as do -1 and 9 below, and
    // the vectors must keep their four entries.
    display.setChannelVisible(4, true);
    display.setCurveColor(0, Qt::red);
    display.setCurveColor(-1, Qt::green);
    display.setChannelDecimals(1, 2);
    display.setChannelDecimals(9, 3);
    QCOMPARE(display.channelVisible, QVector<bool>({false, false, false, true}));
    QCOMPARE(display.curveColors, QVector<QColor>({Qt::red, QColor(), QColor(), QColor()}));
    QCOMPARE(display.channelDecimals, QVector<uint>({0, 2, 0, 0}));
}

void tst_TraceDisplay::backgroundGivesItsInverse()
{
    TraceDisplay display;
    display.setBackground(QColor(10, 200, 255, 100));
    QCOMPARE(display.backgroundColor, QColor(10, 200, 255, 100));
    // Each part is taken from 255: 255 - 10 = 245, 255 - 200 = 55, 255 - 255 = 0. The background
    // keeps its alpha of 100, but the inverse is opaque.
    QCOMPARE(display.foregroundColor, QColor(245, 55, 0));
}

void tst_TraceDisplay::shiftsActOnTheTunedChannelsOrAll()
{
    TraceDisplay display;
    // With no channel tuned, a shift moves all four; once some are tuned, it moves just those.
    QCOMPARE(display.shiftedChannels(), QVector<int>({0, 1, 2, 3}));
    display.setDisplayFlag(1, true);
    display.setDisplayFlag(3, true);
    QCOMPARE(display.shiftedChannels(), QVector<int>({1, 3}));
    // Index 5 is the value axis, so it must show up in the selection without adding a channel to
    // it.
    display.setDisplayFlag(5, true);
    const ZoomSelection selection = display.zoomSelection();
    QVERIFY(selection.channels[1] && selection.channels[3] && !selection.channels[0]);
    QVERIFY(!selection.timeAxis && selection.valueAxis);
}

void tst_TraceDisplay::zoomPromptsForWhatIsNotChosen_data()
{
    QTest::addColumn<bool>("axis");
    QTest::addColumn<bool>("channel");
    QTest::addColumn<bool>("in");
    QTest::addColumn<QStringList>("prompts");

    QTest::newRow("both chosen") << true << true << true << QStringList();
    // Both prompts appear at once, the axis before the channel, and the direction picks the
    // wording: 放大 for zooming in, 缩小 for zooming out.
    QTest::newRow("in, neither") << false << false << true
                                 << QStringList({QString::fromUtf8("请选择放大轴线"), QString::fromUtf8("请选择放大通道")});
    QTest::newRow("out, no channel") << true << false << false << QStringList({QString::fromUtf8("请选择缩小通道")});
    QTest::newRow("out, no axis") << false << true << false << QStringList({QString::fromUtf8("请选择缩小轴线")});
}

void tst_TraceDisplay::zoomPromptsForWhatIsNotChosen()
{
    QFETCH(bool, axis);
    QFETCH(bool, channel);
    QFETCH(bool, in);
    QFETCH(QStringList, prompts);

    ZoomSelection selection;
    // One axis and one channel are enough to count as chosen, so the time axis and the other
    // channels stay unset even in the row that expects no prompts.
    selection.valueAxis = axis;
    selection.channels[2] = channel;
    QCOMPARE(zoomPrompts(selection, in), prompts);
}

QTEST_APPLESS_MAIN(tst_TraceDisplay)
#include "tst_tracedisplay.moc"
