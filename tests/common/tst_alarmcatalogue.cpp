/*
 * Checks how alarm and fault catalogues are read from XML, which file the language setting
 * selects, and how numbers become codes that can be looked up. readAlarmCatalogue() fills an
 * AlarmErrorCatalogue, whose regular entries are [code, name, cause, corrective action]. Some
 * tests pin the contents of the built-in English and Chinese files; others write small fixtures,
 * put together by alarmEntry(), faultEntry() and document(), to show what stray groups and
 * malformed XML lead to. The message counter and the language setting outlive a test, so a test
 * that depends on either sets it first.
 */
#include "alarmcatalogue.h"
#include "resources.h"
#include "settings.h"

#include <QTemporaryDir>
#include "cataloguefixtures.h"

#include <QtTest>

namespace {

// Besides being read, these are the paths alarmCataloguePath() must return, and comparing a row's
// path with English picks expectations that differ between the languages.
const QString English = QStringLiteral(":/AlarmErrorInfor/AlarmError/AlarmError_en_US.xml");
const QString Chinese = QStringLiteral(":/AlarmErrorInfor/AlarmError/AlarmError_zh_CN.xml");

// Drops the read result, so a file that cannot be read shows up as an empty catalogue; tests about
// the result call readAlarmCatalogue() themselves.
AlarmErrorCatalogue catalogueAt(const QString &path)
{
    AlarmErrorCatalogue catalogue;
    readAlarmCatalogue(path, &catalogue);
    return catalogue;
}

// For 1 the entry reads back as AL-001, A1, c, r. The element names, alarm_cauese included, are
// spelled the way the reader recognises them.
QString alarmEntry(int number)
{
    return QStringLiteral("<parameter><alarm_code>%1</alarm_code><alarm_name>A%2</alarm_name>"
                          "<alarm_cauese>c</alarm_cauese><alarm_corrective>r</alarm_corrective></parameter>")
        .arg(alarmCodeText(number))
        .arg(number);
}

// Leaves the last two texts empty, one with a start and end tag and one self-closing. Either form
// must still yield an empty text, so that 1 reads back as Er-001, E1 and two empty strings.
QString faultEntry(int number)
{
    return QStringLiteral("<parameter><error_code>%1</error_code><error_name>E%2</error_name>"
                          "<error_cauese></error_cauese><error_corrective/></parameter>")
        .arg(faultCodeText(number))
        .arg(number);
}

QByteArray document(const QString &groups)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<AlarmErrorInformation>") + groups
            + QStringLiteral("</AlarmErrorInformation>\r\n"))
        .toUtf8();
}

// Global because a Qt message handler is a plain function with no object to count in; a test sets
// it to 0 before installing the handler.
int badlyFormedLogs = 0;
// Passes nothing on, so other messages logged while it is installed are lost; the previous handler
// has to be put back as soon as the read is done.
void countBadlyFormed(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (message.startsWith(QLatin1String("Badly formed XML")))
        ++badlyFormedLogs;
}

} // namespace

class tst_AlarmCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void builtInFilesHoldEveryCode_data();
    void builtInFilesHoldEveryCode();
    void exactEntries_data();
    void exactEntries();
    void reservedEntriesHaveNoTexts_data();
    void reservedEntriesHaveNoTexts();
    void encodingsAndDeclarations_data();
    void encodingsAndDeclarations();
    void languageChoosesTheFile_data();
    void languageChoosesTheFile();
    void codeTexts_data();
    void codeTexts();
    void lookUpIsExact();
    void unknownGroupBeforeTheFirstAddsNothing();
    void elementNameDecidesTheEntry();
    void truncatedFileKeepsCompletedEntriesAndLogsOnce();
    void missingOrUnopenableFileIsReported();

private:
    // The leading :: reaches the shared helper, which this member's own name would otherwise hide.
    QString writeFixture(const QByteArray &content) { return ::writeFixture(dir, content); }
    QTemporaryDir dir;
};

void tst_AlarmCatalogue::initTestCase()
{
    initResources();
    QVERIFY(dir.isValid());
    QDir::setCurrent(dir.path());
}

