/*
 * Describes the program's tables once, as lists of column definitions, and renders them into the
 * SQL that creates them on SQLite or PostgreSQL. buildTables puts the definitions together from
 * small column builders and shared column groups, and tables() keeps the result in one static list
 * that table(), the statement builders and the planner statistics all read. createStatements is
 * the entry point: it checks the owner prefix, emits each table's CREATE TABLE followed by its
 * indexes, and ends with the PostgreSQL LIKE operators or SQLite's planner statistics, which need
 * the tables and indexes to exist first.
 */
#include "DatabaseSchema.h"

#include "platform/base/RuntimeError.h"
#include "platform/db/Connection.h"

namespace wexo::schema {

namespace {

ColumnDefinition text(const char* name)
{
    return {QString::fromLatin1(name), ColumnType::Text};
}
ColumnDefinition integer(const char* name)
{
    return {QString::fromLatin1(name), ColumnType::Integer};
}
ColumnDefinition amount(const char* name)
{
    return {QString::fromLatin1(name), ColumnType::Amount};
}
// Takes the column by value, so a builder's result can be wrapped in place, as in
// key(text("leaid")); a key column later becomes NOT NULL and part of the PRIMARY KEY in
// createTableStatement.
ColumnDefinition key(ColumnDefinition column)
{
    column.key = true;
    return column;
}
// The fiscal-year column that FORM, FORMDEPENDENCY and TRC may carry; where
// it exists it is part of the row's identity.
ColumnDefinition optionalFiscalYear(const char* name)
{
    // Being optional as well as key, the column is dropped by columnsFor(false) and with it leaves
    // the primary key, so the key shrinks to the remaining key columns when
    // SchemaOptions::formFiscalYear is off.
    ColumnDefinition column = key(integer(name));
    column.optional = true;
    return column;
}

// The four columns that identify a data set; every table that uses them lists them first, so they
// lead its primary key and its trimmed-key index.
QList<ColumnDefinition> dataSetKey()
{
    return {key(text("leaid")), key(integer("fiscalyear")), key(text("period")),
            key(text("ColCode"))};
}

QList<ColumnDefinition> accountSegments()
{
    return {text("fundCODE"), text("resourceCODE"), text("projectyear"),
            text("goalCODE"), text("functionCODE"), text("objectCODE")};
}

// Identifies one check result within a data set; appended after the data-set key, so EXPLANATION
// and TRCLOG get an eight-column primary key.
QList<ColumnDefinition> checkResultKey()
{
    return {key(text("TRCID")), key(text("Parm1")), key(text("Parm2")), key(text("Parm3"))};
}

QList<TableDefinition> buildTables()
{
    // List order is the column order of the CREATE statement, and the order of the key columns is
    // the primary key's: USERGL becomes leaid, fiscalyear, period, ColCode, account, the six
    // account segments, valueDATA, importflag, with the first five as key. VERSION has no key
    // column, so it gets no PRIMARY KEY clause.
    return {
        {"USERGL", dataSetKey() + QList{key(text("account"))} + accountSegments() +
                       QList{amount("valueDATA"), text("importflag")}},
        {"STATEGL", dataSetKey() + QList{key(text("account"))} + accountSegments() +
                        QList{amount("valueDATA")}},
        {"USERELEMENT", dataSetKey() + QList{key(text("elementCODES")), text("valueDATA")}},
        {"STATEELEMENT", dataSetKey() + QList{key(text("elementCODES")), text("valueDATA")}},
        {"EXPLANATION", dataSetKey() + checkResultKey() + QList{text("Explanation")}},
        {"TRCLOG",
         dataSetKey() + checkResultKey() +
             QList{text("Parm1Description"), text("Parm2Description"), text("Parm3Description"),
                   text("ErrorMessage"), text("OriginalSeverity"), text("CurrentSeverity"),
                   text("Value1"), text("Value2"), text("ExpTransUse"), amount("Difference"),
                   amount("Percentage"), integer("Sequence")}},
        {"TRC",
         {key(text("TRCID")), key(text("LEATYPE")), key(text("PERIOD")), key(text("COLCODE")),
          text("PHASE"), integer("SEQUENCE"), optionalFiscalYear("fiscalyear")}},
        {"VALIDATION",
         {key(text("leatype")), key(text("validationtype")), key(text("element1")),
          key(text("element2")), text("name"), text("codegroup"), integer("beginuse"),
          integer("enduse")}},
        {"IMPORTLOG", dataSetKey()},
        {"LEA",
         {key(text("LEAID")), text("Name"), text("CCode"), text("LEAType"), text("DistrictType")}},
        {"COUNTY", {key(text("CCode")), text("CntyName")}},
        {"FORM",
         {key(text("Form")), text("Description"), text("FormType"), text("CountyFile"),
          text("DistrictFile"), text("JPAFile"), text("ReqBudget"), text("ReqActuals"),
          text("ReqInterim"), text("vb_container"), integer("Sheet"),
          optionalFiscalYear("FiscalYear")}},
        {"FORMDEPENDENCY",
         {key(text("Form")), key(text("DependentOnForm")), key(text("Period")),
          key(text("ColCode")), optionalFiscalYear("fiscalyear")}},
        {"VERSION", {text("VersionNumber")}},
    };
}

QString typeName(ColumnType type, SqlDialect dialect)
{
    switch (type) {
    case ColumnType::Text:
        return dialect == SqlDialect::PostgreSQL ? QStringLiteral("text COLLATE \"C\"")
                                                 : QStringLiteral("TEXT");
    case ColumnType::Integer:
        return QStringLiteral("INTEGER");
    case ColumnType::Amount:
        return QStringLiteral("NUMERIC(19,4)");
    }
    // Reached only for a value outside the enum; the column then gets an empty type name.
    return {};
}

// PostgreSQL knows no LIKE between an integer and a text; the data-set
// conditions write "fiscalyear like '20%'" when a year criterion holds a
// wildcard. The operator lives in the owner's schema, which the connection
// puts on the search path.
QStringList fiscalYearLikeOperator(const QString& qualifier)
{
    // The integer operand is cast to text before LIKE, so fiscalyear 2003 against '20%' becomes
    // '2003' LIKE '20%', which is true. ~~ and !~~ are the operator names PostgreSQL resolves LIKE
    // and NOT LIKE to, so a plain LIKE with an integer on the left finds these. An empty qualifier
    // leaves the functions and operators unqualified.
    return {
        QStringLiteral("CREATE OR REPLACE FUNCTION %1integer_like(integer, text) RETURNS boolean "
                       "LANGUAGE sql IMMUTABLE AS 'SELECT $1::text LIKE $2'")
            .arg(qualifier),
        QStringLiteral("CREATE OR REPLACE FUNCTION %1integer_not_like(integer, text) RETURNS "
                       "boolean LANGUAGE sql IMMUTABLE AS 'SELECT $1::text NOT LIKE $2'")
            .arg(qualifier),
        QStringLiteral("CREATE OPERATOR %1~~ (LEFTARG = integer, RIGHTARG = text, "
                       "FUNCTION = %1integer_like)")
            .arg(qualifier),
        QStringLiteral("CREATE OPERATOR %1!~~ (LEFTARG = integer, RIGHTARG = text, "
                       "FUNCTION = %1integer_not_like)")
            .arg(qualifier),
    };
}

// An amount is a finite number within the amount range. SQLite's numeric
// columns keep text that is no number as text, so the check asks for a
// number there; on PostgreSQL NaN lies outside every range.
QString amountCheck(const QString& column, SqlDialect dialect)
{
    const QString range = DatabaseSchema::amountRangeCondition(column);
    // NULL is admitted explicitly on SQLite because typeof(NULL) is 'null', which fails the IN
    // test and so the check; on PostgreSQL a CHECK already passes when the range test yields NULL.
    // The text starts with a blank so it can follow the type name directly.
    if (dialect == SqlDialect::SQLite)
        return QStringLiteral(" CHECK (%1 IS NULL OR (typeof(%1) IN ('integer', 'real') AND %2))")
            .arg(column, range);
    return QStringLiteral(" CHECK (%1)").arg(range);
}

} // namespace

QString DatabaseSchema::amountRangeCondition(const QString& column)
{
    // The column is inserted as it stands, so it must be a plain name; "valueDATA" gives
    // "valueDATA BETWEEN ... AND ...".
    return QStringLiteral("%1 BETWEEN -922337203685477.5807 AND 922337203685477.5807").arg(column);
}

QString DatabaseSchema::amountCondition(const QString& column, SqlDialect dialect)
{
    const QString range = amountRangeCondition(column);
    // The same test as the column check but without its NULL clause: a NULL value yields false on
    // SQLite and NULL on PostgreSQL, so in a WHERE clause it does not pass on either engine.
    return dialect == SqlDialect::SQLite
               ? QStringLiteral("(typeof(%1) IN ('integer', 'real') AND %2)").arg(column, range)
               : range;
}

const QList<TableDefinition>& DatabaseSchema::tables()
{
    // Built on the first call only (a function-local static, whose initialisation C++ makes
    // thread-safe); the pointers table() hands out point into this list and stay valid after that.
    static const QList<TableDefinition> all = buildTables();
    return all;
}

const TableDefinition* DatabaseSchema::table(const QString& name)
{
    // Case-insensitive, so "usergl" finds USERGL; the first match wins, and an unknown name gives
    // nullptr.
    for (const TableDefinition& t : tables()) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

QString DatabaseSchema::schemaName(const QString& ownerPrefix)
{
    if (!db::Connection::IsValidOwnerPrefix(ownerPrefix)) {
        throw RuntimeError(
            -1,
            QStringLiteral("Owner prefix \"%1\" is not a name followed by a dot").arg(ownerPrefix),
            QStringLiteral("DatabaseSchema"));
    }
    // The ternary keeps chopped from removing a character from an empty prefix; otherwise the last
    // character, the dot, is dropped.
    return ownerPrefix.chopped(ownerPrefix.isEmpty() ? 0 : 1);
}

QString DatabaseSchema::createTableStatement(const TableDefinition& table, SqlDialect dialect,
                                             const SchemaOptions& options)
{
    QStringList lines;
    QStringList keyNames;
    // columnsFor leaves out the optional fiscal-year column unless options.formFiscalYear is set,
    // so it drops from both the column lines and the PRIMARY KEY. Each line is the name, the type,
    // the amount check and then NOT NULL for a key column.
    for (const ColumnDefinition& c : table.columnsFor(options.formFiscalYear)) {
        QString line = c.name + QLatin1Char(' ') + typeName(c.type, dialect);
        if (c.type == ColumnType::Amount)
            line += amountCheck(c.name, dialect);
        if (c.key) {
            // Stated explicitly because SQLite, unlike PostgreSQL, lets a PRIMARY KEY column that
            // is not an INTEGER PRIMARY KEY hold NULL.
            line += QStringLiteral(" NOT NULL");
            keyNames.append(c.name);
        }
        lines.append(line);
    }
    if (!keyNames.isEmpty())
        lines.append(QStringLiteral("PRIMARY KEY (%1)").arg(keyNames.join(QStringLiteral(", "))));
    // COUNTY on SQLite with prefix "WEXO." renders as CREATE TABLE WEXO.COUNTY ( CCode TEXT NOT
    // NULL, CntyName TEXT, PRIMARY KEY (CCode) ), with one column per line.
    return QStringLiteral("CREATE TABLE %1%2 (\n    %3\n)")
        .arg(options.ownerPrefix, table.name, lines.join(QStringLiteral(",\n    ")));
}

QString DatabaseSchema::trimmedKeyIndexStatement(const TableDefinition& table,
                                                 const SchemaOptions& options)
{
    QStringList parts;
    QStringList padded;
    // Key columns are taken in key order, and period and ColCode (matched in any case, so TRC's
    // PERIOD and COLCODE too) are wrapped in ltrim(rtrim()); USERGL gives (leaid, fiscalyear,
    // ltrim(rtrim(period)), ltrim(rtrim(ColCode)), account, period, ColCode).
    for (const ColumnDefinition& c : table.columnsFor(options.formFiscalYear)) {
        if (!c.key)
            continue;
        if (c.name.compare(QLatin1String("period"), Qt::CaseInsensitive) == 0 ||
            c.name.compare(QLatin1String("ColCode"), Qt::CaseInsensitive) == 0) {
            parts.append(QStringLiteral("ltrim(rtrim(%1))").arg(c.name));
            padded.append(c.name);
        } else {
            parts.append(c.name);
        }
    }
    // A table whose key holds neither column (LEA, COUNTY, FORM, VALIDATION, VERSION) gets no such
    // index.
    if (padded.isEmpty())
        return QString();
    // The stored texts too, so that the index covers the key: SQLite then
    // prefers it to the primary key for updates and deletes.
    parts += padded;
    // The name, such as USERGL_trimmed_key, is the one plannerStatisticsStatements writes
    // statistics for.
    return QStringLiteral("CREATE INDEX %1_trimmed_key ON %2%1 (%3)")
        .arg(table.name, options.ownerPrefix, parts.join(QStringLiteral(", ")));
}

QString DatabaseSchema::objectIndexStatement(const TableDefinition& table,
                                             const SchemaOptions& options)
{
    // Only USERGL and STATEGL have objectCODE. The column list is written out rather than built
    // from the definition, so it needs these data-set column names to exist in the table.
    if (!table.column(QStringLiteral("objectCODE")) || !table.column(QStringLiteral("period")))
        return QString();
    return QStringLiteral("CREATE INDEX %1_trimmed_object ON %2%1 (leaid, fiscalyear, "
                          "ltrim(rtrim(period)), ltrim(rtrim(ColCode)), objectCODE)")
        .arg(table.name, options.ownerPrefix);
}

QStringList DatabaseSchema::plannerStatisticsStatements()
{
    // ANALYZE of the empty tables makes the statistics table and writes no
    // row; the rows below describe a ledger of a million rows: a hundred
    // LEAs, data sets of about 500 rows, about five rows of a data set
    // sharing an object code. A later ANALYZE of real data replaces them.
    QStringList statements{QStringLiteral("ANALYZE")};
    for (const TableDefinition& t : tables()) {
        // Default options serve here because only whether the statement is empty matters; this
        // limits the statistics to the ledger tables.
        if (objectIndexStatement(t, {}).isEmpty())
            continue;
        const QString insert =
            QStringLiteral("INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES ('%1', '%2', '%3')");
        // The stat text is the row count and then the average number of rows per value of the
        // first one, two, three and more index columns. For the primary key, which SQLite names
        // sqlite_autoindex_<table>_1, that gives 1000000 rows, 10000 per leaid, 2000 per year,
        // 1000 per period, 500 per column code and 1 per account.
        statements += {
            insert.arg(t.name, QStringLiteral("sqlite_autoindex_%1_1").arg(t.name),
                       QStringLiteral("1000000 10000 2000 1000 500 1")),
            insert.arg(t.name, t.name + QStringLiteral("_trimmed_key"),
                       QStringLiteral("1000000 10000 2000 1000 500 1 1 1")),
            insert.arg(t.name, t.name + QStringLiteral("_trimmed_object"),
                       QStringLiteral("1000000 10000 2000 1000 500 5")),
        };
    }
    // The planner reads its statistics when a connection opens, or now.
    statements.append(QStringLiteral("ANALYZE sqlite_schema"));
    return statements;
}

QStringList DatabaseSchema::createStatements(SqlDialect dialect, const SchemaOptions& options)
{
    // Called for both dialects, so a malformed prefix throws before any statement is built; only
    // PostgreSQL uses the name.
    const QString schema = schemaName(options.ownerPrefix);
    QStringList statements;
    if (dialect == SqlDialect::PostgreSQL) {
        if (!schema.isEmpty())
            statements.append(QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(schema));
    }
    // Each table's indexes follow its CREATE TABLE because an index needs its table; the closing
    // statements come after all tables, since the SQLite statistics name these tables and their
    // indexes.
    for (const TableDefinition& t : tables()) {
        statements.append(createTableStatement(t, dialect, options));
        for (const QString& index :
             {trimmedKeyIndexStatement(t, options), objectIndexStatement(t, options)}) {
            if (!index.isEmpty())
                statements.append(index);
        }
    }
    if (dialect == SqlDialect::PostgreSQL)
        statements += fiscalYearLikeOperator(options.ownerPrefix);
    else
        statements += plannerStatisticsStatements();
    return statements;
}

} // namespace wexo::schema
