/*
 * Drives a Plotter through its measuring cursors, the pointer readout and the FFT window, and
 * checks the widget's fields, drawn layers and signals after each step. Tests put samples and a
 * view in place first, then send mouse events or call the slots directly. Expected numbers come
 * from the geometry: the plot begins 50 pixels inside the widget, and samples are 1.25 time units
 * apart. Most measuring needs the scope stopped, and the FFT also needs the X measurement switched
 * on, because its samples are those between the two X cursors.
 */
#include "plotterfixture.h"
#include "dialogrecorder.h"
#include "traceview.h"
#include "plotthread.h"
#include "settings.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// Qt Test runs each private slot as a test of its own, apart from initTestCase and init. A slot
// ending in _data fills a table, and the slot with the same name without the suffix then runs once
// per row.
class tst_PlotterMeasure : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void fftWindowIsBuiltHiddenWithFourTitledPlots();
    void pressStartsRubberBandOrGrabsCursor_data();
    void pressStartsRubberBandOrGrabsCursor();
    void xCursorsMeasureAndSendTheValuesUnderThem();
    void yCursorsSendTheSampleOfTheirValue();
    void pointerReadout_data();
    void pointerReadout();
    void cursorsKeepTheirPlaceAcrossAResize();
    void fftNeedsAStoppedScopeAndTheXMeasurement_data();
    void fftNeedsAStoppedScopeAndTheXMeasurement();
    void fftPadsToTheTableLength_data();
    void fftPadsToTheTableLength();
    void fftOfHiddenAndEmptyChannels();

private:
    // Lives as long as the test object and deletes the directory with it, so files written there
    // do not outlast the run.
    QTemporaryDir workDir;
};

void tst_PlotterMeasure::initTestCase()
{
    QVERIFY(workDir.isValid());
    // Relative file names resolve against the current directory, so this has to happen before the
    // first Plotter is built.
    QDir::setCurrent(workDir.path());
}

// Runs before each test and again before each data row. A Plotter may take its first view from
// stored settings, so a leftover file would make a result depend on the order of the tests.
// Removing a file that does not exist just returns false, which is fine here.
void tst_PlotterMeasure::init()
{
    QFile::remove(QString::fromLatin1(SettingsFileName));
}

void tst_PlotterMeasure::fftWindowIsBuiltHiddenWithFourTitledPlots()
{
    Plotter p;
    p.show();
    // Returns as soon as the window is exposed; the minute is an upper limit for slow machines.
    QVERIFY(QTest::qWaitForWindowExposed(&p, 60000));
    QVERIFY(p.fftWindow.isWindow());
    QVERIFY(!p.fftWindow.isVisible());
    QCOMPARE(p.fftWindow.windowTitle(), QStringLiteral("Fast Fourier Transform"));
    QCOMPARE(p.fftWindow.size(), QSize(1200, 600));
    for (int c = 0; c < 4; ++c) {
        QCustomPlot *plot = p.fftPlots[c];
        QVERIFY(plot);
        QCOMPARE(plot->parentWidget(), &p.fftWindow);
        // QCustomPlot starts with its axis rectangle in cell (0, 0). The cast therefore gives null
        // unless a title row was inserted above it.
        auto *title = qobject_cast<QCPTextElement *>(plot->plotLayout()->element(0, 0));
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("CH%1").arg(c + 1));
    }
    // findChildren searches recursively, so this also rules out a fifth plot nested deeper in the
    // window.
    QCOMPARE(p.fftWindow.findChildren<QCustomPlot *>().size(), 4);
    QVERIFY(p.revocationButton->isHidden());
    QVERIFY(p.recoverButton->isHidden());
    QCOMPARE(p.revocationButton->toolTip(), QStringLiteral("Revocation"));
    QCOMPARE(p.recoverButton->toolTip(), QStringLiteral("Recover"));
}

