// Every text of every task window fits its widget at the window's own size, in both
// languages, with the font families the program maps to installed ones.
#include "alarm_error.h"
#include "alarmcatalogue.h"
#include "fontsubstitutes.h"
#include "mainwindow.h"
#include "monitorvalues.h"
#include "parameter_status.h"
#include "plotter.h"
#include "resources.h"
#include "settings.h"
#include "textfit.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>
#include <cmath>
#include <memory>

// A slot with a _data partner runs once per row of it, and each row builds its own window or
// program. What carries over between rows is process-wide: settings, fonts and the current
// directory.
class tst_TextsFit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void textsCutByParentsDoNotFit_data();
    void textsCutByParentsDoNotFit();
    void everyTextFits_data();
    void everyTextFits();
    void monitorShowsWholeNamesAndUnits_data();
    void monitorShowsWholeNamesAndUnits();
    void greyedTrialRunStepsAreReadable();

private:
    QTemporaryDir workDir;
};

void tst_TextsFit::initTestCase()
{
    initResources();
    // Fonts are settled before a test creates its first widget, because the widths measured later
    // depend on them.
    installFontSubstitutes();
    textfit::useDesktopFont();
    QDir::setCurrent(workDir.path());
}

void tst_TextsFit::textsCutByParentsDoNotFit_data()
{
    // -1 puts the label's content straight into the frame; any other value is the
    // Qt::ScrollBarPolicy of a scroll area between them.
    QTest::addColumn<int>("scrolls");
    QTest::addColumn<int>("labelLeft");
    QTest::addColumn<bool>("fits");
    // A frame 150 wide holds the label or the scroll area; the label's text needs about 90.
    QTest::newRow("inside the frame") << -1 << 10 << true;
    // The label ends near 100 + 90 + 4 = 194, inside the window's 300 and the content's 400, so it
    // is the frame's edge at 150 that cuts it.
    QTest::newRow("past the frame's edge") << -1 << 100 << false;
    QTest::newRow("scrolled out of view") << int(Qt::ScrollBarAsNeeded) << 250 << true;
    QTest::newRow("past a viewport that cannot scroll") << int(Qt::ScrollBarAlwaysOff) << 250 << false;
}

// What a parent cuts off does not count as room, unless a scroll bar can bring it into view.
void tst_TextsFit::textsCutByParentsDoNotFit()
{
    QFETCH(int, scrolls);
    QFETCH(int, labelLeft);
    QFETCH(bool, fits);
    QWidget window;
    window.resize(300, 200);
    auto *frame = new QWidget(&window);
    frame->setGeometry(0, 0, 150, 100);
    auto *content = new QWidget;
    content->resize(400, 50);
    if (scrolls >= 0) {
        auto *area = new QScrollArea(frame);
        area->setGeometry(frame->rect());
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarPolicy(scrolls));
        area->setWidget(content);
    } else {
        content->setParent(frame);
    }
    auto *label = new QLabel(QStringLiteral("Enabled Servo"), content);
    // Wide enough for its own text with 4 pixels to spare, so a reported problem comes from the
    // parents' clipping and not from the label's own size.
    label->setGeometry(labelLeft, 0, label->fontMetrics().horizontalAdvance(label->text()) + 4, 30);
    window.show();
    const QStringList problems = unfitTexts(&window);
    // Checks both directions: a row that must fit fails on any reported text, and a row that must
    // not fit fails when nothing is reported.
    QVERIFY2(problems.isEmpty() == fits, qPrintable(problems.join(QLatin1Char('\n'))));
}

void tst_TextsFit::everyTextFits_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("action");
    for (const char *language : {EnglishLocale, SimplifiedChineseLocale}) {
        // Object names, which ProgramIn::open() looks up in the main window; two languages by five
        // actions make ten rows.
        for (const char *action : {"actionData_Scope", "actionParameterEditor", "actionTrial_run",
                                   "actionGain_Tuning", "actionParameter_Monitor"})
            QTest::addRow("%s %s", language, action) << QString::fromLatin1(language) << QString::fromLatin1(action);
    }
}

