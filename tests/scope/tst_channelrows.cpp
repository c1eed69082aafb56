/*
 * Checks how four channel rows share a limited number of data words and how they show values.
 * Fixture builds the rows, a plotter and the quantity records, and joins them in a ChannelRows
 * group; each test changes the controls as a user would and then calls the group. The outcome is
 * read as one string of row states or from the rows' own fields.
 */
#include "channelconfig.h"
#include "channelrowstates.h"
#include "channelrows.h"
#include "plotter.h"
#include "quantitycatalogue.h"
#include "resources.h"
#include "scopeform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

namespace {

QStringList record(const QString &code)
{
    QStringList fields;
    for (int field = 0; field < 6; ++field)
        fields.append(QString());
    // The other five fields stay empty but present, so an index up to 5 is valid.
    fields[QuantityCode] = code;
    return fields;
}

} // namespace

// The rows' rules as the window meets them, on four rows and a trace without a window.
class tst_ChannelRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initResources(); }
    void quantityChangeKeepsTheWordBudget_data();
    void quantityChangeKeepsTheWordBudget();
    void valuesShowOnCheckedRowsOnly();

private:
    struct Fixture
    {
        Fixture()
        {
            const QString colors[4] = {"#FF0000", "#55ff7f", "#ffaaff", "#FF00FF"};
            rows = buildChannelRows({"a", "b", "c", "d", "e"}, colors);
            group.updateChannelTypeLabels();
        }
        ~Fixture() { qDeleteAll(rows); }

        QList<ChannelConfig *> rows;
        Plotter plotter;
        QList<QStringList> records{record("P0"), record("P1"), record("W2"), record("P3"), record("W4")};
        QStringList wideCodes{"W2", "W4"};
        uint decimals[4] = {1, 0, 2, 0};
        // The group is built from the members above it and has to stay the last one. The rows are
        // still empty then; the constructor's body fills them.
        ChannelRows group{rows, &plotter, records, wideCodes, decimals};
    };
};

void tst_ChannelRows::quantityChangeKeepsTheWordBudget_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<QString>("states");
    QTest::newRow("16-bit for 32-bit frees a word") << 2 << 1 << "1n 2n 3n 4-";
    // Two 32-bit channels need four words, as much as four 16-bit ones, so nothing is left for
    // rows 2 and 4.
    QTest::newRow("a second 32-bit channel drops the others") << 0 << 4 << "1w 2- 3w 4-";
}

void tst_ChannelRows::quantityChangeKeepsTheWordBudget()
{
    QFETCH(int, channel);
    QFETCH(int, quantity);
    QFETCH(QString, states);
    Fixture f;
    // With row 4 off, the start uses 1 + 1 + 2 = 4 words, as W2 on row 3 takes two.
    f.rows[3]->channelCheckBox->setChecked(false);
    f.rows[channel]->quantityCombo->setCurrentIndex(quantity);
    f.group.quantityChanged(f.rows[channel]->quantityCombo);
    QCOMPARE(rowStates(f.rows), states);
    QCOMPARE(f.group.uses()[channel].checked, true);
}

void tst_ChannelRows::valuesShowOnCheckedRowsOnly()
{
    Fixture f;
    f.rows[1]->channelCheckBox->setChecked(false);
    // Values go by channel: the 2 belongs to the unchecked row 2 and is dropped, 3.5 goes to row 3
    // with its two decimals, and row 4 gets none.
    f.group.showValues({1.25, 2, 3.5});
    QStringList shown;
    for (ChannelConfig *row : qAsConst(f.rows))
        shown.append(row->dataEdit->text());
    QCOMPARE(shown, QStringList({"1.3", "0", "3.50", "0"}));
    QCOMPARE(f.group.channelMap(true), (QList<QMap<int, QString>>{{{0, "P0"}}, {{2, "W2"}}, {{3, "P3"}}}));
}

QTEST_MAIN(tst_ChannelRows)
#include "tst_channelrows.moc"