void tst_AlarmCatalogue::builtInFilesHoldEveryCode_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("alarms");
    QTest::addColumn<int>("faults");
    // The Chinese file lacks Er-019 and holds one fault fewer.
    QTest::newRow("English") << English << 11 << 43;
    QTest::newRow("Simplified Chinese") << Chinese << 11 << 42;
}

void tst_AlarmCatalogue::builtInFilesHoldEveryCode()
{
    QFETCH(QString, path);
    QFETCH(int, alarms);
    QFETCH(int, faults);
    AlarmErrorCatalogue catalogue;
    QCOMPARE(readAlarmCatalogue(path, &catalogue), CatalogueReadResult::Read);
    QCOMPARE(catalogue.alarms.size(), alarms);
    QCOMPARE(catalogue.faults.size(), faults);
    // Four texts per entry, codes unique and ascending within each part.
    for (const auto &part : {qMakePair(&catalogue.alarms, QStringLiteral("AL-")), qMakePair(&catalogue.faults, QStringLiteral("Er-"))}) {
        // Empty sorts before any code, so the first entry passes. Comparing as text gives numeric
        // order here because the codes share a prefix and have three digits, and strictly less
        // also rejects a duplicate.
        QString previous;
        for (const QStringList &entry : *part.first) {
            QCOMPARE(entry.size(), 4);
            QVERIFY2(entry.first().startsWith(part.second) && entry.first().size() == 6, qPrintable(entry.first()));
            QVERIFY2(previous < entry.first(), qPrintable(entry.first()));
            QVERIFY(!entry.at(1).isEmpty());
            previous = entry.first();
        }
    }
    const QStringList codes = [&] {
        QStringList all;
        for (const QStringList &entry : catalogue.faults)
            all.append(entry.first());
        return all;
    }();
    QCOMPARE(codes.contains(QStringLiteral("Er-019")), path == English);
    QCOMPARE(codes.last(), QStringLiteral("Er-070"));
}

void tst_AlarmCatalogue::exactEntries_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("fault");
    // Position in the list, not the code's number: the codes have gaps, so AL-020 is at 10, and in
    // the Chinese file Er-020 is at 18, right after Er-018 at 17.
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("entry");
    QTest::newRow("English AL-001") << English << false << 0
                                    << QStringList{"AL-001", "Emergency stop", "External emergency stop input",
                                                   "Ensure emergency button reset when the system is safe"};
    QTest::newRow("English Er-001") << English << true << 0
                                    << QStringList{"Er-001", "Overcurrent", "External short circuit, IPM module damage",
                                                   "Check if the motor is out of phase or short circuit and the parameter setting is reasonable"};
    QTest::newRow("English AL-020") << English << false << 10
                                    << QStringList{"AL-020", "Absolute position counter overflow",
                                                   "The absolute position counter has exceeded its range",
                                                   "Check the travel of the axis and perform the origin setting again"};
    QTest::newRow("English Er-018 reserved") << English << true << 17 << QStringList{"Er-018", "Reserved", "", ""};
    QTest::newRow("Chinese AL-011") << Chinese << false << 7
                                    << QStringList{"AL-011", "绝对型编码器电池电压低", "编码器电池电压低于警告值",
                                                   "在控制电源接通的状态下更换编码器电池"};
    QTest::newRow("Chinese Er-020 follows Er-018") << Chinese << true << 18
                                                   << QStringList{"Er-020", "编码器内部数据异常", "编码器报告内部数据异常",
                                                                  "检查编码器电缆屏蔽，故障仍存在时更换电机"};
    QTest::newRow("Chinese Er-023") << Chinese << true << 21
                                    << QStringList{"Er-023", "电磁干扰（开关回路异常）", "干扰影响了开关回路",
                                                   "检查接地并将动力电缆与信号电缆分开走线"};
}

void tst_AlarmCatalogue::exactEntries()
{
    QFETCH(QString, path);
    QFETCH(bool, fault);
    QFETCH(int, index);
    QFETCH(QStringList, entry);
    const AlarmErrorCatalogue catalogue = catalogueAt(path);
    // value() gives an empty list for an index past the end, so a short catalogue fails the
    // comparison instead of stopping the program.
    QCOMPARE((fault ? catalogue.faults : catalogue.alarms).value(index), entry);
}