namespace {

// The program started in a language, as `main` starts it, with its main window at 1200 x 900
// and, but for the Parameter Editor (which takes its size from the main window), its MDI
// area at 1000 x 700, from which the task windows take their sizes.
struct ProgramIn {
    QTranslator translator;
    QTranslator toolkit;
    std::unique_ptr<MainWindow> window;

    // The language is stored before currentLanguage() is asked, and the translators are installed
    // before the window is built, so that texts translated during its construction come out right.
    // A translator that fails to load is not installed and stays empty, which everyTextFits()
    // checks.
    explicit ProgramIn(const QString &language)
    {
        SettingsFile().setValue(QStringLiteral("Language/Language"), language);
        if (isSimplifiedChinese(currentLanguage())) {
            if (translator.load(QStringLiteral(":/lan/kt_zh_CN.qm")))
                QCoreApplication::installTranslator(&translator);
            if (toolkit.load(QStringLiteral(":/lan/qt_zh_CN.qm")))
                QCoreApplication::installTranslator(&toolkit);
        }
        window = std::make_unique<MainWindow>(&translator);
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->inherits("CommunicationSetting"))
                w->close();
        }
    }
    ~ProgramIn()
    {
        // The window was given a pointer to translator, so it is destroyed while that is still
        // alive and installed. Removing a translator that was not installed, as in English, does
        // nothing.
        window.reset();
        QCoreApplication::removeTranslator(&toolkit);
        QCoreApplication::removeTranslator(&translator);
    }

    // The task window the action opens, or nullptr.
    QWidget *open(const QString &action)
    {
        window->resize(1200, 900);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get(), 30000))
            return nullptr;
        auto *mdi = window->findChild<QMdiArea *>();
        if (action != QLatin1String("actionParameterEditor")) {
            // Adds what surrounds the MDI area to the wanted size: with an area of 1180 x 780 in
            // the 1200 x 900 window, the window becomes 1020 x 820. The window is shown first so
            // that the area has its laid-out size, and the wait lets the layout follow.
            window->resize(QSize(1000, 700) + window->size() - mdi->size());
            if (!QTest::qWaitFor([mdi] { return mdi->size() == QSize(1000, 700); }, 30000))
                return nullptr;
        }
        window->findChild<QAction *>(action)->trigger();
        QMdiSubWindow *sub = mdi->activeSubWindow();
        QCoreApplication::processEvents();
        return sub ? sub->widget() : nullptr;
    }
};

} // namespace

void tst_TextsFit::everyTextFits()
{
    QFETCH(QString, language);
    QFETCH(QString, action);
    ProgramIn program(language);
    // Without this a missing translation file would leave the English texts in place, and the
    // Chinese row could pass on them.
    if (isSimplifiedChinese(language))
        QVERIFY(!program.translator.isEmpty() && !program.toolkit.isEmpty());
    QWidget *taskWindow = program.open(action);
    QVERIFY(taskWindow);
    const QStringList problems = unfitTexts(taskWindow);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    // The trace's axis labels: some shown, none running into another.
    for (const Plotter *plotter : taskWindow->findChildren<Plotter *>()) {
        // Windows without a Plotter skip this loop; one with a Plotter must have recorded label
        // rectangles, or the overlap check would pass on nothing.
        const QVector<QRect> &labels = plotter->axisLabelRects;
        QVERIFY(!labels.isEmpty());
        for (int a = 0; a < labels.size(); ++a) {
            for (int b = a + 1; b < labels.size(); ++b)
                QVERIFY(!labels.at(a).intersects(labels.at(b)));
        }
    }
}

void tst_TextsFit::monitorShowsWholeNamesAndUnits_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("units");
    for (const char *language : {EnglishLocale, SimplifiedChineseLocale}) {
        QTest::addRow("%s alarm and fault names", language) << QString::fromLatin1(language) << false;
        QTest::addRow("%s units", language) << QString::fromLatin1(language) << true;
    }
}

