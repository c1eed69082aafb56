/*
 * Checks the rules behind saving the trace as a picture: which types are offered, how a name
 * without a suffix gets one from the chosen filter, and in which folder the dialog starts. The
 * first two compare plain strings. The folder test points the home and configuration variables of
 * the process at a temporary folder, and EnvironmentKept objects put them back when the test
 * function ends, also when a check fails and returns early.
 */
#include "traceimage.h"

#include <QDir>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Puts an environment variable back as it was, set or not, when it goes.
class EnvironmentKept
{
public:
    // The pointer to the name is kept, not its text, so the text must outlive the object, as a
    // string literal does.
    explicit EnvironmentKept(const char *name)
        : name(name)
        , wasSet(qEnvironmentVariableIsSet(name))
        , value(qgetenv(name))
    {
    }
    ~EnvironmentKept()
    {
        // qgetenv() gives an empty array for an unset variable and for one set to nothing, so the
        // flag decides between restoring and removing.
        if (wasSet)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    // A copy would put the variable back a second time, perhaps after a later change.
    EnvironmentKept(const EnvironmentKept &) = delete;
    EnvironmentKept &operator=(const EnvironmentKept &) = delete;

private:
    const char *name;
    bool wasSet;
    QByteArray value;
};

} // namespace

class tst_TraceImage : public QObject
{
    Q_OBJECT

private slots:
    void offeredTypesAreTheWritableOnes();
    void nameWithoutSuffixTakesTheChosenFilters_data();
    void nameWithoutSuffixTakesTheChosenFilters();
    void dialogStartsInTheStoredOrThePicturesFolder_data();
    void dialogStartsInTheStoredOrThePicturesFolder();
};

void tst_TraceImage::offeredTypesAreTheWritableOnes()
{
    QStringList expected{"PNG(*.png)", "JPG(*.jpg)", "GIF(*.gif)", "BMP(*.bmp)", "SVG(*.svg)", "PDF(*.pdf)"};
    // Writing GIF depends on the image plugins installed; without it the other entries keep their
    // order.
    if (!QImageWriter::supportedImageFormats().contains("gif"))
        expected.removeOne(QStringLiteral("GIF(*.gif)"));
    QCOMPARE(traceImageFilters(), expected);
}

void tst_TraceImage::nameWithoutSuffixTakesTheChosenFilters_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("name");

    QTest::newRow("PNG") << "/data/plotter" << "PNG(*.png)" << "/data/plotter.png";
    QTest::newRow("JPG") << "/data/plotter" << "JPG(*.jpg)" << "/data/plotter.jpg";
    QTest::newRow("BMP") << "/data/plotter" << "BMP(*.bmp)" << "/data/plotter.bmp";
    QTest::newRow("SVG, blank before the entry") << "/data/plotter" << " SVG(*.svg)" << "/data/plotter.svg";
    QTest::newRow("PDF") << "/data/plotter" << "PDF(*.pdf)" << "/data/plotter.pdf";
    // The trailing dot is an empty suffix: it is completed to .pdf, not to ..pdf.
    QTest::newRow("name ends in a dot") << "/data/plotter." << "PDF(*.pdf)" << "/data/plotter.pdf";
    QTest::newRow("no filter named") << "/data/plotter" << "" << "/data/plotter.png";
    QTest::newRow("dot in a folder name only") << "/da.ta/plotter" << "BMP(*.bmp)" << "/da.ta/plotter.bmp";
    QTest::newRow("own suffix kept") << "/data/run1.jpg" << "PNG(*.png)" << "/data/run1.jpg";
    QTest::newRow("unknown suffix kept") << "/data/run1.xyz" << "PNG(*.png)" << "/data/run1.xyz";
    // An empty name means the dialog was cancelled and must not grow into a bare suffix.
    QTest::newRow("cancelled") << "" << "PNG(*.png)" << "";
}

void tst_TraceImage::nameWithoutSuffixTakesTheChosenFilters()
{
    QFETCH(QString, chosen);
    QFETCH(QString, filter);
    QFETCH(QString, name);

    QCOMPARE(traceImageName(chosen, filter), name);
}

void tst_TraceImage::dialogStartsInTheStoredOrThePicturesFolder_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("hasPictures");
    QTest::addColumn<QString>("start"); // below the home folder

    QTest::newRow("stored folder") << "/data/run" << true << "/data/run";
    QTest::newRow("pictures folder") << "" << true << "/Pictures";
    QTest::newRow("no pictures folder: home") << "" << false << "";
}

void tst_TraceImage::dialogStartsInTheStoredOrThePicturesFolder()
{
#ifndef Q_OS_LINUX
    QSKIP("The home and pictures folders are set here through the XDG environment.");
#endif
    QFETCH(QString, stored);
    QFETCH(bool, hasPictures);
    QFETCH(QString, start);

    QTemporaryDir home;
    // Declared after the temporary folder, these go before it, so the variables are restored while
    // the folder still exists.
    const EnvironmentKept keptHome("HOME");
    const EnvironmentKept keptConfig("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    // An empty configuration folder hides the user's own user-dirs.dirs, which could name another
    // pictures folder.
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    if (hasPictures)
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Pictures")));
    const QString folder = traceImageStartFolder(stored);
    // A stored folder comes back as it stands; the other two starts lie below the temporary home.
    QCOMPARE(folder, stored.isEmpty() ? home.path() + start : start);
}

QTEST_MAIN(tst_TraceImage)
#include "tst_traceimage.moc"
