/*
 * Drives a real parameter editor window through its child widgets, which are found by type. The
 * group list, the stacked pages with one table per group, the splitter and the separate batch
 * window are examined from outside. The catalogue arrives some time after construction, so tests
 * that need its rows first wait for the list to select the first group. List row 0 is the fold
 * line, which puts the page of a group one below its list row. Settings written by one editor are
 * read by the next one.
 */
#include "parametereditor.h"
#include "parametertable.h"
#include "resources.h"
#include "settings.h"

#include <QListWidget>
#include <QSplitter>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {

QListWidget *groupList(ParameterEditor &editor) { return editor.findChild<QListWidget *>(); }
QStackedWidget *pages(ParameterEditor &editor) { return editor.findChild<QStackedWidget *>(); }

bool waitForCatalogue(ParameterEditor &editor)
{
    // Row 1 becoming current is the sign that loading has ended. The wait keeps processing events,
    // so results from the loader can arrive meanwhile, and it gives false after 60 seconds.
    return QTest::qWaitFor([&] { return groupList(editor)->currentRow() == 1; }, 60000);
}

} // namespace

class tst_ParameterEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void catalogueFillsTheTablesThenShowsTheFirstGroup();
    void groupListFoldsWithoutChangingThePage_data();
    void groupListFoldsWithoutChangingThePage();
    void splitterSurvivesCloseAndReopen();
    void batchWindowIsHiddenWithItsHeaders();
    void maximizingReportsTheTitle();

private:
    QTemporaryDir workDir;
};

void tst_ParameterEditor::initTestCase()
{
    // Resources come first, and the English setting is stored before any editor exists, since the
    // tests compare English texts and the English catalogue.
    initResources();
    QDir::setCurrent(workDir.path());
    SettingsFile().setValue(QStringLiteral("Language/Language"), QStringLiteral("en_US"));
}

void tst_ParameterEditor::catalogueFillsTheTablesThenShowsTheFirstGroup()
{
    ParameterEditor editor;
    QCOMPARE(editor.windowTitle(), QStringLiteral("Parameter Editor"));
    QCOMPARE(pages(editor)->count(), 12);
    QVERIFY(waitForCatalogue(editor));
    QCOMPARE(pages(editor)->currentIndex(), 0);
    int rows = 0;
    for (int group = 0; group < 12; ++group) {
        auto *table = qobject_cast<ParameterTable *>(pages(editor)->widget(group));
        QVERIFY(table);
        QVERIFY2(table->rowCount() > 0, QByteArray::number(group));
        for (int r = 0; r < table->rowCount(); ++r) {
            // Every code sits in the table of its own group digit, but for the English
            // catalogue's "Pn-0329" of group 3, which shows as "Pn-032".
            const QString code = table->verticalHeaderItem(r)->text();
            // Limited to group 3: a "Pn-032" in the table of group 0 is still checked and matches
            // its digit there.
            if (group == 3 && code == QLatin1String("Pn-032"))
                continue;
            QCOMPARE(QString::number(group, 16).toUpper(), code.mid(3, 1));
        }
        rows += table->rowCount();
    }
    QVERIFY(rows >= 12);
}

void tst_ParameterEditor::groupListFoldsWithoutChangingThePage_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QString>("folded");
    QTest::addColumn<QString>("unfolded");
    QTest::newRow("English") << false << "+HZ270" << "-HZ270";
    QTest::newRow("Simplified Chinese") << true << "+HZ270系列伺服参数" << "-HZ270系列伺服参数";
}