// Every alarm and fault name of the catalogue, shown as the drive reports its number, and
// every quantity's unit (0.1℃ among them) fit whole at the Monitor's own size.
void tst_TextsFit::monitorShowsWholeNamesAndUnits()
{
    QFETCH(QString, language);
    QFETCH(bool, units);
    ProgramIn program(language);
    QWidget *monitor = program.open(QStringLiteral("actionParameter_Monitor"));
    QVERIFY(monitor);
    QStringList problems;
    if (units) {
        const QTableWidget *table = monitor->findChild<Parameter_Status *>()->quantityTable();
        constexpr int UnitColumn = 2;
        const QList<QTableWidgetItem *> celsius = table->findItems(QStringLiteral("0.1℃"), Qt::MatchExactly);
        QVERIFY(!celsius.isEmpty());
        textfit::checkColumn(table, UnitColumn, problems);
    } else {
        AlarmErrorCatalogue catalogue;
        QCOMPARE(readAlarmCatalogue(alarmCataloguePath(), &catalogue), CatalogueReadResult::Read);
        QVERIFY(!catalogue.alarms.isEmpty() && !catalogue.faults.isEmpty());
        auto *page = monitor->findChild<Alarm_Error *>();
        constexpr int NameField = 1;
        constexpr int NumberDigits = 4; // "AL-0" and "Er-0" before the number
        for (bool fault : {false, true}) {
            for (const QStringList &entry : fault ? catalogue.faults : catalogue.alarms) {
                // Turns the code back into its number: "AL-020" gives "20" and then 20, which is
                // sent as the two bytes 0x00 0x14, high byte first.
                const quint16 number = quint16(entry.value(0).mid(NumberDigits).toInt());
                const QByteArray word = QByteArray(1, char(number >> 8)) + char(number & 0xff);
                page->handAlarmErrorSlot(word, fault ? MonitorRegister::FaultNumber : MonitorRegister::AlarmNumber);
                const QLineEdit *name = page->fields(fault).at(NameField);
                // Makes sure that the page shows the entry just sent before its width is judged.
                QCOMPARE(name->text(), entry.value(1));
                textfit::checkLineEdit(name, problems);
            }
        }
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

namespace {

// Luminance from 0 for black to 1 for white: each channel is scaled to 0..1, made linear, and
// weighted by factors that add up to 1.
double relativeLuminance(QRgb rgb)
{
    auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

// Ratio from 1 for equal colours to (1 + 0.05) / (0 + 0.05) = 21 for black on white; putting the
// larger luminance on top makes the order of the arguments irrelevant.
double contrast(QRgb a, QRgb b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// The steps not yet reached keep their grey, and their text, as drawn, stands out from it
// at least 4.5 : 1.
void tst_TextsFit::greyedTrialRunStepsAreReadable()
{
    SettingsFile().setValue(QStringLiteral("Language/Language"), QStringLiteral("en_US"));
    QTranslator translator;
    MainWindow window(&translator);
    window.resize(1200, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, 30000));
    window.findChild<QAction *>(QStringLiteral("actionTrial_run"))->trigger();
    QWidget *trialRun = window.findChild<QMdiArea *>()->activeSubWindow()->widget();
    // This grey has a luminance of about 0.55, so a ratio of 4.5 needs text no brighter than about
    // 0.6 / 4.5 - 0.05 = 0.083; white would reach only about 1.75.
    const QRgb grey = qRgb(0xc3, 0xc4, 0xc4);
    int greyed = 0;
    for (QLabel *label : trialRun->findChildren<QLabel *>()) {
        if (!label->styleSheet().contains(QLatin1String("#c3c4c4")) || !label->isVisible())
            continue;
        ++greyed;
        const QImage image = label->grab(label->contentsRect()).toImage();
        QCOMPARE(image.pixel(1, 1), grey);
        // Starts at the lowest possible ratio and keeps the highest over the whole image: smoothed
        // letter edges lie between text and background, so the strongest pixel stands for the text
        // colour.
        double best = 1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                best = std::max(best, contrast(image.pixel(x, y), grey));
        }
        QVERIFY2(best >= 4.5, qPrintable(QStringLiteral("%1: %2").arg(label->text()).arg(best)));
    }
    // Guards against a pass with no labels looked at, should the style or visibility test match
    // none.
    QCOMPARE(greyed, 2);
}

QTEST_MAIN(tst_TextsFit)
#include "tst_textsfit.moc"