// A cursor is grabbed in the strip outside the plot, X cursors above it and Y cursors to its left,
// with a reach of five pixels. Pressing inside the plot starts the rubber band instead.
void tst_PlotterMeasure::pressStartsRubberBandOrGrabsCursor_data()
{
    QTest::addColumn<bool>("xOn");
    QTest::addColumn<bool>("yOn");
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QVector<bool>>("grabbed"); // x1, x2, y1, y2
    QTest::addColumn<bool>("rubberBand");

    // Cursors at x 200 and 300, y 100 and 200; the widget is 400 x 300.
    const QVector<bool> none{false, false, false, false};
    QTest::newRow("corner: the X strip is asked first") << true << true << false << int(Qt::LeftButton)
                                                        << QPoint(48, 47) << none << false;
    QTest::newRow("corner with X off: nothing") << false << true << false << int(Qt::LeftButton)
                                                << QPoint(48, 47) << none << false;
    // |205 - 200| = 5 still grabs, and the next row with a distance of 6 does not, which pins the
    // limit from both sides.
    QTest::newRow("x1 five pixels away") << true << true << false << int(Qt::LeftButton) << QPoint(205, 40)
                                         << QVector<bool>{true, false, false, false} << false;
    QTest::newRow("x1 six pixels away") << true << true << false << int(Qt::LeftButton) << QPoint(206, 40)
                                        << none << false;
    QTest::newRow("x2 within reach") << true << false << false << int(Qt::LeftButton) << QPoint(296, 31)
                                     << QVector<bool>{false, true, false, false} << false;
    QTest::newRow("y2 within reach") << false << true << false << int(Qt::LeftButton) << QPoint(40, 195)
                                     << QVector<bool>{false, false, false, true} << false;
    // The pointer sits exactly on y1, so the switched-off measurement is what prevents the grab.
    QTest::newRow("Y strip with Y off") << true << false << false << int(Qt::LeftButton) << QPoint(40, 100)
                                        << none << false;
    // Exactly on x1 with both measurements on, so the button alone decides.
    QTest::newRow("right button") << true << true << false << int(Qt::RightButton) << QPoint(200, 40)
                                  << none << false;
    QTest::newRow("while running") << true << true << true << int(Qt::LeftButton) << QPoint(200, 40) << none
                                   << false;
    QTest::newRow("plot corner starts a rubber band") << true << true << false << int(Qt::LeftButton)
                                                      << QPoint(50, 50) << none << true;
    QTest::newRow("no rubber band while running") << true << true << true << int(Qt::LeftButton)
                                                  << QPoint(100, 100) << none << false;
}

void tst_PlotterMeasure::pressStartsRubberBandOrGrabsCursor()
{
    QFETCH(bool, xOn);
    QFETCH(bool, yOn);
    QFETCH(bool, running);
    QFETCH(int, button);
    QFETCH(QPoint, at);
    QFETCH(QVector<bool>, grabbed);
    QFETCH(bool, rubberBand);

    Plotter p;
    showChannels(p, {true, true, true, true});
    // The slot takes the stopped state, hence the negation.
    p.receiveScopIsStopSlot(!running);
    // The fields are set directly because setXMeasurement and setYMeasurement place the cursors
    // themselves and would replace the positions below.
    p.xMeasurementOn = xOn;
    p.yMeasurementOn = yOn;
    p.x1CursorPos = 200;
    p.x2CursorPos = 300;
    p.y1CursorPos = 100;
    p.y2CursorPos = 200;
    // No release follows, so the grab flags and the rubber band are seen in the middle of the
    // gesture.
    QTest::mousePress(&p, Qt::MouseButton(button), Qt::NoModifier, at);
    // The extra parentheses keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE((QVector<bool>{p.grabX1, p.grabX2, p.grabY1, p.grabY2}), grabbed);
    QCOMPARE(p.rubberBandShown, rubberBand);
    if (rubberBand) {
        // A QRect built from the same point twice is 1 x 1 pixel, the band before any movement.
        QCOMPARE(p.rubberBandRect, QRect(at, at));
        QCOMPARE(p.cursor().shape(), Qt::CrossCursor);
    }
}

