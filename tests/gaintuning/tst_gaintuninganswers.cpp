#include "frames.h"
#include "gaintuninganswers.h"
#include "modbusframe.h"

#include <QtTest>

using Target = AnswerDisplay::Target;
Q_DECLARE_METATYPE(AnswerDisplay::Target)

namespace {

QByteArray wordReply(quint16 word)
{
    return framed(QStringLiteral("010302%1").arg(word, 4, 16, QLatin1Char('0')).toLatin1());
}

} // namespace

class tst_GainTuningAnswers : public QObject
{
    Q_OBJECT

private slots:
    void loadAnswerShowsByRegister_data();
    void loadAnswerShowsByRegister();
    void pollAnswerShowsOnlyItsTwoFields_data();
    void pollAnswerShowsOnlyItsTwoFields();
};

void tst_GainTuningAnswers::loadAnswerShowsByRegister_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<Target>("target");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("row");

    const QStringList torque{"setTorqueFilterTime", "curTorqueFilterTime"};
    QTest::newRow("hundredths, two decimals") << 0x21F6 << wordReply(5) << Target::LineEdits << torque << "0.05" << 0 << -1;
    QTest::newRow("hundredths of zero") << 0x21F6 << wordReply(0) << Target::LineEdits << torque << "0.00" << 0 << -1;
    QTest::newRow("tenths, one decimal") << 0x2263 << wordReply(500) << Target::LineEdits
                                         << QStringList{"setSpeedLoopGain", "curSpeedLoopGain"} << "50.0" << 0 << -1;
    QTest::newRow("inertia ratio in both groups")
        << 0x225A << wordReply(123) << Target::LineEdits
        << QStringList{"setInertiaRatio", "curInertiaRatio", "lineEditCurrent"} << "12.3" << 0 << -1;
    QTest::newRow("plain number") << 0x2297 << wordReply(5000) << Target::LineEdits
                                  << QStringList{"setNotch1Frequency", "curNotch1Frequency"} << "5000" << 0 << -1;
    QTest::newRow("a full word is unsigned") << 0x22A1 << wordReply(0xFFFF) << Target::LineEdits
                                             << QStringList{"setNotch4WidthGrade", "curNotch4WidthGrade"} << "65535" << 0 << -1;
    QTest::newRow("calculated ratio") << 0x2618 << wordReply(1234) << Target::LineEdits << QStringList{"calculated"}
                                      << "12.34" << 0 << -1;
    QTest::newRow("second resonance frequency") << 0x2601 << wordReply(1500) << Target::LineEdits
                                                << QStringList{"ResonanceFrequency"} << "1500" << 0 << -1;
    QTest::newRow("rigidity grade") << 0x2259 << wordReply(17) << Target::SpinBox << QStringList{"spinBoxRigidityGrade"}
                                    << "17" << 17 << -1;
    QTest::newRow("rigid table mode") << 0x2258 << wordReply(1) << Target::ComboBox << QStringList{"comBoxGainMode"}
                                      << "1" << 1 << -1;
    QTest::newRow("gain mode the combo lacks") << 0x2258 << wordReply(2) << Target::Nothing << QStringList() << QString()
                                               << 0 << -1;
    QTest::newRow("notch mode beyond the items") << 0x2296 << wordReply(7) << Target::ComboBox
                                                 << QStringList{"comBoxNotchMode"} << "7" << 7 << -1;
    QTest::newRow("offline mode") << 0x225C << wordReply(1) << Target::ComboBox << QStringList{"comBoxoffline"} << "1"
                                  << 1 << -1;
    QTest::newRow("identification row") << 0x225E << wordReply(300) << Target::TableValue << QStringList() << "300"
                                        << 300 << 1;
    QTest::newRow("first resonance frequency") << 0x2600 << wordReply(1000) << Target::Nothing << QStringList()
                                               << QString() << 0 << -1;
    QTest::newRow("register not shown") << 0x2000 << wordReply(1) << Target::Nothing << QStringList() << QString() << 0
                                        << -1;
    QTest::newRow("too short") << 0x2263 << QByteArray::fromHex("0103") << Target::Nothing << QStringList() << QString()
                               << 0 << -1;
    QTest::newRow("byte count beyond the data") << 0x2263 << framed("01030401F4") << Target::Nothing << QStringList()
                                                << QString() << 0 << -1;
    QTest::newRow("two registers for one") << 0x2263 << framed("01030401F40001") << Target::Nothing << QStringList()
                                           << QString() << 0 << -1;
    QTest::newRow("exception") << 0x2263 << framed("018302") << Target::Nothing << QStringList() << QString() << 0 << -1;
}

void tst_GainTuningAnswers::loadAnswerShowsByRegister()
{
    QFETCH(int, address);
    QFETCH(QByteArray, answer);
    QFETCH(Target, target);

    const AnswerDisplay display = loadAnswerDisplay(answer, address);
    QCOMPARE(display.target, target);
    if (target == Target::Nothing)
        return;
    QFETCH(QStringList, names);
    QFETCH(QString, text);
    QFETCH(int, value);
    QFETCH(int, row);
    QCOMPARE(display.names, names);
    if (target == Target::SpinBox || target == Target::ComboBox)
        QCOMPARE(display.value, value);
    else
        QCOMPARE(display.text, text);
    QCOMPARE(display.row, row);
}

void tst_GainTuningAnswers::pollAnswerShowsOnlyItsTwoFields_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");

    QTest::newRow("calculated ratio") << 0x2618 << "calculated" << "12.34";
    QTest::newRow("second resonance frequency") << 0x2601 << "ResonanceFrequency" << "1234";
    QTest::newRow("first resonance frequency") << 0x2600 << QString() << QString();
    QTest::newRow("third resonance frequency") << 0x2602 << QString() << QString();
    QTest::newRow("a load register") << 0x225A << QString() << QString();
}

void tst_GainTuningAnswers::pollAnswerShowsOnlyItsTwoFields()
{
    QFETCH(int, address);
    QFETCH(QString, field);
    QFETCH(QString, text);

    const AnswerDisplay display = pollAnswerDisplay(wordReply(1234), address);
    if (field.isEmpty()) {
        QCOMPARE(display.target, Target::Nothing);
        return;
    }
    QCOMPARE(display.target, Target::LineEdits);
    QCOMPARE(display.names, QStringList{field});
    QCOMPARE(display.text, text);
}

QTEST_APPLESS_MAIN(tst_GainTuningAnswers)
#include "tst_gaintuninganswers.moc"
