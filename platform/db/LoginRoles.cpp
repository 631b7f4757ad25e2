/*
 * Reads from a PostgreSQL connection's catalog which of the program's three roles exist and which
 * of them the session's login holds, and builds the administrator's grant command and the list of
 * logins that work without the program's role. `of` runs two queries on one QSqlQuery. The first
 * yields the database, the schema, the current user and the tables' owner. The second is bound to
 * the role names that GuardRoles::named derives from the first and lists those roles with the
 * login's membership. The other methods only read what `of` filled in, so they need its result.
 */
#include "LoginRoles.h"

#include "Connection.h"
#include "CreateDbCommand.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace wexo::db {

std::optional<LoginRoles> LoginRoles::of(const Connection& connection)
{
    if (connection.engine() != Connection::Engine::PostgreSQL)
        return std::nullopt;
    const QString prefix = connection.OwnerPrefix();
    QSqlQuery query(connection.database());
    const QString schema = GuardRoles::schemaQuery(prefix);
    // The schema query is the FROM subquery, and the owner query is a scalar subquery over its
    // column s.name. The owner is therefore found for the schema the server resolved, and no row
    // means nothing is returned.
    if (!query.prepare(QStringLiteral("SELECT pg_catalog.current_database(), s.name, "
                                      "CURRENT_USER, (%2) FROM (%1) AS s")
                           .arg(schema, GuardRoles::tablesOwnerQuery(QStringLiteral("s.name")))))
        return std::nullopt;
    // Only schemaQuery has a marker, since the owner query reads the column. The prefix's trailing
    // dot is dropped, so "ledger." is bound as "ledger".
    if (!prefix.isEmpty())
        query.addBindValue(prefix.chopped(1));
    if (!query.exec() || !query.next())
        return std::nullopt;
    LoginRoles login;
    // The role names come from the database and schema just read, so they must exist before the
    // second query binds them.
    login.roles = GuardRoles::named(query.value(0).toString(), query.value(1).toString());
    login.login = query.value(2).toString();
    login.roles.schemaOwner = query.value(3).toString();
    // 'MEMBER' counts membership through other roles as well. A role the server lacks gives no
    // row, so existing lists only the roles it has.
    if (!query.prepare(QStringLiteral(
            "SELECT r.rolname, pg_catalog.pg_has_role(CURRENT_USER, r.oid, 'MEMBER') "
            "FROM pg_catalog.pg_roles AS r WHERE r.rolname IN (?, ?, ?)")))
        return std::nullopt;
    query.addBindValue(login.roles.reader);
    query.addBindValue(login.roles.writer);
    query.addBindValue(login.roles.program);
    if (!query.exec())
        return std::nullopt;
    while (query.next()) {
        login.roles.existing.append(query.value(0).toString());
        if (query.value(1).toBool())
            login.held.append(query.value(0).toString());
    }
    return login;
}

bool LoginRoles::lacksProgramRole() const
{
    // False when the server has no program role, since there is nothing to grant.
    return roles.existing.contains(roles.program) && !held.contains(roles.program);
}

QString LoginRoles::granter() const
{
    // "OWNER" when the owner query yielded no name.
    return roles.schemaOwner.isEmpty() ? QStringLiteral("OWNER") : roles.schemaOwner;
}

QString LoginRoles::grantCommand(const Connection& connection, const QString& grantee) const
{
    return CreateDbCommand::line(connection, granter(), {QStringLiteral("--grant"), grantee});
}

QStringList LoginRoles::loginsWithoutProgramRole(const Connection& connection) const
{
    QSqlQuery query(connection.database());
    // Selects non-superuser logins other than the owner that are not members of the program's role
    // and that either are this session's user, appear as a grantee in the ACL of a relation in the
    // schema, or are members of the reader or writer role. Ordered by name so the list reads the
    // same each time. A failed prepare or exec also yields an empty list.
    if (!query.prepare(QStringLiteral(
            "SELECT g.rolname FROM pg_catalog.pg_roles AS g WHERE g.rolcanlogin AND NOT "
            "g.rolsuper AND g.rolname <> ? AND NOT EXISTS (SELECT FROM pg_catalog.pg_roles AS p "
            "WHERE p.rolname = ? AND pg_catalog.pg_has_role(g.oid, p.oid, 'MEMBER')) AND "
            "(g.rolname = CURRENT_USER OR EXISTS (SELECT FROM pg_catalog.pg_class AS c "
            "CROSS JOIN LATERAL pg_catalog.aclexplode(c.relacl) AS a JOIN "
            "pg_catalog.pg_namespace AS n ON n.oid = c.relnamespace WHERE n.nspname = ? AND "
            "a.grantee = g.oid) OR EXISTS (SELECT FROM pg_catalog.pg_roles AS t WHERE t.rolname "
            "IN (?, ?) AND pg_catalog.pg_has_role(g.oid, t.oid, 'MEMBER'))) ORDER BY g.rolname")))
        return {};
    // The bind order follows the five markers: owner, program role, schema, reader, writer.
    for (const QString& value :
         {roles.schemaOwner, roles.program, roles.schema, roles.reader, roles.writer})
        query.addBindValue(value);
    QStringList logins;
    if (!query.exec())
        return {};
    while (query.next())
        logins.append(query.value(0).toString());
    return logins;
}

} // namespace wexo::db
