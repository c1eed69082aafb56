/*
 * Checks that the built-in quantity catalogue is read whole, that records are found by index and
 * by code, and that four scope channels get the right type and index bytes. One test reads the
 * catalogue itself; the lookup and channel tests use a small fixed record list, so changes to the
 * catalogue leave them alone. Qt Test runs initTestCase() before the others, which puts the
 * resources and the language setting in place for the catalogue test.
 */
#include "quantitycatalogue.h"
#include "resources.h"
#include "scopequantities.h"
#include "settings.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

QStringList record(const QString &name, const QString &code)
{
    return {name, code, QString(), QString(), QString(), QString()};
}

// "Pn-F00" stands at both 0 and 2 because the two searches differ: quantityIndexOfCode() gives 0,
// scopeChannelSettings() gives 2.
const QList<QStringList> Records = {record("Motor speed", "Pn-F00"), record("Position", "Pn-F07"),
                                    record("Speed again", "Pn-F00"), record("DI status", "Pn-F30")};

using ChannelMap = QList<QMap<int, QString>>;

ChannelUses usesOf(const QList<bool> &checked, const QList<bool> &wide)
{
    ChannelUses uses;
    for (int c = 0; c < 4; ++c)
        uses[c] = {checked[c], wide[c]};
    return uses;
}

} // namespace

class tst_ScopeQuantities : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void builtInCatalogueGivesFullRecords();
    void recordPastTheEndReadsEmpty();
    void codeIsFoundInTheCodeField();
    void channelSettings_data();
    void channelSettings();

private:
    QTemporaryDir workDir;
};

void tst_ScopeQuantities::initTestCase()
{
    initResources();
    QVERIFY(workDir.isValid());
    // Comes before the settings are written, so that a file named by a relative path lands in the
    // temporary directory.
    QDir::setCurrent(workDir.path());
    SettingsFile().setValue(QStringLiteral("Language/Language"), QStringLiteral("en_US"));
}

void tst_ScopeQuantities::builtInCatalogueGivesFullRecords()
{
    ScopeQuantities read;
    QCOMPARE(readScopeQuantities(&read), CatalogueReadResult::Read);
    QCOMPARE(read.records.size(), 50);
    QCOMPARE(read.displayNames.size(), 50);
    for (const QStringList &record : qAsConst(read.records))
        QCOMPARE(record.size(), 6);
    QCOMPARE(read.records[0].at(QuantityCode), QStringLiteral("Pn-F00"));
    QCOMPARE(read.displayNames[0], QStringLiteral("Motor speed[1RPM]"));
}

void tst_ScopeQuantities::recordPastTheEndReadsEmpty()
{
    QCOMPARE(quantityRecordAt(Records, 1), Records[1]);
    // 4 is the first index past the four records. The result still has six fields, so a caller can
    // read a field without checking the size.
    for (int index : {-1, 4, 50})
        QCOMPARE(quantityRecordAt(Records, index), QStringList({"", "", "", "", "", ""}));
}

void tst_ScopeQuantities::codeIsFoundInTheCodeField()
{
    QCOMPARE(quantityIndexOfCode(Records, "Pn-F00"), 0);
    QCOMPARE(quantityIndexOfCode(Records, "Pn-F30"), 3);
    // "Position" is the name of record 1, so a search that also looked at names would give 1 here.
    QCOMPARE(quantityIndexOfCode(Records, "Position"), -1);
    QCOMPARE(quantityIndexOfCode(Records, "Pn-F99"), -1);
}

void tst_ScopeQuantities::channelSettings_data()
{
    QTest::addColumn<ChannelMap>("map");
    QTest::addColumn<QList<bool>>("checked");
    QTest::addColumn<QList<bool>>("wide");
    QTest::addColumn<QByteArray>("settings"); // type and index per channel

    const QList<bool> all{true, true, true, true};
    const QList<bool> none{false, false, false, false};
    // Each map's key is the channel, whatever its place in the list. Channel 2 is checked but has
    // no entry, hence 1000: the 16-bit type with index 0.
    QTest::newRow("four 16-bit") << ChannelMap{{{0, "Pn-F30"}}, {{1, "Pn-F07"}}, {{3, "Pn-F30"}}}
                                 << all << none << QByteArray::fromHex("1003100110001003");
    // The last record holding the code wins; an unchecked or unknown channel keeps index 0.
    QTest::newRow("repeated code, unchecked channel")
        << ChannelMap{{{0, "Pn-F00"}}, {{2, "Pn-F07"}}, {{7, "Pn-F07"}}}
        << QList<bool>{true, true, false, true} << QList<bool>{false, true, false, true}
        << QByteArray::fromHex("1002200000002000");
    QTest::newRow("empty entries") << ChannelMap{{}, {{1, "Pn-F99"}}} << all << none
                                   << QByteArray::fromHex("1000100010001000");
}

void tst_ScopeQuantities::channelSettings()
{
    // The alias keeps the comma of QMap<int, QString> out of the macro, which would take it as an
    // argument separator.
    QFETCH(ChannelMap, map);
    QFETCH(QList<bool>, checked);
    QFETCH(QList<bool>, wide);
    QFETCH(QByteArray, settings);
    const auto channels = scopeChannelSettings(map, usesOf(checked, wide), Records);
    QByteArray bytes;
    for (const ScopeChannelSetting &channel : channels) {
        bytes.append(static_cast<char>(channel.type));
        bytes.append(static_cast<char>(channel.index));
    }
    QCOMPARE(bytes.toHex(), settings.toHex());
}

QTEST_GUILESS_MAIN(tst_ScopeQuantities)

#include "tst_scopequantities.moc"
