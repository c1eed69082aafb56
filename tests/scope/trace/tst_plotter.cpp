/*
 * Drives Plotter widgets through their setters, fed samples and the image save, and checks pixels,
 * label rectangles, stored settings and written files. The background picture is read straight
 * after the call that redraws it, whereas curves come from a plot thread, so those tests wait for
 * the thread to be idle and then for the expected pixels. A DialogRecorder, created before the
 * save, supplies the file name, filter and answer and records what was asked and reported. The
 * tests share one settings file, which is deleted before each run.
 */
#include "plotterfixture.h"
#include "dialogrecorder.h"
#include "filecontent.h"
#include "traceview.h"
#include "plotthread.h"
#include "settings.h"
#include "traceimage.h"

#include <QImageReader>
#include <QImageWriter>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

class tst_Plotter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void gridAndFrameInTheInverseOfTheBackground_data();
    void gridAndFrameInTheInverseOfTheBackground();
    void hiddenChannelHasNoLabelsAndNoCurve();
    void timeLabelsRunAndStop_data();
    void timeLabelsRunAndStop();
    void smallWidgetHandsNothingOver_data();
    void smallWidgetHandsNothingOver();
    void axisLabelsNeverRunTogether_data();
    void axisLabelsNeverRunTogether();
    void zeroTicksAndZeroSpansPaintWithoutCurves();
    void imageSaveWritesTheWidgetAndKeepsItsFolder();
    void imageSaveWritesEveryType_data();
    void imageSaveWritesEveryType();
    void imageSaveReportsWhatItCouldNotWrite_data();
    void imageSaveReportsWhatItCouldNotWrite();
    void imageSaveReplacesACompletedNameOnlyOnYes_data();
    void imageSaveReplacesACompletedNameOnlyOnYes();

private:
    QTemporaryDir workDir;
};

// Qt Test calls this once before the tests. Changing to a temporary folder makes relative file
// names resolve there, and the folder is removed together with the test object.
void tst_Plotter::initTestCase()
{
    QVERIFY(workDir.isValid());
    QDir::setCurrent(workDir.path());
}

// Qt Test calls this before each test function and again before each data row, so a save folder or
// range flag stored by one row cannot reach the next. A file that does not exist yet is no error,
// so the result is ignored.
void tst_Plotter::init()
{
    QFile::remove(QString::fromLatin1(SettingsFileName));
}

void tst_Plotter::gridAndFrameInTheInverseOfTheBackground_data()
{
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("foreground");
    QTest::addColumn<bool>("grid");
    QTest::newRow("black") << QColor(0, 0, 0) << QColor(255, 255, 255) << true;
    QTest::newRow("white") << QColor(QStringLiteral("#FFFFFF")) << QColor(0, 0, 0) << true;
    // Each component is subtracted from 255: 10, 200, 30 becomes 245, 55, 225. An uneven colour
    // tells this apart from merely choosing between black and white.
    QTest::newRow("coloured, no grid") << QColor(10, 200, 30) << QColor(245, 55, 225) << false;
}

void tst_Plotter::gridAndFrameInTheInverseOfTheBackground()
{
    QFETCH(QColor, background);
    QFETCH(QColor, foreground);
    QFETCH(bool, grid);

    Plotter p;
    // With no channel shown there are no coloured labels, which leaves the background and its
    // inverse to look for.
    showChannels(p, {false, false, false, false});
    p.setDisplayFlag(6, grid);
    p.setPlotBackground(background);
    QCOMPARE(p.foregroundColor, foreground);
    const QImage image = p.backgroundPixmap.toImage();
    QCOMPARE(image.size(), QSize(400, 300));
    // The frame lies on the plot area's edges.
    for (const QPoint &onFrame : {QPoint(50, 120), QPoint(349, 120), QPoint(120, 50), QPoint(120, 249)})
        QCOMPARE(image.pixelColor(onFrame), foreground);
    QCOMPARE(image.pixelColor(200, 120), background);
    // The middle vertical grid line, dashed, and its tick below the plot.
    const int gridX = 50 + 5 * (400 - 101) / 10;
    // Rows 51 to 248 leave out the frame, which would otherwise count as grid. The line is dashed,
    // so the test asks for some pixels and not for an exact number.
    QCOMPARE(pixelsOfColor(image, QRect(gridX, 51, 1, 198), foreground) > 0, grid);
    // The tick under the plot is expected in every row of the table, also with the grid switched
    // off.
    QVERIFY(pixelsOfColor(image, QRect(gridX, 250, 1, 4), foreground) > 0);
}

