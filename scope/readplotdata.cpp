/*
 * Reads one record file on its own thread and passes it on as signals: first the code from the
 * header line, then the values in batches, then the end.
 */
#include "readplotdata.h"

#include <QFile>

namespace {
constexpr int CodeLength = 6;
}

ReadPlotData::ReadPlotData(Plotter *plotter, QString fileName)
    : QThread(nullptr), plotter(plotter), fileName(std::move(fileName))
{
}

void ReadPlotData::run()
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        emit openScopeFileFailed();
        return;
    }
    QVector<double> batch;
    qint64 count = 0;
    bool header = true;
    while (!file.atEnd() && !isInterruptionRequested()) {
        const QString line = QString::fromLocal8Bit(file.readLine());
        if (header) {
            header = false;
            if (!line.contains(QLatin1String("pn"), Qt::CaseInsensitive)) {
                emit openFailed();
                return;
            }
            emit getPnValue(line.left(CodeLength));
            continue;
        }
        bool isNumber = false;
        const double value = line.trimmed().toDouble(&isNumber);
        // A line that is no number counts as 0 instead of being dropped, so later samples keep
        // their position.
        batch.append(isNumber ? value : 0.0);
        if (++count % BatchSize == 0) {
            emit readFilePlot(batch);
            batch.clear();
        }
    }
    file.close();
    // The rest goes out even when empty, as after exactly BatchSize values.
    emit readFilePlot(batch);
    emit readFinishSignal();
}
