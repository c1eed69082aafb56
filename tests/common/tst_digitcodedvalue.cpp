/*
 * Checks reading and writing of single digit fields inside a word's text form, such as "0x0123".
 * The field positions are checked first, then compose() and decode() run over tables of texts, and
 * last the quint16 forms are held against the text they stand for. Each table is filled by a
 * _data() slot, which Qt Test runs before the slot of the same name; QFETCH then picks up the
 * row's columns by name. The tests share no state.
 */
#include "digitcodedvalue.h"

#include <QtTest>

namespace {
using Field = DigitCodedValue::Field;
constexpr int Hex = DigitCodedValue::Hexadecimal;
} // namespace

// addColumn<Field> and QFETCH need the type known to Qt's metatype system. The macro specialises a
// Qt template, so it has to stand at global scope, outside the namespace above.
Q_DECLARE_METATYPE(DigitCodedValue::Field)

class tst_DigitCodedValue : public QObject
{
    Q_OBJECT

private slots:
    void fieldsCountDigitsFromTheRight();
    void composeReplacesOnlyTheField_data();
    void composeReplacesOnlyTheField();
    void decodeReadsTheFieldInItsBase_data();
    void decodeReadsTheFieldInItsBase();
    void wordsUseTheTextForm_data();
    void wordsUseTheTextForm();
};

void tst_DigitCodedValue::fieldsCountDigitsFromTheRight()
{
    // Digit n lies at position 5 - n, counted from the left with the "0x" included: digit 3 of
    // "0x1234" is the '1' at position 2. A pair is named by its lower digit and so starts one
    // place further left.
    QCOMPARE(DigitCodedValue::digit(0).position, 5);
    QCOMPARE(DigitCodedValue::digit(3, Hex).position, 2);
    QCOMPARE(DigitCodedValue::digit(3, Hex).base, 16);
    QCOMPARE(DigitCodedValue::pair(0).position, 4);
    QCOMPARE(DigitCodedValue::pair(2).position, 2);
    QCOMPARE(DigitCodedValue::pair(2).width, 2);
    QCOMPARE(DigitCodedValue::neutralText(), QStringLiteral("0x0000"));
}

void tst_DigitCodedValue::composeReplacesOnlyTheField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Field>("field");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("composed");

    QTest::newRow("decimal tens") << "0x0000" << DigitCodedValue::digit(1) << 1 << "0x0010";
    QTest::newRow("hex thousands") << "0x0000" << DigitCodedValue::digit(3, Hex) << 12 << "0xC000";
    QTest::newRow("hex digit upper case") << "0x0A50" << DigitCodedValue::digit(1, Hex) << 15 << "0x0AF0";
    // A pair is written in decimal digits and padded to its width: 7 becomes "07", and 16 becomes
    // the characters "16", not "10".
    QTest::newRow("pair below ten") << "0x1234" << DigitCodedValue::pair(0) << 7 << "0x1207";
    QTest::newRow("pair is decimal") << "0x1234" << DigitCodedValue::pair(0) << 16 << "0x1216";
    QTest::newRow("high pair") << "0x0016" << DigitCodedValue::pair(2) << 27 << "0x2716";
    QTest::newRow("function word keeps its logic") << "0x0100" << DigitCodedValue::pair(0) << 27 << "0x0127";
    QTest::newRow("first character") << "0" << Field{0, 1, 10} << 5 << "5";
    QTest::newRow("empty text") << "" << DigitCodedValue::digit(0) << 3 << "";
    // Position 5 lies past these two characters, so the text comes back unchanged. In the next row
    // position 4 equals the length of "0x00"; that still counts as a place to write, and the digit
    // is appended.
    QTest::newRow("field beyond the end") << "12" << DigitCodedValue::digit(0) << 3 << "12";
    QTest::newRow("field at the end is appended") << "0x00" << DigitCodedValue::digit(1) << 1 << "0x001";
    QTest::newRow("pair cut by the end") << "0x001" << DigitCodedValue::pair(0) << 16 << "0x0016";
    QTest::newRow("negative is no setting") << "0x0003" << DigitCodedValue::digit(1) << -1 << "0x0003";
    QTest::newRow("wide numeral is written whole") << "0x0000" << DigitCodedValue::digit(0) << 12 << "0x00012";
}

