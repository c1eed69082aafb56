#include "catalogue.h"
#include "editorrequestcycle.h"
#include "linkfixture.h"
#include "dialogrecorder.h"
#include "parametercodes.h"
#include "parametereditor.h"
#include "parametertable.h"
#include "readxmlthread.h"
#include "resources.h"
#include "settings.h"

#include <QListWidget>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int Bound = 30000;
// A page write makes four exchanges a parameter; allow for a slow, sanitized build
// on a loaded machine within the per-function watchdog.
constexpr int PageWriteBound = 900000;
constexpr int PatientAnswerMs = 30000;
enum { HexColumn = 4, ValueColumn = 5, UnitColumn, MinColumn, MaxColumn };

QList<QStringList> readBuiltInCatalogue()
{
    ReadXmlThread reader;
    QList<QStringList> rows;
    QObject::connect(&reader, &ReadXmlThread::readXml, [&](int, const QStringList &values, const QStringList &) {
        rows.append(values);
    });
    reader.start();
    if (!reader.wait(Bound))
        qFatal("the catalogue reader did not finish");
    return rows;
}

// The catalogue writes a value on two registers as "Pn-GNN~Pn-GNN" or "Pn-GNN-Pn-GNN".
int catalogueRegisters(const QString &code)
{
    return code.contains(QLatin1Char('~')) || code.mid(6).startsWith(QLatin1String("-Pn-")) ? 2 : 1;
}

QByteArray encoded(const QString &code, const QString &hexFlag, const QString &text, const QString &unit,
                   const QString &min, const QString &max, int registers)
{
    return toRegisterField(encodeParameterValue({code.left(6), hexFlag, text, unit, min, max}), registers);
}

} // namespace

class tst_CatalogueOnDrive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void driveStartsAtTheCatalogueValues_data();
    void driveStartsAtTheCatalogueValues();
    void pageReadFillsEveryGroupAndPageWriteVerifies_data();
    void pageReadFillsEveryGroupAndPageWriteVerifies();

private:
    QTemporaryDir workDir;
};

void tst_CatalogueOnDrive::initTestCase()
{
    initResources();
    QVERIFY(workDir.isValid());
    QDir::setCurrent(workDir.path());
}

void tst_CatalogueOnDrive::driveStartsAtTheCatalogueValues_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("written");
    // The English catalogue reads Pn-322 (two registers, no "~" in its code) as its high
    // word 0, below its minimum 16: the write leaves it alone and names it.
    QTest::newRow("English") << "en_US" << "Parameters writing completed\nNot written: Pn-322";
    QTest::newRow("Simplified Chinese") << "zh_CN" << "Parameters writing completed";
}

// The drive reads its table with its own conversion; the program's must agree with it.
void tst_CatalogueOnDrive::driveStartsAtTheCatalogueValues()
{
    QFETCH(QString, language);
    QFETCH(QString, written);
    SettingsFile().setValue(QStringLiteral("Language/Language"), language);
    SimulatedDrive drive;
    drive.loadCatalogueDefaults(language);
    int compared = 0;
    for (const QStringList &values : readBuiltInCatalogue()) {
        using namespace CatalogueField;
        const QString code = values.value(Code);
        // Without a factory value the drive starts at the minimum.
        const QString text = values.value(Value).isEmpty() ? values.value(Min) : values.value(Value);
        if (text.isEmpty() || code == QLatin1String("Pn-0329"))
            continue;
        const int registers = catalogueRegisters(code);
        const QByteArray expected = encoded(code, values.value(Hexadecimal) == QLatin1String("1") ? QStringLiteral("H") : QString(),
                                            text, values.value(Unit), values.value(Min), values.value(Max), registers);
        QByteArray held;
        QByteArray stored;
        for (int i = 0; i < registers; ++i) {
            const quint16 word = drive.registerValue(quint16(codeToRegister(code, false) + i));
            held.append(char(word >> 8)).append(char(word & 0xFF));
            const quint16 storedWord = drive.registerValue(quint16(codeToRegister(code, true) + i));
            stored.append(char(storedWord >> 8)).append(char(storedWord & 0xFF));
        }
        QVERIFY2(held == expected && stored == expected,
                 qPrintable(QStringLiteral("%1 %2: %3").arg(code, text, QString::fromLatin1(held.toHex()))));
        ++compared;
    }
    QVERIFY(compared > 350);
}

