#ifndef RIGIDITYGRADES_H
#define RIGIDITYGRADES_H

#include <QColor>
#include <QStringList>

// The built-in rigidity table: for each grade 0 to 31 the position loop gain, speed loop
// gain, speed loop integral time and torque filter time that the grade stands for.
constexpr int RigidityGradeCount = 32;

// The grade's four texts, in that order; empty outside 0 to 31.
QStringList rigidityGradeRow(int grade);
// The grade's bar in the chart: its height, rising with the grade, and its band colour.
int rigidityBarHeight(int grade);
QColor rigidityBarColour(int grade);
// A bar above the chosen grade.
QColor unchosenBarColour();

#endif // RIGIDITYGRADES_H