// Follows x1 and x2 through press, move and release. Moving sends the sample values under the
// cursor at once, while minimum, maximum and average of the section wait for the release.
void tst_PlotterMeasure::xCursorsMeasureAndSendTheValuesUnderThem()
{
    Plotter p;
    showRampOneUnitPerPixel(p);

    p.setXMeasurement(true);
    QCOMPARE(p.x1CursorPos, 50.0);
    QCOMPARE(p.x2CursorPos, 950.0);
    QCOMPARE(p.x2CursorRatio, 1.0);
    QCOMPARE(p.x2CursorTime[0], 900.0);
    // Each channel converts the pixel with its own time range, so the same cursor reads 900 on CH1
    // and a whole FollowSpan on CH2.
    QCOMPARE(p.x2CursorTime[1], FollowSpan);
    // Samples 0 to 720 lie between 0 and 900.
    QCOMPARE(p.sectionMin[0], 0.0);
    // Sample 720 lies at 720 x 1.25 = 900, exactly on x2, so the section includes its end. The
    // ramp's values equal the sample numbers, which makes the average (0 + 720) / 2 = 360.
    QCOMPARE(p.sectionMax[0], 720.0);
    QCOMPARE(p.sectionAverage[0], 360.0);

    QSignalSpy sent(&p, &Plotter::sendMoveLineYSignal);
    sendMouse(p, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(54, 40));
    QVERIFY(p.grabX1);
    sendMouse(p, QEvent::MouseMove, Qt::LeftButton, QPoint(60, 40));
    // Pixel 60 is time 10, and 10 / 1.25 = 8 is a whole number, so sample 8 is sent below. The
    // channels without a matching sample report 0.
    QCOMPARE(p.x1CursorPos, 60.0);
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.at(0).at(0).value<QVector<double>>(), (QVector<double>{8, 0, 0, 0}));
    // Time 14 matches no sample: the value stays.
    sendMouse(p, QEvent::MouseMove, Qt::LeftButton, QPoint(64, 40));
    QCOMPARE(sent.count(), 2);
    QCOMPARE(sent.at(1).at(0).value<QVector<double>>(), (QVector<double>{8, 0, 0, 0}));
    // The statistics follow only on the drop.
    QCOMPARE(p.sectionMin[0], 0.0);
    sendMouse(p, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(64, 40));
    QVERIFY(!p.grabX1);
    // The first sample at or after time 14 is number 12, at time 15. The average becomes (12 +
    // 720) / 2 = 366.
    QCOMPARE(p.sectionMin[0], 12.0);
    QCOMPARE(p.sectionAverage[0], 366.0);

    // x2 dropped left of x1: nothing lies between them, the statistics stay.
    drag(p, QPoint(948, 45), {QPoint(30, 45)});
    // The drop at pixel 30 is pulled back to the plot's left edge.
    QCOMPARE(p.x2CursorPos, 50.0);
    QCOMPARE(p.x2CursorRatio, 0.0);
    QCOMPARE(p.sectionMin[0], 12.0);
    QCOMPARE(p.sectionMax[0], 720.0);

    // Within reach of both, x1 is grabbed.
    p.x1CursorPos = 200;
    // The press at 203 is 3 pixels from x1 and 4 from x2, both inside the reach of five.
    p.x2CursorPos = 207;
    sendMouse(p, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(203, 40));
    QVERIFY(p.grabX1);
    QVERIFY(!p.grabX2);
}

