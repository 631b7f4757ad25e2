#pragma once

#include <QSqlQuery>
#include <chrono>
#include <functional>

namespace wexo::db {

// Runs a prepared query of an ODBC connection so that the user can stop it.
// The driver's call blocks until the server has run the statement, and the
// calling thread is the one whose events carry the user's Cancel: the call
// runs on a thread of its own while the calling thread asks check, every
// LookInterval, whether to stop. On the first yes it asks the driver to
// cancel the statement (SQLCancel, which the PostgreSQL driver sends to the
// server as a cancel request), and the call fails with the server's error
// soon after. Nothing else may use the connection meanwhile: check may
// process events, but not run statements.
class OdbcCancellableCall
{
public:
    static constexpr std::chrono::milliseconds LookInterval{50};

    // The query's exec result; cancelled tells whether check said yes.
    static bool exec(QSqlQuery& query, const std::function<bool()>& check, bool& cancelled);
};

} // namespace wexo::db
