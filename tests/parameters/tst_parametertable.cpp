/*
 * Tests ParameterTable by itself: rows built by row() go in through addParameterRow, and the tests
 * read back cell texts, colours, signals and menu entries. New values come in two ways, as hex
 * text through setParameterValue and as the value dialog's text through setParamValueSlot, each
 * with its own colour rules. The context commands depend on the global linkOpen, which init()
 * clears before each test. A context menu blocks while it is open, so a zero timer queued
 * beforehand has to close it.
 */
#include "linkflags.h"
#include "dialogrecorder.h"
#include "parametertable.h"
#include "resources.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QtTest>

namespace {

// The five columns before ValueColumn hold the flag symbols, so NameColumn is 10 and the table has
// 11 columns.
enum { ValueColumn = 5, UnitColumn, MinColumn, MaxColumn, DefaultColumn, NameColumn };

// A CatalogueRow: name, code, the eleven flags, value, unit, min, max, description.
QStringList row(const QString &code, const QStringList &flags, const QString &value, const QString &unit = QString(),
                const QString &min = QString(), const QString &max = QString(), const QString &name = QStringLiteral("name"))
{
    QStringList values{name, code};
    // value(i) gives an empty string past the end of flags, so a short list still produces all 11
    // fields and the later ones keep their places. The result has 2 + 11 + 5 = 18 strings.
    for (int i = 0; i < 11; ++i)
        values.append(flags.value(i));
    values << value << unit << min << max << QStringLiteral("one-line note");
    return values;
}

const QColor Blue(0x00, 0x00, 0xFF);
const QColor Red(0xFF, 0x00, 0x00);

} // namespace

class tst_ParameterTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initResources(); }
    void init() { linkOpen = false; }
    void rowsShowTheCatalogueFields();
    void readValuesAreFormattedAndColoured();
    void dialogValueRecoloursAndPads_data();
    void dialogValueRecoloursAndPads();
    void contextCommandsNeedTheLink();
    void contextMenuOffersOnlyReadOnReadOnlyRows();
    void doubleClicksLeaveNoDialogBehind();
};