void tst_DigitCodedValue::composeReplacesOnlyTheField()
{
    QFETCH(QString, text);
    QFETCH(Field, field);
    QFETCH(int, value);
    QFETCH(QString, composed);
    QCOMPARE(DigitCodedValue::compose(text, field, value), composed);
}

void tst_DigitCodedValue::decodeReadsTheFieldInItsBase_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Field>("field");
    QTest::addColumn<int>("value");

    QTest::newRow("ones") << "0x0123" << DigitCodedValue::digit(0) << 3;
    QTest::newRow("hundreds") << "0x0123" << DigitCodedValue::digit(2) << 1;
    QTest::newRow("hex upper") << "0x0A5F" << DigitCodedValue::digit(0, Hex) << 15;
    QTest::newRow("hex lower") << "0x000a" << DigitCodedValue::digit(0, Hex) << 10;
    QTest::newRow("hex letter in decimal field") << "0x00B3" << DigitCodedValue::digit(1) << 0;
    QTest::newRow("pair") << "0x1416" << DigitCodedValue::pair(0) << 16;
    QTest::newRow("high pair") << "0x2716" << DigitCodedValue::pair(2) << 27;
    QTest::newRow("pair with a letter") << "0x001A" << DigitCodedValue::pair(0) << 0;
    // The field's two characters are "-1". They give 0, because a sign makes the field unreadable
    // as digits.
    QTest::newRow("sign is no digit") << "0x00-1" << DigitCodedValue::pair(0) << 0;
    QTest::newRow("empty") << "" << DigitCodedValue::digit(0) << 0;
    QTest::newRow("short text") << "0x1" << DigitCodedValue::digit(1) << 0;
    QTest::newRow("pair cut by the end") << "0x001" << DigitCodedValue::pair(0) << 1;
}

void tst_DigitCodedValue::decodeReadsTheFieldInItsBase()
{
    QFETCH(QString, text);
    QFETCH(Field, field);
    QFETCH(int, value);
    QCOMPARE(DigitCodedValue::decode(text, field), value);
}

void tst_DigitCodedValue::wordsUseTheTextForm_data()
{
    QTest::addColumn<int>("word");
    QTest::addColumn<Field>("field");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("composed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("decoded");

    QTest::newRow("function 27") << 0x0000 << DigitCodedValue::pair(0) << 27 << 0x0027 << "0x0027" << 27;
    QTest::newRow("negative logic") << 0x0027 << DigitCodedValue::digit(2) << 1 << 0x0127 << "0x0127" << 1;
    QTest::newRow("hex digit") << 0x0A50 << DigitCodedValue::digit(1, Hex) << 15 << 0x0AF0 << "0x0AF0" << 15;
    // As text this would be "0x00100", one digit too many for a word, so the quint16 form hands
    // back 0x0027 as it was. The text form lets the text grow instead.
    QTest::newRow("too wide keeps the word") << 0x0027 << DigitCodedValue::pair(0) << 100 << 0x0027 << "0x0027"
                                             << 27;
    QTest::newRow("negative keeps the word") << 0x0027 << DigitCodedValue::digit(0) << -1 << 0x0027 << "0x0027"
                                             << 7;
}

void tst_DigitCodedValue::wordsUseTheTextForm()
{
    QFETCH(int, word);
    QFETCH(Field, field);
    QFETCH(int, value);
    QFETCH(int, composed);
    QFETCH(QString, text);
    QFETCH(int, decoded);
    // The table's words are int columns, since a streamed literal must match its column's type;
    // the cast selects the quint16 overload.
    const quint16 result = DigitCodedValue::compose(quint16(word), field, value);
    QCOMPARE(int(result), composed);
    QCOMPARE(DigitCodedValue::toText(result), text);
    QCOMPARE(DigitCodedValue::decode(result, field), decoded);
}

QTEST_APPLESS_MAIN(tst_DigitCodedValue)
#include "tst_digitcodedvalue.moc"
