/*
 * Runs scripted sequences of commands through a MotionLane and checks what it keeps, what it gives
 * up and how it judges its head. Each row's script is split into steps, and each step becomes
 * calls on one lane; the commands those calls hand back gather in a list, in turn. The lane is
 * then emptied from the head, and both lists are compared as hex words. No port or clock takes
 * part: a bound is only a number carried along and compared.
 */
#include "motionlane.h"
#include "modbusframe.h"

#include <QtTest>

using Time = MotionLane::Time;

namespace {

QByteArray wordFrame(quint16 word)
{
    return writeSingleRequest(MotionCommand::InputWordRegister, word);
}

// The words are printed in lower-case hex without leading zeros, as the rows spell them. A command
// without a word shows as "ffff", which no row expects, so it fails the comparison.
QString words(const QList<MotionLane::Command> &commands)
{
    QStringList shown;
    for (const MotionLane::Command &command : commands)
        shown.append(QString::number(command.word.value_or(0xFFFF), 16));
    return shown.join(QLatin1Char(' '));
}

} // namespace

// The lane of commands that move the motor, driven step by step: "give <hex word> <window>
// [bound ms]", "write" and "answer" (the head's first frame, "refused" for an exception),
// "drop" (the head, as at its bound), "withdraw <window>", "end" (the run ends).
class tst_MotionLane : public QObject
{
    Q_OBJECT

private slots:
    void commandsKeepTheirOrderAndNoStopIsDropped_data();
    void commandsKeepTheirOrderAndNoStopIsDropped();
};

void tst_MotionLane::commandsKeepTheirOrderAndNoStopIsDropped_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("lane");     // the words waiting, head first
    QTest::addColumn<QString>("replaced"); // the commands replaced or removed, in turn
    QTest::addColumn<QString>("head");     // the head judged at the end: stop or start
    QTest::addColumn<int>("surelyOn");     // the inputs on in every word the drive may hold
    QTest::addColumn<int>("bound");        // the head's bound, ms

    // Each prefix ends with its word answered, so the drive is known to hold 1 after servoOn and
    // 0x101 after jogging. The closing "; " lets a row append its own steps.
    const QString servoOn = QStringLiteral("give 1 T 0; write; answer; ");
    const QString jogging = servoOn + QStringLiteral("give 101 T 0; write; answer; ");
    // The rows follow one rule: a word that turns on an input not surely on is a start, any other
    // a stop. With nothing known, 1 is a start and 0 a stop; after 0x101, 1 only releases 0x100
    // and is a stop.
    QTest::newRow("nothing known: servo on alone is a start") << "give 1 T 100" << "1" << "" << "start" << 0 << 100;
    QTest::newRow("nothing known: all off is a stop") << "give 0 T 100" << "0" << "" << "stop" << 0 << 100;
    QTest::newRow("a release after the jog is a stop") << jogging + "give 1 T 100" << "1" << "" << "stop" << 0x101 << 100;
    QTest::newRow("a stop, then a start: the start waits behind it")
        << jogging + "give 1 T 100; give 201 T 200" << "1 201" << "" << "stop" << 0x101 << 100;
    QTest::newRow("another window's start waits behind a stop too")
        << jogging + "give 0 T 100; give 101 M 200" << "0 101" << "" << "stop" << 0x101 << 100;
    QTest::newRow("a stricter stop replaces a stop and keeps its bound")
        << jogging + "give 1 T 100; give 0 M 200" << "0" << "1" << "stop" << 0x101 << 100;
    // The stop takes over the replaced start's bound of 100, not its own 200. 0x101 was written
    // and may be held, so only the input common to 1 and 0x101 is surely on.
    QTest::newRow("a stricter stop replaces a start on the line")
        << servoOn + "give 101 T 100; write; give 1 T 200" << "1" << "101" << "stop" << 1 << 100;
    QTest::newRow("a later start replaces a start not yet written")
        << servoOn + "give 101 T 100; give 201 T 200" << "201" << "101" << "start" << 1 << 200;
    // 5 and 3 each have an input the other lacks, so neither is stricter; 1 lies within both, and
    // 0 within all. The 200 kept is the bound given with 3: the 100 of the first 5 is not carried
    // over. None of these is written, so 3 stays surely on.
    QTest::newRow("a stop stricter than every command waiting replaces them all, keeping the earliest bound")
        << "give 3 T 0; write; answer; give 5 T 100; give 3 T 200; give 5 T 300; give 1 T 400; give 0 T 500" << "0" << "5 5 3 1"
        << "stop" << 3 << 200;
    QTest::newRow("a start on the line is not replaced by another")
        << servoOn + "give 101 T 100; write; give 201 T 200" << "101 201" << "" << "start" << 1 << 100;
    // After the drop the drive may hold 1 or 0x101, so 0x100 is not certain and the same word
    // counts as a start. The 101 under "replaced" is the dropped head.
    QTest::newRow("a word written and unanswered may be held: the same word again is a start")
        << servoOn + "give 101 T 100; write; drop; give 101 T 200" << "101" << "101" << "start" << 1 << 200;
    QTest::newRow("a word written and unanswered may be held: servo on alone stops it")
        << servoOn + "give 101 T 100; write; drop; give 1 T 200" << "1" << "101" << "stop" << 1 << 200;
    // The lane ends empty here, so the bound of 0 is not compared.
    QTest::newRow("a refused word is not held") << servoOn + "give 101 T 100; write; answer refused" << "" << "" << ""
                                                 << 1 << 0;
    QTest::newRow("closing a window removes its starts only")
        << jogging + "give 1 T 100; give 201 M 200; withdraw T; withdraw M" << "1" << "201" << "stop" << 0x101 << 100;
    // The same 1 that was a stop while 0x101 was known is a start once the run's end has cleared
    // what is surely on.
    QTest::newRow("a run's end voids the starts; a stop left is judged with nothing known")
        << jogging + "give 1 T 100; give 201 M 200; end" << "1" << "201" << "start" << 0 << 100;
    QTest::newRow("a run's end keeps all off") << jogging + "give 0 T 100; end" << "0" << "" << "stop" << 0 << 100;
}

