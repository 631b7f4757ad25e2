#pragma once

#include "DbError.h"
#include "FieldNames.h"
#include "FieldView.h"
#include "ReadBound.h"

#include <QVariant>
#include <QVariantList>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace wexo::db {

// A query on SQLite compiled once and run for many values, straight through
// the library: the Qt driver rebuilds the description of every column
// (names, declared types) and formats a placeholder name for every value
// bound on each run, which costs more than an index seek. Values bind and
// rows read exactly as the Qt driver binds and reads them, so that a
// recordset cannot tell the two apart: a null value (also an empty QString
// or QByteArray that is null) binds NULL; a row's integers read as qlonglong,
// reals as double, texts as QString, blobs as QByteArray and NULL as a null
// QString; the field types are those of the declared column types, or of
// the first row's values for a column that declares none.
class ReadStatement
{
public:
    // The statement of sql (as the engine runs it); null when it does not
    // compile as exactly one statement (the caller then runs it through Qt,
    // which reports why).
    static std::unique_ptr<ReadStatement> prepare(sqlite3* handle, const QString& sql);
    ~ReadStatement();
    ReadStatement(const ReadStatement&) = delete;
    ReadStatement& operator=(const ReadStatement&) = delete;

    // Whether every value is of a kind bound here as the Qt driver binds it
    // (null, text, integer, boolean, real, bytes); other kinds go through
    // Qt.
    static bool binds(const QVariantList& params);

    using Row = std::vector<QVariant>;
    // Binds params to the "?" markers in order, runs the query and reads
    // every row, or as many as bound takes; false with error() set when the
    // engine refused it or the rows went past bound.
    bool run(const QVariantList& params, std::vector<Row>& rows, ReadBound& bound);

    // Reading one row at a time: start binds params (which must stay alive
    // until finish) and runs the query; next moves to the following row,
    // false at the end or on a failure (failed() set, error() says why);
    // finish lets go of the bound values. value and field read the current
    // row.
    bool start(const QVariantList& params);
    bool next();
    bool failed() const { return m_failed; }
    void finish();
    QVariant value(int column) const;
    FieldView field(int column) const;

    const FieldNames& fields() const { return m_fields; }
    // The field types of the last run (QMetaType ids).
    const std::vector<int>& fieldTypes() const { return m_types; }
    DbError error() const { return m_error; }

private:
    explicit ReadStatement(sqlite3_stmt* statement);
    bool bind(const QVariantList& params);
    bool fail(int code);

    sqlite3_stmt* m_statement;
    FieldNames m_fields;
    std::vector<int> m_declaredTypes; // UnknownType where the column declares none
    std::vector<int> m_types;
    DbError m_error;
    bool m_failed = false;
};

} // namespace wexo::db
