#include "trialruntablewrites.h"

#include "trialrunframes.h"

QList<QByteArray> onceTableFrames(const QStringList &values)
{
    QList<QByteArray> frames;
    for (int row = 0; row < values.size() && row < OperationRow::Count; ++row) {
        if (row != OperationRow::WaitTime && !values.at(row).isEmpty())
            frames.append(onceRowFrame(row, values.at(row).toDouble()));
    }
    frames.append(packParameterWrite(QStringLiteral("Pn300"), QStringLiteral("0001")));
    return frames;
}

QList<QByteArray> continuousTableFrames(const QStringList &values)
{
    QList<QByteArray> frames;
    for (int row = 0; row < values.size() && row < OperationRow::Count; ++row) {
        if (!values.at(row).isEmpty())
            frames.append(continuousRowFrames(row, values.at(row).toDouble()));
    }
    frames.append(packParameterWrite(QStringLiteral("PnA00"), QStringLiteral("0001")));
    frames.append(packParameterWrite(QStringLiteral("PnA01"), QStringLiteral("0002")));
    return frames;
}

QList<QByteArray> sectionTwoFrames(const QStringList &values)
{
    QList<QByteArray> frames;
    for (int row = 0; row < values.size() && row < OperationRow::SegmentRows; ++row) {
        if (!values.at(row).isEmpty())
            frames.append(sectionTwoFrame(row, values.at(row).toDouble()));
    }
    return frames;
}