// A Y cursor stands for a value, not a time, so it looks for a sample that has this value. The
// plot covers rows 50 to 550 here, and values grow upwards.
void tst_PlotterMeasure::yCursorsSendTheSampleOfTheirValue()
{
    Plotter p;
    p.resize(1000, 600);
    p.setChannelsVisible(true, true, false, false, true);
    feedRamp(p, 800);
    p.setYMeasurement(true);
    // The start places are 0.65 and 0.35 of the plot height: 0.65 x 500 + 50 = 375 and 0.35 x 500
    // + 50 = 225.
    QCOMPARE(p.y1CursorPos, 375.0);
    QCOMPARE(p.y2CursorPos, 225.0);
    // Row 375 is 175 of 500 pixels above the bottom, and in the view from -1000 to 1000 this is
    // -1000 + 0.35 x 2000 = -300.
    QCOMPARE(p.y1CursorValue[0], -300.0);
    QCOMPARE(p.y2CursorValue[0], 300.0);

    // A range of 500 over 500 rows makes the value simply 550 minus the row.
    ZoomRecord onePerPixel;
    onePerPixel.minY[0] = onePerPixel.minY[1] = 0;
    onePerPixel.maxY[0] = onePerPixel.maxY[1] = 500;
    p.resetZoomHistory(onePerPixel);
    QSignalSpy sent(&p, &Plotter::sendMoveLineYSignal);
    // y1 at row 400 reads 150, a sample of CH1; CH2 has none, so it keeps its value.
    drag(p, QPoint(40, 372), {QPoint(40, 400)});
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.at(0).at(0).value<QVector<double>>(), (QVector<double>{150, 0, 0, 0}));
    QCOMPARE(p.y1CursorPos, 400.0);
    QCOMPARE(p.y1CursorRatio, 0.7);
    // Dragged to the bottom y2 stops one pixel higher than it lands when dropped there.
    drag(p, QPoint(40, 228), {QPoint(40, 550)});
    QCOMPARE(p.y2CursorPos, 550.0);
    // Press and move without a release show the limit that holds while dragging, 549, against the
    // 550 reached by the drop above.
    sendMouse(p, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(40, 548));
    sendMouse(p, QEvent::MouseMove, Qt::LeftButton, QPoint(40, 550));
    QCOMPARE(p.y2CursorPos, 549.0);
}

// The value column holds what CH1's probe must read afterwards; -1 means that the probe left it
// untouched.
void tst_PlotterMeasure::pointerReadout_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QPointF>("box");
    QTest::addColumn<double>("value");

    // Pixel 300 is time 250, and 250 / 1.25 gives sample 200.
    QTest::newRow("inside") << QPoint(300, 200) << true << true << QPointF(300, 200) << 200.0;
    // Time 850 is sample 680. The box cannot start at the pointer here and is moved left and up to
    // stay inside.
    QTest::newRow("near the right and bottom edges") << QPoint(900, 500) << true << true << QPointF(645, 420)
                                                     << 680.0;
    // Time 9 falls between samples 7 and 8. The line and the box are still drawn, and just the
    // value stays.
    QTest::newRow("time matching no sample") << QPoint(59, 200) << true << true << QPointF(59, 200) << -1.0;
    QTest::newRow("outside the plot") << QPoint(30, 200) << true << false << QPointF() << -1.0;
    QTest::newRow("while running") << QPoint(300, 200) << false << false << QPointF() << -1.0;
}

void tst_PlotterMeasure::pointerReadout()
{
    QFETCH(QPoint, at);
    QFETCH(bool, stopped);
    QFETCH(bool, shown);
    QFETCH(QPointF, box);
    QFETCH(double, value);

    Plotter p;
    showRampOneUnitPerPixel(p);
    p.receiveScopIsStopSlot(stopped);
    // The ramp starts at 0 and rises, so -1 can not come from a sample.
    p.probeValue[0] = -1;
    sendMouse(p, QEvent::MouseButtonPress, Qt::RightButton, at);
    sendMouse(p, QEvent::MouseButtonRelease, Qt::RightButton, at);
    QCOMPARE(p.probeValue[0], value);
    QCOMPARE(!p.probeLayer.isNull(), shown);
    if (shown) {
        QCOMPARE(QPointF(p.probeBoxX, p.probeBoxY), box);
        QCOMPARE(p.probeTime[0], at.x() - 50.0);
        // Row 300 differs from the pointer's row in the shown cases, so a red pixel there belongs
        // to the vertical line through the pointer.
        QCOMPARE(p.probeLayer.toImage().pixelColor(at.x(), 300), QColor(Qt::red));
        // A point just inside the box must be opaque, which shows that the box was painted at the
        // expected place.
        QCOMPARE(p.probeLayer.toImage().pixelColor(int(box.x()) + 8, int(box.y()) + 12).alpha(), 255);
    }
}

