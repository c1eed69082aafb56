/*
 * Checks how a raw reply frame and the register it was read from are turned into a display: which
 * fields to fill, and with a text or a number. Three entry points are covered, for the first load,
 * for polling and for reading back, and they answer differently for the same register. The _data
 * functions build the frames and the expected display, and the tests hand both to the shared check
 * helpers. Each call gets just a reply and an address, so the rows depend neither on each other
 * nor on their order.
 */
#include "frames.h"
#include "gaintuninganswers.h"
#include "modbusframe.h"

#include <QtTest>

using Target = AnswerDisplay::Target;
using Fields = QList<GainFieldId>;
// QTest::addColumn and QFETCH carry the cells through QVariant, which needs these enums declared
// as metatypes. Qt then covers a QList of a declared type by itself.
Q_DECLARE_METATYPE(AnswerDisplay::Target)
Q_DECLARE_METATYPE(GainFieldId)

namespace {

QByteArray wordReply(quint16 word)
{
    // The word is padded to four hex digits because the byte count before it is fixed at 02:
    // wordReply(5) gives the hex text 0103020005, and without the padding the data would fall
    // short of its count.
    return framed(QStringLiteral("010302%1").arg(word, 4, 16, QLatin1Char('0')).toLatin1());
}

// A display of `target`: the text or the value in `fields`, or nothing.
void checkDisplay(const AnswerDisplay &display, Target target, const Fields &fields, const QString &text, int value)
{
    // A failing QCOMPARE returns from this helper, not from the test that called it. A caller
    // whose later checks rest on this one has to ask QTest::currentTestFailed().
    QCOMPARE(display.target, target);
    // With nothing to show, the remaining members are not compared, so such a row may hold any
    // field, text or value.
    if (target == Target::Nothing)
        return;
    QCOMPARE(display.fields, fields);
    // Either the value or the text is compared, not both: the "17" in the rigidity grade row and
    // the 300 in the identification row take no part in the check.
    if (target == Target::Value)
        QCOMPARE(display.value, value);
    else
        QCOMPARE(display.text, text);
}

// A display of text in `fields`, or of nothing when there are none.
void checkTextDisplay(const AnswerDisplay &display, const Fields &fields, const QString &text)
{
    // An empty field list doubles as the expectation of no display, so the rows need no target
    // column. The 0 is not compared for a text.
    checkDisplay(display, fields.isEmpty() ? Target::Nothing : Target::Text, fields, text, 0);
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
    void readBackShowsOnlyTheCurrentColumn_data();
    void readBackShowsOnlyTheCurrentColumn();
    void readBackShowsBoxesAndRowsAsTheLoadDoes_data();
    void readBackShowsBoxesAndRowsAsTheLoadDoes();
};

// The scale comes from the register, not from the reply: the word 50 reads "0.50" at 0x227E, which
// counts hundredths, while 500 reads "50.0" at 0x2263, which counts tenths.
void tst_GainTuningAnswers::loadAnswerShowsByRegister_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<Target>("target");
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");