void tst_Plotter::hiddenChannelHasNoLabelsAndNoCurve()
{
    const QColor ch2(0, 255, 0);
    Plotter p;
    showChannels(p, {true, true, true, true});
    p.setCurveColors(QColor(255, 0, 0), ch2, QColor(0, 0, 255), QColor(255, 255, 0));
    p.setCoordinateMode(false);
    startRendering(p);
    feed(p, {});
    feed(p, constant(100000, 1), constant(100000, 300));
    p.runTimerOutSlot();
    QTRY_VERIFY_WITH_TIMEOUT(p.plotThread->isIdle(), 30000);
    // An idle thread does not yet mean that the widget has its picture. The QTRY macros keep the
    // event loop running while they wait, so a result sent from the thread can still arrive.
    QTRY_VERIFY_WITH_TIMEOUT(pixelsTinted(p.curveImage, p.curveImage.rect(), ch2) > 0, 30000);
    // Columns 354 to 398, right of the plot, where CH2's value labels are drawn.
    const QRect rightLabels(400 - 46, 0, 45, 300);
    QVERIFY(pixelsTinted(p.backgroundPixmap.toImage(), rightLabels, ch2) > 0);

    p.setChannelVisible(1, false);
    QTRY_VERIFY_WITH_TIMEOUT(p.plotThread->isIdle(), 30000);
    // The picture from before the change may still be in place, so the test waits for CH2's colour
    // to disappear instead of checking once.
    QTRY_COMPARE_WITH_TIMEOUT(pixelsTinted(p.curveImage, p.curveImage.rect(), ch2), 0, 30000);
    QCOMPARE(pixelsTinted(p.backgroundPixmap.toImage(), p.rect(), ch2), 0);
    // CH1 must still be there; otherwise an empty picture would also pass the check for CH2.
    QVERIFY(pixelsTinted(p.curveImage, p.curveImage.rect(), QColor(255, 0, 0)) > 0);
}

void tst_Plotter::timeLabelsRunAndStop_data()
{
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<double>("viewMinX");
    QTest::addColumn<int>("tick");
    QTest::addColumn<double>("label");
    // The view shows 100 s to 160 s of the data.
    QTest::newRow("running: first tick") << false << 400000.0 << 0 << 0.0;
    // The view spans 600000 data units at 10 units to the millisecond, so a running trace, counted
    // from the view's start, ends at 60000 ms.
    QTest::newRow("running: last tick") << false << 400000.0 << 10 << 60000.0;
    // A stopped trace counts from viewMinX: (1000000 - 400000) / 10 = 60000 ms.
    QTest::newRow("stopped: start of the view") << true << 400000.0 << 0 << 60000.0;
    QTest::newRow("stopped: end of the view") << true << 400000.0 << 10 << 120000.0;
    // Tick 3 of 10 lies at 1000000 + 3 * 60000 = 1180000 units, and with viewMinX at 0 that reads
    // 118000 ms.
    QTest::newRow("stopped: within the first minute") << true << 0.0 << 3 << 118000.0;
}

void tst_Plotter::timeLabelsRunAndStop()
{
    QFETCH(bool, stopped);
    QFETCH(double, viewMinX);
    QFETCH(int, tick);
    QFETCH(double, label);
    ZoomRecord view;
    // Only index 2 gets a range, so the expected labels come out only if the function reads the
    // channel it is asked for.
    view.minX[2] = 1000000;
    view.maxX[2] = 1600000;
    QCOMPARE(timeTickLabel(view, 2, tick, stopped, viewMinX), label);
}

void tst_Plotter::smallWidgetHandsNothingOver_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("handedOver");
    QTest::newRow("100 wide") << QSize(100, 300) << false;
    QTest::newRow("100 high") << QSize(300, 100) << false;
    // The margins use up 50 pixels on each side, so 101 is the smallest size that leaves any plot.
    QTest::newRow("101 square: one pixel of plot") << QSize(101, 101) << true;
}