// Cursors are kept as a ratio of the plot, and their pixels are worked out again from it after a
// resize. The layers have to be redrawn at the new size as well.
void tst_PlotterMeasure::cursorsKeepTheirPlaceAcrossAResize()
{
    Plotter p;
    p.resize(1000, 600);
    p.setChannelsVisible(true, true, true, true, true);
    p.show();
    QVERIFY(QTest::qWaitForWindowExposed(&p, 60000));
    p.setXMeasurement(true);
    p.setYMeasurement(true);
    drag(p, QPoint(950, 40), {QPoint(500, 40)});
    // (500 - 50) / 900 = 0.5. At the new width of 600 the plot is 500 pixels wide, so x2 belongs
    // at 50 + 0.5 x 500 = 300.
    QCOMPARE(p.x2CursorRatio, 0.5);

    p.resize(600, 400);
    // A resize of a shown window may take effect later through the event loop, hence the polling.
    QTRY_COMPARE_WITH_TIMEOUT(p.x2CursorPos, 300.0, 30000);
    QCOMPARE(p.x1CursorPos, 50.0);
    QCOMPARE(p.y1CursorPos, 0.65 * 300 + 50);
    QCOMPARE(p.y2CursorPos, 0.35 * 300 + 50);
    const QImage x2 = p.x2CursorLayer.toImage();
    QCOMPARE(x2.size(), QSize(600, 400));
    QCOMPARE(x2.pixelColor(300, 200), QColor(Qt::red));
    // The cursor's pixel from before the resize must be transparent, or the old line would still
    // be visible.
    QCOMPARE(x2.pixelColor(500, 200).alpha(), 0);
    const QImage y1 = p.y1CursorLayer.toImage();
    QCOMPARE(y1.size(), QSize(600, 400));
    QCOMPARE(y1.pixelColor(300, int(p.y1CursorPos)), QColor(Qt::red));
    QCOMPARE(p.xReadoutLayer.size(), QSize(600, 400));
}

void tst_PlotterMeasure::fftNeedsAStoppedScopeAndTheXMeasurement_data()
{
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<bool>("xOn");
    QTest::newRow("running") << false << true;
    QTest::newRow("X measurement off") << true << false;
}

// Calculates one valid spectrum first and then takes away one condition. The refusal must show its
// message and leave both the hidden window and the earlier curves as they were.
void tst_PlotterMeasure::fftNeedsAStoppedScopeAndTheXMeasurement()
{
    QFETCH(bool, stopped);
    QFETCH(bool, xOn);

    Plotter p;
    measureLevels(p, 128, 3, 1);
    p.showFft();
    // Hidden again so that the visibility check at the end says something about the refused call.
    p.fftWindow.hide();
    const QVector<QPointF> before = plotted(p.fftPlots[0]);
    p.receiveScopIsStopSlot(stopped);
    p.xMeasurementOn = xOn;
    DialogRecorder dialogs;
    p.showFft();
    QCOMPARE(dialogs.messages.size(), 1);
    const DialogRecorder::Message box = dialogs.messages.at(0);
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.parent, &p);
    QCOMPARE(box.title, QString());
    QCOMPARE(box.text, QStringLiteral("Failed to calculate the FFT \nPlease Turn on the X-Axis measurement"));
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.defaultButton, QMessageBox::NoButton);
    QVERIFY(!p.fftWindow.isVisible());
    QCOMPARE(plotted(p.fftPlots[0]), before);
}

// The transform length is the next one in a table, and the samples are filled up to it. There is
// no 256, so 200 samples go to 512.
void tst_PlotterMeasure::fftPadsToTheTableLength_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("length");

    QTest::newRow("64: a table length") << 64 << 64;
    QTest::newRow("128") << 128 << 128;
    QTest::newRow("200: no 256 in the table") << 200 << 512;
    QTest::newRow("1000") << 1000 << 1024;
}

