/*
 * Builds the parameter-write frames for the operation table from its cell texts. One helper walks
 * the rows, and each builder passes it a function that makes a row's frames; the Once and
 * continuous builders then append fixed parameter writes, so these stand last in the list.
 */
#include "trialruntablewrites.h"

#include "trialrunframes.h"

namespace {

// The frames of every value given among the first `rows`, each by `framesOf(row, value)`.
template <typename FramesOf>
QList<QByteArray> framesOfValues(const QStringList &values, int rows, FramesOf framesOf)
{
    QList<QByteArray> frames;
    // The list may be shorter or longer than the limit: rows past either end add nothing.
    for (int row = 0; row < values.size() && row < rows; ++row) {
        if (!values.at(row).isEmpty())
            frames.append(framesOf(row, values.at(row).toDouble()));
    }
    return frames;
}

} // namespace

QList<QByteArray> onceTableFrames(const QStringList &values)
{
    // An empty list for the Wait Time row adds no frame, while the later rows keep their row
    // numbers.
    QList<QByteArray> frames = framesOfValues(values, OperationRow::Count, [](int row, double value) {
        return row == OperationRow::WaitTime ? QList<QByteArray>() : QList<QByteArray>{onceRowFrame(row, value)};
    });
    frames.append(packParameterWrite(QStringLiteral("Pn300"), QStringLiteral("0001")));
    return frames;
}

QList<QByteArray> continuousTableFrames(const QStringList &values)
{
    QList<QByteArray> frames = framesOfValues(values, OperationRow::Count, continuousRowFrames);
    frames.append(packParameterWrite(QStringLiteral("PnA00"), QStringLiteral("0001")));
    frames.append(packParameterWrite(QStringLiteral("PnA01"), QStringLiteral("0002")));
    return frames;
}

QList<QByteArray> sectionTwoFrames(const QStringList &values)
{
    return framesOfValues(values, OperationRow::SegmentRows,
                          [](int row, double value) { return QList<QByteArray>{sectionTwoFrame(row, value)}; });
}
