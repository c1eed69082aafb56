#ifndef USERDIALOGS_H
#define USERDIALOGS_H

#include <QColor>
#include <QMessageBox>
#include <QString>

class QWidget;

// Every message box, file dialog and colour dialog of the program comes through here, so
// that a test (or a scripted run) can answer what would be shown instead of a modal dialog.
namespace UserDialogs {

// A modal message box as the program shows it.
struct Message
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget *parent = nullptr;
    QString title;
    QString text;
    QString informativeText;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton; // none: the toolkit picks
    int closeAfterMs = 0; // above 0: the box closes itself after that long
};

// A file or folder to ask the user for.
struct FileRequest
{
    enum Kind { Open, Save, Folder };
    Kind kind = Open;
    QWidget *parent = nullptr;
    QString caption;
    QString directory;
    QString filter;
    // A save's suffix for a name typed without one, added before the dialog's own question
    // about replacing a file; the dialog follows the suffix of the filter chosen.
    QString defaultSuffix;
};

struct FileChoice
{
    QString fileName; // empty: cancelled
    QString selectedFilter;
};

struct ColorRequest
{
    QWidget *parent = nullptr;
    QColor initial = Qt::white;
    QString title;
};

// Shows the dialogs. The toolkit's presenter is used unless a test has put its own in place.
class Presenter
{
public:
    virtual ~Presenter() = default;
    // Returns the button pressed; a box that closed by itself or was dismissed gives NoButton
    // (Escape gives the escape button, as the toolkit decides).
    virtual QMessageBox::StandardButton show(const Message &message);
    virtual FileChoice chooseFile(const FileRequest &request);
    // Invalid when cancelled.
    virtual QColor chooseColor(const ColorRequest &request);
};

QMessageBox::StandardButton show(const Message &message);
// The usual box: an icon over `parent`, one OK button and no default button.
Message okBox(QMessageBox::Icon icon, QWidget *parent, const QString &title, const QString &text);
// The plain notice: no icon, parent or title, one OK button, `detail` as informative text.
Message notice(const QString &text, const QString &detail = QString());
FileChoice chooseFile(const FileRequest &request);
QColor chooseColor(const ColorRequest &request);

// The usual requests, returning the name chosen or an empty text. A folder is chosen among
// folders only, symbolic links not resolved.
QString openFileName(QWidget *parent, const QString &caption, const QString &directory, const QString &filter);
QString saveFileName(QWidget *parent, const QString &caption, const QString &directory, const QString &filter,
                     QString *selectedFilter = nullptr, const QString &defaultSuffix = QString());
QString existingFolder(QWidget *parent, const QString &caption, const QString &directory);

// The suffix that a filter entry's first pattern names ("SVG(*.svg)" gives "svg"), or an
// empty text.
QString filterSuffix(const QString &filter);

// A save name completed after its dialog closed (`finalName` is not `chosen`) was never
// seen by the dialog's own question: an existing file of that name is replaced only on
// the user's yes. True when the file may be written.
bool mayReplace(QWidget *parent, const QString &title, const QString &chosen, const QString &finalName);

// Puts `presenter` in place of the toolkit's (not owned); nullptr brings the toolkit's back.
void setPresenter(Presenter *presenter);

} // namespace UserDialogs

#endif // USERDIALOGS_H