void tst_CatalogueOnDrive::pageReadFillsEveryGroupAndPageWriteVerifies_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("written");
    // The English catalogue reads Pn-322 (two registers, no "~" in its code) as its high
    // word 0, below its minimum 16: the write leaves it alone and names it.
    QTest::newRow("English") << "en_US" << "Parameters writing completed\nNot written: Pn-322";
    QTest::newRow("Simplified Chinese") << "zh_CN" << "Parameters writing completed";
}

void tst_CatalogueOnDrive::pageReadFillsEveryGroupAndPageWriteVerifies()
{
    QFETCH(QString, language);
    QFETCH(QString, written);
    SettingsFile().setValue(QStringLiteral("Language/Language"), language);
    LinkFixture fixture;
    fixture.link.setTimes(patientLinkTimes(PatientAnswerMs));
    fixture.drive.loadCatalogueDefaults(language);
    ParameterEditor editor;
    QObject::connect(&editor, SIGNAL(writeToSerialPort(QByteArray,QString)), &fixture.link, SLOT(writeSlot(QByteArray,QString)));
    QObject::connect(&fixture.link, SIGNAL(handleBaseParameter(QByteArray)), &editor, SLOT(handleBaseParameter(QByteArray)));
    QVERIFY(QTest::qWaitFor([&] { return editor.findChild<QListWidget *>()->currentRow() == 1; }, Bound));
    // Hundreds of exchanges: on a loaded machine one of them may outlast the drive's
    // one second; these runs are about the catalogue, the time-out has tests of its own.
    editor.findChild<EditorRequestCycle *>()->setTiming({PatientAnswerMs});
    fixture.start();
    QVERIFY(QTest::qWaitFor([&] { return linkOpen && fixture.onlineReports.contains(true); }, Bound));

    {
        DialogRecorder boxes;
        QVERIFY(QMetaObject::invokeMethod(&editor, "readPageSlt"));
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.messages.isEmpty(), PageWriteBound);
        QCOMPARE(boxes.messages.first().text, QStringLiteral("Parameters reading completed"));
    }
    const QList<QStringList> catalogue = readBuiltInCatalogue();
    const QStringList doubleCodes = readDoubleAddressList(QString::fromLatin1(ParameterDoubleAddressPath));
    auto *pages = editor.findChild<QStackedWidget *>();
    int row = 0;
    for (int group = 0; group < EditorGroupCount; ++group) {
        auto *table = qobject_cast<ParameterTable *>(pages->widget(group));
        for (int r = 0; r < table->rowCount(); ++r, ++row) {
            const QString header = table->verticalHeaderItem(r)->text();
            const QString shown = table->item(r, ValueColumn)->text();
            // A reply fills the row of its register's group; "Pn-0329" heads group 3 as Pn-032.
            if (header.mid(3, 1) != QString::number(group, 16).toUpper())
                continue;
            QVERIFY2(!shown.isEmpty(), qPrintable(header));
            // Where the address list and the catalogue code agree on the registers, the
            // row shows the drive's factory value.
            const QStringList &values = catalogue.at(row);
            const int registers = catalogueRegisters(values.value(CatalogueField::Code));
            if (values.value(CatalogueField::Value).isEmpty() || registerCount(header, doubleCodes) != registers)
                continue;
            const QString hexFlag = table->item(r, HexColumn)->text();
            const QString unit = table->item(r, UnitColumn)->text();
            const QString min = table->item(r, MinColumn)->text();
            const QString max = table->item(r, MaxColumn)->text();
            QVERIFY2(encoded(header, hexFlag, shown, unit, min, max, registers)
                         == encoded(header, hexFlag, values.value(CatalogueField::Value), unit, min, max, registers),
                     qPrintable(header + QLatin1Char(' ') + shown));
        }
    }

    {
        DialogRecorder boxes;
        QVERIFY(QMetaObject::invokeMethod(&editor, "writePageSlt"));
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.messages.isEmpty(), PageWriteBound);
        QCOMPARE(boxes.messages.first().text, written);
    }
}

QTEST_MAIN(tst_CatalogueOnDrive)
#include "tst_catalogueondrive.moc"