void tst_ParameterTable::rowsShowTheCatalogueFields()
{
    ParameterTable table;
    table.addParameterRow(row("Pn-304~Pn-305", {"0", "1", "2", "3", "4", "5"}, "0x0001", "ms", "0x0000", "0x0139", "Gear"));
    table.addParameterRow(row("Pn-0329", {}, "7"));

    QCOMPARE(table.columnCount(), 11);
    // The header shows the first six characters of the code, which drops both the end of a range
    // and a trailing digit.
    QCOMPARE(table.verticalHeaderItem(0)->text(), QStringLiteral("Pn-304"));
    QCOMPARE(table.verticalHeaderItem(1)->text(), QStringLiteral("Pn-032"));
    QStringList symbols;
    for (int column = 0; column < 5; ++column)
        symbols.append(table.item(0, column)->text());
    QCOMPARE(symbols, QStringList({"★", "■", "●", "▲", "H"}));
    for (int column = 0; column < 5; ++column)
        QVERIFY(table.item(1, column) && table.item(1, column)->text().isEmpty());
    QStringList fields;
    for (int column = ValueColumn; column <= NameColumn; ++column)
        fields.append(table.item(0, column)->text());
    // The default column repeats the starting value, 0x0001, and the last one shows the name. The
    // one-line note appears in none of them.
    QCOMPARE(fields, QStringList({"0x0001", "ms", "0x0000", "0x0139", "0x0001", "Gear"}));
    QCOMPARE(table.rowHeight(0), 25);
    QCOMPARE(table.font().family(), QStringLiteral("微软雅黑"));
    QCOMPARE(table.item(0, 0)->font().family(), QStringLiteral("Helvetica"));
    QCOMPARE(table.item(0, 4)->font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(table.horizontalHeaderItem(ValueColumn)->text(), QStringLiteral("Value"));
}

void tst_ParameterTable::readValuesAreFormattedAndColoured()
{
    ParameterTable table;
    table.addParameterRow(row("Pn-112", {}, "10"));
    table.addParameterRow(row("Pn-112", {}, "65535"));
    table.addParameterRow(row("Pn-A05", {}, "0", "0.1rpm", "-6000.0", "6000.0"));
    table.addParameterRow(row("Pn-0329", {"", "1"}, "0x0000"));
    table.addParameterRow(row("Pn-253", {}, "0", "6.03mv", "-300", "300"));

    // The number is matched with the last two digits of the shown code, here 12 for both Pn-112
    // rows. The text is hex, so ffff becomes 65535.
    table.setParameterValue(12, "ffff");
    // Both rows of a repeated code take the value; only the one differing from its default turns blue.
    QCOMPARE(table.item(0, ValueColumn)->text(), QStringLiteral("65535"));
    QCOMPARE(table.item(1, ValueColumn)->text(), QStringLiteral("65535"));
    QCOMPARE(table.item(0, ValueColumn)->foreground().color(), Blue);
    QVERIFY(table.item(1, ValueColumn)->foreground().color() != Blue);

    // FFFFFFFF is -1 as a signed 32-bit number, and steps of 0.1rpm turn that into -0.1.
    table.setParameterValue(5, "FFFFFFFF");
    QCOMPARE(table.item(2, ValueColumn)->text(), QStringLiteral("-0.1"));
    table.setParameterValue(32, "00ab");
    QCOMPARE(table.item(3, ValueColumn)->text(), QStringLiteral("0x00AB"));
    // FF9C is 65436, or 65436 - 65536 = -100 as a signed 16-bit number. The 6.03 in the unit
    // doesn't scale it.
    table.setParameterValue(53, "FF9C");
    QCOMPARE(table.item(4, ValueColumn)->text(), QStringLiteral("-100"));

    table.setParameterValue(99, "0001"); // no such row: nothing changes
    QCOMPARE(table.item(0, ValueColumn)->text(), QStringLiteral("65535"));

    table.resetValueColor();
    for (int r = 0; r < table.rowCount(); ++r)
        QCOMPARE(table.item(r, ValueColumn)->foreground().color(), QColor(Qt::black));
}

void tst_ParameterTable::dialogValueRecoloursAndPads_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("returned");
    QTest::addColumn<bool>("toRam");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QColor>("colour");

    QTest::newRow("RAM write turns red") << "10" << "20" << true << "20" << Red;
    QTest::newRow("EEPROM write turns black") << "10" << "20" << false << "20" << QColor(Qt::black);
    // The returned text is compared before it is padded: 0x1 differs from 0x0001, so the cell
    // turns red although it ends up with the same text.
    QTest::newRow("short hex is padded") << "0x0001" << "0x1" << true << "0x0001" << Red;
    QTest::newRow("bare 0x") << "0x0001" << "0X" << false << "0X0000" << QColor(Qt::black);
    QTest::newRow("same text changes nothing") << "10" << "10" << true << "10" << Blue;
}

void tst_ParameterTable::dialogValueRecoloursAndPads()
{
    QFETCH(QString, shown);
    QFETCH(QString, returned);
    QFETCH(bool, toRam);
    QFETCH(QString, expected);
    QFETCH(QColor, colour);

    ParameterTable table;
    table.addParameterRow(row("Pn-007", {}, shown));
    // Neither kind of write sets blue, so a cell that is still blue was left alone.
    table.item(0, ValueColumn)->setForeground(Blue);
    table.setParamValueSlot(returned, toRam); // no dialog opened yet: nothing happens
    QCOMPARE(table.item(0, ValueColumn)->text(), shown);

    DialogRecorder boxes;
    // The double click also fixes the row that setParamValueSlot writes to. Closing the dialog
    // doesn't clear it, which lets the slot be called directly afterwards.
    emit table.cellDoubleClicked(0, ValueColumn);
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->inherits("ParameterSettingHelper"))
            w->close();
    }
    table.setParamValueSlot(returned, toRam);
    QCOMPARE(table.item(0, ValueColumn)->text(), expected);
    QCOMPARE(table.item(0, ValueColumn)->foreground().color(), colour);
}