void tst_PlotterMeasure::fftPadsToTheTableLength()
{
    QFETCH(int, count);
    QFETCH(int, length);

    Plotter p;
    measureLevels(p, count, 3, -2);
    p.showFft();
    QVERIFY(p.fftWindow.isVisible());
    QCOMPARE(p.x1CursorTime[0], 0.0);
    // Compared in whole units: 64 samples end at 78.75, and adding 0.5 before truncating gives 79.
    QCOMPARE(int(p.x2CursorTime[0]), int((count - 1) * 1.25 + 0.5));

    const QVector<QPointF> ch1 = plotted(p.fftPlots[0]);
    // One point per frequency below half the sampling rate, so half the transform length.
    QCOMPARE(ch1.size(), length / 2);
    // 60 s hold 480000 samples, which is 8000 per second. With a length of 64 the points are 125
    // Hz apart, with 512 they are 15.625 Hz apart.
    QCOMPARE(ch1.at(1).x(), 8000.0 / length);
    QCOMPARE(ch1.last().x(), (length / 2 - 1) * 8000.0 / length);
    // The constant's level at 0 Hz; without padding nothing elsewhere.
    QCOMPARE(ch1.at(0).y(), 3.0);
    // A level of -2 shows as 2 because the plot gives magnitudes. The padded rows expect the full
    // level too, so the scale follows the number of real samples: dividing by 512 instead of 200
    // would turn 3 into about 1.17.
    QCOMPARE(plotted(p.fftPlots[1]).at(0).y(), 2.0);
    // Padding turns a constant into a step, which spreads over other frequencies, so the check for
    // zero holds just for the unpadded lengths. The tolerance covers rounding.
    if (count == length) {
        for (int k = 1; k < ch1.size(); ++k)
            QVERIFY(std::abs(ch1.at(k).y()) < 1e-9);
    }
    QCOMPARE(p.fftPlots[0]->xAxis->label(), QStringLiteral("X/Hz"));
    QCOMPARE(p.fftPlots[0]->yAxis->label(), QStringLiteral("Y/An"));
    QCOMPARE(p.fftPlots[0]->xAxis->labelColor(), QColor(Qt::red));
    QCOMPARE(p.fftPlots[1]->graph(0)->pen().color(), QColor(Qt::green));
    QCOMPARE(p.fftPlots[0]->interactions(), QCP::Interactions(QCP::iRangeDrag | QCP::iRangeZoom));

    // Once more on the same data: the same plots, one graph each.
    p.showFft();
    // A second call must replace the graph and not add another one on top.
    QCOMPARE(p.fftPlots[0]->graphCount(), 1);
    QCOMPARE(plotted(p.fftPlots[0]), ch1);
}

void tst_PlotterMeasure::fftOfHiddenAndEmptyChannels()
{
    Plotter p;
    measureLevels(p, 128, 3, 1);
    p.showFft();
    QCOMPARE(p.fftPlots[1]->graphCount(), 1);
    QCOMPARE(p.fftPlots[2]->graphCount(), 0);

    // A hidden channel loses its graph and keeps its labels; its cursor times still follow.
    p.setChannelVisible(1, false);
    p.x1CursorPos = 60;
    p.showFft();
    QCOMPARE(p.fftPlots[1]->graphCount(), 0);
    QCOMPARE(p.fftPlots[1]->xAxis->label(), QStringLiteral("X/Hz"));
    // CH2 is hidden, yet its cursor time is taken from the new pixel: 10 pixels into the plot at
    // 10 units per pixel.
    QCOMPARE(p.x1CursorTime[1], 100.0);

    // Nothing between the cursors: one point at 0 Hz whose amplitude is no number.
    p.x1CursorPos = 900;
    // x1 right of x2 leaves an empty section, which must neither crash nor keep the previous
    // spectrum.
    p.x2CursorPos = 100;
    p.showFft();
    const QVector<QPointF> empty = plotted(p.fftPlots[0]);
    QCOMPARE(empty.size(), 1);
    QCOMPARE(empty.at(0).x(), 0.0);
    // NaN is not equal to any number, itself included, so it needs its own test.
    QVERIFY(std::isnan(empty.at(0).y()));
    QCOMPARE(p.fftPlots[0]->yAxis->label(), QStringLiteral("Y/An"));
    QCOMPARE(p.fftPlots[0]->yAxis->labelColor(), QColor(Qt::red));
}

// Supplies main with an application object. The moc output is included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(tst_PlotterMeasure)
#include "tst_plottermeasure.moc"
