/*
 * Checks the list of marks that axesMarks() computes for a widget size: first how many grid lines,
 * ticks and labels it holds, then where the first ones lie and what they say. Nothing is painted,
 * as the marks are plain data. The second test reads marks by index and so also fixes their order.
 */
#include "axesmarks.h"

#include <QtTest>

namespace {

int countOf(const QVector<AxisMark> &marks, AxisMark::Kind kind)
{
    return int(std::count_if(marks.cbegin(), marks.cend(), [kind](const AxisMark &m) { return m.kind == kind; }));
}

} // namespace

class tst_AxesMarks : public QObject
{
    Q_OBJECT

private slots:
    void marksFollowGridTicksAndShownChannels_data();
    void marksFollowGridTicksAndShownChannels();
    void labelsSitBesideTheirTicks();
};

void tst_AxesMarks::marksFollowGridTicksAndShownChannels_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("grid");
    QTest::addColumn<QVector<bool>>("visible");
    QTest::addColumn<int>("xTicks");
    QTest::addColumn<int>("gridLines");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("labels");

    const QVector<bool> ch1{true, false, false, false};
    // Ten steps make 11 ticks on each axis, so 22 ticks and 22 grid lines. A shown channel has two
    // labels per time tick and one per value tick: 22 + 11 = 33, and four channels make 132.
    QTest::newRow("grid, CH1") << QSize(400, 300) << true << ch1 << 10 << 22 << 22 << 33;
    QTest::newRow("no grid") << QSize(400, 300) << false << ch1 << 10 << 0 << 22 << 33;
    QTest::newRow("all four") << QSize(400, 300) << false << QVector<bool>(4, true) << 10 << 0 << 22 << 132;
    QTest::newRow("none shown") << QSize(400, 300) << true << QVector<bool>(4, false) << 10 << 22 << 22 << 0;
    // Only the 11 marks of each kind on the value axis remain.
    QTest::newRow("no time ticks") << QSize(400, 300) << true << ch1 << 0 << 11 << 11 << 11;
    // Margins of 50 pixels on both sides leave no width, so even the value axis is dropped.
    QTest::newRow("no plot area") << QSize(100, 300) << true << ch1 << 10 << 0 << 0 << 0;
}

void tst_AxesMarks::marksFollowGridTicksAndShownChannels()
{
    QFETCH(QSize, size);
    QFETCH(bool, grid);
    QFETCH(QVector<bool>, visible);
    QFETCH(int, xTicks);
    QFETCH(int, gridLines);
    QFETCH(int, ticks);
    QFETCH(int, labels);

    ZoomRecord view;
    view.xTicks[0] = xTicks;
    const QVector<uint> decimals(4, 0);
    const double viewMinX[4] = {};
    const QVector<AxisMark> marks = axesMarks({view, grid, false, visible, decimals, viewMinX}, size);
    QCOMPARE(countOf(marks, AxisMark::GridLine), gridLines);
    QCOMPARE(countOf(marks, AxisMark::Tick), ticks);
    QCOMPARE(countOf(marks, AxisMark::Label), labels);
}

void tst_AxesMarks::labelsSitBesideTheirTicks()
{
    ZoomRecord view;
    const QVector<bool> visible{false, true, false, false};
    const QVector<uint> decimals{0, 2, 0, 0};
    const double viewMinX[4] = {};
    const QVector<AxisMark> marks = axesMarks({view, true, false, visible, decimals, viewMinX}, QSize(400, 300));
    // Each time tick: its grid line, its tick, then the channel's time and unit labels.
    QCOMPARE(marks.at(0).line, QLine(50, 50, 50, 249));
    QCOMPARE(marks.at(1).line, QLine(50, 249, 50, 254));
    QCOMPARE(marks.at(2).channel, 1);
    QCOMPARE(marks.at(2).box, QRect(QPoint(15, 269), QPoint(84, 283)));
    QCOMPARE(marks.at(2).text, QStringLiteral("0.0"));
    QCOMPARE(marks.at(3).text, QStringLiteral("(ms)"));
    // The first value tick, at the bottom: CH2 on the right, with its decimals.
    const AxisMark &value = marks.at(44 + 2);
    QCOMPARE(value.box, QRect(QPoint(354, 234), QPoint(398, 253)));
    QCOMPARE(value.flags, int(Qt::AlignLeft | Qt::AlignVCenter));
    QCOMPARE(value.text, QStringLiteral("-1000.00"));
}

QTEST_APPLESS_MAIN(tst_AxesMarks)
#include "tst_axesmarks.moc"