void tst_MotionLane::commandsKeepTheirOrderAndNoStopIsDropped()
{
    QFETCH(QString, steps);
    QFETCH(QString, lane);
    QFETCH(QString, replaced);
    QFETCH(QString, head);
    QFETCH(int, surelyOn);
    QFETCH(int, bound);

    MotionLane motion;
    QList<MotionLane::Command> removed;
    for (const QString &step : steps.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList parts = step.simplified().split(QLatin1Char(' '));
        const QString &verb = parts.first();
        if (verb == QLatin1String("give")) {
            MotionLane::Command command;
            command.frames = {wordFrame(quint16(parts.at(1).toUInt(nullptr, 16)))};
            command.window = parts.at(2);
            // A bound left out of the step reads as 0, because value() gives an empty string past
            // the end of the list.
            command.bound = std::chrono::milliseconds(parts.value(3).toInt());
            removed.append(motion.take(command));
        } else if (verb == QLatin1String("write")) {
            motion.headWritten();
        } else if (verb == QLatin1String("answer")) {
            motion.judgeHead();
            // An answered command is not added to removed, so "replaced" lists only commands that
            // were given up. A plain "answer" has no second part and counts as accepted.
            QVERIFY(motion.headAnswered(motion.head().id, parts.value(1) == QLatin1String("refused")).has_value());
        } else if (verb == QLatin1String("drop")) {
            removed.append(*motion.dropHead());
        } else if (verb == QLatin1String("withdraw")) {
            removed.append(motion.withdraw(parts.at(1), QByteArray(), 0));
        } else if (verb == QLatin1String("end")) {
            removed.append(motion.endRun());
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }
    QList<MotionLane::Command> waiting;
    while (motion.pending()) {
        // Only the first head is judged, and before anything is dropped, so the verdict and the
        // bound are those the script left behind.
        if (waiting.isEmpty()) {
            const MotionLane::Kind kind = motion.judgeHead();
            QCOMPARE(kind == MotionLane::Kind::Stop ? QStringLiteral("stop") : QStringLiteral("start"), head);
            QCOMPARE(motion.head().bound, Time(std::chrono::milliseconds(bound)));
        }
        waiting.append(*motion.dropHead());
    }
    QCOMPARE(words(waiting), lane);
    QCOMPARE(words(removed), replaced);
    // With an empty lane the loop never looks at head, so a row that expects one has to fail here.
    QVERIFY(!waiting.isEmpty() || head.isEmpty());
    QCOMPARE(int(motion.inputsSurelyOn()), surelyOn);
}

QTEST_APPLESS_MAIN(tst_MotionLane)
#include "tst_motionlane.moc"
