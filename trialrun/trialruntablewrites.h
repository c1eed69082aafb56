#ifndef TRIALRUNTABLEWRITES_H
#define TRIALRUNTABLEWRITES_H

#include <QByteArray>
#include <QList>
#include <QStringList>

// What the whole-table writes of the operation table send, from the Value texts of its
// rows (one per row, in row order). An empty cell is skipped: sent as 0 it would put
// values such as an overload gain of 0 into the drive, outside their range.

// The Once rows (the Wait Time row has none), then Pn-300 := 0001.
QList<QByteArray> onceTableFrames(const QStringList &values);
// Both segments of every row that has two, then Pn-A00 := 0001 and Pn-A01 := 0002.
QList<QByteArray> continuousTableFrames(const QStringList &values);
// Segment 2 of rows 0 to 3, a copy of segment 1.
QList<QByteArray> sectionTwoFrames(const QStringList &values);

#endif // TRIALRUNTABLEWRITES_H
