/*
 * Turns a line-based text table into an XML catalogue held in memory, in one pass from top to
 * bottom. A TableReader hands out entry and directive lines and keeps list definitions to itself,
 * a TableHead collects the head directives, and a DocumentWriter gathers the indented output. Two
 * generator functions drive them and differ in their columns and elements. Errors are not thrown:
 * the reader keeps the first message, the loops stop, and finish() returns it with an empty
 * document. As there is one pass, lists and labels must stand above the entries that use them.
 */
#include "cataloguegenerator.h"

#include <QFile>
#include <QHash>
#include <QStringList>

namespace {

// Each parameter gets this many function_value elements, and %labels must supply exactly as many
// texts or the entries are refused.
constexpr int FlagCount = 11;
constexpr int IndentWidth = 2;
// Lists may name other lists; deeper nesting than this is taken for a loop.
constexpr int DeepestListNesting = 8;

const char ByteOrderMark[] = "\xEF\xBB\xBF";
const QString LineEnd = QStringLiteral("\r\n");
// The separators have no escape, so a field text cannot hold "|" and a list item cannot hold ";".
const QChar FieldSeparator(QLatin1Char('|'));
const QChar ItemSeparator(QLatin1Char(';'));
const QChar ListMark(QLatin1Char('@'));
const QChar CommentedMark(QLatin1Char('!'));
const QChar DirectiveMark(QLatin1Char('%'));
const QChar CommentMark(QLatin1Char('#'));
const QChar ValueCodeSeparator(QLatin1Char('='));
const QString ReadOnlyFlagStar = QStringLiteral("*");

namespace ParameterField {
// The order is the column order of an entry line, so inserting a name shifts the later columns of
// the tables. Flags also serves as the least field count, 2, because only code and name are
// required.
enum { Code, Name, Flags, Value, Unit, Min, Max, Description, Choices, Options, CountWithOptions };
}
namespace DiDoField {
enum { Sequence, Symbol, Function, Effective, Values, Count };
}

// Works in one pass over the input, so the ampersand of an inserted entity is not escaped a second
// time. The single quote stays as it is, because the attributes written here use double quotes.
QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

QString element(const QString &name, const QString &text)
{
    // The two-argument arg() replaces both markers at once. Chained calls would also replace a
    // "%1" or "%2" that happens to stand in the inserted text.
    return QStringLiteral("<%1>%2</%1>").arg(name, escaped(text));
}

// The parts of a table shared by both kinds: directives, lists and entry lines.
class TableReader
{
public:
    explicit TableReader(const QString &table) : lines(table.split(QLatin1Char('\n'))) {}

    // Next entry or directive line, CR removed; false at the end of the table.
    bool next()
    {
        // Empty lines, comments and list definitions are used up here. They still advance
        // lineIndex, so an error message counts lines as an editor shows them.
        while (++lineIndex < lines.size()) {
            current = lines.at(lineIndex);
            if (current.endsWith(QLatin1Char('\r')))
                current.chop(1);
            if (current.isEmpty() || current.startsWith(CommentMark))
                continue;
            if (current.startsWith(ListMark)) {
                defineList();
                continue;
            }
            return true;
        }
        return false;
    }

    // The reference is to the reader's own buffer, whose content changes with the following
    // next().
    const QString &line() const { return current; }
    bool isDirective() const { return current.startsWith(DirectiveMark); }
    QString directiveName() const { return current.mid(1).section(QLatin1Char(' '), 0, 0); }
    // Keeps inner spaces: "%group Motor data" has the name "group" and the text "Motor data".
    // Without a space the text is empty.
    QString directiveText() const { return current.mid(1).section(QLatin1Char(' '), 1); }

    void fail(const QString &message)
    {
        // The first message wins, because later ones may only be consequences of it. The message
        // goes in last, so a percent sign in it is not taken for a marker.
        if (error.isEmpty())
            error = QStringLiteral("line %1: %2").arg(lineIndex + 1).arg(message);
    }
    bool failed() const { return !error.isEmpty(); }
    QString error;

    struct Item {
        QString text;
        bool commented;
    };

    // Items of a ";"-separated field; "@NAME" stands for a list, "!" marks a commented item.
    QList<Item> items(const QString &field)
    {
        QList<Item> out;
        // Splitting an empty string would give one empty item. Returning none lets
        // writeParameter() leave out the whole choices element.
        if (!field.isEmpty())
            expand(field, false, 0, out);
        return out;
    }

private:
    void defineList()
    {
        const int equals = current.indexOf(ValueCodeSeparator);
        // The mark is at position 0, so a name of at least one character puts "=" at position 2 or
        // later; -1 means there is no "=" at all.
        if (equals < 2) {
            fail(QStringLiteral("a list needs a name and \"=\""));
            return;
        }
        // The text is stored unexpanded and names inside it are looked up on use. A list may
        // therefore name one defined further down, provided both precede the entry. Defining a
        // name again replaces it for later entries.
        lists.insert(current.mid(1, equals - 1), current.mid(equals + 1));
    }

