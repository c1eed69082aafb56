#ifndef PARAMETERFILES_H
#define PARAMETERFILES_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

// The editor's three file formats on plain values, apart from any window: the ".scp"
// file of the group tables' values (one Base64 line a text), the group tables exported
// as CSV, and the batch table as CSV. A reader returns the values it read or why it
// refused the file; a refused file gives no values at all.
namespace ParameterFiles {

// Why a file was refused; the fields beyond the reason say where.
struct Refusal
{
    enum Reason {
        None,
        Unreadable,       // cannot be opened or read
        TooLarge,         // far larger than any parameter file
        DamagedLine,      // a ".scp" line that is no Base64
        ValueBeforeGroup, // a ".scp" value before the first group's marker
        ForeignGroup,     // a marker of no group of the tables, or repeated
        NoValue,          // a ".scp" line that is no parameter value
        GroupSizeMismatch, // a group of another length than its table
        NoParameters,     // a ".scp" file without a value
        NoRows,           // a CSV file with neither a batch row nor the batch header
    };
    Reason reason = None;
    int line = 0;       // counted from 1
    int group = 0;      // GroupSizeMismatch: the group digit,
    int valueCount = 0; // the values the file holds for it
    int rowCount = 0;   // and the rows of its table
    explicit operator bool() const { return reason != None; }
};

// What the editor tells about a refused file under "Open file failed!": the problem and
// "Nothing was loaded.", translated as the editor's texts; empty for a file that could
// not be read at all.
QString refusalDetail(const Refusal &refusal);

// A whole catalogue takes a few tens of kilobytes; anything far larger is no parameter file.
constexpr qint64 MaxFileSize = 4 * 1024 * 1024;

// The file's bytes, read with the bound above, or why not.
Refusal readFile(const QString &fileName, QByteArray *content);

// What became of a save.
enum class SaveOutcome {
    Saved,
    Failed,            // the file holds what it held before (a new file is not left behind)
    FailedNotRestored, // and its old content could not be put back either
};

// What the editor tells under "Save file failed!", translated as its texts; empty when the
// old file is whole.
QString saveFailureDetail(SaveOutcome outcome);

// The file an in-place save goes through: the one on disk in the program, one whose steps
// fail on demand in tests. Each step says whether the system did it.
class InPlaceFile
{
public:
    virtual ~InPlaceFile() = default;
    virtual bool exists() = 0;
    // For reading and writing, creating it, without a buffer that a failed write would
    // leave to be flushed later.
    virtual bool open() = 0;
    // At most `maxSize` bytes from the start.
    virtual bool read(qint64 maxSize, QByteArray *bytes) = 0;
    // Empties the open file and writes `bytes` whole.
    virtual bool replaceWith(const QByteArray &bytes) = 0;
    // A failed close may have lost what was written; closing a closed file does nothing.
    virtual bool close() = 0;
    virtual bool remove() = 0;
};

std::unique_ptr<InPlaceFile> fileOnDisk(const QString &fileName);

// Writes `content` over the file where it lies, closed and checked before it counts as
// saved; when that fails, the old bytes are written back (a new file is removed).
SaveOutcome writeInPlace(InPlaceFile &file, const QByteArray &content);

// Writes to a temporary file and renames it, so a failed save leaves the old file whole.
// Where the folder takes no new file, a writable old file is written in place.
SaveOutcome writeWholeFile(const QString &fileName, const QByteArray &content);

// ---- ".scp" -----------------------------------------------------------------------

// A group table as the ".scp" file sees it: the code of its first row and its values.
struct ScpGroup
{
    QString firstCode;
    QStringList values;
};

// Groups without rows have no first code to mark them and are left out.
QByteArray writeScp(const QList<ScpGroup> &groups);
// Values belong to rows by position within their group, so a file is taken only when
// every group it holds has exactly the rows of its table: a file saved with another
// catalogue would otherwise put values on other parameters. The tables are given by
// their row counts and first codes (empty for a table without rows); on success `values`
// holds, per table, the file's values, none for a group the file does not hold.
Refusal readScp(const QByteArray &content, const QVector<int> &rowCounts, const QStringList &firstCodes,
                QVector<QStringList> *values);

// Where and how the editor's Save writes: the ending names the format; a name with
// another or no ending takes the format of the filter chosen, and a name without any
// ending gets that format's.
struct SaveTarget
{
    QString fileName;
    bool scp = true; // else the group tables as CSV
};
SaveTarget saveTarget(const QString &chosenName, const QString &selectedFilter);

// ---- the group tables as CSV ------------------------------------------------------

// A group's header texts (its 11 columns) and its rows (the code, then 11 cells).
struct CsvGroup
{
    QStringList header;
    QList<QStringList> rows;
};

QByteArray writeParameterCsv(const QList<CsvGroup> &groups);

// ---- the batch table as CSV -------------------------------------------------------

// A batch row: its code with the check box, then the texts of columns 1 to 12.
struct BatchRow
{
    QString code;
    bool checked = false;
    bool hasCheckBox = true; // a read line without a comma has no code field at all
    QStringList cells;
};

// The header line holds the 13 column headers.
QByteArray writeBatchCsv(const QStringList &header, const QList<BatchRow> &rows);
// Lines holding "pn" in any case are rows; the header and empty lines are skipped. A
// file without a row is refused unless it is a batch file (its header names every
// column), which empties the table.
Refusal readBatchCsv(const QByteArray &content, QList<BatchRow> *rows);

} // namespace ParameterFiles

#endif // PARAMETERFILES_H
