// The parameter file formats on plain values. A file is read whole and checked before
// anything is handed back, so a damaged or foreign file changes nothing.
#include "parameterfiles.h"

#include "grouptable.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace ParameterFiles {

namespace {

// The group digit of a ".scp" marker line ("Pn-000").
constexpr int MarkerGroupIndex = 3;
constexpr int BatchColumnCount = 13;

bool isMarker(const QString &text)
{
    return text.contains(QLatin1String("pn"), Qt::CaseInsensitive);
}

// A cell text as one CSV field. Texts with a separator, a quote or a line break are
// quoted, so they come back as they went; all others are written as they are.
QByteArray csvField(const QString &text)
{
    static const QRegularExpression needsQuotes(QStringLiteral("[,\"\\r\\n]"));
    if (!text.contains(needsQuotes))
        return text.toLocal8Bit();
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return '"' + quoted.toLocal8Bit() + '"';
}

struct CsvRecord {
    QString text;
    QStringList fields;
};

// Lines end at LF (a CR before it dropped); a quoted field may hold commas, quotes
// ("") and line breaks. An unquoted field is taken as it stands, quotes included.
QList<CsvRecord> csvRecords(const QByteArray &content)
{
    QList<QByteArray> rawLines = content.split('\n');
    if (!rawLines.isEmpty() && rawLines.last().isEmpty())
        rawLines.removeLast();
    QStringList lines;
    for (QByteArray line : qAsConst(rawLines)) {
        if (line.endsWith('\r'))
            line.chop(1);
        lines.append(QString::fromLocal8Bit(line)); // ends at a NUL byte
    }

    QList<CsvRecord> records;
    for (int index = 0; index < lines.size(); ++index) {
        CsvRecord record;
        record.text = lines.at(index);
        QString line = lines.at(index);
        QString field;
        bool quotedField = false;
        bool inQuotes = false;
        for (int pos = 0;; ++pos) {
            if (pos == line.size()) {
                if (inQuotes && index + 1 < lines.size()) {
                    line = lines.at(++index);
                    record.text += QLatin1Char('\n') + line;
                    field += QLatin1Char('\n');
                    pos = -1;
                    continue;
                }
                break;
            }
            const QChar c = line.at(pos);
            if (inQuotes) {
                if (c != QLatin1Char('"'))
                    field += c;
                else if (pos + 1 < line.size() && line.at(pos + 1) == QLatin1Char('"'))
                    field += line.at(++pos);
                else
                    inQuotes = false;
            } else if (c == QLatin1Char(',')) {
                record.fields.append(field);
                field.clear();
                quotedField = false;
            } else if (c == QLatin1Char('"') && field.isEmpty() && !quotedField) {
                inQuotes = quotedField = true;
            } else {
                field += c;
            }
        }
        record.fields.append(field);
        records.append(record);
    }
    return records;
}

// "Pn-000-1": the code, a dash and the check digit (1 checked, anything else not).
void splitCodeField(const QString &field, QString *code, bool *checked)
{
    constexpr int CheckDashIndex = 6;
    if (field.size() >= CheckDashIndex + 2 && field.at(CheckDashIndex) == QLatin1Char('-')) {
        *code = field.left(CheckDashIndex);
        *checked = field.at(CheckDashIndex + 1) == QLatin1Char('1');
    } else if (field.size() >= 2 && field.at(field.size() - 2) == QLatin1Char('-') && field.at(field.size() - 1).isDigit()) {
        // A code typed shorter or longer than six characters keeps its text.
        *code = field.left(field.size() - 2);
        *checked = field.endsWith(QLatin1Char('1'));
    } else {
        *code = field;
        *checked = false;
    }
}

class DiskFile : public InPlaceFile
{
public:
    explicit DiskFile(const QString &fileName) : file(fileName) {}

    bool exists() override { return file.exists(); }
    bool open() override { return file.open(QIODevice::ReadWrite | QIODevice::Unbuffered); }
    bool read(qint64 maxSize, QByteArray *bytes) override
    {
        *bytes = file.read(maxSize);
        return file.error() == QFileDevice::NoError;
    }
    bool replaceWith(const QByteArray &bytes) override
    {
        file.unsetError();
        return file.resize(0) && file.seek(0) && file.write(bytes) == bytes.size();
    }
    // QFile::close() reports a failed flush or close only through error().
    bool close() override
    {
        if (!file.isOpen())
            return true;
        file.unsetError();
        file.close();
        const bool closed = file.error() == QFileDevice::NoError;
        file.unsetError();
        return closed;
    }
    bool remove() override { return file.remove(); }

private:
    QFile file;
};

QByteArray csvLine(const QStringList &fields)
{
    QByteArray line;
    for (const QString &field : fields)
        line += csvField(field) + ',';
    return line + '\n';
}

} // namespace