    void expand(const QString &field, bool commented, int depth, QList<Item> &out)
    {
        if (depth > DeepestListNesting) {
            fail(QStringLiteral("lists name each other in a loop"));
            return;
        }
        for (QString item : field.split(ItemSeparator)) {
            // Each item starts from the state of the list reference around it, so "!@NAME" marks
            // the whole list, while a "!" inside a list affects only its own item.
            bool itemCommented = commented;
            if (item.startsWith(CommentedMark)) {
                itemCommented = true;
                item.remove(0, 1);
            }
            if (item.startsWith(ListMark)) {
                const QString name = item.mid(1);
                if (!lists.contains(name)) {
                    fail(QStringLiteral("no list named %1").arg(name));
                    return;
                }
                // Items are appended in place, keeping their order: with "@AB=x;y", the field
                // "a;!@AB;b" gives a, x, y, b, of which x and y are commented.
                expand(lists.value(name), itemCommented, depth + 1, out);
            } else {
                out.append({item, itemCommented});
            }
        }
    }

    QStringList lines;
    int lineIndex = -1;
    QString current;
    QHash<QString, QString> lists;
};

class DocumentWriter
{
public:
    // Writes the text as it comes, so callers must escape table text beforehand.
    void line(int depth, const QString &text) { out += QString(depth * IndentWidth, QLatin1Char(' ')) + text + LineEnd; }
    QString out;
};

// Head directives that every table carries before its first group.
struct TableHead
{
    QString declaration;
    bool byteOrderMark = false;
    QStringList labels;

    // Returns false for a directive it does not know and leaves that line to the caller. A
    // repeated directive overwrites the earlier value, and new labels apply from the next entry
    // on.
    bool take(TableReader &reader)
    {
        const QString name = reader.directiveName();
        if (name == QLatin1String("declaration"))
            declaration = reader.directiveText();
        else if (name == QLatin1String("bom"))
            byteOrderMark = reader.directiveText() == QLatin1String("yes");
        else if (name == QLatin1String("labels"))
            labels = reader.directiveText().split(ItemSeparator);
        else
            return false;
        return true;
    }

