#ifndef DIALOGRECORDER_H
#define DIALOGRECORDER_H

#include "userdialogs.h"

#include <QList>

#include <functional>

// Stands in for the program's message boxes and file and colour dialogs while it lives:
// records every one that would have been shown and answers it at once.
class DialogRecorder : public UserDialogs::Presenter
{
public:
    using Message = UserDialogs::Message;
    using FileRequest = UserDialogs::FileRequest;
    using FileChoice = UserDialogs::FileChoice;
    using ColorRequest = UserDialogs::ColorRequest;

    DialogRecorder() { UserDialogs::setPresenter(this); }
    ~DialogRecorder() override { UserDialogs::setPresenter(nullptr); }
    DialogRecorder(const DialogRecorder &) = delete;
    DialogRecorder &operator=(const DialogRecorder &) = delete;

    QList<Message> messages;
    QList<FileRequest> fileRequests;
    QList<ColorRequest> colorRequests;

    // The button a box is answered with when it has it; otherwise its default button, then
    // OK, then none (a box without buttons closes by itself).
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    // When set, decides the answer instead (and may run the event loop, as a modal box would).
    std::function<QMessageBox::StandardButton(const Message &)> onMessage;

    // What the file dialogs hand back: the name (empty: cancelled) and the filter chosen.
    QString fileName;
    QString selectedFilter;
    // When set, decides the file choice instead.
    std::function<FileChoice(const FileRequest &)> onFile;

    QColor color; // invalid: the colour dialog was cancelled

    QStringList texts() const
    {
        QStringList all;
        for (const Message &message : messages)
            all.append(message.text);
        return all;
    }

    QMessageBox::StandardButton show(const Message &message) override
    {
        messages.append(message);
        if (onMessage)
            return onMessage(message);
        if (message.buttons.testFlag(answer))
            return answer;
        if (message.defaultButton != QMessageBox::NoButton)
            return message.defaultButton;
        return message.buttons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::NoButton;
    }

    FileChoice chooseFile(const FileRequest &request) override
    {
        fileRequests.append(request);
        return onFile ? onFile(request) : FileChoice{fileName, selectedFilter};
    }

    QColor chooseColor(const ColorRequest &request) override
    {
        colorRequests.append(request);
        return color;
    }
};

#endif // DIALOGRECORDER_H
