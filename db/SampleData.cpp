/*
 * Turns the sample CSV text into typed rows per table and reads the files from the Qt resources.
 * load walks the schema's tables in order, opens each table's file in the chosen set's folder,
 * skips tables without one and passes the text to parse. parse maps the header's fields to column
 * definitions, dropping the optional fiscal-year column unless asked, types each later field
 * through typedValue and expands every TRC line into one row per data set. Every error throws
 * RuntimeError naming the file and the line.
 */
#include "SampleData.h"

#include "DatabaseSchema.h"
#include "platform/base/Currency.h"
#include "platform/base/RuntimeError.h"

#include <QFile>

namespace wexo::schema {

namespace {

const QString kSource = QStringLiteral("SampleData");

[[noreturn]] void fail(const QString& table, int lineNumber, const QString& what)
{
    throw RuntimeError(
        -1, QStringLiteral("%1.csv line %2: %3").arg(table).arg(lineNumber).arg(what), kSource);
}

// One CSV line split into fields; a quoted field keeps its text exactly and
// is never taken for the null marker.
struct Field
{
    QString text;
    bool quoted = false;
};

QList<Field> splitLine(const QString& line)
{
    // Starts with one empty field, so an empty line gives one field and a trailing comma adds an
    // empty last one. Blanks are kept; quotes may open anywhere, so a"b"c gives the one quoted
    // field abc, and an unclosed quote runs to the end of the line.
    QList<Field> fields(1);
    bool inQuotes = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (inQuotes) {
            // A doubled quote inside quotes stands for one quote character, so "x,""y""" gives
            // x,"y".
            if (c == u'"' && i + 1 < line.size() && line.at(i + 1) == u'"') {
                fields.last().text += c;
                ++i;
            } else if (c == u'"') {
                inQuotes = false;
            } else {
                fields.last().text += c;
            }
        } else if (c == u'"') {
            inQuotes = true;
            // Marks the field so that a quoted "\N" stays text; an empty quoted field gives the
            // same empty text as an unquoted one.
            fields.last().quoted = true;
        } else if (c == u',') {
            fields.append(Field{});
        } else {
            fields.last().text += c;
        }
    }
    return fields;
}

QVariant typedValue(const Field& field, ColumnType type, const QString& table, int lineNumber)
{
    // Checked before the type, so an unquoted \N is a null for every column type.
    if (!field.quoted && field.text == QLatin1String("\\N"))
        return QVariant();
    switch (type) {
    case ColumnType::Text:
        // A field with no characters holds a null QString; it is turned into empty text so that
        // text values are never null unless written \N.
        return QVariant(field.text.isNull() ? QStringLiteral("") : field.text);
    case ColumnType::Integer: {
        bool ok = false;
        // Blanks around the number are ignored; an empty field fails, since toLongLong then
        // reports no number.
        const qlonglong number = field.text.trimmed().toLongLong(&ok);
        if (!ok)
            fail(table, lineNumber, QStringLiteral("\"%1\" is not a whole number").arg(field.text));
        return QVariant(number);
    }
    case ColumnType::Amount: {
        if (!Currency::tryParse(field.text))
            fail(table, lineNumber, QStringLiteral("\"%1\" is not an amount").arg(field.text));
        // The trimmed decimal text is kept rather than a number, so the value reaches the database
        // without rounding.
        return QVariant(field.text.trimmed());
    }
    }
    return {};
}

// The column codes of the data sets of a period; empty for no period.
QStringList columnsOfPeriod(const QString& period)
{
    if (period == QLatin1String("BS1") || period == QLatin1String("BD1"))
        return {QStringLiteral("BB"), QStringLiteral("BE")};
    if (period == QLatin1String("BD2"))
        return {QStringLiteral("BB"), QStringLiteral("BE"), QStringLiteral("BA")};
    if (period == QLatin1String("A"))
        return {QStringLiteral("BB"), QStringLiteral("BA")};
    if (period == QLatin1String("I1") || period == QLatin1String("I2") ||
        period == QLatin1String("I3"))
        return {QStringLiteral("IO"), QStringLiteral("IB"), QStringLiteral("IA"),
                QStringLiteral("IP")};
    return {};
}

// A catalogue line stands for a check in several data sets: LEATYPE and
// PERIOD may list codes separated by blanks, and COLCODE lists the column
// codes it runs in, each in the periods that have it, or is "*" for every
// column code of each period. One row per LEA type, period and column code,
// in that order.
QList<QVariantList> expandCatalogueRow(const SampleTable& table, const QVariantList& row,
                                       int lineNumber)
{
    // Positions in the kept columns, which match the row's positions because parse appends values
    // only for kept columns, in header order. indexOf compares case-sensitively; if any of the
    // three is missing, the row passes unchanged.
    const qsizetype leaType = table.columns.indexOf(QStringLiteral("LEATYPE"));
    const qsizetype period = table.columns.indexOf(QStringLiteral("PERIOD"));
    const qsizetype colCode = table.columns.indexOf(QStringLiteral("COLCODE"));
    if (leaType < 0 || period < 0 || colCode < 0)
        return {row};
    const auto codes = [](const QVariant& field) {
        return field.toString().split(u' ', Qt::SkipEmptyParts);
    };
    const bool everyColumn = row[colCode].toString().trimmed() == QLatin1String("*");
    // Column codes listed but not yet matched; each match removes its code, and any code that no
    // period of the line has is reported afterwards.
    QStringList unused = everyColumn ? QStringList() : codes(row[colCode]);
    QList<QVariantList> rows;
    for (const QString& type : codes(row[leaType])) {
        for (const QString& p : codes(row[period])) {
            const QStringList ofPeriod = columnsOfPeriod(p);
            if (ofPeriod.isEmpty())
                fail(table.table, lineNumber, QStringLiteral("no period %1").arg(p));
            // Rows follow the order of columnsOfPeriod, not COLCODE's: PERIOD "A I1" with COLCODE
            // "BA IA" gives BA for A and then IA for I1, per LEA type; with "*", BD2 gives BB, BE
            // and BA.
            for (const QString& c : ofPeriod) {
                if (!everyColumn && !codes(row[colCode]).contains(c))
                    continue;
                unused.removeAll(c);
                QVariantList expanded = row;
                expanded[leaType] = type;
                expanded[period] = p;
                expanded[colCode] = c;
                rows.append(expanded);
            }
        }
    }
    // An empty LEATYPE or PERIOD yields no rows; it still fails here when COLCODE lists codes,
    // since none was used.
    if (!unused.isEmpty())
        fail(table.table, lineNumber,
             QStringLiteral("%1 is no column code of the periods").arg(unused.join(u' ')));
    return rows;
}

} // namespace