void tst_ParameterTable::contextCommandsNeedTheLink()
{
    ParameterTable table;
    table.addParameterRow(row("Pn-007", {}, "100", "rpm", "0", "6000"));
    table.addParameterRow(row("Pn-000", {"0"}, ""));
    QSignalSpy reads(&table, &ParameterTable::readCurrentVlue);
    QSignalSpy writes(&table, &ParameterTable::writeCurrentValue);

    // Opens the context menu on row r to make that row the target, closes it and then calls the
    // command by name, so no menu entry has to be clicked.
    auto runCommand = [&](int r, const char *command) {
        // The commands act on the row under the last context menu.
        QTimer::singleShot(0, [] {
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, table.visualItemRect(table.item(r, ValueColumn)).center());
        QApplication::sendEvent(table.viewport(), &event);
        QMetaObject::invokeMethod(&table, command);
    };

    {
        DialogRecorder boxes;
        runCommand(0, "readParams");
        runCommand(0, "writeParams");
        QCOMPARE(boxes.messages.size(), 2);
        QCOMPARE(boxes.messages.first().text, QStringLiteral("Fail to connect to the device via USB!"));
        QVERIFY(reads.isEmpty() && writes.isEmpty());
    }

    linkOpen = true;
    table.show();
    runCommand(0, "readParams");
    runCommand(0, "writeParams");
    runCommand(1, "writeParams"); // read-only: nothing
    // The signals carry code, an empty string, value, unit, min and max. Row 1 has the flag "0",
    // which makes it read-only, so it adds no write.
    const QStringList expected{"Pn-007", "", "100", "rpm", "0", "6000"};
    QCOMPARE(reads.size(), 1);
    QCOMPARE(reads.first().first().toStringList(), expected);
    QCOMPARE(writes.size(), 1);
    QCOMPARE(writes.first().at(0).toStringList(), expected);
    QCOMPARE(writes.first().at(1).toBool(), false);
}

void tst_ParameterTable::contextMenuOffersOnlyReadOnReadOnlyRows()
{
    ParameterTable table;
    table.addParameterRow(row("Pn-007", {}, "100"));
    table.addParameterRow(row("Pn-000", {"0"}, ""));
    table.show();

    auto offered = [&](int r) {
        QStringList texts;
        // Queued before the event is sent, because sendEvent returns only once the menu is closed.
        // The locals captured by reference are thus still alive when the timer fires.
        QTimer::singleShot(0, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                for (QAction *action : menu->actions())
                    texts.append(action->text());
                menu->close();
            }
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, table.visualItemRect(table.item(r, ValueColumn)).center(),
                                table.viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(table.viewport(), &event);
        return texts;
    };
    QCOMPARE(offered(0), QStringList({"Read Current Parameter", "Write Current Parameter"}));
    QCOMPARE(offered(1), QStringList({"Read Current Parameter"}));
}

void tst_ParameterTable::doubleClicksLeaveNoDialogBehind()
{
    ParameterTable table;
    table.addParameterRow(row("Pn-007", {}, "100"));
    for (int i = 0; i < 20; ++i) {
        emit table.cellDoubleClicked(0, ValueColumn);
        // topLevelWidgets() returns a list of its own, so closing dialogs doesn't disturb the
        // loop. Dialogs closed earlier may still be waiting for deletion, hence the isVisible
        // test.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->inherits("ParameterSettingHelper") && w->isVisible())
                w->close();
        }
    }
    emit table.cellDoubleClicked(-1, -1); // outside the rows: nothing opens
    // Runs deletions still queued by deleteLater, since no event loop gets a chance to do so
    // before the count.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int dialogs = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        dialogs += w->inherits("ParameterSettingHelper");
    QCOMPARE(dialogs, 0);
}

QTEST_MAIN(tst_ParameterTable)
#include "tst_parametertable.moc"