void tst_AlarmCatalogue::reservedEntriesHaveNoTexts_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reserved");
    // Expected in reading order, alarms before faults; as no AL- code is listed, a reserved alarm
    // would fail the test too.
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("English") << English << "Reserved"
                             << QStringList{"Er-002", "Er-007", "Er-018", "Er-021", "Er-024", "Er-025", "Er-026", "Er-035", "Er-036"};
    QTest::newRow("Simplified Chinese")
        << Chinese << "保留"
        << QStringList{"Er-002", "Er-007", "Er-018", "Er-021", "Er-024", "Er-025", "Er-026", "Er-027", "Er-038", "Er-060"};
}

void tst_AlarmCatalogue::reservedEntriesHaveNoTexts()
{
    QFETCH(QString, path);
    QFETCH(QString, reserved);
    QFETCH(QStringList, codes);
    const AlarmErrorCatalogue catalogue = catalogueAt(path);
    QStringList found;
    for (const QList<QStringList> *part : {&catalogue.alarms, &catalogue.faults}) {
        for (const QStringList &entry : *part) {
            const bool isReserved = entry.value(1) == reserved;
            if (isReserved)
                found.append(entry.first());
            // Reserved entries have neither cause nor corrective action; every other has both.
            QVERIFY2(entry.value(2).isEmpty() == isReserved, qPrintable(entry.first()));
            QVERIFY2(entry.value(3).isEmpty() == isReserved, qPrintable(entry.first()));
        }
    }
    QCOMPARE(found, codes);
}

void tst_AlarmCatalogue::encodingsAndDeclarations_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("English") << English;
    QTest::newRow("Simplified Chinese") << Chinese;
}

void tst_AlarmCatalogue::encodingsAndDeclarations()
{
    QFETCH(QString, path);
    const QByteArray bytes = fileBytes(path);
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<AlarmErrorInformation>\r\n"
                             "  <group name=\"Alarm Information\">\r\n    <parameter>\r\n      <alarm_code>AL-001</alarm_code>\r\n"));
    // Equal counts mean that every line feed has a carriage return before it: a lone "\n" would
    // raise the first count and not the second.
    QCOMPARE(bytes.count("\n"), bytes.count("\r\n"));
    QVERIFY(bytes.endsWith("  </group>\r\n</AlarmErrorInformation>\r\n"));
    QVERIFY(bytes.contains("\r\n  <group name=\"Error Information\">\r\n    <parameter>\r\n      <error_code>Er-001</error_code>\r\n"));
    QVERIFY(!bytes.contains('\t'));
    // Parameters are named by their codes in some of the texts.
    QVERIFY(bytes.contains("Pn-818"));
    QVERIFY(bytes.contains("Pn-820"));
}

void tst_AlarmCatalogue::languageChoosesTheFile_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("path");
    QTest::newRow("zh_CN") << "zh_CN" << Chinese;
    QTest::newRow("en_US") << "en_US" << English;
    // The choice goes by the whole locale and not by its language part, so zh_TW gets the English
    // file.
    QTest::newRow("another Chinese locale") << "zh_TW" << English;
}

void tst_AlarmCatalogue::languageChoosesTheFile()
{
    QFETCH(QString, language);
    QFETCH(QString, path);
    SettingsFile().setValue(QStringLiteral("Language/Language"), language);
    QCOMPARE(alarmCataloguePath(), path);
}

void tst_AlarmCatalogue::codeTexts_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("alarm");
    QTest::addColumn<QString>("fault");
    QTest::newRow("0") << 0 << "AL-000" << "Er-000";
    QTest::newRow("1") << 1 << "AL-001" << "Er-001";
    QTest::newRow("45") << 45 << "AL-045" << "Er-045";
    // The number is padded to two digits after a fixed 0, so 45 gives AL-045. From 100 on the code
    // grows instead of being cut: 100 gives AL-0100, with four digits.
    QTest::newRow("100") << 100 << "AL-0100" << "Er-0100";
    QTest::newRow("65535") << 65535 << "AL-065535" << "Er-065535";
}

