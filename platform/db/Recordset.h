#pragma once

#include "ReadBound.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

namespace wexo::db {

class Connection;

enum class CursorType { ForwardOnly = 0, Keyset = 1, Dynamic = 2, Static = 3 };
enum class LockType { ReadOnly = 1, Pessimistic = 2, Optimistic = 3, BatchOptimistic = 4 };

// A stable handle of one row of a recordset, valid until the recordset closes
// (rows added with AddNew get one too).
using Bookmark = qint64;

// The rows of one query, held on the client: the whole result is read at
// Open, so every cursor type may move in any direction and RecordCount and
// AbsolutePosition are always exact. Cursor and lock types are kept as given.
//
// Reading: fields by zero-based position or by name without regard to case;
// an SQL null reads as a null QVariant. Integers read as qlonglong, amounts
// and other decimals as double (SQLite) or as their canonical decimal text
// (PostgreSQL numeric), texts as QString.
//
// Writing (every lock type but ReadOnly): AddNew, SetValue, Update, Delete.
// With BatchOptimistic the changes stay pending in the recordset, unseen by
// every other statement, until UpdateBatch sends them all in one go: deletes,
// then updates, then inserts (a new row may take a deleted row's key), each
// kind through one prepared statement reused row after row (on PostgreSQL
// new rows go several to a statement), inside the caller's transaction when
// there is one (all or nothing through a savepoint), else inside a
// transaction of its own. With the other
// lock types Update and Delete write the current row at once.
//
// Write-back needs a base table and a row identity. The table is the one
// table of a "SELECT ... FROM table [alias] [WHERE ...] [ORDER BY ...]"
// query; a query with joins, grouping, DISTINCT or several tables cannot be
// written. A row is identified by the table's primary key when the query
// selects all its columns, else on SQLite by its rowid (read along unseen),
// else by the original values of all selected columns (which must match one
// row). Only selected columns are written; a new row leaves the others to
// their defaults.
//
// Failures: a failing Open or write returns false and fills the connection's
// error list. Misuse throws wexo::RuntimeError: any call but Open on a closed
// recordset (3704), reading or writing with no current row (3021), an
// unknown field (3265), writing a read-only recordset or one without a base
// table (3251).
class Recordset
{
public:
    static constexpr int ErrorNoCurrentRow = 3021;
    static constexpr int ErrorUnknownField = 3265;
    static constexpr int ErrorNotUpdatable = 3251;

    Recordset();
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Runs the query on the connection and reads all its rows; values in
    // params are bound to its "?" markers. An open recordset is closed first
    // (its pending changes are dropped).
    bool Open(const QString& sql, const std::shared_ptr<Connection>& connection,
              CursorType cursorType = CursorType::ForwardOnly,
              LockType lockType = LockType::ReadOnly, const QVariantList& params = {});
    // How much of a result the next Opens read (unbounded until set): past
    // the bound an Open fails with an error entry that names it, or stops
    // after the rows it takes.
    void SetReadBound(const ReadBound& bound);
    // Drops pending changes and the rows.
    void Close();
    bool IsOpen() const;
    CursorType cursorType() const;
    LockType lockType() const;
    std::shared_ptr<Connection> ActiveConnection() const;

    // Before the first row (Bof) or after the last (Eof); both on no rows.
    bool Eof() const;
    bool Bof() const;
    void MoveFirst();
    void MoveLast();
    void MoveNext();     // throws 3021 at Eof
    void MovePrevious(); // throws 3021 at Bof

    // Rows, deleted rows left out; 1-based position of the current row
    // (-2 at Bof, -3 at Eof).
    qint64 RecordCount() const;
    qint64 AbsolutePosition() const;
    Bookmark GetBookmark() const;        // throws 3021 with no current row
    void SetBookmark(Bookmark bookmark); // throws 3021 for an unknown or deleted row

    int FieldCount() const;
    QString FieldName(int position) const;
    int FieldIndex(const QString& name) const; // -1 when there is no such field

    QVariant Value(int position) const;
    QVariant Value(const QString& name) const;
    void SetValue(int position, const QVariant& value);
    void SetValue(const QString& name, const QVariant& value);

    // Appends an empty row and makes it current.
    void AddNew();
    // Writes the current row's changes (pending only, for BatchOptimistic).
    bool Update();
    // Sends every pending change (affect-all).
    bool UpdateBatch();
    // Drops the current row's changes not yet written: a changed row gets
    // its stored values back; a new row the database does not hold goes
    // away, and the last row becomes current.
    void CancelUpdate();
    // Deletes the current row (pending only, for BatchOptimistic); the row
    // stays current until the next move.
    bool Delete();
    // Rows with changes not yet written.
    qint64 PendingCount() const;

    // The table write-back goes to, as written in the query; empty when the
    // recordset cannot be written.
    QString BaseTable() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace wexo::db
