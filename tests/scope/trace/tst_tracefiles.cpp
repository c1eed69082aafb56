/*
 * Checks how a view's value ranges go into settings and come back, and how the folder is cut from
 * a file name. The range tests write one record and read into another, first through a QSettings
 * object handed in, then through the file that SettingsFile() opens in the current directory. In
 * both, a flag decides whether stored ranges are read at all.
 */
#include "tracefiles.h"
#include "settings.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class tst_TraceFiles : public QObject
{
    Q_OBJECT

private slots:
    void keptRangesComeBackAsWritten();
    void settingsFileKeepsRangesOnlyWhenAsked_data();
    void settingsFileKeepsRangesOnlyWhenAsked();
    void folderIsTheNameUpToItsLastSlash_data();
    void folderIsTheNameUpToItsLastSlash();
};

void tst_TraceFiles::keptRangesComeBackAsWritten()
{
    QTemporaryDir folder;
    QSettings settings(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    ZoomRecord record;
    QVERIFY(!readKeptRanges(settings, QStringLiteral("Kept"), record));

    ZoomRecord view;
    // A changed time bound that must not come back: the expected record below keeps the default
    // minX.
    view.minX[0] = 5;
    view.minY[1] = -2.5;
    view.maxY[3] = 7;
    writeKeptRanges(settings, view);
    settings.setValue(QStringLiteral("Kept"), true);
    // With its key gone, CH1's upper bound must read 0 and not fall back to the record's own
    // default.
    settings.remove(QStringLiteral("Channel1Max"));
    QVERIFY(readKeptRanges(settings, QStringLiteral("Kept"), record));
    // Only the value ranges are kept; a missing one reads 0.
    ZoomRecord expected;
    expected.minY[1] = -2.5;
    expected.maxY[3] = 7;
    expected.maxY[0] = 0;
    QCOMPARE(record, expected);
}

void tst_TraceFiles::settingsFileKeepsRangesOnlyWhenAsked_data()
{
    QTest::addColumn<QVariant>("kept");
    QTest::addColumn<bool>("loaded");

    QTest::newRow("flag missing") << QVariant() << false;
    QTest::newRow("flag false") << QVariant(false) << false;
    QTest::newRow("flag true") << QVariant(true) << true;
}

void tst_TraceFiles::settingsFileKeepsRangesOnlyWhenAsked()
{
    QFETCH(QVariant, kept);
    QFETCH(bool, loaded);

    const QString started = QDir::currentPath();
    QTemporaryDir folder;
    QVERIFY(QDir::setCurrent(folder.path()));
    ZoomRecord view;
    view.minY[2] = -4;
    view.maxY[0] = 9;
    saveKeptRanges(view);
    if (kept.isValid())
        SettingsFile().setValue(QStringLiteral("NeedSetYaxis/NeedSetYaxis"), kept);
    QCOMPARE(SettingsFile().value(QStringLiteral("NeedSetYaxis/Channel3Min")).toDouble(), -4.0);

    // maxX[1] marks the target: a refused load must leave the 5 alone, an accepted one replaces
    // the whole record, time ranges included.
    ZoomRecord record;
    record.maxX[1] = 5;
    const ZoomRecord untouched = record;
    QCOMPARE(loadKeptRanges(record), loaded);
    QCOMPARE(record, loaded ? view : untouched);
    // The current directory belongs to the whole process, so the next row must not start in a
    // folder that is about to be removed.
    QVERIFY(QDir::setCurrent(started));
}

void tst_TraceFiles::folderIsTheNameUpToItsLastSlash_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("folder");

    QTest::newRow("path") << "C:/data/run1.png" << "C:/data";
    QTest::newRow("root") << "/run1.png" << "";
    QTest::newRow("bare name") << "run1.png" << "";
}

void tst_TraceFiles::folderIsTheNameUpToItsLastSlash()
{
    QFETCH(QString, name);
    QFETCH(QString, folder);

    QCOMPARE(folderOfName(name), folder);
}

QTEST_GUILESS_MAIN(tst_TraceFiles)
#include "tst_tracefiles.moc"
