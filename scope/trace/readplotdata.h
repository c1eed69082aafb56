#ifndef READPLOTDATA_H
#define READPLOTDATA_H

#include <QString>
#include <QThread>
#include <QVector>

class Plotter;

// Reads one channel record file back in its own thread. It touches no widget: it only
// emits what it read, through blocking queued connections, so it waits for the GUI
// thread after every batch.
class ReadPlotData : public QThread
{
    Q_OBJECT

public:
    static constexpr int BatchSize = 1000;

    ReadPlotData(Plotter *plotter, QString fileName);

    Plotter *plotter;
    QString fileName;

    // Lets go of `receiver` before it goes: a batch it has not taken is dropped, so the
    // reading, blocked on it, goes on, and ends at once.
    void abandon(QObject *receiver);

signals:
    void openFailed();
    void readFilePlot(QVector<double> values);
    void readFinishSignal();
    void getPnValue(QString code);
    // The file could not be opened at all.
    void openScopeFileFailed();

protected:
    void run() override;
};

#endif // READPLOTDATA_H