QString refusalDetail(const Refusal &refusal)
{
    // The texts belong to the editor that shows them.
    const auto tr = [](const char *text) { return QCoreApplication::translate("ParameterEditor", text); };
    QString problem;
    switch (refusal.reason) {
    case Refusal::None:
    case Refusal::Unreadable:
        return QString();
    case Refusal::TooLarge:
        problem = tr(QT_TRANSLATE_NOOP("ParameterEditor", "The file is too large to be a parameter file."));
        break;
    case Refusal::DamagedLine:
        problem = tr(QT_TRANSLATE_NOOP("ParameterEditor", "Line %1 is damaged.")).arg(refusal.line);
        break;
    case Refusal::ValueBeforeGroup:
        problem = tr(QT_TRANSLATE_NOOP("ParameterEditor", "Line %1 holds a value before the first group."))
                      .arg(refusal.line);
        break;
    case Refusal::ForeignGroup:
        problem = tr(QT_TRANSLATE_NOOP("ParameterEditor", "Line %1 does not start a parameter group of this program."))
                      .arg(refusal.line);
        break;
    case Refusal::NoValue:
        problem = tr(QT_TRANSLATE_NOOP("ParameterEditor", "Line %1 holds no parameter value.")).arg(refusal.line);
        break;
    case Refusal::GroupSizeMismatch:
        problem = tr(QT_TRANSLATE_NOOP("ParameterEditor",
                                       "Group Pn-%1XX holds %2 values, but the table has %3 parameters: the file was "
                                       "saved with another parameter catalogue."))
                      .arg(QString::number(refusal.group, 16).toUpper())
                      .arg(refusal.valueCount)
                      .arg(refusal.rowCount);
        break;
    case Refusal::NoParameters:
        problem = tr(QT_TRANSLATE_NOOP("ParameterEditor", "The file holds no parameters."));
        break;
    case Refusal::NoRows:
        problem = tr(QT_TRANSLATE_NOOP("ParameterEditor", "The file holds no parameter rows."));
        break;
    }
    return problem + QLatin1Char('\n') + tr(QT_TRANSLATE_NOOP("ParameterEditor", "Nothing was loaded."));
}

SaveTarget saveTarget(const QString &chosenName, const QString &selectedFilter)
{
    SaveTarget target{chosenName, true};
    const bool endsScp = chosenName.endsWith(QLatin1String(".scp"), Qt::CaseInsensitive);
    if (endsScp || chosenName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) {
        target.scp = endsScp;
        return target;
    }
    target.scp = !selectedFilter.contains(QLatin1String("*.csv"));
    if (QFileInfo(chosenName).suffix().isEmpty())
        target.fileName += QLatin1String(target.scp ? ".scp" : ".csv");
    return target;
}

QString saveFailureDetail(SaveOutcome outcome)
{
    if (outcome != SaveOutcome::FailedNotRestored)
        return QString();
    return QCoreApplication::translate("ParameterEditor", "The old file could not be restored either.");
}

std::unique_ptr<InPlaceFile> fileOnDisk(const QString &fileName)
{
    return std::make_unique<DiskFile>(fileName);
}

SaveOutcome writeInPlace(InPlaceFile &file, const QByteArray &content)
{
    const bool existed = file.exists();
    if (!file.open())
        return SaveOutcome::Failed;
    QByteArray old;
    if (!file.read(MaxFileSize + 1, &old) || old.size() > MaxFileSize) {
        file.close();
        if (!existed)
            file.remove();
        return SaveOutcome::Failed;
    }
    if (file.replaceWith(content) && file.close())
        return SaveOutcome::Saved;
    // What is on disk now is neither the old content nor surely the new one.
    file.close();
    if (!existed)
        return file.remove() ? SaveOutcome::Failed : SaveOutcome::FailedNotRestored;
    const bool restored = file.open() && file.replaceWith(old) && file.close();
    file.close();
    return restored ? SaveOutcome::Failed : SaveOutcome::FailedNotRestored;
}

Refusal readFile(const QString &fileName, QByteArray *content)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {Refusal::Unreadable};
    // Read with a bound: a device or a huge file is refused, not swallowed.
    *content = file.read(MaxFileSize + 1);
    if (content->size() > MaxFileSize)
        return {Refusal::TooLarge};
    if (file.error() != QFileDevice::NoError)
        return {Refusal::Unreadable};
    return {};
}

