#include "MissingPrivilege.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QSqlDatabase>

namespace wexo {

bool MissingPrivilege::is(const db::DbError& error)
{
    // The server's message, or the state the ODBC driver adds to it.
    return error.description.contains(QLatin1String("permission denied"), Qt::CaseInsensitive) ||
           error.description.contains(QLatin1String("42501"));
}

QString MissingPrivilege::advice(const db::Connection& connection)
{
    // The driver keeps the data source and user it logged in with.
    const QSqlDatabase database = connection.database();
    const QString login =
        database.userName().isEmpty() ? QStringLiteral("LOGIN") : database.userName();
    const QString source =
        database.databaseName().isEmpty() ? QStringLiteral("NAME") : database.databaseName();
    return QStringLiteral("The login %1 lacks the rights the program needs on the data source "
                          "%2: it has not been given the program's role of the database. The "
                          "administrator, as the login that made its tables (ADMIN), grants it "
                          "with: wexo-createdb %2 --user ADMIN --grant %1")
        .arg(login, source);
}

} // namespace wexo
