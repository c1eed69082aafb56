#ifndef COVERAGECANVAS_H
#define COVERAGECANVAS_H

#include <QColor>
#include <QPointF>
#include <QRect>
#include <vector>

class QImage;

// Strokes through one narrow slice of a column at once: `crossings` of them through the rows
// innerTop..innerBottom, and only `topCrossings` of them on above, up to `top`, and
// `bottomCrossings` on below, down to `bottom` (pixel coordinates, in this order).
struct VerticalRun
{
    double top;
    double innerTop;
    double innerBottom;
    double bottom;
    float topCrossings;
    float crossings;
    float bottomCrossings;
};

// Rasterises one channel's antialiased strokes (pen width 1) inside a clip rectangle and
// then lays them over an image in the channel's colour.
//
// Coverage is gathered as optical density, -ln(1 - coverage) per stroke, so that strokes
// over one pixel add up as source-over blending of each stroke on its own would: many
// faint strokes through a pixel come out nearly opaque, as they do when each segment of a
// dense trace is blended separately. A stroke's coverage follows the usual single-pixel
// antialiasing: along its major axis each pixel is covered by the share of the stroke
// that lies in it, across it the stroke is split between the two nearest pixels.
//
// A vertical run stands for many strokes through one narrow slice of a column at once, so
// a reduced trace costs one run instead of its hundreds of segments.
class CoverageCanvas
{
public:
    // Sizes the buffers for `clip` (image coordinates); nothing is drawn outside it.
    void begin(const QRect &clip);

    // The stroke from `from` to `to`; a cap extends it half a pixel beyond that end.
    void segment(QPointF from, QPointF to, bool capFrom, bool capTo);

    // `crossings` strokes through rows top..bottom (pixel coordinates, top < bottom) at the
    // horizontal position x.
    void verticalRun(double x, double top, double bottom, float crossings)
    {
        verticalRun(x, VerticalRun{top, top, bottom, bottom, 0, crossings, 0});
    }
    // The run's strokes at the horizontal position x.
    void verticalRun(double x, const VerticalRun &run);

    // Lays what was drawn since begin() over `image` (ARGB32, not premultiplied) in `color`,
    // source over, and clears the buffers for the next channel.
    void composite(QImage &image, const QColor &color);
    // The same for the columns from..to-1 of the clip only, on an image's pixels (bits and
    // bytes per line of an ARGB32 image that holds the whole clip). Separate column ranges
    // may be laid from separate threads.
    void composite(uchar *bits, qsizetype bytesPerLine, const QColor &color, int from, int to);
    // Columns of the clip given to begin().
    int columns() const { return width; }

private:
    void add(int x, int y, float density);
    void addRows(int x, int top, int bottom, float density);
    // The run in the columns left and left + 1 (image coordinates), each covered by the
    // given share of its strokes.
    void addRun(int left, VerticalRun run, double leftWeight, double rightWeight);

    QRect clip;
    int width = 0;
    int height = 0;
    int stride = 0;
    // Density steps, column-major (column x's rows are contiguous): a pixel's density is the
    // sum of its column's steps down to its row, so a run of rows costs two entries.
    std::vector<float> steps;
    // Per column, the first and last row that was touched.
    std::vector<int> firstRow;
    std::vector<int> lastRow;
};

#endif // COVERAGECANVAS_H
