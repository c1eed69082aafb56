// Parameter files: the group tables' values as a ".scp" file (one Base64 line a text),
// the group tables exported as CSV, and the batch table saved and loaded as CSV.
// A file is read whole and checked before any cell changes, so a damaged or foreign
// file leaves the tables as they were.
#include "parametereditor.h"

#include "grouptable.h"
#include "notice.h"
#include "filedialogs.h"
#include "parametertable.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTableWidget>

namespace {

constexpr char ScpSaveFilter[] = "Parameter File(*.scp);;CSV File(*.csv)";
constexpr char ScpOpenFilter[] = "Parameter File(*.scp)";
constexpr char BatchSaveFilter[] = "CSV File(*.csv)";
constexpr char BatchOpenFilter[] = "Parameter File(*.csv)";
constexpr char ScpSuffix[] = "scp";
constexpr char CsvSuffix[] = "csv";
// A whole catalogue takes a few tens of kilobytes; anything far larger is no parameter file.
constexpr qint64 MaxParameterFileSize = 4 * 1024 * 1024;
// The group digit of a ".scp" marker line ("Pn-000").
constexpr int MarkerGroupIndex = 3;

using GroupTable::cellText;
using GroupTable::headerText;
using GroupTable::rowCode;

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

// Written to a temporary file and renamed, so a failed save leaves the old file whole.
// The buffered tail is flushed and checked first: a full disk reports itself only then,
// and commit() would rename the short file over the old one regardless.
bool writeWholeFile(const QString &fileName, const QByteArray &content)
{
    QSaveFile file(fileName);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(content) != content.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

bool ParameterEditor::readParameterFile(const QString &fileName, QByteArray *content, QString *problem) const
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Read with a bound: a device or a huge file is refused, not swallowed.
    *content = file.read(MaxParameterFileSize + 1);
    if (content->size() > MaxParameterFileSize) {
        *problem = tr("The file is too large to be a parameter file.");
        return false;
    }
    return file.error() == QFileDevice::NoError;
}

// --- the group tables ------------------------------------------------------------------

void ParameterEditor::saveParameters()
{
    QString selectedFilter;
    QString fileName = FileDialogs::getSaveFileName(this, tr("Save scp file"), QString(), QLatin1String(ScpSaveFilter),
                                                    &selectedFilter);
    if (fileName.isEmpty())
        return;
    // The ending names the format; a name with another or no ending gets the format of
    // the chosen filter instead of an empty file.
    bool scp = fileName.endsWith(QLatin1Char('.') + QLatin1String(ScpSuffix), Qt::CaseInsensitive);
    if (!scp && !fileName.endsWith(QLatin1Char('.') + QLatin1String(CsvSuffix), Qt::CaseInsensitive)) {
        scp = !selectedFilter.contains(QLatin1String("*.csv"));
        if (QFileInfo(fileName).suffix().isEmpty())
            fileName += QLatin1Char('.') + QLatin1String(scp ? ScpSuffix : CsvSuffix);
    }
    if (!writeWholeFile(fileName, scp ? scpFileContent() : parameterCsvContent()))
        showNotice(tr("Save file failed!"));
}

QByteArray ParameterEditor::scpFileContent() const
{
    QByteArray content;
    const auto addLine = [&content](const QString &text) {
        content += text.toLocal8Bit().toBase64();
        content += "\r\n";
    };
    for (const ParameterTable *table : groupTables) {
        // A group whose table is still empty has no first code to mark it: it is left out.
        if (table->rowCount() == 0)
            continue;
        addLine(rowCode(table, 0));
        for (int row = 0; row < table->rowCount(); ++row)
            addLine(cellText(table, row, GroupTable::Value));
    }
    return content;
}

QByteArray ParameterEditor::parameterCsvContent() const
{
    QByteArray content;
    for (int group = 0; group < groupTables.size(); ++group) {
        const ParameterTable *table = groupTables.at(group);
        content += ',';
        for (int column = 0; column < GroupTable::ColumnCount; ++column)
            content += csvField(headerText(table, column)) + ',';
        content += '\n';
        for (int row = 0; row < table->rowCount(); ++row) {
            content += csvField(rowCode(table, row)) + ',';
            for (int column = 0; column < GroupTable::ColumnCount; ++column)
                content += csvField(cellText(table, row, column)) + ',';
            content += '\n';
        }
        if (group + 1 < groupTables.size())
            content += "\r\n";
    }
    return content;
}

void ParameterEditor::openExistParameter()
{
    const QString fileName = FileDialogs::getOpenFileName(this, tr("open scp file"), QString(), QLatin1String(ScpOpenFilter));
    if (fileName.isEmpty())
        return;
    QByteArray content;
    QString problem;
    if (!readParameterFile(fileName, &content, &problem) || !loadScpFile(content, &problem)) {
        if (problem.isEmpty())
            showNotice(tr("Open file failed!"));
        else
            showNotice(tr("Open file failed!"), problem + QLatin1Char('\n') + tr("Nothing was loaded."));
    }
}

// Values belong to rows by position within their group, so a file is taken only when
// every group it holds has exactly the rows of the table: a file saved with another
// catalogue would otherwise put values on other parameters.
bool ParameterEditor::loadScpFile(const QByteArray &content, QString *problem)
{
    QList<QByteArray> lines = content.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();

    QVector<QStringList> values(groupTables.size());
    // Counted apart from the values kept: a group longer than its table is refused anyway.
    QVector<int> valueCounts(groupTables.size(), 0);
    QVector<bool> seen(groupTables.size(), false);
    int group = -1;
    for (int index = 0; index < lines.size(); ++index) {
        QByteArray encoded = lines.at(index);
        if (encoded.endsWith('\r'))
            encoded.chop(1);
        const int lineNumber = index + 1;
        const auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
        if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok) {
            *problem = tr("Line %1 is damaged.").arg(lineNumber);
            return false;
        }
        const QString text = QString::fromLocal8Bit(decoded.decoded); // ends at a NUL byte
        if (isMarker(text)) {
            const int digit = text.size() > MarkerGroupIndex ? QString(text.at(MarkerGroupIndex)).toInt(nullptr, 16) : 0;
            if (digit >= groupTables.size() || seen.at(digit)
                || (groupTables.at(digit)->rowCount() > 0
                    && text.compare(rowCode(groupTables.at(digit), 0), Qt::CaseInsensitive) != 0)) {
                *problem = tr("Line %1 does not start a parameter group of this program.").arg(lineNumber);
                return false;
            }
            group = digit;
            seen[group] = true;
        } else if (group < 0) {
            *problem = tr("Line %1 holds a value before the first group.").arg(lineNumber);
            return false;
        } else if (!GroupTable::isStoredValueText(text)) {
            *problem = tr("Line %1 holds no parameter value.").arg(lineNumber);
            return false;
        } else if (++valueCounts[group] <= groupTables.at(group)->rowCount()) {
            values[group].append(text);
        }
    }

