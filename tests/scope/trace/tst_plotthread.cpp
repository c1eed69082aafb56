#include "plotthread.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

RenderParameters parametersWith(double minY)
{
    RenderParameters p;
    p.plotArea = QRect(QPoint(50, 50), QPoint(249, 149));
    p.imageWidth = 300;
    p.imageHeight = 200;
    p.view.minY[0] = minY;
    p.curveColors = {Qt::red, Qt::green, Qt::blue, Qt::white};
    p.channelVisible = {true, true, true, true};
    p.curveRising = {true, true, true, true};
    QVector<QPointF> curve;
    for (int i = 0; i < 1000; ++i)
        curve.append(QPointF(i * 600.0, (i % 50) * 20.0 - 500));
    p.curves[0] = curve;
    return p;
}

// Hands the images over to the test's thread, as the trace widget gets them: a spy on the
// render thread's own signal would be filled from that thread while the test reads it.
class ImageRelay : public QObject
{
    Q_OBJECT

signals:
    void updateImage(QImage image);
};

// Runs the thread for a test and ends it however the test ends.
struct RunningThread
{
    PlotThread thread;
    ImageRelay relay;
    QSignalSpy images{&relay, &ImageRelay::updateImage};
    RunningThread()
    {
        QObject::connect(&thread, &PlotThread::updateImage, &relay, &ImageRelay::updateImage, Qt::QueuedConnection);
    }
    ~RunningThread()
    {
        thread.requestStop();
        thread.wait();
    }
};

} // namespace

class tst_PlotThread : public QObject
{
    Q_OBJECT

private slots:
    void rendersNothingBeforeTheFirstHandOff();
    void handOffBeforeTheStartIsRenderedByTheFirstPass();
    void oneImagePerChangeAndNoneForAnUnchangedOne();
    void emptyCurvesGiveOneTransparentImage();
    void stopRequestWakesTheIdleThread();
    void aDonePassHoldsNoCurves();
};

void tst_PlotThread::rendersNothingBeforeTheFirstHandOff()
{
    RunningThread r;
    r.thread.start();
    QTRY_VERIFY_WITH_TIMEOUT(r.thread.isRunning(), 30000);
    r.thread.handOff(parametersWith(-1000));
    QVERIFY(r.images.wait(30000));
    // The pass that drew the first hand-off was the thread's first.
    QCOMPARE(r.thread.renderPassCount(), 1);
}

void tst_PlotThread::handOffBeforeTheStartIsRenderedByTheFirstPass()
{
    RunningThread r;
    // Hand-offs before the start come down to one pass with the latest parameters.
    for (int i = 0; i < 20; ++i)
        r.thread.handOff(parametersWith(-1000 - i));
    r.thread.start();
    QVERIFY(r.images.wait(30000));
    QCOMPARE(r.thread.renderPassCount(), 1);
    QCOMPARE(r.images.at(0).at(0).value<QImage>(), renderCurveImage(parametersWith(-1019)));
}

void tst_PlotThread::oneImagePerChangeAndNoneForAnUnchangedOne()
{
    RunningThread r;
    r.thread.start();
    r.thread.handOff(parametersWith(-1000));
    QVERIFY(r.images.wait(30000));

    r.thread.handOff(parametersWith(-1000));
    QTRY_COMPARE_WITH_TIMEOUT(r.thread.renderPassCount(), 2, 30000);
    QCOMPARE(r.images.count(), 1);

    r.thread.handOff(parametersWith(-900));
    QVERIFY(r.images.wait(30000));
    QCOMPARE(r.images.count(), 2);
    QCOMPARE(r.thread.renderPassCount(), 3);
}

void tst_PlotThread::emptyCurvesGiveOneTransparentImage()
{
    RunningThread r;
    r.thread.start();
    RenderParameters p = parametersWith(-1000);
    p.curves.clear();
    r.thread.handOff(p);
    QVERIFY(r.images.wait(30000));
    const QImage image = r.images.at(0).at(0).value<QImage>();
    QCOMPARE(image.size(), QSize(300, 200));
    QCOMPARE(image.format(), QImage::Format_ARGB32);
    QImage transparent(image.size(), QImage::Format_ARGB32);
    transparent.fill(Qt::transparent);
    QCOMPARE(image, transparent);
    r.thread.handOff(p);
    QTRY_COMPARE_WITH_TIMEOUT(r.thread.renderPassCount(), 2, 30000);
    QCOMPARE(r.images.count(), 1);
}

void tst_PlotThread::stopRequestWakesTheIdleThread()
{
    PlotThread thread;
    thread.start();
    QTRY_VERIFY_WITH_TIMEOUT(thread.isRunning(), 30000);
    thread.requestStop();
    QVERIFY(thread.wait(30000));
    QCOMPARE(thread.renderPassCount(), 0);
}

void tst_PlotThread::aDonePassHoldsNoCurves()
{
    // The trace widget appends to the buffers it handed over: once the pass is done
    // nothing in the thread shares them, so an append copies nothing.
    RunningThread r;
    const RenderParameters p = parametersWith(-1000);
    r.thread.handOff(p);
    QCOMPARE(r.thread.renderParameters().curves, p.curves);
    r.thread.start();
    QVERIFY(r.images.wait(30000));
    QTRY_VERIFY_WITH_TIMEOUT(r.thread.isIdle(), 30000);
    QVERIFY(r.thread.renderParameters().curves.isEmpty());
    QVERIFY(p.curves.isDetached());
}

QTEST_MAIN(tst_PlotThread)
#include "tst_plotthread.moc"
