/*
 * Checks how splitMonitorBlock() cuts the data of one register read into addressed items, and
 * which route each item gets. Most input comes from selfNumbered(), so bytes taken from the wrong
 * register show up in a comparison, while shape() reduces a result to addresses and sizes. The
 * table-driven tests get their rows from the slot of the same name ending in _data, which Qt Test
 * runs first. No state is shared between the tests.
 */
#include "monitoranswers.h"

#include <QtTest>

Q_DECLARE_METATYPE(MonitorRoute)

namespace {

// Data whose every register holds its own number, so an item shows where it came from.
QByteArray selfNumbered(int first, int count)
{
    QByteArray data;
    for (int i = 0; i < count; ++i) {
        // High byte first, the order the splitter's input has: 0x25DC becomes the bytes 25 DC.
        data.append(char((first + i) >> 8));
        data.append(char((first + i) & 0xFF));
    }
    return data;
}

// "<address>:<byte count>" per item, in order.
QStringList shape(const QList<MonitorItem> &items)
{
    QStringList out;
    for (const MonitorItem &item : items)
        out.append(QStringLiteral("%1:%2").arg(item.address).arg(item.bytes.size()));
    return out;
}

} // namespace

class tst_MonitorAnswers : public QObject
{
    Q_OBJECT

private slots:
    void blocksSplitIntoWordsAndPairs_data();
    void blocksSplitIntoWordsAndPairs();
    void itemsCarryTheirOwnRegisters();
    void statesBlockGoesToItsPages();
    void functionBlocksGoToStatusAndIoPages();
    void shortDataYieldsWholeItemsOnly_data();
    void shortDataYieldsWholeItemsOnly();
};

void tst_MonitorAnswers::blocksSplitIntoWordsAndPairs_data()
{
    // A column's type must match exactly what the rows stream in. A literal such as 0x25DC is an
    // int, so the narrowing to quint16 waits until the call.
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("F00 words") << 0x25DC << 7
                               << QStringList{"9692:2", "9693:2", "9694:2", "9695:2", "9696:2", "9697:2", "9698:2"};
    QTest::newRow("F07 all pairs") << 0x25E3 << 10 << QStringList{"9699:4", "9701:4", "9703:4", "9705:4", "9707:4"};
    // 0x25ED is 9709: one word, then pairs covering 9710-9711 and 9712-9713, then three words,
    // which together use up all 8 registers.
    QTest::newRow("F17 mixed") << 0x25ED << 8 << QStringList{"9709:2", "9710:4", "9712:4", "9714:2", "9715:2", "9716:2"};
    QTest::newRow("F29 pair first") << 0x25F9 << 10
                                    << QStringList{"9721:4", "9723:2", "9724:2", "9725:2", "9726:2", "9727:2",
                                                   "9728:2", "9729:2", "9730:2"};
    QTest::newRow("F40 all pairs") << 0x2604 << 6 << QStringList{"9732:4", "9734:4", "9736:4"};
    QTest::newRow("F50 pair last") << 0x260E << 5 << QStringList{"9742:2", "9743:2", "9744:2", "9745:4"};
    QTest::newRow("F80 sizes") << 0x262C << 6 << QStringList{"9772:2", "9773:4", "9775:2", "9776:2", "9777:2"};
    QTest::newRow("history words") << 0x2352 << 3 << QStringList{"9042:2", "9043:2", "9044:2"};
}

void tst_MonitorAnswers::blocksSplitIntoWordsAndPairs()
{
    QFETCH(int, first);
    QFETCH(int, count);
    QFETCH(QStringList, items);
    QCOMPARE(shape(splitMonitorBlock(quint16(first), selfNumbered(first, count))), items);
}

void tst_MonitorAnswers::itemsCarryTheirOwnRegisters()
{
    for (const MonitorItem &item : splitMonitorBlock(0x25ED, selfNumbered(0x25ED, 8))) {
        QCOMPARE(item.bytes.left(2), selfNumbered(item.address, 1));
        // A pair holds two consecutive registers, lower address first: item 9710 must carry 25 EE
        // 25 EF.
        if (item.bytes.size() == 4)
            QCOMPARE(item.bytes.mid(2), selfNumbered(item.address + 1, 1));
        QCOMPARE(item.route, MonitorRoute::Quantity);
    }
}

void tst_MonitorAnswers::statesBlockGoesToItsPages()
{
    const QList<MonitorItem> items = splitMonitorBlock(0x25F5, QByteArray::fromHex("0003000000050000"));
    // The extra parentheses keep the commas inside the braces from being read as separators of
    // macro arguments.
    QCOMPARE(shape(items), (QStringList{"9717:2", "9718:2", "9719:2", "9720:2"}));
    QCOMPARE(items.at(0).route, MonitorRoute::StateAndQuantity);
    QCOMPARE(items.at(1).route, MonitorRoute::StateAndQuantity);
    QCOMPARE(items.at(2).route, MonitorRoute::AlarmAndQuantity);
    QCOMPARE(items.at(3).route, MonitorRoute::AlarmAndQuantity);
    QCOMPARE(items.at(0).bytes, QByteArray::fromHex("0003"));
    QCOMPARE(items.at(2).bytes, QByteArray::fromHex("0005"));
}

void tst_MonitorAnswers::functionBlocksGoToStatusAndIoPages()
{
    for (int first : {0x20D3, 0x20DB, 0x20E7, 0x20EF}) {
        const QList<MonitorItem> items = splitMonitorBlock(quint16(first), selfNumbered(first, 8));
        // QCOMPARE leaves the function on failure, so a list that is too short never reaches at(i)
        // below.
        QCOMPARE(items.size(), 8);
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(items.at(i).address, first + i);
            QCOMPARE(items.at(i).route, MonitorRoute::FunctionAndIo);
        }
    }
}

void tst_MonitorAnswers::shortDataYieldsWholeItemsOnly_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("empty") << 0x25DC << QByteArray() << QStringList();
    // Three bytes hold one whole word; the odd byte is dropped rather than padded.
    QTest::newRow("odd byte") << 0x25DC << QByteArray::fromHex("000100") << QStringList{"9692:2"};
    // Of the seven bytes, four fill the pair at 9699 and the three left over are too few for the
    // pair at 9701.
    QTest::newRow("half a pair") << 0x25E3 << QByteArray::fromHex("00010002000300") << QStringList{"9699:4"};
    // The word at 9772 takes two bytes. The pair at 9773 needs four and finds two, so it is left
    // out and not passed on as a word.
    QTest::newRow("pair cut short") << 0x262C << QByteArray::fromHex("00010002") << QStringList{"9772:2"};
}

void tst_MonitorAnswers::shortDataYieldsWholeItemsOnly()
{
    QFETCH(int, first);
    QFETCH(QByteArray, data);
    QFETCH(QStringList, items);
    QCOMPARE(shape(splitMonitorBlock(quint16(first), data)), items);
}

// Runs without an application object, which is enough because no test here needs an event loop.
QTEST_APPLESS_MAIN(tst_MonitorAnswers)
#include "tst_monitoranswers.moc"