    bool any = false;
    for (int g = 0; g < groupTables.size(); ++g) {
        if (valueCounts.at(g) == 0)
            continue;
        any = true;
        if (valueCounts.at(g) != groupTables.at(g)->rowCount()) {
            *problem = tr("Group Pn-%1XX holds %2 values, but the table has %3 parameters: the file was saved with "
                          "another parameter catalogue.")
                           .arg(QString::number(g, 16).toUpper())
                           .arg(valueCounts.at(g))
                           .arg(groupTables.at(g)->rowCount());
            return false;
        }
    }
    if (!any) {
        *problem = tr("The file holds no parameters.");
        return false;
    }

    for (int g = 0; g < groupTables.size(); ++g) {
        ParameterTable *table = groupTables.at(g);
        for (int row = 0; row < values.at(g).size(); ++row) {
            if (QTableWidgetItem *item = table->item(row, GroupTable::Value)) {
                item->setText(values.at(g).at(row));
            } else {
                auto *created = new QTableWidgetItem(values.at(g).at(row));
                created->setTextAlignment(Qt::AlignCenter);
                table->setItem(row, GroupTable::Value, created);
            }
        }
    }
    return true;
}

// --- the batch table -------------------------------------------------------------------

void ParameterEditor::saveCsvSlot()
{
    const QString fileName = FileDialogs::getSaveFileName(this, tr("Save csv file"), QString(), QLatin1String(BatchSaveFilter));
    if (fileName.isEmpty())
        return;
    if (!writeWholeFile(fileName, batchCsvContent())) {
        showNotice(tr("Save file failed!"));
        return;
    }
    showNotice(tr("Save file completed"));
    bringBatchWindowToFront();
}