void tst_AlarmCatalogue::codeTexts()
{
    QFETCH(int, number);
    QFETCH(QString, alarm);
    QFETCH(QString, fault);
    QCOMPARE(alarmCodeText(number), alarm);
    QCOMPARE(faultCodeText(number), fault);
}

void tst_AlarmCatalogue::lookUpIsExact()
{
    const AlarmErrorCatalogue english = catalogueAt(English);
    const AlarmErrorCatalogue chinese = catalogueAt(Chinese);
    QCOMPARE(findAlarmCatalogueEntry(english.faults, faultCodeText(19)).value(1), QStringLiteral("Encoder initial magnetic field error"));
    // Er-019 is missing from the Chinese file, and the lookup must say so with an empty entry, not
    // with a neighbouring one.
    QVERIFY(findAlarmCatalogueEntry(chinese.faults, faultCodeText(19)).isEmpty());
    // Same English name, different Chinese names: each code is found on its own.
    QCOMPARE(findAlarmCatalogueEntry(english.faults, faultCodeText(40)).value(1), QStringLiteral("Motor code error"));
    QCOMPARE(findAlarmCatalogueEntry(english.faults, faultCodeText(45)).value(1), QStringLiteral("Motor code error"));
    QCOMPARE(findAlarmCatalogueEntry(chinese.faults, faultCodeText(40)).value(1), QStringLiteral("电机代码错误"));
    QCOMPARE(findAlarmCatalogueEntry(chinese.faults, faultCodeText(45)).value(1), QStringLiteral("DI功能重复分配"));
    QCOMPARE(findAlarmCatalogueEntry(english.faults, faultCodeText(2)), QStringList({"Er-002", "Reserved", "", ""}));
    QVERIFY(findAlarmCatalogueEntry(english.alarms, alarmCodeText(100)).isEmpty());
    // Case counts, and so does the prefix: AL-001 is not found among the faults, although Er-001
    // has the same number.
    QVERIFY(findAlarmCatalogueEntry(english.alarms, QStringLiteral("al-001")).isEmpty());
    QVERIFY(findAlarmCatalogueEntry(english.faults, alarmCodeText(1)).isEmpty());
    // An entry without texts has no code, so even an empty code must not match it.
    QVERIFY(findAlarmCatalogueEntry(QList<QStringList>{QStringList()}, QString()).isEmpty());
}

void tst_AlarmCatalogue::unknownGroupBeforeTheFirstAddsNothing()
{
    // AL-001 waits in the first group until AL-002 is completed in the alarm group, which gives
    // one entry of 8 texts. Er-001 waits longer, through the whole alarm group, until Er-002
    // arrives. AL-003 stands in a second unknown group, but the alarm group still counts as
    // current, so it is completed as usual.
    const QString groups = QStringLiteral("<group name=\"Other\">%1%2</group>"
                                          "<group name=\"Alarm Information\">%3</group>"
                                          "<group name=\"Other\">%4</group>"
                                          "<group name=\"Error Information\">%5</group>")
                               .arg(alarmEntry(1), faultEntry(1), alarmEntry(2), alarmEntry(3), faultEntry(2));
    AlarmErrorCatalogue catalogue;
    QCOMPARE(readAlarmCatalogue(writeFixture(document(groups)), &catalogue), CatalogueReadResult::Read);
    // Texts read outside a known group stay in the entry under construction and open the
    // next entry of their kind; another group name keeps the group before it.
    QCOMPARE(catalogue.alarms.size(), 2);
    QCOMPARE(catalogue.alarms.at(0), QStringList({"AL-001", "A1", "c", "r", "AL-002", "A2", "c", "r"}));
    QCOMPARE(catalogue.alarms.at(1), QStringList({"AL-003", "A3", "c", "r"}));
    QCOMPARE(catalogue.faults.size(), 1);
    QCOMPARE(catalogue.faults.at(0), QStringList({"Er-001", "E1", "", "", "Er-002", "E2", "", ""}));
}