void tst_Plotter::smallWidgetHandsNothingOver()
{
    QFETCH(QSize, size);
    QFETCH(bool, handedOver);
    Plotter p;
    // The first redraw hands 400 x 300 to the thread. If the second size is too small, those
    // values must still be there afterwards.
    p.resize(400, 300);
    p.redrawPlot();
    p.resize(size);
    p.redrawPlot();
    const RenderParameters handed = p.plotThread->renderParameters();
    QCOMPARE(QSize(handed.imageWidth, handed.imageHeight), handedOver ? size : QSize(400, 300));
    if (!handedOver) {
        const QImage plain = p.backgroundPixmap.toImage();
        // Every pixel has to be plain background, so a widget that is too small shows no frame,
        // tick or label.
        QCOMPARE(pixelsOfColor(plain, plain.rect(), p.backgroundColor), size.width() * size.height());
    }
}

void tst_Plotter::axisLabelsNeverRunTogether_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("top");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<int>("keptAtLeast");
    QTest::addColumn<bool>("endsKept");
    // Values wider than their boxes move in from the widget's edge, over the plot if they
    // must, rather than being cut; the time labels, which crowd a narrow plot, thin out.
    QTest::newRow("narrow, short values") << QSize(400, 300) << 100.0 << 0 << 60 << true;
    QTest::newRow("narrow, long values") << QSize(400, 300) << 3435973836.0 << 0 << 60 << true;
    QTest::newRow("two decimals") << QSize(551, 400) << 1000.0 << 2 << 60 << true;
    // Room for all: only the last time labels give way to "(ms)", the lowest row kept whole.
    QTest::newRow("wide, short values") << QSize(1400, 600) << 100.0 << 0 << 87 << true;
    QTest::newRow("low, short values") << QSize(700, 160) << 100.0 << 0 << 40 << true;
    // Too small a widget for the long values: they are left out, never cut.
    QTest::newRow("tiny, long values") << QSize(120, 300) << 1e14 << 2 << 1 << false;
}

// No two axis labels share a pixel or touch, none runs off the widget, and every label
// pixel drawn beside the plot belongs to one of the labels kept.
void tst_Plotter::axisLabelsNeverRunTogether()
{
    QFETCH(QSize, size);
    QFETCH(double, top);
    QFETCH(int, decimals);
    QFETCH(int, keptAtLeast);
    QFETCH(bool, endsKept);
    // Each channel has a strong colour of its own, so label ink can be told from the frame, grid
    // and ticks.
    const QColor colors[] = {Qt::red, Qt::green, Qt::blue, Qt::magenta};
    Plotter p;
    // The desktop's font, with which the labels' rows stand clear of each other.
    p.setFont(QFont(QStringLiteral("Sans Serif"), 9));
    showChannels(p, {true, true, true, true});
    p.resize(size);
    p.setCurveColors(colors[0], colors[1], colors[2], colors[3]);
    ZoomRecord record;
    // A range from -top to top puts minus signs on the lower labels, which makes them the widest
    // ones.
    for (int c = 0; c < 4; ++c) {
        record.minY[c] = -top;
        record.maxY[c] = top;
    }
    p.resetZoomHistory(record);
    for (int c = 0; c < 4; ++c)
        p.setChannelDecimals(c, uint(decimals));
    p.redrawPlot();

    // This is a reference to the widget's own list, taken after the last redraw; another redraw
    // further down would change it under the loops.
    const QVector<QRect> &labels = p.axisLabelRects;
    QVERIFY2(labels.size() >= keptAtLeast, qPrintable(QString::number(labels.size())));
    for (int a = 0; a < labels.size(); ++a) {
        QVERIFY(labels[a].left() >= 0 && labels[a].right() < size.width());
        QVERIFY(labels[a].top() >= 0 && labels[a].bottom() < size.height());
        // Each pair is compared once. Widening one rectangle by a pixel on both sides makes
        // neighbours that touch count as overlapping: one ending at column 9 then meets one
        // starting at column 10.
        for (int b = a + 1; b < labels.size(); ++b)
            QVERIFY2(!labels[a].adjusted(-1, 0, 1, 0).intersects(labels[b]),
                     qPrintable(QStringLiteral("%1 and %2").arg(a).arg(b)));
    }
    // CH1's values at both ends of the axis, from the widget's left edge.
    for (const int y : {50, size.height() - 51}) {
        const bool shown = std::any_of(labels.begin(), labels.end(), [y](const QRect &label) {
            return label.left() < 45 && label.top() >= y - 15 && label.bottom() <= y + 4;
        });
        // The comparison works both ways: the tiny widget passes only if neither end has a label.
        QCOMPARE(shown, endsKept);
    }
    const QImage image = p.backgroundPixmap.toImage();
    // Each kept label is drawn whole: ink near both ends of its rectangle (a minus sign
    // starts a pixel or two in).
    const auto inked = [&image, &colors](const QRect &area) {
        return std::any_of(std::begin(colors), std::end(colors),
                           [&](const QColor &color) { return pixelsTinted(image, area, color) > 0; });
    };
    for (const QRect &label : labels) {
        QVERIFY(inked(QRect(label.left(), label.top(), 4, label.height())));
        // QRect::right() is the last column inside the rectangle, so the strip of 4 starts at
        // right() - 3. A label cut off on this side would leave it without ink.
        QVERIFY(inked(QRect(label.right() - 3, label.top(), 4, label.height())));
    }
    // In a 400 x 300 widget this covers columns 45 to 348 and rows 50 to 253, the plot with its
    // left and lower ticks. Long values may move in over the plot, so the search for stray ink
    // stays outside it.
    const QRect plotAndTicks(45, 50, size.width() - 96, size.height() - 96);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (plotAndTicks.contains(x, y))
                continue;
            bool tinted = false;
            for (const QColor &color : colors)
                tinted = tinted || pixelsTinted(image, QRect(x, y, 1, 1), color) > 0;
            if (!tinted)
                continue;
            // One pixel of slack is allowed around each rectangle for ink at the edges of the
            // letters.
            const bool inLabel = std::any_of(labels.begin(), labels.end(), [x, y](const QRect &label) {
                return label.adjusted(-1, -1, 1, 1).contains(x, y);
            });
            QVERIFY2(inLabel, qPrintable(QStringLiteral("label pixel at %1, %2").arg(x).arg(y)));
        }
    }
}