// The buffered tail is flushed and checked before the rename: a full disk reports itself
// only then, and commit() would rename the short file over the old one regardless.
SaveOutcome writeWholeFile(const QString &fileName, const QByteArray &content)
{
    QSaveFile file(fileName);
    // A folder that takes no new file may still hold a writable old one.
    if (!file.open(QIODevice::WriteOnly))
        return writeInPlace(*fileOnDisk(fileName), content);
    if (file.write(content) != content.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return SaveOutcome::Failed;
    }
    return file.commit() ? SaveOutcome::Saved : SaveOutcome::Failed;
}

QByteArray writeScp(const QList<ScpGroup> &groups)
{
    QByteArray content;
    const auto addLine = [&content](const QString &text) {
        content += text.toLocal8Bit().toBase64();
        content += "\r\n";
    };
    for (const ScpGroup &group : groups) {
        if (group.values.isEmpty())
            continue;
        addLine(group.firstCode);
        for (const QString &value : group.values)
            addLine(value);
    }
    return content;
}

Refusal readScp(const QByteArray &content, const QVector<int> &rowCounts, const QStringList &firstCodes,
                QVector<QStringList> *values)
{
    QList<QByteArray> lines = content.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();

    const int groupCount = rowCounts.size();
    QVector<QStringList> read(groupCount);
    // Counted apart from the values kept: a group longer than its table is refused anyway.
    QVector<int> valueCounts(groupCount, 0);
    QVector<bool> seen(groupCount, false);
    int group = -1;
    for (int index = 0; index < lines.size(); ++index) {
        QByteArray encoded = lines.at(index);
        if (encoded.endsWith('\r'))
            encoded.chop(1);
        const int lineNumber = index + 1;
        const auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
        if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok)
            return {Refusal::DamagedLine, lineNumber};
        const QString text = QString::fromLocal8Bit(decoded.decoded); // ends at a NUL byte
        if (isMarker(text)) {
            const int digit = text.size() > MarkerGroupIndex ? QString(text.at(MarkerGroupIndex)).toInt(nullptr, 16) : 0;
            if (digit >= groupCount || seen.at(digit)
                || (rowCounts.at(digit) > 0 && text.compare(firstCodes.value(digit), Qt::CaseInsensitive) != 0))
                return {Refusal::ForeignGroup, lineNumber};
            group = digit;
            seen[group] = true;
        } else if (group < 0) {
            return {Refusal::ValueBeforeGroup, lineNumber};
        } else if (!GroupTable::isStoredValueText(text)) {
            return {Refusal::NoValue, lineNumber};
        } else if (++valueCounts[group] <= rowCounts.at(group)) {
            read[group].append(text);
        }
    }

    bool any = false;
    for (int g = 0; g < groupCount; ++g) {
        if (valueCounts.at(g) == 0)
            continue;
        any = true;
        if (valueCounts.at(g) != rowCounts.at(g))
            return {Refusal::GroupSizeMismatch, 0, g, valueCounts.at(g), rowCounts.at(g)};
    }
    if (!any)
        return {Refusal::NoParameters};
    *values = read;
    return {};
}

QByteArray writeParameterCsv(const QList<CsvGroup> &groups)
{
    QByteArray content;
    for (int group = 0; group < groups.size(); ++group) {
        content += ',' + csvLine(groups.at(group).header);
        for (const QStringList &row : groups.at(group).rows)
            content += csvLine(row);
        if (group + 1 < groups.size())
            content += "\r\n";
    }
    return content;
}

QByteArray writeBatchCsv(const QStringList &header, const QList<BatchRow> &rows)
{
    QByteArray content = csvLine(header);
    for (const BatchRow &row : rows)
        content += csvLine(QStringList(row.code + (row.checked ? QLatin1String("-1") : QLatin1String("-0"))) + row.cells);
    return content;
}

Refusal readBatchCsv(const QByteArray &content, QList<BatchRow> *rows)
{
    const QList<CsvRecord> records = csvRecords(content);
    QList<BatchRow> read;
    for (const CsvRecord &record : records) {
        // The header and empty lines hold no code.
        if (!isMarker(record.text))
            continue;
        QStringList fields = record.fields;
        fields.removeLast(); // after the last comma: the line end
        BatchRow row;
        row.hasCheckBox = !fields.isEmpty();
        if (row.hasCheckBox)
            splitCodeField(fields.first(), &row.code, &row.checked);
        row.cells = fields.mid(1);
        read.append(row);
    }
    // Any other file would just empty the table.
    if (read.isEmpty() && (records.isEmpty() || records.first().fields.size() < BatchColumnCount))
        return {Refusal::NoRows};
    *rows = read;
    return {};
}

} // namespace ParameterFiles
