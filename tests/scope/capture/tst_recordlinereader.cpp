/*
 * Checks a reader that splits a record into lines whatever line ends it uses, and the conversion
 * of a line to a number. The cases run over an in-memory device: a helper calls the reader until
 * it returns something other than a line, then hands back the lines and that final result. A
 * record is a header line followed by value lines. The caller passes a length bound with each
 * read, and a line longer than it stops the reading instead of being cut.
 */
#include "recordlinereader.h"

#include <QBuffer>
#include <QtTest>

class tst_RecordLineReader : public QObject
{
    Q_OBJECT

private slots:
    void lineEndsReadAlike_data();
    void lineEndsReadAlike();
    void lineBeyondItsBoundEndsTheReading_data();
    void lineBeyondItsBoundEndsTheReading();
    void valuesThatAreNoFiniteNumberReadAsZero_data();
    void valuesThatAreNoFiniteNumberReadAsZero();
};

namespace {

// Reads `content` with `bound`, returning the lines and the result that ended the reading.
QPair<QList<QByteArray>, RecordLineReader::Result> readAll(const QByteArray &content, int bound)
{
    // QBuffer works on this array through a pointer, so the array must outlive both the buffer and
    // the reader.
    QByteArray data = content;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    RecordLineReader reader(&buffer);
    QList<QByteArray> lines;
    QByteArray line;
    RecordLineReader::Result result;
    // The same bound goes to each call, header included. The loop ends on End or TooLong, and what
    // was read before that is kept.
    while ((result = reader.next(bound, line)) == RecordLineReader::Line)
        lines.append(line);
    return {lines, result};
}

} // namespace

void tst_RecordLineReader::lineEndsReadAlike_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QVector<double>>("values");
    const QByteArray header = "Pn-F00Motor speed";
    // A blank line between the values reads as 0.
    const QVector<double> values{1, 0, -2.5};
    // Puts the line end under test after each line, twice after "1" for the blank line. With
    // "\r\r\n" the file must still give four lines, not extra blank ones for the additional CRs.
    const auto file = [&](const QByteArray &end) { return header + end + "1" + end + end + "-2.5" + end; };
    QTest::newRow("LF") << file("\n") << header << values;
    QTest::newRow("CR LF") << file("\r\n") << header << values;
    QTest::newRow("CR only") << file("\r") << header << values;
    QTest::newRow("CR CR LF") << file("\r\r\n") << header << values;
    QTest::newRow("LF CR") << file("\n\r") << header << values;
    QTest::newRow("last line without its end") << QByteArray(header + "\r\n1\r\n\r\n-2.5") << header << values;
    // With an LF in the file a lone CR ends no line.
    QTest::newRow("CR within an LF file") << QByteArray(header + "\r1\n2\n") << QByteArray(header + "\r1")
                                          << QVector<double>{2};
    // No line at all is read here, not one empty line; the header compares equal because value(0)
    // gives an empty array for a missing element.
    QTest::newRow("empty file") << QByteArray() << QByteArray() << QVector<double>();
}

void tst_RecordLineReader::lineEndsReadAlike()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, header);
    QFETCH(QVector<double>, values);
    // The header is read with the value bound too, so the header texts in the rows have to fit
    // within it, or the reading would end as TooLong.
    const auto read = readAll(content, RecordLineReader::ValueBound);
    QCOMPARE(read.second, RecordLineReader::End);
    QCOMPARE(read.first.value(0), header);
    QVector<double> readValues;
    for (int i = 1; i < read.first.size(); ++i)
        readValues.append(recordValue(read.first[i]));
    QCOMPARE(readValues, values);
}