void tst_Plotter::zeroTicksAndZeroSpansPaintWithoutCurves()
{
    // Kept ranges without stored values give every channel a value span of 0.
    SettingsFile().setValue(QStringLiteral("NeedSetYaxis/NeedSetYaxis"), true);
    Plotter p;
    showChannels(p, {true, true, true, true});
    p.setPlotBackground(Qt::black);
    p.setCurveColors(Qt::red, Qt::green, Qt::blue, Qt::yellow);
    startRendering(p);
    feed(p, {});
    feed(p, constant(100000, 0), constant(100000, 1), constant(100000, 2));
    p.runTimerOutSlot();
    // Confirms the starting point: the samples arrived, yet the range is still 0 to 0. Without
    // this, the missing curves below could have another cause.
    QCOMPARE(view(p).minY[0], 0.0);
    QCOMPARE(view(p).maxY[0], 0.0);
    // CH3 gets a range of its own and shows that the curves reached the screen.
    p.zoomHistory[p.zoomIndex].minY[2] = -10;
    // The record in use is changed in place, so redrawPlot() has to follow before the thread works
    // with the new range. CH3's constant 2 then lies inside -10 to 10.
    p.zoomHistory[p.zoomIndex].maxY[2] = 10;
    p.redrawPlot();
    QTRY_VERIFY_WITH_TIMEOUT(p.plotThread->isIdle(), 30000);
    // Blue is awaited first. Only once it is visible do the zero counts for red and green say
    // something about their spans and not about a picture still on its way.
    QTRY_VERIFY_WITH_TIMEOUT(pixelsTinted(p.curveImage, p.curveImage.rect(), Qt::blue) > 0, 30000);
    QCOMPARE(pixelsTinted(p.curveImage, p.curveImage.rect(), Qt::red), 0);
    QCOMPARE(pixelsTinted(p.curveImage, p.curveImage.rect(), Qt::green), 0);

    // No tick on either axis: no grid, ticks or labels, only the frame.
    ZoomRecord noTicks;
    for (int c = 0; c < 4; ++c)
        noTicks.xTicks[c] = noTicks.yTicks[c] = 0;
    p.resetZoomHistory(noTicks);
    const QImage image = p.backgroundPixmap.toImage();
    // The frame is the outline of 300 x 200 pixels. Adding the sides counts each corner twice, so
    // 4 are taken off: 996 pixels.
    QCOMPARE(pixelsOfColor(image, image.rect(), p.foregroundColor), 2 * (300 + 200) - 4);
    // The remaining 120000 - 996 = 119004 pixels are background. The two counts add up to the
    // whole picture, which leaves no room for a label in any other colour.
    QCOMPARE(pixelsOfColor(image, image.rect(), p.backgroundColor), 400 * 300 - (2 * (300 + 200) - 4));
}

