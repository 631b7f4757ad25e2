/*
 * Turns a statement the server refused for lack of rights into advice that names the login, the
 * data source and the command the administrator runs. advice asks db::LoginRoles what the login
 * holds; when the server cannot say, it uses the driver's login and the connection's tables owner
 * instead. missingRole gives the same grant advice at the start, before any statement fails.
 */
#include "MissingPrivilege.h"

#include "platform/db/Connection.h"
#include "platform/db/CreateDbCommand.h"
#include "platform/db/DbError.h"
#include "platform/db/DriverErrors.h"
#include "platform/db/LoginRoles.h"

#include <QSqlDatabase>

namespace wexo {

namespace {

// The connection's database name, or the literal word NAME when it has none, so the text and the
// command always show a data source.
QString dataSource(const db::Connection& connection)
{
    const QString name = connection.database().databaseName();
    return name.isEmpty() ? QStringLiteral("NAME") : name;
}

// The role exists: the one command that grants it.
QString grantAdvice(const db::Connection& connection, const db::LoginRoles& login)
{
    return QStringLiteral("The login %1 has not been given the role %2, which every login of the "
                          "program needs on the data source %3 (the program's rights on its "
                          "tables and the right to run its template statements). The "
                          "administrator, as the login that owns the tables (%4), grants it "
                          "with:\r\n%5")
        .arg(login.login, login.roles.program, dataSource(connection), login.granter(),
             login.grantCommand(connection, login.login));
}

// The database was made before the program's role: the owner makes it,
// then grants it.
QString rolesAdvice(const db::Connection& connection, const db::LoginRoles& login)
{
    // Two commands in order: the owner's create command with --roles makes the role, then
    // grantCommand gives it to the login, since a grant needs the role to exist.
    return QStringLiteral("The login %1 lacks the rights the program needs on the data source %2, "
                          "which has no program's role yet. The administrator, as the login that "
                          "owns the tables (%3), makes it with:\r\n%4\r\nand then grants it "
                          "with:\r\n%5")
        .arg(login.login, dataSource(connection), login.granter(),
             db::CreateDbCommand::line(connection, login.granter(), {QStringLiteral("--roles")}),
             login.grantCommand(connection, login.login));
}

} // namespace

bool MissingPrivilege::is(const db::DbError& error)
{
    // Decided by the driver's error alone; no connection is given, so nothing is asked of the
    // server.
    return db::DriverErrors::isPermissionDenial(error);
}

QString MissingPrivilege::advice(db::Connection& connection, const db::DbError& error)
{
    // The object the driver names in the refusal becomes one sentence; when it names none, nothing
    // is added to the advice.
    const QString refused = db::DriverErrors::refusedObject(error);
    const QString what =
        refused.isEmpty() ? QString() : QStringLiteral("The server refused it ") + refused + u'.';
    // An existing program role means only a grant is missing; without one, rolesAdvice gives both
    // the making and the granting command.
    if (const std::optional<db::LoginRoles> login = db::LoginRoles::of(connection)) {
        const QString said = login->roles.existing.contains(login->roles.program)
                                 ? grantAdvice(connection, *login)
                                 : rolesAdvice(connection, *login);
        return what.isEmpty() ? said : what + QStringLiteral(" ") + said;
    }
    // The server could not say which roles the login has (a transaction it
    // refuses to go on with): the login the driver logged in with, and the
    // owner of the tables where the connection knows it.
    const QString user = connection.database().userName();
    // The literal words LOGIN and OWNER appear in the text and the command where the connection
    // knows no user or tables owner.
    const QString login = user.isEmpty() ? QStringLiteral("LOGIN") : user;
    const QString tablesOwner = connection.TablesOwner();
    const QString owner = tablesOwner.isEmpty() ? QStringLiteral("OWNER") : tablesOwner;
    // The refusal sentence goes before the administrator's part, with its trailing space only when
    // there is one; the command runs as the owner with --grant and the login.
    return QStringLiteral("The login %1 lacks the rights the program needs on the data source %2: "
                          "it has not been given the program's role of the database. %3The "
                          "administrator, as the login that owns its tables (%4), grants it "
                          "with:\r\n%5")
        .arg(login, dataSource(connection), what.isEmpty() ? QString() : what + u' ', owner,
             db::CreateDbCommand::line(connection, owner, {QStringLiteral("--grant"), login}));
}

QString MissingPrivilege::missingRole(const db::Connection& connection)
{
    const std::optional<db::LoginRoles> login = db::LoginRoles::of(connection);
    // Only grant advice is given here: empty when the roles cannot be read or when
    // lacksProgramRole reports nothing missing.
    return login && login->lacksProgramRole() ? grantAdvice(connection, *login) : QString();
}

} // namespace wexo
