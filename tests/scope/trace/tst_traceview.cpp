/*
 * Checks that views built from samples near the largest double stay usable. Each data row gives
 * the smallest and largest sample of the four channels; the test builds views from them by
 * following, auto adjusting, showing all and switching the coordinate mode, each with individual
 * and shared ranges. It then scrolls, zooms and rubber-bands each view. The resulting records go
 * through faultOf(), which returns an empty string or the first thing found wrong, so a failure
 * names the view, the command and the channel.
 */
#include "measurement.h"
#include "traceview.h"
#include "zoomrecord.h"

#include <QtTest>
#include <cfloat>
#include <cmath>

namespace {

const QSize WidgetSize(800, 500);

// Every bound finite and every range open; steps, ticks and pixel readouts finite, ticks
// in order. Empty when all holds, else what failed.
QString faultOf(const ZoomRecord &r)
{
    for (int c = 0; c < 4; ++c) {
        const auto where = [c](const char *what) { return QStringLiteral("CH%1: %2").arg(c + 1).arg(QLatin1String(what)); };
        // The order test is written as a negated less-than, so equal bounds count as a fault as
        // well as reversed ones.
        if (!std::isfinite(r.minX[c]) || !std::isfinite(r.maxX[c]) || !(r.minX[c] < r.maxX[c]))
            return where("time range");
        if (!std::isfinite(r.minY[c]) || !std::isfinite(r.maxY[c]) || !(r.minY[c] < r.maxY[c]))
            return where("value range") + QStringLiteral(" %1..%2").arg(r.minY[c]).arg(r.maxY[c]);
        // Between -1e308 and 1e308 the span is 2e308, past the largest double of about 1.8e308. A
        // step worked out as max - min divided by the ticks would be infinite, so the share must
        // come out finite without that difference.
        const double step = spanShare(r.minY[c], r.maxY[c], r.yTicks[c]);
        if (!std::isfinite(step) || step < 0)
            return where("value step");
        // n ticks divide the axis into n parts, which makes n + 1 labels, both ends included.
        for (int tick = 0; tick <= r.yTicks[c]; ++tick) {
            const double label = valueTickLabel(r, c, tick);
            if (!std::isfinite(label))
                return where("value tick");
            // Equal neighbours pass: with a small range at a huge value, rounding can give two
            // ticks one label.
            if (tick > 0 && label < valueTickLabel(r, c, tick - 1))
                return where("value ticks out of order");
        }
        for (int tick = 0; tick <= r.xTicks[c]; ++tick) {
            if (!std::isfinite(timeTickLabel(r, c, tick, true, 0)))
                return where("time tick");
        }
        // Rows -1000 and 5000 lie far outside the height of 500, as a pointer dragged out of the
        // widget may.
        if (!std::isfinite(valuePerPixel(r, c, WidgetSize.height()))
            || !std::isfinite(valueAtPixel(r, c, -1000, WidgetSize.height()))
            || !std::isfinite(valueAtPixel(r, c, 5000, WidgetSize.height()))
            || !std::isfinite(cursorValueDifference(r, c, 0, WidgetSize.height(), WidgetSize.height())))
            return where("value under a pixel");
    }
    return QString();
}

} // namespace

class tst_TraceView : public QObject
{
    Q_OBJECT

private slots:
    void viewsOfExtremeDataAreFiniteAndOrdered_data();
    void viewsOfExtremeDataAreFiniteAndOrdered();
};

void tst_TraceView::viewsOfExtremeDataAreFiniteAndOrdered_data()
{
    // The smallest and largest sample of each channel.
    QTest::addColumn<QVector<double>>("lows");
    QTest::addColumn<QVector<double>>("highs");
    const double big = 1e308;
    const double most = DBL_MAX;
    QTest::newRow("±1e308") << QVector<double>{-big, -big, -big, -big} << QVector<double>{big, big, big, big};
    QTest::newRow("±DBL_MAX") << QVector<double>{-most, -most, -most, -most} << QVector<double>{most, most, most, most};
    // Lowest and highest are the same here, so the range has to be widened. Near DBL_MAX adding 1
    // changes nothing and adding a large margin overflows.
    QTest::newRow("one value per channel at the edges")
        << QVector<double>{most, -most, big, -big} << QVector<double>{most, -most, big, -big};
    QTest::newRow("channels apart") << QVector<double>{-most, 0, -big, 1} << QVector<double>{-big, most, 2, big};
}

void tst_TraceView::viewsOfExtremeDataAreFiniteAndOrdered()
{
    QFETCH(QVector<double>, lows);
    QFETCH(QVector<double>, highs);
    const QList<long double> steps = makeStepTable();
    // CH2 has data for 1250 time units and CH3 starts at 400000; the other two span the first
    // 600000.
    const double viewMinX[4] = {0, 0, 400000, 0};
    const double viewMaxX[4] = {600000, 1250, 1000000, 600000};
    const QVector<bool> visible{true, true, true, true};
    const TraceExtents extents{highs.constData(), lows.constData(), viewMinX, viewMaxX, viewMaxX, visible};
    const QVector<uint> decimals{0, 1, 2, 3};

    QList<QPair<QString, ZoomRecord>> views;
    for (bool individual : {true, false}) {
        const QString mode = individual ? QStringLiteral(", individual") : QStringLiteral(", shared");
        views.append({"follow" + mode, followLatestRecord(ZoomRecord(), individual, steps, extents)});
        views.append({"auto adjust" + mode, autoAdjustRecord(individual, decimals, extents)});
        views.append({"show all" + mode, showAllRecord(individual, steps, extents)});
        views.append({"coordinate mode" + mode, coordinateModeRecord(ZoomRecord(), individual, false, steps, extents)});
    }

    // What the view commands make of each of them stays finite and ordered too.
    ZoomSelection all;
    std::fill(std::begin(all.channels), std::end(all.channels), true);
    all.timeAxis = all.valueAxis = true;
    const QRect beyondThePlot(QPoint(-200, -300), QPoint(1500, 2000));
    for (const auto &view : qAsConst(views)) {
        QVERIFY2(faultOf(view.second).isEmpty(), qPrintable(view.first + ": " + faultOf(view.second)));
        ZoomRecord up = view.second;
        ZoomRecord down = view.second;
        ZoomRecord out = view.second;
        // Fifty rounds let growth pile up: a factor of 1.2 each time comes to about 9100 in all.
        for (int i = 0; i < 50; ++i) {
            up.scroll(3, 1000, 0);
            down.scroll(-3, -1000, 0);
            out = zoomOutRecord(out, all, viewMinX, viewMaxX);
        }
        const bool hasData[4] = {true, true, true, true};
        // The result is optional, so the check after it has to leave the test before *banded is
        // read.
        const std::optional<ZoomRecord> banded = rubberBandRecord(view.second, beyondThePlot, WidgetSize.width(),
                                                                  WidgetSize.height(), viewMinX, viewMaxX, hasData);
        QVERIFY2(banded, qPrintable(view.first + ": no rubber band view"));
        const QList<QPair<QString, ZoomRecord>> derived{
            {"scrolled up", up},
            {"scrolled down", down},
            {"zoomed out", out},
            {"zoomed in", zoomInRecord(view.second, all)},
            {"rubber band", *banded},
        };
        for (const auto &record : derived) {
            const QString fault = faultOf(record.second);
            QVERIFY2(fault.isEmpty(), qPrintable(view.first + ", " + record.first + ": " + fault));
        }
    }
}

QTEST_APPLESS_MAIN(tst_TraceView)
#include "tst_traceview.moc"