void tst_Plotter::imageSaveWritesTheWidgetAndKeepsItsFolder()
{
    QTemporaryDir folder;
    DialogRecorder dialogs;
    dialogs.fileName = folder.filePath(QStringLiteral("run1.png"));
    // A reference, so the request of the second save below shows up in it too.
    const QList<DialogRecorder::FileRequest> &requests = dialogs.fileRequests;

    Plotter p;
    p.resize(420, 310);
    p.setChannelsVisible(true, true, true, true, true);
    p.setXMeasurement(true);
    p.saveWaveImage();
    QCOMPARE(dialogs.messages.size(), 1);
    const DialogRecorder::Message box = dialogs.messages.at(0);
    QCOMPARE(box.icon, QMessageBox::Information);
    QCOMPARE(box.title, QStringLiteral("Save  Wave Image"));
    QCOMPARE(box.text, QStringLiteral("Succeed Save Wave Image "));
    QCOMPARE(box.parent, &p);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.defaultButton, QMessageBox::NoButton);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).kind, DialogRecorder::FileRequest::Save);
    QCOMPARE(requests.at(0).parent, &p);
    QCOMPARE(requests.at(0).caption, QStringLiteral("SaveWaveImage"));
    // Without a stored folder the dialog starts in the user's pictures (or home) folder.
    QCOMPARE(requests.at(0).directory, traceImageStartFolder(QString()) + QStringLiteral("/plotter"));
    // The expected folder above comes from the same helper as the real one, so an empty result
    // would match itself; this check rules that out.
    QVERIFY(requests.at(0).directory != QStringLiteral("/plotter"));
    QCOMPARE(requests.at(0).filter, traceImageFilters().join(QStringLiteral(";;")));
    // One filter is spelled out for the same reason: the list itself comes from the program.
    QVERIFY(requests.at(0).filter.contains(QStringLiteral("BMP(*.bmp)")));
    QImage saved(dialogs.fileName);
    QCOMPARE(saved.size(), QSize(420, 310));
    // The X cursors are in the image.
    QCOMPARE(saved.pixelColor(50, 150), QColor(Qt::red));
    QCOMPARE(SettingsFile().value(QStringLiteral("SavePath/savePixmapPath")).toString(), folder.path());

    // Cancelled: nothing written, the folder kept, no box.
    dialogs.fileName.clear();
    p.saveWaveImage();
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(requests.size(), 2);
    // The folder stored by the first save is now where the dialog starts, with the proposed name
    // added.
    QCOMPARE(requests.at(1).directory, folder.path() + QStringLiteral("/plotter"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("run1.png")});
    QCOMPARE(SettingsFile().value(QStringLiteral("SavePath/savePixmapPath")).toString(), folder.path());
}

void tst_Plotter::imageSaveReplacesACompletedNameOnlyOnYes_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("no") << false;
    QTest::newRow("yes") << true;
}