void tst_RecordLineReader::lineBeyondItsBoundEndsTheReading_data()
{
    // The lines column holds what is delivered before the reading stops. In "value line past its
    // bound" that is "1" alone: neither the long line nor the "2" after it comes through.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("bound");
    QTest::addColumn<QList<QByteArray>>("lines");
    // The results are cast to int in the rows because the type streamed into a row must match the
    // type of its column.
    QTest::addColumn<int>("result");

    // One byte decides: ValueBound sevens are a valid line, one more is too long. Line ends are
    // not counted, so a line at its bound passes with CR LF, with CR CR LF and with no end.
    const QByteArray atBound(RecordLineReader::ValueBound, '7');
    const QByteArray pastBound(RecordLineReader::ValueBound + 1, '7');
    const int valueBound = RecordLineReader::ValueBound;
    QTest::newRow("value line at its bound, CR LF")
        << QByteArray("1\r\n" + atBound + "\r\n2\r\n") << valueBound << QList<QByteArray>{"1", atBound, "2"}
        << int(RecordLineReader::End);
    QTest::newRow("value line at its bound, last") << atBound << valueBound << QList<QByteArray>{atBound}
                                                   << int(RecordLineReader::End);
    // The CRs around an LF are no part of the line.
    QTest::newRow("value line at its bound, CR CR LF")
        << QByteArray("1\r\r\n" + atBound + "\r\r\n2\r\r\n") << valueBound << QList<QByteArray>{"1", atBound, "2"}
        << int(RecordLineReader::End);
    QTest::newRow("value line at its bound, LF CR")
        << QByteArray("1\n\r" + atBound + "\n\r2\n\r") << valueBound << QList<QByteArray>{"1", atBound, "2"}
        << int(RecordLineReader::End);
    QTest::newRow("value line past its bound") << QByteArray("1\r\n" + pastBound + "\r\n2\r\n") << valueBound
                                               << QList<QByteArray>{"1"} << int(RecordLineReader::TooLong);
    QTest::newRow("value line past its bound, last") << QByteArray("1\n" + pastBound) << valueBound
                                                     << QList<QByteArray>{"1"} << int(RecordLineReader::TooLong);
    // A line of several megabytes without an end costs one look at its first bytes.
    QTest::newRow("endless line") << QByteArray("1\n" + QByteArray(8 << 20, 'x')) << valueBound
                                  << QList<QByteArray>{"1"} << int(RecordLineReader::TooLong);

    // The same check for the header: HeaderBound times 'p' is read, and the added "n" makes it one
    // byte too long. As it is the first line, the list of lines stays empty.
    const QByteArray header(RecordLineReader::HeaderBound, 'p');
    QTest::newRow("header at its bound") << QByteArray(header + "\r\n") << int(RecordLineReader::HeaderBound)
                                         << QList<QByteArray>{header} << int(RecordLineReader::End);
    QTest::newRow("header past its bound") << QByteArray(header + "n\r\n") << int(RecordLineReader::HeaderBound)
                                           << QList<QByteArray>() << int(RecordLineReader::TooLong);
}

void tst_RecordLineReader::lineBeyondItsBoundEndsTheReading()
{
    QFETCH(QByteArray, content);
    QFETCH(int, bound);
    QFETCH(QList<QByteArray>, lines);
    QFETCH(int, result);
    const auto read = readAll(content, bound);
    QCOMPARE(read.first, lines);
    QCOMPARE(int(read.second), result);
}

void tst_RecordLineReader::valuesThatAreNoFiniteNumberReadAsZero_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<double>("value");
    QTest::newRow("number") << QByteArray("-12.5") << -12.5;
    QTest::newRow("exponent") << QByteArray("1e+06") << 1e6;
    QTest::newRow("blanks around") << QByteArray(" \t42 ") << 42.0;
    // The largest finite double has to survive, so the limit lies beyond it: "1e999" overflows to
    // infinity and reads as 0.
    QTest::newRow("largest double") << QByteArray("1.7976931348623157e308") << 1.7976931348623157e308;
    QTest::newRow("text") << QByteArray("abc") << 0.0;
    QTest::newRow("empty") << QByteArray() << 0.0;
    // Qt's number parsing accepts "inf" and "nan" as valid, so a successful parse is not enough;
    // the result must also be checked for being finite.
    QTest::newRow("inf") << QByteArray("inf") << 0.0;
    QTest::newRow("-inf") << QByteArray("-inf") << 0.0;
    QTest::newRow("nan") << QByteArray("nan") << 0.0;
    QTest::newRow("overflow") << QByteArray("1e999") << 0.0;
    QTest::newRow("negative overflow") << QByteArray("-1e999") << 0.0;
}

void tst_RecordLineReader::valuesThatAreNoFiniteNumberReadAsZero()
{
    QFETCH(QByteArray, line);
    QFETCH(double, value);
    // QCOMPARE allows doubles a small relative difference. Against an expected 0 that tolerance is
    // 0 as well, so those rows need an exact zero.
    QCOMPARE(recordValue(line), value);
}

QTEST_APPLESS_MAIN(tst_RecordLineReader)
#include "tst_recordlinereader.moc"