void tst_AlarmCatalogue::elementNameDecidesTheEntry()
{
    // A fault written into the alarm group is not completed there; the next fault's texts
    // join it and the fault group completes the two as one entry.
    const QString groups = QStringLiteral("<group name=\"Alarm Information\">%1%2</group>"
                                          "<group name=\"Error Information\">%3</group>")
                               .arg(alarmEntry(1), faultEntry(9), faultEntry(10));
    const AlarmErrorCatalogue catalogue = catalogueAt(writeFixture(document(groups)));
    // The stray fault leaves the alarm entry with its own four texts: the two kinds are collected
    // apart.
    QCOMPARE(catalogue.alarms, QList<QStringList>({{"AL-001", "A1", "c", "r"}}));
    QCOMPARE(catalogue.faults.size(), 1);
    QCOMPARE(catalogue.faults.at(0), QStringList({"Er-009", "E9", "", "", "Er-010", "E10", "", ""}));
}

void tst_AlarmCatalogue::truncatedFileKeepsCompletedEntriesAndLogsOnce()
{
    const QString groups = QStringLiteral("<group name=\"Alarm Information\">%1%2%3</group>"
                                          "<group name=\"Error Information\">%4</group>")
                               .arg(alarmEntry(1), alarmEntry(2), alarmEntry(3), faultEntry(1));
    const QByteArray whole = document(groups);
    // Ends the bytes with "<alarm_", in the middle of a tag: the third entry has its code but
    // neither a name nor an end tag, so it must not be completed.
    const QByteArray cut = whole.left(whole.indexOf("<alarm_name>A3") + 7);
    badlyFormedLogs = 0;
    const QtMessageHandler previous = qInstallMessageHandler(countBadlyFormed);
    AlarmErrorCatalogue catalogue;
    const CatalogueReadResult result = readAlarmCatalogue(writeFixture(cut), &catalogue);
    // Put back before the checks, because a failing QCOMPARE returns at once and would leave the
    // counting handler installed.
    qInstallMessageHandler(previous);
    // Broken XML still counts as Read; it shows in the log and in the absent entries, not in the
    // result.
    QCOMPARE(result, CatalogueReadResult::Read);
    QCOMPARE(badlyFormedLogs, 1);
    QCOMPARE(catalogue.alarms.size(), 2);
    QCOMPARE(catalogue.alarms.last(), QStringList({"AL-002", "A2", "c", "r"}));
    QVERIFY(catalogue.faults.isEmpty());

    // A mismatched end tag stops the walk as well.
    badlyFormedLogs = 0;
    qInstallMessageHandler(countBadlyFormed);
    catalogue = AlarmErrorCatalogue();
    QByteArray broken = whole;
    // The extra end tag comes after AL-002, so two alarms are complete when the reader meets it.
    // The pattern relies on alarmEntry() and the groups putting no blanks between entries; were it
    // not found, the XML would stay well formed and the log count below would be 0.
    broken.replace("</parameter><parameter><alarm_code>AL-003", "</parameter></parameter><parameter><alarm_code>AL-003");
    readAlarmCatalogue(writeFixture(broken), &catalogue);
    qInstallMessageHandler(previous);
    QCOMPARE(badlyFormedLogs, 1);
    QCOMPARE(catalogue.alarms.size(), 2);
    QVERIFY(catalogue.faults.isEmpty());
}

void tst_AlarmCatalogue::missingOrUnopenableFileIsReported()
{
    AlarmErrorCatalogue catalogue;
    QCOMPARE(readAlarmCatalogue(dir.filePath(QStringLiteral("none.xml")), &catalogue), CatalogueReadResult::Missing);
    QCOMPARE(readAlarmCatalogue(QStringLiteral(":/AlarmErrorInfor/AlarmError/AlarmError_fr_FR.xml"), &catalogue),
             CatalogueReadResult::Missing);
    // A directory exists but cannot be opened as a file, which separates Unopenable from Missing.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.xml")));
    QCOMPARE(readAlarmCatalogue(dir.filePath(QStringLiteral("folder.xml")), &catalogue), CatalogueReadResult::Unopenable);
    QVERIFY(catalogue.alarms.isEmpty() && catalogue.faults.isEmpty());
    // Without a place to keep them the entries are still walked.
    QCOMPARE(readAlarmCatalogue(English, nullptr), CatalogueReadResult::Read);
}

// Nothing here needs a window, so a QCoreApplication is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(tst_AlarmCatalogue)
#include "tst_alarmcatalogue.moc"
