/*
 * Runs the catalogue reader thread on small XML files and compares the rows it delivers by signal.
 * Each test writes its catalogue into a temporary directory, lets a reader run to its end through
 * readCatalogue, and then inspects the collected list. The language in the settings selects which
 * file is read, so it has to be set before a reader starts.
 */
#include "readxmlthread.h"
#include "settings.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

QString parameter(const QString &name, const QString &code, const QString &extra = QString())
{
    QString flags;
    // Eleven flags, together with the name and the code, make the thirteen texts that come before
    // the value.
    for (int i = 0; i < 11; ++i)
        flags += QStringLiteral("<function_value code=\"\">flag</function_value>");
    // The four-argument form of arg() replaces all markers in one pass, so a percent sign inside
    // an inserted text is left alone. The extra markup lands inside the element, after its
    // description.
    return QStringLiteral("<parameter name=\"%1\" default=\"\"><code>%2</code><function>%3</function>"
                          "<value>1</value><unit>ms</unit><min>0</min><max>9</max>"
                          "<parameter_description>note</parameter_description>%4</parameter>")
        .arg(name, code, flags, extra);
}

// A small catalogue with the irregular cases the built-in files contain.
QString fixture()
{
    // Five parameters are readable, and three of them stand before the one named "unknown group",
    // where the truncation test cuts.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<parameters>")
        + parameter(QStringLiteral("before any group"), QStringLiteral("Pn-999"))
        + QStringLiteral("<group name=\"Basic parameters\">")
        + parameter(QStringLiteral("first"), QStringLiteral("Pn-000"),
                    QStringLiteral("<detailed_description><detailed_description_value code=\"0\">a</detailed_description_value>"
                                   "<detailed_description_value code=\"1\">b</detailed_description_value></detailed_description>"))
        + QStringLiteral("<!--") + parameter(QStringLiteral("commented out"), QStringLiteral("Pn-001")) + QStringLiteral("-->")
        + parameter(QStringLiteral("twice"), QStringLiteral("Pn-002"))
        + parameter(QStringLiteral("twice"), QStringLiteral("Pn-002"))
        + QStringLiteral("</group><group name=\"No such group\">")
        + parameter(QStringLiteral("unknown group"), QStringLiteral("Pn-0329"),
                    QStringLiteral("<parameter_description></parameter_description>"))
        + QStringLiteral("</group><group name=\"Multi-segment speed group parameter\">")
        + parameter(QStringLiteral("last group"), QStringLiteral("Pn-B41~Pn-B42"))
        + QStringLiteral("</group></parameters>\r\n");
}

// One emission of readXml, copied so that it outlives the reader.
struct Delivery {
    int index;
    QStringList values;
    QStringList description;
};

// The stem is the path without the language and the extension; for en_US, "catalogue" leads to
// catalogue_en_US.xml.
QList<Delivery> readCatalogue(const QString &stem)
{
    ReadXmlThread reader(stem);
    QList<Delivery> deliveries;
    // With no context object the lambda runs directly in the emitting thread, so no event loop is
    // needed. The list is read only after wait() has returned, hence no lock.
    QObject::connect(&reader, &ReadXmlThread::readXml, [&](int index, const QStringList &values, const QStringList &description) {
        deliveries.append({index, values, description});
    });
    reader.start();
    if (!reader.wait(60000))
        qFatal("catalogue reader did not finish");
    return deliveries;
}

} // namespace

class tst_ReadXmlThread : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void deliversEveryReadableParameterInOrder();
    void truncatedDocumentKeepsCompleteParametersAndLogsOnce();
    void languageChoosesTheFile_data();
    void languageChoosesTheFile();
    void missingCatalogueDeliversNothing();