    using Id = GainFieldId;
    // On a load one reply fills the set field and the current field together, so both columns
    // start from the same value.
    const Fields torque{Id::SetTorqueFilterTime, Id::CurTorqueFilterTime};
    QTest::newRow("hundredths, two decimals") << 0x21F6 << wordReply(5) << Target::Text << torque << "0.05" << 0;
    QTest::newRow("hundredths of zero") << 0x21F6 << wordReply(0) << Target::Text << torque << "0.00" << 0;
    QTest::newRow("tenths, one decimal") << 0x2263 << wordReply(500) << Target::Text
                                         << Fields{Id::SetSpeedLoopGain, Id::CurSpeedLoopGain} << "50.0" << 0;
    // This register has a third field, and all three get the same text: 123 tenths are "12.3".
    QTest::newRow("inertia ratio in both groups")
        << 0x225A << wordReply(123) << Target::Text
        << Fields{Id::SetInertiaRatio, Id::CurInertiaRatio, Id::InertiaRatioInUse} << "12.3" << 0;
    QTest::newRow("feed-forward filter") << 0x227E << wordReply(50) << Target::Text
                                         << Fields{Id::SetSpeedFeedforwardFilterTime, Id::CurSpeedFeedforwardFilterTime}
                                         << "0.50" << 0;
    QTest::newRow("plain number") << 0x2297 << wordReply(5000) << Target::Text
                                  << Fields{Id::SetNotch1Frequency, Id::CurNotch1Frequency} << "5000" << 0;
    QTest::newRow("notch 3 depth") << 0x229F << wordReply(20) << Target::Text
                                   << Fields{Id::SetNotch3DeepGrade, Id::CurNotch3DeepGrade} << "20" << 0;
    // Read as a signed 16-bit number this word would be -1.
    QTest::newRow("a full word is unsigned") << 0x22A1 << wordReply(0xFFFF) << Target::Text
                                             << Fields{Id::SetNotch4WidthGrade, Id::CurNotch4WidthGrade} << "65535" << 0;
    QTest::newRow("calculated ratio") << 0x2618 << wordReply(1234) << Target::Text << Fields{Id::CalculatedRatio}
                                      << "12.34" << 0;
    QTest::newRow("second resonance frequency") << 0x2601 << wordReply(1500) << Target::Text
                                                << Fields{Id::ResonanceFrequency} << "1500" << 0;
    QTest::newRow("rigidity grade") << 0x2259 << wordReply(17) << Target::Value << Fields{Id::RigidityGradeBox} << "17"
                                    << 17;
    QTest::newRow("rigid table mode") << 0x2258 << wordReply(1) << Target::Value << Fields{Id::GainModeBox} << "1" << 1;
    // The two mode boxes differ on a number they have no item for: gain mode 2 gives no display at
    // all, while notch mode 7 in the next row is passed on as a value.
    QTest::newRow("gain mode the combo lacks") << 0x2258 << wordReply(2) << Target::Nothing << Fields() << QString() << 0;
    QTest::newRow("notch mode beyond the items") << 0x2296 << wordReply(7) << Target::Value << Fields{Id::NotchModeBox}
                                                 << "7" << 7;
    QTest::newRow("offline mode") << 0x225C << wordReply(1) << Target::Value << Fields{Id::OfflineModeBox} << "1" << 1;
    QTest::newRow("identification row") << 0x225E << wordReply(300) << Target::Text << Fields{Id::IdentificationRow1}
                                        << "300" << 300;
    // The reply is well formed, but of 0x2600 and 0x2601 just the second has a field on the load.
    QTest::newRow("first resonance frequency") << 0x2600 << wordReply(1000) << Target::Nothing << Fields() << QString()
                                               << 0;
    QTest::newRow("register not shown") << 0x2000 << wordReply(1) << Target::Nothing << Fields() << QString() << 0;
    // These two bytes hold neither a byte count nor a CRC, so the length must be checked before
    // anything is read from the reply.
    QTest::newRow("too short") << 0x2263 << QByteArray::fromHex("0103") << Target::Nothing << Fields() << QString() << 0;
    // The count byte announces four data bytes, but two follow.
    QTest::newRow("byte count beyond the data") << 0x2263 << framed("01030401F4") << Target::Nothing << Fields()
                                                << QString() << 0;
    // This reply agrees with its own byte count and is still turned down, because one register was
    // asked for. Its first word, 0x01F4, would otherwise show as "50.0".
    QTest::newRow("two registers for one") << 0x2263 << framed("01030401F40001") << Target::Nothing << Fields()
                                           << QString() << 0;
    // 0x83 is the read function 0x03 with its high bit set, which marks a Modbus exception. The 02
    // after it is the exception code, not a byte count.
    QTest::newRow("exception") << 0x2263 << framed("018302") << Target::Nothing << Fields() << QString() << 0;
}

void tst_GainTuningAnswers::loadAnswerShowsByRegister()
{
    QFETCH(int, address);
    QFETCH(QByteArray, answer);
    QFETCH(Target, target);

    QFETCH(Fields, fields);
    QFETCH(QString, text);
    QFETCH(int, value);

    checkDisplay(loadAnswerDisplay(answer, address), target, fields, text, value);
}

// The test sends the word 1234 to every address, so the rows differ by the register alone: "12.34"
// in hundredths at 0x2618, "1234" unscaled at 0x2601.
void tst_GainTuningAnswers::pollAnswerShowsOnlyItsTwoFields_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<QString>("text");

    QTest::newRow("calculated ratio") << 0x2618 << Fields{GainFieldId::CalculatedRatio} << "12.34";
    QTest::newRow("second resonance frequency") << 0x2601 << Fields{GainFieldId::ResonanceFrequency} << "1234";
    QTest::newRow("first resonance frequency") << 0x2600 << Fields() << QString();
    QTest::newRow("third resonance frequency") << 0x2602 << Fields() << QString();
    // A load fills three fields from this register. As a poll answer it must change none of them.
    QTest::newRow("a load register") << 0x225A << Fields() << QString();
}

void tst_GainTuningAnswers::pollAnswerShowsOnlyItsTwoFields()
{
    QFETCH(int, address);
    QFETCH(Fields, fields);
    QFETCH(QString, text);

    checkTextDisplay(pollAnswerDisplay(wordReply(1234), address), fields, text);
}