// The proposed name "plotter" with PNG chosen names plotter.png: the dialog is told the
// suffix, and the program asks before it replaces the file all the same.
void tst_Plotter::imageSaveReplacesACompletedNameOnlyOnYes()
{
    QFETCH(bool, yes);
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("plotter.png"));
    const QByteArray old = "an older image";
    {
        // The inner block closes the file before the save, so the old bytes are on disk when the
        // program looks for an existing file.
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(old), qint64(old.size()));
    }
    DialogRecorder dialogs;
    dialogs.fileName = folder.filePath(QStringLiteral("plotter"));
    dialogs.selectedFilter = QStringLiteral("PNG(*.png)");
    dialogs.answer = yes ? QMessageBox::Yes : QMessageBox::No;
    Plotter p;
    p.resize(420, 310);
    p.saveWaveImage();

    QCOMPARE(dialogs.fileRequests.size(), 1);
    QCOMPARE(dialogs.fileRequests.first().defaultSuffix, QStringLiteral("png"));
    QVERIFY(!dialogs.messages.isEmpty());
    const DialogRecorder::Message question = dialogs.messages.first();
    QCOMPARE(question.text, QStringLiteral("plotter.png already exists.\nDo you want to replace it?"));
    QCOMPARE(question.title, QStringLiteral("SaveWaveImage"));
    QCOMPARE(question.parent, &p);
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(question.defaultButton, QMessageBox::No);
    // Holds for both answers: the save leaves no second file behind, such as one named plotter
    // without a suffix.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("plotter.png")});
    if (yes) {
        QCOMPARE(dialogs.texts().last(), QStringLiteral("Succeed Save Wave Image "));
        QCOMPARE(QImage(target).size(), QSize(420, 310));
    } else {
        // After No the question is the only box, with no report of success or failure, and the old
        // bytes are untouched.
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(fileContent(target), old);
    }
}

void tst_Plotter::imageSaveWritesEveryType_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");

    for (const QString &filter : traceImageFilters()) {
        // For "PNG(*.png)" the part after the first dot is "png)", and dropping the last character
        // leaves "png". This works only while a filter holds a single pattern.
        const QString suffix = filter.section(QLatin1Char('.'), 1).chopped(1);
        QTest::addRow("plotter, %s", qPrintable(filter)) << "plotter" << filter << "plotter." + suffix;
    }
    // These names bring their own suffix, which has to win over the PNG filter; the one in
    // capitals must keep its spelling.
    QStringList named{"wave.png", "wave.jpg", "wave.bmp", "wave.svg", "wave.pdf", "WAVE.PNG"};
    // GIF needs a writer in the Qt installation. Where there is none,
    // imageSaveReportsWhatItCouldNotWrite() expects the same name to fail.
    if (QImageWriter::supportedImageFormats().contains("gif"))
        named.append(QStringLiteral("wave.gif"));
    for (const QString &name : named)
        QTest::addRow("%s, PNG filter", qPrintable(name)) << name << "PNG(*.png)" << name;
}

