#ifndef FILEDIALOGS_H
#define FILEDIALOGS_H

#include <QString>

#include <functional>

class QWidget;

// Every file name the program asks the user for comes through here, so that a test (or
// a scripted run) can hand a name instead of showing a dialog.
namespace FileDialogs {

struct Request
{
    bool save = false;
    QWidget *parent = nullptr;
    QString caption;
    QString directory;
    QString filter;
    bool folder = false; // a folder, not a file
};

struct Choice
{
    QString fileName; // empty: cancelled
    QString selectedFilter;
};

using Chooser = std::function<Choice(const Request &)>;

QString getOpenFileName(QWidget *parent, const QString &caption, const QString &directory, const QString &filter);
QString getSaveFileName(QWidget *parent, const QString &caption, const QString &directory, const QString &filter,
                        QString *selectedFilter = nullptr);

// A folder; folders only, symbolic links not resolved.
QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &directory);

// Replaces the toolkit's dialogs; an empty chooser brings them back.
void setChooser(Chooser chooser);

} // namespace FileDialogs

#endif // FILEDIALOGS_H
