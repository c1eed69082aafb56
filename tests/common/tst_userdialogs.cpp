#include "dialogrecorder.h"
#include "userdialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

// The toolkit's message box as every window gets it, and the recorder the tests put in its place.
class tst_UserDialogs : public QObject
{
    Q_OBJECT

private slots:
    void boxShowsWhatTheMessageSaysAndGivesThePressedButton();
    void boxWithoutButtonsClosesByItself();
    void recorderAnswersInsteadOfTheToolkit();
    void filterSuffix_data();
    void filterSuffix();
    void saveDialogCompletesTheNameBeforeItsOwnQuestion();
    void namesTheDialogSawAreNotAskedAboutAgain();
};

namespace {

// Runs `look` on the first modal box that appears, within a generous bound.
void onModalBox(const std::function<void(QMessageBox *)> &look)
{
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, look] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            poll->deleteLater();
            poll->stop();
            look(box);
        }
    });
    poll->start(10);
}

} // namespace

void tst_UserDialogs::boxShowsWhatTheMessageSaysAndGivesThePressedButton()
{
    UserDialogs::Message message;
    message.icon = QMessageBox::Warning;
    message.title = QStringLiteral("Title");
    message.text = QStringLiteral("Text");
    message.informativeText = QStringLiteral("More");
    message.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    message.defaultButton = QMessageBox::Cancel;

    bool seen = false;
    onModalBox([&](QMessageBox *box) {
        seen = true;
        QCOMPARE(box->icon(), QMessageBox::Warning);
        QCOMPARE(box->windowTitle(), QStringLiteral("Title"));
        QCOMPARE(box->text(), QStringLiteral("Text"));
        QCOMPARE(box->informativeText(), QStringLiteral("More"));
        QCOMPARE(box->standardButtons(), QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(static_cast<QAbstractButton *>(box->defaultButton()), box->button(QMessageBox::Cancel));
        box->button(QMessageBox::Ok)->click();
    });
    QCOMPARE(UserDialogs::show(message), QMessageBox::Ok);
    QVERIFY(seen);
}

void tst_UserDialogs::boxWithoutButtonsClosesByItself()
{
    UserDialogs::Message message;
    message.text = QStringLiteral("Going");
    message.buttons = QMessageBox::NoButton;
    // Long enough for the poll to find the box on a busy machine.
    message.closeAfterMs = 2000;

    bool seen = false;
    bool withoutButtons = false;
    onModalBox([&](QMessageBox *box) {
        seen = true;
        withoutButtons = box->buttons().isEmpty();
    });
    QElapsedTimer shownFor;
    shownFor.start();
    QCOMPARE(UserDialogs::show(message), QMessageBox::NoButton);
    QVERIFY(seen);
    QVERIFY(withoutButtons);
    // Not closed before its time (a coarse timer may fire a little early).
    QVERIFY2(shownFor.elapsed() >= 1800, QByteArray::number(shownFor.elapsed()));
}

void tst_UserDialogs::recorderAnswersInsteadOfTheToolkit()
{
    DialogRecorder recorder;
    recorder.answer = QMessageBox::Cancel;
    recorder.fileName = QStringLiteral("/tmp/a.txt");
    recorder.color = Qt::red;

    UserDialogs::Message question;
    question.text = QStringLiteral("Sure?");
    question.buttons = QMessageBox::Ok | QMessageBox::Cancel;
    QCOMPARE(UserDialogs::show(question), QMessageBox::Cancel);
    UserDialogs::Message notice;
    notice.text = QStringLiteral("Done");
    QCOMPARE(UserDialogs::show(notice), QMessageBox::Ok);
    QCOMPARE(recorder.texts(), QStringList({QStringLiteral("Sure?"), QStringLiteral("Done")}));

    QCOMPARE(UserDialogs::saveFileName(nullptr, QStringLiteral("Save"), QStringLiteral("/tmp"), QStringLiteral("*.txt")),
             QStringLiteral("/tmp/a.txt"));
    QCOMPARE(recorder.fileRequests.size(), 1);
    QCOMPARE(recorder.fileRequests.first().kind, UserDialogs::FileRequest::Save);
    QCOMPARE(recorder.fileRequests.first().filter, QStringLiteral("*.txt"));
    QCOMPARE(UserDialogs::chooseColor({}), QColor(Qt::red));
}

void tst_UserDialogs::filterSuffix_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("named type") << "SVG(*.svg)" << "svg";
    QTest::newRow("pattern alone") << "*.pdf" << "pdf";
    QTest::newRow("first of two") << "Parameter File(*.scp);;CSV File(*.csv)" << "scp";
    QTest::newRow("none") << "All(*)" << "";
    QTest::newRow("empty") << "" << "";
}