void tst_ParameterEditor::groupListFoldsWithoutChangingThePage()
{
    QFETCH(bool, chinese);
    QFETCH(QString, folded);
    QFETCH(QString, unfolded);
    QTranslator translator;
    // Installed before the editor is built so that its texts are looked up in Chinese from the
    // start.
    if (chinese) {
        QVERIFY(translator.load(QStringLiteral(":/lan/kt_zh_CN.qm")));
        QCoreApplication::installTranslator(&translator);
    }
    ParameterEditor editor;
    QVERIFY(waitForCatalogue(editor));
    QListWidget *list = groupList(editor);
    // One fold line plus the twelve groups.
    QCOMPARE(list->count(), 13);
    QVERIFY(list->item(1)->text().startsWith(QStringLiteral("  -Pn-0XX")));
    // List row 4 is the fourth group and so page 3. A page other than the first is chosen so that
    // a jump back to page 0 on folding would be noticed.
    list->setCurrentRow(4);
    QCOMPARE(pages(editor)->currentIndex(), 3);

    // Shown first so that the list is laid out and the rectangle of row 0 is valid for the mouse
    // clicks. The same rectangle serves the second click, as row 0 stays at the top when the rows
    // below it are hidden.
    editor.show();
    const QRect fold = list->visualItemRect(list->item(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, fold.center());
    QCOMPARE(list->item(0)->text(), folded);
    for (int r = 1; r < list->count(); ++r)
        QVERIFY(list->item(r)->isHidden());
    QCOMPARE(pages(editor)->currentIndex(), 3);

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, fold.center());
    QCOMPARE(list->item(0)->text(), unfolded);
    QVERIFY(!list->item(12)->isHidden());
    QCOMPARE(pages(editor)->currentIndex(), 3);
    QCoreApplication::removeTranslator(&translator);
}

void tst_ParameterEditor::splitterSurvivesCloseAndReopen()
{
    QList<int> sizes;
    {
        // The inner block destroys the first editor before the second is created, so the sizes can
        // only pass between them through the settings.
        ParameterEditor editor;
        editor.resize(800, 600);
        editor.show();
        auto *splitter = editor.findChild<QSplitter *>();
        splitter->setSizes({250, 500});
        // Read back rather than taken from the request, because a splitter spreads the requested
        // sizes over the width it really has.
        sizes = splitter->sizes();
        QSignalSpy closed(&editor, SIGNAL(subWindowClosed()));
        editor.close();
        QCOMPARE(closed.count(), 1);
    }
    QVERIFY(SettingsFile().contains(QStringLiteral("splitterSizes/splitterSizes")));
    ParameterEditor again;
    // Same window size as before; with another width the splitter would distribute its space
    // differently and the sizes could not match.
    again.resize(800, 600);
    again.show();
    QCOMPARE(again.findChild<QSplitter *>()->sizes(), sizes);
}

void tst_ParameterEditor::batchWindowIsHiddenWithItsHeaders()
{
    ParameterEditor editor;
    QTableWidget *batch = nullptr;
    // Searched among the top-level widgets by title, as the batch table sits in a window of its
    // own. The pointer stays null if either the window or its table is absent.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->windowTitle() == QLatin1String("Batch Parameter Modification"))
            batch = w->findChild<QTableWidget *>();
    }
    QVERIFY(batch);
    QVERIFY(!batch->window()->isVisible());
    QCOMPARE(batch->window()->size(), QSize(900, 600));
    QCOMPARE(batch->rowCount(), 0);
    QStringList headers;
    for (int c = 0; c < batch->columnCount(); ++c)
        headers.append(batch->horizontalHeaderItem(c)->text());
    QCOMPARE(headers, QStringList({"Function code", "★", "■", "●", "▲", "H", "Value", "Uint", "Min", "Max", "Default",
                                   "Description", "Real"}));
}

void tst_ParameterEditor::maximizingReportsTheTitle()
{
    ParameterEditor editor;
    editor.show();
    QSignalSpy states(&editor, SIGNAL(windowStateChanged(QString)));
    editor.showMaximized();
    // The window system may apply the new state later, so the signal is awaited. Maximized, the
    // editor reports its title; back to normal, it reports an empty text.
    QTRY_VERIFY_WITH_TIMEOUT(!states.isEmpty(), 30000);
    QCOMPARE(states.last().first().toString(), QStringLiteral("Parameter Editor"));
    editor.showNormal();
    QTRY_COMPARE_WITH_TIMEOUT(states.last().first().toString(), QString(), 30000);
    // Emptied so that the last report must come from the steps below. The font change is not a
    // state change but still has to lead to a report, and sendEvent delivers it at once, so no
    // waiting is needed.
    states.clear();
    editor.hide();
    QEvent change(QEvent::FontChange);
    QApplication::sendEvent(&editor, &change);
    QCOMPARE(states.last().first().toString(), QString());
}

QTEST_MAIN(tst_ParameterEditor)
#include "tst_parametereditor.moc"
