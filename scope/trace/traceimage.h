#ifndef TRACEIMAGE_H
#define TRACEIMAGE_H

#include <QString>
#include <QStringList>

class QWidget;

// The trace widget saved as an image file, apart from the widget's dialogs.

// The save dialog's filter entries: PNG, JPG, GIF, BMP, SVG and PDF, GIF only where the
// platform's image writer can write it.
QStringList traceImageFilters();

// The type a name without a suffix is written in when no filter names one: "png".
QString traceImageDefaultSuffix();

// The name to write: a chosen name without a suffix takes the suffix of the filter chosen
// ("SVG(*.svg)" gives ".svg"), or ".png" when no filter is named.
QString traceImageName(const QString &chosen, const QString &selectedFilter);

// The folder the save dialog starts in: the stored one, else the user's pictures folder,
// else the home folder.
QString traceImageStartFolder(const QString &stored);

// Writes what the widget shows, at its size, in the type the name's suffix names: SVG and
// PDF painted through a vector painter (the widget's pictures embedded), other types by the
// image writer. Nothing is left under the name when it fails; `reason` then gets what the
// writer or the file system said (possibly nothing).
bool writeTraceImage(QWidget *widget, const QString &fileName, QString *reason);

#endif // TRACEIMAGE_H