void tst_UserDialogs::filterSuffix()
{
    QFETCH(QString, filter);
    QFETCH(QString, suffix);
    QCOMPARE(UserDialogs::filterSuffix(filter), suffix);
}

// The toolkit's save dialog adds the suffix of the type chosen to a name typed without
// one before it closes, so its own question sees the file that would be replaced.
void tst_UserDialogs::saveDialogCompletesTheNameBeforeItsOwnQuestion()
{
    QTemporaryDir folder;
    QFile existing(folder.filePath(QStringLiteral("plotter.jpg")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();

    bool typed = false;
    QString asked;
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            poll->stop();
            poll->deleteLater();
            asked = box->text();
            box->button(QMessageBox::Yes)->click();
        } else if (auto *dialog = qobject_cast<QFileDialog *>(modal); dialog && !typed) {
            typed = true;
            // As the dialog's type box does when the user picks a type.
            const QString jpg = QStringLiteral("JPG(*.jpg)");
            dialog->selectNameFilter(jpg);
            emit dialog->filterSelected(jpg);
            dialog->selectFile(QStringLiteral("plotter"));
            // From the event loop: this timer does not fire again while its handler runs.
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        }
    });
    poll->start(10);
    // Whatever goes wrong, the dialogs do not stay open.
    QTimer::singleShot(60000, poll, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    UserDialogs::Presenter toolkit;
    const UserDialogs::FileChoice choice = toolkit.chooseFile(
        {UserDialogs::FileRequest::Save, nullptr, QStringLiteral("Save"), folder.filePath(QStringLiteral("plotter")),
         QStringLiteral("PNG(*.png);;JPG(*.jpg)"), QStringLiteral("png")});
    QCOMPARE(choice.fileName, folder.filePath(QStringLiteral("plotter.jpg")));
    QCOMPARE(choice.selectedFilter, QStringLiteral("JPG(*.jpg)"));
    QCOMPARE(asked, QStringLiteral("plotter.jpg already exists.\nDo you want to replace it?"));
}

void tst_UserDialogs::namesTheDialogSawAreNotAskedAboutAgain()
{
    QTemporaryDir folder;
    const QString existing = folder.filePath(QStringLiteral("set.scp"));
    QFile file(existing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    DialogRecorder recorder;
    recorder.answer = QMessageBox::No;
    // The dialog asked about the whole name itself; a new name replaces nothing.
    QVERIFY(UserDialogs::mayReplace(nullptr, QStringLiteral("Save"), existing, existing));
    QVERIFY(UserDialogs::mayReplace(nullptr, QStringLiteral("Save"), folder.filePath(QStringLiteral("new")),
                                    folder.filePath(QStringLiteral("new.scp"))));
    QVERIFY(recorder.messages.isEmpty());
    QVERIFY(!UserDialogs::mayReplace(nullptr, QStringLiteral("Save"), folder.filePath(QStringLiteral("set")), existing));
    QCOMPARE(recorder.messages.size(), 1);
}

QTEST_MAIN(tst_UserDialogs)
#include "tst_userdialogs.moc"