private:
    void writeCatalogue(const QString &language, const QByteArray &content)
    {
        // Opening for writing truncates, so each test replaces the catalogue of the one before.
        // The file is flushed and closed on leaving the function, before a reader opens it.
        QFile file(dir.filePath(QStringLiteral("catalogue_%1.xml").arg(language)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QString stem() const { return dir.filePath(QStringLiteral("catalogue")); }

    QTemporaryDir dir;
};

void tst_ReadXmlThread::initTestCase()
{
    QVERIFY(dir.isValid());
    // From here on relative paths resolve inside the temporary directory.
    QDir::setCurrent(dir.path());
    SettingsFile().setValue(QStringLiteral("Language/Language"), QStringLiteral("en_US"));
}

void tst_ReadXmlThread::deliversEveryReadableParameterInOrder()
{
    writeCatalogue(QStringLiteral("en_US"), fixture().toUtf8());
    const QList<Delivery> deliveries = readCatalogue(stem());

    QStringList codes;
    QList<int> groups;
    for (const Delivery &d : deliveries) {
        codes.append(d.values.value(1));
        groups.append(d.index);
    }
    // Nothing before the first known group, nothing commented out; an unknown group
    // keeps the group before it; a repeated code gives two rows.
    QCOMPARE(codes, QStringList({"Pn-000", "Pn-002", "Pn-002", "Pn-0329", "Pn-B41~Pn-B42"}));
    // The unknown group does not change the index, so Pn-0329 stays at 0 with the basic
    // parameters; the last group has index 11.
    QCOMPARE(groups, QList<int>({0, 0, 0, 0, 11}));

    const Delivery &first = deliveries.first();
    // Name, code, eleven flags, value, unit, minimum, maximum and description: 1 + 1 + 11 + 5 =
    // 18.
    QCOMPARE(first.values.size(), 18);
    QCOMPARE(first.values.at(0), QStringLiteral("first"));
    QCOMPARE(first.values.mid(13), QStringList({"1", "ms", "0", "9", "note"}));
    QCOMPARE(first.description, QStringList({"a", "b"}));
    // A parameter without a detailed description delivers an empty list.
    QVERIFY(deliveries.at(1).description.isEmpty());
    // A repeated field is appended like any other: 19 texts.
    QCOMPARE(deliveries.at(3).values.size(), 19);
}

void tst_ReadXmlThread::truncatedDocumentKeepsCompleteParametersAndLogsOnce()
{
    const QByteArray whole = fixture().toUtf8();
    const int cut = whole.indexOf("unknown group");
    // Forty bytes from the start of that name end just after "Pn-0329<", inside the closing code
    // tag, so the fourth parameter is incomplete.
    writeCatalogue(QStringLiteral("en_US"), whole.left(cut + 40));

    // Has to be registered before the read. The test fails if no matching warning arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Badly formed XML")));
    const QList<Delivery> deliveries = readCatalogue(stem());
    QCOMPARE(deliveries.size(), 3);
    QCOMPARE(deliveries.last().values.value(1), QStringLiteral("Pn-002"));
}

void tst_ReadXmlThread::languageChoosesTheFile_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("name");
    QTest::newRow("zh_CN") << "zh_CN" << "中文";
    QTest::newRow("en_US") << "en_US" << "English";
    // Only the exact zh_CN selects the Chinese file; another Chinese locale or an empty setting
    // reads the English one.
    QTest::newRow("another Chinese locale") << "zh_TW" << "English";
    QTest::newRow("empty") << "" << "English";
}

void tst_ReadXmlThread::languageChoosesTheFile()
{
    QFETCH(QString, language);
    QFETCH(QString, name);
    const QString document = QStringLiteral("<parameters><group name=\"Basic parameters\">%1</group></parameters>");
    // Both files exist for each row, so the delivered name reveals which one was opened.
    writeCatalogue(QStringLiteral("en_US"), document.arg(parameter(QStringLiteral("English"), QStringLiteral("Pn-000"))).toUtf8());
    // The Chinese file starts with a byte-order mark, as the built-in one does.
    writeCatalogue(QStringLiteral("zh_CN"),
                   "\xEF\xBB\xBF" + document.arg(parameter(QStringLiteral("中文"), QStringLiteral("Pn-000"))).toUtf8());
    SettingsFile().setValue(QStringLiteral("Language/Language"), language);

    const QList<Delivery> deliveries = readCatalogue(stem());
    QCOMPARE(deliveries.size(), 1);
    QCOMPARE(deliveries.first().values.first(), name);
    // Restores the language that initTestCase chose.
    SettingsFile().setValue(QStringLiteral("Language/Language"), QStringLiteral("en_US"));
}

void tst_ReadXmlThread::missingCatalogueDeliversNothing()
{
    // No file exists for this stem; the thread must still finish and deliver an empty list.
    QVERIFY(readCatalogue(dir.filePath(QStringLiteral("nothing-here"))).isEmpty());
}

// No widgets are involved, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(tst_ReadXmlThread)
#include "tst_readxmlthread.moc"