    GeneratedCatalogue finish(const TableReader &reader, const DocumentWriter &writer) const
    {
        // Whatever was written before the failure is dropped, so a caller gets either a complete
        // document or an error.
        if (reader.failed())
            return {QByteArray(), reader.error};
        QByteArray document = byteOrderMark ? QByteArray(ByteOrderMark) : QByteArray();
        // The mark is already UTF-8 bytes and is placed outside the text that toUtf8() encodes.
        // The declaration is markup and goes in unescaped.
        document += (declaration + LineEnd + writer.out).toUtf8();
        return {document, QString()};
    }
};

// The eleven flag codes of a flags field: "*" puts "*" at position 0, a digit d puts "d"
// at position d.
QStringList flagCodes(const QString &field, TableReader &reader)
{
    QStringList codes;
    for (int i = 0; i < FlagCount; ++i)
        codes.append(QString());
    // For example, "*13" fills positions 0, 1 and 3 and leaves the others empty. "0" and "*" share
    // position 0, where the later one stays.
    for (const QChar c : field) {
        if (c == ReadOnlyFlagStar.at(0)) {
            codes[0] = ReadOnlyFlagStar;
        } else if (c.isDigit() && c.digitValue() < FlagCount) {
            codes[c.digitValue()] = QString(c);
        } else {
            reader.fail(QStringLiteral("unknown flag %1").arg(c));
        }
    }
    return codes;
}

// The code of a choice is its position, and commented choices count too: "Off;!Spare;On" gives Off
// 0, Spare 1 inside a comment, and On 2. Removing a choice from a table would renumber those after
// it, whereas marking it with "!" does not.
void writeChoices(DocumentWriter &writer, const QList<TableReader::Item> &choices)
{
    constexpr int Depth = 4;
    writer.line(Depth - 1, QStringLiteral("<detailed_description>"));
    bool inComment = false;
    for (int i = 0; i < choices.size(); ++i) {
        // A comment is opened or closed only where the state changes, so neighbouring commented
        // choices share one.
        if (choices.at(i).commented != inComment) {
            writer.line(Depth, inComment ? QStringLiteral("-->") : QStringLiteral("<!--"));
            inComment = !inComment;
        }
        writer.line(Depth, QStringLiteral("<detailed_description_value code=\"%1\">%2</detailed_description_value>")
                               .arg(i)
                               .arg(escaped(choices.at(i).text)));
    }
    // The last choice may be a commented one; without this the closing tag below would fall inside
    // the comment.
    if (inComment)
        writer.line(Depth, QStringLiteral("-->"));
    writer.line(Depth - 1, QStringLiteral("</detailed_description>"));
}

void writeParameter(DocumentWriter &writer, const QStringList &fields, const TableHead &head, TableReader &reader)
{
    using namespace ParameterField;
    const QStringList options = fields.at(Options).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // An unknown option is recorded but writing goes on; the caller's loop then ends and finish()
    // discards the output.
    for (const QString &option : options) {
        if (option != QLatin1String("commented") && option != QLatin1String("details-first")
            && option != QLatin1String("two-descriptions"))
            reader.fail(QStringLiteral("unknown option %1").arg(option));
    }
    const QStringList codes = flagCodes(fields.at(Flags), reader);
    const QList<TableReader::Item> choices = reader.items(fields.at(Choices));

    writer.line(2, QStringLiteral("<parameter name=\"%1\" default=\"\">").arg(escaped(fields.at(Name))));
    writer.line(3, element(QStringLiteral("code"), fields.at(Code)));
    writer.line(3, QStringLiteral("<function>"));
    // All positions are written, with an empty text for a flag that is not set, so the label of a
    // flag is found by its code.
    for (int i = 0; i < FlagCount; ++i) {
        writer.line(4, QStringLiteral("<function_value code=\"%1\">%2</function_value>")
                           .arg(escaped(codes.at(i)), escaped(head.labels.value(i))));
    }
    writer.line(3, QStringLiteral("</function>"));
    writer.line(3, element(QStringLiteral("value"), fields.at(Value)));
    writer.line(3, element(QStringLiteral("unit"), fields.at(Unit)));
    writer.line(3, element(QStringLiteral("min"), fields.at(Min)));
    writer.line(3, element(QStringLiteral("max"), fields.at(Max)));
    const bool detailsFirst = options.contains(QLatin1String("details-first"));
    // The choices are written at one of two places, before or after the description, depending on
    // the option; a parameter without choices gets neither.
    if (detailsFirst && !choices.isEmpty())
        writeChoices(writer, choices);
    writer.line(3, element(QStringLiteral("parameter_description"), fields.at(Description)));
    if (options.contains(QLatin1String("two-descriptions")))
        writer.line(3, element(QStringLiteral("parameter_description"), QString()));
    if (!detailsFirst && !choices.isEmpty())
        writeChoices(writer, choices);
    writer.line(2, QStringLiteral("</parameter>"));
}

} // namespace

GeneratedCatalogue generateParameterCatalogue(const QString &table)
{
    TableReader reader(table);
    TableHead head;
    DocumentWriter writer;
    writer.line(0, QStringLiteral("<parameters>"));
    bool inGroup = false;
    bool inComment = false;
    // Safe to call with no comment open, when it writes nothing; it is used before a new group, at
    // an uncommented entry and at the end.
    auto closeComment = [&] {
        if (inComment)
            writer.line(2, QStringLiteral("-->"));
        inComment = false;
    };

    while (!reader.failed() && reader.next()) {
        if (reader.isDirective()) {
            if (head.take(reader))
                continue;
            if (reader.directiveName() != QLatin1String("group")) {
                reader.fail(QStringLiteral("unknown directive"));
                break;
            }
            // The comment must end before the group does, or the closing group tag would be
            // swallowed by it.
            closeComment();
            if (inGroup)
                writer.line(1, QStringLiteral("</group>"));
            writer.line(1, QStringLiteral("<group name=\"%1\">").arg(escaped(reader.directiveText())));
            inGroup = true;
            continue;
        }
        // Fields left out at the end of a line are empty.
        QStringList fields = reader.line().split(FieldSeparator);
        // An entry of only "code|name" passes and is padded to ten fields below, so that
        // writeParameter() can use at() on every column.
        if (fields.size() < ParameterField::Flags || fields.size() > ParameterField::CountWithOptions) {
            reader.fail(QStringLiteral("%1 fields, 2 to 10 expected").arg(fields.size()));
            break;
        }
        while (fields.size() < ParameterField::CountWithOptions)
            fields.append(QString());
        if (!inGroup || head.labels.size() != FlagCount) {
            reader.fail(QStringLiteral("an entry before %group or %labels"));
            break;
        }
        const bool commented = fields.at(ParameterField::Options).contains(QLatin1String("commented"));
        // Consecutive commented entries share one comment, which stays open across loop rounds
        // until an uncommented entry, a group or the end.
        if (commented != inComment) {
            if (inComment) {
                closeComment();
            } else {
                writer.line(2, QStringLiteral("<!--"));
                inComment = true;
            }
        }
        // Taken after the comment is opened, so that its own "--" is not part of the text checked
        // below.
        const int start = writer.out.size();
        writeParameter(writer, fields, head, reader);
        // XML forbids "--" within a comment. This also catches a choice marked "!" inside a
        // commented entry, since writeChoices() would open a nested comment there.
        if (commented && writer.out.mid(start).contains(QLatin1String("--")))
            reader.fail(QStringLiteral("\"--\" cannot stand inside an XML comment"));
    }
    closeComment();
    if (inGroup)
        writer.line(1, QStringLiteral("</group>"));
    writer.line(0, QStringLiteral("</parameters>"));
    return head.finish(reader, writer);
}

