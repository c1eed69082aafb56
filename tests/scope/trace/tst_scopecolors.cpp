/*
 * Checks how the four channel colours and the background get their defaults, their text forms and
 * their place in the settings file. Setters write to that file and load() reads it back, so the
 * tests share it through the current directory, which is a temporary one.
 */
#include "scopecolors.h"
#include "settings.h"

#include <QTemporaryDir>
#include <QtTest>

class tst_ScopeColors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void defaultsWithoutSettings();
    void chosenColoursAreStoredInTheirForms();
    void argbNameIsOpaque_data();
    void argbNameIsOpaque();

private:
    QTemporaryDir workDir;
};

void tst_ScopeColors::initTestCase()
{
    QVERIFY(workDir.isValid());
    QDir::setCurrent(workDir.path());
}

void tst_ScopeColors::init()
{
    // Runs before each test, so colours stored by one cannot pass for the defaults of the next.
    QFile::remove(QLatin1String(SettingsFileName));
}

void tst_ScopeColors::defaultsWithoutSettings()
{
    ScopeColors colors;
    colors.load();
    QCOMPARE(QStringList({colors.channels[0], colors.channels[1], colors.channels[2], colors.channels[3]}),
             QStringList({"#FF0000", "#55ff7f", "#ffaaff", "#FF00FF"}));
    QCOMPARE(colors.background, QStringLiteral("#FFFFFF"));
}

void tst_ScopeColors::chosenColoursAreStoredInTheirForms()
{
    {
        ScopeColors colors;
        // The alpha of 0x40 shows the two forms: a channel's name drops it, the background's name
        // replaces it with ff.
        colors.setChannel(2, QColor(0x12, 0xab, 0xef, 0x40));
        colors.setBackground(QColor(0x01, 0x02, 0x03, 0x40));
        QCOMPARE(colors.channels[2], QStringLiteral("#12abef"));
        QCOMPARE(colors.background, QStringLiteral("#ff010203"));
    }
    SettingsFile settings;
    QCOMPARE(settings.value("ScopeColor/color3").toString(), QStringLiteral("#12abef"));
    QCOMPARE(settings.value("ScopeColor/backgroudColor").toString(), QStringLiteral("#ff010203"));
    // Keys count from 1 while channels count from 0, so index 2 went to color3. Setting one
    // channel leaves the others unwritten, and load() gives them their defaults.
    QVERIFY(!settings.contains("ScopeColor/color1"));

    ScopeColors reopened;
    reopened.load();
    QCOMPARE(reopened.channels[2], QStringLiteral("#12abef"));
    QCOMPARE(reopened.channels[0], QStringLiteral("#FF0000"));
    QCOMPARE(reopened.background, QStringLiteral("#ff010203"));
}

void tst_ScopeColors::argbNameIsOpaque_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("name");
    QTest::newRow("blue") << QColor(Qt::blue) << "#ff0000ff";
    QTest::newRow("see-through") << QColor(0xAB, 0xCD, 0xEF, 0) << "#ffabcdef";
}

void tst_ScopeColors::argbNameIsOpaque()
{
    QFETCH(QColor, color);
    QFETCH(QString, name);
    QCOMPARE(ScopeColors::argbName(color), name);
}

QTEST_GUILESS_MAIN(tst_ScopeColors)

#include "tst_scopecolors.moc"