// The Set fields that a load would fill are absent from these lists, so a read-back leaves the
// input column as it stands. 0x007B is 123 and shows as "12.3", 0x0186 is 390 and shows as "39.0".
void tst_GainTuningAnswers::readBackShowsOnlyTheCurrentColumn_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<QString>("text");

    using Id = GainFieldId;
    QTest::newRow("inertia ratio in both groups") << 0x225A << framed("010302007B")
                                                  << Fields{Id::CurInertiaRatio, Id::InertiaRatioInUse} << "12.3";
    QTest::newRow("position loop gain") << 0x2262 << framed("0103020186") << Fields{Id::CurPositionLoopGain} << "39.0";
    QTest::newRow("torque filter time") << 0x21F6 << framed("010302001D") << Fields{Id::CurTorqueFilterTime} << "0.29";
    QTest::newRow("feed-forward filter time") << 0x227E << framed("0103020032")
                                              << Fields{Id::CurSpeedFeedforwardFilterTime} << "0.50";
    QTest::newRow("notch 3 frequency") << 0x229D << framed("0103021388") << Fields{Id::CurNotch3Frequency} << "5000";
    QTest::newRow("notch 4 depth") << 0x22A2 << framed("0103020014") << Fields{Id::CurNotch4DeepGrade} << "20";
    // The load and the poll both show this register, the read-back does not.
    QTest::newRow("calculated ratio") << 0x2618 << framed("01030204D2") << Fields() << QString();
    QTest::newRow("exception") << 0x2262 << framed("018302") << Fields() << QString();
    QTest::newRow("two registers for one") << 0x2262 << framed("01030401860001") << Fields() << QString();
}

void tst_GainTuningAnswers::readBackShowsOnlyTheCurrentColumn()
{
    QFETCH(int, address);
    QFETCH(QByteArray, answer);
    QFETCH(Fields, fields);
    QFETCH(QString, text);

    const AnswerDisplay display = readBackAnswerDisplay(answer, address);
    checkTextDisplay(display, fields, text);
    // This is checked for the rows without a display too.
    QVERIFY(!display.switchesOnlineLook);
}

void tst_GainTuningAnswers::readBackShowsBoxesAndRowsAsTheLoadDoes_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<Target>("target");
    // One field per row is enough here; the test wraps it in a list before comparing.
    QTest::addColumn<GainFieldId>("field");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("switchesLook");

    using Id = GainFieldId;
    QTest::newRow("gain mode") << 0x2258 << framed("0103020001") << Target::Value << Id::GainModeBox << 1 << QString() << false;
    QTest::newRow("rigidity grade") << 0x2259 << framed("010302000C") << Target::Value << Id::RigidityGradeBox << 12
                                    << QString() << false;
    QTest::newRow("notch mode") << 0x2296 << framed("0103020002") << Target::Value << Id::NotchModeBox << 2 << QString()
                                << false;
    QTest::newRow("offline mode") << 0x225C << framed("0103020001") << Target::Value << Id::OfflineModeBox << 1
                                  << QString() << false;
    // Of these rows the online mode alone also asks for the look to be switched.
    QTest::newRow("online mode") << 0x22AE << framed("0103020003") << Target::Value << Id::OnlineModeBox << 3
                                 << QString() << true;
    QTest::newRow("identification row") << 0x225E << framed("01030200C8") << Target::Text << Id::IdentificationRow1
                                        << 0 << QStringLiteral("200") << false;
    QTest::newRow("gain mode out of the box's range") << 0x2258 << framed("0103020005") << Target::Nothing
                                                      << Id::GainModeBox << 0 << QString() << false;
}

void tst_GainTuningAnswers::readBackShowsBoxesAndRowsAsTheLoadDoes()
{
    QFETCH(int, address);
    QFETCH(QByteArray, answer);
    QFETCH(Target, target);
    QFETCH(GainFieldId, field);
    QFETCH(int, value);
    QFETCH(QString, text);
    QFETCH(bool, switchesLook);

    const AnswerDisplay display = readBackAnswerDisplay(answer, address);
    checkDisplay(display, target, Fields{field}, text, value);
    // The helper cannot end this function when it fails, and a display of nothing has no look to
    // check.
    if (QTest::currentTestFailed() || target == Target::Nothing)
        return;
    QCOMPARE(display.switchesOnlineLook, switchesLook);
}

QTEST_APPLESS_MAIN(tst_GainTuningAnswers)
#include "tst_gaintuninganswers.moc"