// Each file reads back as the type its suffix names and shows the widget at its size, the
// X cursors included.
void tst_Plotter::imageSaveWritesEveryType()
{
    QFETCH(QString, chosen);
    QFETCH(QString, filter);
    QFETCH(QString, written);

    QTemporaryDir folder;
    DialogRecorder dialogs;
    dialogs.fileName = folder.filePath(chosen);
    dialogs.selectedFilter = filter;
    const QSize size(420, 310);
    Plotter p;
    p.resize(size);
    p.setChannelsVisible(true, true, true, true, true);
    p.setXMeasurement(true);
    p.saveWaveImage();
    QCOMPARE(dialogs.texts(), QStringList{"Succeed Save Wave Image "});
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{written});
    QCOMPARE(SettingsFile().value(QStringLiteral("SavePath/savePixmapPath")).toString(), folder.path());

    const QString path = folder.filePath(written);
    const QString suffix = QFileInfo(written).suffix().toLower();
    // The PDF is not rendered; its signature and page size are read from the bytes, and the
    // function returns before the picture comparison.
    if (suffix == QLatin1String("pdf")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        QVERIFY(content.startsWith("%PDF-"));
        // One point of the page for each pixel of the widget: "/MediaBox [0 0 width height]".
        const int box = content.indexOf("/MediaBox");
        QVERIFY(box >= 0);
        const int open = content.indexOf('[', box);
        const int close = content.indexOf(']', open);
        QVERIFY(open > 0 && close > open);
        // A box of "[0 0 420 310]" splits into four numbers; simplified() first reduces line
        // breaks and repeated spaces to single spaces.
        const QList<QByteArray> corners = content.mid(open + 1, close - open - 1).simplified().split(' ');
        QCOMPARE(corners.size(), 4);
        QCOMPARE(corners[0].toDouble(), 0.0);
        QCOMPARE(corners[1].toDouble(), 0.0);
        QCOMPARE(qRound(corners[2].toDouble()), size.width());
        QCOMPARE(qRound(corners[3].toDouble()), size.height());
        return;
    }
    // Both pictures are brought to RGB32, so the comparison depends on colours and not on how a
    // format stores its pixels or alpha.
    const QImage shown = p.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage image;
    if (suffix == QLatin1String("svg")) {
        QSvgRenderer renderer(path);
        QVERIFY(renderer.isValid());
        QCOMPARE(renderer.viewBox(), QRect(QPoint(0, 0), size));
        // Its size in millimetres comes back to within a pixel.
        QVERIFY(qAbs(renderer.defaultSize().width() - size.width()) <= 1);
        QVERIFY(qAbs(renderer.defaultSize().height() - size.height()) <= 1);
        image = QImage(size, QImage::Format_RGB32);
        // A new QImage has undefined content, so it is filled first. Anything the SVG leaves
        // unpainted stays black and adds to the difference measured below.
        image.fill(Qt::black);
        QPainter painter(&image);
        renderer.render(&painter);
    } else {
        QImageReader reader(path);
        // Qt's reader reports "jpeg" for files with the suffix jpg; the other types are named like
        // their suffix.
        QCOMPARE(reader.format(), suffix == QLatin1String("jpg") ? QByteArray("jpeg") : suffix.toLatin1());
        image = reader.read().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(image.size(), size);
    }
    // PNG and BMP lose nothing, so they must match pixel for pixel and need none of the tolerant
    // checks that follow.
    if (suffix == QLatin1String("png") || suffix == QLatin1String("bmp")) {
        QCOMPARE(image, shown);
        return;
    }
    // JPG and the SVG's embedded pictures come back close to what the widget shows.
    QCOMPARE(image.size(), shown.size());
    qint64 difference = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QRgb a = image.pixel(x, y);
            const QRgb b = shown.pixel(x, y);
            difference += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
        }
    }
    // Allows an average of less than 4 levels for each of the three colour components: 3 * 4 * 420
    // * 310 = 1562400 in total.
    QVERIFY2(difference < 3LL * 4 * size.width() * size.height(), qPrintable(QString::number(difference)));
    int reddish = 0;
    for (int y = 60; y < 240; ++y) {
        const QRgb c = image.pixel(50, y);
        // Each comparison adds 0 or 1. Lossy storage blurs a thin line, so red only has to exceed
        // green and blue by more than 64, and one such pixel in the column is enough.
        reddish += qRed(c) > qGreen(c) + 64 && qRed(c) > qBlue(c) + 64;
    }
    QVERIFY(reddish > 0);
}

void tst_Plotter::imageSaveReportsWhatItCouldNotWrite_data()
{
    QTest::addColumn<QString>("name");
    if (!QImageWriter::supportedImageFormats().contains("gif"))
        QTest::newRow("GIF without a writer") << "wave.gif";
    QTest::newRow("unknown suffix") << "wave.xyz";
    QTest::newRow("folder that does not exist") << "missing/wave.png";
    // SVG has a row of its own because QImageWriter does not write that type, so its failure is
    // reported from another place.
    QTest::newRow("SVG in a folder that does not exist") << "missing/wave.svg";
}

// The box keeps its text and adds what the writer or the file system said.
void tst_Plotter::imageSaveReportsWhatItCouldNotWrite()
{
    QFETCH(QString, name);

    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    DialogRecorder dialogs;
    dialogs.fileName = path;
    Plotter p;
    p.resize(400, 300);
    p.saveWaveImage();
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(dialogs.messages.at(0).title, QStringLiteral("Save  Wave Image"));
    QCOMPARE(dialogs.messages.at(0).text, QStringLiteral("Failed to save wave image!"));
    // The wording depends on the writer or the system, so only its presence is checked.
    QVERIFY(!dialogs.messages.at(0).informativeText.isEmpty());
    QCOMPARE(dialogs.messages.at(0).icon, QMessageBox::Information);
    QVERIFY(!QFile::exists(path));
    // The listing must be empty too, so a failed save leaves no partial file under another name
    // either.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
    // The chosen folder is remembered even though the save failed; for "missing/wave.png" that is
    // a folder that does not exist.
    QCOMPARE(SettingsFile().value(QStringLiteral("SavePath/savePixmapPath")).toString(), QFileInfo(path).path());
}

QTEST_MAIN(tst_Plotter)
#include "tst_plotter.moc"
