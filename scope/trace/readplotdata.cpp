/*
 * Reads a text record line by line and passes its values on as doubles in batches. A first line
 * without "pn" ends the run before any value is sent; otherwise its leading characters go out
 * first, then the batches, then readFinishSignal.
 */
#include "readplotdata.h"

#include <QCoreApplication>

#include "recordlinereader.h"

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
    RecordLineReader reader(&file);
    QByteArray line;
    RecordLineReader::Result result = reader.next(RecordLineReader::HeaderBound, line);
    if (result == RecordLineReader::TooLong) {
        emit openFailed();
        return;
    }
    if (result == RecordLineReader::Line) {
        const QString header = QString::fromLocal8Bit(line);
        if (!header.contains(QLatin1String("pn"), Qt::CaseInsensitive)) {
            emit openFailed();
            return;
        }
        emit getPnValue(header.left(CodeLength));
    }

    QVector<double> batch;
    qint64 count = 0;
    while (!isInterruptionRequested()) {
        result = reader.next(RecordLineReader::ValueBound, line);
        if (result != RecordLineReader::Line)
            break;
        batch.append(recordValue(line));
        // With 2500 values this sends 1000 twice and leaves 500 for the emit after the loop; with
        // 2000 that last batch is empty.
        if (++count % BatchSize == 0) {
            emit readFilePlot(batch);
            batch.clear();
        }
    }
    file.close();
    // A line no recorder writes ends the reading; what came before it is still shown.
    emit readFilePlot(batch);
    if (result == RecordLineReader::TooLong)
        emit openFailed();
    emit readFinishSignal();
}

void ReadPlotData::abandon(QObject *receiver)
{
    // The order matters: once disconnected, later emits no longer reach the receiver, and removing
    // its queued calls, those from other senders included, releases an emit blocked on one.
    // Otherwise wait() could block forever.
    disconnect(this, nullptr, receiver, nullptr);
    QCoreApplication::removePostedEvents(receiver, QEvent::MetaCall);
    requestInterruption();
    wait();
}
