// The trace widget's curve rendering with full buffers: four channels of 800 000 points,
// antialiased, drawn by the widget's drawer (visible range, reduced per pixel column), by
// the plain full draw (every point as one polyline) and by QCustomPlot (adaptive
// sampling, antialiased graphs, replotted into an offscreen pixmap), side by side, for
// three views at two widget sizes. Then the GUI thread's time for one view tick and for
// the batch after it, and the process's CPU time over 10 s with the scope stopped.
//
// Each frame is timed on the wall clock and by the process's CPU time, which counts every
// thread: the drawer traces on two. The drawer also runs with its helper thread refused,
// as it does when none can be had, to show it on one thread. The methods run interleaved,
// round after round, and each figure is the median (and minimum) of the rounds.
//
// The scope window is 900 x 685; its trace widget, beside the property groups and above
// the channel rows, is taken as 660 x 480.
#include "benchfigures.h"
#include "curvedrawer.h"
#include "plotter.h"
#include "plotthread.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <dlfcn.h>
#include <map>
#include <pthread.h>
#include <qcustomplot.h>
#include <string>
#include <vector>

// While set, no thread can be started in this process, as when the system has none to
// give: the drawer then traces on its calling thread alone.
std::atomic<bool> refuseThreads{false};
std::atomic<int> refusedThreads{0};

// Takes the place of the C library's for this program only, to refuse threads on demand.
extern "C" int pthread_create(pthread_t *thread, const pthread_attr_t *attr, void *(*start)(void *), void *arg)
{
    using Create = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
    static const Create create = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    if (refuseThreads) {
        ++refusedThreads;
        return EAGAIN;
    }
    return create(thread, attr, start, arg);
}

