#include "dialogrecorder.h"
#include "userdialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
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

QTEST_MAIN(tst_UserDialogs)
#include "tst_userdialogs.moc"
