#pragma once

#include "GuardRoles.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace wexo::db {

class Connection;

// What the login of a PostgreSQL connection holds of the program's roles of
// its database (GuardRoles), asked of the server by role membership, not by
// trying a table, and what the administrator runs to give a login the
// program's role: the commands name the data source, the schema and the
// login that owns it, which is the one that made the roles and may grant
// them.
struct LoginRoles
{
    // The names of the roles, which of them exist, and the schema's owner.
    GuardRoles roles;
    // The session's login.
    QString login;
    // Those of the three roles the login holds.
    QStringList held;

    // Nothing on another engine, or when the server cannot say (the
    // connection's error list is left as it was).
    static std::optional<LoginRoles> of(const Connection& connection);

    // The database has the program's role and the login does not hold it.
    bool lacksProgramRole() const;
    // The login that may grant the role: the schema's owner, or a stand-in
    // word when the server named none.
    QString granter() const;
    // The command that grants the program's role to a login.
    QString grantCommand(const Connection& connection, const QString& grantee) const;
    // Logins other than the schema's owner (and superusers) that work with
    // the program's tables without the program's role: this one, those
    // given rights on the tables directly (as an older layout did), and
    // those given the roles of the template statements alone. Empty when the
    // server cannot say.
    QStringList loginsWithoutProgramRole(const Connection& connection) const;
};

} // namespace wexo::db
