// Every text of every task window fits its widget at the window's own size, in both
// languages, with the font families the program maps to installed ones.
#include "fontsubstitutes.h"
#include "mainwindow.h"
#include "plotter.h"
#include "resources.h"
#include "settings.h"
#include "textfit.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>
#include <cmath>

class tst_TextsFit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void textsCutByParentsDoNotFit_data();
    void textsCutByParentsDoNotFit();
    void everyTextFits_data();
    void everyTextFits();
    void greyedTrialRunStepsAreReadable();

private:
    QTemporaryDir workDir;
};

void tst_TextsFit::initTestCase()
{
    initResources();
    installFontSubstitutes();
    textfit::useDesktopFont();
    QDir::setCurrent(workDir.path());
}

void tst_TextsFit::textsCutByParentsDoNotFit_data()
{
    QTest::addColumn<int>("scrolls");
    QTest::addColumn<int>("labelLeft");
    QTest::addColumn<bool>("fits");
    // A frame 150 wide holds the label or the scroll area; the label's text needs about 90.
    QTest::newRow("inside the frame") << -1 << 10 << true;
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
    label->setGeometry(labelLeft, 0, label->fontMetrics().horizontalAdvance(label->text()) + 4, 30);
    window.show();
    const QStringList problems = unfitTexts(&window);
    QVERIFY2(problems.isEmpty() == fits, qPrintable(problems.join(QLatin1Char('\n'))));
}

void tst_TextsFit::everyTextFits_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("action");
    for (const char *language : {EnglishLocale, SimplifiedChineseLocale}) {
        for (const char *action : {"actionData_Scope", "actionParameterEditor", "actionTrial_run",
                                   "actionGain_Tuning", "actionParameter_Monitor"})
            QTest::addRow("%s %s", language, action) << QString::fromLatin1(language) << QString::fromLatin1(action);
    }
}

void tst_TextsFit::everyTextFits()
{
    QFETCH(QString, language);
    QFETCH(QString, action);
    SettingsFile().setValue(QStringLiteral("Language/Language"), language);
    QTranslator translator;
    QTranslator toolkit;
    if (isSimplifiedChinese(currentLanguage())) {
        QVERIFY(translator.load(QStringLiteral(":/lan/kt_zh_CN.qm")));
        QCoreApplication::installTranslator(&translator);
        QVERIFY(toolkit.load(QStringLiteral(":/lan/qt_zh_CN.qm")));
        QCoreApplication::installTranslator(&toolkit);
    }
    MainWindow window(&translator);
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->inherits("CommunicationSetting"))
            w->close();
    }
    // The task windows take their sizes from a main window of 1200 x 900 whose MDI area is 1000 x 700.
    window.resize(1200, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, 30000));
    auto *mdi = window.findChild<QMdiArea *>();
    if (action != QLatin1String("actionParameterEditor")) {
        window.resize(QSize(1000, 700) + window.size() - mdi->size());
        QTRY_COMPARE_WITH_TIMEOUT(mdi->size(), QSize(1000, 700), 30000);
    }
    window.findChild<QAction *>(action)->trigger();
    QMdiSubWindow *sub = mdi->activeSubWindow();
    QVERIFY(sub);
    QCoreApplication::processEvents();
    const QStringList problems = unfitTexts(sub->widget());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    // The trace's axis labels: some shown, none running into another.
    for (const Plotter *plotter : sub->widget()->findChildren<Plotter *>()) {
        const QVector<QRect> &labels = plotter->axisLabelRects;
        QVERIFY(!labels.isEmpty());
        for (int a = 0; a < labels.size(); ++a) {
            for (int b = a + 1; b < labels.size(); ++b)
                QVERIFY(!labels.at(a).intersects(labels.at(b)));
        }
    }

    QCoreApplication::removeTranslator(&toolkit);
    QCoreApplication::removeTranslator(&translator);
}

namespace {

double relativeLuminance(QRgb rgb)
{
    auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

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
    const QRgb grey = qRgb(0xc3, 0xc4, 0xc4);
    int greyed = 0;
    for (QLabel *label : trialRun->findChildren<QLabel *>()) {
        if (!label->styleSheet().contains(QLatin1String("#c3c4c4")) || !label->isVisible())
            continue;
        ++greyed;
        const QImage image = label->grab(label->contentsRect()).toImage();
        QCOMPARE(image.pixel(1, 1), grey);
        double best = 1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                best = std::max(best, contrast(image.pixel(x, y), grey));
        }
        QVERIFY2(best >= 4.5, qPrintable(QStringLiteral("%1: %2").arg(label->text()).arg(best)));
    }
    QCOMPARE(greyed, 2);
}

QTEST_MAIN(tst_TextsFit)
#include "tst_textsfit.moc"
