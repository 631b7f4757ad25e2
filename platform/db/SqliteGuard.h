#pragma once

#include "Connection.h"

#include <QStringList>

namespace wexo::db {

// What the SQLite authorizer lets a statement from a template do: read the
// connection's tables, calling only the functions a report uses, and under
// the row guard change rows of the writable tables of the main database.
// Everything else (schema changes, ATTACH, PRAGMA, transactions, and every
// function off the list) is denied by the library while it prepares the
// statement.
class SqliteGuard
{
public:
    SqliteGuard(Connection::Guard guard, QStringList writableTables);

    // Whether a template statement may call the function of this name: the
    // library's scalar, aggregate, date and window functions a report uses,
    // and the layer's own (sum, trim, ltrim, rtrim). A function that is not
    // on the list is refused by name, whatever a later library adds: one
    // may change the connection for every later statement (fts3_tokenizer
    // sets the address the full-text tokenizer calls) or load code. printf
    // and format are not on it (a width or precision of up to two billion
    // characters is filled one at a time, past the length limit for seconds
    // a call), nor json_patch (it looks up every key of one object among all
    // keys of the other, 20 ms a call at the length limit).
    static bool allowedFunction(const char* name);

    // The library's authorizer callback; data is the SqliteGuard.
    static int authorize(void* data, int action, const char* first, const char* second,
                         const char* database, const char* trigger);

private:
    Connection::Guard m_guard;
    QStringList m_writableTables;
};

} // namespace wexo::db
