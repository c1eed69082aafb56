#ifndef MODALBOXES_H
#define MODALBOXES_H

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

// Watches for modal message boxes while a test runs: every box that appears is recorded
// and, unless told to leave boxes alone, answered with one of its standard buttons.
class ModalBoxes : public QObject
{
public:
    struct Box {
        QString title;
        QString text;
        QString informativeText;
        QList<QMessageBox::StandardButton> buttons;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        const QWidget *parent = nullptr; // compared only: it may be gone by the time it is read
        qint64 shownAtMs = -1;
        qint64 closedAtMs = -1; // -1 while open
    };

    explicit ModalBoxes(QMessageBox::StandardButton answer = QMessageBox::Ok, bool leaveOpen = false)
        : answer(answer), leaveOpen(leaveOpen)
    {
        clock.start();
        connect(&poll, &QTimer::timeout, this, &ModalBoxes::look);
        poll.start(10);
    }

    QList<Box> boxes;

private:
    void look()
    {
        if (current && !current->isVisible())
            current = nullptr;
        if (!current && openIndex >= 0) {
            boxes[openIndex].closedAtMs = clock.elapsed();
            openIndex = -1;
        }
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box == current)
            return;
        Box seen;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.informativeText = box->informativeText();
        seen.icon = box->icon();
        seen.parent = box->parentWidget();
        seen.shownAtMs = clock.elapsed();
        for (QAbstractButton *button : box->buttons())
            seen.buttons.append(box->standardButton(button));
        boxes.append(seen);
        current = box;
        openIndex = boxes.size() - 1;
        if (!leaveOpen) {
            if (QAbstractButton *button = box->button(answer))
                button->click();
            else
                box->reject();
        }
    }

    QMessageBox::StandardButton answer;
    bool leaveOpen;
    QTimer poll;
    QElapsedTimer clock;
    QPointer<QMessageBox> current;
    int openIndex = -1;
};

#endif // MODALBOXES_H
