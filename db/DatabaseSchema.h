#pragma once

#include "SchemaOptions.h"
#include "SqlDialect.h"
#include "TableDefinition.h"

#include <QStringList>

namespace wexo::schema {

// The fourteen tables of the database, described once and rendered as
// CREATE statements for each engine.
//
// Storage rules both renderings keep:
// - fiscal years are integers, so 2003, '2003' and ' 2003' select alike;
// - text compares byte by byte (SQLite's BINARY collation, PostgreSQL's "C");
// - amounts are numeric(19,4): exact on PostgreSQL; on SQLite the column has
//   numeric affinity and the access layer keeps the values to four decimals
//   and sums them exactly; both refuse a value that is no finite number
//   within the amount range (a check on the column);
// - names are unquoted, so they match without regard to case.
class DatabaseSchema
{
public:
    static const QList<TableDefinition>& tables();
    static const TableDefinition* table(const QString& name);

    // The schema name an owner prefix stands for: "WEXO." gives "WEXO", an
    // empty prefix gives empty text. Throws RuntimeError when the prefix is
    // neither empty nor an identifier followed by a dot.
    static QString schemaName(const QString& ownerPrefix);

    // Statements that create every table (and on PostgreSQL the schema) in
    // an empty database.
    static QStringList createStatements(SqlDialect dialect, const SchemaOptions& options);

    static QString createTableStatement(const TableDefinition& table, SqlDialect dialect,
                                        const SchemaOptions& options);

    // The index that serves the conditions on the row's key as every
    // statement writes them (period and column code compared trimmed, since
    // stored rows may carry blanks around them); empty for a table without
    // those columns in its key.
    static QString trimmedKeyIndexStatement(const TableDefinition& table,
                                            const SchemaOptions& options);

    // The index of the ledger reads by object code (a single account line
    // and the sums over an object-code range): the trimmed data-set key,
    // then objectCODE; empty for a table without an object code.
    static QString objectIndexStatement(const TableDefinition& table, const SchemaOptions& options);

    // SQLite only: statistics that tell the query planner what a filled
    // ledger looks like, so that a new database plans its reads for the data
    // it will hold rather than for the empty tables it starts with (without
    // them SQLite walks a whole data set in key order rather than seek an
    // object code and sort the few rows found).
    static QStringList plannerStatisticsStatements();

    // The condition a stored value of an amount column meets (true for a
    // number within the amount range); new tables check it on every write.
    static QString amountCondition(const QString& column, SqlDialect dialect);
    static QString amountRangeCondition(const QString& column);
};

} // namespace wexo::schema
