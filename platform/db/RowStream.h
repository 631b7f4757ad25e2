#pragma once

#include "FieldView.h"

#include <QVariant>
#include <QVariantList>
#include <memory>

namespace wexo::db {

class Connection;

// The rows of one query read one at a time, forward only and read-only, for
// a pass over more rows than should be held at once (an export writes a
// table's rows as it reads them). Only the current row is held; values read
// as the driver gives them (an SQL null as a null QVariant). On SQLite the
// rows come straight from the library, which spares building a QVariant and
// a QString for every value: integers read as qlonglong, reals as double,
// texts as QString, blobs as QByteArray, as the Qt driver reads them. On
// PostgreSQL they come from a cursor of the server a page at a time (or
// whole, for a read the caller knows to be small), read in blocks of rows
// (OdbcBoundRows) where the result's columns are all texts, integers or
// decimals, and through the Qt driver otherwise.
//
// A query that fails to run, or a row that fails to read, fills the
// connection's error list: Open returns false, or Next returns false with
// failed() set. A statement or value holding a NUL character is refused as
// Connection::Execute refuses it. A closed connection throws RuntimeError.
class RowStream
{
public:
    RowStream();
    ~RowStream();
    RowStream(const RowStream&) = delete;
    RowStream& operator=(const RowStream&) = delete;

    // How a server's rows come: a page at a time through a cursor of the
    // server, or whole in one round trip, for a result whose size the caller
    // knows to be small (a count, one key's row, a bounded number of narrow
    // rows).
    enum class Rows { Paged, Few };

    // Runs the query with params bound to its "?" markers in order; no row
    // is current until the first Next.
    bool Open(const QString& sql, const std::shared_ptr<Connection>& connection,
              const QVariantList& params = {}, Rows rows = Rows::Paged);
    // Moves to the next row; false at the end or on a failure.
    bool Next();
    bool failed() const;
    // Ends the read and lets the engine go of its statement.
    void Close();

    int FieldIndex(const QString& name) const; // -1 when there is no such field
    QVariant Value(int position) const;
    // The value as the engine holds it: a text as UTF-8 bytes valid until
    // the next Next. Other engines' values read through Value (integers as
    // Integer, reals as Real, anything else as its text).
    FieldView Field(int position) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace wexo::db
