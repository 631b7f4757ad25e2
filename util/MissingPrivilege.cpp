#include "MissingPrivilege.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/DriverErrors.h"

#include <QSqlDatabase>

namespace wexo {

bool MissingPrivilege::is(const db::DbError& error)
{
    return db::DriverErrors::isPermissionDenial(error);
}

QString MissingPrivilege::advice(db::Connection& connection, const db::DbError& error)
{
    // The driver keeps the data source and user it logged in with.
    const QSqlDatabase database = connection.database();
    const QString login =
        database.userName().isEmpty() ? QStringLiteral("LOGIN") : database.userName();
    const QString source =
        database.databaseName().isEmpty() ? QStringLiteral("NAME") : database.databaseName();
    const QString owner = connection.TablesOwner();
    const QString refused = db::DriverErrors::refusedObject(error);
    return QStringLiteral("The login %1 lacks the rights the program needs on the data source "
                          "%2%3: it has not been given the program's role of the database. %4 "
                          "grants it with: wexo-createdb %2 --user %5 --grant %1")
        .arg(login, source,
             refused.isEmpty() ? QString() : QStringLiteral(" (it was refused ") + refused + u')',
             owner.isEmpty() ? QStringLiteral("The login that owns its tables (OWNER)")
                             : QStringLiteral("The login that owns its tables, ") + owner + u',',
             owner.isEmpty() ? QStringLiteral("OWNER") : owner);
}

} // namespace wexo
