/*
 * Checks that splitPn300 takes a decimal value apart into four settings and that composePn300
 * builds the same value from them. One data-driven test runs both directions for each row, from
 * zero up to a five-digit value.
 */
#include "controlfields.h"

#include <QtTest>

class tst_ControlFields : public QObject
{
    Q_OBJECT

private slots:
    void pn300SplitsIntoTheDigitsItIsComposedOf_data();
    void pn300SplitsIntoTheDigitsItIsComposedOf();
};

void tst_ControlFields::pn300SplitsIntoTheDigitsItIsComposedOf_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("pulseWidth");
    QTest::addColumn<int>("inputTerminal");
    QTest::addColumn<int>("pulseShape");
    QTest::addColumn<int>("positionSource");
    QTest::newRow("all zero") << 0 << 0 << 0 << 0 << 0;
    QTest::newRow("ones only") << 2 << 0 << 0 << 0 << 2;
    QTest::newRow("every digit") << 1121 << 1 << 1 << 2 << 1;
    QTest::newRow("a zero inside") << 4011 << 4 << 0 << 1 << 1;
    QTest::newRow("nines") << 9999 << 9 << 9 << 9 << 9;
    // Only the lower three settings are single digits; the pulse width is whatever stands above
    // the hundreds: 12345 = 12 * 1000 + 3 * 100 + 4 * 10 + 5.
    QTest::newRow("pulse width above nine") << 12345 << 12 << 3 << 4 << 5;
}

void tst_ControlFields::pn300SplitsIntoTheDigitsItIsComposedOf()
{
    QFETCH(int, value);
    QFETCH(int, pulseWidth);
    QFETCH(int, inputTerminal);
    QFETCH(int, pulseShape);
    QFETCH(int, positionSource);
    const Pn300Settings settings = splitPn300(value);
    QCOMPARE(settings.pulseWidth, pulseWidth);
    QCOMPARE(settings.inputTerminal, inputTerminal);
    QCOMPARE(settings.pulseShape, pulseShape);
    QCOMPARE(settings.positionSource, positionSource);
    // Composes from the row's own columns, not from the split result, so two matching mistakes
    // cannot cancel out.
    QCOMPARE(composePn300(pulseWidth, inputTerminal, pulseShape, positionSource), value);
}

QTEST_APPLESS_MAIN(tst_ControlFields)
#include "tst_controlfields.moc"