namespace {

constexpr int FullBuffer = 800000;
constexpr double TargetMs = 20.0;

struct View {
    const char *name;
    double minX;
    double maxX;
};
const View Views[] = {{"all", 0, FullBuffer * 1.25}, {"newest60s", FullBuffer * 1.25 - 600000, FullBuffer * 1.25},
                      {"zoom1s", FullBuffer * 1.25 - 10000, FullBuffer * 1.25}};

struct Size {
    const char *name;
    int width;
    int height;
};
const Size Sizes[] = {{"scope", 660, 480}, {"1920x1080", 1920, 1080}};

const QColor Colors[4] = {Qt::yellow, Qt::green, Qt::cyan, Qt::magenta};

QVector<QPointF> channelCurve(int channel)
{
    QVector<QPointF> points;
    points.reserve(FullBuffer);
    quint32 seed = 7 + channel;
    for (int i = 0; i < FullBuffer; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double noise = int(seed >> 8) % 100 - 50;
        double y = 0;
        switch (channel) {
        case 0: y = 300 * std::sin(i / 20000.0) + 3 * noise; break;
        case 1: y = 400 * std::sin(2 * M_PI * i / 8000) + 100 * std::sin(2 * M_PI * i / 160); break;
        case 2: y = (i / 40000) % 2 ? 500 : -500; break;
        default: y = -800 + (i % 100000) / 100000.0 * 1600 + noise; break;
        }
        points.append(QPointF(i * 1.25, y));
    }
    return points;
}

// The curves as the trace widget hands them on: series of its chunked buffers.
const QMap<int, PointSeries> &curves()
{
    static const QMap<int, PointSeries> all = [] {
        QMap<int, PointSeries> map;
        for (int c = 0; c < 4; ++c) {
            SampleBuffer buffer;
            for (const QPointF &point : channelCurve(c))
                buffer.append(point);
            map[c] = buffer.series();
        }
        return map;
    }();
    return all;
}

RenderParameters parameters(const View &view, const Size &size)
{
    RenderParameters p;
    p.plotArea = QRect(QPoint(50, 50), QPoint(size.width - 51, size.height - 51));
    p.imageWidth = size.width;
    p.imageHeight = size.height;
    for (int c = 0; c < 4; ++c) {
        p.view.minX[c] = view.minX;
        p.view.maxX[c] = view.maxX;
        p.curveColors.append(Colors[c]);
    }
    p.channelVisible = {true, true, true, true};
    p.curveRising = {true, true, true, true};
    p.curves = curves();
    return p;
}

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// Per run, the mean wall time and process CPU time of a frame, in ms, by benchmark key.
struct FrameTimes {
    std::vector<double> wallMs;
    std::vector<double> cpuMs;
};
std::map<std::string, FrameTimes> frameTimes;

// Times every frame of the run by both clocks; one frame first, untimed, warms the caches
// unless `warm` is false.
template <typename Draw>
void timeFrames(benchmark::State &state, const std::string &name, const Draw &draw, bool warm = true)
{
    if (warm)
        draw();
    double wall = 0;
    double cpu = 0;
    long frames = 0;
    for (auto _ : state) {
        const double cpuBefore = processCpuSeconds();
        const auto before = std::chrono::steady_clock::now();
        draw();
        wall += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count();
        cpu += 1000 * (processCpuSeconds() - cpuBefore);
        ++frames;
    }
    if (frames > 0) {
        frameTimes[name].wallMs.push_back(wall / frames);
        frameTimes[name].cpuMs.push_back(cpu / frames);
        state.counters["cpu_ms"] = cpu / frames;
    }
}

std::string key(const char *method, const View &view, const Size &size);

void drawer(benchmark::State &state, View view, Size size)
{
    const RenderParameters p = parameters(view, size);
    timeFrames(state, key("drawer", view, size), [&] { benchmark::DoNotOptimize(renderCurveImage(p)); });
}

void drawerOneThread(benchmark::State &state, View view, Size size)
{
    const RenderParameters p = parameters(view, size);
    refuseThreads = true;
    timeFrames(state, key("one_thread", view, size), [&] { benchmark::DoNotOptimize(renderCurveImage(p)); });
    refuseThreads = false;
}

void fullDraw(benchmark::State &state, View view, Size size)
{
    const RenderParameters p = parameters(view, size);
    timeFrames(state, key("full", view, size),
               [&] { benchmark::DoNotOptimize(renderCurveImage(p, CurveDrawOptions::plain())); }, false);
}

void customPlot(benchmark::State &state, View view, Size size)
{
    QCustomPlot plot;
    plot.resize(size.width, size.height);
    plot.setAntialiasedElements(QCP::aePlottables);
    for (int c = 0; c < 4; ++c) {
        QVector<double> keys;
        QVector<double> values;
        keys.reserve(FullBuffer);
        values.reserve(FullBuffer);
        for (const QPointF &point : curves()[c]) {
            keys.append(point.x());
            values.append(point.y());
        }
        QCPGraph *graph = plot.addGraph();
        graph->setData(keys, values, true);
        graph->setPen(QPen(Colors[c], 1));
        graph->setAdaptiveSampling(true);
        graph->setAntialiased(true);
    }
    plot.xAxis->setRange(view.minX, view.maxX);
    plot.yAxis->setRange(-1000, 1000);
    timeFrames(state, key("QCustomPlot", view, size),
               [&] { benchmark::DoNotOptimize(plot.toPixmap(size.width, size.height)); });
}

std::string key(const char *method, const View &view, const Size &size)
{
    return std::string(method) + "/" + view.name + "/" + size.name;
}

// A trace widget as the scope leaves it: full buffers, one view tick, then stopped.
void fillWidget(Plotter &plotter)
{
    plotter.resize(Sizes[0].width, Sizes[0].height);
    plotter.setCurveColors(Colors[0], Colors[1], Colors[2], Colors[3]);
    plotter.setChannelsVisible(true, true, true, true, true);
    plotter.setCoordinateMode(false);
    plotter.receivePlotterDataScopeSlot({}, {}, {}, {});
    QVector<double> values[4];
    for (int c = 0; c < 4; ++c)
        for (const QPointF &point : curves()[c])
            values[c].append(point.y());
    plotter.receivePlotterDataScopeSlot(values[0], values[1], values[2], values[3]);
}

void waitForIdle(Plotter &plotter)
{
    QElapsedTimer bound;
    bound.start();
    while (!plotter.plotThread->isIdle() && bound.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

void sendMouse(Plotter &plotter, QEvent::Type type, Qt::MouseButton button, const QPoint &at)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, at, plotter.mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(&plotter, &event);
}

struct CursorTimes {
    double xDragMs = 0;
    double yDragMs = 0;
    double xDropMs = 0;
    double readoutMs = 0;
};

// The cursors' GUI-thread work with full buffers on a stopped scope: one mouse move of a
// grabbed X cursor (time lookups) and of a Y cursor (value lookups, which walk the
// buffers), an X cursor drop (statistics between the cursors) and one right-click readout.
CursorTimes measureCursors()
{
    Plotter plotter;
    fillWidget(plotter);
    plotter.runTimerOutSlot();
    plotter.receiveScopIsStopSlot(true);
    plotter.setXMeasurement(true);
    plotter.setYMeasurement(true);
    const int w = plotter.width();
    const int h = plotter.height();
    constexpr int Steps = 20;
    CursorTimes times;
    QElapsedTimer clock;

    sendMouse(plotter, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(w - 50, 40));
    for (int i = 0; i < Steps; ++i) {
        clock.restart();
        sendMouse(plotter, QEvent::MouseMove, Qt::LeftButton, QPoint(w - 60 - i, 40));
        times.xDragMs += clock.nsecsElapsed() / 1e6 / Steps;
    }
    clock.restart();
    sendMouse(plotter, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(w - 80, 40));
    times.xDropMs = clock.nsecsElapsed() / 1e6;

    // A value no sample has: every visible channel is walked to its end.
    sendMouse(plotter, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(40, int(plotter.y1CursorPos)));
    for (int i = 0; i < Steps; ++i) {
        clock.restart();
        sendMouse(plotter, QEvent::MouseMove, Qt::LeftButton, QPoint(40, h / 2 + i));
        times.yDragMs += clock.nsecsElapsed() / 1e6 / Steps;
    }
    sendMouse(plotter, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(40, h / 2));

    for (int i = 0; i < Steps; ++i) {
        clock.restart();
        sendMouse(plotter, QEvent::MouseButtonRelease, Qt::RightButton, QPoint(w - 60 - i, h / 2));
        times.readoutMs += clock.nsecsElapsed() / 1e6 / Steps;
    }
    return times;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir workDir;
    QDir::setCurrent(workDir.path());
    benchmark::Initialize(&argc, argv);

    const std::string startLoad = BenchFigures::loadAverage();
    using Method = void (*)(benchmark::State &, View, Size);
    struct Registered {
        const char *name;
        Method run;
        int frames;
        bool everyRound; // the full draw, slow and set against nothing, runs in the first round only
    };
    const Registered methods[] = {{"drawer", drawer, 20, true},
                                  {"one_thread", drawerOneThread, 20, true},
                                  {"QCustomPlot", customPlot, 10, true},
                                  {"full", fullDraw, 1, false}};
    for (int round = 1; round <= BenchFigures::Rounds; ++round)
        for (const Size &size : Sizes)
            for (const View &view : Views)
                for (const Registered &method : methods) {
                    if (round > 1 && !method.everyRound)
                        continue;
                    const std::string name = key(method.name, view, size) + "/round:" + std::to_string(round);
                    benchmark::RegisterBenchmark(name.c_str(), method.run, view, size)
                        ->Iterations(method.frames)->UseRealTime()->Unit(benchmark::kMillisecond);
                }
    benchmark::RunSpecifiedBenchmarks();

    // The GUI thread's share of following the data: the view tick hands the full buffers
    // on; a batch that comes while the render pass still holds them pays for the copy that
    // keeps the handed-on curves intact, one after the pass copies nothing.
    double tickMs = 0;
    double batchMs = 0;
    std::vector<double> laterBatches;
    double idleCpuSeconds = 0;
    {
        Plotter plotter;
        fillWidget(plotter);
        plotter.setRunning(true);
        const QVector<double> batch(80, 1.0); // 10 ms of samples
        constexpr int Ticks = 20;
        QElapsedTimer clock;
        for (int i = 0; i < Ticks; ++i) {
            clock.restart();
            plotter.runTimerOutSlot();
            tickMs += clock.nsecsElapsed() / 1e6 / Ticks;
            clock.restart();
            plotter.receivePlotterDataScopeSlot(batch, batch, batch, batch);
            batchMs += clock.nsecsElapsed() / 1e6 / Ticks;
            waitForIdle(plotter);
            clock.restart();
            plotter.receivePlotterDataScopeSlot(batch, batch, batch, batch);
            laterBatches.push_back(clock.nsecsElapsed() / 1e6);
        }
        plotter.setRunning(false);
        plotter.receiveScopIsStopSlot(true);
        waitForIdle(plotter);

        const double before = processCpuSeconds();
        QTimer::singleShot(10000, &app, &QCoreApplication::quit);
        app.exec();
        idleCpuSeconds = processCpuSeconds() - before;
    }

    const CursorTimes cursors = measureCursors();

    std::printf("\nTrace rendering, four channels of %d points, antialiased (target: drawer <= %.0f ms at the "
                "scope's size, its CPU time a frame at most QCustomPlot's everywhere)\n", FullBuffer, TargetMs);
    const auto wall = [](const std::string &name) { return BenchFigures::median(frameTimes[name].wallMs); };
    const auto cpu = [](const std::string &name) { return BenchFigures::median(frameTimes[name].cpuMs); };
    std::printf("Medians of %d interleaved rounds (the full draw: one frame in the first round); wall time a frame,\n"
                "and the process's CPU time a frame (all threads):\n",
                BenchFigures::Rounds);
    for (const Size &size : Sizes)
        for (const View &view : Views) {
            const double d = wall(key("drawer", view, size));
            const double f = wall(key("full", view, size));
            const double q = wall(key("QCustomPlot", view, size));
            std::printf("render %s %s: drawer %.2f ms, full %.2f ms, QCustomPlot %.2f ms\n", view.name, size.name, d,
                        f, q);
        }
    std::printf("\nmin / median of the rounds, ms a frame:\n");
    std::printf("%-22s %17s %17s %17s %17s %17s\n", "", "drawer", "drawer cpu", "one thread", "QCustomPlot",
                "QCustomPlot cpu");
    for (const Size &size : Sizes)
        for (const View &view : Views) {
            std::printf("%-22s", (std::string(view.name) + " " + size.name).c_str());
            const std::vector<double> *columns[] = {
                &frameTimes[key("drawer", view, size)].wallMs, &frameTimes[key("drawer", view, size)].cpuMs,
                &frameTimes[key("one_thread", view, size)].wallMs, &frameTimes[key("QCustomPlot", view, size)].wallMs,
                &frameTimes[key("QCustomPlot", view, size)].cpuMs};
            for (const std::vector<double> *column : columns)
                std::printf(" %8.2f/%8.2f", BenchFigures::minimum(*column), BenchFigures::median(*column));
            std::printf("\n");
        }
    std::printf("(helper threads refused in the one-thread runs: %d)\n\n", refusedThreads.load());
    bool met = true;
    for (const Size &size : Sizes)
        for (const View &view : Views) {
            const double d = wall(key("drawer", view, size));
            const double dc = cpu(key("drawer", view, size));
            const double qc = cpu(key("QCustomPlot", view, size));
            met = met && dc <= qc && (size.width != Sizes[0].width || d <= TargetMs);
            std::printf("render %s %s: drawer %.2f ms cpu %.2f ms, one thread %.2f ms, QCustomPlot %.2f ms cpu %.2f ms\n",
                        view.name, size.name, d, dc, wall(key("one_thread", view, size)),
                        wall(key("QCustomPlot", view, size)), qc);
        }
    std::printf("targets met: %s\n", met ? "yes" : "no");
    // Now and then a batch also trims 10 000 points off every buffer: the median is the
    // common batch, the largest one of those.
    std::sort(laterBatches.begin(), laterBatches.end());
    std::printf("GUI thread, one view tick with full buffers: %.2f ms; a batch while its render pass runs: %.2f ms; "
                "a batch after the pass: median %.3f ms, largest %.2f ms\n",
                tickMs, batchMs, laterBatches[laterBatches.size() / 2], laterBatches.back());
    std::printf("process CPU time over 10 s with full buffers and the scope stopped: %.3f s\n", idleCpuSeconds);
    std::printf("cursors with full buffers: X drag step %.3f ms, Y drag step %.3f ms, X drop (statistics) %.3f ms, "
                "pointer readout %.3f ms\n",
                cursors.xDragMs, cursors.yDragMs, cursors.xDropMs, cursors.readoutMs);
    std::printf("load average: %s at the start, %s at the end\n", startLoad.c_str(), BenchFigures::loadAverage().c_str());
    return 0;
}
