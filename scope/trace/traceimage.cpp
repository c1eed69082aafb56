/*
 * Saves a widget's picture as a raster or vector image and supplies the save dialog's filters,
 * start folder and finished name. writeTraceImage() picks the writer from the suffix alone, so a
 * name typed without one has to pass through traceImageName() first. Whatever the type, the bytes
 * go into one QSaveFile, which replaces the target only on commit.
 */
#include "traceimage.h"

#include "userdialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSvgGenerator>
#include <QWidget>

namespace {

struct ImageType
{
    // `suffix` doubles as the format name looked up among the image writer's formats; `vector`
    // marks the types that are painted and need no such format.
    const char *filter;
    const char *suffix;
    bool vector;
};

const ImageType ImageTypes[] = {
    {"PNG(*.png)", "png", false}, {"JPG(*.jpg)", "jpg", false}, {"GIF(*.gif)", "gif", false},
    {"BMP(*.bmp)", "bmp", false}, {"SVG(*.svg)", "svg", true},  {"PDF(*.pdf)", "pdf", true},
};

constexpr char DefaultSuffix[] = "png";
// One pixel of the widget is one point of the PDF page.
constexpr int PdfResolution = 72;
// SVG readers take the document's millimetres at 90 dots per inch (Qt's among them), so
// it comes back at the widget's size in pixels.
constexpr int SvgResolution = 90;

bool renderOn(QWidget *widget, QPaintDevice *target)
{
    QPainter painter;
    if (!painter.begin(target))
        return false;
    widget->render(&painter);
    // Ended here, while the target still exists, because the SVG or PDF document is completed when
    // painting ends; a failure there counts as a failed write.
    return painter.end();
}

bool paintSvg(QWidget *widget, QIODevice *device)
{
    QSvgGenerator svg;
    svg.setOutputDevice(device);
    svg.setResolution(SvgResolution);
    svg.setSize(widget->size());
    // A view box equal to the size keeps one SVG unit at one widget pixel.
    svg.setViewBox(QRect(QPoint(0, 0), widget->size()));
    return renderOn(widget, &svg);
}

bool paintPdf(QWidget *widget, QIODevice *device)
{
    QPdfWriter pdf(device);
    pdf.setResolution(PdfResolution);
    // ExactMatch keeps the page from snapping to a similar standard size, and empty margins put
    // the widget's corner on the page's corner. A widget of 800 by 600 pixels gives a page of 800
    // by 600 points.
    pdf.setPageLayout(QPageLayout(QPageSize(widget->size(), QString(), QPageSize::ExactMatch), QPageLayout::Portrait,
                                  QMarginsF()));
    return renderOn(widget, &pdf);
}

} // namespace

QStringList traceImageFilters()
{
    const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
    QStringList filters;
    for (const ImageType &type : ImageTypes) {
        if (type.vector || writable.contains(type.suffix))
            filters.append(QLatin1String(type.filter));
    }
    return filters;
}

QString traceImageDefaultSuffix()
{
    return QLatin1String(DefaultSuffix);
}

QString traceImageName(const QString &chosen, const QString &selectedFilter)
{
    // An empty name stays empty, so the caller can still tell that nothing was chosen.
    if (chosen.isEmpty() || !QFileInfo(chosen).suffix().isEmpty())
        return chosen;
    const QString named = UserDialogs::filterSuffix(selectedFilter);
    const QString suffix = named.isEmpty() ? traceImageDefaultSuffix() : named;
    // Both "plot" and "plot." become "plot.svg" under the SVG filter.
    return chosen + (chosen.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".")) + suffix;
}

QString traceImageStartFolder(const QString &stored)
{
    if (!stored.isEmpty())
        return stored;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The platform can name a pictures folder that does not exist, hence the check.
    return !pictures.isEmpty() && QDir(pictures).exists() ? pictures : QDir::homePath();
}

bool writeTraceImage(QWidget *widget, const QString &fileName, QString *reason)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // Written aside and renamed at the end: a failure leaves no part of an image behind,
    // nor harms a file of that name.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        *reason = file.errorString();
        return false;
    }
    bool written = false;
    if (suffix == QLatin1String("svg")) {
        written = paintSvg(widget, &file);
    } else if (suffix == QLatin1String("pdf")) {
        written = paintPdf(widget, &file);
    } else {
        // A suffix the image writer does not know is refused here, and its error text becomes the
        // reason.
        QImageWriter writer(&file, suffix.toLatin1());
        written = writer.write(widget->grab(QRect(0, 0, widget->width(), widget->height())).toImage());
        if (!written)
            *reason = writer.errorString();
    }
    if (!written) {
        // The painted types set no reason, so `reason` keeps the caller's text.
        file.cancelWriting();
        return false;
    }
    // Errors while writing to the file, such as a full disk, also surface here, even if the
    // painter reported success.
    if (!file.commit()) {
        *reason = file.errorString();
        return false;
    }
    return true;
}