SampleTable SampleData::parse(const TableDefinition& table, const QString& csvText,
                              bool withOptionalFiscalYear)
{
    SampleTable result{table.name, {}, {}};
    QList<const ColumnDefinition*> columns; // one per field; null for a dropped one
    bool haveHeader = false;
    int lineNumber = 0;
    for (const QString& rawLine : csvText.split(u'\n')) {
        ++lineNumber;
        // Lines are split on \n alone, so a trailing \r from CRLF text is removed here.
        const QString line = rawLine.endsWith(u'\r') ? rawLine.chopped(1) : rawLine;
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QList<Field> fields = splitLine(line);
        if (!haveHeader) {
            for (const Field& f : fields) {
                // Header names are trimmed and matched without regard to case, and the schema's
                // spelling is what result.columns records.
                const ColumnDefinition* column = table.column(f.text.trimmed());
                if (!column)
                    fail(table.name, lineNumber, QStringLiteral("no column %1").arg(f.text));
                const bool kept = !column->optional || withOptionalFiscalYear;
                columns.append(kept ? column : nullptr);
                if (kept)
                    result.columns.append(column->name);
            }
            haveHeader = true;
            continue;
        }
        // The count includes dropped fields, since the header set one entry of columns, null or
        // not, per field.
        if (fields.size() != columns.size()) {
            fail(table.name, lineNumber,
                 QStringLiteral("%1 fields for %2 columns").arg(fields.size()).arg(columns.size()));
        }
        QVariantList row;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (columns[i])
                row.append(typedValue(fields[i], columns[i]->type, table.name, lineNumber));
        }
        // Only the check catalogue is expanded; every other table takes the row as written.
        if (table.name == QLatin1String("TRC"))
            result.rows.append(expandCatalogueRow(result, row, lineNumber));
        else
            result.rows.append(row);
    }
    return result;
}

QList<SampleTable> SampleData::load(bool withOptionalFiscalYear, Set set)
{
    const QString folder = set == Set::Forms ? QStringLiteral(":/wexo/db/sample/forms/")
                                             : QStringLiteral(":/wexo/db/sample/");
    QList<SampleTable> result;
    for (const TableDefinition& table : DatabaseSchema::tables()) {
        QFile file(folder + table.name + QStringLiteral(".csv"));
        // A table without a file in the folder is skipped silently; a file that opens is read as
        // UTF-8.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        result.append(parse(table, QString::fromUtf8(file.readAll()), withOptionalFiscalYear));
    }
    return result;
}

} // namespace wexo::schema
