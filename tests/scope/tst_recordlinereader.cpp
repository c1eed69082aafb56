/*
 * Feeds byte strings from memory through the line reader and checks both the lines that come out
 * and the result that stops the reading. A shared helper drives the reader until it returns
 * something other than Line, so the line-end and bound tests differ only in their data and the
 * bound they pass. The number conversion is tested apart from the reader, on single lines. Each
 * test takes its rows from the function of the same name ending in _data.
 */
#include "recordlinereader.h"

#include <QBuffer>
#include <QtTest>

class tst_RecordLineReader : public QObject
{
    Q_OBJECT

private slots:
    void linesEndAtAnyLineEnd_data();
    void linesEndAtAnyLineEnd();
    void lineBeyondItsBoundEndsTheReading_data();
    void lineBeyondItsBoundEndsTheReading();
    void valuesThatAreNoFiniteNumberReadAsZero_data();
    void valuesThatAreNoFiniteNumberReadAsZero();
};

namespace {

// Reads `content` with `bound`, returning the lines and the result that ended the reading.
QPair<QList<QByteArray>, RecordLineReader::Result> readAll(const QByteArray &content, int bound)
{
    // QBuffer needs a modifiable byte array and does not own it, so this copy must outlive the
    // buffer.
    QByteArray data = content;
    QBuffer buffer(&data);
    // Opened without the Text flag, so carriage returns reach the reader untouched.
    buffer.open(QIODevice::ReadOnly);
    RecordLineReader reader(&buffer);
    QList<QByteArray> lines;
    QByteArray line;
    RecordLineReader::Result result;
    // The line that ends the reading is not appended: for "1" followed by an overlong line, the
    // list holds just "1" and the result is TooLong.
    while ((result = reader.next(bound, line)) == RecordLineReader::Line)
        lines.append(line);
    return {lines, result};
}

} // namespace

void tst_RecordLineReader::linesEndAtAnyLineEnd_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<QByteArray>>("lines");
    const QList<QByteArray> three{"Pn-F00Motor speed", "1", "-2.5"};
    QTest::newRow("CR LF") << QByteArray("Pn-F00Motor speed\r\n1\r\n-2.5\r\n") << three;
    QTest::newRow("LF") << QByteArray("Pn-F00Motor speed\n1\n-2.5\n") << three;
    QTest::newRow("CR") << QByteArray("Pn-F00Motor speed\r1\r-2.5\r") << three;
    // A last line without a line end still counts as a line, and End follows on the next call.
    QTest::newRow("mixed, last line without end") << QByteArray("Pn-F00Motor speed\r1\n-2.5") << three;
    // The four bytes split as CR LF, LF, CR, giving three empty lines; treating CR and LF
    // separately would give four.
    QTest::newRow("empty lines are lines") << QByteArray("\r\n\n\r") << QList<QByteArray>{"", "", ""};
    QTest::newRow("empty file") << QByteArray() << QList<QByteArray>();
}

void tst_RecordLineReader::linesEndAtAnyLineEnd()
{
    QFETCH(QByteArray, content);
    QFETCH(QList<QByteArray>, lines);
    // The longest line in the rows has 17 bytes, so a ValueBound below that would turn these
    // results into TooLong.
    const auto read = readAll(content, RecordLineReader::ValueBound);
    QCOMPARE(read.first, lines);
    QCOMPARE(read.second, RecordLineReader::End);
}

void tst_RecordLineReader::lineBeyondItsBoundEndsTheReading_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("bound");
    QTest::addColumn<QList<QByteArray>>("lines");
    // The result travels as int, which needs no meta type registration for the enum.
    QTest::addColumn<int>("result");

    // Exactly as many bytes as the bound allows, against one more in the next array; together they
    // pin the limit to the byte.
    const QByteArray atBound(RecordLineReader::ValueBound, '7');
    const QByteArray pastBound(RecordLineReader::ValueBound + 1, '7');
    const int valueBound = RecordLineReader::ValueBound;
    // The line end does not count towards the bound, even when it takes two bytes, and reading
    // continues normally with "2".
    QTest::newRow("value line at its bound, CR LF")
        << QByteArray("1\r\n" + atBound + "\r\n2\r\n") << valueBound << QList<QByteArray>{"1", atBound, "2"}
        << int(RecordLineReader::End);
    QTest::newRow("value line at its bound, last") << atBound << valueBound << QList<QByteArray>{atBound}
                                                   << int(RecordLineReader::End);
    // The "2" after the overlong line is never delivered, since reading stops there instead of
    // skipping ahead.
    QTest::newRow("value line past its bound") << QByteArray("1\r\n" + pastBound + "\r\n2\r\n") << valueBound
                                               << QList<QByteArray>{"1"} << int(RecordLineReader::TooLong);
    QTest::newRow("value line past its bound, last") << QByteArray("1\n" + pastBound) << valueBound
                                                     << QList<QByteArray>{"1"} << int(RecordLineReader::TooLong);
    // A line of several megabytes without an end costs one look at its first bytes.
    QTest::newRow("endless line") << QByteArray("1\n" + QByteArray(8 << 20, 'x')) << valueBound
                                  << QList<QByteArray>{"1"} << int(RecordLineReader::TooLong);

    const QByteArray header(RecordLineReader::HeaderBound, 'p');
    QTest::newRow("header at its bound") << QByteArray(header + "\r\n") << int(RecordLineReader::HeaderBound)
                                         << QList<QByteArray>{header} << int(RecordLineReader::End);
    // The added "n" puts the very first line one byte over, so no line is returned at all.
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
    // The largest finite double must come through unchanged, so the overflow check may not cut off
    // values near the limit.
    QTest::newRow("largest double") << QByteArray("1.7976931348623157e308") << 1.7976931348623157e308;
    QTest::newRow("text") << QByteArray("abc") << 0.0;
    QTest::newRow("empty") << QByteArray() << 0.0;
    // Qt's own conversion accepts "inf" and "nan" as valid numbers, so a success flag alone would
    // not turn these rows into zero.
    QTest::newRow("inf") << QByteArray("inf") << 0.0;
    QTest::newRow("-inf") << QByteArray("-inf") << 0.0;
    QTest::newRow("nan") << QByteArray("nan") << 0.0;
    // Too large for a double, so it must give zero rather than infinity or the largest value.
    QTest::newRow("overflow") << QByteArray("1e999") << 0.0;
    QTest::newRow("negative overflow") << QByteArray("-1e999") << 0.0;
}

void tst_RecordLineReader::valuesThatAreNoFiniteNumberReadAsZero()
{
    QFETCH(QByteArray, line);
    QFETCH(double, value);
    // QCOMPARE allows doubles a small relative difference, but against an expected 0.0 that
    // tolerance shrinks to nothing, so the zero rows are exact.
    QCOMPARE(recordValue(line), value);
}

// No application object is created; the tests work on memory buffers and need no event loop.
QTEST_APPLESS_MAIN(tst_RecordLineReader)
#include "tst_recordlinereader.moc"