GeneratedCatalogue generateDiDoCatalogue(const QString &table)
{
    TableReader reader(table);
    TableHead head;
    DocumentWriter writer;
    writer.line(0, QStringLiteral("<DIInformation>"));
    bool inGroup = false;

    while (!reader.failed() && reader.next()) {
        if (reader.isDirective()) {
            if (head.take(reader))
                continue;
            if (reader.directiveName() != QLatin1String("group")) {
                reader.fail(QStringLiteral("unknown directive"));
                break;
            }
            if (inGroup)
                writer.line(1, QStringLiteral("</group>"));
            writer.line(1, QStringLiteral("<group name=\"%1\">").arg(escaped(reader.directiveText())));
            inGroup = true;
            continue;
        }
        const QStringList fields = reader.line().split(FieldSeparator);
        // Nothing is padded here: exactly five fields are required, so an empty column still needs
        // its separator.
        if (fields.size() != DiDoField::Count || !inGroup) {
            reader.fail(QStringLiteral("5 fields after a %group expected"));
            break;
        }
        writer.line(2, QStringLiteral("<parameter>"));
        writer.line(3, element(QStringLiteral("sequence"), fields.at(DiDoField::Sequence)));
        writer.line(3, element(QStringLiteral("symbol"), fields.at(DiDoField::Symbol)));
        writer.line(3, element(QStringLiteral("function"), fields.at(DiDoField::Function)));
        writer.line(3, element(QStringLiteral("effective"), fields.at(DiDoField::Effective)));
        writer.line(3, QStringLiteral("<description>"));
        for (const TableReader::Item &item : reader.items(fields.at(DiDoField::Values))) {
            // The first "=" divides the item: "1=A=B" has the code "1" and the text "A=B". Codes
            // come from the table here, not from the position as for parameter choices.
            const int equals = item.text.indexOf(ValueCodeSeparator);
            if (equals < 0) {
                reader.fail(QStringLiteral("a value needs \"code=\" before its text"));
                // Leaves only the loop over the values; the outer loop then stops at its failed()
                // test.
                break;
            }
            writer.line(4, QStringLiteral("<value code=\"%1\">%2</value>")
                               .arg(escaped(item.text.left(equals)), escaped(item.text.mid(equals + 1))));
        }
        writer.line(3, QStringLiteral("</description>"));
        writer.line(2, QStringLiteral("</parameter>"));
    }
    if (inGroup)
        writer.line(1, QStringLiteral("</group>"));
    writer.line(0, QStringLiteral("</DIInformation>"));
    return head.finish(reader, writer);
}

const QList<CatalogueSource> &catalogueSources()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The kind selects the generator and must match the columns of the table.
    static const QList<CatalogueSource> sources = {
        {QStringLiteral("parameters_en_US.table"), QStringLiteral("parameters_en_US.xml"), CatalogueKind::Parameters},
        {QStringLiteral("parameters_zh_CN.table"), QStringLiteral("parameters_zh_CN.xml"), CatalogueKind::Parameters},
        {QStringLiteral("DIDO_en_US.table"), QStringLiteral("DIDO_en_US.xml"), CatalogueKind::DiDo},
        {QStringLiteral("DIDO_zh_CN.table"), QStringLiteral("DIDO_zh_CN.xml"), CatalogueKind::DiDo},
    };
    return sources;
}

GeneratedCatalogue generateCatalogueFile(const QString &tableDir, const CatalogueSource &source)
{
    QFile file(tableDir + QLatin1Char('/') + source.table);
    if (!file.open(QIODevice::ReadOnly))
        return {QByteArray(), QStringLiteral("%1: cannot be read").arg(file.fileName())};
    // The file is opened without text mode, so carriage returns may arrive here; the reader
    // removes them line by line.
    const QString table = QString::fromUtf8(file.readAll());
    GeneratedCatalogue generated = source.kind == CatalogueKind::Parameters ? generateParameterCatalogue(table)
                                                                            : generateDiDoCatalogue(table);
    if (!generated.error.isEmpty())
        generated.error = source.table + QStringLiteral(", ") + generated.error;
    return generated;
}