QByteArray ParameterEditor::batchCsvContent() const
{
    QByteArray content;
    for (int column = 0; column < BatchColumn::Count; ++column)
        content += csvField(headerText(batchTable, column)) + ',';
    content += '\n';
    for (int row = 0; row < batchTable->rowCount(); ++row) {
        const QTableWidgetItem *code = batchTable->item(row, BatchColumn::Code);
        const bool checked = code && code->checkState() == Qt::Checked;
        content += csvField(cellText(batchTable, row, BatchColumn::Code) + (checked ? QLatin1String("-1") : QLatin1String("-0")))
            + ',';
        for (int column = BatchColumn::Code + 1; column < BatchColumn::Count; ++column)
            content += csvField(cellText(batchTable, row, column)) + ',';
        content += '\n';
    }
    return content;
}

void ParameterEditor::openCsvSlot()
{
    const QString fileName = FileDialogs::getOpenFileName(this, tr("open csv file"), QString(), QLatin1String(BatchOpenFilter));
    if (fileName.isEmpty())
        return;
    QByteArray content;
    QString problem;
    if (!readParameterFile(fileName, &content, &problem) || !loadBatchCsvFile(content, &problem)) {
        if (problem.isEmpty())
            showNotice(tr("Open file failed!"));
        else
            showNotice(tr("Open file failed!"), problem + QLatin1Char('\n') + tr("Nothing was loaded."));
        return;
    }
    bringBatchWindowToFront();
}

bool ParameterEditor::loadBatchCsvFile(const QByteArray &content, QString *problem)
{
    const QList<CsvRecord> records = csvRecords(content);
    QList<QStringList> rows;
    for (const CsvRecord &record : records) {
        // The header and empty lines hold no code.
        if (!isMarker(record.text))
            continue;
        QStringList fields = record.fields;
        fields.removeLast(); // after the last comma: the line end
        rows.append(fields);
    }
    // A file without a single row replaces the table only when it is a batch file
    // (its header names all columns); any other file would just empty the table.
    if (rows.isEmpty() && (records.isEmpty() || records.first().fields.size() < BatchColumn::Count)) {
        *problem = tr("The file holds no parameter rows.");
        return false;
    }

    // Loading changes every cell: the row fill must not take it for a typed code.
    disarmBatchCodeFill();
    batchTable->setRowCount(0);
    for (int row = 0; row < rows.size(); ++row) {
        const QStringList &fields = rows.at(row);
        batchTable->insertRow(row);
        auto *codeItem = new QTableWidgetItem;
        if (!fields.isEmpty()) {
            QString code;
            bool checked = false;
            splitCodeField(fields.first(), &code, &checked);
            codeItem->setText(code);
            codeItem->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
            codeItem->setData(BatchFilledFromRole, code);
        }
        codeItem->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        batchTable->setItem(row, BatchColumn::Code, codeItem);
        for (int column = BatchColumn::Code + 1; column < BatchColumn::Count; ++column)
            batchTable->setItem(row, column, batchCell(column, fields.value(column)));
    }
    return true;
}
